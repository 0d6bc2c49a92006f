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
// Standalone: uses nothing of HAULER's own libraries.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kRecord = 256;
constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kScreenWidth = 70;
constexpr int kScreenLines = 6;

// Unicode code points of code page 437 bytes 128..255.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

struct Failure {
  std::size_t line;
  std::string what;
};

std::optional<std::uint8_t> ToCp437(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<std::uint8_t>(cp);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == cp) return static_cast<std::uint8_t>(128 + i);
  return std::nullopt;
}

// One UTF-8 source line to CP437 bytes.
std::string Convert(std::string_view in, std::size_t lineNo) {
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    int len = b < 0x80         ? 1
              : (b >> 5) == 6  ? 2
              : (b >> 4) == 14 ? 3
              : (b >> 3) == 30 ? 4
                               : 0;
    if (len == 0 || i + len > in.size()) throw Failure{lineNo, "not UTF-8"};
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      unsigned char c = static_cast<unsigned char>(in[i + k]);
      if ((c & 0xC0) != 0x80) throw Failure{lineNo, "not UTF-8"};
      cp = (cp << 6) | (c & 0x3F);
    }
    std::optional<std::uint8_t> ch = ToCp437(cp);
    if (!ch) {
      throw Failure{lineNo, cp < 32 || cp == 127
                                ? "control character (tab?)"
                                : "character without a code page 437 glyph"};
    }
    out.push_back(static_cast<char>(*ch));
    i += static_cast<std::size_t>(len);
  }
  return out;
}

// A marker's number as the help viewer reads it: optional leading blanks,
// an optional sign, one or more digits and nothing else, within 16 bits.
bool IsNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > 32768) return false;
  }
  return v <= 32767 || s.find('-') != std::string_view::npos;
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
