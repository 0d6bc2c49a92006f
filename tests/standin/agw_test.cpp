// SPDX-License-Identifier: GPL-2.0-or-later
// The AGW client against a fake TNC on the other end of a socket pair: the
// frames both ways, registering, connecting and its failure, data in
// pieces paced by the frames-outstanding query, several incoming circuits,
// and a TNC that closes or sends a frame too long to take. The fake clock
// makes every time-out take no time.
#include "standin/agw.h"

#include <gtest/gtest.h>

#include "standin/fake_tnc.h"

namespace kxsim::agw {
namespace {

// Checks the AGW client by driving it in one thread against the fake on the other end of a socket
// pair. A test queues frames or sets how the fake behaves, then calls Register or Pump; each wait
// inside those runs the fake's Step, which reads the client's frames and answers them, so nothing
// moves unless the client waits. The base is built before the client member, so the socket exists
// when TakeClient hands it over, and the client owns that end from then on.
struct Pair : FakePair {
  std::unique_ptr<Client> client = TakeClient();
};

TEST(AgwFrame, GoesBothWaysAndALengthTooLargeIsRefusedUnread) {
  Frame f;
  f.port = 1;
  f.kind = 'D';
  f.pid = 0xf0;
  f.from = "PA3XYZ-15";
  f.to = "PI8KX";
  for (int i = 0; i < 256; ++i) f.data += static_cast<char>(i);
  std::string bytes = Encode(f);
  ASSERT_EQ(bytes.size(), kHeaderSize + 256);
  EXPECT_EQ(bytes[28], '\0');  // 256, little-endian
  EXPECT_EQ(bytes[29], '\1');
  // 40 bytes hold the 36-byte header and only 4 of the 256 data bytes, so a complete header alone
  // must not yield a frame.
  std::string buf = bytes.substr(0, 40);
  Frame back;
  std::string why;
  EXPECT_EQ(Decode(buf, back, why), Decoded::kNeedMore);
  // Decode takes exactly one frame off the front of the buffer and leaves the bytes after it for
  // the next call.
  buf = bytes + "rest";
  ASSERT_EQ(Decode(buf, back, why), Decoded::kFrame);
  EXPECT_EQ(buf, "rest");
  EXPECT_EQ(back.port, 1);
  EXPECT_EQ(back.kind, 'D');
  EXPECT_EQ(back.pid, 0xf0);
  EXPECT_EQ(back.from, "PA3XYZ-15");
  EXPECT_EQ(back.to, "PI8KX");
  EXPECT_EQ(back.data, f.data);

  // A header alone, with length bytes ff ff ff 7f, which is 2147483647 in little-endian. Decode
  // must refuse it from the header, since kNeedMore would have the client gather data up to that
  // length.
  std::string huge = bytes.substr(0, kHeaderSize);
  huge[28] = huge[29] = huge[30] = static_cast<char>(0xff);
  huge[31] = 0x7f;
  EXPECT_EQ(Decode(huge, back, why), Decoded::kBad);
  EXPECT_NE(why.find("2147483647"), std::string::npos) << why;
  EXPECT_EQ(huge.size(), kHeaderSize);
}

TEST(AgwCall, TakesOnlyAx25Calls) {
  for (const char* ok : {"PA3XYZ", "PI8KX", "PD2GP-1", "N0CALL-15", "A"})
    EXPECT_TRUE(IsValidCall(ok)) << ok;
  // Among these are a seventh character, an SSID above 15, a dash with no number and a number with
  // a leading zero.
  for (const char* bad : {"", "pa3xyz", "PA3XYZZ", "PI8KX-16", "PI8KX-",
                          "PI8KX-01", "PI 8KX", "PI8KX-1-2", "-1"})
    EXPECT_FALSE(IsValidCall(bad)) << bad;
}

TEST(AgwClient, RegistersAndReportsARefusalOrNoAnswer) {
  Pair p;
  p.client->Register("PA3XYZ", 5);
  p.tnc->refuse.insert("PI8KX");
  EXPECT_THROW(p.client->Register("PI8KX", 5), AgwError);
  // From here the fake reads frames but answers none, so only the time-out of 5 seconds can end
  // the call.
  p.tnc->silent = true;
  double start = p.clock.now;
  EXPECT_THROW(p.client->Register("PD2GP", 5), AgwError);
  EXPECT_GE(p.clock.now - start, 5);
  EXPECT_LT(p.clock.now - start, 6);
}

TEST(AgwClient, ConnectsOrReportsTheRetryOut) {
  Pair p;
  p.tnc->present.insert("PI8KX");
  Circuit& c = p.client->Connect("PA3XYZ", "PI8KX");
  EXPECT_TRUE(
      p.client->Pump([&] { return c.state != Circuit::State::kConnecting; },
                     p.clock.now + 10));
  EXPECT_EQ(c.state, Circuit::State::kConnected);
  EXPECT_NE(c.notice.find("CONNECTED With Station PI8KX"), std::string::npos);
  EXPECT_FALSE(c.incoming);

  // The fake answers both a failed connect and a hang-up with a 'd' frame; only the text tells
  // RETRYOUT apart. c is used again below, so a second Connect must leave the earlier reference
  // valid.
  Circuit& gone = p.client->Connect("PA3XYZ", "PI9XX");
  p.client->Pump([&] { return gone.state != Circuit::State::kConnecting; },
                 p.clock.now + 10);
  EXPECT_EQ(gone.state, Circuit::State::kClosed);
  EXPECT_TRUE(gone.retryOut);

  p.client->Disconnect(c);
  p.client->Pump([&] { return c.state == Circuit::State::kClosed; },
                 p.clock.now + 10);
  EXPECT_EQ(c.state, Circuit::State::kClosed);
  EXPECT_FALSE(c.retryOut);
}

TEST(AgwClient, SendsDataInPiecesPacedByTheOutstandingFrames) {
  Pair p;
  p.tnc->present.insert("PI8KX");
  Circuit& c = p.client->Connect("PA3XYZ", "PI8KX");
  p.client->Pump([&] { return c.state == Circuit::State::kConnected; },
                 p.clock.now + 10);
  std::string all;
  // 40 blocks of 256 bytes, 10240 in all. The XOR with k orders each block differently (0 1 2 3,
  // then 1 0 3 2), so a lost, repeated or swapped block shows in the comparison.
  for (int k = 0; k < 40; ++k)
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i ^ k);
  p.client->Send(c, all);
  ASSERT_TRUE(p.client->Pump([&] { return c.Delivered(); }, p.clock.now + 60));
  EXPECT_EQ(p.tnc->data, all);
  EXPECT_LE(p.tnc->longestPiece, kPiece);
  EXPECT_LE(p.tnc->maxUnacked, kWindow);
  // A client that waited for each piece to be acknowledged would never get above 1.
  EXPECT_GT(p.tnc->maxUnacked, 4);  // it keeps the TNC busy
}

TEST(AgwClient, AnswersSeveralCallsAndKeepsTheirCircuitsApart) {
  Pair p;
  for (const char* call : {"PI8KX", "PI1QZB"}) p.client->Register(call, 5);
  p.tnc->Put('C', "PA3XYZ", "PI8KX", "*** CONNECTED To Station PA3XYZ\r");
  p.tnc->Put('C', "PD0ABC", "PI1QZB", "*** CONNECTED To Station PD0ABC\r");
  p.tnc->Put('D', "PA3XYZ", "PI8KX", "//CAT\r");
  p.tnc->Put('D', "PD0ABC", "PI1QZB", "RM\r");
  p.tnc->Put('d', "PD0ABC", "PI1QZB", "*** DISCONNECTED From Station PD0ABC\r");
  std::vector<Circuit*> in;
  p.client->Pump(
      [&] {
        // Circuits already taken are not handed out again, so they are gathered across the calls
        // of this condition.
        for (Circuit* c : p.client->TakeIncoming()) in.push_back(c);
        Circuit* q = p.client->Find("PI1QZB", "PD0ABC");
        // The close is the last frame queued, so once it is seen the data frames before it have
        // been handled too.
        return in.size() == 2 && q && q->state == Circuit::State::kClosed;
      },
      p.clock.now + 5);
  ASSERT_EQ(in.size(), 2u);
  // Find takes the client's own call first, the reverse of the from and to order in Put.
  Circuit* kx = p.client->Find("PI8KX", "PA3XYZ");
  Circuit* qz = p.client->Find("PI1QZB", "PD0ABC");
  ASSERT_TRUE(kx && qz);
  EXPECT_TRUE(kx->incoming);
  EXPECT_EQ(kx->received, "//CAT\r");
  EXPECT_EQ(kx->state, Circuit::State::kConnected);
  EXPECT_EQ(qz->received, "RM\r");
  EXPECT_EQ(qz->state, Circuit::State::kClosed);
  // The same station comes again: the circuit starts afresh.
  p.tnc->Put('C', "PD0ABC", "PI1QZB", "*** CONNECTED To Station PD0ABC\r");
  // qz still points at the closed circuit: the new call must reuse that object and drop the old
  // "RM".
  p.client->Pump([&] { return qz->state == Circuit::State::kConnected; },
                 p.clock.now + 5);
  EXPECT_EQ(qz->received, "");
  EXPECT_EQ(p.client->TakeIncoming().size(), 1u);
}

TEST(AgwClient, ATncThatClosesOrSendsTooMuchEndsTheClient) {
  {
    Pair p;
    p.tnc->Close();
    // The condition is never true, so Pump must throw; merely returning at the time-out fails the
    // test.
    EXPECT_THROW(p.client->Pump([] { return false; }, p.clock.now + 5),
                 AgwError);
  }
  {
    Pair p;
    Frame f;
    f.kind = 'D';
    // One byte over the limit, this time through the socket, so a frame Decode refuses must
    // surface as AgwError.
    f.data = std::string(kMaxData + 1, 'x');
    p.tnc->Put(f);
    EXPECT_THROW(p.client->Pump([] { return false; }, p.clock.now + 5),
                 AgwError);
  }
}

}  // namespace
}  // namespace kxsim::agw
