// Placeholder until this part is built.
#include "dofile/dofile.h"

namespace hauler {
void WriteUploadBlock(Context&) {}
}  // namespace hauler
