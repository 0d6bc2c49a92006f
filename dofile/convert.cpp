// SPDX-License-Identifier: GPL-2.0-or-later
// The tail of a station's turn, decided one item at a time: the QZBOX
// message list becomes read jobs, every queued job is weighed against the
// shared byte limit and gets its do-file block, then the catalogue request
// block (when due) and the closing block. What is decided here is counted
// and shown; the turn's sink writes it.
#include "dofile/convert.h"

#include "dofile/dofile.h"
#include "dofile/efc_queue.h"
#include "profiles/pass_shared.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

namespace {

bool IsBlankLine(std::string_view line) {
  for (char c : line)
    if (c != ' ') return false;
  return true;
}

// The six characters of a list line that start at column c (1-based;
// column 0 counts as column 1).
std::string ListField(std::string_view line, int column) {
  const std::size_t start = column <= 1 ? 0 : std::size_t(column - 1);
  if (start >= line.size()) return {};
  return std::string(line.substr(start, 6));
}

void Status(Context& ctx, std::string_view text) {
  if (ctx.interactive()) StatusLine(ctx.con, text);
}

std::string Limit(const Context& ctx) {
  return IntToText(ctx.profile.maxBytes);
}

// The size a read or download is weighed with. No message or file has a
// negative size: one read from a record (a hand-edited queue, a captured
// message list) weighs as 0, so that it cannot lower PassBytes and let later
// jobs through the limit.
std::int64_t WeighedSize(std::string_view sizeText) {
  const std::int64_t size = TextToNumber(sizeText);
  return size < 0 ? 0 : size;
}

ItemVerdict Dropped(Reason reason, std::string message = {}) {
  ItemVerdict v;
  v.reason = reason;
  v.message = std::move(message);
  return v;
}

// The system message of a job larger than the limit on its own:
// head + its size + " Bytes, het limiet staat ingesteld op" + sep + the
// limit + " Bytes.*" + tail.
struct TooLargeText {
  std::string head;
  std::string_view sep;
  std::string_view tail;
};

// A read, download or send weighed against the byte limit and shown in the
// transfer pane under name; true when it fits. One that does not fit is
// taken back and waits, or, when removable and larger than the limit on
// its own, is removed with the system message.
bool Weigh(Context& ctx, ItemVerdict& v, std::string_view name,
           std::int64_t size, bool mayReach, bool removable,
           const TooLargeText& text) {
  PassCounters& c = ctx.pass;
  v.size = size;
  v.room = ByteLimitRoom(ctx, mayReach);
  c.files += 1;
  c.bytes += size;
  LogLine(ctx, name, size);
  if (FitsByteLimit(ctx, mayReach)) return true;
  c.files -= 1;
  c.bytes -= size;
  // Larger than the limit on its own: even a send could not reach it.
  if (removable && !WithinByteLimit(ctx.profile.maxBytes, size, true)) {
    v.verdict = Verdict::kTooLarge;
    v.message = text.head + IntToText(size) +
                " Bytes, het limiet staat ingesteld op" +
                std::string(text.sep) + Limit(ctx) + " Bytes.*" +
                std::string(text.tail);
  } else {
    v.verdict = Verdict::kWaits;
  }
  return false;
}

ItemVerdict ReadJob(Context& ctx, const std::string& line,
                    const QueueRecord& r) {
  if (!ReadNumber(r.second)) return Dropped(Reason::kInvalidSize);
  const StationProfile& p = ctx.profile;
  const TooLargeText tooLarge{"Dowloaden van bericht #" + r.first + " bij " +
                                  p.call + " is onmogelijk!*Dit bericht is: ",
                              ": ", "Download opdracht is verwijdert.*"};
  ItemVerdict v;
  if (!Weigh(ctx, v, "#" + r.first, WeighedSize(r.second), false, true,
             tooLarge))
    return v;
  v.verdict = Verdict::kGoes;
  Status(ctx, "EFC => Wegschrijven READ opdracht");
  const std::string capture = "!!2" + p.captureDir() + p.call + ".CAP";
  v.block = {capture, "R " + r.first, QueuePopLine(ctx, line), capture, "!!2"};
  return v;
}

ItemVerdict DownloadJob(Context& ctx, const std::string& line,
                        const QueueRecord& r) {
  const StationProfile& p = ctx.profile;
  std::string path = r.first;
  if (!p.sysop && !path.empty() && path[0] == '\\') path.erase(0, 1);
  // The name goes into DOS command lines of the do-file, and a mailbox gets
  // the path on a line of its own, where a leading "!" would make it one of
  // the terminal's own commands ("!!D", "!!2", "!!S"): a job whose name or
  // path cannot stand there is removed. The path comes from a remote
  // listing.
  const bool directive =
      p.programType == ProgramType::QZBOX && !path.empty() && path[0] == '!';
  if (!IsValidDosName(FileNameOf(r.first)) || directive)
    return Dropped(Reason::kInvalidName,
                   "Dowloaden van file " + r.first + " bij " + p.call +
                       " is onmogelijk!*De file naam is niet geldig." +
                       "*Download opdracht is verwijdert.*");
  const TooLargeText tooLarge{"Dowloaden van file " + r.first + " bij " +
                                  p.call + " is onmogelijk!*Deze file is: ",
                              ": ", "Download opdracht is verwijdert.*"};
  ItemVerdict v;
  if (!Weigh(ctx, v, FileNameOf(r.first), WeighedSize(r.second), false,
             p.programType == ProgramType::KX, tooLarge))
    return v;
  Status(ctx, "EFC => Download gegevens wegschrijven");
  if (p.programType == ProgramType::GP) {
    v.verdict = Verdict::kStays;  // counted, kept, no lines
    return v;
  }
  v.verdict = Verdict::kGoes;
  const std::string name = StripSpaces(FileNameOf(path));
  std::vector<std::string>& d = v.block;
  if (p.programType == ProgramType::KX) {
    const std::string remote = StripSpaces(path);
    const std::string& rem = ctx.home.remDir;
    d = {"!!1//CAT of", "!!MNo files", "//CAT " + remote, "!!1CHK>",
         "//E CHK>"};
    if (p.captureDir() != rem) {
      d.insert(d.end(), {"!!Y4", "!!1BIN-TX", "//RP " + remote + " " + name,
                         "!!DCOPY " + rem + name + " " + p.captureDir() + name,
                         DeleteLine(rem + name), "!!1"});
    } else {
      d.insert(d.end(),
               {"!!Y2", "!!1BIN-TX", "//RP " + remote + " " + name, "!!1"});
    }
  } else {
    d = {"!!1" + p.sendWaitText(), "SP AUTO7P", "!!1" + p.titleWaitText(), path,
         "!!1" + p.bbsWaitText(),  "/EX"};
  }
  d.push_back(QueuePopLine(ctx, line));
  return v;
}

ItemVerdict SendJob(Context& ctx, const std::string& line,
                    const QueueRecord& r) {
  const StationProfile& p = ctx.profile;
  const std::string& local = r.first;
  // The local path goes into "!!S" and "!!DDEL" lines, and a search with a
  // wildcard in it would find some other file.
  if (!IsValidDosPath(local))
    return Dropped(Reason::kInvalidName,
                   "Verzenden van bestand: " + local + " bij " + p.call +
                       " onmogelijk!*De bestandsnaam is niet geldig." +
                       "*Verzend opdracht is verwijdert.*");
  const auto found = ctx.fs.FindFirst(local, 0);
  // The file is gone: the job goes without a message.
  if (!found) return Dropped(Reason::kFileMissing);
  const TooLargeText tooLarge{"Verzenden van bestand: " + found->name +
                                  " bij " + p.call +
                                  " onmogelijk!*Dit bestand is: ",
                              " ", "Verzend opdracht is verwijdert.*"};
  ItemVerdict v;
  if (!Weigh(ctx, v, found->name, found->size, true, true, tooLarge)) return v;
  v.verdict = Verdict::kGoes;
  Status(ctx, "EFC => Verzending wegschrijven");
  std::string remoteDir = NormaliseDir(r.second);
  const std::string sendName = UpperText(StripSpaces(FileNameOf(local)));
  std::vector<std::string>& d = v.block;
  if (p.programType == ProgramType::QZBOX) {
    d = {"!!1\\>",
         "D",
         "!!1" + p.uploadWaitText(),
         "BPUT " + remoteDir + sendName,
         "!!1BIN-RX",
         "!!S" + local,
         "!!1\\>",
         "HAULER: Bestands overdracht compleet",
         "!!1" + p.bbsWaitText(),
         "F"};
  } else {
    if ((!p.sysop || p.programType == ProgramType::GP) && remoteDir == "\\")
      remoteDir.clear();
    d = {"!!1" + p.uploadWaitText(), "//WP " + remoteDir + sendName, "!!1OK",
         "!!S" + local, "!!1BIN-RX"};
  }
  if (r.deleteFlag == 'J') d.push_back(DeleteLine(local));
  d.push_back(QueuePopLine(ctx, line));
  return v;
}

ItemVerdict CommandJob(Context& ctx, const std::string& line,
                       const QueueRecord& r) {
  const StationProfile& p = ctx.profile;
  ItemVerdict v;
  v.verdict = Verdict::kGoes;  // commands always stay until popped
  ctx.pass.actions += 1;
  Status(ctx, "EFC => Commando wegschrijven");
  std::vector<std::string>& d = v.block;
  if (p.programType == ProgramType::KX) d.push_back("!!1");
  d.push_back("!!2" + r.second);
  d.push_back(r.first);
  if (p.programType != ProgramType::QZBOX) {
    d.push_back("!!1CMD>");
    d.push_back("//E CMD>");
  }
  d.push_back(QueuePopLine(ctx, line));
  d.push_back("!!2" + r.second);
  d.push_back("!!2");
  return v;
}

}  // namespace

std::optional<std::vector<std::string>> QueueFileLines(
    const Context& ctx, const StationFiles& files) {
  if (!ctx.fs.FileExists(files.queue)) return std::nullopt;
  return ctx.fs.ReadLines(files.queue, kMaxText);
}

std::optional<std::vector<std::string>> ReadMessageList(
    Context& ctx, const StationFiles& files) {
  const StationProfile& p = ctx.profile;
  if (p.programType != ProgramType::QZBOX ||
      !ctx.fs.FileExists(files.messageList))
    return std::nullopt;
  Status(ctx, "Converteren van List file.");
  std::vector<std::string> records;
  for (const std::string& line :
       ctx.fs.ReadLines(files.messageList, kMaxText)) {
    const std::string number = StripSpaces(ListField(line, p.numberColumn));
    if (!ReadNumber(number)) continue;  // headers and other text
    if (StripSpaces(UpperText(ListField(line, p.callColumn))) == p.mycall())
      continue;
    records.push_back(
        ReadRecord(number, StripSpaces(ListField(line, p.sizeColumn))));
  }
  return records;
}

std::optional<std::vector<std::string>> JobsToConvert(
    Context& ctx, std::optional<std::vector<std::string>> queue,
    const std::optional<std::vector<std::string>>& listed) {
  if (!queue && !listed) return std::nullopt;
  Status(ctx, "EFC File openen");
  std::vector<std::string> lines;
  if (queue) lines = std::move(*queue);
  // A read that waits already is not added again: a list whose delete
  // did not happen is converted a second time.
  if (listed) {
    const std::vector<std::string> reads = NotYetQueued(lines, *listed);
    lines.insert(lines.end(), reads.begin(), reads.end());
  }
  return lines;
}

ItemVerdict ConvertRecord(Context& ctx, const std::string& line) {
  if (IsBlankLine(line)) return Dropped(Reason::kBlankLine);
  const auto r = SplitQueueRecord(line);
  if (!r) return Dropped(Reason::kNotARecord);
  switch (r->kind) {
    case QueueRecordKind::kRead:
      return ReadJob(ctx, line, *r);
    case QueueRecordKind::kDownload:
      return DownloadJob(ctx, line, *r);
    case QueueRecordKind::kSend:
      return SendJob(ctx, line, *r);
    case QueueRecordKind::kCommand:
      break;
  }
  return CommandJob(ctx, line, *r);
}

void KeptQueue::Add(const std::string& line, const ItemVerdict& v) {
  switch (v.verdict) {
    case Verdict::kGoes:
      withBlock_.push_back(line);
      break;
    case Verdict::kWaits:
    case Verdict::kStays:
      withoutBlock_.push_back(line);
      break;
    case Verdict::kTooLarge:
    case Verdict::kDropped:
      break;
  }
}

std::vector<std::string> KeptQueue::Lines() const {
  std::vector<std::string> kept = withBlock_;
  kept.insert(kept.end(), withoutBlock_.begin(), withoutBlock_.end());
  return kept;
}

std::vector<std::string> CatalogueRequestBlock(Context& ctx,
                                               const StationFiles& files) {
  const StationProfile& p = ctx.profile;
  ctx.pass.actions += 1;
  Status(ctx, "EFC => Lister wegschrijven");
  std::vector<std::string> d;
  const std::string save = "!!2" + files.saveFile;
  if (p.programType == ProgramType::QZBOX) {
    if (p.catalogCount() > 0) {
      d.push_back("!!1" + p.bbsWaitText());
      d.push_back("!!2" + files.messageList);
      d.insert(d.end(), p.catalogs.begin(), p.catalogs.end());
      d.push_back("!!2" + files.messageList);
      d.push_back("!!2");
    }
    d.insert(d.end(),
             {save, "!!1\\>", "D", "NEW", "!!1" + p.bbsWaitText(), "F"});
  } else {
    for (std::string e : p.catalogs) {
      if (e.size() == 2 && e[1] == ':') e += "\\*.*";
      d.insert(d.end(), {save, "!!1", "//CAT " + e, "!!1DS>", "//E DS>"});
    }
  }
  d.push_back(MarkerDeleteLine(files.marker));
  d.push_back(save);
  d.push_back("!!2");
  return d;
}

std::vector<std::string> ClosingBlock(Context& ctx, const StationFiles& files) {
  const StationProfile& p = ctx.profile;
  std::vector<std::string> d = {"!!1"};
  if (p.reverseOn && p.sysop && p.programType == ProgramType::KX) {
    d.push_back(ReverseLine(p.reverseCall));
    ctx.pass.actions += 1;
  }
  d.push_back(DeleteLine(files.doFile));
  d.push_back("!!2");
  switch (p.programType) {
    case ProgramType::GP:
      d.push_back("//Q");
      break;
    case ProgramType::KX:
      d.push_back("//D");
      break;
    case ProgramType::QZBOX:
      d.push_back("B");
      break;
  }
  return d;
}

}  // namespace hauler
