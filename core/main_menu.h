// SPDX-License-Identifier: GPL-2.0-or-later
// The interactive main menu: its bar, the FORWARD lists and the OVERDRACHT
// dialogs that queue jobs for a station. MainMenu itself is declared in
// core/drivers.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/context.h"

namespace hauler {

// Send and receive actions of a do-file, counted by how its lines begin.
struct DoFileActions {
  int send = 0;
  int receive = 0;
};
DoFileActions CountDoFileActions(const std::vector<std::string>& lines);

// A station found by the call lookup.
struct FoundStation {
  std::string baseName;   // BaseName8 of the profile file's name
  std::string queueFile;  // HAULERDIR + baseName + ".EFC"
};

// The common start of the OVERDRACHT dialogs: asks for a call with the
// prompt, finds its profile and loads it unless it is the loaded one.
// Nothing when the call is unknown (after saying so, unless it was blank).
std::optional<FoundStation> LookupCall(Context& ctx, std::string_view prompt);

// The OVERDRACHT items: FILE (a local file to send), COMMANDO (a remote
// command), DOWNLOAD (a remote file, or the selection list). Each returns
// the status line's confirmation of what it queued, empty when nothing.
std::string QueueFileDialog(Context& ctx);
std::string QueueCommandDialog(Context& ctx);
std::string QueueDownloadDialog(Context& ctx);

// The confirmation of queued jobs: "Commando opdracht voor PI8KX in de
// wachtrij gezet.", "3 Ontvang opdracht(ten) voor PI8KX in de wachtrij
// gezet."
std::string QueuedText(int count, std::string_view what, std::string_view call);

// The FORWARD items: GEGEVENS (every profile), HUIDIG (the actions of every
// do-file), SELECTEREN (the new remote files of every station).
void ShowAllProfiles(Context& ctx);
void ShowDoFileActions(Context& ctx);
void SelectAllNewFiles(Context& ctx);

}  // namespace hauler
