// SPDX-License-Identifier: GPL-2.0-or-later
// A prediction of one station's turn: what the next pass will do with each
// upload and each queued job. While ctx.plan is set, the upload walk and the
// queue conversion record their decisions here and nothing is written: the
// do-file lines go into the plan, the queue is not replaced, no system
// message is filed and a mailbox's message list is converted in memory
// only. The hooks below do nothing when ctx.plan is null, so a normal run
// is unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/context.h"

namespace hauler {

enum class PlanVerdict {
  kGoes,      // gets its block in the next connection
  kWaits,     // the limit is used up: kept (or left in place) for later
  kTooLarge,  // a job larger than the limit on its own: removed, message
  kDropped,   // removed without a block (see PlanReason)
  kStays,     // a GP download: counted and kept, but never given a block
};

enum class PlanReason {
  kNone,
  kNotARecord,   // an empty line, an unknown kind, bars missing
  kInvalidSize,  // a read whose size is no number
  kFileMissing,  // a send whose local file is gone
  kInvalidName,  // a name or path that cannot stand in a DOS line
};

// Where an item comes from.
enum class PlanSource {
  kUpload,       // a file of the upload directory
  kQueue,        // a line of <CALL>.EFC
  kSelected,     // a download the automatic selection queues first
  kMessageList,  // a read record the message list conversion queues first
};

struct PlanItem {
  PlanSource source = PlanSource::kQueue;
  int index = 0;           // 1-based, within its source
  std::string line;        // the queue line as it stands, or the file name
  std::int64_t size = -1;  // as weighed against the limit; -1: not weighed
  // Bytes that could still go in before it; -1 when there is no limit.
  std::int64_t room = -1;
  bool undone = false;  // weighed, then taken back (over the limit)
  PlanVerdict verdict = PlanVerdict::kDropped;
  PlanReason reason = PlanReason::kNotARecord;
  std::string message;             // the system message it files, if any
  std::vector<std::string> block;  // its do-file lines
};

struct Plan {
  // Records the pass appends to the queue before converting it: the
  // automatic selection's downloads, then the message list's reads.
  std::vector<std::string> added;
  int selected = 0;    // how many of added come from the selection
  int queueLines = 0;  // lines of <CALL>.EFC as it stands
  int converted = 0;   // queue lines and added records met so far
  // The pass makes the queue before converting it (a selection or a
  // message list), so the conversion runs even without a queue file.
  bool queueMade = false;
  std::vector<PlanItem> items;    // uploads, queue lines, added records
  bool queueReplaced = false;     // the conversion rewrites the queue
  std::vector<std::string> kept;  // the queue as the conversion leaves it
  bool catalogueRequest = false;  // the marker stands or the pass makes it
  std::vector<std::string> tail;  // catalogue request and closing block
  PassCounters totals;            // the counters at the end of the turn
  bool doFileKept = false;        // the turn leaves a do-file
};

// The turn of the loaded station as the next unattended pass takes it,
// from the catalogue decision on, with nothing written. A SaveFile that
// waits would be read first; what it adds is not part of the plan.
Plan PlanTurn(Context& ctx);

// The hooks of the upload walk and the queue conversion.
void PlanUpload(Context& ctx, std::string_view name, std::int64_t size);
void PlanUploadInvalid(Context& ctx);
void PlanUploadGoes(Context& ctx);
void PlanLine(Context& ctx, std::string_view line);
void PlanWeighs(Context& ctx, std::int64_t size);
void PlanUndoes(Context& ctx);
void PlanMessage(Context& ctx, std::string_view text);
// The queue's lines followed by the records appended ahead of the
// conversion (none outside a plan).
std::vector<std::string> PlanQueueLines(Context& ctx, std::string_view queue);
bool PlanAddsRecords(const Context& ctx);
// The downloads the automatic selection queues ahead of the conversion.
void PlanSelection(Context& ctx, const std::vector<std::string>& records);
// In a plan: hold the new queue and return true (nothing is written).
bool PlanKeeps(Context& ctx, const std::vector<std::string>& kept);
bool PlanRequestsCatalogue(const Context& ctx);
void PlanTail(Context& ctx);

}  // namespace hauler
