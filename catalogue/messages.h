// System messages for the operator in REMDIR, and new remote directories.
#pragma once

#include <string>
#include <string_view>

#include "profiles/context.h"

namespace hauler {

// First line of every system message file.
inline constexpr std::string_view kMessageHeader =
    ">>> de HAULER 3.00          (Systeem Melding)";

// The catalogue section separator of a profile: eight characters 205.
inline constexpr std::string_view kProfileSeparator =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";

// base = directory + addressee call, without extension. Writes the header,
// an empty line and the text with every "*" as a line break, without a
// final line break. When all thousand numbered names of the addressee are
// taken nothing is written.
void SendSystemMessage(Context& ctx, std::string_view text,
                       std::string_view base);

// base + "." + the lowest free three-digit number; empty when all
// thousand names exist.
std::string NextFreeNumberedName(const DosFs& fs, std::string_view base);

// Adds dirName (sysop: "#" + dirName) as the last line of the profile's
// catalogue section when no line there begins with it, and tells the
// addressee in a system message. The profile is rewritten through
// <CALL>.$ in every case, except for a name that the profile loader would
// read as a separator line: such a name is ignored.
void CheckNewDirectory(Context& ctx, bool sysop, std::string_view profileDir,
                       std::string_view messageDir, std::string_view dirName,
                       std::string_view addressee, std::string_view call);

}  // namespace hauler
