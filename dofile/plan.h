// SPDX-License-Identifier: GPL-2.0-or-later
// A prediction of one station's turn: what the next pass will do with each
// upload and each queued job. The plan's sink of the turn (dofile/turn.h)
// keeps every decision and writes nothing: the do-file lines go into the
// plan, the queue is not replaced, no system message is filed, nothing is
// logged and a mailbox's message list is converted in memory only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dofile/verdict.h"
#include "profiles/context.h"
#include "profiles/station_files.h"

namespace hauler {

// The turn's verdicts, as the plan names them.
using PlanVerdict = Verdict;
using PlanReason = Reason;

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
  PlanVerdict verdict = PlanVerdict::kDropped;
  PlanReason reason = PlanReason::kNotARecord;
  std::string message;             // the system message it files, if any
  std::vector<std::string> block;  // its do-file lines
};

struct Plan {
  // Records the pass appends to the queue before converting it: the
  // automatic selection's downloads.
  std::vector<std::string> added;
  int selected = 0;               // how many of added come from it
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

struct CatalogueDecision;  // profiles/pass_shared.h
struct RemoteSelection;    // catalogue/select_remote.h

// The plan's sink: each member keeps what the turn hands it (see
// dofile/turn.h for the order); the pass's writes have no counterpart.
class PlanSink {
 public:
  explicit PlanSink(Plan& plan) : plan_(plan) {}

  void Catalogue(Context& ctx, const CatalogueDecision& decision);
  void SchedulerLines(Context&) {}
  void Preamble(Context&) {}
  void Selection(Context& ctx, const RemoteSelection& selection);
  void Panes(Context&) {}
  void Upload(Context& ctx, std::string_view name, const ItemVerdict& v);
  void Uploaded(Context&) {}
  // The queue file's lines, then the records the selection would have
  // appended to it; a selection makes the queue even when it adds none.
  std::optional<std::vector<std::string>> QueueLines(Context& ctx,
                                                     const StationFiles& f);
  void Messages(Context&, const StationFiles&,
                const std::vector<ItemVerdict>&) {}
  void Job(Context& ctx, const std::string& line, const ItemVerdict& v);
  void Queue(Context& ctx, const StationFiles& f,
             const std::vector<std::string>& kept);
  void ListConverted(Context&, const StationFiles&) {}
  void Converted(Context&, const StationFiles&) {}
  bool CatalogueRequested(Context&, const StationFiles&) const {
    return plan_.catalogueRequest;
  }
  void CatalogueRequest(Context& ctx, const std::vector<std::string>& block);
  void Closing(Context& ctx, const std::vector<std::string>& block);

 private:
  void Add(PlanSource source, std::string_view line, const ItemVerdict& v);

  Plan& plan_;
  bool queueMade_ = false;       // the selection ran
  int queueLines_ = 0;           // lines of <CALL>.EFC as it stands
  int jobsSeen_ = 0;             // queue lines and added records met so far
  int count_[4] = {0, 0, 0, 0};  // items so far, by source
};

}  // namespace hauler
