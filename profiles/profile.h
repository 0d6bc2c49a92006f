// SPDX-License-Identifier: GPL-2.0-or-later
// Loading and showing the station profile <CALL>.KXM.
#pragma once

#include <string_view>

#include "profiles/context.h"

namespace hauler {

// Load HAULERDIR + file name into ctx.profile; a structure or program-type
// error ends the run: interactively through its message box and
// ExitProgram, unattended with ConfigError (profiles/config_error.h).
void LoadStationProfile(Context& ctx, std::string_view path);

// A separator line of a profile, as the loader and the directory check
// both read it: leading blanks removed, then exactly eight double
// horizontal lines, as CP437 bytes (character 205) or in the UTF-8 form
// that a UTF-8 editor saves ("\xE2\x95\x90" eight times).
bool IsProfileSeparator(std::string_view line);

// The profile panel, written into the current text window.
void ShowStationProfile(Context& ctx);

}  // namespace hauler
