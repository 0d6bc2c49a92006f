// SPDX-License-Identifier: GPL-2.0-or-later
// The prediction of a station's turn: the turn run with the plan's sink.
#include "dofile/plan.h"

#include "catalogue/select_remote.h"
#include "dofile/convert.h"
#include "dofile/turn.h"
#include "profiles/pass_shared.h"
#include "profiles/station_files.h"

namespace hauler {

void PlanSink::Add(PlanSource source, std::string_view line,
                   const ItemVerdict& v) {
  PlanItem& item = plan_.items.emplace_back();
  item.source = source;
  item.index = ++count_[static_cast<int>(source)];
  item.line = std::string(line);
  item.size = v.size;
  item.room = v.room;
  item.verdict = v.verdict;
  item.reason = v.reason;
  item.message = v.message;
  item.block = v.block;
}

void PlanSink::Catalogue(Context& ctx, const CatalogueDecision& decision) {
  // The do-file asks for the listings when one is due today or a request
  // still stands (its marker <CALL>.GO!). The pass's sink asks the marker
  // itself when it writes the request.
  plan_.catalogueRequest =
      decision.due ||
      ctx.fs.FileExists(StationFiles(ctx.home, ctx.profile.call).marker);
}

void PlanSink::Selection(Context&, const RemoteSelection& selection) {
  queueMade_ = true;
  plan_.added.insert(plan_.added.begin(), selection.records.begin(),
                     selection.records.end());
  plan_.selected = static_cast<int>(selection.records.size());
}

void PlanSink::Upload(Context&, std::string_view name, const ItemVerdict& v) {
  Add(PlanSource::kUpload, name, v);
}

std::optional<std::vector<std::string>> PlanSink::QueueLines(
    Context& ctx, const StationFiles& f) {
  std::optional<std::vector<std::string>> lines = QueueFileLines(ctx, f);
  queueLines_ = lines ? static_cast<int>(lines->size()) : 0;
  if (!lines && !queueMade_) return std::nullopt;
  if (!lines) lines.emplace();
  lines->insert(lines->end(), plan_.added.begin(), plan_.added.end());
  return lines;
}

void PlanSink::Job(Context&, const std::string& line, const ItemVerdict& v) {
  const int seen = jobsSeen_++;
  const PlanSource source = seen < queueLines_ ? PlanSource::kQueue
                            : seen < queueLines_ + plan_.selected
                                ? PlanSource::kSelected
                                : PlanSource::kMessageList;
  Add(source, line, v);
}

void PlanSink::Queue(Context&, const StationFiles&,
                     const std::vector<std::string>& kept) {
  plan_.queueReplaced = true;
  plan_.kept = kept;
}

void PlanSink::CatalogueRequest(Context&,
                                const std::vector<std::string>& block) {
  plan_.tail.insert(plan_.tail.end(), block.begin(), block.end());
}

void PlanSink::Closing(Context&, const std::vector<std::string>& block) {
  plan_.tail.insert(plan_.tail.end(), block.begin(), block.end());
}

Plan PlanTurn(Context& ctx) {
  Plan plan;
  // The counters start from nothing and, like the DirList flag, are left
  // as the plan found them.
  struct Restore {
    Context& ctx;
    bool newFiles;
    ~Restore() {
      ctx.pass = PassCounters{};
      ctx.newFiles = newFiles;
    }
  } restore{ctx, ctx.newFiles};
  ctx.pass = PassCounters{};
  PlanSink sink(plan);
  RunStationTurn(ctx, sink);
  plan.totals = ctx.pass;
  plan.doFileKept = ctx.pass.actions > 0;
  return plan;
}

}  // namespace hauler
