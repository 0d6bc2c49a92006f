// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/agw_link.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>

namespace kxsim {

namespace {

using Event = bin::Inbound::Event;
using State = agw::Circuit::State;

// The DOS date of the headers: the simulated time when there is one.
std::string HeaderDate(const std::string& simTime) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (std::sscanf(simTime.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi,
                  &s) >= 3)
    return bin::DosDate(y, mo, d, h, mi, s);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return bin::DosDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min, tm.tm_sec);
}

// The last line of a text, without its line end.
std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.pop_back();
  std::size_t p = t.find_last_of("\r\n");
  return p == std::string::npos ? t : t.substr(p + 1);
}

std::string Seconds(double s) {
  return std::to_string(static_cast<long long>(s)) + " s";
}

// Runs f with the TNC's faults as a lost link.
template <typename F>
auto Guarded(F f) -> decltype(f()) {
  try {
    return f();
  } catch (const agw::AgwError& e) {
    throw LinkLost(std::string("the TNC: ") + e.what());
  }
}

}  // namespace

AgwLink::AgwLink(AgwOptions o, agw::Clock& clock)
    : o_(std::move(o)), clock_(clock), date_(HeaderDate(o_.simTime)) {}

AgwLink::~AgwLink() {
  if (!client_ || !Connected()) return;
  try {  // best effort: the session already ended with its own code
    // What is on its way (a #NO#, say) goes before the end.
    client_->Pump([&] { return c_->Delivered() || !Connected(); },
                  clock_.Now() + std::min(o_.timeoutSeconds, 5.0));
    if (!Connected()) return;
    client_->Disconnect(*c_);
    client_->Pump([&] { return c_->state == State::kClosed; },
                  clock_.Now() + std::min(o_.timeoutSeconds, 5.0));
  } catch (const std::exception&) {
  }
}

bool AgwLink::Connected() const { return c_ && c_->state == State::kConnected; }

// How long the terminal waits for an acknowledgement before it gives the
// link up itself (the TNC gives up sooner, after its retries).
double AgwLink::AckLimit() const {
  return std::max(60.0, 6 * o_.timeoutSeconds);
}

double AgwLink::Quiet() const { return clock_.Now() - c_->lastActivity; }

void AgwLink::Pump(const std::function<bool()>& done, double deadline) {
  if (connectedAt_ > 0 && clock_.Now() - connectedAt_ > o_.sessionSeconds)
    throw LinkLost("the connection took longer than " +
                   Seconds(o_.sessionSeconds));
  Guarded([&] { return client_->Pump(done, deadline); });
}

Answer AgwLink::Connect(const std::string& call, const std::string& mycall) {
  if (!agw::IsValidCall(mycall))
    throw LinkLost("the own call \"" + mycall +
                   "\" (the do-file's first line) is no AX.25 call");
  if (!agw::IsValidCall(call))
    throw LinkLost("\"" + call + "\" is no AX.25 call");
  call_ = call;
  try {
    client_ = o_.dial
                  ? o_.dial()
                  : agw::Client::Dial(o_.address, o_.timeoutSeconds, clock_);
    client_->Register(mycall, o_.timeoutSeconds);
  } catch (const agw::AgwError& e) {
    throw LinkLost("the TNC at " + o_.address + ": " + e.what());
  }
  if (o_.prompts) prompts_ = o_.prompts(call);
  c_ = Guarded([&] { return &client_->Connect(mycall, call); });
  // The TNC gives up by itself after its retries; the deadline only
  // guards against one that never answers.
  Pump([&] { return c_->state != State::kConnecting; },
       clock_.Now() + 3 * o_.timeoutSeconds + 30);
  if (c_->state == State::kConnecting)
    throw LinkLost("no answer from the TNC to the connect to " + call);
  if (c_->state != State::kConnected)
    throw LinkLost("connect to " + call + " failed: " +
                   (c_->notice.empty() ? "refused" : LastLine(c_->notice)));
  closedSeen_ = false;
  connectedAt_ = clock_.Now();
  Answer a;
  a.text = LastLine(c_->notice) + "\r\n";  // "*** CONNECTED With Station ..."
  Guarded([&] { Take(a); });
  return a;
}

void AgwLink::Sent() {
  if (!sentAny_) {
    // What came before the first line is the station's greeting: its last
    // line is its prompt.
    std::string greeting = LastLine(sinceSent_);
    if (!greeting.empty()) prompts_.push_back(greeting);
    sentAny_ = true;
  }
  sinceSent_.clear();
  ++unsettled_;
  sentAt_ = clock_.Now();
  timing_ = true;
}

Answer AgwLink::Send(const std::string& bytes) {
  if (!Connected()) throw LinkLost("the other side has disconnected");
  return Guarded([&] {
    Answer a;
    Take(a);
    Sent();
    client_->Send(*c_, bytes);
    Take(a);
    return a;
  });
}

Answer AgwLink::Line(const std::string& text) { return Send(text + "\r"); }

// The text of a DOS text file ends at its Ctrl-Z; the message ends with
// Ctrl-Z and CR.
Answer AgwLink::SendText(const std::string& bytes) {
  return Send(bytes.substr(0, bytes.find('\x1a')) + "\x1a\r");
}

Answer AgwLink::SendFile(const std::string& bytes) {
  return SendNamedFile("", bytes);
}

Answer AgwLink::SendNamedFile(const std::string& name,
                              const std::string& bytes) {
  if (!Connected()) throw LinkLost("the other side has disconnected");
  return Guarded([&] { return Upload(name, bytes); });
}

Answer AgwLink::Upload(const std::string& name, const std::string& bytes) {
  Answer a;
  Take(a);
  Sent();
  lastFile_ = name.empty() ? std::string("the file") : name;
  client_->Send(*c_, bin::HeaderLine(bin::HeaderFor(bytes, name, date_)));
  inbound_.ExpectReply();
  reply_.reset();
  awaitingReply_ = true;
  while (!reply_) {
    if (!Connected()) {
      awaitingReply_ = false;
      throw LinkLost("the link broke before " + lastFile_ + " could go");
    }
    if (Quiet() >= o_.timeoutSeconds) {
      awaitingReply_ = false;
      throw TransferFailed("no answer to the #BIN# header of " + lastFile_);
    }
    Pump([&] { return !c_->received.empty() || !Connected(); },
         c_->lastActivity + o_.timeoutSeconds);
    Take(a);
  }
  awaitingReply_ = false;
  // The reply comes after the answers to every line before it.
  unsettled_ = 1;
  if (*reply_ == Event::Kind::kReplyNo)
    throw TransferFailed("the other side refused " + lastFile_ + ": #NO#" +
                         replyText_);
  if (*reply_ == Event::Kind::kAbort)
    throw TransferFailed("the other side aborted " + lastFile_ + " (#ABORT#)");
  // The answer to the file starts now: it may come with the last
  // acknowledgement.
  sinceSent_.clear();
  inbound_.ExpectVerdict();
  client_->Send(*c_, bytes);
  while (!c_->Delivered()) {
    if (!Connected())
      throw LinkLost("the link broke while " + lastFile_ + " went");
    if (Quiet() >= AckLimit())
      throw LinkLost("no acknowledgement for " + Seconds(AckLimit()) +
                     " while " + lastFile_ + " went");
    Pump([&] { return c_->Delivered() || !Connected(); },
         c_->lastActivity + AckLimit());
    Take(a);
  }
  Take(a);
  return a;
}

bool AgwLink::EndsWithPrompt() const {
  // Whole lines only: a station that ends its lines with CR LF has sent
  // the LF too.
  std::string_view t(sinceSent_);
  std::string_view end = crLf_ ? "\r\n" : "\r";
  if (t.size() < end.size() || t.substr(t.size() - end.size()) != end)
    return false;
  t.remove_suffix(end.size());
  std::vector<std::string> all = prompts_;
  all.insert(all.end(), ends_.begin(), ends_.end());
  for (const std::string& p : all) {
    if (p.empty() || t.size() < p.size() || t.substr(t.size() - p.size()) != p)
      continue;
    std::size_t before = t.size() - p.size();
    if (before == 0 || t[before - 1] == '\n' || t[before - 1] == '\r')
      return true;
  }
  return false;
}

Answer AgwLink::More(Until until, const TextDone& done) {
  if (!client_ || !c_) return {};
  return Guarded([&] { return Read(until, done); });
}

Answer AgwLink::Read(Until until, const TextDone& done) {
  Answer a;
  Poll();
  Take(a);
  for (;;) {
    if (done(a.text) || !Connected()) break;
    bool delivered = c_->Delivered();
    if (delivered && timing_) {  // how long the link takes there and back
      timing_ = false;
      roundTrip_ = std::max(roundTrip_ * 0.75, clock_.Now() - sentAt_);
    }
    // While what went out is not acknowledged the TNC is still trying: it
    // says when it gives up.
    double limit = delivered ? o_.timeoutSeconds : AckLimit();
    if (until == Until::kSettled && delivered) {
      // The prompt ends the answer when only one line is unanswered; with
      // more it may end the answer to an earlier one, and a later answer
      // would follow within about a round trip.
      if (EndsWithPrompt()) {
        double grace = unsettled_ <= 1 ? 0 : std::max(0.3, roundTrip_);
        if (Quiet() >= grace) {
          unsettled_ = 0;
          break;
        }
        limit = grace;
      } else if (!sinceSent_.empty() &&
                 (sinceSent_.back() == '\r' || sinceSent_.back() == '\n')) {
        // Whole lines without the prompt: an answer that ends otherwise,
        // or one whose last frame is still to come.
        limit = std::max(kSettleSeconds, 2 * roundTrip_);
      }
      // Else nothing came yet, or a line is half there: the answer is on
      // its way (a lost frame comes again), for up to the time-out.
    }
    if (Quiet() >= limit) {
      if (!delivered)
        throw LinkLost("no acknowledgement from " + call_ + " for " +
                       Seconds(limit));
      if (until == Until::kSettled) unsettled_ = 0;
      break;
    }
    Pump(
        [&] {
          return !c_->received.empty() || !Connected() ||
                 (!delivered && c_->Delivered());
        },
        c_->lastActivity + limit);
    Take(a);
    if (a.text.size() > kMaxAnswerBytes)
      throw LinkLost("the other side sends without end (more than " +
                     std::to_string(kMaxAnswerBytes) + " bytes)");
  }
  return a;
}

Answer AgwLink::Close() {
  if (!client_ || !c_) return {};
  Answer a;
  if (Connected())
    a = More(Until::kSettled, [](const std::string&) { return false; });
  if (Connected()) {
    try {
      client_->Disconnect(*c_);
      client_->Pump([&] { return c_->state == State::kClosed; },
                    clock_.Now() + o_.timeoutSeconds);
    } catch (const agw::AgwError&) {
    }
  }
  client_.reset();
  c_ = nullptr;
  return a;
}

// Waits for more of the file the other side announced (the whole of it
// comes before anything else is read).
void AgwLink::AwaitFile() {
  if (!Connected())
    throw LinkLost("the link broke while " + incoming_ + " came");
  if (Quiet() >= o_.timeoutSeconds)
    throw LinkLost("the file " + incoming_ + " stopped coming (" +
                   std::to_string(inbound_.Missing()) + " bytes missing)");
  Pump([&] { return !c_->received.empty() || !Connected(); },
       c_->lastActivity + o_.timeoutSeconds);
}

void AgwLink::Take(Answer& a) {
  if (!c_) return;
  std::deque<Event> work;
  auto feed = [&] {
    std::string in;
    in.swap(c_->received);
    std::vector<Event> ev;
    inbound_.Feed(in, ev);
    work.insert(work.end(), ev.begin(), ev.end());
  };
  feed();
  while (!work.empty() || inbound_.Receiving()) {
    if (work.empty()) {  // a file is coming
      AwaitFile();
      feed();
      continue;
    }
    Event e = std::move(work.front());
    work.pop_front();
    switch (e.kind) {
      case Event::Kind::kText:
        for (char ch : e.text) {
          lineBytes_ = (ch == '\r' || ch == '\n') ? 0 : lineBytes_ + 1;
          if (lineBytes_ > kMaxLineBytes)
            throw LinkLost("the other side sent a line of more than " +
                           std::to_string(kMaxLineBytes) + " bytes");
        }
        if (e.text.find("\r\n") != std::string::npos) crLf_ = true;
        a.text += e.text;
        sinceSent_ += e.text;
        break;
      case Event::Kind::kHeader: {
        incoming_ = bin::BareName(e.header.name);
        client_->Send(*c_, bin::kOk);
        std::vector<Event> ev;
        inbound_.Accept(ev);
        work.insert(work.end(), ev.begin(), ev.end());
        break;
      }
      case Event::Kind::kBadHeader:
        client_->Send(*c_, bin::NoLine(e.text));
        throw TransferFailed("a #BIN# header that cannot be taken: " + e.text);
      case Event::Kind::kFile:
        a.files.push_back({bin::BareName(e.header.name), e.bytes});
        break;
      case Event::Kind::kCrcMismatch:
        throw TransferFailed("the file " + bin::BareName(e.header.name) +
                             " came with a wrong CRC: nothing stored");
      case Event::Kind::kReplyOk:
      case Event::Kind::kReplyNo:
        reply_ = e.kind;
        replyText_ = e.text;
        break;
      case Event::Kind::kAbort:
        if (awaitingReply_) {  // instead of an answer to the own header
          reply_ = e.kind;
          break;
        }
        throw TransferFailed("the other side found " + lastFile_ +
                             " damaged (#ABORT#)");
    }
  }
  if (c_->state == State::kClosed && !closedSeen_) {
    closedSeen_ = true;
    if (c_->closedByUs) return;
    if (c_->retryOut)
      throw LinkLost("the link to " + call_ +
                     " broke: no answer from it (retries out)");
    a.hangup = true;
    a.dropped = true;
  }
}

}  // namespace kxsim
