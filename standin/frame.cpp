// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/frame.h"

#include <cstdio>

#include "standin/text.h"

namespace kxsim {

// Turns frames into bytes and back, and builds and reads whole answers on top of that. Bytes come
// in through the caller's ReadSome: Take gathers an exact count, ReadFrame uses it once for the
// header and once for the payload, and ReadAnswer calls ReadFrame until an 'A' frame closes the
// answer. No state is kept between calls, so frames must be read in stream order, and after a
// failed read the stream may stand in the middle of a frame.
std::string Describe(FrameError e) {
  switch (e) {
    case FrameError::kNone:
      return "no error";
    case FrameError::kClosed:
      return "the connection was closed";
    case FrameError::kTimeout:
      return "no complete frame in time";
    case FrameError::kTooLong:
      return "a frame longer than " + std::to_string(kMaxPayload) + " bytes";
    case FrameError::kBadHeader:
      return "a frame header that is no length";
    case FrameError::kBadFrame:
      return "a frame out of place";
    case FrameError::kRefused:
      return "refused by the server";
  }
  return "?";
}

std::string EncodeFrame(char type, std::string_view payload) {
  char head[16];
  // One type byte and eight digits make nine bytes: type 'A' with 300 bytes of payload gives
  // "A0000012C". ReadFrame counts on exactly this width.
  std::snprintf(head, sizeof head, "%c%08zX", type, payload.size());
  std::string frame(head, 9);
  frame += payload;
  return frame;
}

namespace {

// Appends exactly n bytes to out, chunk by chunk as they come.
FrameError Take(const ReadSome& read, SteadyClock::time_point deadline,
                std::size_t n, std::string& out) {
  char buf[kChunk];
  while (n > 0) {
    // Asking for no more than n leaves the bytes of the next frame in the stream.
    long r = read(buf, n < kChunk ? n : kChunk, deadline);
    if (r == 0) return FrameError::kClosed;
    if (r < 0) return FrameError::kTimeout;
    out.append(buf, static_cast<std::size_t>(r));
    n -= static_cast<std::size_t>(r);
  }
  return FrameError::kNone;
}

}  // namespace

FrameError ReadFrame(const ReadSome& read, SteadyClock::time_point deadline,
                     Frame& f) {
  std::string head;
  if (FrameError e = Take(read, deadline, 9, head); e != FrameError::kNone)
    return e;
  std::size_t n = 0;
  for (std::size_t i = 1; i < 9; ++i) {
    char c = head[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : -1;
    if (d < 0) return FrameError::kBadHeader;
    n = n * 16 + static_cast<std::size_t>(d);
  }
  // Checked before any payload is read, so an oversized length costs no more than the nine header
  // bytes. Eight digits reach at most 0xFFFFFFFF, which n holds without overflow.
  if (n > kMaxPayload) return FrameError::kTooLong;
  f.type = head[0];
  f.payload.clear();
  return Take(read, deadline, n, f.payload);
}

FrameError ReadAnswer(
    const ReadSome& read,
    const std::function<SteadyClock::time_point()>& frameDeadline, Answer& a,
    std::string& why) {
  a = Answer{};
  int files = 0, problems = 0;
  for (;;) {
    Frame f;
    if (FrameError e = ReadFrame(read, frameDeadline(), f);
        e != FrameError::kNone)
      return e;
    switch (f.type) {
      case 'R': {
        // The first LF ends the name; later ones belong to the file. For "A.TXT", LF, "hi" lf is 5
        // and 8 - 5 - 1 = 2 bytes of file remain.
        std::size_t lf = f.payload.find('\n');
        if (++files > kMaxFilesPerAnswer || lf == std::string::npos ||
            f.payload.size() - lf - 1 > kMaxFileBytes) {
          why = files > kMaxFilesPerAnswer
                    ? "more files than one answer holds"
                    : "a file frame without a name or over the file limit";
          return FrameError::kBadFrame;
        }
        a.files.push_back({f.payload.substr(0, lf), f.payload.substr(lf + 1)});
        break;
      }
      case 'P':
        if (++problems > kMaxProblemsPerAnswer) {
          why = "more problem notes than one answer holds";
          return FrameError::kBadFrame;
        }
        // A long note is cut to 512 bytes, while one note too many fails the whole answer.
        a.problems.push_back(f.payload.substr(0, 512));
        break;
      case 'A':
        if (f.payload.empty() || (f.payload[0] != 'H' && f.payload[0] != '-')) {
          why = "an answer frame without its flag";
          return FrameError::kBadFrame;
        }
        a.hangup = f.payload[0] == 'H';
        a.text = f.payload.substr(1);
        return FrameError::kNone;
      case 'E':
        why = Visible(f.payload.substr(0, 512));
        return FrameError::kRefused;
      default:
        why = "a frame of type " + Visible(std::string(1, f.type));
        return FrameError::kBadFrame;
    }
  }
}

std::string EncodeAnswer(const Answer& a) {
  std::string out;
  for (const Delivery& d : a.files)
    out += EncodeFrame('R', d.name + "\n" + d.bytes);
  for (const std::string& p : a.problems) out += EncodeFrame('P', p);
  // The 'A' frame must come last: ReadAnswer returns at it, and a frame after it would be taken
  // for the start of the next answer.
  out += EncodeFrame('A', (a.hangup ? "H" : "-") + a.text);
  return out;
}

}  // namespace kxsim
