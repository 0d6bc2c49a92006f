// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/terminal.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iomanip>
#include <map>
#include <optional>

#include "standin/text.h"
#include "util/text.h"

namespace kxsim {

using hauler::DosFs;
using hauler::UpperText;

// Every call that needs a station goes through here, so a "!!S" line before the connect line ends
// in LinkLost, which RunDoFile turns into kLinkLost.
Remote& InProcessLink::R() {
  if (!remote_) throw LinkLost("not connected");
  return *remote_;
}

Answer InProcessLink::Connect(const std::string& call,
                              const std::string& mycall) {
  remote_.reset();
  if (!IsStationName(call) || !IsPlainText(mycall)) {
    Answer a;
    a.text = "*** REFUSED: " +
             (IsStationName(call) ? "not a call: " + Visible(mycall)
                                  : "not a station name: " + Visible(call)) +
             "\r\n";
    a.hangup = true;
    return a;
  }
  remote_ = std::make_unique<Remote>(
      fs_, world_, LoadStationSettings(fs_, world_, haulerDir_, call));
  return remote_->Connect(mycall);
}
Answer InProcessLink::Line(const std::string& text) { return R().Line(text); }
Answer InProcessLink::SendFile(const std::string& bytes) {
  return R().SendFile(bytes);
}
Answer InProcessLink::SendText(const std::string& bytes) {
  return R().SendText(bytes);
}
bool InProcessLink::AfterLine(int lineNo) {
  return !remote_ || remote_->settings().dropAfter != lineNo;
}

std::string TerminalEnv::Local(const std::string& path) const {
  auto sep = [](char c) { return c == '\\' || c == '/'; };
  bool drive = kxDir.size() >= 2 && kxDir[1] == ':';
  if (path.size() >= 2 && path[1] == ':') {
    if (path.size() > 2 && sep(path[2])) return path;
    bool here =
        drive && UpperText(path.substr(0, 1)) == UpperText(kxDir.substr(0, 1));
    return (here ? kxDir : path.substr(0, 2) + "\\") + path.substr(2);
  }
  if (!path.empty() && path[0] == '/') return path;  // a host path
  if (!path.empty() && path[0] == '\\')
    return drive ? kxDir.substr(0, 2) + path : path;
  return kxDir + path;
}

namespace {

// Writes bytes to path through a temporary sibling.
void WriteWhole(const DosFs& fs, const std::string& path,
                const std::string& bytes) {
  // The temporary file goes into the target's own folder so that the rename stays within one
  // directory. If writing throws, the target name has not been touched yet.
  std::size_t p = path.find_last_of("\\/");
  std::string temp =
      (p == std::string::npos ? std::string() : path.substr(0, p + 1)) +
      "KXSIM$$.TMP";
  hauler::TextWriter w = fs.Create(temp);
  w.Write(bytes);
  w.Close();
  fs.Rename(temp, path);
}

bool IsQueuePop(const std::string& line) {
  if (!StartsWith(line, "!!D")) return false;
  std::vector<std::string> w = Words(line.substr(3));
  return w.size() >= 3 && UpperText(w[1]) == "EFC";
}

std::string LastLine(const std::string& text) {
  std::string last;
  std::string cur;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!cur.empty()) last = cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) last = cur;
  return last.empty() ? "(nothing)" : "\"" + Visible(last) + "\"";
}

}  // namespace

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  std::size_t start = 0;
  for (;;) {
    std::size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

int RunProgram(const std::string& host, const std::vector<std::string>& args,
               const std::string& simTime) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    if (!std::getenv("HAULER_CONSOLE")) setenv("HAULER_CONSOLE", "headless", 1);
    std::vector<std::string> argv;
    if (!simTime.empty()) {
      // faketime preloads its library; a sanitizer build lets it come first.
      const char* asan = std::getenv("ASAN_OPTIONS");
      std::string a = asan && *asan ? std::string(asan) + ":" : std::string();
      setenv("ASAN_OPTIONS", (a + "verify_asan_link_order=0").c_str(), 1);
      argv = {"faketime", simTime};
    }
    argv.push_back(host);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> p;
    for (std::string& s : argv) p.push_back(s.data());
    p.push_back(nullptr);
    // Without faketime the program does not run at all: on the real clock
    // it would date what it writes wrongly, and nobody would notice.
    execvp(p[0], p.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

bool RunDosCommand(const DosFs& fs, const TerminalEnv& env,
                   const std::string& command, std::ostream& out) {
  Split c = SplitWord(command);
  std::string w = UpperText(c.word);
  try {
    if (w == "DEL") {
      std::string file = env.Local(c.rest);
      if (!fs.FileExists(file)) {
        out << "       File not found: " << Visible(file) << "\n";
        return false;
      }
      fs.Delete(file);
      return true;
    }
    if (w == "COPY") {
      std::vector<std::string> a = Words(c.rest);
      std::optional<std::string> bytes;
      if (a.size() == 2 && fs.FileExists(env.Local(a[0])))
        bytes = fs.ReadBytes(env.Local(a[0]));
      if (!bytes) {
        out << "       File not found: "
            << (a.empty() ? "" : Visible(env.Local(a[0]))) << "\n";
        return false;
      }
      WriteWhole(fs, env.Local(a[1]), *bytes);
      return true;
    }
    if (w == "IF") {
      Split exist = SplitWord(c.rest);
      Split file = SplitWord(exist.rest);
      if (UpperText(exist.word) != "EXIST" || file.rest.empty()) {
        out << "       Syntax error\n";
        return false;
      }
      if (!fs.FileExists(env.Local(file.word))) return true;
      return RunDosCommand(fs, env, file.rest, out);
    }
    std::string program = env.Local(c.word);
    std::optional<std::string> host = fs.ToHost(program);
    if (!host || !fs.FileExists(program)) {
      out << "       Bad command or file name: " << Visible(c.word) << "\n";
      return false;
    }
    out.flush();
    int rc = RunProgram(*host, Words(c.rest),
                        env.realClock ? std::string() : env.simTime);
    if (rc == 127)
      out << "       " << Visible(c.word) << " could not be started\n";
    else if (rc != 0)
      out << "       " << Visible(c.word) << " ended with exit code " << rc
          << "\n";
    return rc == 0;
  } catch (const hauler::IoError& e) {
    out << "       " << Visible(e.what()) << " (" << Visible(e.path()) << ")\n";
    return false;
  }
}

namespace {

// One connection: the do-file's lines in order. Each kind of line has its
// handler; a handler returns an exit code when the session ends there.
class Session {
 public:
  Session(const DosFs& fs, const TerminalEnv& env, Link& link,
          std::ostream& out)
      : fs_(fs), env_(env), link_(link), out_(out) {}
  int Run(const std::vector<std::string>& lines);

 private:
  using End = std::optional<int>;
  // A terminal line "!!" + op + arg.
  using Command = End (Session::*)(int n, char op, const std::string& arg);
  static const std::map<char, Command>& Commands();

  // Each line at once: over the air a session takes minutes, and its
  // transcript is watched while it runs.
  void Note(int n, char kind, const std::string& text) {
    out_ << std::setw(4) << n << ' ' << kind << ' ' << Visible(text) << "\n"
         << std::flush;
  }
  void Problem(int n, const std::string& text) {
    Note(n, '!', text);
    problem_ = true;
  }
  int Ends(const std::string& how, int code) {
    out_ << "=== " << Visible(call_) << ": " << how << "\n";
    return code;
  }
  // An answer (more: a further part of the current one).
  void Receive(int n, const Answer& a, bool more = false);
  // What came meanwhile, without waiting; the rest of the answers to the
  // lines sent, waiting until the station has said all it will.
  void Drain(int n) {
    Receive(n,
            link_.More(Until::kText, [](const std::string&) { return true; }),
            true);
  }
  void Settle(int n);
  // On a byte stream: while a capture is on, or a watch waits for the next
  // answer, each answer is whole before the next line goes, so that its
  // text lands where it belongs.
  void BeforeSending(int n) {
    if (!capture_.empty() || !watch_.empty())
      Settle(n);
    else
      Drain(n);
  }
  // More of the current answer, until it holds text (or, settled, the
  // station has said all).
  void ReadFor(int n, Until until, const std::string& text) {
    if (text.empty() || WaitMet(text)) return;
    Receive(n,
            link_.More(until,
                       [&](const std::string& t) {
                         return (current_ + t).find(text) != std::string::npos;
                       }),
            true);
  }
  bool MoreToSend(int n) const;
  bool SendsNext(int n) const;  // the line after line n goes to the station
  void Store(int n, const Delivery& d);
  bool WaitMet(const std::string& text) const {
    return current_.find(text) != std::string::npos;
  }
  // A wait not met: the session stops there, or, when the other side hung
  // up meanwhile, the link is lost.
  int WaitFailed(int n) {
    if (dropped_)
      return Ends("link lost in line " + std::to_string(n) +
                      ": the other side disconnected",
                  kLinkLost);
    return StopAtWait(n);
  }
  int StopAtWait(int n) {
    return Ends("stopped at the wait for \"" + Visible(wait_) + "\" in line " +
                    std::to_string(waitLine_) + " (checked in line " +
                    std::to_string(n) +
                    "); came instead: " + LastLine(current_),
                kStoppedAtWait);
  }
  void AfterSend(int n);
  End Line(int n, const std::string& l);
  End Connect(int n, const std::string& l);
  End Greeting(int n, const std::string& l);
  End Send(int n, const std::string& l);
  End Wait(int n, char, const std::string& arg);
  End Capture(int n, char, const std::string& arg);
  End Watch(int n, char, const std::string& arg);
  End Setting(int n, char op, const std::string& arg);
  End SendFile(int n, char op, const std::string& arg);
  End Dos(int n, char, const std::string& arg);
  int Finish(int n);

  const DosFs& fs_;
  const TerminalEnv& env_;
  Link& link_;
  std::ostream& out_;
  enum { kStart, kConnecting, kConnected, kEnded } stage_ = kStart;
  std::string call_ = "?", mycall_;
  std::string current_;  // what came since the last line sent
  std::string wait_;     // a wait not met yet: checked after the next send
  int waitLine_ = 0;
  bool waiting_ = false, failedWait_ = false;
  std::string watch_;
  std::string capture_;
  bool skipToPop_ = false;
  bool dosFailed_ = false, problem_ = false;
  // A byte stream: something went out whose answer may still be coming;
  // the other side ended the connection; a received line not ended yet.
  bool sent_ = false, dropped_ = false;
  std::string lineBuf_;
  bool partial_ = false, afterCr_ = false;
  const std::vector<std::string>* lines_ = nullptr;
};

const std::map<char, Session::Command>& Session::Commands() {
  static const std::map<char, Command> t = {
      {'1', &Session::Wait},     {'2', &Session::Capture},
      {'M', &Session::Watch},    {'N', &Session::Setting},
      {'Y', &Session::Setting},  {'S', &Session::SendFile},
      {'?', &Session::SendFile}, {'D', &Session::Dos},
  };
  return t;
}

void Session::Receive(int n, const Answer& a, bool more) {
  if (more)
    current_ += a.text;
  else
    current_ = a.text;
  // Lines end at CR, LF or CR LF; a line that comes in parts shows in
  // parts.
  for (char c : a.text) {
    if (c == '\n' && afterCr_) {
      afterCr_ = false;
      continue;
    }
    afterCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      if (!(partial_ && lineBuf_.empty())) Note(n, '<', lineBuf_);
      lineBuf_.clear();
      partial_ = false;
    } else {
      lineBuf_ += c;
    }
  }
  if (!lineBuf_.empty()) {
    Note(n, '<', lineBuf_);
    lineBuf_.clear();
    partial_ = true;
  }
  if (a.dropped) dropped_ = true;
  if (!capture_.empty() && !a.text.empty()) {
    try {
      hauler::TextWriter w = fs_.Append(capture_);
      w.Write(a.text);
      w.Close();
    } catch (const hauler::IoError& e) {
      Problem(n, "capture into " + capture_ + ": " + e.what());
    }
  }
  for (const std::string& p : a.problems) Problem(n, p);
  for (const Delivery& d : a.files) Store(n, d);
}

// A received file lands in REMDIR under the name it came with, or nowhere:
// a name that is no valid DOS name, or one that leads out of REMDIR, is
// refused, never stored under another name.
void Session::Store(int n, const Delivery& d) {
  std::string target = env_.remDir + d.name;
  if (!hauler::IsValidDosName(d.name)) {
    Problem(n, "received file refused, its name is no DOS name: " + d.name);
    return;
  }
  if (d.bytes.size() > kMaxFileBytes) {
    Problem(n, "received file refused, larger than " +
                   std::to_string(kMaxFileBytes) + " bytes: " + d.name);
    return;
  }
  if (!InsideFolder(fs_, env_.remDir, target)) {
    Problem(
        n, "received file refused, " + target + " leads out of " + env_.remDir);
    return;
  }
  WriteWhole(fs_, target, d.bytes);
  Note(
      n, '*',
      "received " + target + " (" + std::to_string(d.bytes.size()) + " bytes)");
}

void Session::Settle(int n) {
  if (!sent_) return;
  Receive(n,
          link_.More(Until::kSettled, [](const std::string&) { return false; }),
          true);
  sent_ = false;
}

bool Session::SendsNext(int n) const {
  if (!lines_ || static_cast<std::size_t>(n) >= lines_->size()) return false;
  const std::string& l = (*lines_)[n];
  return !StartsWith(l, "!") || StartsWith(l, "!!S") || StartsWith(l, "!!?");
}

bool Session::MoreToSend(int n) const {
  if (!lines_) return false;
  for (std::size_t i = static_cast<std::size_t>(n); i < lines_->size(); ++i) {
    const std::string& l = (*lines_)[i];
    if (!StartsWith(l, "!") || StartsWith(l, "!!S") || StartsWith(l, "!!?"))
      return true;
  }
  return false;
}

void Session::AfterSend(int n) {
  if (!watch_.empty()) {
    std::string w = watch_;
    watch_.clear();
    ReadFor(n, Until::kSettled, w);
    if (WaitMet(w)) {
      Note(n, '*', "answer holds \"" + w + "\": on to the next queue-pop line");
      skipToPop_ = true;
      waiting_ = false;
      return;
    }
  }
  if (waiting_) {
    ReadFor(n, Until::kText, wait_);
    if (WaitMet(wait_)) {
      waiting_ = false;
      Note(n, '*', "wait for \"" + wait_ + "\" met");
    } else {
      failedWait_ = true;
    }
  }
}

Session::End Session::Wait(int n, char, const std::string& arg) {
  if (waiting_) return StopAtWait(n);
  // On a byte stream the current answer may still be coming: it is read
  // to its end, unless a line to send comes next, after which the wait is
  // checked anyway (and in-process it would be the same).
  if (sent_ && !arg.empty() && !WaitMet(arg) && !SendsNext(n)) {
    ReadFor(n, Until::kSettled, arg);
    if (!WaitMet(arg)) sent_ = false;
  }
  if (arg.empty()) {
    Note(n, '*', "wait for any answer: met");
  } else if (WaitMet(arg)) {
    Note(n, '*', "wait for \"" + arg + "\" met");
  } else {
    wait_ = arg;
    waitLine_ = n;
    waiting_ = true;
    Note(n, '*', "wait for \"" + arg + "\": with the next answer");
  }
  return {};
}

Session::End Session::Capture(int n, char, const std::string& arg) {
  Settle(n);  // what came so far belongs to the capture so far
  capture_ = arg.empty() ? arg : env_.Local(arg);
  Note(n, '*', arg.empty() ? "capture off" : "capture on into " + capture_);
  return {};
}

Session::End Session::Watch(int n, char, const std::string& arg) {
  watch_ = arg;
  Note(n, '*', "watch the next answer for \"" + arg + "\"");
  return {};
}

Session::End Session::Setting(int n, char op, const std::string& arg) {
  Note(n, '*', std::string("setting ") + op + " = " + arg);
  return {};
}

// "!!S" + file sends a file, "!!?" + file + " \Z\r" a message text.
Session::End Session::SendFile(int n, char op, const std::string& arg) {
  std::string file = arg;
  const std::string tail = " \\Z\\r";
  if (op == '?' && file.size() >= tail.size() &&
      file.compare(file.size() - tail.size(), tail.size(), tail) == 0)
    file.erase(file.size() - tail.size());
  file = env_.Local(file);
  std::optional<hauler::DirEntry> e = fs_.FindFirst(file, hauler::kAttrArchive);
  std::optional<std::string> bytes;
  if (e && static_cast<std::size_t>(e->size) > kMaxFileBytes) {
    Problem(n, "file larger than " + std::to_string(kMaxFileBytes) +
                   " bytes, nothing sent: " + file);
    current_.clear();
  } else if (e && (bytes = fs_.ReadBytes(file))) {
    BeforeSending(n);
    Note(n, '>',
         std::string(op == 'S' ? "file " : "text of ") + file + " (" +
             std::to_string(bytes->size()) + " bytes)");
    sent_ = true;
    Receive(n, op == 'S' ? link_.SendNamedFile(hauler::FileNameOf(file), *bytes)
                         : link_.SendText(*bytes));
  } else {
    Note(n, '!', "file not found, nothing sent: " + file);
    current_.clear();
  }
  AfterSend(n);
  if (failedWait_) return WaitFailed(n);
  return {};
}

Session::End Session::Dos(int n, char, const std::string& arg) {
  if (waiting_) return StopAtWait(n);
  Settle(n);  // a queue-pop line runs after its block's answers are in
  Note(n, '*', "DOS " + arg);
  if (!RunDosCommand(fs_, env_, arg, out_)) {
    Note(n, '!', "DOS command failed: " + arg);
    dosFailed_ = true;
  }
  return {};
}

// The call line: the connection to that station, or none when the call
// is no station name or the remote refuses it.
Session::End Session::Connect(int n, const std::string& l) {
  call_ = Trim(l);
  if (!IsStationName(call_)) {
    Note(n, '!', "not a station name, no connection: " + call_);
    return Ends("no connection", kLinkLost);
  }
  Note(n, '>', "connect " + call_);
  Answer a = link_.Connect(call_, mycall_);
  sent_ = true;
  Receive(n, a);
  if (a.hangup) return Ends("the connection was refused", kLinkLost);
  stage_ = kConnecting;
  return {};
}

Session::End Session::Greeting(int n, const std::string& l) {
  ReadFor(n, Until::kText, l);
  if (!l.empty() && !WaitMet(l)) {
    wait_ = l;
    waitLine_ = n;
    return WaitFailed(n);
  }
  Note(n, '*', l.empty() ? "connected" : "connected, \"" + l + "\" came");
  return {};
}

Session::End Session::Send(int n, const std::string& l) {
  BeforeSending(n);
  Note(n, '>', l);
  Answer a = link_.Line(l);
  sent_ = true;
  Receive(n, a);
  AfterSend(n);
  if (failedWait_) return WaitFailed(n);
  if (a.hangup && !a.dropped) {
    Note(n, '*', "connection ended");
    stage_ = kEnded;
  }
  return {};
}

Session::End Session::Line(int n, const std::string& l) {
  if (skipToPop_ && !IsQueuePop(l)) {
    Note(n, '-', "skipped: " + l);
    return {};
  }
  if (StartsWith(l, "!!")) {
    skipToPop_ = false;
    if (stage_ == kConnecting) stage_ = kConnected;
    char op = l.size() > 2 ? l[2] : '\0';
    auto it = Commands().find(op);
    if (it == Commands().end()) {
      Note(n, '!', "unknown terminal line, not run: " + l);
      return {};
    }
    return (this->*it->second)(n, op, l.size() > 3 ? l.substr(3) : "");
  }
  if (StartsWith(l, "!")) {
    mycall_ = l.substr(1);
    Note(n, '*', "own call " + mycall_);
    return {};
  }
  switch (stage_) {
    case kStart:
      return Connect(n, l);
    case kConnecting:
      return Greeting(n, l);
    default:
      return Send(n, l);
  }
}

int Session::Finish(int n) {
  if (waiting_) return StopAtWait(n);
  if (problem_)
    return Ends("ran to its end; something was not stored (the ! lines)",
                kNothingToRun);
  if (dosFailed_)
    return Ends("ran to its end; a DOS command failed", kDosFailed);
  return Ends("ran to its end", kRanToEnd);
}

int Session::Run(const std::vector<std::string>& lines) {
  lines_ = &lines;
  std::vector<std::string> waits;
  for (const std::string& l : lines)
    if (StartsWith(l, "!!1") && l.size() > 3) waits.push_back(l.substr(3));
  link_.AnswersEndWith(waits);
  int n = 0;
  try {
    for (const std::string& l : lines) {
      ++n;
      if (stage_ == kEnded) {
        Note(n, '!', "after the end of the connection, not run: " + l);
        continue;
      }
      if (End end = Line(n, l)) return *end;
      if (!link_.AfterLine(n))
        return Ends("link lost after line " + std::to_string(n), kLinkLost);
      if (dropped_ && stage_ != kEnded) {
        // The other side hung up by itself: the end of the connection when
        // nothing more was to go to it, else a lost link.
        if (MoreToSend(n))
          return Ends("link lost after line " + std::to_string(n) +
                          ": the other side disconnected",
                      kLinkLost);
        Note(n, '*', "connection ended");
        stage_ = kEnded;
      }
    }
    Receive(n, link_.Close(), true);
    if (dropped_ && stage_ != kEnded) Note(n, '*', "connection ended");
  } catch (const LinkLost& e) {
    return Ends("link lost in line " + std::to_string(n) + ": " + e.what(),
                kLinkLost);
  } catch (const TransferFailed& e) {
    return Ends(
        "transfer failed in line " + std::to_string(n) + ": " + e.what(),
        kTransferFailed);
  }
  return Finish(n);
}

}  // namespace

int RunDoFile(const DosFs& fs, const TerminalEnv& env, Link& link,
              const std::vector<std::string>& lines, std::ostream& out) {
  Session s(fs, env, link, out);
  return s.Run(lines);
}

}  // namespace kxsim
