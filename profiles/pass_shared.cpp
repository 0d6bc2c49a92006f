// Placeholder until this part is built.
#include "profiles/pass_shared.h"

namespace hauler {
void LogLine(Context&, std::string_view, std::int64_t) {}
void OpenTransferPanes(Context&) {}
std::string MessageAddressee(const Context& ctx) { return ctx.profile.mycall(); }
bool CatalogDue(Context&) { return false; }
}  // namespace hauler
