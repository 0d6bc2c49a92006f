// Placeholder until this part is built.
#include "dofile/dofile.h"

namespace hauler {
void WritePreamble(Context&) {}
std::string QueuePopLine(const Context& ctx) { return "!!D" + ctx.proc.ownPath + " EFC " + ctx.profile.call; }
}  // namespace hauler
