// SPDX-License-Identifier: GPL-2.0-or-later
// The upload block of one file of the station's upload directory, and the
// decision of the walk over them.
#include "dofile/dofile.h"
#include "profiles/pass_shared.h"
#include "util/text.h"

namespace hauler {

std::vector<std::string> UploadBlock(const StationProfile& p,
                                     std::string_view name) {
  const std::string local = p.uploadDir() + std::string(name);
  if (p.programType == ProgramType::QZBOX) {
    // A mailbox takes the file as a message to its base name: a bulletin
    // when that holds "@", else a personal message.
    const std::string name8 = BaseName8(name);
    const bool bulletin = name8.find('@') != std::string::npos;
    return {"!!1" + p.sendWaitText(),
            (bulletin ? "SB " : "SP ") + name8,
            "!!1" + p.titleWaitText(),
            p.titleText() + "(" + std::string(name) + ")",
            "!!1" + p.bbsWaitText(),
            SendTextLine(local)};
  }
  return {"!!1" + p.uploadWaitText(),
          "//WP " + p.downloadDir() + std::string(name),
          "!!1OK",
          "!!S" + local,
          "!!1BIN-RX",
          DeleteLine(local)};
}

void WriteUploadBlock(Context& ctx) {
  ctx.doFile.Lines(UploadBlock(ctx.profile, ctx.currentUpload.name));
}

std::vector<DirEntry> UploadCandidates(const Context& ctx) {
  // The archive mask finds ordinary files only.
  return ctx.fs.Search(ctx.profile.uploadDir() + "*.*", kAttrArchive);
}

// The limit is strict: a file that brings the total to exactly MaxBytes
// stays behind; a later, smaller one may still fit.
ItemVerdict WeighUpload(Context& ctx, const DirEntry& e) {
  ItemVerdict v;
  // The do-file deletes each sent file with a DOS command: a name that
  // cannot stand in one is left out of the walk.
  if (!IsValidDosName(e.name)) {
    v.reason = Reason::kInvalidName;
    return v;
  }
  PassCounters& c = ctx.pass;
  c.files += 1;
  v.size = e.size;
  v.room = ByteLimitRoom(ctx, false);
  c.bytes += e.size;
  LogLine(ctx, e.name, e.size);  // grey when over the limit
  if (FitsByteLimit(ctx)) {
    v.verdict = Verdict::kGoes;
    ctx.currentUpload = e;
    v.block = UploadBlock(ctx.profile, e.name);
  } else {
    v.verdict = Verdict::kWaits;
    c.files -= 1;
    c.bytes -= e.size;
  }
  return v;
}

}  // namespace hauler
