// SPDX-License-Identifier: GPL-2.0-or-later
// The forwarding pass: every station profile in turn, each station's
// do-file with its preamble, uploads and queue, the scheduler file around
// them.
#include "catalogue/capture.h"
#include "core/drivers.h"
#include "dofile/dofile.h"
#include "dofile/pass_sink.h"
#include "dofile/turn.h"
#include "profiles/pass_log.h"
#include "profiles/pass_shared.h"
#include "profiles/profile.h"
#include "profiles/station_check.h"
#include "profiles/station_files.h"
#include "profiles/station_lock.h"
#include "profiles/transfer_panes.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

namespace {

// The pass keeps the screen around the turn and the do-file's commit: the
// turn (dofile/turn.h) does the rest with the pass's sink.
void StationTurn(Context& ctx, const DirEntry& entry) {
  const HomeDirs& home = ctx.home;
  Screen& s = ctx.con.screen;

  if (ctx.profile.call != UpperText(BaseName8(entry.name)))
    LoadListedProfile(ctx, home.haulerDir + entry.name, entry.name);
  const StationFiles files(home, ctx.profile.call);
  // What the operator's check finds in the profile goes into the log, once
  // a pass, so that a setting that reads otherwise than meant is seen.
  if (ctx.unattended() && !PassLogPath(ctx).empty())
    for (const Finding& f : CheckStation(ctx, entry.name).findings)
      LogStationEvent(ctx, "warning " + FindingText(f));

  if (ctx.fs.FileExists(files.saveFile)) ProcessCapture(ctx);
  // The do-file is written to its temporary sibling; it takes its name
  // only after the queue has been replaced, so that a turn that fails
  // leaves the old do-file and the old queue as they were.
  PassSink sink;
  RunStationTurn(ctx, sink);

  PassCounters& c = ctx.pass;
  if (c.actions == 0) {
    // In the right pane, also when the queue conversion left the status
    // line's full-screen window in force.
    WindowOn(s, kRightPaneText);
    s.GotoXY(1, 15);
    s.Write(" Do-File gewist, Geen Acties.");
    ctx.doFile.out.Abandon();
    if (ctx.fs.FileExists(files.doFile)) ctx.fs.Delete(files.doFile);
  } else {
    ctx.doFile.out.Commit();
  }
  if (ctx.interactive())
    StatusLine(ctx.con, "Totaal: " + IntToText(c.bytes) + " Bytes in " +
                            IntToText(c.files) + " Files");
  LogLine(ctx, "Aantal  ", c.files);
  if (c.actions > 0) {
    LogLine(ctx, "Bytes   ", c.bytes);
    s.GotoXY(2, 15);
    s.Write("Totaal " + IntToText(c.actions) + " Acties.");
  }
  c = PassCounters{};

  ctx.con.Delay(4000);
  if (ctx.unattended()) {
    CloseWindow(ctx.con);
    CloseWindow(ctx.con);
  }
}

}  // namespace

void ForwardingPass(Context& ctx) {
  if (ctx.interactive()) {
    MenuScreen(ctx.con, kBarMain);
    StatusLine(ctx.con, "HAULER gebruikt " + ctx.home.haulerDir);
  }
  {
    // AT.KX's lock from reading it to its rename, each station's for its
    // turn (profiles/station_lock.h).
    const HeldLock scheduler = LockScheduler(ctx);
    UpdateSchedulerFile(ctx, SchedulerMode::kStart);
    const std::vector<DirEntry> profiles =
        ctx.fs.Search(ctx.home.haulerDir + "*.KXM", kAttrArchive);
    // AT.KX is rewritten all the same, but a pass that serves no station
    // says where it looked (HAULERDIR unset is KXDIR).
    if (profiles.empty() && ctx.unattended()) {
      const std::string text = NoProfileText(ctx);
      if (ctx.sayWarning) ctx.sayWarning(text);
      LogEvent(ctx, "warning " + text);
    }
    for (const DirEntry& e : profiles) {
      const HeldLock station = LockStation(ctx, BaseName8(e.name));
      StationTurn(ctx, e);
    }
    UpdateSchedulerFile(ctx, SchedulerMode::kFinish);
  }
  if (ctx.interactive()) {
    MenuScreen(ctx.con, kBarForward);
    return;
  }
  ExitProgram(ctx);
}

}  // namespace hauler
