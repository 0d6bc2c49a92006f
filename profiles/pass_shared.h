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

}  // namespace hauler
