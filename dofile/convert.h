// SPDX-License-Identifier: GPL-2.0-or-later
// Queue and list conversion, catalogue request and closing block, each
// decided here and written by the turn's sink (dofile/turn.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dofile/verdict.h"
#include "profiles/context.h"
#include "profiles/station_files.h"

namespace hauler {

// The last step of a station's turn as the pass takes it: QZBOX list
// conversion, the queue blocks, the catalogue request block and the
// closing block, written into ctx.doFile. (The turn with the pass's sink,
// dofile/pass_sink.cpp.)
void ConvertQueue(Context& ctx);

// The lines of <CALL>.EFC; nullopt when there is no queue file.
std::optional<std::vector<std::string>> QueueFileLines(
    const Context& ctx, const StationFiles& files);

// Step 1 of a QZBOX station: the captured message list <CALL>.LST as one
// read record per message not written by ourselves; nullopt when there is
// no list (or the station is no mailbox).
std::optional<std::vector<std::string>> ReadMessageList(
    Context& ctx, const StationFiles& files);

// The lines step 2 converts: the queue's, then the message list's reads
// that do not wait in the queue yet (NotYetQueued); nullopt when there are
// neither.
std::optional<std::vector<std::string>> JobsToConvert(
    Context& ctx, std::optional<std::vector<std::string>> queue,
    const std::optional<std::vector<std::string>>& listed);

// One line of the queue decided: weighed against the byte limit (and
// added to the counters when it fits), shown in the transfer pane, its
// block made, or the system message it files.
ItemVerdict ConvertRecord(Context& ctx, const std::string& line);

// The records written back: first those that got a block, in queue order,
// then the kept ones without a block. Each queue-pop line names its record
// by its tag, so it takes out exactly the record whose block has just run,
// also when the do-file runs a second time.
class KeptQueue {
 public:
  void Add(const std::string& line, const ItemVerdict& verdict);
  std::vector<std::string> Lines() const;

 private:
  std::vector<std::string> withBlock_;
  std::vector<std::string> withoutBlock_;
};

// The catalogue request block (the listings into <CALL>.STP, a mailbox's
// message list into <CALL>.LST, then the line that deletes the marker);
// counts its action.
std::vector<std::string> CatalogueRequestBlock(Context& ctx,
                                               const StationFiles& files);

// Always last: the reverse hand-over (KX with sysop access, counted as an
// action), the line that deletes the do-file, and the remote program's
// final line.
std::vector<std::string> ClosingBlock(Context& ctx, const StationFiles& files);

}  // namespace hauler
