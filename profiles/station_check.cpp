// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/station_check.h"

#include <optional>
#include <string_view>

#include "dofile/dofile.h"
#include "profiles/home_dirs.h"
#include "profiles/pass_log.h"
#include "profiles/profile.h"
#include "profiles/station_files.h"
#include "util/text.h"

namespace hauler {

namespace {

using Level = Finding::Level;

// Turns one profile, or the whole environment, into readings (what a value is taken for) and
// findings. CheckStation reads the file once and hands the same ProfileReading to the checks,
// which append to one findings vector. The look for editor marks comes before the test of the load
// result, so a refused profile still gets those findings, while the number and use checks need a
// loaded one. CheckEnvironment goes from the drives over the home directories and the log to
// AT.KX, and leaves AT.KX out when the home directories did not read well.
Finding Warning(int line, std::string text) {
  return {Level::kWarning, line, std::move(text)};
}
Finding Error(int line, std::string text) {
  return {Level::kError, line, std::move(text)};
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// Only 1 takes the singular, so 0 gives "0 days" and a negative count also takes the plural.
std::string Plural(long n, std::string_view one, std::string_view more) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : more);
}

// A directory's host place: "host DIR", or why it has none.
std::string HostOf(const DosFs& fs, const std::string& dir) {
  // The drive letter matters only once the mapping has failed: it tells an unmapped drive, which a
  // HAULER_DRIVE_ variable can cure, from a path that names no drive at all.
  if (auto host = fs.ToHost(dir)) return "host " + *host;
  if (HasDriveLetter(dir))
    return std::string("drive ") + dir[0] + ": is not mapped (HAULER_DRIVE_" +
           dir[0] + ")";
  return "no host path";
}

// What is wrong with a directory the programs write into: empty when it
// exists and can be written, else "does not exist (...)" or "cannot be
// written (...)". A directory whose owner may not write it is read-only to
// DOS and to the terminal, also where root could write it.
std::string DirectoryFault(const DosFs& fs, const std::string& dir) {
  if (!DirExists(fs, dir)) return "does not exist (" + HostOf(fs, dir) + ")";
  std::string path = dir;
  // Attributes are asked for the name without its closing separators: "C:\UP\" becomes "C:\UP".
  // The loop stops at three characters so that a root such as "C:\" keeps its backslash and does
  // not shrink to a bare drive.
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
    path.pop_back();
  const auto attr = fs.Attributes(path);
  // Attributes that cannot be had count as no fault here; the directory was already found to exist
  // above.
  if (attr && (*attr & kAttrReadOnly))
    return "cannot be written (" + HostOf(fs, dir) + ")";
  return {};
}

// A directory setting as read: the path and where it is on the host.
std::string DirReadAs(const DosFs& fs, const std::string& dir) {
  return dir + " (" + HostOf(fs, dir) + ")";
}

bool IsQzbox(const StationProfile& p) {
  return p.programType == ProgramType::QZBOX;
}

// The names of the settings, as the profile panel and the README call
// them.
constexpr const char* kSlotNames[kSettingsSlots + 1] = {
    "",
    "program",
    "UploadDir",
    "Mycall",
    "Sysop",
    "DownloadDir",
    "Reverse",
    "reserved",
    "CatalogDays",
    "CaptureDir",
    "FwdInterval",
    "PreambleLine",
    "BbsWaitText",
    "ReverseText",
    "SendWaitText",
    "TitleWaitText",
    "TitleText",
    "UploadWaitText",
    "AutoSelect",
    "MaxBytes",
    "ListTemplate",
};

// What a setting of a loaded profile reads as.
std::string ReadAs(const DosFs& fs, const StationProfile& p, int slot) {
  // The slot as the loader keeps it, which can differ from the text in the file; CheckStation
  // shows the file's own text beside this reading.
  const std::string& s = p.slot[slot];
  const bool qzbox = IsQzbox(p);
  // Callers build the text before this decides, so the expression passed in is evaluated for every
  // program type and must work for each of them.
  auto onlyFor = [&](bool used, std::string what) {
    return used ? what : std::string("not used by this program");
  };
  switch (slot) {
    case kSlotProgram:
      return UpperText(s);
    case kSlotUploadDir:
      return DirReadAs(fs, s);
    case kSlotMycall:
      return s;
    case kSlotSysop:
      return p.sysop ? "yes" : "no";
    case kSlotDownloadDir:
      return s.empty() ? "the station's current directory" : s;
    case kSlotReverse:
      return p.reverseOn ? "reverse forwarding as " + p.reverseCall : "off";
    case kSlotReserved:
      return "not used";
    case kSlotCatalogDays:
      // GP is asked first because its CatalogDays may hold any number without effect; CheckUse
      // warns about one that is not 0.
      if (p.programType == ProgramType::GP) return "not used by GP";
      // Zero and negative days both read as "never", matching the catalogDays > 0 test in
      // CheckUse.
      return p.catalogDays > 0 ? "every " + Plural(p.catalogDays, "day", "days")
                               : "never";
    case kSlotCaptureDir:
      return DirReadAs(fs, s);
    case kSlotFwdInterval:
      return p.fwdInterval == 0
                 ? "never scheduled"
                 : "every " + Plural(p.fwdInterval, "hour", "hours");
    case kSlotPreambleLine:
      return onlyFor(!qzbox, UpperText(s) == "NEE" ? "none" : Quoted(s));
    case kSlotBbsWaitText:
    case kSlotReverseText:
    case kSlotSendWaitText:
    case kSlotTitleWaitText:
    case kSlotTitleText:
      return onlyFor(qzbox, Quoted(s));
    case kSlotUploadWaitText:
      return Quoted(s);
    case kSlotAutoSelect:
      return p.autoSelect ? "yes" : "no";
    case kSlotMaxBytes:
      return p.maxBytes == 0
                 ? "no limit"
                 : Plural(p.maxBytes, "byte", "bytes") + " a connection";
    case kSlotListTemplate:
      return onlyFor(qzbox, "number at " + std::to_string(p.numberColumn) +
                                ", call at " + std::to_string(p.callColumn) +
                                ", size at " + std::to_string(p.sizeColumn));
    default:
      return {};
  }
}

// A number setting that reads as another number than was written.
void CheckNumbers(const ProfileReading& r, std::vector<Finding>& out) {
  struct Number {
    int slot;
    NumberForm form;
    const char* zero;  // what 0 means
  };
  const Number numbers[] = {
      {kSlotCatalogDays, {.min = -32768, .max = 32767}, "no catalogue request"},
      {kSlotFwdInterval, {.min = -32768, .max = 32767}, "never scheduled"},
      {kSlotMaxBytes, {}, "no byte limit"},
  };
  for (const Number& n : numbers) {
    if (n.slot == kSlotCatalogDays && r.profile.programType == ProgramType::GP)
      continue;  // named as unused instead
    // MaxBytes is read with its blanks removed.
    const std::string& text = r.profile.slot[n.slot];
    // The same limits decide here whether the text reads as a number; a setting that reads well
    // gives no finding, also when it is written as a plain 0.
    if (ReadNumber(text, n.form)) continue;
    // A second try without the slot's limits finds the reason: 40000 days fails the form that ends
    // at 32767, and if it reads here it was a number, only too large. A text that fails both times
    // is no number.
    const bool outOfRange = ReadNumber(text).has_value();
    // The finding quotes the form's slot, so the operator sees the setting as it stands in the
    // file and not the loader's copy that was tested.
    out.push_back(Warning(r.form.slotLine[n.slot],
                          std::string(kSlotNames[n.slot]) + " " +
                              Quoted(r.form.slot[n.slot]) +
                              (outOfRange ? " is out of range (-32768 to 32767)"
                                          : " is not a number") +
                              ": read as 0, " + n.zero));
  }
}

// What editors leave in a profile: a byte-order mark, tabs, a separator
// changed into something else.
void CheckEditorMarks(const std::vector<std::string>& lines,
                      const ProfileReading& r, std::vector<Finding>& out) {
  const ProfileForm& f = r.form;
  if (f.byteOrderMark)
    out.push_back(Warning(1,
                          "begins with a UTF-8 byte-order mark: skipped; "
                          "save the file without it"));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    std::string_view raw = lines[i];
    // Only the first line can carry the mark. It has to go before ProfileLineText, or it would
    // count as text and hide leading blanks, a "#" or a separator behind it.
    if (i == 0 && raw.starts_with(kByteOrderMark))
      raw.remove_prefix(kByteOrderMark.size());
    const std::string_view text = ProfileLineText(raw);
    // Comments are passed over, so tabs and double lines in them raise nothing. The empty test
    // must come first, as text[0] needs a character.
    if (text.empty() || text[0] == '#') continue;
    // Only a refused profile skips this line, since its fault text goes into the findings as an
    // error. In a loaded profile the same line gets its warning from the branch below.
    if (!r.ok() && r.form.nearSeparator == lineNo) {
      // The fault names it already.
    } else if (const std::string what = LookAlikeText(text); !what.empty()) {
      out.push_back(Warning(lineNo, NotASeparatorText(lineNo, what)));
    }
    // text is raw without its leading blanks, so the difference in length is the part that was
    // cut. With two blanks, a tab and "JA", raw has 5 characters and text 2, and the first 3 are
    // searched for a tab.
    if (raw.substr(0, raw.size() - text.size()).find('\t') !=
        std::string_view::npos)
      out.push_back(Warning(lineNo, "a tab before the text, read as a blank"));
    // Tested apart from the leading part, so one line can give both tab warnings.
    if (text.find('\t') != std::string_view::npos)
      out.push_back(Warning(lineNo,
                            "a tab inside the text, kept as part of it (a "
                            "wait text must match the station byte for "
                            "byte)"));
  }
}

// A catalogue entry as the loader keeps it, as a directory: one trailing
// backslash off, then the directory form; "" is the station's current
// directory, as an empty DownloadDir is.
std::string CatalogueDir(std::string entry) {
  // A lone backslash is empty after this step and so returns as the current directory before
  // NormaliseDir sees it.
  if (!entry.empty() && entry.back() == '\\') entry.pop_back();
  if (entry.empty()) return {};
  // Upper case and the directory form make the entry comparable with downloadDir() by plain string
  // equality in CheckUse.
  const std::string dir = NormaliseDir(UpperText(entry));
  return dir == "\\" ? std::string() : dir;
}

// Holds the settings of a loaded profile against the disk and against each other. What it finds
// are warnings only, each put on the file line of the setting or list line concerned, which is why
// it needs the form as well as the profile.
void CheckUse(const Context& ctx, const ProfileReading& r,
              std::vector<Finding>& out) {
  const StationProfile& p = r.profile;
  const ProfileForm& f = r.form;
  const DosFs& fs = ctx.fs;
  if (const std::string fault = DirectoryFault(fs, p.uploadDir());
      !fault.empty()) {
    // DirectoryFault gives one text for two cases, so existence is asked again to choose the
    // consequence. A missing directory is reported for every program type, one that cannot be
    // written only where the program is not QZBOX.
    const bool missing = !DirExists(fs, p.uploadDir());
    if (missing)
      out.push_back(Warning(
          f.slotLine[kSlotUploadDir],
          "UploadDir " + p.uploadDir() + " " + fault + ": read as no uploads"));
    else if (!IsQzbox(p))
      out.push_back(Warning(f.slotLine[kSlotUploadDir],
                            "UploadDir " + p.uploadDir() + " " + fault +
                                ": the terminal cannot delete a file it "
                                "sent, so the file goes out again at every "
                                "connection"));
  }
  if (p.programType != ProgramType::GP) {
    if (const std::string fault = DirectoryFault(fs, p.captureDir());
        !fault.empty())
      out.push_back(Warning(f.slotLine[kSlotCaptureDir],
                            "CaptureDir " + p.captureDir() + " " + fault +
                                ": the terminal cannot write what it "
                                "receives there"));
  }
  if (p.programType == ProgramType::GP) {
    if (p.catalogDays != 0)
      out.push_back(Warning(f.slotLine[kSlotCatalogDays],
                            "CatalogDays " + Quoted(f.slot[kSlotCatalogDays]) +
                                " is not used: a GP station is sent no "
                                "catalogue request"));
    // One finding stands for the whole section, placed on its first kept line. list and listLine
    // are filled side by side, so front() is there whenever list is not empty.
    if (!f.list.empty())
      out.push_back(
          Warning(f.listLine.front(),
                  "the " +
                      Plural(static_cast<long>(f.list.size()), "catalogue line",
                             "catalogue lines") +
                      " from here on " + (f.list.size() == 1 ? "is" : "are") +
                      " not used: a GP station is sent no catalogue request"));
  }
  // With 0 or negative days no catalogue is requested, so a listed DownloadDir does no harm and is
  // not reported.
  if (p.programType == ProgramType::KX && p.catalogDays > 0) {
    for (std::size_t i = 0; i < f.list.size(); ++i) {
      // No break follows a match: if two lines name the DownloadDir, each gets its own finding and
      // the operator can remove both.
      if (CatalogueDir(f.list[i]) != p.downloadDir()) continue;
      const std::string where = p.downloadDir().empty()
                                    ? "\\, the station's current directory"
                                    : p.downloadDir();
      out.push_back(Warning(
          f.listLine[i],
          "the catalogue lists the DownloadDir (" + where +
              "), where your uploads go: they come back as new files at the "
              "next capture" +
              (p.autoSelect ? ", and AutoSelect JA fetches them back" : "") +
              "; keep the DownloadDir out of the catalogue lines"));
    }
  }
}

}  // namespace

std::string FindingText(const Finding& f) {
  if (f.line == 0) return f.text;
  return "line " + std::to_string(f.line) + ": " + f.text;
}

StationCheck CheckStation(const Context& ctx, const std::string& fileName) {
  StationCheck c;
  // The two parts are joined as they are, so haulerDir must already end in its separator.
  c.path = ctx.home.haulerDir + fileName;
  const std::vector<std::string> lines = ctx.fs.ReadLines(c.path, kMaxText);
  const ProfileReading r = ReadStationProfile(lines, fileName);
  c.call = r.profile.call;
  c.loaded = r.ok();
  if (!r.ok()) c.findings.push_back(Error(0, r.faultText));
  CheckEditorMarks(lines, r, c.findings);
  // settings stays empty for a refused profile, because its slots have no reliable meaning to
  // show.
  if (!r.ok()) return c;
  // Slot 0 is unused, so the count runs from 1 up to and including kSettingsSlots.
  for (int slot = 1; slot <= kSettingsSlots; ++slot)
    c.settings.push_back({kSlotNames[slot], r.form.slotLine[slot],
                          r.form.slot[slot], ReadAs(ctx.fs, r.profile, slot)});
  CheckNumbers(r, c.findings);
  CheckUse(ctx, r, c.findings);
  return c;
}

std::string NoProfileText(const Context& ctx) {
  std::string text = "no station profile (*.KXM) in HAULERDIR " +
                     ctx.home.haulerDir + " (" +
                     HostOf(ctx.fs, ctx.home.haulerDir) + ")";
  if (ctx.proc.GetEnv("HAULERDIR").empty())
    text += "; HAULERDIR is not set, so KXDIR is used";
  return text + ": AT.KX gets no station lines";
}

EnvironmentCheck CheckEnvironment(const Context& ctx,
                                  const std::string& program) {
  EnvironmentCheck e;
  const DosFs& fs = ctx.fs;
  for (const auto& [letter, host] : fs.drives()) {
    const std::string name = std::string("HAULER_DRIVE_") + letter;
    e.readings.push_back({name, 0, host, std::string(1, letter) + ":"});
    // The root is tested with its backslash, "C:\", not as the bare "C:" shown in the reading.
    if (!DirExists(fs, std::string(1, letter) + ":\\"))
      e.findings.push_back(
          Error(0, name + "=" + host + ": no such directory on the host"));
  }
  if (fs.drives().empty())
    e.readings.push_back({"HAULER_DRIVE_<X>", 0, "", "no drive is mapped"});

  const HomeDirsReading home = ReadHomeDirsOf(ctx.proc, fs);
  for (HomeDir dir : {HomeDir::kKx, HomeDir::kRem, HomeDir::kHauler}) {
    const std::string variable = HomeDirVariable(dir);
    // A copy of its own, as home is const; path may refer into it, so it has to live until the end
    // of the turn.
    HomeDirs dirs = home.dirs;
    const std::string& path = HomeDirPath(dirs, dir);
    const std::string value = ctx.proc.GetEnv(variable);
    std::string readAs = path.empty() ? "" : DirReadAs(fs, path);
    // An unset HAULERDIR that still has a path took it from KXDIR, and the reading says so.
    if (dir == HomeDir::kHauler && value.empty() && !path.empty())
      readAs = "KXDIR's " + readAs;
    e.readings.push_back({variable, 0, value, readAs});
    // A fault is reported at the directory it belongs to. The others are tested on disk only when
    // the whole reading is ok, so one bad variable does not bring further findings after it.
    if (home.FaultOf(dir) != HomeDirsReading::Fault::kNone) {
      e.findings.push_back(Error(0, HomeDirsFaultText(fs, home)));
    } else if (home.ok()) {
      const std::string fault = DirectoryFault(fs, path);
      if (!fault.empty())
        e.findings.push_back(Error(0, variable + "=" + path + " " + fault));
    }
  }

  const std::string log = PassLogPath(ctx);
  if (log.empty()) {
    e.readings.push_back({"HAULER_LOG", 0, "", "not set: no pass log"});
  } else {
    const auto host = fs.ToHost(log);
    e.readings.push_back(
        {"HAULER_LOG", 0, ctx.proc.GetEnv("HAULER_LOG"), host ? *host : log});
    const std::size_t slash = log.find_last_of("\\/");
    // The slash stays on the directory: "C:\LOG\PASS.LOG" gives "C:\LOG\". A name without any
    // separator lies in the directory the program was started from.
    const std::string dir =
        slash == std::string::npos ? ctx.startDir : log.substr(0, slash + 1);
    const auto attr = fs.Attributes(log);
    // The tests go from the outside in (host path, directory, the file itself) and stop at the
    // first fault, so one cause gives one finding. A log without attributes passes the last test.
    if (!host) {
      e.findings.push_back(Error(0, "HAULER_LOG=" + log + ": " +
                                        HostOf(fs, log) +
                                        ": the pass cannot write its log"));
    } else if (const std::string fault = DirectoryFault(fs, dir);
               !fault.empty()) {
      e.findings.push_back(Error(0, "HAULER_LOG=" + log + ": its directory " +
                                        fault +
                                        ": the pass cannot write its log"));
    } else if (attr && (*attr & (kAttrReadOnly | kAttrDirectory))) {
      e.findings.push_back(
          Error(0, "HAULER_LOG=" + log +
                       ((*attr & kAttrDirectory) ? " is a directory"
                                                 : " cannot be written") +
                       ": the pass cannot write its log"));
    }
  }

  // AT.KX is found through the home directories, so without them its path would mean nothing.
  if (!home.ok()) return e;
  // The scheduler's name holds no call, so an empty one will do.
  const std::string at = StationFiles(home.dirs, "").scheduler;
  std::vector<std::string> called;  // the programs, each once, in order
  if (fs.FileExists(at))
    for (const std::string& line : fs.ReadLines(at, kMaxText))
      if (auto p = CheckLineProgram(line)) {
        // A search through the vector keeps the programs in the order AT.KX first calls them; many
        // stations calling one program give one reading and one file comparison.
        bool seen = false;
        for (const auto& c : called) seen = seen || c == *p;
        if (!seen) called.push_back(*p);
      }
  if (called.empty())
    e.readings.push_back(
        {"AT.KX", 0, at, "no check lines yet: the first pass writes them"});
  // When the running program cannot be read, own is empty and the comparison below is left out;
  // the other two findings still work.
  const std::optional<std::string> own = fs.ReadBytes(program);
  for (const std::string& p : called) {
    e.readings.push_back({"AT.KX", 0, at, "its check lines call " + p});
    const std::string head = "AT.KX's check lines call " + p;
    // At most one finding for each program. The last test compares contents and not paths, so an
    // identical copy under another name is accepted.
    if (!HasDriveLetter(p)) {
      e.findings.push_back(Warning(
          0, head + ", a host path: the terminal cannot start it (start the "
                    "pass once as the tree's program, C:\\HAULER\\HAULER.EXE "
                    "C, and it writes its own path)"));
    } else if (const auto bytes = fs.ReadBytes(p); !bytes) {
      e.findings.push_back(
          Warning(0, head + ", which does not exist (" + HostOf(fs, p) + ")"));
    } else if (own && *bytes != *own) {
      e.findings.push_back(Warning(
          0, head + ", another program than this hauler (" + program +
                 "): an older copy? hauler-setup --update-program copies it "
                 "again"));
    }
  }
  return e;
}

}  // namespace hauler
