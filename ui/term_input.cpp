// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal input decoder. Each escape sequence it knows is one row of a
// table below; the code around the tables only splits the bytes into
// sequences (ESC [ parameters final, ESC O final, ESC [ [ letter, X10 and
// SGR mouse reports, UTF-8) and looks the pieces up.
#include "ui/term_input.h"

#include "ui/cp437.h"
#include "ui/keys.h"

namespace hauler {

namespace {

constexpr char kEsc = 0x1B;

struct FinalKey {
  char final;
  std::uint16_t key;
};

struct NumberKey {
  int number;
  std::uint16_t key;
};

struct ByteKey {
  std::uint8_t byte;
  std::uint16_t key;
};

// Final letters that mean the same after ESC [ (with any parameters, so
// that modifiers are dropped) and after ESC O.
constexpr FinalKey kSharedFinals[] = {
    {'A', kKeyUp},         {'B', kKeyDown},       {'C', kKeyRight},
    {'D', kKeyLeft},       {'H', kKeyHome},       {'F', kKeyEnd},
    {'P', kKeyF1},         {'Q', FunctionKey(2)}, {'R', FunctionKey(3)},
    {'S', FunctionKey(4)},
};

// Final letters of ESC [ only.
constexpr FinalKey kCsiFinals[] = {
    {'Z', kKeyShiftTab},
};

// Final letters of ESC O only (the keypad's digits follow below).
constexpr FinalKey kSs3Finals[] = {
    {'M', kKeyEnter},
};

// ESC [ n ~, by its first parameter (xterm, VT220 and rxvt numbers).
constexpr NumberKey kTildeKeys[] = {
    {1, kKeyHome},        {2, kKeyIns},         {3, kKeyDel},
    {4, kKeyEnd},         {5, kKeyPgUp},        {6, kKeyPgDn},
    {7, kKeyHome},        {8, kKeyEnd},         {11, kKeyF1},
    {12, FunctionKey(2)}, {13, FunctionKey(3)}, {14, FunctionKey(4)},
    {15, FunctionKey(5)}, {17, FunctionKey(6)}, {18, FunctionKey(7)},
    {19, FunctionKey(8)}, {20, FunctionKey(9)}, {21, kKeyF10},
};

// ESC [ [ letter: the linux console's F1..F5.
constexpr FinalKey kLinuxConsoleFinals[] = {
    {'A', kKeyF1},         {'B', FunctionKey(2)}, {'C', FunctionKey(3)},
    {'D', FunctionKey(4)}, {'E', FunctionKey(5)},
};

// Single control bytes that are keys of their own; the other bytes 1..26
// are Ctrl+letter.
constexpr ByteKey kControlBytes[] = {
    {13, kKeyEnter},    {10, kKeyEnter}, {127, kKeyBackspace},
    {8, kKeyBackspace}, {9, kKeyTab},    {0, kKeyCtrlAt},
};

template <typename Table>
std::uint16_t FinalOf(const Table& table, char final) {
  for (const auto& row : table)
    if (row.final == final) return row.key;
  return 0;
}

std::uint16_t TildeKey(int number) {
  for (const auto& row : kTildeKeys)
    if (row.number == number) return row.key;
  return 0;
}

std::uint16_t ControlByteKey(std::uint8_t b) {
  for (const auto& row : kControlBytes)
    if (row.byte == b) return row.key;
  if (b <= 26) return CtrlKey(static_cast<char>('a' + b - 1));
  return KeyOfChar(b);
}

// ESC O p .. ESC O y: the keypad's digits in application mode, as typed.
std::uint16_t KeypadDigit(char final) {
  if (final < 'p' || final > 'y') return 0;
  return KeyOfChar(static_cast<std::uint8_t>('0' + (final - 'p')));
}

}  // namespace

void TerminalInput::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode(false);
}

void TerminalInput::Flush() { Decode(true); }

void TerminalInput::Decode(bool final) {
  std::size_t i = 0;
  while (i < pending_.size()) {
    const std::size_t used =
        DecodeOne(std::string_view(pending_).substr(i), final);
    if (used == 0) break;
    i += used;
  }
  pending_.erase(0, i);
}

void TerminalInput::Mouse(int b, int x, int y, bool release) {
  if (b & 64) return;  // wheel
  const int button = b & 3;
  const std::uint8_t bit = button == 0   ? kMouseLeft
                           : button == 1 ? kMouseMiddle
                           : button == 2 ? kMouseRight
                                         : 0;
  MouseEvent e;
  e.col = x - 1;
  e.row = y - 1;
  if (e.col < 0 || e.row < 0) return;
  if (b & 32) {
    e.kind = MouseEvent::kMove;
  } else if (release || button == 3) {
    e.kind = MouseEvent::kRelease;
    held_ = button == 3 ? 0 : static_cast<std::uint8_t>(held_ & ~bit);
  } else {
    e.kind = MouseEvent::kPress;
    held_ |= bit;
  }
  e.buttons = held_;
  mouse.push_back(e);
}

// s starts with ESC [.
std::size_t TerminalInput::DecodeCsi(std::string_view s, bool final) {
  if (s.size() >= 3 && s[2] == '[') {  // linux console: ESC [ [ letter
    if (s.size() < 4) return final ? s.size() : 0;
    Key(FinalOf(kLinuxConsoleFinals, s[3]));
    return 4;
  }
  if (s.size() >= 3 && s[2] == 'M') {  // X10 mouse: ESC [ M b x y
    if (s.size() < 6) return final ? s.size() : 0;
    const int b = static_cast<unsigned char>(s[3]) - 32;
    Mouse(b, static_cast<unsigned char>(s[4]) - 32,
          static_cast<unsigned char>(s[5]) - 32, false);
    return 6;
  }
  std::size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;  // parameters
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;  // intermediates
  if (i >= s.size()) {
    if (final || s.size() > 64) return s.size();  // garbage: dropped
    return 0;
  }
  const char fin = s[i];
  const std::string_view params = s.substr(2, i - 2);
  const std::size_t used = i + 1;
  if (fin < 0x40 || fin > 0x7E) return used;  // not a CSI: dropped
  if (!params.empty() && params[0] == '<') {  // SGR mouse
    if (fin != 'M' && fin != 'm') return used;
    int v[3] = {0, 0, 0};
    int k = 0;
    for (char c : params.substr(1)) {
      if (c == ';') {
        if (++k > 2) return used;
      } else if (c >= '0' && c <= '9') {
        v[k] = v[k] * 10 + (c - '0');
        if (v[k] > 100000) return used;
      }
    }
    if (k == 2) Mouse(v[0], v[1], v[2], fin == 'm');
    return used;
  }
  if (fin == '~') {
    int first = 0;
    for (char c : params) {
      if (c < '0' || c > '9') break;
      first = first * 10 + (c - '0');
      if (first > 1000) break;
    }
    Key(TildeKey(first));
    return used;
  }
  std::uint16_t key = FinalOf(kSharedFinals, fin);
  if (!key) key = FinalOf(kCsiFinals, fin);
  Key(key);
  return used;
}

// s starts with ESC O.
std::size_t TerminalInput::DecodeSs3(std::string_view s, bool final) {
  if (s.size() < 3) {
    if (!final) return 0;
    Key(AltKey('o'));  // ESC O and nothing more: Alt+O
    return 2;
  }
  const char c = s[2];
  std::uint16_t key = FinalOf(kSharedFinals, c);
  if (!key) key = FinalOf(kSs3Finals, c);
  if (!key) key = KeypadDigit(c);
  Key(key);
  return 3;
}

// s starts with ESC.
std::size_t TerminalInput::DecodeEscape(std::string_view s, bool final) {
  if (s.size() == 1) {
    if (!final) return 0;
    Key(kKeyEsc);
    return 1;
  }
  const auto n = static_cast<std::uint8_t>(s[1]);
  if (n == '[') {
    const std::size_t used = DecodeCsi(s, final);
    if (used == 0 || !final || s.size() > 2) return used;
    Key(kKeyEsc);  // ESC [ alone: Esc, then '[' as typed
    return 1;
  }
  if (n == 'O') return DecodeSs3(s, final);
  if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z')) {
    Key(AltKey(static_cast<char>(n)));
    return 2;
  }
  Key(kKeyEsc);  // ESC ESC, or ESC and a character
  return 1;
}

// Decodes one key or mouse event from the front of s; 0 when s holds only
// the start of one and more may come (final: take it as it stands).
std::size_t TerminalInput::DecodeOne(std::string_view s, bool final) {
  const auto b = static_cast<std::uint8_t>(s[0]);
  if (b == kEsc) return DecodeEscape(s, final);
  if (b < 0x80) {
    Key(ControlByteKey(b));
    return 1;
  }
  const int len = Utf8SequenceLength(b);
  if (len == 0) return 1;  // no UTF-8: dropped
  if (s.size() < static_cast<std::size_t>(len)) return final ? s.size() : 0;
  if (auto cp = DecodeUtf8(s.substr(0, static_cast<std::size_t>(len))))
    if (auto c = UnicodeToCp437(*cp)) Key(KeyOfChar(*c));
  return static_cast<std::size_t>(len);
}

}  // namespace hauler
