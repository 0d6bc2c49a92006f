// SPDX-License-Identifier: GPL-2.0-or-later
// The two formats of the listing: plain text for people, JSON for scripts.
#include <string>

#include "dofile/efc_queue.h"
#include "jobs/jobs.h"
#include "profiles/pass_shared.h"
#include "profiles/station_files.h"
#include "ui/cp437.h"
#include "util/crc32.h"
#include "util/text.h"

namespace hauler::jobs {

namespace {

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

std::string DateText(const Date& d) {
  return Two(d.day) + "-" + Two(d.month) + "-" + std::to_string(d.year);
}

std::string IsoDate(const Date& d) {
  return std::to_string(d.year) + "-" + Two(d.month) + "-" + Two(d.day);
}

// Cut or pad a CP437 text to exactly n columns (cut on the left, "~").
std::string Fit(std::string_view text, std::size_t n) {
  std::string t = ShortenLeft(text, static_cast<int>(n));
  if (t.size() > n) t.resize(n);
  t.append(n - t.size(), ' ');
  return t;
}

std::string Right(std::string_view text, std::size_t n) {
  std::string t(text.substr(0, n));
  return std::string(n - t.size(), ' ') + t;
}

std::string ShortVerdict(const ItemView& v) {
  if (v.verdict == "goes") return v.reposted ? "goes, re-posted" : "goes";
  if (v.verdict == "waits")
    return v.neverFits ? "waits, never fits"
                       : "waits, over " + HumanSize(v.over);
  if (v.verdict == "removed") return "removed: too large";
  if (v.verdict == "stays") return "stays, no block";
  if (v.reason == "not-a-record") return "dropped: no record";
  if (v.reason == "invalid-size") return "dropped: bad size";
  if (v.reason == "file-missing") return "dropped: file gone";
  if (v.reason == "invalid-name") return "dropped: bad name";
  return "dropped";
}

const char* Colour(const ItemView& v) {
  if (v.verdict == "goes") return "\x1b[32m";
  if (v.verdict == "waits" || v.verdict == "stays") return "\x1b[33m";
  return "\x1b[31m";
}

// The message text as its file shows it: a line for each "*" piece.
std::vector<std::string> MessageLines(std::string_view text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '*')
      out.emplace_back();
    else
      out.back() += c;
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

// A text cut into pieces of at most width columns, at blanks where it can.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
  std::vector<std::string> out;
  while (text.size() > width) {
    std::size_t at = text.rfind(' ', width);
    if (at == std::string_view::npos || at == 0) at = width;
    out.emplace_back(text.substr(0, at));
    text.remove_prefix(at);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  if (!text.empty() || out.empty()) out.emplace_back(text);
  return out;
}

std::string Count(std::int64_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

class Json {
 public:
  std::string out;
  void Str(std::string_view cp437) {
    out += '"';
    for (unsigned char c : Cp437ToUtf8ForJson(cp437)) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
    out += '"';
  }
  void Key(std::string_view k) {
    Sep();
    out += '"';
    out += k;
    out += "\":";
  }
  void Num(std::int64_t n) {
    Sep();
    out += std::to_string(n);
  }
  void Bool(bool b) {
    Sep();
    out += b ? "true" : "false";
  }
  void Null() {
    Sep();
    out += "null";
  }
  void Text(std::string_view cp437) {
    Sep();
    Str(cp437);
  }
  void OptText(std::string_view cp437) {
    if (cp437.empty())
      Null();
    else
      Text(cp437);
  }
  void Open(char c) {
    Sep();
    out += c;
  }
  void Close(char c) { out += c; }

 private:
  // Control characters are kept as bytes below 32 (escaped above); the
  // rest of CP437 becomes its glyph.
  static std::string Cp437ToUtf8ForJson(std::string_view text) {
    std::string s;
    for (unsigned char c : text) {
      if (c < 0x20 || c == 0x7F)
        s += static_cast<char>(c);
      else
        AppendUtf8(s, Cp437ToUnicode(c));
    }
    return s;
  }
  void Sep() {
    if (!out.empty() && out.back() != '[' && out.back() != '{' &&
        out.back() != ':')
      out += ',';
  }
};

void ItemJson(Json& j, const StationState& st, const PlanItem& item) {
  const ItemView v = ViewOf(st, item);
  j.Open('{');
  j.Key("index");
  j.Num(item.index);
  j.Key("source");
  j.Text(SourceName(item.source));
  if (item.source != PlanSource::kUpload) {
    j.Key("line");
    j.Text(item.line);
    j.Key("tag");
    j.Text(Crc32Text(item.line));
  }
  j.Key("kind");
  j.Text(v.kind);
  j.Key("target");
  j.Text(v.target);
  j.Key("size");
  if (item.size < 0)
    j.Null();
  else
    j.Num(item.size);
  j.Key("verdict");
  j.Text(v.verdict);
  j.Key("reason");
  j.OptText(v.reason);
  j.Key("room");
  if (item.room < 0 || item.size < 0)
    j.Null();
  else
    j.Num(item.room);
  j.Key("over");
  j.Num(v.over);
  j.Key("message");
  j.OptText(item.message);
  j.Key("doFileLines");
  j.Num(static_cast<std::int64_t>(item.block.size()));
  if (item.source == PlanSource::kUpload) {
    j.Key("reposted");
    j.Bool(v.reposted);
  }
  j.Close('}');
}

}  // namespace

ItemView ViewOf(const StationState& st, const PlanItem& item) {
  ItemView v;
  const StationProfile& p = st.profile;
  if (item.source == PlanSource::kUpload) {
    v.kind = "upload";
    v.target = item.line;
  } else if (const auto r = SplitQueueRecord(item.line)) {
    switch (r->kind) {
      case QueueRecordKind::kRead:
        v.kind = "read";
        v.target = "#" + r->first;
        break;
      case QueueRecordKind::kDownload:
        v.kind = "download";
        v.target = r->first;
        break;
      case QueueRecordKind::kSend:
        v.kind = "send";
        v.target = r->first;
        break;
      case QueueRecordKind::kCommand:
        v.kind = "command";
        v.target = r->first;
        break;
    }
  } else {
    v.kind = "none";
    v.target = item.line;
  }
  switch (item.verdict) {
    case PlanVerdict::kGoes:
      v.verdict = "goes";
      v.reposted = item.source == PlanSource::kUpload &&
                   p.programType == ProgramType::QZBOX;
      break;
    case PlanVerdict::kWaits:
      v.verdict = "waits";
      if (item.room >= 0 && item.size >= 0)
        v.over = item.size - std::max<std::int64_t>(item.room, 0);
      // An upload is never removed: one that cannot fit under the limit
      // even alone stays in the directory for good.
      v.neverFits = item.source == PlanSource::kUpload &&
                    !WithinByteLimit(p.maxBytes, item.size, false);
      break;
    case PlanVerdict::kTooLarge:
      v.verdict = "removed";
      v.reason = "too-large";
      break;
    case PlanVerdict::kStays:
      v.verdict = "stays";
      v.reason = "gp-download";
      break;
    case PlanVerdict::kDropped:
      v.verdict = "dropped";
      switch (item.reason) {
        case PlanReason::kBlankLine:
        case PlanReason::kNotARecord:
          v.reason = "not-a-record";
          break;
        case PlanReason::kInvalidSize:
          v.reason = "invalid-size";
          break;
        case PlanReason::kFileMissing:
          v.reason = "file-missing";
          break;
        case PlanReason::kInvalidName:
          v.reason = "invalid-name";
          break;
        case PlanReason::kNone:
          break;
      }
      break;
  }
  return v;
}

std::string FormatPlain(const Context& ctx,
                        const std::vector<StationState>& stations,
                        bool colour) {
  std::string o;
  const std::string off = colour ? "\x1b[0m" : "";
  const std::string bold = colour ? "\x1b[1m" : "";
  auto line = [&](std::string_view cp437) {
    o += Cp437ToUtf8(cp437);
    o += '\n';
  };
  if (stations.empty()) line("no stations");
  bool first = true;
  for (const StationState& st : stations) {
    if (!first) o += '\n';
    first = false;
    if (!st.loaded) {
      o += bold + Cp437ToUtf8(Fit(st.call, 9)) + off;
      line("profile " + st.profileFile +
           " cannot be loaded: the pass ends here");
      continue;
    }
    const StationProfile& p = st.profile;
    std::string head =
        Fit(p.call, 9) + Fit(ProgramName(p.programType), 6) + "limit " +
        Fit(p.maxBytes == 0 ? "none" : HumanSize(p.maxBytes), 10);
    head += "forwarding";
    if (st.hours.empty()) head += " none";
    for (int h : st.hours) head += " " + Two(h);
    o += bold + Cp437ToUtf8(head.substr(0, 9)) + off;
    line(head.substr(9));

    auto items = [&](bool uploads) {
      bool any = false;
      for (const PlanItem& item : st.plan.items) {
        if ((item.source == PlanSource::kUpload) != uploads) continue;
        any = true;
        const ItemView v = ViewOf(st, item);
        std::string index = std::to_string(item.index);
        if (item.source == PlanSource::kSelected) index = "+S" + index;
        if (item.source == PlanSource::kMessageList) index = "+L" + index;
        const std::string verdict = ShortVerdict(v);
        std::string row = "  " + Right(index, 4) + "  " + Fit(v.kind, 8) + " " +
                          Fit(v.target, 30) + " " +
                          Right(HumanSize(item.size), 9) + "  ";
        o += Cp437ToUtf8(row);
        o += (colour ? Colour(v) : "") + verdict + off + "\n";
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
    const PassCounters& t = st.plan.totals;
    line("  next pass  " + Count(t.files, "file") + ", " + HumanSize(t.bytes) +
         ", " + Count(t.actions, "action") + ": " +
         (st.plan.doFileKept ? "do-file written" : "no do-file"));
    if (st.saveFileWaits)
      line(
          "             the SaveFile is read first; what it adds is not shown");
    std::string cat = "  catalogue  ";
    if (!st.catalogueUsed) {
      cat += "never requested";
    } else {
      cat += "every " + std::to_string(p.catalogDays) + " days, last ";
      cat += st.lastRequest
                 ? Two(st.lastRequest->day) + "-" + Two(st.lastRequest->month)
                 : "none";
      cat += ", next due " + (st.nextDue ? DateText(*st.nextDue) : "-");
    }
    if (st.markerStands) cat += "; request pending";
    line(cat);
    std::string waits = "  waiting    ";
    std::string what;
    if (st.saveFileWaits) what += "SaveFile";
    if (st.messageListWaits)
      what += what.empty() ? "message list" : ", message list";
    line(waits + (what.empty() ? "nothing to process" : what));
    if (st.dirListExists)
      line("  dirlist    " + std::to_string(st.dirEntries) + " entries, " +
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

std::string FormatJson(const Context& ctx,
                       const std::vector<StationState>& stations) {
  Json j;
  j.Open('{');
  j.Key("version");
  j.Num(1);
  j.Key("stations");
  j.Open('[');
  for (const StationState& st : stations) {
    const StationProfile& p = st.profile;
    j.Open('{');
    j.Key("call");
    j.Text(st.call);
    j.Key("profile");
    j.Text(st.profileFile);
    j.Key("loaded");
    j.Bool(st.loaded);
    if (!st.loaded) {
      j.Close('}');
      continue;
    }
    j.Key("program");
    j.Text(ProgramName(p.programType));
    j.Key("maxBytes");
    j.Num(p.maxBytes);
    j.Key("fwdInterval");
    j.Num(p.fwdInterval);
    j.Key("hours");
    j.Open('[');
    for (int h : st.hours) j.Num(h);
    j.Close(']');
    j.Key("uploadDir");
    j.Text(p.uploadDir());
    j.Key("queue");
    j.Text(StationFiles(ctx.home, p.call).queue);
    j.Key("uploads");
    j.Open('[');
    for (const PlanItem& item : st.plan.items)
      if (item.source == PlanSource::kUpload) ItemJson(j, st, item);
    j.Close(']');
    j.Key("jobs");
    j.Open('[');
    for (const PlanItem& item : st.plan.items)
      if (item.source != PlanSource::kUpload) ItemJson(j, st, item);
    j.Close(']');
    j.Key("nextPass");
    j.Open('{');
    j.Key("files");
    j.Num(st.plan.totals.files);
    j.Key("bytes");
    j.Num(st.plan.totals.bytes);
    j.Key("actions");
    j.Num(st.plan.totals.actions);
    j.Key("doFile");
    j.Bool(st.plan.doFileKept);
    j.Key("catalogueRequest");
    j.Bool(st.plan.catalogueRequest);
    j.Key("queueRewritten");
    j.Bool(st.plan.queueReplaced);
    j.Key("keptQueue");
    j.Open('[');
    for (const std::string& k : st.plan.kept) j.Text(k);
    j.Close(']');
    j.Close('}');
    j.Key("catalogue");
    j.Open('{');
    j.Key("days");
    j.Num(p.catalogDays);
    j.Key("used");
    j.Bool(st.catalogueUsed);
    j.Key("lastRequest");
    if (st.lastRequest)
      j.Text(Two(st.lastRequest->day) + "-" + Two(st.lastRequest->month));
    else
      j.Null();
    j.Key("nextDue");
    if (st.nextDue)
      j.Text(IsoDate(*st.nextDue));
    else
      j.Null();
    j.Key("pending");
    j.Bool(st.markerStands);
    j.Key("saveFileWaits");
    j.Bool(st.saveFileWaits);
    j.Key("messageListWaits");
    j.Bool(st.messageListWaits);
    j.Key("dirList");
    if (!st.dirListExists) {
      j.Null();
    } else {
      j.Open('{');
      j.Key("entries");
      j.Num(st.dirEntries);
      j.Key("new");
      j.Num(st.dirNew);
      j.Key("seen");
      j.Num(st.dirSeen);
      j.Close('}');
    }
    j.Close('}');
    j.Key("doFile");
    if (!st.doFileStands) {
      j.Null();
    } else {
      j.Open('{');
      j.Key("lines");
      j.Num(st.doLines);
      j.Key("uploads");
      j.Num(st.doUploads);
      j.Key("jobs");
      j.Num(st.doJobs);
      j.Key("taggedJobs");
      j.Num(st.doTaggedJobs);
      j.Key("catalogue");
      j.Bool(st.doCatalogue);
      j.Key("reverse");
      j.Bool(st.doReverse);
      j.Close('}');
    }
    j.Key("messages");
    j.Open('{');
    j.Key("addressee");
    j.Text(st.addressee);
    j.Key("waiting");
    j.Num(st.messagesWaiting);
    j.Close('}');
    j.Close('}');
  }
  j.Close(']');
  j.Close('}');
  j.out += '\n';
  return j.out;
}

}  // namespace hauler::jobs
