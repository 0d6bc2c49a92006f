// Placeholder until this part is built.
#include "catalogue/dirlist.h"

namespace hauler {
void CheckNewEntries(Context& ctx) { ctx.newFiles = false; }
std::int32_t ListingSize(std::string_view) { return 0; }
std::string EntryPath(std::string_view) { return {}; }
std::int32_t EntrySize(std::string_view) { return 0; }
}  // namespace hauler
