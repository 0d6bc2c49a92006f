// HAULER: entry point. Builds the platform services and the console, runs
// the program and turns its way of ending into the exit code.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/startup.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "profiles/context.h"
#include "ui/console.h"
#include "ui/headless.h"
#include "ui/terminal.h"
#include "ui/windows.h"

namespace {

using namespace hauler;

bool UseTerminal() {
  const char* mode = std::getenv("HAULER_CONSOLE");
  if (mode && std::string(mode) == "terminal") return true;
  if (mode && std::string(mode) == "headless") return false;
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

std::string HelpFileBesideProgram() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "HAULER.HLP";
  return (exe.parent_path() / "HAULER.HLP").string();
}

std::unique_ptr<ConsoleBackend> MakeHeadless() {
  std::vector<ScriptToken> script;
  if (const char* keys = std::getenv("HAULER_KEYS"); keys && *keys) {
    std::ifstream in(keys, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + keys);
    std::stringstream ss;
    ss << in.rdbuf();
    script = ParseKeyScript(ss.str());
  }
  return std::make_unique<HeadlessBackend>(std::move(script));
}

}  // namespace

int main(int argc, char** argv) {
  DosFs fs(DosFs::DrivesFromEnvironment());
  Process proc = Process::FromMain(argc, argv, fs);
  SystemClock clock;
  const bool terminal = UseTerminal();
  const char* delays = std::getenv("HAULER_DELAYS");
  const bool delaysOn = !(delays && std::string(delays) == "off");

  std::unique_ptr<ConsoleBackend> backend;
  try {
    backend = terminal ? MakeTerminalBackend(clock, delaysOn) : MakeHeadless();
  } catch (const ExitRequest& e) {
    if (!e.message.empty()) std::cout << e.message << std::endl;
    return e.code;
  } catch (const std::exception& e) {
    std::cerr << "hauler: " << e.what() << std::endl;
    return 2;
  }

  Console con(std::move(backend));
  con.helpFile = HelpFileBesideProgram();
  if (const char* log = std::getenv("HAULER_SCREEN_LOG"); log && *log)
    con.SetScreenLog(log);

  Context ctx(con, fs, clock, proc);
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
  } catch (const IoError& e) {
    code = e.code();
    error = "Runtime error " + std::to_string(e.code()) + ": " + e.what() +
            " (" + e.path() + ")";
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
  return code;
}
