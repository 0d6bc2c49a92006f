// SPDX-License-Identifier: GPL-2.0-or-later
// The pass's sink of a station's turn (dofile/turn.h): every decision acts
// at once, in the order the turn makes them, so that each file operation
// of the pass stands where it always stood. The do-file goes to its
// temporary sibling; committing it (or abandoning it when the turn holds
// no action) is left to the pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/messages.h"
#include "dofile/verdict.h"
#include "profiles/context.h"
#include "profiles/station_files.h"

namespace hauler {

struct CatalogueDecision;  // profiles/pass_shared.h
struct RemoteSelection;    // catalogue/select_remote.h

struct PassSink {
  void Catalogue(Context& ctx, const CatalogueDecision& decision);
  void SchedulerLines(Context& ctx);
  void Preamble(Context& ctx);
  void Selection(Context& ctx, const RemoteSelection& selection);
  void Panes(Context& ctx);
  void Upload(Context& ctx, std::string_view name, const ItemVerdict& v);
  void Uploaded(Context& ctx);
  std::optional<std::vector<std::string>> QueueLines(Context& ctx,
                                                     const StationFiles& f);
  void Messages(Context& ctx, const StationFiles& f,
                const std::vector<ItemVerdict>& verdicts);
  void Job(Context& ctx, const std::string& line, const ItemVerdict& v);
  void Queue(Context& ctx, const StationFiles& f,
             const std::vector<std::string>& kept);
  void ListConverted(Context& ctx, const StationFiles& f);
  void Converted(Context& ctx, const StationFiles& f);
  bool CatalogueRequested(Context& ctx, const StationFiles& f);
  void CatalogueRequest(Context& ctx, const std::vector<std::string>& block);
  void Closing(Context& ctx, const std::vector<std::string>& block);

 private:
  // The conversion's system messages: filed once each, before the queue
  // that no longer holds their jobs is written (catalogue/messages.h).
  std::optional<MessageBatch> messages_;
  std::size_t nextMessage_ = 0;
};

// The pass log's words for what became of a job: "written", "deferred"
// or "removed", with the reason in brackets; empty for a blank line,
// which is dropped without a word.
std::string JobLogText(const std::string& line, const ItemVerdict& v);

}  // namespace hauler
