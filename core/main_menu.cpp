// SPDX-License-Identifier: GPL-2.0-or-later
// The interactive main menu: the main bar, the FORWARD lists and the
// OVERDRACHT dialogs that append jobs to a station's queue.
#include "core/main_menu.h"

#include <cctype>
#include <string>

#include "catalogue/dirlist.h"
#include "catalogue/local_picker.h"
#include "catalogue/select_remote.h"
#include "core/drivers.h"
#include "dofile/efc_queue.h"
#include "profiles/profile.h"
#include "profiles/station_files.h"
#include "profiles/station_lock.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/windows.h"
#include "util/text.h"
#include "util/version.h"

namespace hauler {

namespace {

// The item that backs out of a bar (TERUG, EINDE).
constexpr int kBack = 6;

// The kinds of queued jobs, as the do-file actions count them.
constexpr std::string_view kSendJob = "Verzend opdracht";
constexpr std::string_view kReceiveJob = "Ontvang opdracht";

// Where a cascade of list boxes starts.
constexpr int kCascadeX = 3, kCascadeY = 3;

// Ask again until the operator types something.
std::string AskUntilNotEmpty(Context& ctx, int x, int y, int maxlen,
                             std::string_view prompt) {
  std::string text;
  while (text.empty()) text = InputBox(ctx.con, x, y, maxlen, prompt);
  return text;
}

// The common end of the dialogs: the record goes in under the station's
// lock, so that a pass or queue-pop that rewrites the queue meanwhile
// keeps it; the text that confirms it on the status line comes back.
std::string AppendRecord(Context& ctx, const FoundStation& station,
                         const std::string& record, std::string_view what) {
  StatusLine(ctx.con, "Wegschrijven Gegevens..");
  const HeldLock lock = LockStation(ctx, station.baseName);
  AppendQueueRecord(ctx.fs, station.queueFile, record);
  return QueuedText(1, what, station.baseName);
}

// Ordinary files of a directory matching a pattern, in directory order.
std::vector<DirEntry> FilesOf(Context& ctx, const std::string& pattern) {
  return ctx.fs.Search(pattern, kAttrArchive);
}

// The station's name as a DOS directory search gives it: upper case, also
// for a profile file whose host name is in lower case.
std::string StationName(const std::string& fileName) {
  return UpperText(BaseName8(fileName));
}

void LoadUnlessCurrent(Context& ctx, const std::string& fileName) {
  if (ctx.profile.call != StationName(fileName))
    LoadStationProfile(ctx, ctx.home.haulerDir + fileName);
}

// The next box of a cascade of list boxes: two columns right and one row
// down; at the row after the last the cascade starts over on a clean screen.
void NextInCascade(Console& con, int& x, int& y, int endRow) {
  x += 2;
  y += 1;
  if (y == endRow) {
    x = kCascadeX;
    y = kCascadeY;
    MenuScreen(con, kBarForward);
  }
}

void OverdrachtLoop(Context& ctx) {
  int choice = 0;
  // What the last dialog queued stays on the status line until the next
  // choice.
  std::string queued;
  while (choice != kBack) {
    MenuScreen(ctx.con, kBarTransfer);
    StatusLine(ctx.con, queued.empty() ? std::string("Maak uw Keuze")
                                       : queued + " Maak uw Keuze");
    choice = MenuChoice(ctx.con, kBarTransfer);
    queued.clear();
    if (choice == 2) queued = QueueCommandDialog(ctx);
    if (choice == 3) queued = QueueDownloadDialog(ctx);
    if (choice == 1) queued = QueueFileDialog(ctx);
  }
}

void ForwardLoop(Context& ctx) {
  int choice = 0;
  while (choice != kBack) {
    MenuScreen(ctx.con, kBarForward);
    StatusLine(ctx.con, "Maak uw Keuze");
    choice = MenuChoice(ctx.con, kBarForward);
    if (choice == 2)
      ShowDoFileActions(ctx);
    else if (choice == 1)
      ShowAllProfiles(ctx);
    else if (choice == 3)
      SelectAllNewFiles(ctx);
  }
}

}  // namespace

std::string QueuedText(int count, std::string_view what,
                       std::string_view call) {
  std::string text = count == 1
                         ? std::string(what)
                         : IntToText(count) + " " + std::string(what) + "(ten)";
  text += " voor ";
  text += call;
  text += " in de wachtrij gezet.";
  return text;
}

DoFileActions CountDoFileActions(const std::vector<std::string>& lines) {
  static constexpr std::string_view kSend[] = {"//WP", "SP ", "SB "};
  static constexpr std::string_view kReceive[] = {
      "//RP", "R ", "//E", "NEW", "!!M", "//ESC DO", "//CAT"};
  DoFileActions n;
  for (const std::string& line : lines) {
    bool counted = false;
    for (std::string_view head : kSend)
      if (!counted && line.starts_with(head)) {
        ++n.send;
        counted = true;
      }
    for (std::string_view head : kReceive)
      if (!counted && line.starts_with(head)) {
        ++n.receive;
        counted = true;
      }
  }
  return n;
}

std::optional<FoundStation> LookupCall(Context& ctx, std::string_view prompt) {
  Console& con = ctx.con;
  MenuScreen(con, kBarTransfer);
  StatusLine(con, "Geef de Call in kwestie.");
  const std::string typed = InputBox(con, 15, 4, 8, prompt);
  auto found = ctx.fs.FindFirst(
      StationFiles(ctx.home, StripSpaces(BaseName8(typed))).profile,
      kAttrArchive);
  if (!found) {
    if (!StripSpaces(typed).empty())
      MessageBox(con, 35, 10, "  Onbekende Call!");
    MenuScreen(con, kBarTransfer);
    return std::nullopt;
  }
  StatusLine(con, "Ophalen Gegevens..");
  if (ctx.profile.call != UpperText(typed))
    LoadStationProfile(ctx, ctx.home.haulerDir + found->name);
  FoundStation station;
  station.baseName = StationName(found->name);
  station.queueFile = StationFiles(ctx.home, station.baseName).queue;
  return station;
}

std::string QueueCommandDialog(Context& ctx) {
  auto station =
      LookupCall(ctx, "Bij Welke Call wilt u een commando uitvoeren?");
  if (!station) return {};
  StatusLine(ctx.con, "Geef het uit te voeren commando hier aan. (bv: //PAR)");
  const std::string command = AskUntilNotEmpty(ctx, 2, 8, kMaxCommand, "Cmd: ");
  StatusLine(ctx.con,
             "De uitwerking (reactie) van het commando wordt gesaved, "
             "waarin?");
  const std::string saveFile =
      AskUntilNotEmpty(ctx, 2, 12, kMaxSaveFile, "Save in file: ");
  std::string queued = AppendRecord(
      ctx, *station, CommandRecord(command, saveFile), "Commando opdracht");
  MenuScreen(ctx.con, kBarTransfer);
  return queued;
}

std::string QueueDownloadDialog(Context& ctx) {
  auto station = LookupCall(ctx, "Bij Welke Call wilt u een file downloaden?");
  if (!station) return {};
  if (ctx.profile.programType == ProgramType::GP) {
    MessageBox(ctx.con, 35, 10, "    Gp is niet          ondersteund!");
    MenuScreen(ctx.con, kBarTransfer);
    return {};
  }
  StatusLine(ctx.con,
             "Geef hier de gewenste file, of Enter voor het Select menu!");
  const std::string path =
      InputBox(ctx.con, 1, 8, kMaxDownloadPath, "Path + Filename =>");
  std::string queued;
  if (path.empty()) {
    // Only what the operator picks is queued, until the profile is loaded
    // again.
    ctx.profile.autoSelect = false;
    if (const int n = SelectRemoteFiles(ctx, true); n > 0)
      queued = QueuedText(n, kReceiveJob, station->baseName);
  } else if (ctx.profile.programType == ProgramType::KX) {
    queued =
        AppendRecord(ctx, *station, DownloadRecord(path, "0"), kReceiveJob);
  } else {
    // A mailbox fetches no files by path: the queue is only made sure of.
    StatusLine(ctx.con, "Wegschrijven Gegevens..");
    const HeldLock lock = LockStation(ctx, station->baseName);
    EnsureFileExists(ctx.fs, station->queueFile);
    ctx.fs.Append(station->queueFile).Close();
  }
  MenuScreen(ctx.con, kBarTransfer);
  return queued;
}

std::string QueueFileDialog(Context& ctx) {
  Console& con = ctx.con;
  auto station = LookupCall(ctx, "Naar Welke Call wilt u een File sturen?");
  if (!station) return {};
  MenuScreen(con, kBarTransfer);
  StatusLine(con, "Wijs de file aan die u wenst te verzenden.");
  DrawBox(con, 20, 3, 60, 19, kBlack, kWhite, "");
  const std::string local = PickLocalFile(ctx, ctx.profile.uploadDir());
  MenuScreen(con, kBarTransfer);
  if (local.empty()) return {};

  // The path goes into the do-file's send and delete lines, which the
  // terminal hands to DOS: a file the terminal cannot reach by a drive
  // (a host path off every mapped drive), or a path that cannot stand
  // there, is not queued.
  const SendPathFault fault = CheckSendPath(local);
  if (fault == SendPathFault::kNoDrive) {
    StatusLine(
        con,
        "De file ligt op geen DOS-drive (HAULER_DRIVE_X): de terminal ziet hem "
        "niet.");
    MessageBox(con, 35, 10, "  Geen DOS-pad:       niet te verzenden!");
    MenuScreen(con, kBarTransfer);
    return {};
  }
  if (fault == SendPathFault::kInvalid) {
    StatusLine(con,
               "Pad met spatie of verboden teken (\" * + , ; < = > ? [ ] "
               "|), of te lang.");
    MessageBox(con, 35, 10, "  Ongeldige naam:     niet te verzenden!");
    MenuScreen(con, kBarTransfer);
    return {};
  }

  const std::string shown = ShortenLeft(local, 70);
  const int w = static_cast<int>(shown.size());
  DrawBox(con, 40 - w / 2, 3, 40 - w / 2 + w + 3, 5, kBlue, kYellow, "");
  con.screen.Write(" " + shown);

  StatusLine(con, "In welke directory bij " + station->baseName +
                      " wilt u de file wegschrijven?");
  const std::string remoteDir =
      AskUntilNotEmpty(ctx, 2, 8, kMaxRemoteDir, "Path?");

  StatusLine(con, "Als de file verzonden is, moet hij dan worden gewist?");
  std::string answer;
  auto first = [&] {
    return answer.empty() ? '\0'
                          : static_cast<char>(std::toupper(
                                static_cast<unsigned char>(answer[0])));
  };
  while (first() != 'J' && first() != 'N')
    answer = InputBox(con, 2, 12, 1, "Wilt u de file achteraf wissen? J/N");

  // The record builder normalises the directory (a lone "\" becomes
  // empty) and upper-cases the answer.
  std::string queued = AppendRecord(
      ctx, *station, SendRecord(local, remoteDir, answer), kSendJob);
  MenuScreen(con, kBarTransfer);
  return queued;
}

void ShowDoFileActions(Context& ctx) {
  Console& con = ctx.con;
  Screen& s = con.screen;
  MenuScreen(con, kBarForward);
  StatusLine(con, "Druk op Enter voor vervolg.");
  int x = kCascadeX, y = kCascadeY, count = 0;
  for (const DirEntry& e : FilesOf(ctx, ctx.home.kxDir + "*.KXD")) {
    ++count;
    DrawBox(con, x, y, x + 40, y + 7, kBlue, kYellow, "");
    s.WriteLn(e.name + ":");
    s.WriteLn();
    s.TextColor(kLightCyan);
    const DoFileActions n =
        CountDoFileActions(ctx.fs.ReadLines(ctx.home.kxDir + e.name, kMaxText));
    s.WriteLn(" " + IntToText(n.send) + " Verzend opdracht(ten)");
    s.WriteLn(" " + IntToText(n.receive) + " Ontvang opdracht(ten)");
    OkButton(con, x + 18, y + 6);
    NextInCascade(con, x, y, 10);
  }
  if (count == 0) MessageBox(con, 33, 7, "   Geen Acties!");
  MenuScreen(con, kBarForward);
}

void ShowAllProfiles(Context& ctx) {
  Console& con = ctx.con;
  MenuScreen(con, kBarForward);
  StatusLine(con, "Druk op Enter voor vervolg.");
  int x = kCascadeX, y = kCascadeY;
  for (const DirEntry& e : FilesOf(ctx, ctx.home.haulerDir + "*.KXM")) {
    DrawBox(con, x, y, x + 43, y + 15, kBlue, kYellow, "");
    LoadUnlessCurrent(ctx, e.name);
    ShowStationProfile(ctx);
    OkButton(con, x + 18, y + 14);
    NextInCascade(con, x, y, 6);
  }
  MenuScreen(con, kBarForward);
}

void SelectAllNewFiles(Context& ctx) {
  Console& con = ctx.con;
  MenuScreen(con, kBarForward);
  int count = 0;
  for (const DirEntry& e : FilesOf(ctx, ctx.home.haulerDir + "*.KXM")) {
    StatusLine(con, "Inladen Gegevens van " + StationName(e.name));
    LoadUnlessCurrent(ctx, e.name);
    CheckNewEntries(ctx);
    if (ctx.newFiles) {
      ++count;
      if (const int n = SelectRemoteFiles(ctx, false); n > 0) {
        StatusLine(con, QueuedText(n, kReceiveJob, ctx.profile.call));
        con.Delay(1000);
      }
    } else {
      StatusLine(con, "Geen nieuwe Files bij " + ctx.profile.call);
      con.Delay(1000);
    }
  }
  if (count == 0) MessageBox(con, 33, 7, "  Niets Nieuws!");
  MenuScreen(con, kBarForward);
}

void MainMenu(Context& ctx) {
  Console& con = ctx.con;
  con.StartMouse();
  MenuScreen(con, kBarMain);
  ShowSplash(con, kVersion, 25);
  for (;;) {
    StatusLine(con, "Maak uw Keuze");
    switch (MenuChoice(con, kBarMain)) {
      case 1:
        ItemHelp(con, kBarMain, 1);
        break;
      case 2:
        ForwardLoop(ctx);
        break;
      case 3:
        OverdrachtLoop(ctx);
        break;
      case 4:
        ForwardingPass(ctx);
        break;
      case kBack:
        ExitProgram(ctx);
      default:
        break;
    }
  }
}

}  // namespace hauler
