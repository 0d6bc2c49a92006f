// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/headless.h"

#include <cctype>
#include <stdexcept>

#include "ui/cp437.h"
#include "ui/keys.h"
#include "util/text.h"

namespace hauler {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

// At most four digits.
std::optional<int> Number(std::string_view s) {
  if (s.size() > 4) return std::nullopt;
  return ReadNumber(s, kDigits);
}

[[noreturn]] void Bad(int line, std::string_view text, const char* why) {
  throw std::runtime_error("key script line " + std::to_string(line) + ": " +
                           why + " '" + std::string(text) + "'");
}

}  // namespace

std::vector<ScriptToken> ParseKeyScript(const std::string& text) {
  std::vector<ScriptToken> tokens;
  size_t pos = 0;
  int lineNo = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == '#') continue;
    if (t.front() == '"') {
      // Types the rest of the line as it stands (UTF-8 back to CP437).
      const std::string_view raw = line.substr(line.find('"') + 1);
      for (unsigned char c : Utf8ToCp437(raw))
        tokens.push_back({ScriptToken::kKey, KeyOfChar(c), 0, 0});
      continue;
    }
    const auto words = Words(t);
    const std::string first = [&] {
      std::string w(words[0]);
      for (char& c : w)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return w;
    }();
    if (first == "click" || first == "rclick") {
      if (words.size() != 3) Bad(lineNo, t, "expected 'click COL ROW'");
      const auto col = Number(words[1]);
      const auto row = Number(words[2]);
      if (!col || !row || *col < 1 || *col > Screen::kCols || *row < 1 ||
          *row > Screen::kRows)
        Bad(lineNo, t, "click outside the 80x25 screen");
      tokens.push_back(
          {first == "click" ? ScriptToken::kClick : ScriptToken::kRightClick, 0,
           *col, *row});
      continue;
    }
    if (words.size() != 1) Bad(lineNo, t, "unknown key");
    if (auto key = KeyByName(t)) {
      tokens.push_back({ScriptToken::kKey, *key, 0, 0});
    } else if (t.size() == 1) {
      // A single character types itself.
      tokens.push_back({ScriptToken::kKey,
                        KeyOfChar(static_cast<std::uint8_t>(t[0])), 0, 0});
    } else {
      Bad(lineNo, t, "unknown key");
    }
  }
  return tokens;
}

HeadlessBackend::HeadlessBackend(std::vector<ScriptToken> script)
    : script_(script.begin(), script.end()) {}

void HeadlessBackend::Arm() {
  // A poll that finds nothing with the script used up is the program
  // waiting for input that will never come; a few such polls in a row are
  // allowed, since a loop may look once more after its last key.
  if (script_.empty()) {
    if (++dryPolls_ > kDryPollLimit) throw InputExhausted{};
    return;
  }
  dryPolls_ = 0;
  const ScriptToken t = script_.front();
  script_.pop_front();
  if (t.kind == ScriptToken::kKey) {
    keys_.push_back(t.key);
    return;
  }
  const std::uint8_t button =
      t.kind == ScriptToken::kClick ? kMouseLeft : kMouseRight;
  mouse_.push_back({MouseEvent::kPress, button, t.col - 1, t.row - 1});
  mouse_.push_back({MouseEvent::kRelease, 0, t.col - 1, t.row - 1});
}

bool HeadlessBackend::KeyWaiting() {
  if (!keys_.empty()) return true;
  if (mouse_.empty()) Arm();
  return false;
}

std::uint16_t HeadlessBackend::ReadKey() {
  // A blocking read takes the next token at once; clicks before the next
  // key go to the mouse queue as they would while the program waits.
  while (keys_.empty()) {
    if (script_.empty()) throw InputExhausted{};
    Arm();
  }
  const std::uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<MouseEvent> HeadlessBackend::PollMouse() {
  if (!mouse_.empty()) {
    const MouseEvent e = mouse_.front();
    mouse_.pop_front();
    return e;
  }
  if (keys_.empty()) Arm();
  return std::nullopt;
}

}  // namespace hauler
