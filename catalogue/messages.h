// System messages for the operator in REMDIR, and new remote directories.
#pragma once

#include <string>
#include <string_view>

#include "profiles/context.h"

namespace hauler {

// base = directory + addressee call, without extension.
void SendSystemMessage(Context& ctx, std::string_view text,
                       std::string_view base);

// base + "." + the lowest free three-digit number; empty when all
// thousand names exist.
std::string NextFreeNumberedName(const DosFs& fs, std::string_view base);

void CheckNewDirectory(Context& ctx, bool sysop, std::string_view profileDir,
                       std::string_view messageDir, std::string_view dirName,
                       std::string_view addressee, std::string_view call);

}  // namespace hauler
