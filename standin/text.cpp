// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/text.h"

#include "util/text.h"

namespace kxsim {

namespace {
// Only space and tab count, so a CR or LF stays part of a word and survives Trim.
bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Control(char c) {
  // Where char is signed, bytes from 128 up are negative and would pass as below 32 without the
  // cast.
  unsigned char u = static_cast<unsigned char>(c);
  return u < 32 || u == 127;
}
}  // namespace

std::string Trim(std::string_view text) {
  // The range [a, b) shrinks from both ends; all-blank text ends with a == b and gives an empty
  // string.
  std::size_t a = 0, b = text.size();
  while (a < b && Blank(text[a])) ++a;
  while (b > a && Blank(text[b - 1])) --b;
  return std::string(text.substr(a, b - a));
}

Split SplitWord(std::string_view text) {
  std::string t = Trim(text);
  std::size_t p = t.find_first_of(" \t");
  if (p == std::string::npos) return {t, {}};
  // Trimmed again, since several blanks may follow the word.
  return {t.substr(0, p), Trim(std::string_view(t).substr(p + 1))};
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : text) {
    if (Blank(c)) {
      // A run of blanks adds no empty words.
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps the length, so a text shorter than the prefix compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // The size test comes first, or the subtraction below would wrap.
  return text.size() >= suffix.size() &&
         hauler::UpperText(text.substr(text.size() - suffix.size())) ==
             hauler::UpperText(suffix);
}

std::string Visible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (!Control(c)) {
      out += c;
    } else {
      out += '^';
      // ESC is 27, and 27 + 64 = 91 is '['; 127 lies outside that scheme.
      out += c == 127 ? '?' : static_cast<char>(c + 64);
    }
  }
  return out;
}

bool IsStationName(std::string_view call) {
  return !call.empty() && call.size() <= 8 &&
         call.find('.') == std::string_view::npos &&
         hauler::IsValidDosName(call);
}

bool IsPlainText(std::string_view text) {
  for (char c : text)
    if (Control(c)) return false;
  return true;
}

}  // namespace kxsim
