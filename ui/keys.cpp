// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace hauler {

namespace {

// Scan codes of the US keyboard for the 7-bit characters.
constexpr std::array<std::uint8_t, 128> MakeScanTable() {
  std::array<std::uint8_t, 128> t{};
  const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                        "zxcvbnm,./"};
  const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                           "ZXCVBNM<>?"};
  // Scan codes run consecutively along each keyboard row, so the first key's code plus the index
  // gives the rest: 'e' is at index 2 of the row from 0x10 and gets 0x12. Each shifted string must
  // be as long as its plain one, since the loop tests only the plain one for its end.
  const std::uint8_t first[] = {0x02, 0x10, 0x1E, 0x2C};
  for (int r = 0; r < 4; ++r)
    for (int i = 0; rows[r][i]; ++i) {
      t[static_cast<unsigned char>(rows[r][i])] =
          static_cast<std::uint8_t>(first[r] + i);
      t[static_cast<unsigned char>(shifted[r][i])] =
          static_cast<std::uint8_t>(first[r] + i);
    }
  t['\\'] = t['|'] = 0x2B;
  t[' '] = 0x39;
  t[27] = 0x01;
  t[8] = 0x0E;
  t[9] = 0x0F;
  t[13] = t[10] = 0x1C;
  // Ctrl + letter: the letter's scan code (8, 9, 10 and 13 stay the keys
  // above, as the BIOS gives them for Backspace, Tab and Enter).
  for (int c = 1; c <= 26; ++c)
    if (c != 8 && c != 9 && c != 10 && c != 13) t[c] = t['a' + c - 1];
  t[28] = 0x2B;  // Ctrl-backslash
  t[29] = 0x1B;  // Ctrl-]
  t[30] = 0x07;  // Ctrl-^
  t[31] = 0x0C;  // Ctrl-_
  t[127] = 0x0E;
  return t;
}

constexpr auto kScan = MakeScanTable();

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The table covers 7-bit characters only; the upper half of CP437 gives 0, so KeyOfChar(0x82) is
// 0x0082.
std::uint8_t ScanCodeOf(std::uint8_t ch) { return ch < 128 ? kScan[ch] : 0; }

std::uint16_t KeyOfChar(std::uint8_t ch) {
  return static_cast<std::uint16_t>(ScanCodeOf(ch) << 8 | ch);
}

std::uint16_t AltKey(char letter) {
  const char l =
      static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (l < 'a' || l > 'z') return 0;
  return static_cast<std::uint16_t>(kScan[static_cast<unsigned char>(l)] << 8);
}

std::uint16_t CtrlKey(char letter) {
  const char l =
      static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (l < 'a' || l > 'z') return 0;
  // Uses the letter's own scan code, not the control character's table entry: Ctrl-Y is 0x1519,
  // and Ctrl-H is 0x2308 where KeyOfChar(8) gives 0x0E08, the Backspace key.
  return static_cast<std::uint16_t>(kScan[static_cast<unsigned char>(l)] << 8 |
                                    (l - 'a' + 1));
}

std::optional<std::uint16_t> KeyByName(std::string_view name) {
  struct Named {
    const char* name;
    std::uint16_t key;
  };
  static constexpr Named kNamed[] = {
      {"enter", kKeyEnter},
      {"esc", kKeyEsc},
      {"space", kKeySpace},
      {"tab", kKeyTab},
      {"backspace", kKeyBackspace},
      {"up", kKeyUp},
      {"down", kKeyDown},
      {"left", kKeyLeft},
      {"right", kKeyRight},
      {"pgup", kKeyPgUp},
      {"pgdn", kKeyPgDn},
      {"home", kKeyHome},
      {"end", kKeyEnd},
      {"ins", kKeyIns},
      {"del", kKeyDel},
  };
  // The names in the table and the range tests below are lower case, so the input is folded once
  // here.
  const std::string n = Lower(name);
  for (const auto& k : kNamed)
    if (n == k.name) return k.key;
  // A lone "f" is no function key; it falls through to nullopt, and ParseKeyScript then types it
  // as a character.
  if (n.size() >= 2 && n[0] == 'f') {
    int f = 0;
    for (size_t i = 1; i < n.size(); ++i) {
      // Testing f before it grows keeps a long run of digits from overflowing: "f123" stops at the
      // '3', when f is already 12.
      if (!std::isdigit(static_cast<unsigned char>(n[i])) || f > 10)
        return std::nullopt;
      f = f * 10 + (n[i] - '0');
    }
    // A leading zero is refused, so "f01" does not name F1; "f12" passes the loop and is turned
    // away here.
    if (n[1] == '0' || f < 1 || f > 10) return std::nullopt;
    return static_cast<std::uint16_t>(kKeyF1 + (f - 1) * 0x100);
  }
  if (n.size() == 6 && n[4] == '-' && n[5] >= 'a' && n[5] <= 'z') {
    if (n.compare(0, 4, "ctrl") == 0) return CtrlKey(n[5]);
  }
  if (n.size() == 5 && n[3] == '-' && n[4] >= 'a' && n[4] <= 'z') {
    if (n.compare(0, 3, "alt") == 0) return AltKey(n[4]);
  }
  return std::nullopt;
}

}  // namespace hauler
