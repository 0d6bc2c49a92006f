// SPDX-License-Identifier: GPL-2.0-or-later
// The process: arguments, own path, environment.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hauler {

class DosFs;

struct Process {
  // args[0] is the program name as started; args[1..] the arguments.
  std::vector<std::string> args;
  // The program's own full path: its DOS path when the executable lies
  // under a mapped drive, else its host path.
  std::string ownPath;
  // Environment variables by name.
  std::map<std::string, std::string> env;

  // Empty when unset.
  std::string GetEnv(const std::string& name) const;
  // Argument i (0 = program), empty when absent.
  std::string Arg(std::size_t i) const;
  std::size_t ArgCount() const { return args.empty() ? 0 : args.size() - 1; }

  // The running process: argv, environ, /proc/self/exe mapped through fs.
  static Process FromMain(int argc, char** argv, const DosFs& fs);
};

}  // namespace hauler
