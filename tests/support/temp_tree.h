// SPDX-License-Identifier: GPL-2.0-or-later
// A fresh host directory for a test, removed again at its end, with the
// few file operations the tests need to set up and read back a tree, and
// a snapshot of a whole tree.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/lines.h"

namespace hauler::testing {

// Every regular file under a root: its path relative to the root, and its
// bytes.
using TreeSnapshot = std::map<std::string, std::string>;
inline TreeSnapshot Snapshot(const std::filesystem::path& root) {
  TreeSnapshot s;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    s[std::filesystem::relative(e.path(), root).string()] = ss.str();
  }
  return s;
}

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
    write(rel, Joined(lines));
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
  TreeSnapshot snapshot() const { return Snapshot(root_); }

 private:
  std::filesystem::path root_;
};

}  // namespace hauler::testing
