// Placeholder until this part is built.
#include "dofile/dofile.h"

namespace hauler {
void UpdateSchedulerFile(Context&, int) {}
}  // namespace hauler
