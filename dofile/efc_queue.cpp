// SPDX-License-Identifier: GPL-2.0-or-later
// The EFC queue: the record kinds, the writers' record lines, the append
// and the reader's split.
#include "dofile/efc_queue.h"

#include <unordered_set>

#include "util/text.h"

namespace hauler {

// Builds and takes apart the one-line jobs of the queue. The writers put the kind letter first and
// join the fields with bars, leaving any bar inside a field as it is. The split cuts A, B and D at
// the last bar, so BX|Y.TXT|120 gives X|Y.TXT and 120. The append takes a finished line, kind
// letter included.
std::optional<QueueRecord> SplitQueueRecord(std::string_view line) {
  if (line.empty()) return std::nullopt;
  const char k = line[0];
  if (k != 'A' && k != 'B' && k != 'C' && k != 'D') return std::nullopt;
  const std::size_t p = line.rfind('|');
  if (p == std::string_view::npos || p == 0) return std::nullopt;
  QueueRecord r;
  r.kind = static_cast<QueueRecordKind>(k);
  if (k == 'C') {
    const std::size_t q = line.find('|');
    if (q == p) return std::nullopt;  // a send needs two bars
    r.first = std::string(line.substr(1, q - 1));
    r.second = NormaliseDir(line.substr(q + 1, p - q - 1));
    // A line ending in its last bar has no character at p + 1, so the flag becomes 0 instead of
    // reading past the end.
    r.deleteFlag = p + 1 < line.size() ? line[p + 1] : '\0';
  } else {
    r.first = std::string(line.substr(1, p - 1));
    r.second = std::string(line.substr(p + 1));
  }
  return r;
}

std::string ReadRecord(std::string_view number, std::string_view size) {
  return "A" + std::string(number) + "|" + std::string(size);
}

std::string DownloadRecord(std::string_view remotePath, std::string_view size) {
  return "B" + std::string(remotePath) + "|" + std::string(size);
}

std::string SendRecord(std::string_view localPath, std::string_view remoteDir,
                       std::string_view answer) {
  std::string dir = NormaliseDir(remoteDir);
  // Both bars are still written around an empty directory, so SplitQueueRecord accepts the record.
  if (dir == "\\") dir.clear();
  return "C" + std::string(localPath) + "|" + dir + "|" + UpperText(answer);
}

std::string CommandRecord(std::string_view command, std::string_view saveFile) {
  return "D" + std::string(command) + "|" + std::string(saveFile);
}

SendPathFault CheckSendPath(std::string_view localPath) {
  if (!HasDriveLetter(localPath)) return SendPathFault::kNoDrive;
  if (!IsValidDosPath(localPath) || localPath.size() > kMaxLocalPath)
    return SendPathFault::kInvalid;
  return SendPathFault::kNone;
}

void AppendQueueRecord(const DosFs& fs, std::string_view queuePath,
                       std::string_view record) {
  EnsureFileExists(fs, queuePath);
  TextWriter w = fs.Append(queuePath);
  w.WriteLine(record);
  w.Close();
}

std::vector<std::string> NotYetQueued(const std::vector<std::string>& queue,
                                      const std::vector<std::string>& records) {
  std::unordered_set<std::string> waiting(queue.begin(), queue.end());
  std::vector<std::string> out;
  for (const std::string& r : records)
    if (waiting.insert(Cut(r)).second) out.push_back(r);
  return out;
}

}  // namespace hauler
