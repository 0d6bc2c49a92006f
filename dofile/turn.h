// SPDX-License-Identifier: GPL-2.0-or-later
// A station's turn, sequenced once: the catalogue decision, the selection,
// the upload walk, the queue conversion and the closing block. Every
// decision is handed to a sink the moment it is made; the sink decides
// what becomes of it. The pass's sink (dofile/pass_sink.h) writes the
// do-file, the queue, the system messages and the pass log; the plan's
// sink (dofile/plan.h) records, for the queue view, and writes nothing.
//
// The sink is a template parameter, not an interface: the two sinks are
// plain types with the same member functions, chosen at compile time, so
// that the pass's order of file operations is written in one place and no
// virtual call stands between a decision and its effect (virtual functions
// stay at the platform seam). A sink has these members:
//   Catalogue(ctx, CatalogueDecision)   the listing request decided
//   SchedulerLines(ctx)                 the station's hours into AT.KX
//   Preamble(ctx)                       the do-file opened, its preamble
//   Selection(ctx, RemoteSelection)     new remote files chosen
//   Panes(ctx)                          the transfer panes and the panel
//   Upload(ctx, name, ItemVerdict)      one file of the upload directory
//   Uploaded(ctx)                       the walk is over
//   QueueLines(ctx, files)              the queue as it stands for the
//                                       conversion (nullopt: none)
//   Messages(ctx, files, verdicts)      every queue line decided, before
//                                       the first acts: the system
//                                       messages among them
//   Job(ctx, line, ItemVerdict)         one queue line converted
//   Queue(ctx, files, kept)             the records the queue keeps
//   ListConverted(ctx, files)           the message list is in the queue
//   Converted(ctx, files)               the queue and the list are written
//   CatalogueRequested(ctx, files)      whether the listings are asked for
//   CatalogueRequest(ctx, block)        the catalogue request block
//   Closing(ctx, block)                 the closing block
//
// Nothing in the station layer below includes this file or a sink: the
// turn sits on top of it, and core and the queue view run it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/dirlist.h"
#include "catalogue/select_remote.h"
#include "dofile/convert.h"
#include "dofile/dofile.h"
#include "profiles/context.h"
#include "profiles/pass_shared.h"
#include "profiles/station_files.h"

namespace hauler {

template <class Sink>
void UploadWalk(Context& ctx, Sink& sink) {
  for (const DirEntry& e : UploadCandidates(ctx)) {
    const ItemVerdict v = WeighUpload(ctx, e);
    sink.Upload(ctx, e.name, v);
  }
}

template <class Sink>
void ConvertQueue(Context& ctx, Sink& sink) {
  const StationFiles files(ctx.home, ctx.profile.call);
  const std::optional<std::vector<std::string>> listed =
      ReadMessageList(ctx, files);
  const std::optional<std::vector<std::string>> lines =
      JobsToConvert(ctx, sink.QueueLines(ctx, files), listed);
  if (lines) {
    // Every job is decided first, so that the sink knows the system
    // messages of the conversion before the first one is filed.
    KeptQueue kept;
    std::vector<ItemVerdict> verdicts;
    verdicts.reserve(lines->size());
    for (const std::string& line : *lines) {
      verdicts.push_back(ConvertRecord(ctx, line));
      kept.Add(line, verdicts.back());
    }
    sink.Messages(ctx, files, verdicts);
    for (std::size_t i = 0; i < lines->size(); ++i)
      sink.Job(ctx, (*lines)[i], verdicts[i]);
    sink.Queue(ctx, files, kept.Lines());
  }
  // Its reads are in the queue now: should the delete fail, a rerun reads
  // the list again, and adds none of the reads that wait already.
  if (listed) sink.ListConverted(ctx, files);
  if (lines) sink.Converted(ctx, files);
  if (sink.CatalogueRequested(ctx, files))
    sink.CatalogueRequest(ctx, CatalogueRequestBlock(ctx, files));
  sink.Closing(ctx, ClosingBlock(ctx, files));
}

// The turn of the loaded station, from the catalogue decision on (a
// SaveFile that waits is processed before it). Adds the files to the
// actions at its end, as the pass counts them.
template <class Sink>
void RunStationTurn(Context& ctx, Sink& sink) {
  const StationProfile& p = ctx.profile;
  sink.Catalogue(ctx, DecideCatalogue(ctx));
  CheckNewEntries(ctx);
  sink.SchedulerLines(ctx);
  sink.Preamble(ctx);
  // An interactive pass never queues downloads by itself.
  if (ctx.newFiles && p.autoSelect && ctx.unattended())
    if (const std::optional<RemoteSelection> s = AutoSelection(ctx))
      sink.Selection(ctx, *s);
  sink.Panes(ctx);
  UploadWalk(ctx, sink);
  sink.Uploaded(ctx);
  ConvertQueue(ctx, sink);
  ctx.pass.actions += ctx.pass.files;
}

}  // namespace hauler
