// SPDX-License-Identifier: GPL-2.0-or-later
// The prediction of a station's turn: the hooks the upload walk and the
// queue conversion call at their decision points, and the turn itself run
// with nothing written.
#include "dofile/plan.h"


#include "catalogue/dirlist.h"
#include "catalogue/select_remote.h"
#include "dofile/convert.h"
#include "dofile/dofile.h"
#include "dofile/efc_queue.h"
#include "profiles/pass_shared.h"
#include "profiles/station_files.h"
#include "util/text.h"

namespace hauler {

namespace {

PlanItem* Current(Context& ctx) {
  if (!ctx.plan || ctx.plan->items.empty()) return nullptr;
  return &ctx.plan->items.back();
}

// The verdict of a queue item, from what the conversion did with it: the
// lines it wrote, whether it was weighed and taken back, the message it
// filed.
void Settle(PlanItem& item) {
  if (item.source == PlanSource::kUpload) return;  // decided by the walk
  item.reason = PlanReason::kNone;
  if (!item.block.empty()) {
    item.verdict = PlanVerdict::kGoes;
  } else if (item.size >= 0) {
    item.verdict = !item.undone            ? PlanVerdict::kStays
                   : !item.message.empty() ? PlanVerdict::kTooLarge
                                           : PlanVerdict::kWaits;
  } else {
    item.verdict = PlanVerdict::kDropped;
    const auto r = SplitQueueRecord(item.line);
    if (!item.message.empty())
      item.reason = PlanReason::kInvalidName;
    else if (r && r->kind == QueueRecordKind::kRead)
      item.reason = PlanReason::kInvalidSize;
    else if (r && r->kind == QueueRecordKind::kSend)
      item.reason = PlanReason::kFileMissing;
    else
      item.reason = PlanReason::kNotARecord;
  }
}

void Begin(Context& ctx, PlanSource source, std::string_view line) {
  Plan& plan = *ctx.plan;
  if (!plan.items.empty()) Settle(plan.items.back());
  int index = 1;
  for (auto it = plan.items.rbegin(); it != plan.items.rend(); ++it)
    if (it->source == source) {
      index = it->index + 1;
      break;
    }
  PlanItem& item = plan.items.emplace_back();
  item.source = source;
  item.index = index;
  item.line = std::string(line);
  ctx.doFile.planned = &item.block;
}

// The first line of <CALL>.DAY as CatalogDue reads it.
std::string DayLine(const Context& ctx) {
  const std::string path = StationFiles(ctx.home, ctx.profile.call).dayFile;
  if (!ctx.fs.FileExists(path)) return {};
  const auto lines = ctx.fs.ReadLines(path, 9);
  return lines.empty() ? std::string() : lines.front();
}

}  // namespace

void PlanLine(Context& ctx, std::string_view line) {
  if (!ctx.plan) return;
  Plan& plan = *ctx.plan;
  const int seen = plan.converted++;
  const PlanSource source = seen < plan.queueLines ? PlanSource::kQueue
                            : seen < plan.queueLines + plan.selected
                                ? PlanSource::kSelected
                                : PlanSource::kMessageList;
  Begin(ctx, source, line);
}

void PlanUpload(Context& ctx, std::string_view name, std::int64_t size) {
  if (!ctx.plan) return;
  Begin(ctx, PlanSource::kUpload, name);
  PlanItem& item = ctx.plan->items.back();
  item.size = size;
  // Weighed and, unless it goes, taken back: it waits.
  item.verdict = PlanVerdict::kWaits;
  item.reason = PlanReason::kNone;
}

void PlanUploadInvalid(Context& ctx) {
  PlanItem* item = Current(ctx);
  if (!item) return;
  item->size = -1;
  item->verdict = PlanVerdict::kDropped;
  item->reason = PlanReason::kInvalidName;
}

void PlanUploadGoes(Context& ctx) {
  if (PlanItem* item = Current(ctx)) item->verdict = PlanVerdict::kGoes;
}

void PlanWeighs(Context& ctx, std::int64_t size) {
  PlanItem* item = Current(ctx);
  if (!item) return;
  item->size = size;
  // A send may reach the limit; an upload, a read or a download stays below.
  const bool send = item->source != PlanSource::kUpload &&
                    !item->line.empty() && item->line[0] == 'C';
  item->room = ByteLimitRoom(ctx, send);
}

void PlanUndoes(Context& ctx) {
  if (PlanItem* item = Current(ctx)) item->undone = true;
}

void PlanMessage(Context& ctx, std::string_view text) {
  if (PlanItem* item = Current(ctx)) item->message = std::string(text);
}

std::vector<std::string> PlanQueueLines(Context& ctx, std::string_view queue) {
  std::vector<std::string> lines;
  if (ctx.fs.FileExists(queue)) lines = ctx.fs.ReadLines(queue, kMaxText);
  if (!ctx.plan) return lines;
  ctx.plan->queueLines = static_cast<int>(lines.size());
  lines.insert(lines.end(), ctx.plan->added.begin(), ctx.plan->added.end());
  return lines;
}

void PlanSelection(Context& ctx, const std::vector<std::string>& records) {
  if (!ctx.plan) return;
  Plan& plan = *ctx.plan;
  plan.queueMade = true;  // the selection makes the queue, even empty
  plan.added.insert(plan.added.begin(), records.begin(), records.end());
  plan.selected = static_cast<int>(records.size());
}

bool PlanAddsRecords(const Context& ctx) {
  return ctx.plan && (!ctx.plan->added.empty() || ctx.plan->queueMade);
}

bool PlanKeeps(Context& ctx, const std::vector<std::string>& kept) {
  if (!ctx.plan) return false;
  if (!ctx.plan->items.empty()) Settle(ctx.plan->items.back());
  ctx.plan->queueReplaced = true;
  ctx.plan->kept = kept;
  return true;
}

bool PlanRequestsCatalogue(const Context& ctx) {
  return ctx.plan && ctx.plan->catalogueRequest;
}

void PlanTail(Context& ctx) {
  if (!ctx.plan) return;
  ctx.doFile.planned = &ctx.plan->tail;
}

Plan PlanTurn(Context& ctx) {
  Plan plan;
  const StationProfile& p = ctx.profile;
  const StationFiles files(ctx.home, p.call);
  PassCounters& c = ctx.pass;
  c = PassCounters{};
  ctx.plan = &plan;
  struct Restore {
    Context& ctx;
    ~Restore() {
      ctx.plan = nullptr;
      ctx.doFile.planned = nullptr;
      ctx.pass = PassCounters{};
    }
  } restore{ctx};

  plan.catalogueRequest = ctx.fs.FileExists(files.marker) ||
                          CatalogDueOn(p, DayLine(ctx), ctx.clock.Today());
  // The automatic selection of new DirList entries, as the unattended
  // pass makes it; in a plan it only records the downloads it would queue.
  const bool newFiles = ctx.newFiles;
  CheckNewEntries(ctx);
  if (ctx.newFiles && p.autoSelect) SelectRemoteFiles(ctx, false);
  ctx.newFiles = newFiles;
  if (p.programType == ProgramType::QZBOX &&
      ctx.fs.FileExists(files.messageList))
    plan.queueMade = true;

  // The pass's own upload walk, its decisions recorded by the hooks.
  UploadWalk(ctx);

  ConvertQueue(ctx);
  c.actions += c.files;
  plan.totals = c;
  plan.doFileKept = c.actions > 0;
  return plan;
}

}  // namespace hauler
