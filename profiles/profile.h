// SPDX-License-Identifier: GPL-2.0-or-later
// Loading and showing the station profile <CALL>.KXM (its form, the
// separator rule with it, is in profiles/profile_form.h).
#pragma once

#include <string_view>

#include "profiles/context.h"
#include "profiles/profile_form.h"

namespace hauler {

// Load HAULERDIR + file name into ctx.profile; a structure or program-type
// error ends the run: interactively through its message box and
// ExitProgram, unattended with ConfigError (profiles/config_error.h).
void LoadStationProfile(Context& ctx, std::string_view path);
// The same for a profile that a search of its directory has just listed
// as fileName (the pass's own listing): it is not looked up again.
void LoadListedProfile(Context& ctx, std::string_view path,
                       const std::string& fileName);

// The profile panel, written into the current text window.
void ShowStationProfile(Context& ctx);

}  // namespace hauler
