// Placeholder until this part is built.
#include "core/drivers.h"

namespace hauler {
void QueuePop(Context&) {}
}  // namespace hauler
