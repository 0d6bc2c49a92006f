// SPDX-License-Identifier: GPL-2.0-or-later
// hauler-jobs add: a job queued from the command line, through the record
// builders and the checks of the menu's dialogs, appended under the
// station's lock.
#include <string>
#include <vector>

#include "dofile/efc_queue.h"
#include "jobs/jobs.h"
#include "profiles/config_error.h"
#include "profiles/profile.h"
#include "profiles/station_files.h"
#include "profiles/station_lock.h"
#include "util/crc32.h"
#include "util/text.h"

namespace hauler::jobs {

namespace {

Outcome Fail(int code, std::string text) {
  return {code, "", "hauler-jobs: " + std::move(text)};
}

const char* ProgramWord(ProgramType t) {
  switch (t) {
    case ProgramType::KX:
      return "a KX station";
    case ProgramType::GP:
      return "a GP station";
    case ProgramType::QZBOX:
      return "a mailbox (QZBOX)";
  }
  return "";
}

// A field typed in a dialog holds no control character (a line end would
// start another do-file line) and fits the dialog's field.
std::string FieldFault(std::string_view what, std::string_view text,
                       std::size_t max) {
  if (text.empty()) return std::string(what) + " is empty";
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F)
      return std::string(what) + " holds a control character";
  if (text.size() > max)
    return std::string(what) + " is longer than " + std::to_string(max) +
           " characters";
  return {};
}

}  // namespace

Outcome AddJob(Context& ctx, const std::vector<std::string>& args,
               bool deleteAfter) {
  const std::string call = UpperText(args.at(0));
  const std::string& kind = args.at(1);
  const std::size_t n = args.size() - 2;  // the kind's arguments
  const bool known = kind == "read" || kind == "download" || kind == "send" ||
                     kind == "command";
  if (!known) return Fail(kExitUsage, "unknown kind of job '" + kind + "'");
  if ((kind == "read" && n != 2) || (kind == "download" && n != 2) ||
      (kind == "send" && n != 2) || (kind == "command" && n != 1 && n != 2))
    return Fail(kExitUsage, "wrong arguments for " + kind);
  if (deleteAfter && kind != "send")
    return Fail(kExitUsage, "--delete is for send only");

  const StationFiles files(ctx.home, call);
  const auto found = ctx.fs.FindFirst(files.profile, kAttrArchive);
  if (call.empty() || !IsValidDosName(call) || !found)
    return Fail(kExitNoInput, "no station " + call + " in HAULERDIR " +
                                  ctx.home.haulerDir + " (no " + call +
                                  ".KXM)");
  try {
    LoadStationProfile(ctx, ctx.home.haulerDir + found->name);
  } catch (const ConfigError& e) {
    return Fail(kExitConfig,
                "cannot queue for " + call + ": " +
                    (e.message.starts_with("hauler: ") ? e.message.substr(8)
                                                       : e.message));
  }
  const StationProfile& p = ctx.profile;
  auto refuse = [&](const std::string& why) {
    return Fail(kExitData, "cannot queue for " + call + ": " + why);
  };

  std::string record;
  if (kind == "read") {
    if (p.programType != ProgramType::QZBOX)
      return refuse(std::string("a read is for a mailbox (QZBOX); ") + call +
                    " is " + ProgramWord(p.programType));
    if (!ReadNumber(args[2], kDigits) || !ReadNumber(args[3], kDigits))
      return refuse("the message number and the size are digits");
    record = ReadRecord(args[2], args[3]);
  } else if (kind == "download") {
    // As the DOWNLOAD dialog: GP stations get no download block, and a
    // mailbox fetches no files by path (its selection list does).
    if (p.programType != ProgramType::KX)
      return refuse(std::string("a download by path is for a KX station; ") +
                    call + " is " + ProgramWord(p.programType));
    const std::string& path = args[2];
    if (auto f = FieldFault("the path", path, kMaxDownloadPath); !f.empty())
      return refuse(f);
    if (!IsValidDosName(FileNameOf(path)))
      return refuse("the file name of " + path +
                    " has a blank or a character DOS does not take");
    if (!ReadNumber(args[3], kDigits)) return refuse("the size is digits");
    record = DownloadRecord(path, args[3]);
  } else if (kind == "send") {
    // The file as the terminal names it: a DOS path on a mapped drive; a
    // host path (a relative one from where the program was started) is
    // named by its drive.
    std::string local = args[2];
    if (!HasDriveLetter(local) && !local.starts_with('/') &&
        !ctx.startDir.empty())
      local = ctx.startDir +
              (ctx.startDir.ends_with('\\') || ctx.startDir.ends_with('/') ? ""
               : HasDriveLetter(ctx.startDir) ? "\\"
                                              : "/") +
              local;
    if (local.starts_with('/')) local = ctx.fs.ToDos(local);
    switch (CheckSendPath(local)) {
      case SendPathFault::kNone:
        break;
      case SendPathFault::kNoDrive:
        return refuse(local +
                      " lies on no mapped drive: the terminal cannot read "
                      "it (HAULER_DRIVE_<X>)");
      case SendPathFault::kInvalid:
        return refuse(local +
                      " has a blank or a character DOS does not take, or is "
                      "longer than " +
                      std::to_string(kMaxLocalPath) + " characters");
    }
    if (!ctx.fs.FileExists(local))
      return Fail(kExitNoInput,
                  "cannot queue for " + call + ": no file " + local);
    if (auto f = FieldFault("the directory", args[3], kMaxRemoteDir);
        !f.empty())
      return refuse(f);
    record = SendRecord(local, args[3], deleteAfter ? "J" : "N");
  } else {
    const std::string& text = args[2];
    if (auto f = FieldFault("the command", text, kMaxCommand); !f.empty())
      return refuse(f);
    // A line that begins with "!" is one of the terminal's own ("!!D" runs
    // a DOS command), not a command for the station.
    if (text[0] == '!')
      return refuse(
          "a command that begins with '!' is a line for the "
          "terminal, not for the station");
    const std::string save =
        n == 2 ? args[3] : p.captureDir() + p.call + ".CAP";
    if (auto f = FieldFault("the save file", save, kMaxSaveFile); !f.empty())
      return refuse(f);
    if (!IsValidDosPath(save))
      return refuse("the save file " + save +
                    " has a blank or a character DOS does not take");
    record = CommandRecord(text, save);
  }

  {
    const HeldLock lock = LockStation(ctx, call);
    AppendQueueRecord(ctx.fs, files.queue, record);
  }
  return {0,
          "queued for " + call + ": " + record + "\n  tag " +
              Crc32Text(record) + ", in " + files.queue + "\n",
          ""};
}

}  // namespace hauler::jobs
