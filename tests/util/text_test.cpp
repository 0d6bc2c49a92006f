// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace hauler {
namespace {

// One row of the tables for functions that turn one text into another.
struct TextCase {
  std::string in;
  std::string out;
};

TEST(IntToText, DigitsSignAndExtremes) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(750), "750");
  EXPECT_EQ(IntToText(-5), "-5");
  // The minimum has no positive counterpart in its own type, so a conversion that simply negates
  // the value would overflow here.
  EXPECT_EQ(IntToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(IntToText(std::numeric_limits<std::int64_t>::min()),
            "-9223372036854775808");
}

TEST(ShortenLeft, KeepsTheEnd) {
  const std::string path30 = "C:\\ABCDEFGHIJ\\KLMNOPQRS\\TUV.WX";
  // An assertion that stops the test, because the offsets 8 and 9 below are right only for a
  // length of 30.
  ASSERT_EQ(path30.size(), 30u);
  // The "~" takes one of the 22 columns, which leaves 21 for the end of the path: 30 - 21 = 9 is
  // the first character kept.
  EXPECT_EQ(ShortenLeft(path30, 22), "~" + path30.substr(9));
  EXPECT_EQ(ShortenLeft(path30, 22).size(), 22u);
  const std::string path22 = path30.substr(8);
  // A text that fits exactly comes back whole, without the mark.
  EXPECT_EQ(ShortenLeft(path22, 22), path22);
  EXPECT_EQ(ShortenLeft("ABC", 1), "~");
  // The mark stays even where no column is left, so for widths below 1 the result is longer than
  // asked. An empty text already fits in 0 columns and gets no mark.
  EXPECT_EQ(ShortenLeft("ABC", 0), "~");
  EXPECT_EQ(ShortenLeft("ABC", -3), "~");
  EXPECT_EQ(ShortenLeft("", 0), "");
  EXPECT_EQ(ShortenLeft("ABC", 2), "~C");
}

// Two digits are a minimum width, not a limit: larger values keep all their digits.
TEST(TwoDigitText, LeadingZeroForOneDigit) {
  EXPECT_EQ(TwoDigitText(0), "00");
  EXPECT_EQ(TwoDigitText(7), "07");
  EXPECT_EQ(TwoDigitText(10), "10");
  EXPECT_EQ(TwoDigitText(123), "123");
  EXPECT_EQ(TwoDigitText(65535), "65535");
}

TEST(StripAndUpper, OnlyBlanksAndOnlyAsciiLetters) {
  EXPECT_EQ(StripSpaces(""), "");
  EXPECT_EQ(StripSpaces("    "), "");
  // Blanks inside the text go as well as those at its ends, while the tab stays.
  EXPECT_EQ(StripSpaces(" a b\tc "), "ab\tc");
  // CP437 accented letters (0x84 a-umlaut, 0x82 e-acute) stay as they are.
  EXPECT_EQ(UpperText("abz AZ 09 \x84\x82{"), "ABZ AZ 09 \x84\x82{");
}

TEST(BaseName8, Table) {
  // The name is cut at its last dot, so "A.B.C" keeps "A.B", and then to eight characters, with or
  // without an extension.
  const TextCase cases[] = {
      {"ABCDEFGH.KXM", "ABCDEFGH"},
      {"AB.KXM", "AB"},
      {"A.B.C", "A.B"},
      {".KXM", ""},
      {"ABCDEFG.X", "ABCDEFG"},
      {"LONGERNAME", "LONGERNA"},
      {"ABCDEFGHI.KXM", "ABCDEFGH"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BaseName8(c.in), c.out) << c.in;
}

TEST(FileNameOf, Table) {
  // Only a backslash separates here: "C:FILE" keeps its drive, and a path that ends in a backslash
  // has an empty file name.
  const TextCase cases[] = {
      {"C:\\DIR\\FILE.TXT", "FILE.TXT"},
      {"C:\\DIR\\", ""},
      {"C:FILE", "C:FILE"},
      {"FILE", "FILE"},
      {"\\X", "X"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameOf(c.in), c.out) << c.in;
}

TEST(NormaliseDir, Table) {
  const TextCase cases[] = {
      {"c:\\kx", "C:\\KX\\"},
      {"C:\\KX\\", "C:\\KX\\"},
      {"", "\\"},
      {"c:\\my dir", "C:\\MYDIR\\"},
      // The blank hides the backslash from the first step.
      {"c:\\kx\\ ", "C:\\KX\\\\"},
      {"c:\\\x84x", "C:\\\x84X\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseDir(c.in), c.out) << c.in;
}

TEST(ListingLine, Table) {
  struct Case {
    std::string name;
    std::int64_t size;
    std::string out;
  };
  // Without a dot the name is not held to 21 columns: the line grows to 25, and the size 5
  // replaces just the last letter, Y.
  const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  // The base starts in column 1, the extension in column 10, and the size is written last, ending
  // in column 21. The ten digits of 1234567890 therefore take columns 12 to 21 and cover the T in
  // column 12. Blanks in the name are removed before it is laid out.
  const Case cases[] = {
      {"FILE.TXT", 1234, "FILE     TXT     1234"},
      {"README", 100, "README            100"},
      {name25, 5, name25.substr(0, 24) + "5"},
      {"NOCALL.KXM", 0, "NOCALL   KXM        0"},
      {"A B.T X", 7, "AB       TX         7"},
      // A long base runs into the extension's columns, which replace it.
      {"ABCDEFGHIJK.TX", 1, "ABCDEFGHITX         1"},
      // A size of ten characters overwrites the extension.
      {"FILE.TXT", 1234567890, "FILE     TX1234567890"},
      {"FILE.TXT", -12, "FILE     TXT      -12"},
      {"X.ABCDEFGHIJKLMNOP", 9, "X        ABCDEFGHIJK9"},
  };
  for (const auto& c : cases) {
    std::string line = ListingLine(c.name, c.size);
    EXPECT_EQ(line, c.out) << c.name;
    // 21 is the least width, not a fixed one; the 25-letter name gives a longer line.
    EXPECT_GE(line.size(), 21u);
    // Appended, the same line after what out holds (a dot there too).
    for (std::string out : {std::string(), std::string(" A.B ")}) {
      // Text already in out must neither shift the columns nor have its dot taken for the one
      // before the extension.
      const std::string before = out;
      AppendListingLine(out, c.name, c.size);
      EXPECT_EQ(out, before + c.out) << c.name;
    }
  }
}

TEST(Cut, AtMostN) {
  // Without a second argument the limit is kMaxText, which has to be below 300 for this text to be
  // shortened to it.
  EXPECT_EQ(Cut(std::string(300, 'x')).size(), kMaxText);
  EXPECT_EQ(Cut("abc", 2), "ab");
  EXPECT_EQ(Cut("abc", 10), "abc");
}

TEST(TextToNumber, Table) {
  struct Case {
    std::string in;
    std::int32_t out;
  };
  // Accepted are leading blanks, one sign, then "$" for hexadecimal, then digits up to the very
  // end; a tab or a trailing blank spoils the number. The range is judged with the sign applied:
  // "-$80000000" is the 32-bit minimum, but "$80000000" is one above the maximum and gives 0.
  const Case cases[] = {
      {"12", 12},
      {"   12", 12},
      {"+7", 7},
      {"-5", -5},
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"$FF", 255},
      {"$ff", 255},
      {"-$10", -16},
      {"+$7FFFFFFF", 2147483647},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-$80000000", std::numeric_limits<std::int32_t>::min()},
      // Not a number, or outside the 32-bit range: 0.
      {"2147483648", 0},
      {"-2147483649", 0},
      {"$80000000", 0},
      {"$FFFFFFFF", 0},
      {"99999999999999999999999", 0},
      {"6 ", 0},
      {"1 2", 0},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"12a", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"-$", 0},
      {"$G", 0},
      {"0x10", 0},
      {"\t5", 0},
      {"--5", 0},
      {"$-5", 0},
      {"- 5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToNumber(c.in), c.out) << c.in;
}

TEST(TextToNumber16, OutsideSixteenBitsGivesZero) {
  struct Case {
    std::string in;
    std::int16_t out;
  };
  // Values out of range are refused, not wrapped: cutting 70000 to 16 bits would give 4464, and
  // "$8000" would turn into -32768.
  const Case cases[] = {
      {"12", 12},   {"-5", -5},    {"32767", 32767}, {"-32768", -32768},
      {"32768", 0}, {"-32769", 0}, {"$7FFF", 32767}, {"$8000", 0},
      {"70000", 0}, {"6 ", 0},     {"word", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToNumber16(c.in), c.out) << c.in;
}

// The forms the callers read: a zero is a number, not "no number"
// (the queue conversion's number test, the help file's markers, the
// capture's digit samples, the key script's click positions).
TEST(ReadNumber, FormsTable) {
  using N = std::optional<std::int32_t>;
  struct Case {
    std::string in;
    // The expected result for each form: the default one, kDecimal, kDecimal16 and kDigits. An
    // empty optional means that the form refuses the text.
    N full, decimal, decimal16, digits;
  };
  const N no;
  // Each form drops something: kDecimal refuses "$", kDecimal16 also values outside 16 bits, and
  // kDigits takes neither sign nor leading blanks. kDigits is not bound to 16 bits, as 32768
  // shows.
  const Case cases[] = {
      {"0", 0, 0, 0, 0},
      {"+0", 0, 0, 0, no},
      {"$00", 0, no, no, no},
      {"  12", 12, 12, 12, no},
      {"-7", -7, -7, -7, no},
      {"0042", 42, 42, 42, 42},
      {"$1F", 31, no, no, no},
      {"32767", 32767, 32767, 32767, 32767},
      {"-32768", -32768, -32768, -32768, no},
      {"32768", 32768, 32768, no, 32768},
      {"2147483648", no, no, no, no},
      {"X0", no, no, no, no},
      {"0 ", no, no, no, no},
      {"", no, no, no, no},
      {" ", no, no, no, no},
      {"+", no, no, no, no},
      {"$", no, no, no, no},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadNumber(c.in), c.full) << c.in;
    EXPECT_EQ(ReadNumber(c.in, kDecimal), c.decimal) << c.in;
    EXPECT_EQ(ReadNumber(c.in, kDecimal16), c.decimal16) << c.in;
    EXPECT_EQ(ReadNumber(c.in, kDigits), c.digits) << c.in;
    // Ties the two functions together: TextToNumber gives 0 both for a real zero and for a refused
    // text, so callers who must tell them apart need ReadNumber.
    EXPECT_EQ(TextToNumber(c.in), c.full.value_or(0)) << c.in;
  }
}

TEST(IsValidDosName, Table) {
  // The 8.3 form is not demanded: several dots, leading dots and small letters pass, as do bytes
  // above 127.
  const char* valid[] = {"FILE.TXT", "a",         "NOCALL.KXD",
                         "X$#!.~$$", "\x84R.TXT", "..X",
                         "A.B.C",    "-",         "@LIST"};
  for (const char* n : valid) EXPECT_TRUE(IsValidDosName(n)) << n;
  // Separators and the colon are refused because this checks a single name, not a path. "." and
  // ".." are refused as whole names only; "..X" is valid.
  const char* invalid[] = {"",      ".",    "..",  "A B",    "A\tB", "A\x01",
                           "A\x7F", "A\"B", "*.*", "A+B",    "A,B",  "A;B",
                           "A<B",   "A=B",  "A>B", "A?",     "[A]",  "A|B",
                           "A/B",   "A\\B", "C:X", "A\r\nB", "\\",   "X "};
  for (const char* n : invalid) EXPECT_FALSE(IsValidDosName(n)) << n;
}

TEST(IsValidDosPath, Table) {
  // Both slashes separate directories, and a drive may stand directly before the name: "C:FILE"
  // passes here although IsValidDosName refuses a colon.
  const char* valid[] = {
      "C:\\REM\\FILE.TXT", "\\FILES\\X.ZIP", "FILE", "C:FILE",
      "/FILES/X",          "a\\b/c"};
  for (const char* p : valid) EXPECT_TRUE(IsValidDosPath(p)) << p;
  // Every part of the path is checked, not just the last, and the last must be a usable file name.
  const char* invalid[] = {
      "",                // nothing
      "C:\\REM\\",       // no file name: "DEL C:\REM\" would empty it
      "C:",              // a bare drive
      "\\",              // a bare root
      "C:\\REM\\*.*",    // a pattern
      "C:\\REM\\..",     // not a file
      "C:\\REM\\.",      // not a file
      "C:\\MY DIR\\X",   // blank in a directory
      "C:\\REM\\A B",    // blank in the name
      "C:\\R|M\\X",      // pipe in a directory
      "C:\\REM\\X>NUL",  // redirection
      "C:\\REM\\X\r\n",  // a line break
  };
  for (const char* p : invalid) EXPECT_FALSE(IsValidDosPath(p)) << p;
}

}  // namespace
}  // namespace hauler
