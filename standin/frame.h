// SPDX-License-Identifier: GPL-2.0-or-later
// The frames of the byte-stream link and their bounds. A frame is one type
// byte, the payload's length as 8 hexadecimal digits, and the payload. No
// frame is longer than kMaxPayload, and its payload is taken in chunks as
// it arrives, so that a length in a header makes nobody hold memory the
// data never fills. Every frame has a deadline: a peer that sends slowly
// ends its connection, it does not hold it.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "standin/remote.h"

namespace kxsim {

using SteadyClock = std::chrono::steady_clock;

// The largest frame: a file (kMaxFileBytes), its name and room to spare.
inline constexpr std::size_t kMaxPayload = kMaxFileBytes + 64 * 1024;
// An answer is one 'A' frame, before it at most this many file frames and
// problem notes.
inline constexpr int kMaxFilesPerAnswer = 1;
inline constexpr int kMaxProblemsPerAnswer = 4;
// The bytes taken from the stream at a time.
inline constexpr std::size_t kChunk = 64 * 1024;

// Takes up to n bytes into p, waiting no later than deadline. Returns the
// number taken, 0 at the end of the stream, -1 at the deadline or on an
// error.
using ReadSome =
    std::function<long(char* p, std::size_t n, SteadyClock::time_point)>;

enum class FrameError {
  kNone,
  kClosed,     // the stream ended
  kTimeout,    // the deadline passed
  kTooLong,    // a header announced more than kMaxPayload
  kBadHeader,  // the length is not 8 hexadecimal digits
  kBadFrame,   // a frame that has no place there
  kRefused,    // the server refused the connection ('E')
};

// What went wrong, for a transcript or a log.
std::string Describe(FrameError e);

struct Frame {
  char type = 0;
  std::string payload;
};

// The bytes of one frame (payload at most kMaxPayload).
std::string EncodeFrame(char type, std::string_view payload);

// Reads one frame, all of it before deadline.
FrameError ReadFrame(const ReadSome& read, SteadyClock::time_point deadline,
                     Frame& f);

// Reads the frames of one answer: file frames 'R' (name LF bytes), problem
// notes 'P', then 'A' (flag 'H' hung up or '-', then the text). A refusal
// 'E', any other frame, or more files or notes than an answer holds is an
// error; why then says what came. Each frame has until frameDeadline()
// (asked before each one).
FrameError ReadAnswer(
    const ReadSome& read,
    const std::function<SteadyClock::time_point()>& frameDeadline, Answer& a,
    std::string& why);

// The frames of an answer, in the order ReadAnswer takes them.
std::string EncodeAnswer(const Answer& a);

}  // namespace kxsim
