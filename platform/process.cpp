// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/process.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/dosfs.h"

extern char** environ;

namespace hauler {

std::string Process::GetEnv(const std::string& name) const {
  auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

std::string Process::Arg(std::size_t i) const {
  return i < args.size() ? args[i] : std::string();
}

Process Process::FromMain(int argc, char** argv, const DosFs& fs) {
  Process p;
  for (int i = 0; i < argc; ++i) p.args.emplace_back(argv[i] ? argv[i] : "");
  for (char** e = environ; e && *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    p.env.emplace(kv.substr(0, eq), kv.substr(eq + 1));
  }
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    p.ownPath = fs.ToDos(std::string(buf, std::size_t(n)));
  } else if (!p.args.empty()) {
    // Without /proc the path the program was started by, made absolute,
    // names the same file; only a bare name found through PATH stays as
    // it was given.
    char real[PATH_MAX];
    if (p.args[0].find('/') != std::string::npos &&
        realpath(p.args[0].c_str(), real) != nullptr)
      p.ownPath = fs.ToDos(real);
    else
      p.ownPath = p.args[0];
  }
  return p;
}

}  // namespace hauler
