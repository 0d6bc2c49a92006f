// The remote directory list <CALL>.DIR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "profiles/context.h"

namespace hauler {

// Sets ctx.newFiles: true when a line of the station's DirList starts with
// a blank.
void CheckNewEntries(Context& ctx);

std::int32_t ListingSize(std::string_view text);
std::string EntryPath(std::string_view line);
std::int32_t EntrySize(std::string_view line);

}  // namespace hauler
