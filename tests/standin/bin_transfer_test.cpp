// SPDX-License-Identifier: GPL-2.0-or-later
// #BIN# transfers as bytes: the CRC with its check value, the header line
// both ways, and an incoming stream taken apart into text, headers,
// replies and files, however the bytes are cut into pieces.
#include "standin/bin_transfer.h"

#include <gtest/gtest.h>

namespace kxsim::bin {
namespace {

using Kind = Inbound::Event::Kind;

std::string EveryByteUpAndDown() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  for (int i = 255; i >= 0; --i) s += static_cast<char>(i);
  return s;
}

// Feeds the stream in pieces of `piece` bytes (Accepting every header);
// returns the events with neighbouring texts joined.
std::vector<Inbound::Event> Take(const std::string& stream, std::size_t piece,
                                 Inbound& in) {
  std::vector<Inbound::Event> all;
  for (std::size_t i = 0; i < stream.size(); i += piece) {
    std::vector<Inbound::Event> ev;
    in.Feed(stream.substr(i, piece), ev);
    while (!ev.empty() && ev.back().kind == Kind::kHeader) {
      all.insert(all.end(), ev.begin(), ev.end());
      ev.clear();
      in.Accept(ev);
    }
    all.insert(all.end(), ev.begin(), ev.end());
  }
  std::vector<Inbound::Event> joined;
  for (auto& e : all) {
    if (e.kind == Kind::kText && !joined.empty() &&
        joined.back().kind == Kind::kText)
      joined.back().text += e.text;
    else
      joined.push_back(e);
  }
  return joined;
}

TEST(Crc16, HasTheProtocolsCheckValueAndRunsOnInPieces) {
  EXPECT_EQ(Crc16("123456789"), 0xBEEF);
  EXPECT_EQ(Crc16(""), 0);
  std::string all = EveryByteUpAndDown();
  EXPECT_EQ(Crc16(all.substr(100), Crc16(all.substr(0, 100))), Crc16(all));
  // One changed byte anywhere changes it.
  std::string bad = all;
  bad[300] ^= 0x01;
  EXPECT_NE(Crc16(bad), Crc16(all));
}

TEST(Header, GoesOutAndComesBackAsAnnounced) {
  Header h = HeaderFor("123456789", "C:\\FILES\\NETKAART.TXT",
                       DosDate(2027, 1, 3, 12, 30, 58));
  EXPECT_EQ(h.date, "5E2363DD");
  std::string line = HeaderLine(h);
  EXPECT_EQ(line, "#BIN#9#|48879#$5E2363DD#C:\\FILES\\NETKAART.TXT\r");
  Header back;
  std::string why;
  ASSERT_TRUE(
      ParseHeader(line.substr(0, line.size() - 1), kMaxLength, back, why))
      << why;
  EXPECT_EQ(back.length, 9u);
  EXPECT_EQ(back.crc, 0xBEEF);
  EXPECT_EQ(back.date, "5E2363DD");
  EXPECT_EQ(BareName(back.name), "NETKAART.TXT");
  // Without a date, and with an empty file.
  ASSERT_TRUE(ParseHeader("#BIN#0#|0#LEEG.TXT", kMaxLength, back, why)) << why;
  EXPECT_EQ(back.length, 0u);
  EXPECT_EQ(back.name, "LEEG.TXT");
}

TEST(Header, RefusesWhatCannotBeTakenAndSaysWhy) {
  struct Case {
    const char* line;
    const char* why;
  } cases[] = {
      {"#BIN#abc#|1#X.TXT", "not a number"},
      {"#BIN#-5#|1#X.TXT", "not a number"},
      {"#BIN##|1#X.TXT", "not a number"},
      {"#BIN#99999999999999999999#|1#X.TXT", "not a number"},
      {"#BIN#1000001#|1#X.TXT", "too large"},
      {"#BIN#10#X.TXT", "no CRC"},
      {"#BIN#10", "no CRC"},
      {"#BIN#10#|70000#X.TXT", "CRC"},
      {"#BIN#10#|x#X.TXT", "CRC"},
      {"#BIN#10#|1#$NOTHEX!#X.TXT", "date"},
      {"#BIN#10#|1#junk#X.TXT", "unknown field"},
      {"#OK#", "not a #BIN# header"},
  };
  for (const Case& c : cases) {
    Header h;
    std::string why;
    EXPECT_FALSE(ParseHeader(c.line, 1000000, h, why)) << c.line;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.line << ": " << why;
  }
}

TEST(Receiver, TakesExactlyTheAnnouncedBytesAndChecksThem) {
  std::string all = EveryByteUpAndDown();
  Receiver r(HeaderFor(all, "X", ""));
  EXPECT_EQ(r.Feed(all.substr(0, 10)), 10u);
  EXPECT_EQ(r.state(), Receiver::State::kReceiving);
  EXPECT_EQ(r.Feed(all.substr(10) + "after"), all.size() - 10);
  EXPECT_EQ(r.state(), Receiver::State::kDone);
  EXPECT_EQ(r.bytes(), all);

  std::string bad = all;
  bad[0] ^= 0x40;
  Receiver m(HeaderFor(all, "X", ""));
  m.Feed(bad);
  EXPECT_EQ(m.state(), Receiver::State::kCrcMismatch);

  Receiver empty(HeaderFor("", "X", ""));
  EXPECT_EQ(empty.state(), Receiver::State::kDone);
}

// A download as it comes over the air: text, a header, the file, text.
TEST(Inbound, TakesAFileOutOfTheTextHoweverTheBytesAreCut) {
  std::string file = EveryByteUpAndDown() + "\r#BIN#1#|1#X\r";  // data only
  std::string stream = "//RP NETKAART.TXT\r\n" +
                       HeaderLine(HeaderFor(file, "NETKAART.TXT", "")) + file +
                       "BIN-TX OK NETKAART.TXT\r\nPI8KX>\r\n";
  for (std::size_t piece : {1u, 7u, 256u, 100000u}) {
    Inbound in;
    auto ev = Take(stream, piece, in);
    ASSERT_EQ(ev.size(), 4u) << piece;
    EXPECT_EQ(ev[0].kind, Kind::kText);
    EXPECT_EQ(ev[0].text, "//RP NETKAART.TXT\r\n");
    EXPECT_EQ(ev[1].kind, Kind::kHeader);
    EXPECT_EQ(ev[1].header.name, "NETKAART.TXT");
    EXPECT_EQ(ev[2].kind, Kind::kFile);
    EXPECT_EQ(ev[2].bytes, file) << piece;
    EXPECT_EQ(ev[3].text, "BIN-TX OK NETKAART.TXT\r\nPI8KX>\r\n");
  }
}

TEST(Inbound, HandsTextOnUnchangedAndHoldsOnlyHashLines) {
  // A prompt without a line end comes out at once; "#" lines only whole.
  Inbound in;
  std::vector<Inbound::Event> ev;
  in.Feed("PI8KX>", ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].text, "PI8KX>");
  ev.clear();
  in.Feed("\r\n#1 nieuw", ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].text, "\r\n");
  ev.clear();
  in.Feed("\r\nx #BIN#5#|1#A\r#OK#\r\n", ev);
  ASSERT_EQ(ev.size(), 1u);  // no header, no reply expected: all text
  EXPECT_EQ(ev[0].text, "#1 nieuw\r\nx #BIN#5#|1#A\r#OK#\r\n");
  // A long "#" line goes on as text; a long header is refused.
  ev.clear();
  std::string longLine = "#" + std::string(300, 'x') + "\r";
  in.Feed(longLine, ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].text, longLine);
  ev.clear();
  in.Feed("#BIN#" + std::string(300, '1'), ev);
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev[0].kind, Kind::kBadHeader);
}

TEST(Inbound, TellsRepliesAndVerdictsOnlyWhenOneIsExpected) {
  struct Case {
    const char* stream;
    bool reply, verdict;
    Kind kind;
    const char* text;
  } cases[] = {
      {"#OK#\r", true, false, Kind::kReplyOk, ""},
      {"#OK#NETKAART.TXT\r\n", true, false, Kind::kReplyOk, ""},
      {"#NO#schijf vol\r", true, false, Kind::kReplyNo, "schijf vol"},
      {"#ABORT#\r", true, false, Kind::kAbort, ""},
      {"#ABORT#\r\n", false, true, Kind::kAbort, ""},
      {"#BIN#x#|1#A\r", false, false, Kind::kBadHeader, "not a number"},
  };
  for (const Case& c : cases) {
    Inbound in;
    if (c.reply) in.ExpectReply();
    if (c.verdict) in.ExpectVerdict();
    // Text before a reply does not end the wait for it; a verdict is the
    // first line.
    std::string before = c.verdict ? "" : "(prompt)\r\n";
    std::vector<Inbound::Event> ev;
    in.Feed(before + c.stream + "after", ev);
    ASSERT_EQ(ev.size(), before.empty() ? 2u : 3u) << c.stream;
    const Inbound::Event& e = ev[ev.size() - 2];
    EXPECT_EQ(e.kind, c.kind) << c.stream;
    EXPECT_NE(e.text.find(c.text), std::string::npos) << e.text;
    EXPECT_EQ(ev.back().text, "after") << c.stream;  // the LF of CR LF is gone
  }
  // The verdict is only the first line after the bytes.
  Inbound in;
  in.ExpectVerdict();
  std::vector<Inbound::Event> ev;
  in.Feed("OK \\NETKAART.TXT 9 bytes\r\n#ABORT#\r", ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, Kind::kText);
}

TEST(Inbound, ReportsAWrongCrcAndARefusedHeaderGoesOnAsText) {
  std::string file = "De vergadering is donderdag.\r\n";
  Header h = HeaderFor(file, "MSG.TXT", "");
  std::string bad = file;
  bad[3] = 'X';
  Inbound in;
  auto ev = Take(HeaderLine(h) + bad + "next\r", 5, in);
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[1].kind, Kind::kCrcMismatch);
  EXPECT_TRUE(ev[1].bytes.empty());
  EXPECT_EQ(ev[2].text, "next\r");

  Inbound refusing;
  std::vector<Inbound::Event> out;
  refusing.Feed(HeaderLine(h) + "\n", out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(refusing.HoldingHeader());
  out.clear();
  refusing.Refuse(out);
  refusing.Feed("text\r", out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, "text\r");
}

}  // namespace
}  // namespace kxsim::bin
