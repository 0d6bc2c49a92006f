// Placeholder until this part is built.
#include "catalogue/messages.h"

namespace hauler {
void SendSystemMessage(Context&, std::string_view, std::string_view) {}
std::string NextFreeNumberedName(const DosFs&, std::string_view) { return {}; }
void CheckNewDirectory(Context&, bool, std::string_view, std::string_view, std::string_view, std::string_view, std::string_view) {}
}  // namespace hauler
