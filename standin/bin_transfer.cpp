// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/bin_transfer.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kxsim::bin {

namespace {

// The table of the CCITT polynomial for a byte leaving the top of the
// register.
constexpr std::array<std::uint16_t, 256> MakeTable() {
  // Entry i is what i in the top byte becomes after eight shifts, with 0x1021 mixed in for each 1
  // bit that falls out. For i = 1 the bit reaches 0x8000 after seven shifts, and the eighth gives
  // 0x1021.
  std::array<std::uint16_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    std::uint16_t c = static_cast<std::uint16_t>(i << 8);
    for (int b = 0; b < 8; ++b)
      c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
    t[i] = c;
  }
  return t;
}
constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

bool AllDigits(std::string_view s, bool hex) {
  // So "#BIN##" has no valid length, and a lone "|" no valid CRC.
  if (s.empty()) return false;
  for (char c : s) {
    bool d = c >= '0' && c <= '9';
    bool h = (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!d && !(hex && h)) return false;
  }
  return true;
}

bool StartsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

}  // namespace

// The byte enters at the bottom of the register while the top byte leaves through the table. From
// 0, "A" gives 0x0041 and "AB" 0x4142, as nothing has left the top yet. Routines that mix the byte
// in at the top give other values, so they cannot stand in for this one. Passing the last result
// as crc continues a sum over several pieces.
std::uint16_t Crc16(std::string_view bytes, std::uint16_t crc) {
  for (char ch : bytes)
    crc = static_cast<std::uint16_t>(
        kTable[crc >> 8] ^ ((crc << 8) | static_cast<unsigned char>(ch)));
  return crc;
}

// The name comes last and has no closing "#", as ParseHeader takes the last field for it:
// "#BIN#5#|1234#$586573C5#A.TXT" and a CR.
std::string HeaderLine(const Header& h) {
  std::string l =
      "#BIN#" + std::to_string(h.length) + "#|" + std::to_string(h.crc) + "#";
  if (!h.date.empty()) l += "$" + h.date + "#";
  return l + h.name + "\r";
}

Header HeaderFor(std::string_view bytes, std::string name, std::string date) {
  Header h;
  h.length = bytes.size();
  h.crc = Crc16(bytes);
  h.date = std::move(date);
  h.name = std::move(name);
  return h;
}

bool ParseHeader(std::string_view line, std::uint64_t maxLength, Header& h,
                 std::string& why) {
  h = Header{};
  if (!StartsWith(line, "#BIN#")) {
    why = "not a #BIN# header";
    return false;
  }
  std::vector<std::string_view> fields;
  // Skips "#BIN#", so "5#|1234#A.TXT" is cut into "5", "|1234" and "A.TXT", with the length in
  // fields[0].
  std::string_view rest = line.substr(5);
  for (;;) {
    std::size_t p = rest.find('#');
    fields.push_back(rest.substr(0, p));
    if (p == std::string_view::npos) break;
    rest = rest.substr(p + 1);
  }
  std::string_view length = fields[0];
  // Nineteen digits fit in 64 bits whatever they are, so the sum below cannot overflow.
  if (!AllDigits(length, false) || length.size() > 19) {
    why = "the length is not a number: \"" + std::string(length) + "\"";
    return false;
  }
  std::uint64_t n = 0;
  for (char c : length) n = n * 10 + static_cast<std::uint64_t>(c - '0');
  if (n > maxLength) {
    why = "the file is too large: " + std::string(length) + " bytes";
    return false;
  }
  h.length = n;
  bool haveCrc = false;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    std::string_view f = fields[i];
    if (!f.empty() && f[0] == '|') {
      std::string_view v = f.substr(1);
      // The digits are counted before std::stoul, which would throw on a number too large for it;
      // five digits may still be 99999, hence the range.
      if (!AllDigits(v, false) || v.size() > 5 ||
          std::stoul(std::string(v)) > 65535) {
        why = "the CRC is not a number from 0 to 65535: \"" + std::string(v) +
              "\"";
        return false;
      }
      h.crc = static_cast<std::uint16_t>(std::stoul(std::string(v)));
      haveCrc = true;
    } else if (!f.empty() && f[0] == '$') {
      std::string_view v = f.substr(1);
      if (!AllDigits(v, true) || v.size() > 8) {
        why =
            "the date is not 8 hexadecimal digits: \"" + std::string(v) + "\"";
        return false;
      }
      h.date = std::string(v);
    } else if (i + 1 == fields.size()) {
      h.name = std::string(f);  // the name is the last field
    } else if (!f.empty()) {
      why = "an unknown field: \"" + std::string(f) + "\"";
      return false;
    }
  }
  // Date and name may be absent; the CRC may not.
  if (!haveCrc) {
    why = "no CRC: the file could not be checked";
    return false;
  }
  return true;
}

// Packs the date into the high word and the time into the low one, seconds in steps of two. 5
// March 2024, 14:30:10 gives 44, 3, 5 as 5865 and 14, 30, 5 as 73C5, so "586573C5". Years count
// from 1980 in seven bits, up to 2107.
std::string DosDate(int year, int month, int day, int hour, int minute,
                    int second) {
  unsigned date = static_cast<unsigned>(((year - 1980) & 0x7f) << 9 |
                                        (month & 0x0f) << 5 | (day & 0x1f));
  unsigned time = static_cast<unsigned>(
      (hour & 0x1f) << 11 | (minute & 0x3f) << 5 | ((second / 2) & 0x1f));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X%04X", date, time);
  return buf;
}

// Cuts at the last separator: "C:\X\A.TXT" gives "A.TXT", and a name that ends with a separator
// gives an empty string.
std::string BareName(std::string_view announced) {
  std::size_t p = announced.find_last_of("\\/:");
  return std::string(p == std::string_view::npos ? announced
                                                 : announced.substr(p + 1));
}

// The reason may quote what the other side sent. A line end in it would cut the reply short and
// leave the rest to be read as text, so it becomes a space.
std::string NoLine(std::string_view reason) {
  std::string r(reason.substr(0, 80));
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return "#NO#" + r + "\r";
}

Receiver::Receiver(Header h) : h_(std::move(h)) {
  // With no bytes to wait for, the verdict falls here.
  if (h_.length == 0)
    state_ = crc_ == h_.crc ? State::kDone : State::kCrcMismatch;
}

// Takes no more than the file still lacks and returns that count, so the caller knows where the
// text behind the file begins. The CRC runs along from piece to piece.
std::size_t Receiver::Feed(std::string_view bytes) {
  if (state_ != State::kReceiving) return 0;
  std::size_t n = static_cast<std::size_t>(
      std::min<std::uint64_t>(missing(), bytes.size()));
  bytes_.append(bytes.substr(0, n));
  crc_ = Crc16(bytes.substr(0, n), crc_);
  if (missing() == 0)
    state_ = crc_ == h_.crc ? State::kDone : State::kCrcMismatch;
  return n;
}

void Inbound::Feed(std::string_view bytes, std::vector<Event>& out) {
  // While a header is held, Run takes nothing and the bytes gather here until Accept or Refuse.
  rest_.append(bytes);
  Run(out);
}

void Inbound::Accept(std::vector<Event>& out) {
  if (mode_ != Mode::kHeld) return;
  // Left in place, this LF would become the file's first byte and shift the rest by one.
  if (!rest_.empty() && rest_[0] == '\n') rest_.erase(0, 1);  // CR LF ended it
  receiver_ = Receiver(held_);
  mode_ = Mode::kData;
  Run(out);
}

// The counterpart of Accept: what follows the header is read as text from a line start.
void Inbound::Refuse(std::vector<Event>& out) {
  if (mode_ != Mode::kHeld) return;
  if (!rest_.empty() && rest_[0] == '\n') rest_.erase(0, 1);
  mode_ = Mode::kText;
  atLineStart_ = true;
  Run(out);
}

void Inbound::Text(std::string_view t, std::vector<Event>& out) {
  if (t.empty()) return;
  // Joins neighbouring text, so a run of lines is one event; text on either side of a special line
  // stays apart, which keeps the order.
  if (!out.empty() && out.back().kind == Event::Kind::kText) {
    out.back().text.append(t);
    return;
  }
  Event e;
  e.text = std::string(t);
  out.push_back(std::move(e));
}

// Decides what a finished line with "#" in front is. #OK# and #NO# count while a reply is
// expected, #ABORT# while a reply or a verdict is; otherwise they are passed on as text, line end
// included.
void Inbound::EndOfHashLine(std::vector<Event>& out) {
  // hashLine_ holds the line and its line end (CR or LF).
  std::string_view body(hashLine_);
  body.remove_suffix(1);
  Event e;
  bool special = true;
  if (StartsWith(body, "#BIN#")) {
    std::string why;
    if (ParseHeader(body, maxLength_, e.header, why)) {
      e.kind = Event::Kind::kHeader;
      held_ = e.header;
      mode_ = Mode::kHeld;
    } else {
      e.kind = Event::Kind::kBadHeader;
      e.text = why;
    }
  } else if (expect_ == Expect::kReply && StartsWith(body, "#OK#")) {
    e.kind = Event::Kind::kReplyOk;
  } else if (expect_ == Expect::kReply && StartsWith(body, "#NO#")) {
    e.kind = Event::Kind::kReplyNo;
    e.text = std::string(body.substr(4));
  } else if (expect_ != Expect::kNone && body == "#ABORT#") {
    e.kind = Event::Kind::kAbort;
  } else {
    special = false;
  }
  if (special) {
    // An answer uses up the expectation; a header from the other side leaves it standing.
    if (e.kind != Event::Kind::kHeader && e.kind != Event::Kind::kBadHeader)
      expect_ = Expect::kNone;
    out.push_back(std::move(e));
    lastWasCr_ = hashLine_.back() == '\r';
  } else {
    // A line of ordinary text ends the wait for a verdict, while the wait for a reply goes on.
    if (expect_ == Expect::kVerdict) expect_ = Expect::kNone;
    Text(hashLine_, out);
    lastWasCr_ = false;
  }
  hashLine_.clear();
  inHashLine_ = false;
}

void Inbound::Run(std::vector<Event>& out) {
  std::size_t i = 0;
  while (i < rest_.size() && mode_ != Mode::kHeld) {
    if (mode_ == Mode::kData) {
      i += receiver_.Feed(std::string_view(rest_).substr(i));
      // Still receiving means the file took the whole rest, so i is at the end and the loop stops.
      if (receiver_.state() == Receiver::State::kReceiving) continue;
      Event e;
      e.kind = receiver_.state() == Receiver::State::kDone
                   ? Event::Kind::kFile
                   : Event::Kind::kCrcMismatch;
      e.header = receiver_.header();
      if (e.kind == Event::Kind::kFile) e.bytes = receiver_.bytes();
      receiver_ = Receiver(Header{});
      out.push_back(std::move(e));
      mode_ = Mode::kText;
      atLineStart_ = true;
      continue;
    }
    char c = rest_[i];
    if (inHashLine_) {
      // The line is held back until its end shows what it is, even when it comes in pieces.
      hashLine_ += c;
      ++i;
      if (c == '\r' || c == '\n') {
        atLineStart_ = true;
        EndOfHashLine(out);
      } else if (hashLine_.size() >= kMaxHeaderLine) {
        // Stops an endless line from being held for good. What follows it is the middle of a line,
        // so a "#" there does not start a special one.
        if (StartsWith(hashLine_, "#BIN#")) {
          Event e;
          e.kind = Event::Kind::kBadHeader;
          e.text = "the header line is longer than " +
                   std::to_string(kMaxHeaderLine) + " bytes";
          out.push_back(std::move(e));
        } else {
          Text(hashLine_, out);
        }
        hashLine_.clear();
        inHashLine_ = false;
        atLineStart_ = false;
      }
      continue;
    }
    if (c == '\n' && lastWasCr_) {  // the LF of a special line's CR LF
      lastWasCr_ = false;
      ++i;
      continue;
    }
    lastWasCr_ = false;
    if (atLineStart_ && c == '#') {
      inHashLine_ = true;
      continue;  // the byte is taken in the branch above
    }
    // Plain text up to the next line start.
    std::size_t j = i;
    while (j < rest_.size() && rest_[j] != '\r' && rest_[j] != '\n') ++j;
    if (j < rest_.size()) {
      ++j;  // the line end
      atLineStart_ = true;
      if (expect_ == Expect::kVerdict) expect_ = Expect::kNone;
    } else {
      atLineStart_ = false;
    }
    Text(std::string_view(rest_).substr(i, j - i), out);
    i = j;
  }
  // Drops what was used; behind a held header the unread bytes stay for Accept or Refuse.
  rest_.erase(0, i);
}

}  // namespace kxsim::bin
