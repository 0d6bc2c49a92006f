// SPDX-License-Identifier: GPL-2.0-or-later
// System messages for the operator in REMDIR, and new remote directories.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/context.h"
#include "util/version.h"

namespace hauler {

namespace detail {

// ">>> de HAULER " and the version, padded with blanks to 14 characters,
// then "(Systeem Melding)".
constexpr auto MessageHeaderBytes() {
  constexpr std::string_view head = ">>> de HAULER ";
  constexpr std::string_view tail = "(Systeem Melding)";
  constexpr std::string_view version = kVersion;
  constexpr std::size_t kField = 14;
  static_assert(version.size() <= kField);
  std::array<char, head.size() + kField + tail.size()> out{};
  std::size_t at = 0;
  for (char c : head) out[at++] = c;
  for (char c : version) out[at++] = c;
  while (at < head.size() + kField) out[at++] = ' ';
  for (char c : tail) out[at++] = c;
  return out;
}

inline constexpr auto kMessageHeaderBytes = MessageHeaderBytes();

}  // namespace detail

// First line of every system message file.
inline constexpr std::string_view kMessageHeader{
    detail::kMessageHeaderBytes.data(), detail::kMessageHeaderBytes.size()};

// base = directory + addressee call, without extension. Writes the header,
// an empty line and the text with every "*" as a line break, without a
// final line break. When all thousand numbered names of the addressee are
// taken nothing is written.
void SendSystemMessage(Context& ctx, std::string_view text,
                       std::string_view base);

// base + "." + the lowest free three-digit number; empty when all
// thousand names exist.
std::string NextFreeNumberedName(const DosFs& fs, std::string_view base);

// Adds dirName (sysop: "#" + dirName) as the last line of every list
// section of the profile, before its closing separator, up to the first
// section with a line that begins with it, and tells the addressee in a
// system message for every line added. A line counts as beginning with it
// when the line, or "#" followed by the line, begins with it or with it
// written with a backslash before the name ("\" + dirName, sysop
// "#\" + dirName); both are compared on their first 80 characters. A
// name that the profile loader would read as a separator, and (without
// sysop) one that begins with "!", is ignored.
void CheckNewDirectory(Context& ctx, bool sysop, std::string_view profileDir,
                       std::string_view messageDir, std::string_view dirName,
                       std::string_view addressee, std::string_view call);

// The directory check of one capture: every name in the order given, each
// checked as CheckNewDirectory checks it against the profile as the names
// before it left it. The profile is read once. When lines were added, the
// complete new profile is written to its temporary sibling <CALL>.$ and
// synced, then the messages go out in the order of the names, and only
// then the copy takes the profile's name: a copy that cannot be written
// sends nothing, and a message that cannot be written leaves the profile
// as it was (a rerun sends it again). A profile that gains nothing is not
// rewritten.
void CheckNewDirectories(Context& ctx, bool sysop, std::string_view profileDir,
                         std::string_view messageDir,
                         const std::vector<std::string>& dirNames,
                         std::string_view addressee, std::string_view call);

}  // namespace hauler
