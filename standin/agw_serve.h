// SPDX-License-Identifier: GPL-2.0-or-later
// The remote stations of a world on the air: one AGW client of a software
// TNC registers the call of every station and answers each connect with
// that station's behaviour, as the in-process remote does, over a byte
// stream: lines end at CR, LF or CR LF, a QZBOX message text at Ctrl-Z,
// and files go both ways in #BIN#.
#pragma once
#include <ostream>
#include <string>

#include "platform/dosfs.h"
#include "standin/agw.h"

namespace kxsim {

// Serves the world's stations (its folders named with an AX.25 call) at
// the AGW interface at address, one connection per station at a time and
// several stations at once. Prints "on the air at ADDRESS: CALL..." and a
// line for every connection and every fault of the other side. Ends when no
// connection is open or comes for idleSeconds (0: never); returns an exit
// code.
int ServeAgw(const hauler::DosFs& fs, const std::string& world,
             const std::string& haulerDir, const std::string& address,
             int idleSeconds, int timeoutSeconds, std::ostream& out,
             agw::Clock& clock = agw::SystemClock());

}  // namespace kxsim
