// SPDX-License-Identifier: GPL-2.0-or-later
// The station profile file <CALL>.KXM: the loader with its normalisations
// and derived values over the profile's form (profiles/profile_form.h),
// and the two error screens.
#include "profiles/profile.h"

#include <string>

#include "profiles/config_error.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

namespace {

// Turns the lines of a station profile into a StationProfile and ends the run when they cannot be
// used. LoadStationProfile looks the file up and hands its listed name to LoadListedProfile, which
// reads the lines and calls ReadStationProfile. That one splits them with ReadProfileForm,
// normalises the slots and derives the typed values, reporting a fault instead of ending the run.
// LoadListedProfile passes a fault to ProfileError and replaces ctx.profile only after a reading
// without one.
constexpr int kSettings = kSettingsSlots;

std::string CountFault(int settings, const ProfileForm& t) {
  std::string text = std::to_string(settings) +
                     (settings == 1 ? " settings line" : " settings lines") +
                     ", 20 needed";
  if (settings > kSettings) {
    text +=
        "; line " + std::to_string(t.settingsLine21) + " is settings line 21";
    if (t.line21IsSeparator)
      text += " (a closing separator after 20 settings lines)";
  } else if (t.firstSeparator != 0) {
    // Too few settings: the separator came early, and its line shows where counting stopped. "no
    // separator line" is left out when a look-alike was found, since the text below names that
    // one.
    text += "; the separator is line " + std::to_string(t.firstSeparator);
  } else if (t.nearSeparator == 0) {
    text += "; no separator line";
  }
  if (t.nearSeparator != 0)
    text += "; " + NotASeparatorText(t.nearSeparator, t.nearSeparatorText);
  return text;
}

// Both ways out must end the run: the switch in LoadListedProfile has no break after its calls.
// The position and text serve the message box, unattendedLine the run without a screen.
[[noreturn]] void ProfileError(Context& ctx, int x, int y,
                               const std::string& text,
                               const std::string& unattendedLine) {
  if (ctx.interactive()) {
    MenuScreen(ctx.con, kBarStartUp);
    StatusLine(ctx.con, "Druk op ENTER voor einde.");
    MessageBox(ctx.con, x, y, text);
    ExitProgram(ctx);
  }
  EndWithConfigError(ctx, unattendedLine);
}

// Directories of a KX or GP station: a lone "\" for an empty list, one
// trailing backslash off each entry, the root dropped without sysop
// rights, and parents before their subdirectories (a stable sort by
// length).
void PostProcessCatalogs(StationProfile& p) {
  auto& c = p.catalogs;
  if (c.empty()) c.push_back("\\");
  for (auto& e : c) {
    // Just one backslash goes, so "A\B\" becomes "A\B".
    if (!e.empty() && e.back() == '\\') e.pop_back();
    if (!p.sysop && e == "\\") e.clear();
  }
  // Each round moves the longest entry left to the end. Only a strictly longer one is swapped, so
  // equal lengths keep their order: "A\B", "X", "A" becomes "X", "A", "A\B".
  for (std::size_t n = c.size(); n > 1; --n) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (c[i].size() > c[i + 1].size()) std::swap(c[i], c[i + 1]);
    }
  }
}

}  // namespace

ProfileReading ReadStationProfile(const std::vector<std::string>& lines,
                                  std::string_view fileName,
                                  const std::string& reverseCall) {
  ProfileReading r;
  // A fresh record; the reverse call survives a load without reverse
  // forwarding, as it always has.
  StationProfile& p = r.profile;
  p.reverseCall = reverseCall;

  r.form = ReadProfileForm(lines);
  const ProfileForm& form = r.form;
  p.slot = form.slot;
  p.catalogs = form.list;
  p.call = UpperText(BaseName8(fileName));
  // Leaves before the slots are normalised or values derived; the form is already filled, so a
  // caller can still show where the lines went.
  if (form.settings != kSettings) {
    r.fault = ProfileReading::Fault::kStructure;
    r.faultText = CountFault(form.settings, form);
    return r;
  }

  // Upper-casing comes before the test for "NEE" below, so "nee" in the file turns reverse
  // forwarding off too.
  for (int i : {kSlotMycall, kSlotReverse}) p.slot[i] = UpperText(p.slot[i]);
  for (int i : {kSlotUploadDir, kSlotDownloadDir, kSlotCaptureDir})
    p.slot[i] = NormaliseDir(UpperText(p.slot[i]));
  p.slot[kSlotMaxBytes] = StripSpaces(p.slot[kSlotMaxBytes]);
  if (p.slot[kSlotDownloadDir] == "\\") p.slot[kSlotDownloadDir].clear();

  // 0 means no limit, as WithinByteLimit takes it.
  p.maxBytes = TextToNumber(p.slot[kSlotMaxBytes]);

  const std::string type = UpperText(p.slot[kSlotProgram]);
  if (type == "KX") {
    p.programType = ProgramType::KX;
  } else if (type == "GP") {
    p.programType = ProgramType::GP;
  } else if (type == "QZBOX") {
    p.programType = ProgramType::QZBOX;
  } else {
    r.fault = ProfileReading::Fault::kProgramType;
    r.faultText = "line " + std::to_string(form.programLine) +
                  ": program type '" + p.slot[kSlotProgram] +
                  "' is not KX, GP or QZBOX";
    return r;
  }

  p.autoSelect = UpperText(p.slot[kSlotAutoSelect]) == "JA";
  p.sysop = UpperText(p.slot[kSlotSysop]) == "JA";
  p.reverseOn = p.slot[kSlotReverse] != "NEE";
  if (p.reverseOn) p.reverseCall = Cut(p.slot[kSlotReverse], 8);
  const ListColumns columns = ReadListTemplate(p.slot[kSlotListTemplate]);
  p.numberColumn = columns.number;
  p.callColumn = columns.call;
  p.sizeColumn = columns.size;
  p.fwdInterval = TextToNumber16(p.slot[kSlotFwdInterval]);

  // Needs p.sysop, so it runs after that is set. A QZBOX list holds commands, not directories, and
  // keeps its text and order.
  if (p.programType != ProgramType::QZBOX) PostProcessCatalogs(p);

  p.catalogDays = TextToNumber16(p.slot[kSlotCatalogDays]);
  // 0 stays 0 and gives no forwarding hours; 1 or 2 becomes 3, for which ForwardingHours gives 1,
  // 4, 7 and so on to 22.
  if (p.fwdInterval != 0 && p.fwdInterval < 3) p.fwdInterval = 3;
  return r;
}

void LoadStationProfile(Context& ctx, std::string_view path) {
  const std::string full(path);
  // The name from the search, not the one in path, is what the station's call is taken from.
  auto found = ctx.fs.FindFirst(full, kAttrArchive);
  if (!found) throw IoError(kDosFileNotFound, full, "profile not found");
  LoadListedProfile(ctx, full, found->name);
}

void LoadListedProfile(Context& ctx, std::string_view path,
                       const std::string& fileName) {
  const std::string full(path);
  std::vector<std::string> lines;
  try {
    lines = ctx.fs.ReadLines(full, kMaxText);
  } catch (const IoError& e) {
    // Gone since it was listed: as a profile that was not found.
    if (e.code() == kDosFileNotFound)
      throw IoError(kDosFileNotFound, full, "profile not found");
    throw;
  }
  // Passes on the reverse call of the profile loaded before, which stays in force if this one has
  // "NEE".
  ProfileReading r =
      ReadStationProfile(lines, fileName, ctx.profile.reverseCall);
  const std::string line = "hauler: profile " + full + ": " + r.faultText;
  switch (r.fault) {
    case ProfileReading::Fault::kNone:
      break;
    case ProfileReading::Fault::kStructure:
      ProfileError(ctx, 35, 8, "  STRUCTUURFOUT:        (" + fileName + ")",
                   line);
    case ProfileReading::Fault::kProgramType:
      ProfileError(ctx, 20, 8, "FOUT: programma?        (" + fileName + ")",
                   line);
  }
  // Reached without a fault only, so a bad profile never replaces the loaded one.
  ctx.profile = std::move(r.profile);
}

}  // namespace hauler
