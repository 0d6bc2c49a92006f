// SPDX-License-Identifier: GPL-2.0-or-later
// The profile panel: a summary of the loaded station in the current text
// window (the right transfer pane, or a box of the GEGEVENS list).
#include <string>

#include "profiles/pass_shared.h"
#include "profiles/profile.h"
#include "ui/colours.h"
#include "util/text.h"

namespace hauler {

namespace {

// The next hour at which AT.KX starts the station: the scheduler file
// holds 01, 01 + interval, 01 + 2 * interval, ... up to 23. The first of
// them after the current hour (the line of the current hour itself has run
// at its :00), or 01 of the next day when none is left today.
// The first of the station's hours in AT.KX after this one; the first of
// the day when none is left today.
int NextForwardingHour(int interval, int hour) {
  for (int h : ForwardingHours(interval))
    if (h > hour) return h;
  return 1;
}

}  // namespace

void ShowStationProfile(Context& ctx) {
  Screen& s = ctx.con.screen;
  const StationProfile& p = ctx.profile;
  const bool kx = p.programType == ProgramType::KX;
  const bool gp = p.programType == ProgramType::GP;
  const bool qz = p.programType == ProgramType::QZBOX;

  s.TextColor(kWhite);
  s.GotoXY(1, 2);
  s.WriteLn(" " + p.call + ".KXM is ingeladen.");
  s.TextColor(kLightGreen);
  s.GotoXY(1, 4);
  s.WriteLn(" Programma    : " + UpperText(p.programText()));
  s.WriteLn(" UploadDir    : " + ShortenLeft(p.uploadDir(), 22));
  if (!qz) {
    s.Write(" DownloadDir  : ");
    if (p.downloadDir().empty()) {
      s.TextColor(kYellow);
      s.WriteLn("Huidige");
      s.TextColor(kLightGreen);
    } else {
      s.WriteLn(ShortenLeft(p.downloadDir(), 22));
    }
  }
  if (!gp) s.WriteLn(" Capture-Dir  : " + p.captureDir());
  s.WriteLn(" Mycall       : " + p.mycall());
  if (kx) s.WriteLn(std::string(" Sysop        : ") + (p.sysop ? "JA" : "NEE"));
  if (!gp) s.WriteLn(" Reverse      : " + p.reverse());
  if (p.catalogCount() > 0 && qz)
    s.WriteLn(" List-Cmds    : " + IntToText(p.catalogCount()));
  if (p.catalogCount() > 0 && kx)
    s.WriteLn(" Catalog's    : " + IntToText(p.catalogCount()));
  if (p.maxBytes != 0)
    s.WriteLn(" Maximaal     : " + IntToText(p.maxBytes) +
              " Bytes overdracht!");
  if (p.fwdInterval != 0) {
    int h = NextForwardingHour(p.fwdInterval, ctx.clock.Hour());
    s.WriteLn(" Volgende FWD : " + TwoDigitText(static_cast<unsigned>(h)) +
              ":00 Uur");
  }
  s.TextColor(kYellow);
  s.WriteLn();
}

}  // namespace hauler
