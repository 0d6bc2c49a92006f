// SPDX-License-Identifier: GPL-2.0-or-later
// How an unattended run ends on a set-up fault (a home directory) or a
// faulty profile: one line for standard error and exit code 78, so that a
// timer or cron learns why nothing goes out. Interactive runs show their
// message boxes instead and end through ExitProgram.
#pragma once

#include <string>

#include "profiles/context.h"

namespace hauler {

// The configuration-error exit code (as sysexits' EX_CONFIG).
inline constexpr int kExitConfig = 78;

// Caught by main(): message goes to stderr, the exit code is kExitConfig.
struct ConfigError {
  std::string message;  // one line, without the line end
};

// Gives back what ExitProgram gives back (start directory, cursor, the
// about line), then throws ConfigError{message}.
[[noreturn]] void EndWithConfigError(Context& ctx, std::string message);

}  // namespace hauler
