// SPDX-License-Identifier: GPL-2.0-or-later
// The remote stations of a world: what a KX terminal, a GP terminal or a
// QZBOX mailbox at the far end answers to every line the terminal sends,
// and what it does with the files it receives. The world is a folder:
// WORLD/<CALL>/ is the station's file store (its drive), WORLD/<CALL>.INI
// its settings, WORLD/<CALL>.MAI/ a mailbox's messages.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/dosfs.h"

namespace kxsim {

enum class Program { kKx, kGp, kQzbox };

// A file the remote sends to the terminal (a download).
struct Delivery {
  std::string name;
  std::string bytes;
};

// The remote's answer to one line: its text (lines end in CR LF), the
// files it sent along, and whether it ended the connection.
struct Answer {
  std::string text;
  std::vector<Delivery> files;
  bool hangup = false;
};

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
  std::map<std::string, std::string> replies;  // command -> reply text
};

// Settings of CALL: the profile HAULERDIR\CALL.KXM (when it exists) and
// then WORLD/CALL.INI (when it exists).
StationSettings LoadStationSettings(const hauler::DosFs& fs,
                                    const std::string& world,
                                    const std::string& haulerDir,
                                    const std::string& call);

// One listing line of a file or directory in layout A, B or C (see
// the README, section kxsim). The date and time are made from the name, so a file keeps
// the same line as long as its size stays the same.
std::string ListingEntry(char layout, const std::string& name, long long size,
                         bool directory);

// The remote side of one connection.
class Remote {
 public:
  Remote(const hauler::DosFs& fs, std::string world, StationSettings s);
  const StationSettings& settings() const { return s_; }
  Answer Connect(const std::string& mycall);
  Answer Line(const std::string& text);
  // A file sent with "!!S": lands where the last write order pointed.
  Answer SendFile(const std::string& bytes);
  // A text sent with "!!?": the text of the message being written.
  Answer SendText(const std::string& bytes);

 private:
  enum class Mail { kNone, kTitle, kBody };
  struct Message {
    int number = 0;
    std::string from, to, title, status, text;
  };
  std::string Root() const;  // host path of the file store
  std::string MailDir() const;
  std::string Resolve(const std::string& remotePath) const;  // host path
  std::string Prompt() const;
  std::vector<std::string> Catalogue(const std::string& path);
  void ListTree(const std::string& rel, std::vector<std::string>& out);
  void ListDir(const std::string& rel, bool withDirs,
               std::vector<std::string>& out);
  std::vector<Message> Messages() const;
  void WriteMessage(const Message& m) const;
  void StoreFile(const std::string& host, const std::string& bytes) const;
  Answer KxLine(const std::string& text);
  Answer QzLine(const std::string& text);
  Answer Reply(const std::string& command);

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
