// SPDX-License-Identifier: GPL-2.0-or-later
// The byte-stream link against hostile peers on the loopback: no frame
// makes either side hold more than the documented bound, a slow peer is
// cut at its frame's or its session's deadline, and one slow client holds
// no other off. Every wait here is a poll with a deadline.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <sstream>
#include <thread>

#include "standin/frame.h"
#include "standin/net.h"
#include "support/temp_tree.h"

namespace kxsim {
namespace {

using std::chrono::milliseconds;

std::string Hex8(std::size_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "%08zX", n);
  return b;
}

// A ReadSome over a fixed text, handing out at most `piece` bytes a call.
struct Script {
  std::string bytes;
  std::size_t piece = 1 << 30;
  std::size_t at = 0, largestAsk = 0;
  ReadSome Reader() {
    return [this](char* p, std::size_t n, SteadyClock::time_point) -> long {
      largestAsk = std::max(largestAsk, n);
      std::size_t k = std::min({n, piece, bytes.size() - at});
      bytes.copy(p, k, at);
      at += k;
      return static_cast<long>(k);
    };
  }
};

auto Soon() { return SteadyClock::now() + milliseconds(1000); }

// A header announces a megabyte, one chunk comes, the stream ends: the
// reader holds no more than what came (before: the whole length was
// allocated and zero-filled from the header). A length over the bound is
// refused before any payload is read.
TEST(Frames, APayloadIsTakenInChunksAsItComes) {
  Script s{"A" + Hex8(1 << 20) + std::string(100, 'x')};
  Frame f;
  EXPECT_EQ(ReadFrame(s.Reader(), Soon(), f), FrameError::kClosed);
  EXPECT_LE(f.payload.capacity(), 2 * kChunk);
  EXPECT_LE(s.largestAsk, kChunk);

  Script big{"A" + Hex8(kMaxPayload + 1) + std::string(100, 'x')};
  EXPECT_EQ(ReadFrame(big.Reader(), Soon(), f), FrameError::kTooLong);
  EXPECT_EQ(big.at, 9u);
  Script huge{"L40000000"};
  EXPECT_EQ(ReadFrame(huge.Reader(), Soon(), f), FrameError::kTooLong);
  Script bad{"A0000001G" + std::string(32, 'x')};
  EXPECT_EQ(ReadFrame(bad.Reader(), Soon(), f), FrameError::kBadHeader);

  std::string whole(kMaxPayload, 'y');
  Script max{EncodeFrame('F', whole), 777};  // in odd pieces
  ASSERT_EQ(ReadFrame(max.Reader(), Soon(), f), FrameError::kNone);
  EXPECT_EQ(f.type, 'F');
  EXPECT_EQ(f.payload, whole);
}

// An answer is at most one file frame and a few notes before its 'A'.
TEST(Frames, AnAnswerHoldsOneAnswersWorthOfFrames) {
  const std::string file = EncodeFrame('R', "A.TXT\nbytes");
  const std::string note = EncodeFrame('P', "not stored");
  const std::string done = EncodeFrame('A', "-text");
  struct Case {
    std::string stream;
    FrameError want;
  } cases[] = {
      {file + note + done, FrameError::kNone},
      {file + file + done, FrameError::kBadFrame},
      {note + note + note + note + note + done, FrameError::kBadFrame},
      {EncodeFrame('R', "no name") + done, FrameError::kBadFrame},
      {EncodeFrame('A', ""), FrameError::kBadFrame},
      {EncodeFrame('A', "?x"), FrameError::kBadFrame},
      {EncodeFrame('E', "busy"), FrameError::kRefused},
      {EncodeFrame('K', ""), FrameError::kBadFrame},
      {file, FrameError::kClosed},
  };
  for (const Case& c : cases) {
    Script s{c.stream};
    Answer a;
    std::string why;
    EXPECT_EQ(ReadAnswer(s.Reader(), Soon, a, why), c.want) << c.stream;
    if (c.want == FrameError::kNone) {
      ASSERT_EQ(a.files.size(), 1u);
      EXPECT_EQ(a.files[0].name, "A.TXT");
      EXPECT_EQ(a.problems, std::vector<std::string>{"not stored"});
      EXPECT_EQ(a.text, "text");
    }
  }
  Answer a;
  a.files = {{"B.ZIP", "zip"}};
  a.problems = {"p"};
  a.text = "t\r\n";
  a.hangup = true;
  Script round{EncodeAnswer(a)};
  Answer b;
  std::string why;
  ASSERT_EQ(ReadAnswer(round.Reader(), Soon, b, why), FrameError::kNone);
  EXPECT_EQ(b.files[0].bytes, "zip");
  EXPECT_TRUE(b.hangup);
  EXPECT_EQ(b.text, "t\r\n");
}

// ---- Raw peers ------------------------------------------------------------

int RawConnect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<unsigned short>(port));
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  return fd;
}

void RawSend(int fd, const std::string& s) {
  EXPECT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(s.size()));
}

// Whether the peer closed within limit; what came goes to got.
bool ClosedWithin(int fd, milliseconds limit, std::string* got = nullptr) {
  auto end = SteadyClock::now() + limit;
  for (;;) {
    auto left =
        std::chrono::duration_cast<milliseconds>(end - SteadyClock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
      return false;
    char buf[4096];
    ssize_t r = recv(fd, buf, sizeof buf, 0);
    if (r <= 0) return true;
    if (got) got->append(buf, static_cast<std::size_t>(r));
  }
}

class Served : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.mkdir("HAULER");
    tree_.write("world/KX1/FILES/A.TXT", "a file");
    tree_.write("world/SECRET.INI", "prompt = hidden\n");
  }
  void Start(ServeOptions o) {
    server_ = std::make_unique<Server>(fs_, tree_.host("world"), "C:\\HAULER\\",
                                       o, log_);
    port_ = server_->Listen("127.0.0.1:0");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->Run(); });
  }
  // Stops the server; its log can be read then.
  std::string Stop() {
    if (thread_.joinable()) {
      server_->Stop();
      thread_.join();
    }
    return log_.str();
  }
  void TearDown() override {
    Stop();
    for (int fd : fds_) close(fd);
  }
  int Raw() {
    fds_.push_back(RawConnect(port_));
    return fds_.back();
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  hauler::testing::TempTree tree_;
  hauler::DosFs fs_{{{'C', tree_.root().string()}}};
  std::ostringstream log_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::vector<int> fds_;
};

// A header of 1 GiB ends the connection at once, without waiting for data
// that would fill it.
TEST_F(Served, AHugeHeaderEndsTheConnectionAtOnce) {
  Start({0, {20000, 600000}, 4});
  int fd = Raw();
  RawSend(fd, "L40000000");
  EXPECT_TRUE(ClosedWithin(fd, milliseconds(5000)));
  EXPECT_NE(Stop().find("a frame longer than"), std::string::npos);
}

// One byte at a time, each well within any read's time-out: the frame's
// deadline cuts the connection long before the frame is complete.
TEST_F(Served, ADripFeedingClientIsCutAtTheFrameDeadline) {
  Start({0, {300, 600000}, 4});
  int fd = Raw();
  RawSend(fd, "L00000100");
  int dripped = 0;
  bool closed = false;
  while (!closed && dripped < 200) {
    RawSend(fd, "x");
    ++dripped;
    closed = ClosedWithin(fd, milliseconds(25));
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(dripped, 200);  // 256 bytes were announced
  EXPECT_NE(Stop().find("no complete frame in time"), std::string::npos);
}

// Frames that each come in time do not keep a connection past its
// session's deadline.
TEST_F(Served, AConnectionEndsAtItsSessionDeadline) {
  Start({0, {5000, 400}, 4});
  int fd = Raw();
  bool closed = false;
  for (int i = 0; i < 400 && !closed; ++i) {
    RawSend(fd, EncodeFrame('N', "1"));
    std::string got;
    closed = ClosedWithin(fd, milliseconds(20), &got);
  }
  EXPECT_TRUE(closed);
  EXPECT_NE(Stop().find("the session's time is up"), std::string::npos);
}

// A client that sends half a header and then nothing holds no other
// client off: the second is served while the first still waits (before:
// one connection at a time, so the second waited for the first's
// time-out).
TEST_F(Served, ASlowClientHoldsNoOtherOff) {
  Start({0, {60000, 600000}, 4});
  int slow = Raw();
  RawSend(slow, "L000");
  TcpLink link(Address(), {5000, 10000});
  Answer a = link.Connect("KX1", "PA3XYZ");
  EXPECT_NE(a.text.find("CONNECTED to KX1"), std::string::npos);
  EXPECT_NE(link.Line("//E hello").text.find("hello"), std::string::npos);
  EXPECT_FALSE(ClosedWithin(slow, milliseconds(0)));
}

// Past the connections it serves at once, a client is told why.
TEST_F(Served, ABusyServerRefusesWithAReason) {
  Start({0, {60000, 600000}, 1});
  TcpLink first(Address(), {5000, 10000});
  first.Connect("KX1", "PA3XYZ");
  TcpLink second(Address(), {5000, 10000});
  try {
    second.Connect("KX1", "PA3XYZ");
    ADD_FAILURE() << "a second connection was served";
  } catch (const LinkLost& e) {
    EXPECT_NE(std::string(e.what()).find("busy"), std::string::npos)
        << e.what();
  }
  EXPECT_NE(first.Line("//E still").text.find("still"), std::string::npos);
}

// A call that is no station name is refused before anything of the world
// is read; frames out of place end the connection.
TEST_F(Served, HostileFramesAreRefused) {
  Start({0, {5000, 600000}, 4});
  for (const std::string& call :
       {std::string(".."), std::string(""), std::string("../KX1"),
        std::string("SECRET\\..\\..")}) {
    int fd = Raw();
    RawSend(fd, EncodeFrame('C', call + "\nPA3XYZ") +
                    EncodeFrame('L', "//CAT *.*"));
    std::string got;
    EXPECT_TRUE(ClosedWithin(fd, milliseconds(5000), &got)) << call;
    EXPECT_NE(got.find("REFUSED"), std::string::npos) << call;
    EXPECT_EQ(got.find("A.TXT"), std::string::npos) << call;
  }
  const std::string hello = EncodeFrame('C', "KX1\nPA3XYZ");
  for (const std::string& tail :
       {EncodeFrame('L', "//E a\r\nb"), EncodeFrame('Z', ""),
        EncodeFrame('N', "x")}) {
    int fd = Raw();
    RawSend(fd, hello + tail);
    EXPECT_TRUE(ClosedWithin(fd, milliseconds(5000)));
  }
  std::string log = Stop();
  EXPECT_NE(log.find("refused the call .."), std::string::npos) << log;
  EXPECT_NE(log.find("a line holding a line end"), std::string::npos);
  EXPECT_NE(log.find("a frame of type Z"), std::string::npos);
}

// ---- A hostile server ------------------------------------------------------

// Accepts one connection, takes the first frame, answers with the script
// and holds the connection until the client closes it.
class FakeServer {
 public:
  explicit FakeServer(std::string script) : script_(std::move(script)) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    listen(listen_, 1);
    getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] {
      int fd = accept(listen_, nullptr, nullptr);
      char head[9];
      recv(fd, head, sizeof head, MSG_WAITALL);
      send(fd, script_.data(), script_.size(), MSG_NOSIGNAL);
      ClosedWithin(fd, milliseconds(20000));
      close(fd);
    });
  }
  ~FakeServer() {
    thread_.join();
    close(listen_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  std::string script_;
  int listen_ = -1, port_ = 0;
  std::thread thread_;
};

// What a server sends that breaks the link's bounds loses the link at
// once, and says what came (before: a header's length was allocated and
// waited for, and any number of file frames was taken).
TEST(HostileServer, AnAnswerOutOfBoundsLosesTheLinkAtOnce) {
  const std::string file = EncodeFrame('R', "A.TXT\nx");
  struct Case {
    std::string script, says;
  } cases[] = {
      {"A40000000", "a frame longer than"},
      {"R" + Hex8(kMaxPayload + 1), "a frame longer than"},
      {file + file + EncodeFrame('A', "-"), "more files than one answer"},
      {EncodeFrame('E', "busy: try later"), "refused by the server: busy"},
      {"A0000001X", "no length"},
  };
  for (const Case& c : cases) {
    FakeServer server(c.script);
    TcpLink link(server.Address(), {20000, 60000});
    try {
      link.Connect("KX1", "PA3XYZ");
      ADD_FAILURE() << c.says;
    } catch (const LinkLost& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << e.what();
    }
  }
}

// A server that answers nothing: the terminal gives up at the frame's
// deadline, or at the session's when that comes first.
TEST(HostileServer, ASilentServerIsLeftAtTheDeadline) {
  struct Case {
    LinkTimes times;
    std::string says;
  } cases[] = {{{300, 60000}, "no answer in time"},
               {{60000, 300}, "the session's time is up"}};
  for (const Case& c : cases) {
    FakeServer server("");
    TcpLink link(server.Address(), c.times);
    try {
      link.Connect("KX1", "PA3XYZ");
      ADD_FAILURE() << c.says;
    } catch (const LinkLost& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace kxsim
