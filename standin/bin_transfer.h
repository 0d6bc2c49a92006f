// SPDX-License-Identifier: GPL-2.0-or-later
// Binary files over a text link in the #BIN# protocol of packet terminals
// and mailboxes. The sender announces the file on a line of its own,
//   #BIN#length#|crc#$date#name CR
// (crc in decimal, date the DOS date and time in 8 hexadecimal digits), the
// receiver answers "#OK#" CR or "#NO#reason" CR, then exactly length bytes
// follow. The receiver compares the CRC-16 of what came with the announced
// one; a mismatch, or "#ABORT#" instead of an answer or as the receiver's
// verdict after the bytes, is a failed transfer. A failed transfer leaves
// nothing under the file's name.
//
// Everything here works on bytes only, so it is tested without a link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxsim::bin {

// The protocol's CRC-16: the CCITT polynomial 0x1021, the register starting
// at 0, each byte shifted in at the low end of the register (no zero bytes
// appended at the end). Its check value, of "123456789", is 0xBEEF.
std::uint16_t Crc16(std::string_view bytes, std::uint16_t crc = 0);

// The longest header line taken; a longer one is refused.
inline constexpr std::size_t kMaxHeaderLine = 256;
// The largest file taken unless the receiver says otherwise.
inline constexpr std::uint64_t kMaxLength = 64ull << 20;

struct Header {
  std::uint64_t length = 0;
  std::uint16_t crc = 0;
  std::string date;  // 8 hexadecimal digits, or empty
  std::string name;  // as announced: it may hold a path
};

// The announcing line, CR included.
std::string HeaderLine(const Header& h);
// The header of a file: its length and CRC-16, the date, the name.
Header HeaderFor(std::string_view bytes, std::string name, std::string date);
// Parses a header line (without its CR). False, with the reason, when it is
// not a valid header: no CRC, a length that is not a number or over
// maxLength, a field that does not fit.
bool ParseHeader(std::string_view line, std::uint64_t maxLength, Header& h,
                 std::string& why);
// The DOS date and time as the header's 8 hexadecimal digits.
std::string DosDate(int year, int month, int day, int hour, int minute,
                    int second);
// The file name of an announced name, without its path.
std::string BareName(std::string_view announced);

inline constexpr std::string_view kOk = "#OK#\r";
inline constexpr std::string_view kAbort = "#ABORT#\r";
// "#NO#" with the reason (its line ends made spaces, at most 80 bytes).
std::string NoLine(std::string_view reason);

// The bytes of one transfer after "#OK#", up to the announced length.
class Receiver {
 public:
  enum class State { kReceiving, kDone, kCrcMismatch };
  explicit Receiver(Header h);
  // Takes bytes of the stream; returns how many belong to the file (the
  // rest comes after the transfer).
  std::size_t Feed(std::string_view bytes);
  State state() const { return state_; }
  const Header& header() const { return h_; }
  const std::string& bytes() const { return bytes_; }
  std::uint64_t missing() const { return h_.length - bytes_.size(); }

 private:
  Header h_;
  std::string bytes_;
  std::uint16_t crc_ = 0;
  State state_ = State::kReceiving;
};

// An incoming byte stream taken apart into its text and the #BIN# traffic
// in it. A header counts only at the start of a line. The replies to an own
// header ("#OK#", "#NO#...", "#ABORT#") count only while one is expected,
// and "#ABORT#" as the verdict only as the first line after the own bytes.
// Lines starting with "#" are held until their end (at most kMaxHeaderLine
// bytes) to be told apart; all other text is handed on as it comes.
class Inbound {
 public:
  struct Event {
    enum class Kind {
      kText,         // text: bytes
      kHeader,       // a header came: Accept or Refuse it
      kBadHeader,    // a header that cannot be taken: text says why
      kReplyOk,      // the other side takes the own file
      kReplyNo,      // it refuses it: text is the reason
      kAbort,        // "#ABORT#" instead of a reply, or as the verdict
      kFile,         // a file came whole: header, bytes
      kCrcMismatch,  // a file came with the wrong CRC: header
    };
    Kind kind = Kind::kText;
    std::string text;
    Header header;
    std::string bytes;
  };
  Inbound() = default;
  explicit Inbound(std::uint64_t maxLength) : maxLength_(maxLength) {}

  // Takes bytes apart; events are appended to out. After a kHeader event
  // the rest waits until Accept or Refuse is called.
  void Feed(std::string_view bytes, std::vector<Event>& out);
  // The owner took the announced file (after sending "#OK#"): the next
  // bytes are its bytes. Refuse: the stream goes on as text.
  void Accept(std::vector<Event>& out);
  void Refuse(std::vector<Event>& out);
  // The own header went out: its reply is expected.
  void ExpectReply() { expect_ = Expect::kReply; }
  // The own bytes went out: the next line may be the receiver's "#ABORT#".
  void ExpectVerdict() { expect_ = Expect::kVerdict; }
  bool Receiving() const { return mode_ == Mode::kData; }
  bool HoldingHeader() const { return mode_ == Mode::kHeld; }
  std::uint64_t Missing() const { return receiver_.missing(); }

 private:
  enum class Mode { kText, kHeld, kData };
  enum class Expect { kNone, kReply, kVerdict };
  void Run(std::vector<Event>& out);
  void Text(std::string_view t, std::vector<Event>& out);
  void EndOfHashLine(std::vector<Event>& out);

  std::uint64_t maxLength_ = kMaxLength;
  Mode mode_ = Mode::kText;
  Expect expect_ = Expect::kNone;
  bool atLineStart_ = true;
  bool inHashLine_ = false;
  bool lastWasCr_ = false;
  std::string hashLine_;  // a line starting with "#", until its end
  std::string rest_;      // bytes not taken apart yet
  Header held_;
  Receiver receiver_{Header{}};
};

}  // namespace kxsim::bin
