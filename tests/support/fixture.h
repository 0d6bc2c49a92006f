// SPDX-License-Identifier: GPL-2.0-or-later
// Shared test helpers: a context over the headless console with a fixed
// clock, on a temporary tree (support/temp_tree.h) mapped as drive C:.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "profiles/context.h"
#include "support/lines.h"
#include "support/temp_tree.h"
#include "ui/console.h"
#include "ui/headless.h"

namespace hauler::testing {

// The names of directory entries, in their order.
inline std::vector<std::string> Names(const std::vector<DirEntry>& es) {
  std::vector<std::string> out;
  for (const auto& e : es) out.push_back(e.name);
  return out;
}

// Everything a station-layer test needs: drive C: on a temporary tree,
// KX, REM and HAULER directories, a headless console, a fixed clock.
struct TestWorld {
  explicit TestWorld(const std::string& keyScript = "",
                     Date today = {2026, 3, 5}, int hour = 10)
      : TestWorld(std::make_unique<HeadlessBackend>(ParseKeyScript(keyScript)),
                  today, hour) {}
  // The same over another headless backend (support/screen_at_waits.h).
  template <typename Backend>
  explicit TestWorld(std::unique_ptr<Backend> backend,
                     Date today = {2026, 3, 5}, int hour = 10)
      : tree(),  // named: clang takes it for unset in a template otherwise
        fs({{'C', tree.root().string()}}),
        clock(today, hour),
        con(std::move(backend)),
        ctx(con, fs, clock, proc) {
    tree.mkdir("KX");
    tree.mkdir("REM");
    tree.mkdir("HAULER");
    proc.args = {"hauler"};
    proc.ownPath = "C:\\HAULER\\HAULER.EXE";
    ctx.home = {"C:\\KX\\", "C:\\REM\\", "C:\\HAULER\\"};
    ctx.startDir = fs.CurrentDir();
  }
  HeadlessBackend& backend() {
    return static_cast<HeadlessBackend&>(con.backend());
  }
  // Run as check mode (unattended) or interactive.
  void unattended() { ctx.runMode = RunMode::kCheck; }
  void interactive() { ctx.runMode = RunMode::kInteractive; }
  // Lines of a DOS text file, without their CR LF.
  std::vector<std::string> lines(const std::string& rel) const {
    return SplitCrLf(tree.read(rel));
  }

  TempTree tree;
  DosFs fs;
  FixedClock clock;
  Process proc;
  Console con;
  Context ctx;
};

}  // namespace hauler::testing
