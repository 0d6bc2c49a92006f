// What the forwarding pass shares with the queue conversion and capture
// processing: the transfer panes, their log line, the message addressee and
// the catalogue due test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
bool CatalogDue(Context& ctx);

// The decision of CatalogDue alone, for the first line of <CALL>.DAY
// (empty when the file is missing or empty) on the given day.
bool CatalogDueOn(const StationProfile& p, std::string_view dayLine,
                  Date today);

// The upload walk's byte limit test, after the file has been added to the
// counters: strict, a file that brings the total to exactly MaxBytes stays
// behind; MaxBytes 0 is no limit.
bool UploadFits(const Context& ctx);

}  // namespace hauler
