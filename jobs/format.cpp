// SPDX-License-Identifier: GPL-2.0-or-later
// The two formats of the listing: plain text for people, JSON for scripts.
#include <string>

#include "dofile/efc_queue.h"
#include "jobs/jobs.h"
#include "jobs/json.h"
#include "profiles/pass_shared.h"
#include "profiles/station_files.h"
#include "ui/cp437.h"
#include "util/crc32.h"
#include "util/text.h"

namespace hauler::jobs {

namespace {

// Used by both formats: as a value scripts read, and in a 6-column field of the listing's head
// line, which a longer name would overflow and be shortened in.
const char* ProgramName(ProgramType t) {
  switch (t) {
    case ProgramType::KX:
      return "KX";
    case ProgramType::GP:
      return "GP";
    case ProgramType::QZBOX:
      return "QZBOX";
  }
  return "";
}

// These words appear in the JSON only; the plain listing marks the source by a prefix on the index
// instead.
const char* SourceName(PlanSource s) {
  switch (s) {
    case PlanSource::kUpload:
      return "upload";
    case PlanSource::kQueue:
      return "queue";
    case PlanSource::kSelected:
      return "selection";
    case PlanSource::kMessageList:
      return "message-list";
  }
  return "";
}

std::string Two(int n) { return TwoDigitText(static_cast<unsigned>(n)); }

// Day first, for the plain listing; the JSON uses IsoDate for the full date it gives.
std::string DateText(const Date& d) {
  return Two(d.day) + "-" + Two(d.month) + "-" + std::to_string(d.year);
}

std::string IsoDate(const Date& d) {
  return std::to_string(d.year) + "-" + Two(d.month) + "-" + Two(d.day);
}

// Cut or pad a CP437 text to exactly n columns (cut on the left, "~").
std::string Fit(std::string_view text, std::size_t n) {
  std::string t = ShortenLeft(text, static_cast<int>(n));
  // The text must not be longer than n here: n - t.size() is unsigned, and a negative result would
  // wrap to a huge count of blanks.
  if (t.size() > n) t.resize(n);
  t.append(n - t.size(), ' ');
  return t;
}

// Sets a text against the right edge: "7" in 4 columns gets three blanks before it. The cut comes
// first so that the unsigned subtraction cannot wrap.
std::string Right(std::string_view text, std::size_t n) {
  std::string t(text.substr(0, n));
  return std::string(n - t.size(), ' ') + t;
}

// How each verdict and reason is named: in the JSON, in the plain
// listing, and the plain listing's colour.
struct VerdictNames {
  PlanVerdict verdict;
  std::string_view name;
  std::string_view reason;  // the reason it always has, if any
  std::string_view shown;   // in the plain listing
  // An ANSI colour sequence; the caller must end it with the reset after the verdict.
  std::string_view colour;
};
// The names and fixed reasons go out in the JSON, so changing one changes what scripts read, while
// the shown texts and colours touch only the plain listing. Green marks what goes, yellow what is
// held back, red what is removed.
constexpr VerdictNames kVerdictNames[] = {
    {PlanVerdict::kGoes, "goes", "", "goes", "\x1b[32m"},
    {PlanVerdict::kWaits, "waits", "", "waits", "\x1b[33m"},
    {PlanVerdict::kTooLarge, "removed", "too-large", "removed: too large",
     "\x1b[31m"},
    {PlanVerdict::kDropped, "dropped", "", "dropped", "\x1b[31m"},
    {PlanVerdict::kStays, "stays", "gp-download", "stays, no block",
     "\x1b[33m"},
};

struct ReasonNames {
  PlanReason reason;
  std::string_view name;
  std::string_view shown;
};
// Two reasons may share a name: a blank line and an unknown record are both "not-a-record" to the
// reader. The kNone row gives a dropped item without a reason the plain word "dropped".
constexpr ReasonNames kReasonNames[] = {
    {PlanReason::kNone, "", "dropped"},
    {PlanReason::kBlankLine, "not-a-record", "dropped: no record"},
    {PlanReason::kNotARecord, "not-a-record", "dropped: no record"},
    {PlanReason::kInvalidSize, "invalid-size", "dropped: bad size"},
    {PlanReason::kFileMissing, "file-missing", "dropped: file gone"},
    {PlanReason::kInvalidName, "invalid-name", "dropped: bad name"},
};

const VerdictNames& NamesOf(PlanVerdict v) {
  for (const VerdictNames& n : kVerdictNames)
    if (n.verdict == v) return n;
  // Index 3 is the kDropped row, the fallback for a verdict with no row of its own. Keep that row
  // in its place when adding others.
  return kVerdictNames[3];
}

const ReasonNames& NamesOf(PlanReason r) {
  for (const ReasonNames& n : kReasonNames)
    if (n.reason == r) return n;
  // The fallback is the kNone row, so it has to stay first.
  return kReasonNames[0];
}

// Expects the view that ViewOf made from this same item, as the re-posted, never-fits and over
// figures are worked out there. An item that never fits says so instead of giving the bytes it is
// over.
std::string ShortVerdict(const PlanItem& item, const ItemView& v) {
  switch (item.verdict) {
    case PlanVerdict::kGoes:
      return v.reposted ? "goes, re-posted" : "goes";
    case PlanVerdict::kWaits:
      return v.neverFits ? "waits, never fits"
                         : "waits, over " + HumanSize(v.over);
    case PlanVerdict::kDropped:
      return std::string(NamesOf(item.reason).shown);
    case PlanVerdict::kTooLarge:
    case PlanVerdict::kStays:
      break;
  }
  // Reached by the verdicts whose wording is fixed in the table.
  return std::string(NamesOf(item.verdict).shown);
}

// The message text as its file shows it: a line for each "*" piece.
std::vector<std::string> MessageLines(std::string_view text) {
  // Starting with one empty piece keeps back() valid from the first character on.
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '*')
      out.emplace_back();
    else
      out.back() += c;
  }
  // Only a last empty piece goes: "a*b*" gives two lines, while "a**b" keeps its empty middle one.
  // An empty message gives no lines at all, so nothing is printed under its item.
  if (out.back().empty()) out.pop_back();
  return out;
}

// A text cut into pieces of at most width columns, at blanks where it can.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
  // The width must be above 0, or a cut would take nothing off and the loop would not end.
  std::vector<std::string> out;
  while (text.size() > width) {
    // The search may find a blank at index width itself, so a piece can fill the width exactly.
    // With width 2, "ab cde" gives "ab", then "cd" and "e", the last two cut hard for want of a
    // blank.
    std::size_t at = text.rfind(' ', width);
    // A blank at the very front would make an empty piece, so that case is cut at the full width
    // too.
    if (at == std::string_view::npos || at == 0) at = width;
    out.emplace_back(text.substr(0, at));
    text.remove_prefix(at);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  // An empty text still gives one empty piece, which keeps an empty message line visible in the
  // listing.
  if (!text.empty() || out.empty()) out.emplace_back(text);
  return out;
}

// Without a plural the word takes an "s", so only irregular words such as "entry" need to pass
// one. Zero is plural: "0 files".
std::string Count(std::int64_t n, const std::string& word,
                  const std::string& plural = "") {
  if (n == 1) return "1 " + word;
  return std::to_string(n) + " " + (plural.empty() ? word + "s" : plural);
}

// The day file keeps day and month only: the year is the one that puts
// the request on today or before it.
Date LastRequestDate(const DayMonth& dm, const Date& today) {
  // With today 3 January 2024, a stored 28 December becomes 28-12-2023, while a stored 3 January
  // is today itself and keeps 2024.
  const bool thisYear = dm.month < today.month ||
                        (dm.month == today.month && dm.day <= today.day);
  return {thisYear ? today.year : today.year - 1, dm.month, dm.day};
}

// What the check finds, as the listing flags it.
std::string CheckFlag(const StationState& st) {
  // An empty result means there is nothing to flag, and the callers then print no line. With one
  // error and two warnings the text reads "! 1 error, 2 warnings", followed by the command that
  // shows them.
  if (st.warnings == 0 && st.errors == 0) return {};
  std::string text = "  ! ";
  if (st.errors > 0) text += Count(st.errors, "error");
  if (st.errors > 0 && st.warnings > 0) text += ", ";
  if (st.warnings > 0) text += Count(st.warnings, "warning");
  return text + ": hauler-jobs check " + st.call;
}

// Takes its wording from ViewOf, as the plain listing does, so the two formats cannot disagree on
// an item.
JsonValue ItemJson(const StationState& st, const PlanItem& item) {
  const ItemView v = ViewOf(st, item);
  const bool upload = item.source == PlanSource::kUpload;
  JsonValue o = JsonValue::Object(
      {{"index", item.index}, {"source", SourceName(item.source)}});
  // An upload has no queue line, so both fields are left out for it. The tag is the CRC-32 text of
  // the line, reckoned as AddJob does for the one it prints, so a job can be found again by it.
  if (!upload) o.Add({{"line", item.line}, {"tag", Crc32Text(item.line)}});
  // A negative size or room means there is no figure and becomes an empty value. The room is also
  // left empty when the size is unknown, as it was then weighed against nothing. Of the do-file
  // block only the number of lines is given.
  o.Add({
      {"kind", v.kind},
      {"target", v.target},
      {"size", item.size < 0 ? JsonValue() : JsonValue(item.size)},
      {"verdict", v.verdict},
      {"reason", JsonValue::TextOrNull(v.reason)},
      {"room",
       item.room < 0 || item.size < 0 ? JsonValue() : JsonValue(item.room)},
      {"over", v.over},
      {"message", JsonValue::TextOrNull(item.message)},
      {"doFileLines", item.block.size()},
  });
  if (upload) o.Add({{"reposted", v.reposted}});
  return o;
}

// Called once for uploads and once for the rest, so selected files and message-list entries land
// among the jobs. Plan order is kept within both lists.
JsonValue ItemsJson(const StationState& st, bool uploads) {
  std::vector<JsonValue> items;
  for (const PlanItem& item : st.plan.items)
    if ((item.source == PlanSource::kUpload) == uploads)
      items.push_back(ItemJson(st, item));
  return JsonValue::Array(std::move(items));
}

JsonValue StationJson(const Context& ctx, const StationState& st) {
  JsonValue o = JsonValue::Object({{"call", st.call},
                                   {"profile", st.profileFile},
                                   {"loaded", st.loaded},
                                   {"warnings", st.warnings},
                                   {"errors", st.errors}});
  // A station that did not load has only the five fields above; a script has to look at "loaded"
  // before it reads further.
  if (!st.loaded) return o;
  const StationProfile& p = st.profile;
  const Plan& plan = st.plan;
  std::vector<JsonValue> hours(st.hours.begin(), st.hours.end());
  std::vector<JsonValue> kept(plan.kept.begin(), plan.kept.end());
  // The do-file and the DirList become an empty value when the file does not exist, which keeps
  // "no file" apart from a file with zero entries. The last request is given as day and month
  // only, without the year the plain listing works out; the next due date is a full ISO date.
  o.Add({
      {"program", ProgramName(p.programType)},
      {"maxBytes", p.maxBytes},
      {"fwdInterval", p.fwdInterval},
      {"hours", JsonValue::Array(std::move(hours))},
      {"uploadDir", p.uploadDir()},
      {"queue", StationFiles(ctx.home, p.call).queue},
      {"uploads", ItemsJson(st, true)},
      {"jobs", ItemsJson(st, false)},
      {"nextPass", JsonValue::Object({
                       {"files", plan.totals.files},
                       {"bytes", plan.totals.bytes},
                       {"actions", plan.totals.actions},
                       {"doFile", plan.doFileKept},
                       {"catalogueRequest", plan.catalogueRequest},
                       {"queueRewritten", plan.queueReplaced},
                       {"keptQueue", JsonValue::Array(std::move(kept))},
                   })},
      {"catalogue",
       JsonValue::Object({
           {"days", p.catalogDays},
           {"used", st.catalogueUsed},
           {"lastRequest", st.lastRequest
                               ? JsonValue(Two(st.lastRequest->day) + "-" +
                                           Two(st.lastRequest->month))
                               : JsonValue()},
           {"nextDue",
            st.nextDue ? JsonValue(IsoDate(*st.nextDue)) : JsonValue()},
           {"pending", st.markerStands},
           {"saveFileWaits", st.saveFileWaits},
           {"messageListWaits", st.messageListWaits},
           {"dirList", !st.dirListExists ? JsonValue()
                                         : JsonValue::Object({
                                               {"entries", st.dirEntries},
                                               {"new", st.dirNew},
                                               {"seen", st.dirSeen},
                                           })},
       })},
      {"doFile", !st.doFileStands ? JsonValue()
                                  : JsonValue::Object({
                                        {"lines", st.doLines},
                                        {"uploads", st.doUploads},
                                        {"jobs", st.doJobs},
                                        {"taggedJobs", st.doTaggedJobs},
                                        {"catalogue", st.doCatalogue},
                                        {"reverse", st.doReverse},
                                    })},
      {"messages", JsonValue::Object({{"addressee", st.addressee},
                                      {"waiting", st.messagesWaiting}})},
  });
  return o;
}

}  // namespace

// Turns a planned item into the words and figures both formats show. An upload is known by its
// source; for the others the line is split again to find the kind and the target.
ItemView ViewOf(const StationState& st, const PlanItem& item) {
  // A queue record's kind, and how its target is shown.
  struct KindNames {
    QueueRecordKind kind;
    std::string_view name;
    std::string_view targetPrefix;
  };
  // The prefix makes a message number recognisable: a read of message 123 shows as "#123".
  static constexpr KindNames kKinds[] = {
      {QueueRecordKind::kRead, "read", "#"},
      {QueueRecordKind::kDownload, "download", ""},
      {QueueRecordKind::kSend, "send", ""},
      {QueueRecordKind::kCommand, "command", ""},
  };
  ItemView v;
  const StationProfile& p = st.profile;
  // These values stand when the line does not split into a record, so a dropped line is still
  // listed with its whole text. An upload keeps item.line as its target as well.
  v.kind = "none";
  v.target = item.line;
  if (item.source == PlanSource::kUpload) {
    v.kind = "upload";
  } else if (const auto r = SplitQueueRecord(item.line)) {
    for (const KindNames& k : kKinds)
      if (k.kind == r->kind) {
        v.kind = k.name;
        v.target = std::string(k.targetPrefix) + r->first;
      }
  }
  const VerdictNames& names = NamesOf(item.verdict);
  v.verdict = names.name;
  // Only a dropped item carries a reason of its own; for the other verdicts it comes from the
  // table and is empty for those that go or wait.
  v.reason = item.verdict == PlanVerdict::kDropped
                 ? std::string(NamesOf(item.reason).name)
                 : std::string(names.reason);
  switch (item.verdict) {
    case PlanVerdict::kGoes:
      // Set only for an upload to a mailbox that gets its block; a queued job that goes is not
      // marked.
      v.reposted = item.source == PlanSource::kUpload &&
                   p.programType == ProgramType::QZBOX;
      break;
    case PlanVerdict::kWaits:
      // A size of 5000 with room for 3000 is over by 2000. Without both figures no amount is
      // worked out.
      if (item.room >= 0 && item.size >= 0)
        v.over = item.size - std::max<std::int64_t>(item.room, 0);
      // An upload is never removed: one that cannot fit under the limit
      // even alone stays in the directory for good.
      v.neverFits = item.source == PlanSource::kUpload &&
                    !WithinByteLimit(p.maxBytes, item.size, false);
      break;
    case PlanVerdict::kTooLarge:
    case PlanVerdict::kDropped:
    case PlanVerdict::kStays:
      break;
  }
  return v;
}

// The result is UTF-8, but columns are measured in CP437 before conversion. Colour codes are added
// outside the padded fields, so they never count as width, and with colour off the same code adds
// empty strings.
std::string FormatPlain(const Context& ctx,
                        const std::vector<StationState>& stations,
                        bool colour) {
  std::string o;
  const std::string off = colour ? "\x1b[0m" : "";
  const std::string bold = colour ? "\x1b[1m" : "";
  // Takes CP437 only: text that is already UTF-8 would be converted a second time.
  auto line = [&](std::string_view cp437) {
    o += Cp437ToUtf8(cp437);
    o += '\n';
  };
  if (stations.empty()) line("no stations");
  bool first = true;
  for (const StationState& st : stations) {
    // The blank line goes between stations, not before the first or after the last.
    if (!first) o += '\n';
    first = false;
    if (!st.loaded) {
      // The call comes from the state, not the profile, because this profile did not load; the
      // plan and counts below are skipped for the same reason.
      o += bold + Cp437ToUtf8(Fit(st.call, 9)) + off;
      line("profile " + st.profileFile +
           " cannot be loaded: the pass ends here");
      if (const std::string flag = CheckFlag(st); !flag.empty()) line(flag);
      continue;
    }
    const StationProfile& p = st.profile;
    std::string head =
        Fit(p.call, 9) + Fit(ProgramName(p.programType), 6) + "limit " +
        Fit(p.maxBytes == 0 ? "none" : HumanSize(p.maxBytes), 10);
    head += "forwarding";
    if (st.hours.empty()) head += " none";
    for (int h : st.hours) head += " " + Two(h);
    // Fit made the call exactly 9 columns, so the cut at 9 parts the bold call from the rest. It
    // is made before conversion, where a byte is a whole character.
    o += bold + Cp437ToUtf8(head.substr(0, 9)) + off;
    line(head.substr(9));
    if (const std::string flag = CheckFlag(st); !flag.empty()) line(flag);

    // Prints one half of the plan, the uploads or all other items, and is called for both in turn.
    auto items = [&](bool uploads) {
      bool any = false;
      for (const PlanItem& item : st.plan.items) {
        if ((item.source == PlanSource::kUpload) != uploads) continue;
        any = true;
        const ItemView v = ViewOf(st, item);
        std::string index = std::to_string(item.index);
        // The prefix tells jobs from the selection or the message list apart from those of the
        // queue file: the third selected file shows as "+S3".
        if (item.source == PlanSource::kSelected) index = "+S" + index;
        if (item.source == PlanSource::kMessageList) index = "+L" + index;
        const std::string verdict = ShortVerdict(item, v);
        std::string row = "  " + Right(index, 4) + "  " + Fit(v.kind, 8) + " " +
                          Fit(v.target, 30) + " " +
                          Right(HumanSize(item.size), 9) + "  ";
        o += Cp437ToUtf8(row);
        // The verdict stands last and unpadded because its length varies, and the reset comes
        // before the line end so that no colour runs into the next row.
        o += (colour ? std::string(NamesOf(item.verdict).colour) : "") +
             verdict + off + "\n";
        // The message is split at its "*" marks first and each line then wrapped, so a wrapped
        // piece never mixes two lines of the message.
        for (const std::string& m : MessageLines(item.message))
          for (const std::string& piece : Wrap(m, 68))
            line("          > " + piece);
      }
      if (!any) line("        none");
    };
    line("  uploads " + ShortenLeft(p.uploadDir(), 70));
    items(true);
    line("  queue   " + ShortenLeft(StationFiles(ctx.home, p.call).queue, 70));
    items(false);
    // These figures are what the plan comes to; the do-file line further down tells about the file
    // that stands now.
    const PassCounters& t = st.plan.totals;
    line("  next pass  " + Count(t.files, "file") + ", " + HumanSize(t.bytes) +
         ", " + Count(t.actions, "action") + ": " +
         (st.plan.doFileKept ? "do-file written" : "no do-file"));
    if (st.saveFileWaits)
      line(
          "             the SaveFile is read first; what it adds is not shown");
    std::string cat = "  catalogue  ";
    // Without a catalogue in use there are no dates to show, but a pending request is still added
    // after either branch.
    if (!st.catalogueUsed) {
      cat += "never requested";
    } else {
      cat += "every " + Count(p.catalogDays, "day") + ", last ";
      cat += st.lastRequest
                 ? DateText(LastRequestDate(*st.lastRequest, ctx.clock.Today()))
                 : "none";
      cat += ", next due " + (st.nextDue ? DateText(*st.nextDue) : "-");
    }
    if (st.markerStands) cat += "; request pending";
    line(cat);
    std::string waits = "  waiting    ";
    // Collects the names first, so that the comma appears only when both files wait and an empty
    // result can be told as such.
    std::string what;
    if (st.saveFileWaits) what += "SaveFile";
    if (st.messageListWaits)
      what += what.empty() ? "message list" : ", message list";
    line(waits + (what.empty() ? "nothing to process" : what));
    if (st.dirListExists)
      line("  dirlist    " + Count(st.dirEntries, "entry", "entries") + ", " +
           std::to_string(st.dirNew) + " new, " + std::to_string(st.dirSeen) +
           " seen");
    else
      line("  dirlist    none");
    std::string df = "  do-file    ";
    if (!st.doFileStands) {
      df += "none stands";
    } else {
      df += "stands: " + Count(st.doUploads, "upload") + ", " +
            Count(st.doJobs, "job");
      // The tagged count is a part of the jobs, so it is left out when there are none.
      if (st.doJobs > 0)
        df += " (" + std::to_string(st.doTaggedJobs) + " tagged)";
      if (st.doCatalogue) df += ", catalogue";
      if (st.doReverse) df += ", reverse";
    }
    line(df);
    line("  messages   " + std::to_string(st.messagesWaiting) + " for " +
         st.addressee);
  }
  return o;
}

// Writes one object with a line end after it. No stations gives an empty list here, where the
// plain listing prints a sentence.
std::string FormatJson(const Context& ctx,
                       const std::vector<StationState>& stations) {
  std::vector<JsonValue> all;
  for (const StationState& st : stations) all.push_back(StationJson(ctx, st));
  std::string out;
  JsonValue::Object(
      {{"version", 1}, {"stations", JsonValue::Array(std::move(all))}})
      .WriteTo(out);
  out += '\n';
  return out;
}

}  // namespace hauler::jobs
