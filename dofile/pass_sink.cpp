// SPDX-License-Identifier: GPL-2.0-or-later
// The pass's sink: the turn's decisions written, filed and logged.
#include "dofile/pass_sink.h"

#include "catalogue/messages.h"
#include "catalogue/select_remote.h"
#include "dofile/dofile.h"
#include "dofile/turn.h"
#include "profiles/pass_log.h"
#include "profiles/pass_shared.h"
#include "profiles/profile.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

namespace {

// Why a job is deferred or removed, as the pass log says it.
std::string_view Why(const ItemVerdict& v) {
  switch (v.verdict) {
    case Verdict::kWaits:
      return "byte limit reached";
    case Verdict::kStays:
      return "no download block for GP";
    case Verdict::kTooLarge:
      return "larger than the byte limit";
    case Verdict::kGoes:
    case Verdict::kDropped:
      break;
  }
  switch (v.reason) {
    case Reason::kNotARecord:
      return "not a record";
    case Reason::kInvalidSize:
      return "invalid size";
    case Reason::kFileMissing:
      return "file missing";
    case Reason::kInvalidName:
      return "invalid name";
    case Reason::kNone:
    case Reason::kBlankLine:
      break;
  }
  return {};
}

}  // namespace

std::string JobLogText(const std::string& line, const ItemVerdict& v) {
  switch (v.verdict) {
    case Verdict::kGoes:
      return "job written " + line;
    case Verdict::kWaits:
    case Verdict::kStays:
      return "job deferred " + line + " (" + std::string(Why(v)) + ")";
    case Verdict::kTooLarge:
    case Verdict::kDropped:
      break;
  }
  if (v.reason == Reason::kBlankLine) return {};
  return "job removed " + line + " (" + std::string(Why(v)) + ")";
}

// The do-file's temporary is made before the turn's first step that
// leaves a trace outside it (a queue rewritten, a list deleted, a message
// sent, a line logged): a do-file that cannot be made still ends the turn
// before any of them, as when it was made at the preamble.
namespace {
void MakeDoFile(Context& ctx) { ctx.doFile.out.Open(); }
}  // namespace

void PassSink::Catalogue(Context& ctx, const CatalogueDecision& decision) {
  ApplyCatalogue(ctx, decision);
}

void PassSink::SchedulerLines(Context& ctx) {
  UpdateSchedulerFile(ctx, SchedulerMode::kAddStation);
}

void PassSink::Preamble(Context& ctx) {
  ctx.doFile.path = StationFiles(ctx.home, ctx.profile.call).doFile;
  WritePreamble(ctx);
}

void PassSink::Selection(Context& ctx, const RemoteSelection& selection) {
  MakeDoFile(ctx);
  QueueSelection(ctx, selection);
}

void PassSink::Panes(Context& ctx) {
  if (ctx.interactive()) MenuScreen(ctx.con, kBarMain);
  OpenTransferPanes(ctx);
  ShowStationProfile(ctx);
}

void PassSink::Upload(Context& ctx, std::string_view, const ItemVerdict& v) {
  ctx.doFile.Lines(v.block);
}

void PassSink::Uploaded(Context& ctx) {
  const PassCounters& c = ctx.pass;
  if (c.files > 0) MakeDoFile(ctx);
  if (c.files > 0)
    LogStationEvent(ctx, "uploads " + IntToText(c.files) + " files " +
                             IntToText(c.bytes) + " bytes");
}

std::optional<std::vector<std::string>> PassSink::QueueLines(
    Context& ctx, const StationFiles& f) {
  return QueueFileLines(ctx, f);
}

void PassSink::Messages(Context& ctx, const StationFiles& f,
                        const std::vector<ItemVerdict>& verdicts) {
  // The do-file's temporary comes before the turn's first trace outside
  // it, as for the jobs themselves.
  for (const ItemVerdict& v : verdicts)
    if (!v.message.empty()) {
      MakeDoFile(ctx);
      break;
    }
  messages_.emplace(ctx, f);
  nextMessage_ = 0;
  const std::string base = ctx.home.remDir + MessageAddressee(ctx);
  for (const ItemVerdict& v : verdicts)
    if (!v.message.empty()) messages_->Add(v.message, base);
  messages_->Reserve();
}

void PassSink::Job(Context& ctx, const std::string& line,
                   const ItemVerdict& v) {
  MakeDoFile(ctx);
  if (!v.message.empty()) {
    if (messages_)
      messages_->File(nextMessage_++);
    else
      SendSystemMessage(ctx, v.message,
                        ctx.home.remDir + MessageAddressee(ctx));
  }
  if (const std::string text = JobLogText(line, v); !text.empty())
    LogStationEvent(ctx, text);
  ctx.doFile.Lines(v.block);
}

void PassSink::Queue(Context& ctx, const StationFiles& f,
                     const std::vector<std::string>& kept) {
  MakeDoFile(ctx);
  ReplaceFile(ctx.fs, f.queue, f.queueTemp, kept);
}

void PassSink::ListConverted(Context& ctx, const StationFiles& f) {
  MakeDoFile(ctx);
  ctx.fs.Delete(f.messageList);
}

void PassSink::Converted(Context&, const StationFiles&) {
  if (messages_) messages_->Settle();
}

bool PassSink::CatalogueRequested(Context& ctx, const StationFiles& f) {
  return ctx.fs.FileExists(f.marker);
}

void PassSink::CatalogueRequest(Context& ctx,
                                const std::vector<std::string>& block) {
  MakeDoFile(ctx);
  LogStationEvent(ctx, "catalogue requested");
  ctx.doFile.Lines(block);
}

void PassSink::Closing(Context& ctx, const std::vector<std::string>& block) {
  ctx.doFile.Lines(block);
}

// The pass's own walk and conversion, for the callers that run one step
// of the turn alone.
void UploadWalk(Context& ctx) {
  PassSink sink;
  UploadWalk(ctx, sink);
}

void ConvertQueue(Context& ctx) {
  PassSink sink;
  ConvertQueue(ctx, sink);
}

}  // namespace hauler
