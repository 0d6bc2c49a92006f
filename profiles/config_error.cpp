// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/config_error.h"

#include <utility>

namespace hauler {

// Uses ExitProgram for its restoring work, swallowing the ExitRequest so that ConfigError leaves
// instead.
void EndWithConfigError(Context& ctx, std::string message) {
  try {
    ExitProgram(ctx);
  } catch (const ExitRequest&) {
  }
  throw ConfigError{std::move(message)};
}

}  // namespace hauler
