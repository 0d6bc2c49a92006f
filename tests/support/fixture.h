// Shared test helpers: a temporary tree mapped as drive C:, and a context
// over the headless console with a fixed clock.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "profiles/context.h"
#include "ui/console.h"
#include "ui/headless.h"

namespace hauler::testing {

// A fresh host directory, removed again at the end of the test.
class TempTree {
 public:
  TempTree() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "hauler-test-XXXXXX")
            .string();
    char* made = mkdtemp(tmpl.data());
    root_ = made ? made : tmpl;
  }
  ~TempTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& root() const { return root_; }
  std::string host(const std::string& rel) const {
    return (root_ / rel).string();
  }
  void mkdir(const std::string& rel) const {
    std::filesystem::create_directories(root_ / rel);
  }
  // Write bytes exactly as given (use "\r\n" for DOS lines).
  void write(const std::string& rel, const std::string& bytes) const {
    auto p = root_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Lines joined with CR LF, each line ended.
  void writeLines(const std::string& rel,
                  const std::vector<std::string>& lines) const {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    write(rel, s);
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool exists(const std::string& rel) const {
    return std::filesystem::exists(root_ / rel);
  }

 private:
  std::filesystem::path root_;
};

// Everything a station-layer test needs: drive C: on a temporary tree,
// KX, REM and HAULER directories, a headless console, a fixed clock.
struct TestWorld {
  explicit TestWorld(const std::string& keyScript = "",
                     Date today = {2026, 3, 5}, int hour = 10)
      : fs({{'C', tree.root().string()}}),
        clock(today, hour),
        con(std::make_unique<HeadlessBackend>(ParseKeyScript(keyScript))),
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
    std::vector<std::string> out;
    std::string s = tree.read(rel), cur;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
        out.push_back(cur);
        cur.clear();
        ++i;
      } else {
        cur += s[i];
      }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
  }

  TempTree tree;
  DosFs fs;
  FixedClock clock;
  Process proc;
  Console con;
  Context ctx;
};

}  // namespace hauler::testing
