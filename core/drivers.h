// SPDX-License-Identifier: GPL-2.0-or-later
// The three drivers of a run.
#pragma once

#include "profiles/context.h"

namespace hauler {

// Walk every station profile; in check mode ends with ExitProgram. A
// faulty profile ends it there: in check mode with ConfigError (exit 78,
// profiles/config_error.h), in the menu after its message box.
void ForwardingPass(Context& ctx);

// Remove the first record of the queue of the call in argument 2.
void QueuePop(Context& ctx);

// The interactive main menu; ends through EINDE.
[[noreturn]] void MainMenu(Context& ctx);

}  // namespace hauler
