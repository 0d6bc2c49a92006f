// SPDX-License-Identifier: GPL-2.0-or-later
// What a station's turn decides about each upload and each queued job, as
// typed values. The turn (dofile/turn.h) hands each one to its sink the
// moment it is decided: the pass's sink acts on it, the plan's sink keeps
// it. Nothing here is written, logged or filed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hauler {

enum class Verdict {
  kGoes,      // gets its block in the next connection
  kWaits,     // the limit is used up: kept (or left in place) for later
  kTooLarge,  // a job larger than the limit on its own: removed, message
  kDropped,   // removed without a block (see Reason)
  kStays,     // a GP download: counted and kept, but never given a block
};

// Why an item is dropped; kNone for every other verdict.
enum class Reason {
  kNone,
  kBlankLine,    // an empty or blank queue line
  kNotARecord,   // an unknown kind, bars missing
  kInvalidSize,  // a read whose size is no number
  kFileMissing,  // a send whose local file is gone
  kInvalidName,  // a name or path that cannot stand in a DOS line
};

// One upload or queued job, decided.
struct ItemVerdict {
  Verdict verdict = Verdict::kDropped;
  Reason reason = Reason::kNone;
  std::int64_t size = -1;  // as weighed against the limit; -1: not weighed
  // Bytes that could still go in before it; -1 when it was not weighed or
  // there is no limit.
  std::int64_t room = -1;
  std::string message;             // the system message it files, if any
  std::vector<std::string> block;  // its do-file lines
};

}  // namespace hauler
