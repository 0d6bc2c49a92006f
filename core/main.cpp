// SPDX-License-Identifier: GPL-2.0-or-later
// HAULER: entry point. Builds the platform services and the console, runs
// the program and turns its way of ending into the exit code.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "core/startup.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/file_lock.h"
#include "platform/process.h"
#include "profiles/config_error.h"
#include "profiles/context.h"
#include "profiles/pass_log.h"
#include "ui/console.h"
#include "ui/headless.h"
#include "ui/terminal.h"
#include "ui/windows.h"
#include "util/version.h"

namespace {

using namespace hauler;

// Only the exact words "terminal" and "headless" decide here. An unset variable or any other value
// falls through to the test of both streams, so redirecting either input or output is enough to
// run headless.
bool UseTerminal() {
  const char* mode = std::getenv("HAULER_CONSOLE");
  if (mode && std::string(mode) == "terminal") return true;
  if (mode && std::string(mode) == "headless") return false;
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

// The menu without a terminal and without a key script could only end at
// its first wait for a key: it says so instead (as sysexits' EX_USAGE).
constexpr int kExitNoTerminal = 64;

// HAULER.HLP beside the program (a build tree, or the copy in the DOS
// tree), else where `cmake --install` puts it: ../share/hauler/ from the
// program's directory.
std::string HelpFileBesideProgram(const DosFs& fs, const Process& proc) {
  // Stays empty when the program's own path has no host form, whether ToHost returns nothing or
  // throws IoError. Both cases end in the bare file name below.
  std::optional<std::string> host;
  try {
    host = fs.ToHost(proc.ownPath);
  } catch (const IoError&) {
    // The help file is then looked for where the run starts.
  }
  if (!host || !host->starts_with('/')) return "HAULER.HLP";
  // For a program at /usr/local/bin/hauler the two places tried are /usr/local/bin/HAULER.HLP and
  // /usr/local/share/hauler/HAULER.HLP, in that order.
  const std::filesystem::path exe(*host);
  const auto beside = exe.parent_path() / "HAULER.HLP";
  if (fs.FileExists(beside.string())) return beside.string();
  const auto shared =
      exe.parent_path().parent_path() / "share" / "hauler" / "HAULER.HLP";
  if (fs.FileExists(shared.string())) return shared.string();
  // With neither file present the path beside the program is returned all the same, so a result
  // does not prove that the file exists.
  return beside.string();
}

void PrintUsage() {
  std::cout
      << "Usage: hauler            the interactive menu (a terminal of 80x25 "
         "or more)\n"
         "       hauler C          the unattended directory check and "
         "forwarding pass\n"
         "       hauler EFC CALL TAG\n"
         "                         queue-pop: remove the job of CALL's queue "
         "whose\n"
         "                         tag (CRC-32 of its record) is TAG; "
         "without TAG\n"
         "                         the first job\n"
         "       hauler --help     this text\n"
         "       hauler --version  the version\n"
         "\n"
         "Environment:\n"
         "  KXDIR             the terminal's directory (do-files, AT.KX); "
         "required\n"
         "  REMDIR            the terminal's receiving directory; "
         "required\n"
         "  HAULERDIR         profiles, queues, directory lists; KXDIR "
         "when unset\n"
         "  HAULER_DRIVE_X    drive X: (A..Z) is this host directory\n"
         "  HAULER_LOG        append the log of check and queue-pop runs to "
         "this file\n"
         "  HAULER_CONSOLE    terminal or headless\n"
         "  HAULER_DELAYS     off: waits take no time\n"
         "  HAULER_KEYS       headless key script\n"
         "  HAULER_SCREEN_LOG append screen snapshots to this file\n"
         "  HAULER_LOCK_WAIT  seconds to wait for another program's lock "
         "(0..86400,\n"
         "                    default 60)\n"
         "\n"
         "Exit codes:\n"
         "  0          orderly end\n"
         "  1          terminal smaller than 80x25, or an internal "
         "error\n"
         "  2, 3, 5, 100, 101, ...  a file operation failed (DOS error "
         "number)\n"
         "  9          headless: the key script was used up\n"
         "  64         the menu was started without a terminal and "
         "without a key script\n"
         "  75         another program held a lock past HAULER_LOCK_WAIT; "
         "nothing\n"
         "             was changed\n"
         "  78         unattended: a home directory or a profile is wrong "
         "(see stderr)\n"
         "  128+N      ended by signal N (SIGINT 130, SIGTERM 143)\n"
         "\n"
         "More: man hauler, man hauler-files, man hauler-setup, man "
         "hauler-jobs,\n"
         "man kxsim, man argecho, and README.md (in the source tree, or\n"
         "share/doc/hauler/ under the install prefix).\n";
}

// An unset or empty HAULER_KEYS gives an empty script, which is no error here: an unattended run
// may have none.
std::unique_ptr<ConsoleBackend> MakeHeadless(const DosFs& fs) {
  std::vector<ScriptToken> script;
  if (const char* keys = std::getenv("HAULER_KEYS"); keys && *keys) {
    std::optional<std::string> text;
    try {
      text = fs.ReadBytes(keys);
    } catch (const IoError&) {
      // Said as for a missing script: the name is what the user gave.
    }
    // Ends in the std::exception handler around the backend's creation in main, which prints the
    // text and returns 2.
    if (!text) throw std::runtime_error(std::string("cannot read ") + keys);
    script = ParseKeyScript(*text);
  }
  return std::make_unique<HeadlessBackend>(std::move(script));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--help") {
    PrintUsage();
    return 0;
  }
  if (argc >= 2 && std::string(argv[1]) == "--version") {
    std::cout << "hauler " << kVersion << std::endl;
    return 0;
  }
  DosFs fs(DosFs::DrivesFromEnvironment());
  Process proc = Process::FromMain(argc, argv, fs);
  // The log stays where it was named, whatever directory the run visits.
  if (auto it = proc.env.find("HAULER_LOG"); it != proc.env.end()) {
    std::error_code ec;
    const std::string& v = it->second;
    if (!v.empty() && v[0] != '/' && !(v.size() >= 2 && v[1] == ':')) {
      auto abs = std::filesystem::absolute(v, ec);
      if (!ec) it->second = abs.string();
    }
  }
  SystemClock clock;
  const bool terminal = UseTerminal();
  if (!terminal && !IsUnattendedMode(ModeArgumentOf(proc))) {
    const char* keys = std::getenv("HAULER_KEYS");
    if (!keys || !*keys) {
      std::cerr << "hauler: the menu needs a terminal; run `hauler C` for the "
                   "pass"
                << std::endl;
      return kExitNoTerminal;
    }
  }
  const char* delays = std::getenv("HAULER_DELAYS");
  const bool delaysOn = !(delays && std::string(delays) == "off");

  std::unique_ptr<ConsoleBackend> backend;
  try {
    backend =
        terminal ? MakeTerminalBackend(clock, delaysOn) : MakeHeadless(fs);
  } catch (const ExitRequest& e) {
    if (!e.message.empty()) std::cout << e.message << std::endl;
    return e.code;
  } catch (const std::exception& e) {
    std::cerr << "hauler: " << e.what() << std::endl;
    return 2;
  }

  Console con(std::move(backend));
  con.helpFile = HelpFileBesideProgram(fs, proc);
  if (const char* log = std::getenv("HAULER_SCREEN_LOG"); log && *log)
    con.SetScreenLog(log);

  Context ctx(con, fs, clock, proc);
  // An unattended run that must wait for another program's lock says so
  // on stderr and in the pass log (the menu on its status line).
  ctx.sayWaiting = [&ctx](const std::string& text) {
    std::cerr << "hauler: " << text << std::endl;
    LogEvent(ctx, text);
  };
  ctx.sayWarning = [](const std::string& text) {
    std::cerr << "hauler: warning: " << text << std::endl;
  };
  int code = 0;
  std::string after;  // printed on the user's screen
  std::string error;  // printed on stderr
  try {
    InitWindows(con);
    // Menu layer: start cursor, start directory, cursor hidden.
    ctx.startCursorX = con.screen.WhereX();
    ctx.startCursorY = con.screen.WhereY();
    ctx.startDir = fs.CurrentDir();
    con.HideCursor();
    RunHauler(ctx);
  } catch (const ExitRequest& e) {
    code = e.code;
    after = e.message;
  } catch (const ConfigError& e) {
    code = kExitConfig;
    error = e.message;
  } catch (const IoError& e) {
    code = e.code();
    // The text names the DOS path; the host path shows where that is.
    error = "Runtime error " + std::to_string(e.code()) + ": " + e.what();
    const auto host = fs.ToHost(e.path());
    const std::string where = host ? *host : e.path();
    if (where != e.path() ||
        std::string(e.what()).find(e.path()) == std::string::npos)
      error += " (" + where + ")";
  } catch (const LockTimeout& e) {
    code = kExitLockTimeout;
    error = std::string("hauler: ") + e.what();
  } catch (const InputExhausted&) {
    code = kExitKeysUsedUp;
    error = "hauler: key script used up while waiting for input";
  } catch (const std::exception& e) {
    code = 1;
    error = std::string("hauler: ") + e.what();
  }
  try {
    con.LogSnapshot(true);
  } catch (...) {
  }
  con.Present();
  con.backend().Restore();
  if (terminal && !after.empty()) con.backend().PrintAfterRestore(after);
  if (!error.empty()) std::cerr << error << std::endl;
  try {
    std::string end = "end " + std::to_string(code);
    if (!error.empty())
      end += " " + (error.starts_with("hauler: ") ? error.substr(8) : error);
    LogEvent(ctx, end);
  } catch (const std::exception& e) {
    std::cerr << "hauler: pass log: " << e.what() << std::endl;
  }
  return code;
}
