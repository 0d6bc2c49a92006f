// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/station_files.h"

namespace hauler {

// Makes every file name of a station by joining a home directory, the call and a fixed ending,
// without adding a separator or changing case, so the directories must end in one and callers
// choose the case. The AT names leave the call out and are the same for all stations.
StationFiles::StationFiles(const HomeDirs& home, std::string_view call) {
  const std::string h = home.haulerDir + std::string(call);
  const std::string k = home.kxDir + std::string(call);
  profile = h + ".KXM";
  profileTemp = h + ".$";
  queue = h + ".EFC";
  queueTemp = h + ".~$$";
  queuePopTemp = h + ".$#$";
  queueEditTemp = h + ".$J$";
  dirList = h + ".DIR";
  dirListTemp = h + ".DI$";
  saveFile = h + ".STP";
  dayFile = h + ".DAY";
  dayFileTemp = h + ".DA$";
  marker = h + ".GO!";
  messageList = h + ".LST";
  messageIntent = h + ".MS!";
  messageIntentTemp = h + ".M!$";
  lock = h + ".LCK";
  doFile = k + ".KXD";
  doFileTemp = k + ".KD$";
  scheduler = home.kxDir + "AT.KX";
  schedulerTemp = home.kxDir + "AT.$$$";
  schedulerLock = home.kxDir + "AT.KXL";
}

// schedulerTemp is shared by all stations: LockStation leaves it out when it removes leftovers, as
// it holds only the station's lock.
std::vector<std::string> StationFiles::Temporaries() const {
  return {profileTemp,       queueTemp,   queuePopTemp,
          queueEditTemp,     dirListTemp, dayFileTemp,
          messageIntentTemp, doFileTemp,  schedulerTemp};
}

std::vector<std::string> StationFiles::Names() const {
  std::vector<std::string> all = {profile, queue,    dirList,     saveFile,
                                  dayFile, marker,   messageList, messageIntent,
                                  doFile,  scheduler};
  // A new temporary or lock file added to its own list appears here too.
  for (auto& t : Temporaries()) all.push_back(t);
  for (auto& l : Locks()) all.push_back(l);
  return all;
}

std::vector<std::string> StationFiles::Locks() const {
  return {lock, schedulerLock};
}

std::string MessageTempOf(std::string_view base) {
  return std::string(base) + ".MS$";
}

}  // namespace hauler
