// Placeholder until this part is built.
#include "catalogue/capture.h"

namespace hauler {
void ProcessCapture(Context&, bool, std::string_view, std::string_view, std::string_view, std::string_view, bool) {}
}  // namespace hauler
