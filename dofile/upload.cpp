// SPDX-License-Identifier: GPL-2.0-or-later
// The upload block of one file of the station's upload directory.
#include "dofile/dofile.h"
#include "dofile/plan.h"
#include "profiles/pass_shared.h"
#include "util/text.h"

namespace hauler {

void WriteUploadBlock(Context& ctx) {
  const StationProfile& p = ctx.profile;
  DoFile& f = ctx.doFile;
  const std::string& name = ctx.currentUpload.name;
  const std::string local = p.uploadDir() + name;
  if (p.programType == ProgramType::QZBOX) {
    // A mailbox takes the file as a message to its base name: a bulletin
    // when that holds "@", else a personal message.
    const std::string name8 = BaseName8(name);
    const bool bulletin = name8.find('@') != std::string::npos;
    f.Line("!!1" + p.sendWaitText());
    f.Line((bulletin ? "SB " : "SP ") + name8);
    f.Line("!!1" + p.titleWaitText());
    f.Line(p.titleText() + "(" + name + ")");
    f.Line("!!1" + p.bbsWaitText());
    f.Line("!!?" + local + " \\Z\\r");
    return;
  }
  f.Line("!!1" + p.uploadWaitText());
  f.Line("//WP " + p.downloadDir() + name);
  f.Line("!!1OK");
  f.Line("!!S" + local);
  f.Line("!!1BIN-RX");
  f.Line("!!DDEL " + local);
}

// The limit is strict: a file that brings the total to exactly MaxBytes
// stays behind; a later, smaller one may still fit.
void UploadWalk(Context& ctx) {
  const StationProfile& p = ctx.profile;
  PassCounters& c = ctx.pass;
  // The archive mask finds ordinary files only.
  for (const DirEntry& e : ctx.fs.Search(p.uploadDir() + "*.*", kAttrArchive)) {
    PlanUpload(ctx, e.name, e.size);
    // The do-file deletes each sent file with a DOS command: a name that
    // cannot stand in one is left out of the walk.
    if (!IsValidDosName(e.name)) {
      PlanUploadInvalid(ctx);
      continue;
    }
    c.files += 1;
    PlanWeighs(ctx, e.size);
    c.bytes += e.size;
    LogLine(ctx, e.name, e.size);  // grey when over the limit
    if (FitsByteLimit(ctx)) {
      PlanUploadGoes(ctx);
      ctx.currentUpload = e;
      WriteUploadBlock(ctx);
    } else {
      PlanUndoes(ctx);
      c.files -= 1;
      c.bytes -= e.size;
    }
  }
}

}  // namespace hauler
