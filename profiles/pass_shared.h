// SPDX-License-Identifier: GPL-2.0-or-later
// What the forwarding pass shares with the queue conversion and capture
// processing: the transfer panes, their log line, the message addressee,
// the catalogue due test, the forwarding hours and the byte limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/context.h"

namespace hauler {

// One line in the left transfer pane (grey when over the byte limit).
void LogLine(Context& ctx, std::string_view text, std::int64_t value);

// Draw (interactive) or open (unattended) the two panes; reset cursors.
void OpenTransferPanes(Context& ctx);

// The call the station's system messages are addressed to.
std::string MessageAddressee(const Context& ctx);

// True when a catalogue listing is due; then creates the marker
// <CALL>.GO! before <CALL>.DAY gets today's date. Rewrites <CALL>.DAY.
// The same as ApplyCatalogue(DecideCatalogue).
bool CatalogDue(Context& ctx);

// The catalogue decision of a station's turn, made without writing.
struct CatalogueDecision {
  bool used = false;    // CatalogDays > 0 and not a GP station
  bool due = false;     // a new listing is requested today
  std::string dayLine;  // what <CALL>.DAY is to hold (used only)
  // What <CALL>.DAY held when it was read; nullopt when there was none.
  std::optional<std::string> dayBytes;
  std::uint8_t dayAttributes = 0;  // its attributes then
};
CatalogueDecision DecideCatalogue(const Context& ctx);

// The decision carried out: the day file made, the marker created when
// due, then the day file rewritten. Nothing for an unused catalogue.
void ApplyCatalogue(Context& ctx, const CatalogueDecision& decision);

// The decision of CatalogDue alone, for the first line of <CALL>.DAY
// (empty when the file is missing or empty) on the given day.
bool CatalogDueOn(const StationProfile& p, std::string_view dayLine,
                  Date today);

// The forwarding hours of a station as AT.KX holds them: from 01 in steps
// of the interval up to 23; none for an interval of 0 (or less).
std::vector<int> ForwardingHours(int interval);

// The byte limit rule: a total of an upload, a read or a download must
// stay below the limit (one that brings the total to exactly the limit
// stays behind); a send may reach it (mayReach). A limit of 0 is none.
bool WithinByteLimit(std::int64_t limit, std::int64_t total, bool mayReach);

// The rule for the pass's bytes, tested after an upload or a job has been
// added to the counters.
bool FitsByteLimit(const Context& ctx, bool mayReach = false);

// How many bytes an item may weigh and still fit, with the counters as they
// stand before it is added; -1 when there is no limit.
std::int64_t ByteLimitRoom(const Context& ctx, bool mayReach);

}  // namespace hauler
