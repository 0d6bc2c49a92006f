// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/agw_serve.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <map>
#include <memory>

#include "standin/agw_link.h"
#include "standin/bin_transfer.h"
#include "standin/remote.h"
#include "standin/text.h"
#include "util/text.h"

namespace kxsim {

namespace {

using Event = bin::Inbound::Event;
using State = agw::Circuit::State;

// Local time, since a DOS date carries no zone. tm_year counts from 1900 and tm_mon from 0, hence
// the additions. Server calls this once, when it is made, so the #BIN# headers of a whole run bear
// its starting time.
std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return bin::DosDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min, tm.tm_sec);
}

// One connection of a station.
struct Visit {
  agw::Circuit* c = nullptr;
  std::unique_ptr<Remote> remote;
  bin::Inbound inbound{kMaxFileBytes};
  std::string line;          // the line coming in
  bool afterCr = false;      // an LF now ends the line a CR ended
  std::string body;          // a message text coming in, up to its Ctrl-Z
  std::size_t bodyLine = 0;  // where its last line starts
  bool bodyAfterCr = false;
  bool bodyEnded = false;  // the byte after the Ctrl-Z is its line end
  // Files of the answer still to go, the text that follows them.
  std::deque<Delivery> files;
  // NextFile sends this when files is empty, so the terminal has the files before the text.
  std::string after;
  // NextFile turns this into hangingUp after the text has gone out, so a farewell is sent before
  // the link ends.
  bool hangupAfter = false;
  bool awaitingReply = false;
  // On the client's clock; Run gives the reply up from this time on.
  double replyBy = 0;
  std::string heldText;  // text that came while a file went out
  // Text and OneLine take nothing more from now on, and Run disconnects once what was sent is
  // delivered.
  bool hangingUp = false;
  // Keeps Run from calling Disconnect a second time while the circuit is still closing.
  bool disconnecting = false;
  std::uint64_t received = 0;  // bytes of the file coming in, so far
};

// Everything happens in Run's loop. It waits in the client's Pump, then gives what came to Feed,
// which passes text through Text to OneLine or Body. The station's answer goes back through Reply
// and NextFile, and NextFile may call Text again for held text. These methods thus re-enter each
// other, so a Visit's buffers must be in order before the next call.
class Server {
 public:
  Server(const hauler::DosFs& fs, std::string world, std::string haulerDir,
         agw::Client& client, int timeoutSeconds, std::ostream& out)
      : fs_(fs),
        world_(std::move(world)),
        haulerDir_(std::move(haulerDir)),
        client_(client),
        timeout_(timeoutSeconds),
        out_(out),
        date_(Today()) {}
  int Run(int idleSeconds);

 private:
  void Welcome(agw::Circuit* c);
  void Feed(Visit& v);
  void Text(Visit& v, const std::string& t);
  void Body(Visit& v, char ch);
  void OneLine(Visit& v, const std::string& l);
  void Reply(Visit& v, Answer a);
  void NextFile(Visit& v);
  void Say(Visit& v, const std::string& t) { client_.Send(*v.c, t); }
  void Drop(Visit& v, const std::string& why);
  std::string Name(const Visit& v) const {
    return v.c->own + " (from " + v.c->remote + ")";
  }

  const hauler::DosFs& fs_;
  std::string world_, haulerDir_;
  agw::Client& client_;
  double timeout_;
  std::ostream& out_;
  std::string date_;
  std::map<std::string, Visit> visits_;  // station call -> its connection
  std::vector<agw::Circuit*> refused_;   // callers of a station in use
};

// This does not disconnect by itself: it marks the visit, and Run ends it after the text already
// sent is through.
void Server::Drop(Visit& v, const std::string& why) {
  out_ << v.c->own << ": " << why << "; ending the connection from "
       << v.c->remote << "\n"
       << std::flush;
  v.files.clear();
  v.hangingUp = true;
}

void Server::Welcome(agw::Circuit* c) {
  auto it = visits_.find(c->own);
  // The state is tested because Run takes new callers before it clears away closed visits; a
  // station whose last connection has just ended is not busy.
  if (it != visits_.end() && it->second.c != c &&
      it->second.c->state != State::kClosed) {
    // One connection per station at a time.
    out_ << c->own << ": busy, refusing " << c->remote << "\n" << std::flush;
    client_.Send(*c, "*** " + c->own + " is bezet\r");
    refused_.push_back(c);  // ended once the text is through
    return;
  }
  Visit& v = visits_[c->own];
  // Starts from nothing, so no half line or waiting file of an earlier caller is carried over.
  v = Visit{};
  v.c = c;
  out_ << "connection for " << c->own << " from " << c->remote << "\n"
       << std::flush;
  v.remote = std::make_unique<Remote>(
      fs_, world_, LoadStationSettings(fs_, world_, haulerDir_, c->own));
  Answer a = v.remote->Connect(c->remote);
  // The TNC says "connected"; the station says the rest.
  std::size_t p = a.text.find("\r\n");
  // "*** CONNECTED to X", CR LF, "Hello" becomes "Hello". A first line of another kind stays.
  if (a.text.rfind("*** CONNECTED", 0) == 0 && p != std::string::npos)
    a.text.erase(0, p + 2);
  Reply(v, std::move(a));
}

void Server::Reply(Visit& v, Answer a) {
  // What the world could not do: no station says so, the server's output
  // does.
  for (const std::string& p : a.problems)
    out_ << Name(v) << ": " << Visible(p) << "\n" << std::flush;
  v.files.assign(a.files.begin(), a.files.end());
  v.after = std::move(a.text);
  v.hangupAfter = a.hangup;
  NextFile(v);
}

// Sends one header and returns. The bytes follow in Feed when #OK# comes, which then calls this
// again for the next file. With no file left come the text, the hang-up mark and last the input
// held meanwhile.
void Server::NextFile(Visit& v) {
  if (v.files.empty()) {
    if (!v.after.empty()) Say(v, v.after);
    v.after.clear();
    if (v.hangupAfter) v.hangingUp = true;
    std::string held;
    // Emptied before Text runs, because a held line can lead back here and would otherwise be
    // handled twice.
    held.swap(v.heldText);
    if (!held.empty()) Text(v, held);
    return;
  }
  const Delivery& f = v.files.front();
  Say(v, bin::HeaderLine(bin::HeaderFor(f.bytes, f.name, date_)));
  // Without this the terminal's #OK# or #NO# would come out of inbound as plain text.
  v.inbound.ExpectReply();
  v.awaitingReply = true;
  v.replyBy = client_.clock().Now() + timeout_;
}

void Server::Feed(Visit& v) {
  std::string in;
  // Takes the bytes out of the circuit, so Run's wait does not wake for them again.
  in.swap(v.c->received);
  int corrupt = v.remote->settings().corruptByte;
  std::vector<Event> ev;
  if (v.inbound.Receiving() && corrupt > 0) {
    // The station's fault: one byte of a file it receives goes wrong.
    std::uint64_t at = static_cast<std::uint64_t>(corrupt - 1);
    // corruptByte counts from 1. With 10, at is 9; if 4 bytes came before and 8 come now, these
    // are bytes 4 to 11 of the file and in[5] is changed. One flipped bit is enough for the CRC to
    // differ.
    if (at >= v.received && at < v.received + in.size())
      in[static_cast<std::size_t>(at - v.received)] ^= 0x20;
    v.received += std::min<std::uint64_t>(in.size(), v.inbound.Missing());
  }
  v.inbound.Feed(in, ev);
  // By index, since the header case adds to ev and may move its storage. A header stops the
  // parser, so it is the last event so far and what Accept yields belongs right behind it.
  for (std::size_t i = 0; i < ev.size(); ++i) {
    Event& e = ev[i];
    switch (e.kind) {
      case Event::Kind::kText:
        // A line sent ahead waits until the files are through, so its answer does not come between
        // a header and the bytes.
        if (v.awaitingReply)
          v.heldText += e.text;
        else
          Text(v, e.text);
        break;
      case Event::Kind::kHeader: {
        Say(v, std::string(bin::kOk));
        v.received = 0;
        std::vector<Event> more;
        v.inbound.Accept(more);
        ev.insert(ev.end(), more.begin(), more.end());
        break;
      }
      case Event::Kind::kBadHeader:
        out_ << Name(v) << ": bad #BIN# header: " << e.text << "\n"
             << std::flush;
        Say(v, bin::NoLine(e.text));
        break;
      case Event::Kind::kFile:
        Reply(v, v.remote->SendFile(e.bytes));
        break;
      case Event::Kind::kCrcMismatch:
        out_ << Name(v) << ": " << bin::BareName(e.header.name)
             << " came with a wrong CRC, not stored\n"
             << std::flush;
        // The station is not told of the file, so its state is as if none had come.
        Say(v, std::string(bin::kAbort));
        break;
      case Event::Kind::kReplyOk: {
        v.awaitingReply = false;
        // A copy, changed after the header with the CRC of the good bytes went out, so that the
        // terminal finds the mismatch.
        std::string bytes = v.files.front().bytes;
        if (corrupt > 0 && static_cast<std::size_t>(corrupt) <= bytes.size())
          bytes[corrupt - 1] ^= 0x20;  // the fault: the CRC is of the good file
        Say(v, bytes);
        v.files.pop_front();
        NextFile(v);
        break;
      }
      case Event::Kind::kReplyNo:
      case Event::Kind::kAbort:
        out_ << Name(v) << ": the terminal refused " << v.files.front().name
             << (e.text.empty() ? std::string() : ": " + e.text) << "\n"
             << std::flush;
        v.awaitingReply = false;
        // One refusal drops the files behind it too; NextFile still sends the text of the answer.
        v.files.clear();
        NextFile(v);
        break;
    }
  }
}

void Server::Text(Visit& v, const std::string& t) {
  // hangingUp is looked at for each byte, since the answer to one line can end the visit and the
  // rest must not reach the station. The line and the CR mark live in the Visit, so a line may
  // come in several pieces.
  for (std::size_t i = 0; i < t.size() && !v.hangingUp; ++i) {
    char ch = t[i];
    if (v.bodyEnded) {  // the CR after a message text's Ctrl-Z
      v.bodyEnded = false;
      if (ch == '\r' || ch == '\n') {
        v.afterCr = ch == '\r';
        continue;
      }
    }
    // Asked again for each byte: the line just handled may have begun or ended a message text.
    if (v.remote->WritingText()) {
      Body(v, ch);
      continue;
    }
    // "A", CR, LF, "B", LF makes two lines: the CR ends "A", this LF is skipped, and the last one
    // ends "B".
    if (ch == '\n' && v.afterCr) {
      v.afterCr = false;
      continue;
    }
    v.afterCr = ch == '\r';
    if (ch == '\r' || ch == '\n') {
      std::string l;
      // v.line is empty before the station answers, as NextFile may feed held text into it during
      // that call.
      l.swap(v.line);
      OneLine(v, l);
      continue;
    }
    v.line += ch;
    // Bounds the memory a sender without line ends can take.
    if (v.line.size() > kMaxLineBytes) {
      Drop(v,
           "a line of more than " + std::to_string(kMaxLineBytes) + " bytes");
      return;
    }
  }
}

// A message text: every byte up to Ctrl-Z (the text of "!!?"), or lines
// up to one that is "/EX", which go to the station line by line.
void Server::Body(Visit& v, char ch) {
  if (ch == '\x1a') {
    std::string body;
    body.swap(v.body);
    v.bodyLine = 0;
    v.bodyEnded = true;
    Reply(v, v.remote->SendText(body));
    return;
  }
  // The LF belongs to the line its CR ended, so the next line starts behind it; otherwise a "/EX"
  // after CR LF would begin with an LF.
  if (ch == '\n' && v.bodyAfterCr) {
    v.bodyAfterCr = false;
    v.body += ch;
    v.bodyLine = v.body.size();
    return;
  }
  v.bodyAfterCr = ch == '\r';
  if (ch != '\r' && ch != '\n') {
    v.body += ch;
    if (v.body.size() > kMaxFileBytes) Drop(v, "a message text without end");
    return;
  }
  // With "HI", CR, "/EX" in body and a CR now, bodyLine is 3 and last is "/EX". Body grows to 7
  // bytes, and 7 - 3 - 1 leaves "HI" and its CR in lines.
  std::string last = v.body.substr(v.bodyLine);
  v.body += ch;
  v.bodyLine = v.body.size();
  if (hauler::UpperText(Trim(last)) != "/EX") return;
  std::string lines = v.body.substr(0, v.body.size() - last.size() - 1);
  v.body.clear();
  v.bodyLine = 0;
  // Text skips the LF of this line end once the station is no longer writing; it would count as an
  // empty line.
  v.afterCr = ch == '\r';
  std::string l;
  bool cr = false;
  // lines is empty or ends with a line end, so nothing is left over in l after the loop.
  for (char b : lines) {
    if (b == '\n' && cr) {
      cr = false;
      continue;
    }
    cr = b == '\r';
    if (b == '\r' || b == '\n') {
      OneLine(v, l);
      l.clear();
    } else {
      l += b;
    }
  }
  // The end mark goes to the station as it was typed, after the lines before it.
  OneLine(v, last);
}

void Server::OneLine(Visit& v, const std::string& l) {
  // Body sends several lines in a row, and the answer to one of them may have ended the visit.
  if (v.hangingUp) return;
  Reply(v, v.remote->Line(l));
}

int Server::Run(int idleSeconds) {
  agw::Clock& clock = client_.clock();
  double idleSince = clock.Now();
  for (;;) {
    double now = clock.Now();
    // Half a second at most, so idle time and refused callers are looked at even when nothing
    // comes; a reply due sooner shortens it.
    double deadline = now + 0.5;
    for (auto& [call, v] : visits_)
      if (v.awaitingReply) deadline = std::min(deadline, v.replyBy);
    client_.Pump(
        [&] {
          // What wakes the wait must be cleared below, or the loop would spin: Feed empties
          // received, closed visits are erased, and disconnecting covers the hang-up.
          if (client_.HasIncoming()) return true;
          for (auto& [call, v] : visits_)
            if (!v.c->received.empty() || v.c->state == State::kClosed ||
                (v.hangingUp && !v.disconnecting && v.c->Delivered()))
              return true;
          return false;
        },
        deadline);
    for (agw::Circuit* c : client_.TakeIncoming()) Welcome(c);
    // Read again, as the wait took time and the limits below are measured against it.
    now = clock.Now();
    for (auto it = refused_.begin(); it != refused_.end();) {
      agw::Circuit* c = *it;
      if (c->state == State::kClosed) {
        client_.Forget(*c);
        it = refused_.erase(it);
        continue;
      }
      if (c->Delivered() && !c->closedByUs) client_.Disconnect(*c);
      ++it;
    }
    for (auto it = visits_.begin(); it != visits_.end();) {
      Visit& v = it->second;
      if (v.c->state != State::kClosed && !v.c->received.empty()) {
        // A station that fails on its input loses its own connection; the other visits go on.
        try {
          Feed(v);
        } catch (const std::exception& e) {
          Drop(v, std::string("the station failed: ") + e.what());
        }
      }
      if (v.awaitingReply && now >= v.replyBy) {
        out_ << Name(v) << ": no answer to the #BIN# header of "
             << v.files.front().name << "\n"
             << std::flush;
        v.awaitingReply = false;
        // The remaining files are given up with this one, but the text of the answer still goes
        // out.
        v.files.clear();
        NextFile(v);
      }
      if (v.hangingUp && !v.disconnecting && v.c->state == State::kConnected &&
          v.c->Delivered()) {
        client_.Disconnect(*v.c);
        v.disconnecting = true;
      }
      if (v.c->state == State::kClosed) {
        out_ << "connection for " << v.c->own << " from " << v.c->remote
             << " ended\n"
             << std::flush;
        // Kept aside, because erase destroys the Visit that v refers to, and Forget comes after
        // the last use of the circuit.
        agw::Circuit* c = v.c;
        it = visits_.erase(it);
        client_.Forget(*c);
        idleSince = now;
        continue;
      }
      ++it;
    }
    // Idle time runs while no visit is open; refused callers do not stop it.
    if (!visits_.empty()) idleSince = now;
    if (idleSeconds > 0 && now - idleSince >= idleSeconds) break;
  }
  out_ << "idle, ending\n";
  return kRanToEnd;
}

}  // namespace

int ServeAgw(const hauler::DosFs& fs, const std::string& world,
             const std::string& haulerDir, const std::string& address,
             int idleSeconds, int timeoutSeconds, std::ostream& out,
             agw::Clock& clock) {
  std::vector<std::string> calls;
  for (const hauler::DirEntry& e :
       fs.Search(world + "/*", hauler::kAttrDirectory)) {
    // The attribute is tested for each entry, so a plain file in the world folder does not become
    // a station.
    if (!(e.attr & hauler::kAttrDirectory) || e.name == "." || e.name == "..")
      continue;
    if (agw::IsValidCall(e.name))
      calls.push_back(e.name);
    else if (e.name.find('.') == std::string::npos)  // CALL.MAI: a mailbox
      out << "not on the air (not an AX.25 call): " << e.name << "\n";
  }
  if (calls.empty()) {
    out << "kxsim: the world has no station with an AX.25 call\n";
    return kNothingToRun;
  }
  std::unique_ptr<agw::Client> client;
  // One call the TNC does not register ends the whole start with kLinkLost, before "on the air" is
  // printed.
  try {
    client = agw::Client::Dial(address, timeoutSeconds, clock);
    for (const std::string& c : calls) client->Register(c, timeoutSeconds);
  } catch (const agw::AgwError& e) {
    out << "kxsim: the TNC at " << address << ": " << e.what() << "\n";
    return kLinkLost;
  }
  out << "on the air at " << address << ":";
  for (const std::string& c : calls) out << " " << c;
  out << "\n" << std::flush;
  // client is declared before s and so outlives the Server, which holds a reference to it.
  Server s(fs, world, haulerDir, *client, timeoutSeconds, out);
  try {
    return s.Run(idleSeconds);
  } catch (const agw::AgwError& e) {
    out << "kxsim: the TNC: " << e.what() << "\n";
    return kLinkLost;
  }
}

}  // namespace kxsim
