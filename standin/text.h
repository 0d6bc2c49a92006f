// SPDX-License-Identifier: GPL-2.0-or-later
// The stand-in's own reading of words, names and shown text. It keeps its
// own rules apart from HAULER's, since it is the independent check of
// what HAULER writes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kxsim {

// The text without blanks and tabs at either end.
std::string Trim(std::string_view text);

// The first word of a line and what follows it: blanks before the word
// are skipped, the word stands as written, the rest is trimmed.
struct Split {
  std::string word, rest;
};
Split SplitWord(std::string_view text);

// The words of a line, split at blanks.
std::vector<std::string> Words(std::string_view text);

bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// The text with every control character (0-31 and 127) shown as a caret
// and a letter ("^[" for ESC, "^@" for NUL), so that text from a remote
// station cannot steer the terminal the transcript is read on.
std::string Visible(std::string_view text);

// A call names files (CALL.KXD, CALL.INI, the folder CALL), so a call
// from outside must be a DOS file name's base: 1 to 8 characters that
// may stand in a DOS name, no dot. Compared upper-cased.
bool IsStationName(std::string_view call);

// A text that holds no control character.
bool IsPlainText(std::string_view text);

}  // namespace kxsim
