// Placeholder until this part is built.
#include "core/drivers.h"
#include "profiles/context.h"

namespace hauler {
void ForwardingPass(Context& ctx) { if (!ctx.interactive) ExitProgram(ctx, false); }
}  // namespace hauler
