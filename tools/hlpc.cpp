// SPDX-License-Identifier: GPL-2.0-or-later
// hlpc: compiles the plain-text help source into HAULER.HLP.
//
//   hlpc SOURCE.txt OUTPUT.HLP
//
// The output is a file of 256-byte records, one a line: byte 0 holds the
// line's length n (0..255), bytes 1..n its characters in code page 437, the
// rest of the record is zero.
//
// Source format (UTF-8; every character must exist in code page 437):
//   - A line beginning with "#" is a comment; an empty line is skipped.
//   - A line beginning with "\" loses that backslash and is otherwise taken
//     as it stands: "\" alone gives an empty text line, "\#..." a line that
//     begins with "#".
//   - Every other line becomes one record as it stands. ":N" starts the
//     texts of menu level N, ";N" the text of item N of that level; a text
//     line ending in "@" is shown without the "@" and without a line break,
//     so the next line continues on the same screen line.
//   - Trailing blanks and a CR before the line end are dropped.
// Checks (each failure names the source line and ends with exit code 1):
//   - a record longer than 255 bytes, a tab or another control character;
//   - a level marker that is not directly followed by an item marker (an
//     item text would run on into the next level);
//   - a screen line wider than 70 columns, or an item text of more than
//     six screen lines: the help box shows 71 columns by 7 rows, and its
//     last row holds the OK button.
//
// Uses only the code page 437 table of the console, built in with it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/cp437.h"
#include "util/text.h"

namespace {

constexpr std::size_t kRecord = 256;
constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kScreenWidth = 70;
constexpr int kScreenLines = 6;

struct Failure {
  std::size_t line;
  std::string what;
};

// One UTF-8 source line to CP437 bytes; only printable characters (no
// control character, no glyph of the bytes below 32 or of 127).
std::string Convert(std::string_view in, std::size_t lineNo) {
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const std::size_t len = static_cast<std::size_t>(
        hauler::Utf8SequenceLength(static_cast<std::uint8_t>(in[i])));
    std::optional<char32_t> cp;
    if (len != 0 && i + len <= in.size())
      cp = hauler::DecodeUtf8(in.substr(i, len));
    if (!cp) throw Failure{lineNo, "not UTF-8"};
    if (*cp < 32 || *cp == 127)
      throw Failure{lineNo, "control character (tab?)"};
    std::optional<std::uint8_t> ch = hauler::UnicodeToCp437(*cp);
    if (!ch || *ch < 32 || *ch == 127)
      throw Failure{lineNo, "character without a code page 437 glyph"};
    out.push_back(static_cast<char>(*ch));
    i += len;
  }
  return out;
}

// A marker's number as the help viewer reads it: optional leading blanks,
// an optional sign, one or more digits and nothing else, within 16 bits.
bool IsNumber(std::string_view s) {
  return hauler::ReadNumber(s, hauler::kDecimal16).has_value();
}

enum class Kind { kLevel, kItem, kText };

Kind KindOf(const std::string& s) {
  if (!s.empty() && (s[0] == ':' || s[0] == ';') && IsNumber(s.substr(1)))
    return s[0] == ':' ? Kind::kLevel : Kind::kItem;
  return Kind::kText;
}

struct Line {
  std::string text;  // CP437
  std::size_t source;
};

std::vector<Line> ReadSource(std::istream& in) {
  std::vector<Line> lines;
  std::string raw;
  for (std::size_t no = 1; std::getline(in, raw); ++no) {
    while (!raw.empty() &&
           (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t'))
      raw.pop_back();
    if (raw.empty() || raw[0] == '#') continue;
    if (raw[0] == '\\') raw.erase(0, 1);
    std::string text = Convert(raw, no);
    if (text.size() > kMaxLine)
      throw Failure{no, "line longer than 255 characters"};
    lines.push_back({text, no});
  }
  return lines;
}

void Check(const std::vector<Line>& lines) {
  std::size_t width = 0;
  int screenLines = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    Kind k = KindOf(l.text);
    if (k == Kind::kLevel &&
        (i + 1 == lines.size() || KindOf(lines[i + 1].text) != Kind::kItem))
      throw Failure{l.source, "a level must begin with an item marker"};
    if (k != Kind::kText) {
      if (width != 0) throw Failure{l.source, "joined line runs into marker"};
      if (k == Kind::kItem) screenLines = 0;
      continue;
    }
    bool joined = !l.text.empty() && l.text.back() == '@';
    width += l.text.size() - (joined ? 1 : 0);
    if (width > kScreenWidth)
      throw Failure{l.source, "screen line wider than 70 columns"};
    if (!joined) {
      width = 0;
      if (++screenLines > kScreenLines)
        throw Failure{l.source, "item text longer than six screen lines"};
    }
  }
}

bool Write(const std::vector<Line>& lines, const std::string& path) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const Line& l : lines) {
      std::string rec(kRecord, '\0');
      rec[0] = static_cast<char>(l.text.size());
      rec.replace(1, l.text.size(), l.text);
      out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
    }
    out.flush();
    if (!out) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: hlpc SOURCE.txt OUTPUT.HLP\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "hlpc: cannot read " << argv[1] << "\n";
    return 1;
  }
  try {
    std::vector<Line> lines = ReadSource(in);
    Check(lines);
    if (!Write(lines, argv[2])) {
      std::cerr << "hlpc: cannot write " << argv[2] << "\n";
      return 1;
    }
  } catch (const Failure& f) {
    std::cerr << argv[1] << ":" << f.line << ": " << f.what << "\n";
    return 1;
  }
  return 0;
}
