// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/terminal.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iomanip>

#include "util/text.h"

namespace kxsim {

using hauler::DosFs;
using hauler::UpperText;

Remote& InProcessLink::R() {
  if (!remote_) throw LinkLost("not connected");
  return *remote_;
}

Answer InProcessLink::Connect(const std::string& call,
                              const std::string& mycall) {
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

namespace {

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

void SplitWord(const std::string& text, std::string& word, std::string& rest) {
  std::string t = Trim(text);
  std::size_t p = t.find(' ');
  word = t.substr(0, p);
  rest = p == std::string::npos ? std::string() : Trim(t.substr(p + 1));
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : text) {
    if (c == ' ') {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

// Writes bytes to path through a temporary sibling.
void WriteWhole(const DosFs& fs, const std::string& path,
                const std::string& bytes) {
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
  if (line.rfind("!!D", 0) != 0) return false;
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
  return last.empty() ? "(nothing)" : "\"" + last + "\"";
}

}  // namespace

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
    execvp(p[0], p.data());
    if (!simTime.empty()) execv(host.c_str(), p.data() + 2);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

bool RunDosCommand(const DosFs& fs, const TerminalEnv& env,
                   const std::string& command, std::ostream& out) {
  std::string word, rest;
  SplitWord(command, word, rest);
  std::string w = UpperText(word);
  try {
    if (w == "DEL") {
      if (!fs.FileExists(rest)) {
        out << "       File not found: " << rest << "\n";
        return false;
      }
      fs.Delete(rest);
      return true;
    }
    if (w == "COPY") {
      std::vector<std::string> a = Words(rest);
      std::optional<std::string> bytes;
      if (a.size() == 2 && fs.FileExists(a[0])) bytes = fs.ReadBytes(a[0]);
      if (!bytes) {
        out << "       File not found: " << (a.empty() ? "" : a[0]) << "\n";
        return false;
      }
      WriteWhole(fs, a[1], *bytes);
      return true;
    }
    if (w == "IF") {
      std::string exist, tail, file, cmd;
      SplitWord(rest, exist, tail);
      SplitWord(tail, file, cmd);
      if (UpperText(exist) != "EXIST" || cmd.empty()) {
        out << "       Syntax error\n";
        return false;
      }
      if (!fs.FileExists(file)) return true;
      return RunDosCommand(fs, env, cmd, out);
    }
    std::optional<std::string> host = fs.ToHost(word);
    if (!host || !fs.FileExists(word)) {
      out << "       Bad command or file name: " << word << "\n";
      return false;
    }
    out.flush();
    int rc = RunProgram(*host, Words(rest), env.simTime);
    if (rc != 0)
      out << "       " << word << " ended with exit code " << rc << "\n";
    return rc == 0;
  } catch (const hauler::IoError& e) {
    out << "       " << e.what() << "\n";
    return false;
  }
}

namespace {

class Session {
 public:
  Session(const DosFs& fs, const TerminalEnv& env, Link& link,
          std::ostream& out)
      : fs_(fs), env_(env), link_(link), out_(out) {}
  int Run(const std::vector<std::string>& lines);

 private:
  void Note(int n, char kind, const std::string& text) {
    out_ << std::setw(4) << n << ' ' << kind << ' ' << text << "\n";
  }
  void Receive(int n, const Answer& a);
  bool WaitMet(const std::string& text) const {
    return current_.find(text) != std::string::npos;
  }
  int StopAtWait(int n) {
    out_ << "=== " << call_ << ": stopped at the wait for \"" << wait_
         << "\" in line " << waitLine_ << " (checked in line " << n
         << "); came instead: " << LastLine(current_) << "\n";
    return kStoppedAtWait;
  }
  void AfterSend(int n);

  const DosFs& fs_;
  const TerminalEnv& env_;
  Link& link_;
  std::ostream& out_;
  std::string call_ = "?", mycall_;
  std::string current_;  // what came since the last line sent
  std::string wait_;     // a wait not met yet: checked after the next send
  int waitLine_ = 0;
  bool waiting_ = false, failedWait_ = false;
  std::string watch_;
  std::string capture_;
  bool skipToPop_ = false;
};

void Session::Receive(int n, const Answer& a) {
  current_ = a.text;
  std::string line;
  for (char c : a.text) {
    if (c == '\r') continue;
    if (c == '\n') {
      Note(n, '<', line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) Note(n, '<', line);
  if (!capture_.empty() && !a.text.empty()) {
    try {
      hauler::TextWriter w = fs_.Append(capture_);
      w.Write(a.text);
      w.Close();
    } catch (const hauler::IoError& e) {
      Note(n, '!', std::string("capture: ") + e.what());
    }
  }
  for (const Delivery& d : a.files) {
    std::string target = env_.remDir + d.name;
    if (!hauler::IsValidDosName(d.name)) {
      Note(n, '!', "received file with a bad name refused: " + d.name);
      continue;
    }
    WriteWhole(fs_, target, d.bytes);
    Note(n, '*',
         "received " + target + " (" + std::to_string(d.bytes.size()) +
             " bytes)");
  }
}

void Session::AfterSend(int n) {
  if (!watch_.empty()) {
    std::string w = watch_;
    watch_.clear();
    if (WaitMet(w)) {
      Note(n, '*', "answer holds \"" + w + "\": on to the next queue-pop line");
      skipToPop_ = true;
      waiting_ = false;
      return;
    }
  }
  if (waiting_) {
    if (WaitMet(wait_)) {
      waiting_ = false;
      Note(n, '*', "wait for \"" + wait_ + "\" met");
    } else {
      failedWait_ = true;
    }
  }
}

int Session::Run(const std::vector<std::string>& lines) {
  enum { kStart, kConnecting, kConnected, kEnded } stage = kStart;
  bool dosFailed = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    int n = static_cast<int>(i) + 1;
    if (stage == kEnded) {
      Note(n, '!', "after the end of the connection, not run: " + l);
      continue;
    }
    bool bang2 = l.rfind("!!", 0) == 0;
    if (skipToPop_ && !IsQueuePop(l)) {
      Note(n, '-', "skipped: " + l);
    } else if (bang2) {
      skipToPop_ = false;
      if (stage == kConnecting) stage = kConnected;
      char op = l.size() > 2 ? l[2] : '\0';
      std::string arg = l.size() > 3 ? l.substr(3) : std::string();
      switch (op) {
        case '1':
          if (waiting_) return StopAtWait(n);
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
          break;
        case '2':
          capture_ = arg;
          Note(n, '*', arg.empty() ? "capture off" : "capture on into " + arg);
          break;
        case 'M':
          watch_ = arg;
          Note(n, '*', "watch the next answer for \"" + arg + "\"");
          break;
        case 'N':
        case 'Y':
          Note(n, '*', std::string("setting ") + op + " = " + arg);
          break;
        case 'S':
        case '?': {
          std::string file = arg;
          const std::string tail = " \\Z\\r";
          if (op == '?' && file.size() >= tail.size() &&
              file.compare(file.size() - tail.size(), tail.size(), tail) == 0)
            file.erase(file.size() - tail.size());
          std::optional<std::string> bytes;
          if (fs_.FileExists(file)) bytes = fs_.ReadBytes(file);
          if (!bytes) {
            Note(n, '!', "file not found, nothing sent: " + file);
            current_.clear();
          } else {
            Note(n, '>',
                 std::string(op == 'S' ? "file " : "text of ") + file + " (" +
                     std::to_string(bytes->size()) + " bytes)");
            Receive(
                n, op == 'S' ? link_.SendFile(*bytes) : link_.SendText(*bytes));
          }
          AfterSend(n);
          if (failedWait_) return StopAtWait(n);
          break;
        }
        case 'D': {
          if (waiting_) return StopAtWait(n);
          Note(n, '*', "DOS " + arg);
          if (!RunDosCommand(fs_, env_, arg, out_)) {
            Note(n, '!', "DOS command failed: " + arg);
            dosFailed = true;
          }
          break;
        }
        default:
          Note(n, '!', "unknown terminal line, not run: " + l);
      }
    } else if (!l.empty() && l[0] == '!') {
      mycall_ = l.substr(1);
      Note(n, '*', "own call " + mycall_);
    } else if (stage == kStart) {
      call_ = Trim(l);
      Note(n, '>', "connect " + call_);
      Receive(n, link_.Connect(call_, mycall_));
      stage = kConnecting;
    } else if (stage == kConnecting) {
      if (l.empty() || WaitMet(l)) {
        Note(n, '*', l.empty() ? "connected" : "connected, \"" + l + "\" came");
      } else {
        wait_ = l;
        waitLine_ = n;
        return StopAtWait(n);
      }
    } else {
      Note(n, '>', l);
      Answer a = link_.Line(l);
      Receive(n, a);
      AfterSend(n);
      if (failedWait_) return StopAtWait(n);
      if (a.hangup) {
        Note(n, '*', "connection ended");
        stage = kEnded;
      }
    }
    if (!link_.AfterLine(n)) {
      out_ << "=== " << call_ << ": link lost after line " << n << "\n";
      return kLinkLost;
    }
  }
  if (waiting_) return StopAtWait(static_cast<int>(lines.size()));
  if (dosFailed) {
    out_ << "=== " << call_ << ": ran to its end; a DOS command failed\n";
    return kDosFailed;
  }
  out_ << "=== " << call_ << ": ran to its end\n";
  return kRanToEnd;
}

}  // namespace

int RunDoFile(const DosFs& fs, const TerminalEnv& env, Link& link,
              const std::vector<std::string>& lines, std::ostream& out) {
  Session s(fs, env, link, out);
  try {
    return s.Run(lines);
  } catch (const LinkLost& e) {
    out << "=== link lost: " << e.what() << "\n";
    return kLinkLost;
  }
}

}  // namespace kxsim
