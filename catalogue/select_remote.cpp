// Placeholder until this part is built.
#include "catalogue/select_remote.h"

namespace hauler {
void SelectRemoteFiles(Context&, bool) {}
}  // namespace hauler
