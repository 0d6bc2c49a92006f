// SPDX-License-Identifier: GPL-2.0-or-later
#include "dofile/dofile_lines.h"

#include "util/crc32.h"
#include "util/text.h"

namespace hauler {

namespace {

constexpr std::string_view kDosCommand = "!!D";
constexpr std::string_view kQueuePopWord = " EFC ";
constexpr std::string_view kDelete = "!!DDEL ";
constexpr std::string_view kSendText = "!!?";
constexpr std::string_view kIfExist = "!!DIF EXIST ";
constexpr std::string_view kMarkerExtension = ".GO!";
constexpr std::string_view kReverse = "//ESC DO ";

std::string Joined(std::string_view a, std::string_view b) {
  std::string s(a);
  s += b;
  return s;
}

}  // namespace

std::string QueuePopText(std::string_view ownPath, std::string_view call,
                         std::string_view record) {
  return Joined(kDosCommand, ownPath) + Joined(kQueuePopWord, call) + " " +
         Crc32Text(record);
}

std::optional<std::string> ReadQueuePopTag(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
          (c >= 'a' && c <= 'f')))
      return std::nullopt;
  return UpperText(text);
}

std::optional<std::string> ReadQueuePopLine(std::string_view line,
                                            std::string_view call) {
  if (!line.starts_with(kDosCommand)) return std::nullopt;
  const std::string key = UpperText(Joined(kQueuePopWord, call));
  const std::size_t at = UpperText(line).rfind(key);
  if (at == std::string::npos) return std::nullopt;
  // Nothing after the call, or a blank and the eight digits of a tag.
  const std::string_view rest = line.substr(at + key.size());
  if (rest.empty()) return std::string();
  if (rest.size() != 9 || rest[0] != ' ') return std::nullopt;
  return ReadQueuePopTag(rest.substr(1)).value_or(std::string());
}

std::string DeleteLine(std::string_view path) { return Joined(kDelete, path); }

std::string SendTextLine(std::string_view path) {
  return Joined(kSendText, path) + " \\Z\\r";
}

std::string MarkerDeleteLine(std::string_view marker) {
  return Joined(kIfExist, marker) + " DEL " + std::string(marker);
}

std::string ReverseLine(std::string_view call) {
  return Joined(kReverse, call) + ".KXD";
}

DoFileLine ReadDoFileLine(std::string_view line, std::string_view call,
                          std::string_view uploadDir) {
  if (std::optional<std::string> tag = ReadQueuePopLine(line, call))
    return {DoFileLineKind::kQueuePop, std::move(*tag)};
  if (line.starts_with(DeleteLine(uploadDir)) ||
      line.starts_with(Joined(kSendText, uploadDir)))
    return {DoFileLineKind::kUpload, {}};
  if (line.starts_with(kIfExist) && line.ends_with(kMarkerExtension))
    return {DoFileLineKind::kCatalogueDone, {}};
  if (line.starts_with(kReverse)) return {DoFileLineKind::kReverse, {}};
  return {};
}

}  // namespace hauler
