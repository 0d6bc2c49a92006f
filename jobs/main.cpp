// SPDX-License-Identifier: GPL-2.0-or-later
// hauler-jobs: entry point. Reads the environment as hauler does, builds a
// context over a headless console and runs the listing or the removal.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "jobs/jobs.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/file_lock.h"
#include "platform/process.h"
#include "profiles/config_error.h"
#include "profiles/context.h"
#include "profiles/home_dirs.h"
#include "profiles/station_lock.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/headless.h"
#include "util/text.h"
#include "util/version.h"

namespace {

using namespace hauler;

const char* const kUsage =
    "usage: hauler-jobs [--json] [list [CALL...]]\n"
    "       hauler-jobs [--json] check [CALL...]\n"
    "       hauler-jobs add CALL read N SIZE\n"
    "       hauler-jobs add CALL download PATH SIZE\n"
    "       hauler-jobs add CALL send FILE DIR [--delete]\n"
    "       hauler-jobs add CALL command TEXT [FILE]\n"
    "       hauler-jobs rm [--with-dofile] CALL N\n"
    "       hauler-jobs --help | --version\n"
    "\n"
    "Lists every station's uploads and queued jobs with what the next pass\n"
    "(hauler C) will do with each, and the catalogue, do-file and message\n"
    "state; checks the environment and the profiles (check); queues a job as\n"
    "the menu does (add); or removes job N of CALL's queue (rm). Reads\n"
    "KXDIR, REMDIR, HAULERDIR, HAULER_DRIVE_<X>, HAULER_LOG and\n"
    "HAULER_LOCK_WAIT as hauler does.\n"
    "\n"
    "Exit codes: 0 done (check: nothing found), 1 check: warnings, 64 a wrong\n"
    "command line, 65 add: a job that cannot be queued, 66 no such station,\n"
    "job or file, 74 a file could not be read or written, 75 another program\n"
    "held the station's lock too long, 78 a directory variable, a profile or\n"
    "HAULER_LOCK_WAIT is wrong (check: errors). See hauler-jobs(1).\n";

int Usage(const std::string& what) {
  std::cerr << "hauler-jobs: " << what << "\n" << kUsage;
  return jobs::kExitUsage;
}

// NO_COLOR counts as soon as it is set, even to an empty text. Otherwise colour needs a terminal
// on standard output, so output sent to a pipe or file stays plain.
bool ColourWanted() {
  if (std::getenv("NO_COLOR")) return false;
  const char* term = std::getenv("TERM");
  if (term && std::string(term) == "dumb") return false;
  return isatty(STDOUT_FILENO);
}

// Text of the station layer for the terminal: each line in UTF-8, its
// line end kept (CP437 has a glyph for the LF byte too).
std::string LinesToUtf8(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out += Cp437ToUtf8(text.substr(start, end - start));
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false, withDoFile = false, deleteAfter = false, options = true;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (options && (a == "--help" || a == "-h")) {
      std::cout << kUsage;
      return 0;
    }
    if (options && a == "--version") {
      std::cout << "hauler-jobs " << kVersion << "\n";
      return 0;
    }
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--json") {
      json = true;
    } else if (options && a == "--with-dofile") {
      withDoFile = true;
    } else if (options && a == "--delete") {
      deleteAfter = true;
    } else if (options && a.starts_with("-") && a.size() > 1) {
      return Usage("unknown option " + a);
    } else {
      words.push_back(a);
    }
  }
  const std::string command = words.empty() ? "list" : words[0];
  if (command != "list" && command != "rm" && command != "check" &&
      command != "add")
    return Usage("unknown command " + command);
  if (command == "rm" && words.size() != 3)
    return Usage("rm takes a call and a job number");
  if (command == "rm" && !ReadNumber(words[2], kDigits))
    return Usage("rm: the job number " + words[2] + " is not a number");
  if (command == "add" && words.size() < 3)
    return Usage("add takes a call, a kind of job and its arguments");
  if (json && (command == "rm" || command == "add"))
    return Usage("--json is for list and check");
  if (withDoFile && command != "rm") return Usage("--with-dofile is for rm");
  if (deleteAfter && command != "add") return Usage("--delete is for add send");

  DosFs fs(DosFs::DrivesFromEnvironment());
  Process proc = Process::FromMain(argc, argv, fs);
  // The do-file lines a plan holds call hauler back under its own path,
  // which lies beside this program.
  const std::size_t slash = proc.ownPath.find_last_of("\\/");
  proc.ownPath =
      (slash == std::string::npos ? std::string()
                                  : proc.ownPath.substr(0, slash + 1)) +
      "hauler";
  SystemClock clock;
  Console con(std::make_unique<HeadlessBackend>(std::vector<ScriptToken>{}));
  Context ctx(con, fs, clock, proc);
  ctx.runMode = RunMode::kCheck;
  ctx.startDir = fs.CurrentDir();
  ctx.sayWaiting = [](const std::string& text) {
    std::cerr << "hauler-jobs: " << text << std::endl;
  };
  const std::vector<std::string> rest(
      words.empty() ? words.end() : words.begin() + 1, words.end());

  try {
    // The three directories as hauler reads them.
    const HomeDirsReading home = ReadHomeDirsOf(ctx.proc, ctx.fs);
    ctx.home = home.dirs;
    if (command == "check") {
      // The check shows what is wrong with the directories itself.
      const jobs::Outcome o = jobs::RunCheck(ctx, rest, json, home.ok());
      std::cout << o.out;
      std::cerr << LinesToUtf8(o.error);
      return o.code;
    }
    if (!home.ok()) {
      std::cerr << "hauler-jobs: " << HomeDirsFaultText(ctx.fs, home) << "\n";
      return kExitConfig;
    }
    if (const std::string e = ReadLockWait(ctx); !e.empty()) {
      std::cerr << "hauler-jobs: " << e << "\n";
      return kExitConfig;
    }
    if (command == "rm" || command == "add") {
      const jobs::Outcome o =
          command == "rm" ? jobs::RemoveJob(ctx, rest[0], rest[1], withDoFile)
                          : jobs::AddJob(ctx, rest, deleteAfter);
      std::cout << LinesToUtf8(o.out);
      if (!o.error.empty()) std::cerr << LinesToUtf8(o.error) << "\n";
      return o.code;
    }
    const auto stations = jobs::Survey(ctx, rest);
    int code = 0;
    for (const std::string& c : rest) {
      bool found = false;
      for (const auto& st : stations) found = found || st.call == UpperText(c);
      if (found) continue;
      std::cerr << LinesToUtf8("hauler-jobs: no station " + UpperText(c) +
                               " in HAULERDIR " + ctx.home.haulerDir + " (no " +
                               UpperText(c) + ".KXM)")
                << "\n";
      code = jobs::kExitNoInput;
    }
    if (code != 0) return code;
    std::cout << (json ? jobs::FormatJson(ctx, stations)
                       : jobs::FormatPlain(ctx, stations, ColourWanted()));
    return 0;
  } catch (const LockTimeout& e) {
    std::cerr << "hauler-jobs: " << e.what() << "\n";
    return kExitLockTimeout;
  } catch (const IoError& e) {
    // The text names the DOS path; the host path shows where that is, as
    // hauler's own error line does.
    std::string text = "hauler-jobs: " + std::string(e.what());
    const auto host = fs.ToHost(e.path());
    const std::string where = host ? *host : e.path();
    if (where != e.path() ||
        std::string(e.what()).find(e.path()) == std::string::npos)
      text += " (" + where + ")";
    std::cerr << LinesToUtf8(text) << "\n";
    return jobs::kExitIoError;
  } catch (const std::exception& e) {
    std::cerr << "hauler-jobs: " << e.what() << "\n";
    return jobs::kExitIoError;
  }
}
