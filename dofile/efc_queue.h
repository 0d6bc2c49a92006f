// SPDX-License-Identifier: GPL-2.0-or-later
// The EFC queue <CALL>.EFC: one job a line, the first character its kind,
// the fields joined by bars.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"
#include "util/text.h"

namespace hauler {

// The four record kinds, by their first character.
enum class QueueRecordKind : char {
  kRead = 'A',      // "A" + message number + "|" + size
  kDownload = 'B',  // "B" + remote path + "|" + size
  kSend = 'C',      // "C" + local path + "|" + remote dir + "|" + flag
  kCommand = 'D',   // "D" + command + "|" + save file
};

// A record split as the reader splits it: A, B and D at the last bar,
// C at the first and the last bar.
struct QueueRecord {
  QueueRecordKind kind = QueueRecordKind::kCommand;
  // A: message number, B: remote path, C: local path, D: command.
  std::string first;
  // A and B: size text, C: remote directory (normalised again),
  // D: save file.
  std::string second;
  // C: the character right after the last bar (0 when none); only 'J'
  // means delete the local file after sending.
  char deleteFlag = 0;
};

// The split of one queue line. nullopt when the line is no record: its
// first character is not A, B, C or D, or it lacks the bars its kind
// needs (one for A, B and D, two for C).
std::optional<QueueRecord> SplitQueueRecord(std::string_view line);

// The record lines of the writers.
std::string ReadRecord(std::string_view number, std::string_view size);
std::string DownloadRecord(std::string_view remotePath, std::string_view size);
// remoteDir as typed: normalised, a lone "\" becomes the empty text;
// answer: the J or N answer, upper-cased.
std::string SendRecord(std::string_view localPath, std::string_view remoteDir,
                       std::string_view answer);
std::string CommandRecord(std::string_view command, std::string_view saveFile);

// The longest field each dialog of the menu takes, and hauler-jobs add
// with it: the remote path of a download, the remote directory of a send,
// a command and its save file.
inline constexpr std::size_t kMaxDownloadPath = 50;
inline constexpr std::size_t kMaxRemoteDir = 55;
inline constexpr std::size_t kMaxCommand = 60;
inline constexpr std::size_t kMaxSaveFile = 55;
// A local path whose record the queue reads back whole: the reader cuts
// lines at 255 characters, which with the longest remote directory (55
// typed, 56 normalised), the two bars, the kind and the answer leaves 195.
inline constexpr std::size_t kMaxLocalPath = kMaxText - (1 + 1 + 56 + 1 + 1);

// Why a local file cannot be queued for sending, as the menu's FILE dialog
// and hauler-jobs add judge it: its path goes into the do-file's send and
// delete lines, which the terminal hands to DOS.
enum class SendPathFault {
  kNone,
  kNoDrive,  // a host path off every mapped drive: the terminal cannot read it
  kInvalid,  // a blank or forbidden character, or too long for the queue
};
SendPathFault CheckSendPath(std::string_view localPath);

// The records of a batch the program makes itself (the automatic
// selection's downloads, the message list's reads) that do not wait in
// the queue yet, in their order and each once. A record is compared as
// the queue's reader reads it back (cut at 255 characters), so a batch
// queued again after an interrupted run adds nothing. The operator's own
// records are appended as given and never pass through here.
std::vector<std::string> NotYetQueued(const std::vector<std::string>& queue,
                                      const std::vector<std::string>& records);

// Append one record to the queue at queuePath, creating the queue when it
// is missing.
void AppendQueueRecord(const DosFs& fs, std::string_view queuePath,
                       std::string_view record);

}  // namespace hauler
