// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's link over the air: an AX.25 connection through a software
// TNC's AGW interface (direwolf with a radio, or the test channel). Unlike
// the other links it carries a byte stream: what the station says comes
// when it comes, so the session reads on until a wait's text is there or
// the station has said all it will (Link::More). Files go both ways in the
// #BIN# protocol, each with its CRC-16; one that fails ends the session
// (TransferFailed) before the lines after it (a local delete, the
// queue-pop line) can run.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/agw.h"
#include "standin/bin_transfer.h"
#include "standin/terminal.h"

namespace kxsim {

// How long the station is given to go on after everything the terminal
// sent was acknowledged, before its answer counts as whole; an answer that
// ends with the station's prompt is whole at once.
inline constexpr double kSettleSeconds = 2.0;
// The most text one read takes before the other side counts as sending
// without end, and the longest line taken.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxLineBytes = 8192;

struct AgwOptions {
  std::string address;          // HOST:PORT of the AGW interface
  double timeoutSeconds = 10;   // a wait goes on this long after the last byte
  double sessionSeconds = 600;  // a connection ends after this, whatever comes
  std::string simTime;          // the date of the #BIN# headers (else now)
  // The texts that end the station's answers (its prompts, from its
  // profile); the greeting's last line is taken too.
  std::function<std::vector<std::string>(const std::string& call)> prompts;
  // The connection to the TNC; empty: agw::Client::Dial(address) (tests
  // give a fake one).
  std::function<std::unique_ptr<agw::Client>()> dial;
};

class AgwLink : public Link {
 public:
  explicit AgwLink(AgwOptions o, agw::Clock& clock = agw::SystemClock());
  ~AgwLink() override;
  Answer Connect(const std::string& call, const std::string& mycall) override;
  Answer Line(const std::string& text) override;
  Answer SendFile(const std::string& bytes) override;
  Answer SendNamedFile(const std::string& name,
                       const std::string& bytes) override;
  Answer SendText(const std::string& bytes) override;
  bool AfterLine(int) override { return true; }
  Answer More(Until until, const TextDone& done) override;
  Answer Close() override;
  void AnswersEndWith(const std::vector<std::string>& texts) override {
    ends_ = texts;
  }

 private:
  Answer Send(const std::string& bytes);
  Answer Upload(const std::string& name, const std::string& bytes);
  Answer Read(Until until, const TextDone& done);
  void Take(Answer& a);
  void AwaitFile();
  void Pump(const std::function<bool()>& done, double deadline);
  void Poll() {
    Pump([] { return false; }, clock_.Now());
  }
  bool Connected() const;
  bool EndsWithPrompt() const;
  double Quiet() const;
  double AckLimit() const;
  void Sent();

  AgwOptions o_;
  agw::Clock& clock_;
  std::string date_;
  std::unique_ptr<agw::Client> client_;
  agw::Circuit* c_ = nullptr;
  std::string call_;
  double connectedAt_ = 0;
  bin::Inbound inbound_{kMaxFileBytes};
  std::vector<std::string> prompts_, ends_;
  std::string sinceSent_;  // what came since the last line or file went out
  bool sentAny_ = false;
  int unsettled_ = 0;  // lines and files sent since the answers were whole
  double sentAt_ = 0, roundTrip_ = 0.3;
  bool timing_ = false;
  bool crLf_ = false;          // the station ends its lines with CR LF
  std::size_t lineBytes_ = 0;  // of the line coming now
  bool closedSeen_ = false;
  // The answer to the own #BIN# header, while one is awaited.
  bool awaitingReply_ = false;
  std::optional<bin::Inbound::Event::Kind> reply_;
  std::string replyText_;
  std::string lastFile_;  // the file sent last, for the messages
  std::string incoming_;  // the file coming in
};

}  // namespace kxsim
