// SPDX-License-Identifier: GPL-2.0-or-later
// One home for the names of a station's files: every reader and writer
// takes them from here, with the temporary sibling each file is written
// through. No two temporaries coincide, nor a temporary with another file,
// whatever the call and whether or not the home directories coincide.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "profiles/context.h"

namespace hauler {

struct StationFiles {
  StationFiles(const HomeDirs& home, std::string_view call);

  // HAULERDIR
  std::string profile;        // <CALL>.KXM
  std::string profileTemp;    // <CALL>.$
  std::string queue;          // <CALL>.EFC
  std::string queueTemp;      // <CALL>.~$$ (queue conversion)
  std::string queuePopTemp;   // <CALL>.$#$ (queue-pop)
  std::string queueEditTemp;  // <CALL>.$J$ (hauler-jobs rm)
  std::string dirList;        // <CALL>.DIR
  std::string dirListTemp;    // <CALL>.DI$ (selection)
  std::string saveFile;       // <CALL>.STP
  std::string dayFile;        // <CALL>.DAY
  std::string dayFileTemp;    // <CALL>.DA$
  std::string marker;         // <CALL>.GO!
  std::string messageList;    // <CALL>.LST
  // The system messages a step of the turn is filing (catalogue/messages.h)
  std::string messageIntent;      // <CALL>.MS!
  std::string messageIntentTemp;  // <CALL>.M!$
  std::string lock;               // <CALL>.LCK (the station's lock file)
  // KXDIR
  std::string doFile;         // <CALL>.KXD
  std::string doFileTemp;     // <CALL>.KD$
  std::string scheduler;      // AT.KX
  std::string schedulerTemp;  // AT.$$$
  std::string schedulerLock;  // AT.KXL (the pass's lock file of AT.KX)

  // Every name above: files, temporaries and lock files.
  std::vector<std::string> Names() const;
  // The temporaries alone.
  std::vector<std::string> Temporaries() const;
  // The lock files alone (profiles/station_lock.h).
  std::vector<std::string> Locks() const;
};

// The temporary sibling a system message base + ".NNN" is written
// through before it takes its number: base + ".MS$".
std::string MessageTempOf(std::string_view base);

}  // namespace hauler
