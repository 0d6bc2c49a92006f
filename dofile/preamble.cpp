// SPDX-License-Identifier: GPL-2.0-or-later
// The do-file's preamble block and the queue-pop line.
#include "dofile/dofile.h"
#include "profiles/station_files.h"
#include "util/text.h"

namespace hauler {

void WritePreamble(Context& ctx) {
  const StationProfile& p = ctx.profile;
  DoFile& f = ctx.doFile;
  const StationFiles files(ctx.home, p.call);
  if (f.path.empty()) f.path = files.doFile;
  // Made when the turn first needs it (PassSink): a turn without actions
  // never touches it.
  f.out = AtomicFile(ctx.fs, f.path, files.doFileTemp, AtomicFile::Later{});

  f.Line("!" + p.mycall());
  f.Line(p.call);
  if (p.programType == ProgramType::QZBOX) {
    const std::string capture = "!!2" + p.captureDir() + p.call + ".CAP";
    f.Line(p.bbsWaitText());
    if (p.reverseOn) {
      f.Line("!!M" + p.reverseText());
      f.Line("!!N3");
      f.Line(capture);
      f.Line("RM");
      f.Line("KM");
    }
    f.Line(capture);
    f.Line("!!2");
    return;
  }
  f.Line("");
  f.Line("!!2");
  if (UpperText(p.preambleLine()) != "NEE") f.Line(p.preambleLine());
  if (p.programType == ProgramType::KX && p.sysop) {
    f.Line("!!1WT>");
    f.Line("//E WT>");
    f.Line("!!1");
    f.Line("//SYSOP");
  }
}

std::string QueuePopLine(const Context& ctx, std::string_view record) {
  return QueuePopText(ctx.proc.ownPath, ctx.profile.call, record);
}

}  // namespace hauler
