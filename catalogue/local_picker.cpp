// Placeholder until this part is built.
#include "catalogue/local_picker.h"

namespace hauler {
std::string PickLocalFile(Context&) { return {}; }
}  // namespace hauler
