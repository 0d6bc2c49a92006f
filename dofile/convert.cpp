// SPDX-License-Identifier: GPL-2.0-or-later
// The tail of a station's turn: the QZBOX message list becomes read jobs,
// every queued job becomes its do-file block within the shared byte limit,
// then the catalogue request block (when due) and the closing block.
#include "dofile/convert.h"

#include <string>
#include <vector>

#include "catalogue/messages.h"
#include "dofile/dofile.h"
#include "dofile/efc_queue.h"
#include "dofile/plan.h"
#include "profiles/pass_log.h"
#include "profiles/pass_shared.h"
#include "profiles/station_files.h"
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

std::string MessageBase(const Context& ctx) {
  return ctx.home.remDir + MessageAddressee(ctx);
}

std::string Limit(const Context& ctx) {
  return IntToText(ctx.profile.maxBytes);
}

// Step 1 of a QZBOX station: the captured message list <CALL>.LST becomes
// one read record per message not written by ourselves, after the queue's
// own records. The list is deleted once the queue holding them is
// replaced. False when there is no list.
bool ReadMessageList(Context& ctx, const StationFiles& files,
                     std::vector<std::string>& records) {
  const StationProfile& p = ctx.profile;
  if (!ctx.fs.FileExists(files.messageList)) return false;
  Status(ctx, "Converteren van List file.");
  for (const std::string& line :
       ctx.fs.ReadLines(files.messageList, kMaxText)) {
    const std::string number = StripSpaces(ListField(line, p.numberColumn));
    if (!ReadNumber(number)) continue;  // headers and other text
    if (StripSpaces(UpperText(ListField(line, p.callColumn))) == p.mycall())
      continue;
    records.push_back(
        ReadRecord(number, StripSpaces(ListField(line, p.sizeColumn))));
  }
  return true;
}

// The records written back: first those that got a block, in queue order,
// then the kept ones without a block. Each queue-pop line names its record
// by its tag, so it takes out exactly the record whose block has just run,
// also when the do-file runs a second time.
struct Rewrite {
  std::vector<std::string> withBlock;
  std::vector<std::string> withoutBlock;
};

// The size a read or download is weighed with. No message or file has a
// negative size: one read from a record (a hand-edited queue, a captured
// message list) weighs as 0, so that it cannot lower PassBytes and let later
// jobs through the limit.
std::int64_t WeighedSize(std::string_view sizeText) {
  const std::int64_t size = TextToNumber(sizeText);
  return size < 0 ? 0 : size;
}

// The pass log's account of a record that gets no block.
void LogDeferred(Context& ctx, std::string_view line, std::string_view why) {
  LogStationEvent(
      ctx, "job deferred " + std::string(line) + " (" + std::string(why) + ")");
}

void LogRemoved(Context& ctx, std::string_view line, std::string_view why) {
  LogStationEvent(
      ctx, "job removed " + std::string(line) + " (" + std::string(why) + ")");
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
// taken back and kept for a later pass, or, when removable and larger than
// the limit on its own, removed with the system message.
bool WeighJob(Context& ctx, const std::string& line, std::string_view name,
              std::int64_t size, bool mayReach, bool removable,
              const TooLargeText& text, Rewrite& rw) {
  PassCounters& c = ctx.pass;
  PlanWeighs(ctx, size);
  c.files += 1;
  c.bytes += size;
  LogLine(ctx, name, size);
  if (FitsByteLimit(ctx, mayReach)) return true;
  PlanUndoes(ctx);
  c.files -= 1;
  c.bytes -= size;
  // Larger than the limit on its own: even a send could not reach it.
  if (removable && !WithinByteLimit(ctx.profile.maxBytes, size, true)) {
    SendSystemMessage(ctx,
                      text.head + IntToText(size) +
                          " Bytes, het limiet staat ingesteld op" +
                          std::string(text.sep) + Limit(ctx) + " Bytes.*" +
                          std::string(text.tail),
                      MessageBase(ctx));
    LogRemoved(ctx, line, "larger than the byte limit");
  } else {
    rw.withoutBlock.push_back(line);
    LogDeferred(ctx, line, "byte limit reached");
  }
  return false;
}

void ReadJob(Context& ctx, const std::string& line, const QueueRecord& r,
             Rewrite& rw) {
  if (!ReadNumber(r.second)) {  // an invalid read record
    LogRemoved(ctx, line, "invalid size");
    return;
  }
  const StationProfile& p = ctx.profile;
  const std::int64_t size = WeighedSize(r.second);
  const TooLargeText tooLarge{"Dowloaden van bericht #" + r.first + " bij " +
                                  p.call + " is onmogelijk!*Dit bericht is: ",
                              ": ", "Download opdracht is verwijdert.*"};
  if (WeighJob(ctx, line, "#" + r.first, size, false, true, tooLarge, rw)) {
    rw.withBlock.push_back(line);
    LogStationEvent(ctx, "job written " + line);
    Status(ctx, "EFC => Wegschrijven READ opdracht");
    DoFile& d = ctx.doFile;
    const std::string capture = "!!2" + p.captureDir() + p.call + ".CAP";
    d.Line(capture);
    d.Line("R " + r.first);
    d.Line(QueuePopLine(ctx, line));
    d.Line(capture);
    d.Line("!!2");
  }
}

void DownloadJob(Context& ctx, const std::string& line, const QueueRecord& r,
                 Rewrite& rw) {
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
  if (!IsValidDosName(FileNameOf(r.first)) || directive) {
    SendSystemMessage(ctx,
                      "Dowloaden van file " + r.first + " bij " + p.call +
                          " is onmogelijk!*De file naam is niet geldig." +
                          "*Download opdracht is verwijdert.*",
                      MessageBase(ctx));
    LogRemoved(ctx, line, "invalid name");
    return;
  }
  const std::int64_t size = WeighedSize(r.second);
  const TooLargeText tooLarge{"Dowloaden van file " + r.first + " bij " +
                                  p.call + " is onmogelijk!*Deze file is: ",
                              ": ", "Download opdracht is verwijdert.*"};
  if (!WeighJob(ctx, line, FileNameOf(r.first), size, false,
                p.programType == ProgramType::KX, tooLarge, rw))
    return;
  Status(ctx, "EFC => Download gegevens wegschrijven");
  if (p.programType == ProgramType::GP) {
    rw.withoutBlock.push_back(line);  // counted, kept, no lines
    LogDeferred(ctx, line, "no download block for GP");
    return;
  }
  rw.withBlock.push_back(line);
  LogStationEvent(ctx, "job written " + line);
  const std::string name = StripSpaces(FileNameOf(path));
  DoFile& d = ctx.doFile;
  if (p.programType == ProgramType::KX) {
    const std::string remote = StripSpaces(path);
    const std::string& rem = ctx.home.remDir;
    d.Line("!!1//CAT of");
    d.Line("!!MNo files");
    d.Line("//CAT " + remote);
    d.Line("!!1CHK>");
    d.Line("//E CHK>");
    if (p.captureDir() != rem) {
      d.Line("!!Y4");
      d.Line("!!1BIN-TX");
      d.Line("//RP " + remote + " " + name);
      d.Line("!!DCOPY " + rem + name + " " + p.captureDir() + name);
      d.Line("!!DDEL " + rem + name);
      d.Line("!!1");
    } else {
      d.Line("!!Y2");
      d.Line("!!1BIN-TX");
      d.Line("//RP " + remote + " " + name);
      d.Line("!!1");
    }
  } else {
    d.Line("!!1" + p.sendWaitText());
    d.Line("SP AUTO7P");
    d.Line("!!1" + p.titleWaitText());
    d.Line(path);
    d.Line("!!1" + p.bbsWaitText());
    d.Line("/EX");
  }
  d.Line(QueuePopLine(ctx, line));
}

void SendJob(Context& ctx, const std::string& line, const QueueRecord& r,
             Rewrite& rw) {
  const StationProfile& p = ctx.profile;
  const std::string& local = r.first;
  // The local path goes into "!!S" and "!!DDEL" lines, and a search with a
  // wildcard in it would find some other file.
  if (!IsValidDosPath(local)) {
    SendSystemMessage(ctx,
                      "Verzenden van bestand: " + local + " bij " + p.call +
                          " onmogelijk!*De bestandsnaam is niet geldig." +
                          "*Verzend opdracht is verwijdert.*",
                      MessageBase(ctx));
    LogRemoved(ctx, line, "invalid name");
    return;
  }
  const auto found = ctx.fs.FindFirst(local, 0);
  if (!found) {  // the file is gone: the job goes without a message
    LogRemoved(ctx, line, "file missing");
    return;
  }
  const std::int64_t size = found->size;
  const TooLargeText tooLarge{"Verzenden van bestand: " + found->name +
                                  " bij " + p.call +
                                  " onmogelijk!*Dit bestand is: ",
                              " ", "Verzend opdracht is verwijdert.*"};
  if (!WeighJob(ctx, line, found->name, size, true, true, tooLarge, rw)) return;
  rw.withBlock.push_back(line);
  LogStationEvent(ctx, "job written " + line);
  Status(ctx, "EFC => Verzending wegschrijven");
  std::string remoteDir = NormaliseDir(r.second);
  const std::string sendName = UpperText(StripSpaces(FileNameOf(local)));
  DoFile& d = ctx.doFile;
  if (p.programType == ProgramType::QZBOX) {
    d.Line("!!1\\>");
    d.Line("D");
    d.Line("!!1" + p.uploadWaitText());
    d.Line("BPUT " + remoteDir + sendName);
    d.Line("!!1BIN-RX");
    d.Line("!!S" + local);
    d.Line("!!1\\>");
    d.Line("HAULER: Bestands overdracht compleet");
    d.Line("!!1" + p.bbsWaitText());
    d.Line("F");
  } else {
    if ((!p.sysop || p.programType == ProgramType::GP) && remoteDir == "\\")
      remoteDir.clear();
    d.Line("!!1" + p.uploadWaitText());
    d.Line("//WP " + remoteDir + sendName);
    d.Line("!!1OK");
    d.Line("!!S" + local);
    d.Line("!!1BIN-RX");
  }
  if (r.deleteFlag == 'J') d.Line("!!DDEL " + local);
  d.Line(QueuePopLine(ctx, line));
}

void CommandJob(Context& ctx, const std::string& line, const QueueRecord& r,
                Rewrite& rw) {
  const StationProfile& p = ctx.profile;
  rw.withBlock.push_back(line);  // commands always stay until popped
  LogStationEvent(ctx, "job written " + line);
  ctx.pass.actions += 1;
  Status(ctx, "EFC => Commando wegschrijven");
  DoFile& d = ctx.doFile;
  if (p.programType == ProgramType::KX) d.Line("!!1");
  d.Line("!!2" + r.second);
  d.Line(r.first);
  if (p.programType != ProgramType::QZBOX) {
    d.Line("!!1CMD>");
    d.Line("//E CMD>");
  }
  d.Line(QueuePopLine(ctx, line));
  d.Line("!!2" + r.second);
  d.Line("!!2");
}

// Step 2: every record of the queue in order (and those of the message
// list); the queue is then replaced by the kept records.
void ConvertQueueRecords(Context& ctx, const StationFiles& files, bool haveList,
                         std::vector<std::string> listed) {
  const bool haveQueue = ctx.fs.FileExists(files.queue);
  if (!haveQueue && !haveList && !PlanAddsRecords(ctx)) return;
  Status(ctx, "EFC File openen");
  // The queue's lines (in a plan also the records the pass would have
  // appended), then the message list's reads.
  std::vector<std::string> lines = PlanQueueLines(ctx, files.queue);
  lines.insert(lines.end(), listed.begin(), listed.end());
  Rewrite rw;
  for (const std::string& line : lines) {
    PlanLine(ctx, line);
    if (IsBlankLine(line)) continue;
    const auto r = SplitQueueRecord(line);
    if (!r) {  // not a record: dropped
      LogRemoved(ctx, line, "not a record");
      continue;
    }
    switch (r->kind) {
      case QueueRecordKind::kRead:
        ReadJob(ctx, line, *r, rw);
        break;
      case QueueRecordKind::kDownload:
        DownloadJob(ctx, line, *r, rw);
        break;
      case QueueRecordKind::kSend:
        SendJob(ctx, line, *r, rw);
        break;
      case QueueRecordKind::kCommand:
        CommandJob(ctx, line, *r, rw);
        break;
    }
  }
  std::vector<std::string> kept = std::move(rw.withBlock);
  kept.insert(kept.end(), rw.withoutBlock.begin(), rw.withoutBlock.end());
  if (PlanKeeps(ctx, kept)) return;
  ReplaceFile(ctx.fs, files.queue, files.queueTemp, kept);
}

// While the marker <CALL>.GO! exists: the listings into <CALL>.STP (and a
// mailbox's message list into <CALL>.LST), then the line that deletes the
// marker.
void WriteCatalogueRequest(Context& ctx, const StationFiles& files) {
  const StationProfile& p = ctx.profile;
  if (!ctx.fs.FileExists(files.marker) && !PlanRequestsCatalogue(ctx)) return;
  ctx.pass.actions += 1;
  LogStationEvent(ctx, "catalogue requested");
  Status(ctx, "EFC => Lister wegschrijven");
  DoFile& d = ctx.doFile;
  const std::string save = "!!2" + files.saveFile;
  if (p.programType == ProgramType::QZBOX) {
    if (p.catalogCount() > 0) {
      d.Line("!!1" + p.bbsWaitText());
      d.Line("!!2" + files.messageList);
      for (const std::string& command : p.catalogs) d.Line(command);
      d.Line("!!2" + files.messageList);
      d.Line("!!2");
    }
    d.Line(save);
    d.Line("!!1\\>");
    d.Line("D");
    d.Line("NEW");
    d.Line("!!1" + p.bbsWaitText());
    d.Line("F");
  } else {
    for (std::string e : p.catalogs) {
      if (e.size() == 2 && e[1] == ':') e += "\\*.*";
      d.Line(save);
      d.Line("!!1");
      d.Line("//CAT " + e);
      d.Line("!!1DS>");
      d.Line("//E DS>");
    }
  }
  d.Line("!!DIF EXIST " + files.marker + " DEL " + files.marker);
  d.Line(save);
  d.Line("!!2");
}

// Always last: the reverse hand-over (KX with sysop access), the line that
// deletes the do-file, and the remote program's final line.
void WriteClosingBlock(Context& ctx, const StationFiles& files) {
  const StationProfile& p = ctx.profile;
  DoFile& d = ctx.doFile;
  d.Line("!!1");
  if (p.reverseOn && p.sysop && p.programType == ProgramType::KX) {
    d.Line("//ESC DO " + p.reverseCall + ".KXD");
    ctx.pass.actions += 1;
  }
  d.Line("!!DDEL " + files.doFile);
  d.Line("!!2");
  switch (p.programType) {
    case ProgramType::GP:
      d.Line("//Q");
      break;
    case ProgramType::KX:
      d.Line("//D");
      break;
    case ProgramType::QZBOX:
      d.Line("B");
      break;
  }
}

}  // namespace

void ConvertQueue(Context& ctx) {
  const StationFiles files(ctx.home, ctx.profile.call);
  std::vector<std::string> listed;
  const bool haveList = ctx.profile.programType == ProgramType::QZBOX &&
                        ReadMessageList(ctx, files, listed);
  ConvertQueueRecords(ctx, files, haveList, std::move(listed));
  // Its reads are in the queue now: should the delete fail, a rerun reads
  // the list again, which repeats reads but loses none.
  if (haveList && !ctx.plan) ctx.fs.Delete(files.messageList);
  PlanTail(ctx);
  WriteCatalogueRequest(ctx, files);
  WriteClosingBlock(ctx, files);
}

}  // namespace hauler
