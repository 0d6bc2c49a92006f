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
#include "standin/net.h"
#include "standin/schedule.h"
#include "util/text.h"
#include "util/version.h"

namespace {

const char kUsageText[] =
    "usage: kxsim [OPTIONS] do CALL\n"
    "       kxsim [OPTIONS] at HH:MM\n"
    "       kxsim [OPTIONS] day [--from HH:MM] [--until HH:MM]\n"
    "       kxsim [OPTIONS] serve --listen 127.0.0.1:PORT [--idle SECONDS]\n"
    "options: --world DIR (or KXSIM_WORLD), --date YYYY-MM-DD,\n"
    "         --time HH:MM (do), --connect 127.0.0.1:PORT,\n"
    "         --timeout SECONDS (default 10)\n"
    "environment: KXDIR, REMDIR, HAULERDIR, HAULER_DRIVE_<X> as for hauler\n";

int Usage(const std::string& why) {
  std::cerr << "kxsim: " << why << "\n" << kUsageText;
  return kxsim::kUsage;
}

bool ParseMinute(const std::string& t, int& minute) {
  if (t.size() != 5 || t[2] != ':') return false;
  for (int i : {0, 1, 3, 4})
    if (t[i] < '0' || t[i] > '9') return false;
  int h = std::stoi(t.substr(0, 2)), m = std::stoi(t.substr(3, 2));
  if (h > 23 || m > 59) return false;
  minute = h * 60 + m;
  return true;
}

bool ValidDate(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--help") {
    std::cout << kUsageText
              << "see kxsim(1) and the README for the world and the lines\n";
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--version") {
    std::cout << "kxsim " << hauler::kVersion << "\n";
    return 0;
  }
  std::vector<std::string> pos;
  std::string world, date, time, connect, listen, from, until;
  int idle = 0, timeout = 10;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string n;
    if (a == "--world") {
      if (!value(world)) return Usage("--world needs a folder");
    } else if (a == "--date") {
      if (!value(date) || !ValidDate(date)) return Usage("--date YYYY-MM-DD");
    } else if (a == "--time") {
      if (!value(time)) return Usage("--time HH:MM");
    } else if (a == "--from") {
      if (!value(from)) return Usage("--from HH:MM");
    } else if (a == "--until") {
      if (!value(until)) return Usage("--until HH:MM");
    } else if (a == "--connect") {
      if (!value(connect)) return Usage("--connect 127.0.0.1:PORT");
    } else if (a == "--listen") {
      if (!value(listen)) return Usage("--listen 127.0.0.1:PORT");
    } else if (a == "--idle" || a == "--timeout") {
      if (!value(n) || hauler::TextToNumber(n) <= 0)
        return Usage(a + " needs a number of seconds");
      (a == "--idle" ? idle : timeout) = hauler::TextToNumber(n);
    } else if (a == "-h" || a == "--help") {
      std::cout << kUsageText;
      return 0;
    } else if (a.rfind("--", 0) == 0) {
      return Usage("unknown option " + a);
    } else {
      pos.push_back(a);
    }
  }
  if (pos.empty()) return Usage("no command");
  if (world.empty() && std::getenv("KXSIM_WORLD"))
    world = std::getenv("KXSIM_WORLD");
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
  };
  hauler::DosFs fs(hauler::DosFs::DrivesFromEnvironment());
  kxsim::TerminalEnv te;
  if (env("KXDIR").empty() || env("REMDIR").empty())
    return Usage("KXDIR and REMDIR must be set");
  te.kxDir = hauler::NormaliseDir(env("KXDIR"));
  te.remDir = hauler::NormaliseDir(env("REMDIR"));
  te.haulerDir = hauler::NormaliseDir(
      env("HAULERDIR").empty() ? env("KXDIR") : env("HAULERDIR"));
  const std::string& cmd = pos[0];
  bool needWorld = connect.empty() || cmd == "serve";
  if (needWorld && world.empty())
    return Usage("no world: --world DIR or KXSIM_WORLD");
  if (!world.empty() && world[0] != '/') {
    const char* pwd = std::getenv("PWD");
    if (pwd) world = std::string(pwd) + "/" + world;
  }
  if (!world.empty() && !hauler::DirExists(fs, world))
    return Usage("world folder not found: " + world);
  std::string day = date.empty() ? Today() : date;
  kxsim::Runner r{fs, te, world, connect, timeout, day, std::cout};
  try {
    if (cmd == "do" && pos.size() == 2) {
      int minute = 12 * 60;
      if (!time.empty() && !ParseMinute(time, minute))
        return Usage("--time HH:MM");
      if (!date.empty() || !time.empty())
        r.env.simTime = day + " " + hauler::TwoDigitText(minute / 60) + ":" +
                        hauler::TwoDigitText(minute % 60) + ":00";
      return kxsim::RunStation(r, pos[1]);
    }
    if (cmd == "at" && pos.size() == 2) {
      int minute = 0;
      if (!ParseMinute(pos[1], minute)) return Usage("at HH:MM");
      return kxsim::RunMinute(r, minute);
    }
    if (cmd == "day" && pos.size() == 1) {
      int after = -1, before = 24 * 60;
      if (!from.empty() && !ParseMinute(from, after))
        return Usage("--from HH:MM");
      if (!until.empty() && !ParseMinute(until, before))
        return Usage("--until HH:MM");
      return kxsim::RunDay(r, after, before);
    }
    if (cmd == "serve" && pos.size() == 1) {
      if (listen.empty()) return Usage("serve needs --listen 127.0.0.1:PORT");
      return kxsim::Serve(fs, world, te.haulerDir, listen, idle, timeout,
                          std::cout);
    }
  } catch (const hauler::IoError& e) {
    std::cout.flush();
    std::cerr << "kxsim: " << e.what() << " (" << e.path() << ")\n";
    return kxsim::kNothingToRun;
  }
  return Usage("unknown command line");
}
