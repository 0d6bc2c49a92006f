// SPDX-License-Identifier: GPL-2.0-or-later
// The do-file lines that are read back, each made and recognised here, so
// that no writer and reader drift apart: the queue-pop line that names the
// record its block runs (read back by queue-pop from its arguments and by
// hauler-jobs from a standing do-file), and the lines by which hauler-jobs
// tells a standing do-file's uploads, catalogue request and reverse
// hand-over apart. kxsim keeps its own reading of every line: it is the
// independent check of what HAULER writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hauler {

// "!!D" + program path + " EFC " + call + " " + the record's tag: the
// CRC-32 of the record as it stands in the queue, 8 upper-case
// hexadecimal digits (util/crc32.h).
std::string QueuePopText(std::string_view ownPath, std::string_view call,
                         std::string_view record);

// A tag as queue-pop takes it: 8 hexadecimal digits in either case,
// returned in upper case; nullopt for anything else.
std::optional<std::string> ReadQueuePopTag(std::string_view text);

// The tag a queue-pop line of the call names: nullopt when the line is no
// queue-pop line of that call, empty when it names no record (a line of
// an older do-file, or no tag that reads as one). "EFC" and the call in
// either case, as queue-pop takes them.
std::optional<std::string> ReadQueuePopLine(std::string_view line,
                                            std::string_view call);

// "!!DDEL " + path: the terminal deletes a file.
std::string DeleteLine(std::string_view path);
// "!!?" + path + " \Z\r": a mailbox upload, the file's text sent as a
// message and ended with Ctrl-Z.
std::string SendTextLine(std::string_view path);
// "!!DIF EXIST " + marker + " DEL " + marker: the listings have been
// captured, the catalogue request is done.
std::string MarkerDeleteLine(std::string_view marker);
// "//ESC DO " + call + ".KXD": the reverse hand-over.
std::string ReverseLine(std::string_view call);

// What a line of a station's standing do-file is.
enum class DoFileLineKind {
  kOther,
  kQueuePop,       // a queue-pop line of the station (tag: what it names)
  kUpload,         // the last line of an upload: deletes or sends a file
                   // of the upload directory
  kCatalogueDone,  // the marker's delete line
  kReverse,        // the reverse hand-over
};
struct DoFileLine {
  DoFileLineKind kind = DoFileLineKind::kOther;
  std::string tag;  // kQueuePop: the record's tag, empty when none
};
DoFileLine ReadDoFileLine(std::string_view line, std::string_view call,
                          std::string_view uploadDir);

}  // namespace hauler
