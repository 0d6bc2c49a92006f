// SPDX-License-Identifier: GPL-2.0-or-later
// kxsim: a stand-in for the terminal KX and for the remote stations it
// works with. It runs the do-files and the timetable HAULER writes against
// a world of simulated remote stations, so files really move.
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "standin/agw_serve.h"
#include "standin/net.h"
#include "standin/schedule.h"
#include "standin/text.h"
#include "util/text.h"
#include "util/version.h"

namespace {

// Reads the command line, checks it against the environment and starts one command. ParseOptions
// fills Options with the help of the kOptions table and leaves the command and its argument in
// words; main looks the command up in kCommands, checks what it needs, builds the Runner and hands
// both to the command's function in a Context. Values with a checker in kOptions are checked while
// parsing, so the commands use them without testing again. Mistakes in usage end through Usage,
// whose exit code is passed back up to main.
const char kUsageText[] =
    "usage: kxsim [OPTIONS] do CALL\n"
    "       kxsim [OPTIONS] at HH:MM\n"
    "       kxsim [OPTIONS] day [--from HH:MM] [--until HH:MM]\n"
    "       kxsim [OPTIONS] serve --listen 127.0.0.1:PORT [--idle SECONDS]\n"
    "       kxsim [OPTIONS] serve --agw HOST:PORT [--idle SECONDS]\n"
    "options: --world DIR (or KXSIM_WORLD), --date YYYY-MM-DD,\n"
    "         --time HH:MM (do), --real-clock, --connect 127.0.0.1:PORT,\n"
    "         --agw HOST:PORT (over the air, through a TNC's AGW interface),\n"
    "         --timeout SECONDS (default 10), --session SECONDS (default 600)\n"
    "environment: KXDIR, REMDIR, HAULERDIR, HAULER_DRIVE_<X> as for hauler\n";

using kxsim::Visible;

// Returns the exit code so that a caller can print and leave in one statement, as in "return
// Usage(...)".
int Usage(const std::string& why) {
  std::cerr << "kxsim: " << Visible(why) << "\n" << kUsageText;
  return kxsim::kUsage;
}

// Takes exactly five characters, so "7:45" is refused and "07:45" gives 7 * 60 + 45 = 465. The
// digits are checked first, which keeps std::stoi from throwing. On failure minute keeps its
// value; the callers rely on that for their defaults.
bool ParseMinute(const std::string& t, int& minute) {
  if (t.size() != 5 || t[2] != ':') return false;
  for (int i : {0, 1, 3, 4})
    if (t[i] < '0' || t[i] > '9') return false;
  int h = std::stoi(t.substr(0, 2)), m = std::stoi(t.substr(3, 2));
  if (h > 23 || m > 59) return false;
  minute = h * 60 + m;
  return true;
}

// Gives ParseMinute the signature that OptionSpec::valid asks for.
bool ValidMinute(const std::string& t) {
  int m = 0;
  return ParseMinute(t, m);
}

// A day of the calendar, YYYY-MM-DD.
bool ValidDate(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(5, 2)),
      day = std::stoi(d.substr(8, 2));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The year 2000 is a leap year (divisible by 400), 2100 is not (divisible by 100 only), so its
  // February ends at 28.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // 1980 is the first year a DOS date can hold. The month has to be in range before it is used as
  // an index into kDays below.
  if (y < 1980 || m < 1 || m > 12 || day < 1) return false;
  return day <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// HOST:PORT of a TNC's AGW interface (a name, an IPv4 address, or an IPv6
// one in brackets).
bool ValidHostPort(const std::string& a) {
  // The last colon divides host and port, since an IPv6 address has colons of its own. The tests
  // below refuse an empty host, an empty port and a port of more than five characters.
  std::size_t colon = a.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == a.size() ||
      colon + 6 < a.size())
    return false;
  std::optional<std::int32_t> port =
      hauler::ReadNumber(a.substr(colon + 1), hauler::kDigits);
  if (!port || *port < 1 || *port > 65535) return false;
  // The cast matters where char is signed: without it bytes from 0x80 up would be negative and be
  // refused as if they were control characters.
  for (char c : a.substr(0, colon))
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@')
      return false;
  return true;
}

// The date in local time, used by main when no --date is given.
std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// An unset variable and an empty one look the same to the caller: both give an empty string.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// An empty text means that the option was not given. An idle of 0 means that the server on a
// loopback address does not end by itself; the option cannot set 0, as it takes numbers from 1.
struct Options {
  std::string world, date, time, connect, listen, from, until, agw;
  int idle = 0, timeout = 10, session = 600;
  bool realClock = false;
  std::vector<std::string> words;  // the command and its arguments
};

// An option: a text (checked by valid when given), a number of seconds,
// or a flag.
struct OptionSpec {
  const char* name;
  const char* shape;  // how its value is written
  // A row sets exactly one of text, seconds and flag; ParseOptions tests flag, then seconds, and
  // otherwise writes through text without a null test.
  std::string Options::*text = nullptr;
  bool (*valid)(const std::string&) = nullptr;
  const char* invalid = "";  // what a value that fails valid is not
  int Options::*seconds = nullptr;
  bool Options::*flag = nullptr;
};

const OptionSpec kOptions[] = {
    {"--world", "DIR", &Options::world},
    {"--date", "YYYY-MM-DD", &Options::date, ValidDate, "a date"},
    {"--time", "HH:MM", &Options::time, ValidMinute, "a time of day"},
    {"--from", "HH:MM", &Options::from, ValidMinute, "a time of day"},
    {"--until", "HH:MM", &Options::until, ValidMinute, "a time of day"},
    {"--connect", "127.0.0.1:PORT", &Options::connect, kxsim::IsLoopbackAddress,
     "a loopback address"},
    {"--listen", "127.0.0.1:PORT", &Options::listen, kxsim::IsLoopbackAddress,
     "a loopback address"},
    {"--agw", "HOST:PORT", &Options::agw, ValidHostPort, "a host and a port"},
    {"--idle", "SECONDS", nullptr, nullptr, "", &Options::idle},
    {"--timeout", "SECONDS", nullptr, nullptr, "", &Options::timeout},
    {"--session", "SECONDS", nullptr, nullptr, "", &Options::session},
    {"--real-clock", "", nullptr, nullptr, "", nullptr, &Options::realClock},
};

// Seven days are 604800 seconds. As milliseconds that is 604800000, which still fits the 32-bit
// int the times are multiplied in.
constexpr int kMaxSeconds = 7 * 24 * 3600;

// Reads the command line into o; returns an exit code when it ends there.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  // Options and command words may be mixed in any order; whatever does not start with "--" is kept
  // as a word, in sequence.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::cout << kUsageText
                << "see kxsim(1) and the README for the world and the lines\n";
      return 0;
    }
    if (a == "--version") {
      std::cout << "kxsim " << hauler::kVersion << "\n";
      return 0;
    }
    if (!kxsim::StartsWith(a, "--")) {
      o.words.push_back(a);
      continue;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : kOptions)
      if (a == s.name) spec = &s;
    if (!spec) return Usage("unknown option " + a);
    // A flag is settled before a value is looked for, so it does not swallow the next argument.
    if (spec->flag) {
      o.*spec->flag = true;
      continue;
    }
    std::string form = a + " " + spec->shape;
    if (i + 1 >= argc) return Usage(a + " needs a value: " + form);
    // The next argument is the value even if it starts with "--". When an option is repeated, the
    // last value stays.
    std::string v = argv[++i];
    if (spec->seconds) {
      std::optional<std::int32_t> n = hauler::ReadNumber(v, hauler::kDigits);
      if (!n || *n < 1 || *n > kMaxSeconds)
        return Usage(a + " " + v + " is not a number of seconds from 1 to " +
                     std::to_string(kMaxSeconds));
      o.*spec->seconds = *n;
      continue;
    }
    if (spec->valid && !spec->valid(v))
      return Usage(a + " " + v + " is not " + spec->invalid + ": " + form);
    o.*spec->text = v;
  }
  return std::nullopt;
}

// What a command needs to run.
struct Context {
  const Options& o;
  kxsim::Runner& r;
};

int RunDo(Context& c) {
  const std::string& call = c.o.words[1];
  if (!kxsim::IsStationName(call))
    return Usage("not a station name (1 to 8 characters of a DOS name): " +
                 call);
  // Noon stands in when only --date is given. The result of ParseMinute can be ignored, as --time
  // has passed ValidMinute already.
  int minute = 12 * 60;
  if (!c.o.time.empty()) ParseMinute(c.o.time, minute);
  // With neither option simTime is left as it was, and UsesSimulatedTime does not ask for faketime
  // either. The two conditions have to agree.
  if (!c.o.date.empty() || !c.o.time.empty())
    c.r.env.simTime = c.r.date + " " + hauler::TwoDigitText(minute / 60) + ":" +
                      hauler::TwoDigitText(minute % 60) + ":00";
  return kxsim::RunStation(c.r, call);
}

int RunAt(Context& c) {
  int minute = 0;
  // The time is a command word here, not an option, so no checker has seen it yet.
  if (!ParseMinute(c.o.words[1], minute))
    return Usage("at " + c.o.words[1] + " is not a time of day: at HH:MM");
  return kxsim::RunMinute(c.r, minute);
}

int RunDayCommand(Context& c) {
  // Without limits the bounds lie just outside the day's minutes 0 to 1439, so that they cut off
  // none of them.
  int after = -1, before = 24 * 60;
  if (!c.o.from.empty()) ParseMinute(c.o.from, after);
  if (!c.o.until.empty()) ParseMinute(c.o.until, before);
  return kxsim::RunDay(c.r, after, before);
}

int RunServe(Context& c) {
  if (!c.o.agw.empty() && !c.o.listen.empty())
    return Usage("serve takes --listen or --agw, not both");
  // ServeAgw is given seconds as they were typed, while ServeOptions below holds milliseconds.
  if (!c.o.agw.empty())
    return kxsim::ServeAgw(c.r.fs, c.r.world, c.r.env.haulerDir, c.o.agw,
                           c.o.idle, c.o.timeout, std::cout);
  if (c.o.listen.empty())
    return Usage("serve needs --listen 127.0.0.1:PORT or --agw HOST:PORT");
  kxsim::ServeOptions so;
  so.idleMs = c.o.idle * 1000;
  so.times = c.r.times;
  return kxsim::Serve(c.r.fs, c.r.world, c.r.env.haulerDir, c.o.listen, so,
                      std::cout);
}

// args counts the words after the command's name. Since main compares it exactly, a run function
// may use words[1] when args is 1.
struct CommandSpec {
  const char* name;
  std::size_t args;
  const char* shape;
  bool servesWorld;  // needs the world even with --connect
  int (*run)(Context&);
};

const CommandSpec kCommands[] = {
    {"do", 1, "do CALL", false, RunDo},
    {"at", 1, "at HH:MM", false, RunAt},
    {"day", 0, "day", false, RunDayCommand},
    {"serve", 0, "serve --listen 127.0.0.1:PORT | --agw HOST:PORT", true,
     RunServe},
};

// Whether the command runs programs at a simulated time.
bool UsesSimulatedTime(const std::string& cmd, const Options& o) {
  if (cmd == "at" || cmd == "day") return true;
  return cmd == "do" && (!o.date.empty() || !o.time.empty());
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // A value here is an exit code: 0 after the help or the version, the usage code after a mistake.
  // Without one the parsing went through.
  if (std::optional<int> end = ParseOptions(argc, argv, o)) return *end;
  if (o.words.empty()) return Usage("no command");
  const CommandSpec* cmd = nullptr;
  for (const CommandSpec& c : kCommands)
    if (o.words[0] == c.name) cmd = &c;
  if (!cmd) return Usage("unknown command " + o.words[0]);
  if (o.words.size() != cmd->args + 1)
    return Usage(std::string(cmd->name) + " takes " +
                 (cmd->args ? "one argument" : "no argument") + ": " +
                 cmd->shape);
  // Tested before anything runs, so a missing faketime does not stop a day halfway.
  if (UsesSimulatedTime(cmd->name, o) && !o.realClock &&
      !kxsim::OnPath("faketime"))
    return Usage(
        "faketime not found: it runs the programs at the simulated time; "
        "install the package faketime, or give --real-clock to run them on "
        "the real clock");

  hauler::DosFs fs(hauler::DosFs::DrivesFromEnvironment());
  kxsim::TerminalEnv te;
  if (Env("KXDIR").empty() || Env("REMDIR").empty())
    return Usage("KXDIR and REMDIR must be set");
  te.kxDir = hauler::NormaliseDir(Env("KXDIR"));
  te.remDir = hauler::NormaliseDir(Env("REMDIR"));
  te.haulerDir = hauler::NormaliseDir(
      Env("HAULERDIR").empty() ? Env("KXDIR") : Env("HAULERDIR"));
  te.realClock = o.realClock;
  std::string world = o.world.empty() ? Env("KXSIM_WORLD") : o.world;
  if (!o.connect.empty() && !o.agw.empty())
    return Usage("--connect and --agw are two links: give one");
  // With a link the world belongs to the other end, so do, at and day can go without one. The
  // serve command answers from the world itself and needs it in any case.
  if (((o.connect.empty() && o.agw.empty()) || cmd->servesWorld) &&
      world.empty())
    return Usage("no world: --world DIR or KXSIM_WORLD");
  // A relative folder is taken from PWD; if that is unset the path stays relative.
  if (!world.empty() && world[0] != '/' && !Env("PWD").empty())
    world = Env("PWD") + "/" + world;
  if (!world.empty() && !hauler::DirExists(fs, world))
    return Usage("world folder not found: " + world);

  // The members are set by position, so this list must follow the order in which Runner declares
  // them.
  kxsim::Runner r{fs,        te,   world,
                  o.connect, {},   o.date.empty() ? Today() : o.date,
                  std::cout, o.agw};
  r.times.frameMs = o.timeout * 1000;
  r.times.sessionMs = o.session * 1000;
  Context c{o, r};
  try {
    return cmd->run(c);
  } catch (const hauler::IoError& e) {
    // Flushed first so that the transcript so far comes out ahead of the error message.
    std::cout.flush();
    std::cerr << "kxsim: " << Visible(e.what()) << " (" << Visible(e.path())
              << ")\n";
    return kxsim::kNothingToRun;
  }
}
