// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's air link against a fake TNC whose station the test plays:
// a wait's time-out counts from the last byte, an answer is whole at the
// prompt or after a quiet spell, files go both ways in #BIN# and a failed
// transfer stores nothing, and the ends of a link. The fake clock moves
// only while the link waits, so no test takes time.
#include "standin/agw_link.h"

#include <gtest/gtest.h>

#include "standin/fake_tnc.h"

namespace kxsim {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TextDone Until(const std::string& part) {
  return [part](const std::string& t) { return Has(t, part); };
}

const TextDone kNever = [](const std::string&) { return false; };

struct Air : agw::FakePair {
  std::unique_ptr<AgwLink> link;
  std::string sinceHeader;  // what the station got after a #BIN# header
  explicit Air(double timeout = 10) {
    tnc->present.insert("PI8KX");
    AgwOptions o;
    o.address = "fake";
    o.timeoutSeconds = timeout;
    o.dial = [this] { return TakeClient(); };
    o.prompts = [](const std::string&) {
      return std::vector<std::string>{"PI8KX>"};
    };
    link = std::make_unique<AgwLink>(o, clock);
    Say(0.1, "PI8KX>\r\n");
    link->Connect("PI8KX", "PA3XYZ");
    link->More(Until::kText, Until("PI8KX>"));
  }
  void Say(double after, const std::string& text) {
    tnc->Later(after, 'D', "PI8KX", "PA3XYZ", text);
  }
  // The station takes a #BIN# file: answers the header with `reply`, and
  // when the announced bytes are in, with `verdict`.
  void TakesFiles(const std::string& reply, const std::string& verdict) {
    tnc->station = [this, reply, verdict](const std::string& d) {
      if (d.rfind("#BIN#", 0) == 0) {
        expected_ = std::stoul(d.substr(5));
        sinceHeader.clear();
        Say(0.2, reply);
        return;
      }
      sinceHeader += d;
      if (sinceHeader.size() == expected_) Say(0.2, verdict);
    };
  }

 private:
  std::size_t expected_ = 0;
};

std::string Bytes(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 7) & 0xff);
  return s;
}

TEST(AgwLink, AWaitsTimeOutCountsFromTheLastByte) {
  Air a;
  a.link->Line("//CAT");
  double t0 = a.clock.now;
  // Twenty-eight seconds in all, never ten without a byte: the wait holds.
  for (double at : {4, 12, 20}) a.Say(at, "regel\r\n");
  a.Say(28, "PI8KX>\r\n");
  Answer got = a.link->More(Until::kText, Until("PI8KX>"));
  EXPECT_TRUE(Has(got.text, "PI8KX>"));
  EXPECT_NEAR(a.clock.now - t0, 28, 0.5);
  // A text that does not come: given up ten seconds after the last byte.
  a.link->Line("//E x");
  t0 = a.clock.now;
  a.Say(3, "something else\r\n");
  got = a.link->More(Until::kText, Until("never"));
  EXPECT_TRUE(Has(got.text, "something else"));
  EXPECT_NEAR(a.clock.now - t0, 13, 0.5);
}

TEST(AgwLink, AnAnswerIsWholeAtThePromptOrAfterAQuietSpell) {
  struct Case {
    const char* answer;  // nullptr: none
    double whole;        // seconds after the line until it counts as whole
  } cases[] = {
      {"x\r\nPI8KX>\r\n", 0.3},                            // the prompt ends it
      {"OK, klaar voor X.TXT\r\n", 0.3 + kSettleSeconds},  // quiet after it
      {"half a li", 0.3 + 10},  // a line half there: the whole time-out
      {nullptr, 10},            // nothing yet: the whole time-out
  };
  for (const Case& c : cases) {
    Air a;
    a.link->Line("//E x");
    double t0 = a.clock.now;
    if (c.answer) a.Say(0.3, c.answer);
    Answer got = a.link->More(Until::kSettled, kNever);
    EXPECT_NEAR(a.clock.now - t0, c.whole, 0.5)
        << (c.answer ? c.answer : "none");
  }
}

TEST(AgwLink, TakesAFileInBinAndRefusesOneThatCameWrong) {
  std::string file = Bytes(3000);
  for (int variant = 0; variant < 3; ++variant) {
    Air a;
    bin::Header h = bin::HeaderFor(file, "C:\\FILES\\TERUG.BIN", "");
    std::string sent = file;
    if (variant == 1) sent[1000] ^= 0x01;  // damaged on the way
    std::string header =
        variant == 2 ? "#BIN#30x0#|1#TERUG.BIN\r" : bin::HeaderLine(h);
    a.tnc->station = [&](const std::string& d) {
      if (d == "#OK#\r") {
        a.Say(0.2, sent);
        a.Say(0.4, "BIN-TX OK TERUG.BIN\r\nPI8KX>\r\n");
      }
    };
    a.link->Line("//RP \\FILES\\TERUG.BIN TERUG.BIN");
    a.Say(0.3, header);
    if (variant == 0) {
      Answer got = a.link->More(Until::kText, Until("BIN-TX"));
      ASSERT_EQ(got.files.size(), 1u);
      EXPECT_EQ(got.files[0].name, "TERUG.BIN");
      EXPECT_EQ(got.files[0].bytes, file);
      EXPECT_FALSE(Has(got.text, "#BIN#"));
      EXPECT_TRUE(Has(got.text, "BIN-TX OK"));
    } else {
      EXPECT_THROW(a.link->More(Until::kText, Until("BIN-TX")), TransferFailed);
      if (variant == 2) {
        a.tnc->Step();  // what the link sent before it gave up
        EXPECT_TRUE(Has(a.tnc->data, "#NO#the length is not a number"));
      }
    }
  }
}

TEST(AgwLink, SendsAFileInBinAndReportsARefusalOrAnAbort) {
  std::string file = Bytes(5000);
  {
    Air a;
    a.TakesFiles("#OK#\r", "BIN-RX OK A.BIN 5000 bytes\r\nPI8KX>\r\n");
    a.link->Line("//WP A.BIN");
    Answer got = a.link->SendNamedFile("A.BIN", file);
    got.text += a.link->More(Until::kSettled, kNever).text;
    EXPECT_EQ(a.sinceHeader, file);
    EXPECT_LE(a.tnc->longestPiece, agw::kPiece);
    EXPECT_TRUE(Has(got.text, "BIN-RX OK A.BIN 5000 bytes"));
    EXPECT_TRUE(Has(a.tnc->data,
                    "#BIN#5000#|" + std::to_string(bin::Crc16(file)) + "#"));
  }
  {
    Air a;
    a.TakesFiles("#NO#schijf vol\r", "");
    EXPECT_THROW(a.link->SendNamedFile("A.BIN", file), TransferFailed);
    EXPECT_TRUE(a.sinceHeader.empty());  // no byte went after a refusal
  }
  {
    Air a;
    a.TakesFiles("#OK#\r", "#ABORT#\r");
    a.link->SendNamedFile("A.BIN", file);
    EXPECT_THROW(a.link->More(Until::kSettled, kNever), TransferFailed);
  }
}

TEST(AgwLink, TheOtherSideHangsUpBreaksOffOrSendsWithoutEnd) {
  {
    Air a;
    a.link->Line("//D");
    a.tnc->Later(0.3, 'd', "PI8KX", "PA3XYZ",
                 "*** DISCONNECTED From Station PI8KX\r");
    Answer got = a.link->More(Until::kSettled, kNever);
    EXPECT_TRUE(got.hangup);
    EXPECT_TRUE(got.dropped);
    EXPECT_THROW(a.link->Line("more"), LinkLost);
  }
  {
    Air a;
    a.link->Line("//CAT");
    a.tnc->Later(1, 'd', "PI8KX", "PA3XYZ",
                 "*** DISCONNECTED RETRYOUT With PI8KX\r");
    EXPECT_THROW(a.link->More(Until::kText, Until("PI8KX>")), LinkLost);
  }
  {
    Air a;
    a.link->Line("//CAT");
    for (int i = 0; i < 10; ++i) a.Say(0.1 * i, std::string(1000, 'A'));
    EXPECT_THROW(a.link->More(Until::kText, Until("PI8KX>")), LinkLost);
  }
  {
    // Nobody answers the connect: the TNC retries out.
    agw::FakePair p;
    AgwOptions o;
    o.dial = [&p] { return p.TakeClient(); };
    AgwLink link(o, p.clock);
    EXPECT_THROW(link.Connect("PI9XX", "PA3XYZ"), LinkLost);
  }
}

}  // namespace
}  // namespace kxsim
