// SPDX-License-Identifier: GPL-2.0-or-later
// The remote stations of a world: what a KX terminal, a GP terminal or a
// QZBOX mailbox at the far end answers to every line the terminal sends,
// and what it does with the files it receives. The world is a folder:
// WORLD/<CALL>/ is the station's file store (its drive), WORLD/<CALL>.INI
// its settings, WORLD/<CALL>.MAI/ a mailbox's messages.
#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"

namespace kxsim {

enum class Program { kKx, kGp, kQzbox };

// A file the remote sends to the terminal (a download).
struct Delivery {
  std::string name;
  std::string bytes;
};

// The largest file any link moves; a larger one is refused before it is
// sent, by either side. An answer's text is cut at the same size.
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

// The highest message number: the most an 8-character file name holds.
inline constexpr long long kMaxMessageNumber = 99999999;

// The remote's answer to one line: its text (lines end in CR LF), the
// files it sent along, and whether it ended the connection. Problems are
// what the world could not do that the line asked for (a message not
// stored): no station would say so, but the run must not pass for a good
// one.
struct Answer {
  std::string text;
  std::vector<Delivery> files;
  std::vector<std::string> problems;
  bool hangup = false;
  // A link that carries a byte stream: the other side ended the connection
  // by itself (with hangup). Lost when the do-file still has lines for it.
  bool dropped = false;
};

// The host path when it lies inside folder once every link in both is
// resolved (the path need not exist); nullopt when it leads out. Names are
// matched as the file layer matches them, without regard to case.
std::optional<std::string> InsideFolder(const hauler::DosFs& fs,
                                        const std::string& folder,
                                        const std::string& path);

// The settings of one remote station. Defaults come from the station's
// profile in HAULERDIR, so that a station without settings answers with the
// texts its profile waits for.
struct StationSettings {
  std::string call;
  Program program = Program::kKx;
  char layout = 'A';         // catalogue listing layout: A, B or C
  std::string prompt;        // the station's prompt
  std::string sendPrompt;    // QZBOX: the prompt before a send command
  std::string titlePrompt;   // QZBOX: asks for a message title
  std::string uploadPrompt;  // shown when ready for a file transfer
  long long freeBytes = 9000000;
  int numberColumn = 1, callColumn = 31, sizeColumn = 0;  // message list
  int dropAfter = 0;  // the link drops after this do-file line (0: never)
  // Over the air: this byte (from 1) of every file the station sends or
  // receives goes wrong on the way (a fault; 0: none).
  int corruptByte = 0;
  std::map<std::string, std::string> replies;  // command -> reply text
};

// Settings of CALL, a station name (IsStationName): the profile
// HAULERDIR\CALL.KXM (when it exists) and then WORLD/CALL.INI (when it
// exists).
StationSettings LoadStationSettings(const hauler::DosFs& fs,
                                    const std::string& world,
                                    const std::string& haulerDir,
                                    const std::string& call);

// One listing line of a file or directory in layout A, B or C (see
// the README, section kxsim). The date and time are made from the name, so a
// file keeps the same line as long as its size stays the same.
std::string ListingEntry(char layout, const std::string& name, long long size,
                         bool directory);

// The remote side of one connection. Every path it opens lies inside the
// station's folders: its store WORLD/<CALL>/ and its mailbox
// WORLD/<CALL>.MAI/; a path from a line that leads elsewhere names nothing.
class Remote {
 public:
  // s.call must be a station name.
  Remote(const hauler::DosFs& fs, std::string world, StationSettings s);
  const StationSettings& settings() const { return s_; }
  Answer Connect(const std::string& mycall);
  Answer Line(const std::string& text);
  // A file sent with "!!S": lands where the last write order pointed.
  Answer SendFile(const std::string& bytes);
  // A text sent with "!!?": the text of the message being written.
  Answer SendText(const std::string& bytes);
  // A QZBOX writes down a message text now: over a byte stream its bytes
  // go up to a Ctrl-Z, or line by line up to "/EX".
  bool WritingText() const { return mail_ == Mail::kBody; }

 private:
  enum class Mail { kNone, kTitle, kBody };
  struct Message {
    long long number = 0;
    std::string file;  // host path
    std::string from, to, title, status, text;
  };
  // A command of a station's table: the first word of the line and the
  // rest after it.
  using Command = Answer (Remote::*)(const std::string& word,
                                     const std::string& rest);
  static const std::map<std::string, Command, std::less<>>& KxCommands();
  static const std::map<std::string, Command, std::less<>>& QzCommands();
  static const std::map<std::string, Command, std::less<>>& AreaCommands();

  std::string Root() const;  // host path of the file store
  std::string MailDir() const;
  // The host path of a remote path inside the store (pattern: its last
  // name may hold "*" and "?"), nullopt when it names no place there.
  std::optional<std::string> Place(std::string_view remotePath,
                                   bool pattern = false) const;
  std::string Prompt() const;
  std::vector<std::string> Catalogue(const std::string& path);
  void ListTree(const std::string& rel, std::set<std::string>& seen,
                std::vector<std::string>& out);
  void ListDir(const std::string& rel, bool withDirs,
               std::vector<std::string>& out);
  std::vector<Message> Messages() const;
  void WriteMessage(const Message& m) const;
  void StoreFile(const std::string& host, const std::string& bytes) const;
  Answer Dispatch(const std::string& text);
  Answer QzMail(const std::string& text);
  Answer Reply(const std::string& command);
  Answer Target(const std::string& rest, const std::string& ready,
                const std::string& after);
  Answer Deliver(const std::string& path, const std::string& name,
                 const std::string& okText, const std::string& missingText);

  Answer Echo(const std::string&, const std::string& rest);
  Answer Sysop(const std::string&, const std::string&);
  Answer WriteOrder(const std::string&, const std::string& rest);
  Answer ReadOrder(const std::string&, const std::string& rest);
  Answer Cat(const std::string&, const std::string& rest);
  Answer Escape(const std::string&, const std::string& rest);
  Answer Disconnect(const std::string&, const std::string&);
  Answer Bye(const std::string&, const std::string&);
  Answer StartMessage(const std::string& word, const std::string& rest);
  Answer Read(const std::string& word, const std::string& rest);
  Answer Kill(const std::string&, const std::string&);
  Answer List(const std::string& word, const std::string& rest);
  Answer OpenArea(const std::string&, const std::string&);
  Answer Put(const std::string&, const std::string& rest);
  Answer New(const std::string&, const std::string&);
  Answer LeaveArea(const std::string&, const std::string&);

  const hauler::DosFs& fs_;
  std::string world_;
  StationSettings s_;
  std::string mycall_;
  std::string target_;  // remote path of the next received file
  bool fileArea_ = false;
  Mail mail_ = Mail::kNone;
  Message draft_;
  std::string body_;
};

}  // namespace kxsim
