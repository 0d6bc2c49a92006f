// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/text.h"

#include <algorithm>
#include <limits>

namespace hauler {

// Turns byte strings into the forms the program displays and checks: shortened texts, DOS names
// and paths, listing lines and numbers. The functions share no state; what they need comes in as
// arguments. ReadNumber does the parsing for both TextToNumber functions, which turn its empty
// result into 0, and IsValidDosPath leaves the last part of a path to IsValidDosName.
std::string Cut(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, n));
}

std::string IntToText(std::int64_t n) {
  // Work in the unsigned domain so that the smallest value has a magnitude.
  std::uint64_t mag =
      n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n);
  std::string digits;
  // The body runs at least once, so 0 gives one digit and not an empty text.
  do {
    digits.insert(digits.begin(), char('0' + mag % 10));
    mag /= 10;
  } while (mag != 0);
  if (n < 0) digits.insert(digits.begin(), '-');
  return digits;
}

std::string ShortenLeft(std::string_view text, int n) {
  if (static_cast<long long>(text.size()) <= n) return std::string(text);
  // Also covers zero and negative n, for which the count n - 1 below would be no valid length.
  // Otherwise "ABCDEF" with n = 4 gives "~DEF".
  if (n <= 1) return "~";
  std::string out(1, '~');
  out.append(text.substr(text.size() - std::size_t(n - 1)));
  return out;
}

std::string TwoDigitText(unsigned n) {
  std::string s = IntToText(n);
  if (s.size() == 1) s.insert(s.begin(), '0');
  return s;
}

std::string StripSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// The cut to 8 comes before the search for the dot: "README.TXT" becomes "README.T" and then
// "README".
std::string BaseName8(std::string_view name) {
  std::string_view head = name.substr(0, 8);
  std::size_t dot = head.rfind('.');
  if (dot != std::string_view::npos) head = head.substr(0, dot);
  return std::string(head);
}

std::string FileNameOf(std::string_view path) {
  std::size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::string NormaliseDir(std::string_view path) {
  std::string p(path);
  // An empty path becomes a single backslash; it is tested first because back() needs a character.
  if (p.empty() || p.back() != '\\') p += '\\';
  return UpperText(StripSpaces(p));
}

std::string ListingLine(std::string_view name, std::int64_t size) {
  std::string line;
  AppendListingLine(line, name, size);
  return line;
}

void AppendListingLine(std::string& out, std::string_view name,
                       std::int64_t size) {
  constexpr std::size_t kWidth = 21;
  constexpr std::size_t kExtColumn = 9;  // zero-based column 10
  // The name without its blanks, in place at the end of out.
  const std::size_t at = out.size();
  for (char c : name)
    if (c != ' ') out += c;
  // The search runs over all of out, so a dot before at belongs to earlier text and means that
  // this name has none.
  const std::size_t dot = out.rfind('.');
  if (dot == std::string::npos || dot < at) {
    if (out.size() - at < kWidth) out.resize(at + kWidth, ' ');
  } else {
    char line[kWidth];
    std::fill(line, line + kWidth, ' ');
    std::copy(out.begin() + std::ptrdiff_t(at),
              out.begin() + std::ptrdiff_t(std::min(dot, at + kWidth)), line);
    // Written after the base name, so the extension wins where a long base name reaches column 10.
    for (std::size_t i = dot + 1, col = kExtColumn;
         i < out.size() && col < kWidth; ++i, ++col)
      line[col] = out[i];
    out.resize(at);
    out.append(line, kWidth);
  }
  // The size ends the line, over what it covers.
  char digits[24];
  std::size_t n = 0;
  std::uint64_t mag =
      size < 0 ? std::uint64_t(0) - std::uint64_t(size) : std::uint64_t(size);
  do {
    digits[sizeof digits - ++n] = char('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (size < 0) digits[sizeof digits - ++n] = '-';
  // A line of 21 characters and size 1234 keep 17 characters, and the digits take columns 18 to
  // 21.
  const std::size_t length = out.size() - at;
  out.resize(at + (length > n ? length - n : 0));
  out.append(digits + sizeof digits - n, n);
}

std::optional<std::int32_t> ReadNumber(std::string_view text,
                                       const NumberForm& form) {
  std::size_t i = 0;
  if (form.blanks)
    while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (form.sign && i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (form.hex && i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // A text that is empty or ends after its blanks, sign or "$" has no digits and is no number.
  if (i == text.size()) return std::nullopt;
  // Magnitude limit: one past the largest positive value is allowed for the
  // negative side.
  constexpr std::int64_t kLimit =
      std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
  std::int64_t mag = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = unsigned(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = unsigned(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = unsigned(c - 'A' + 10);
    else
      return std::nullopt;
    mag = mag * base + d;
    // Checked after each digit, so the magnitude is at most 2^31 before the next step and can't
    // overflow 64 bits, however long the text.
    if (mag > kLimit) return std::nullopt;
  }
  const std::int64_t value = negative ? -mag : mag;
  // Here 2147483648 fails under the default limits, while -2147483648 passes.
  if (value < form.min || value > form.max) return std::nullopt;
  return std::int32_t(value);
}

std::int32_t TextToNumber(std::string_view text) {
  return ReadNumber(text).value_or(0);
}

// The limits go into the form, so the cast can't wrap: "40000" gives 0.
std::int16_t TextToNumber16(std::string_view text) {
  NumberForm form;
  form.min = std::numeric_limits<std::int16_t>::min();
  form.max = std::numeric_limits<std::int16_t>::max();
  return std::int16_t(ReadNumber(text, form).value_or(0));
}

namespace {

bool ForbiddenInName(char ch) {
  // Where char is signed, bytes from 128 up would be negative and count as control characters.
  unsigned char c = static_cast<unsigned char>(ch);
  if (c <= 32 || c == 127) return true;  // blank and control characters
  switch (c) {
    case '"':
    case '*':
    case '+':
    case ',':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case ']':
    case '|':
    case '/':
    case '\\':
    case ':':
      return true;
    default:
      return false;
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

}  // namespace

bool IsValidDosName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (ForbiddenInName(c)) return false;
  return true;
}

bool IsValidDosPath(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) {
      // A path that ends in a separator leaves an empty last part and is refused. Earlier parts
      // are checked by character only, so "..\A.TXT" passes.
      start = i + 1;
    } else if (ForbiddenInName(path[i])) {
      return false;
    }
  }
  return IsValidDosName(path.substr(start));
}

// The length is tested before the characters are read; "C:" alone is enough.
bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') ||
          (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace hauler
