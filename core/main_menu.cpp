// Placeholder until this part is built.
#include "core/drivers.h"
#include "profiles/context.h"

namespace hauler {
void MainMenu(Context& ctx) { ExitProgram(ctx, ctx.interactive); }
}  // namespace hauler
