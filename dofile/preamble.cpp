// The do-file's preamble block and the queue-pop line.
#include "dofile/dofile.h"
#include "util/text.h"

namespace hauler {

void WritePreamble(Context& ctx) {
  const StationProfile& p = ctx.profile;
  DoFile& f = ctx.doFile;
  if (f.path.empty()) f.path = ctx.home.kxDir + p.call + ".KXD";
  if (f.out.is_open()) f.out.Close();
  f.out = ctx.fs.Create(f.path);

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

std::string QueuePopLine(const Context& ctx) {
  return "!!D" + ctx.proc.ownPath + " EFC " + ctx.profile.call;
}

}  // namespace hauler
