// The profile panel: a summary of the loaded station in the current text
// window (the right transfer pane, or a box of the GEGEVENS list).
#include <string>

#include "profiles/profile.h"
#include "util/text.h"

namespace hauler {

namespace {

// The next multiple of the interval after the current hour, wrapping to
// the interval itself past 23.
int NextForwardingHour(int interval, int hour) {
  int h = 0;
  if (interval > 0) {
    while (h <= hour) h += interval;
  }
  if (h > 23) h = interval;
  return h;
}

}  // namespace

void ShowStationProfile(Context& ctx) {
  Screen& s = ctx.con.screen;
  const StationProfile& p = ctx.profile;
  const bool kx = p.programType == ProgramType::KX;
  const bool gp = p.programType == ProgramType::GP;
  const bool qz = p.programType == ProgramType::QZBOX;

  s.TextColor(15);
  s.GotoXY(1, 2);
  s.WriteLn(" " + p.call + ".KXM is ingeladen.");
  s.TextColor(10);
  s.GotoXY(1, 4);
  s.WriteLn(" Programma    : " + UpperText(p.programText()));
  s.WriteLn(" UploadDir    : " + ShortenLeft(p.uploadDir(), 22));
  if (!qz) {
    s.Write(" DownloadDir  : ");
    if (p.downloadDir().empty()) {
      s.TextColor(14);
      s.WriteLn("Huidige");
      s.TextColor(10);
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
    s.WriteLn(" Volgende FWD : " +
              TwoDigitText(static_cast<unsigned>(h < 0 ? 0 : h)) + ":00 Uur");
  }
  s.TextColor(14);
  s.WriteLn();
}

}  // namespace hauler
