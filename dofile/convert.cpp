// Placeholder until this part is built.
#include "dofile/convert.h"

namespace hauler {
void ConvertQueue(Context&) {}
}  // namespace hauler
