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
#include "profiles/context.h"
#include "profiles/home_dirs.h"
#include "profiles/station_lock.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/headless.h"
#include "util/version.h"

namespace {

using namespace hauler;

constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;
constexpr int kExitEnvironment = 3;
constexpr int kExitFile = 4;

const char* const kUsage =
    "usage: hauler-jobs [--json] [list [CALL...]]\n"
    "       hauler-jobs rm [--with-dofile] CALL N\n"
    "       hauler-jobs --help | --version\n"
    "\n"
    "Lists every station's uploads and queued jobs with what the next pass\n"
    "(hauler C) will do with each, and the catalogue, do-file and message\n"
    "state; or removes job N of CALL's queue. Reads KXDIR, REMDIR, HAULERDIR,\n"
    "HAULER_DRIVE_<X> and HAULER_LOCK_WAIT as hauler does; exit 75 when\n"
    "another program held the station's lock too long. See hauler-jobs(1).\n";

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
  bool json = false, withDoFile = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--version") {
      std::cout << "hauler-jobs " << kVersion << "\n";
      return 0;
    }
    if (a == "--json") {
      json = true;
    } else if (a == "--with-dofile") {
      withDoFile = true;
    } else if (a.starts_with("-")) {
      std::cerr << "hauler-jobs: unknown option " << a << "\n" << kUsage;
      return kExitUsage;
    } else {
      words.push_back(a);
    }
  }
  const bool remove = !words.empty() && words[0] == "rm";
  if (!words.empty() && words[0] != "list" && !remove) {
    std::cerr << "hauler-jobs: unknown command " << words[0] << "\n" << kUsage;
    return kExitUsage;
  }
  if ((remove && words.size() != 3) || (remove && json) ||
      (!remove && withDoFile)) {
    std::cerr << kUsage;
    return kExitUsage;
  }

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

  try {
    // The three directories as hauler reads them.
    const HomeDirsReading home = ReadHomeDirsOf(ctx.proc, ctx.fs);
    if (!home.ok()) {
      std::cerr << "hauler-jobs: " << HomeDirsFaultText(ctx.fs, home) << "\n";
      return kExitEnvironment;
    }
    ctx.home = home.dirs;
    if (const std::string e = ReadLockWait(ctx); !e.empty()) {
      std::cerr << "hauler-jobs: " << e << "\n";
      return kExitEnvironment;
    }
    if (remove) {
      const jobs::Outcome o =
          jobs::RemoveJob(ctx, words[1], words[2], withDoFile);
      std::cout << LinesToUtf8(o.out);
      if (!o.error.empty()) std::cerr << LinesToUtf8(o.error) << "\n";
      return o.code == 0 ? 0 : kExitNotFound;
    }
    const std::vector<std::string> calls(
        words.empty() ? words.end() : words.begin() + 1, words.end());
    const auto stations = jobs::Survey(ctx, calls);
    if (!calls.empty() && stations.size() < calls.size()) {
      std::cerr << "hauler-jobs: not every call names a station in "
                << ctx.home.haulerDir << "\n";
      return kExitNotFound;
    }
    std::cout << (json ? jobs::FormatJson(ctx, stations)
                       : jobs::FormatPlain(ctx, stations, ColourWanted()));
    return 0;
  } catch (const LockTimeout& e) {
    std::cerr << "hauler-jobs: " << e.what() << "\n";
    return kExitLockTimeout;
  } catch (const IoError& e) {
    std::cerr << "hauler-jobs: " << e.what() << " (" << e.path() << ")\n";
    return kExitFile;
  } catch (const std::exception& e) {
    std::cerr << "hauler-jobs: " << e.what() << "\n";
    return kExitFile;
  }
}
