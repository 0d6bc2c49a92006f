// SPDX-License-Identifier: GPL-2.0-or-later
// Loading and showing the station profile <CALL>.KXM (its form, the
// separator rule with it, is in profiles/profile_form.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "profiles/context.h"
#include "profiles/profile_form.h"

namespace hauler {

// A profile read from its lines without ending the run: the record, the
// form it was read from, and what is wrong when it cannot be used.
struct ProfileReading {
  enum class Fault { kNone, kStructure, kProgramType };
  StationProfile profile;
  ProfileForm form;
  Fault fault = Fault::kNone;
  // The fault for the unattended error line, after "hauler: profile PATH: ":
  // "19 settings lines, 20 needed; ...", "line 1: program type ...".
  std::string faultText;
  bool ok() const { return fault == Fault::kNone; }
};

// The loader's reading of a profile file named fileName (the name as the
// directory search returned it): the slots normalised, the values derived.
// reverseCall is the reverse call the record had before (it survives a
// profile without reverse forwarding).
ProfileReading ReadStationProfile(const std::vector<std::string>& lines,
                                  std::string_view fileName,
                                  const std::string& reverseCall = {});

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
