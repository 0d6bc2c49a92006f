// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/remote.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "standin/text.h"
#include "util/text.h"

namespace kxsim {

using hauler::DosFs;
using hauler::UpperText;

namespace {

// LoadStationSettings compares a whole trimmed profile line with these eight bytes to switch
// between counted settings and skipped lines.
const std::string kSeparator(8, '\xcd');
// StoreFile writes under this name until the content is complete, and ListDir hides it, so both
// must use the same constant.
const std::string kTempName = "KXSIM$$.TMP";

// Columns count from 1 and the last occurrence of the marker wins: in "@    %" the '@' gives 1 and
// the '%' gives 6. A template without the marker yields dflt.
int MarkerColumn(const std::string& t, char c, int dflt) {
  std::size_t p = t.rfind(c);
  return p == std::string::npos ? dflt : static_cast<int>(p) + 1;
}

// An answer that is only text.
Answer Say(std::string text) {
  Answer a;
  a.text = std::move(text);
  return a;
}

// 32-bit FNV-1a over the upper-case name; the multiplication relies on unsigned wrap-around.
// Letter case does not change the result, so a file keeps its listed date however its name is
// spelled.
unsigned NameHash(const std::string& s) {
  unsigned h = 2166136261u;
  for (unsigned char c : UpperText(s)) h = (h ^ c) * 16777619u;
  return h;
}

// Whatever is neither GP nor QZBOX, an empty type included, counts as kKx.
Program ProgramOf(const std::string& type) {
  std::string t = UpperText(type);
  return t == "GP"      ? Program::kGp
         : t == "QZBOX" ? Program::kQzbox
                        : Program::kKx;
}

// A name of a remote path; the last may be a pattern.
bool ValidPart(std::string part, bool pattern) {
  // Wildcards become an ordinary letter so that the rest of the pattern must still pass as a DOS
  // name: "*.*" is checked as "X.X". The part is taken by value, so the caller keeps its
  // wildcards.
  if (pattern)
    std::replace_if(
        part.begin(), part.end(), [](char c) { return c == '*' || c == '?'; },
        'X');
  return hauler::IsValidDosName(part);
}

// A message file's number: its base is digits only.
std::optional<long long> MessageNumber(const std::string& name) {
  if (!EndsWithNoCase(name, ".MSG")) return std::nullopt;
  std::string base = name.substr(0, name.size() - 4);
  // At most 18 digits fit in a long long, so stoll below cannot throw for overflow. "00012.MSG"
  // gives 12; "A12.MSG" and ".MSG" give nothing.
  if (base.empty() || base.size() > 18 ||
      base.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(base);
}

// The last name of a remote path (after a backslash, a slash or a drive).
std::string LastName(const std::string& path) {
  std::size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

// The zeros only pad: 7 becomes "00007.MSG", while a number of six digits keeps all six.
// MessageNumber reads both forms back.
std::string MessageFileName(long long number) {
  char name[32];
  std::snprintf(name, sizeof name, "%05lld.MSG", number);
  return name;
}

}  // namespace

// Both paths are compared after their links are resolved, so a link below folder that points
// elsewhere is refused. The weak form of the resolution accepts a path whose end does not exist
// yet, which a file about to be created needs. The result is the host path before resolution, not
// the resolved one.
std::optional<std::string> InsideFolder(const DosFs& fs,
                                        const std::string& folder,
                                        const std::string& path) {
  std::optional<std::string> host = fs.ToHost(path);
  std::optional<std::string> root = fs.ToHost(folder);
  if (!host || !root) return std::nullopt;
  std::error_code e1, e2;
  std::string real = std::filesystem::weakly_canonical(*host, e1).string();
  std::string top = std::filesystem::weakly_canonical(*root, e2).string();
  // A path that cannot be resolved counts as outside.
  if (e1 || e2) return std::nullopt;
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  // The added slash stops a sibling with the same beginning from matching: with top "/w/AB",
  // "/w/AB/X" is inside but "/w/AB.MAI" is not. A top of "/" already ends in its slash.
  if (real == top || StartsWith(real, top == "/" ? top : top + "/"))
    return host;
  return std::nullopt;
}

// Settings come in two layers: numbered lines of the profile in haulerDir first, then KEY=value
// lines of the station's INI file in the world, which override them. Either file may be missing;
// the fallbacks then stand.
StationSettings LoadStationSettings(const DosFs& fs, const std::string& world,
                                    const std::string& haulerDir,
                                    const std::string& call) {
  StationSettings s;
  s.call = UpperText(call);
  // One element more than the 20 settings, so that slot[n] is setting n counted from 1. Settings
  // the profile does not reach stay empty.
  std::vector<std::string> slot(21);
  std::string profile = haulerDir + s.call + ".KXM";
  if (fs.FileExists(profile)) {
    int n = 0;
    bool settings = true;
    for (std::string line : fs.ReadLines(profile)) {
      line = Trim(line);
      // Blank lines and '#' lines take no number, so they can be added without shifting the
      // settings after them.
      if (line.empty() || line[0] == '#') continue;
      if (line == kSeparator) {
        if (settings) {
          settings = false;
          continue;
        }
        // The closing separator does not skip the rest of the loop as the opening one does: it is
        // counted and stored like a setting. With five settings before the block, it fills slot 6
        // and the next line is setting 7.
        settings = true;
      }
      // The count goes up only outside a skipped block, and the limit of 20 keeps the index within
      // slot.
      if (settings && ++n <= 20) slot[n] = line;
    }
  }
  s.program = ProgramOf(slot[1]);
  // The program decides which slots hold the prompts. Slot 17 is the command prompt of the other
  // two programs, but for every program it also becomes the upload prompt below.
  if (s.program == Program::kQzbox) {
    s.layout = 'C';
    s.prompt = slot[12];
    s.sendPrompt = slot[14];
    s.titlePrompt = slot[15];
  } else {
    s.layout = s.program == Program::kGp ? 'B' : 'A';
    s.prompt = slot[17];
  }
  s.uploadPrompt = slot[17];
  // Slot 20 is a sample list line whose markers show where the columns begin. The size default of
  // 0 ends up sharing the number's column, which makes List leave the size out.
  s.numberColumn = MarkerColumn(slot[20], '@', 1);
  s.callColumn = MarkerColumn(slot[20], '%', 31);
  s.sizeColumn = MarkerColumn(slot[20], '+', 0);
  // These fallbacks run before the INI file is read, so an empty PROMPT or TITLE-PROMPT there does
  // leave the prompt empty.
  if (s.prompt.empty()) s.prompt = s.call + ">";
  if (s.titlePrompt.empty()) s.titlePrompt = "Titel:";

  std::optional<std::string> ini =
      InsideFolder(fs, world, world + "/" + s.call + ".INI");
  if (!ini || !fs.FileExists(*ini)) return s;
  for (const std::string& raw : fs.ReadLines(*ini, 4096)) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // The first '=' splits the line, so a value may contain more of them but a key cannot.
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    std::string k = UpperText(key);
    // Only the program changes here. Layout and prompts were already chosen from the profile's
    // type, so an INI file that switches the type has to set those by their own keys.
    if (k == "TYPE") {
      s.program = ProgramOf(value);
    } else if (k == "LAYOUT" && !value.empty()) {
      s.layout = UpperText(value)[0];
    } else if (k == "PROMPT") {
      s.prompt = value;
    } else if (k == "SEND-PROMPT") {
      s.sendPrompt = value;
    } else if (k == "TITLE-PROMPT") {
      s.titlePrompt = value;
    } else if (k == "UPLOAD-PROMPT") {
      s.uploadPrompt = value;
    } else if (k == "FREE") {
      s.freeBytes = hauler::TextToNumber(value);
    } else if (k == "LIST-TEMPLATE") {
      // Leading blanks are part of the column positions, so the text is taken from the line and
      // not from the trimmed value; just one space after the '=' is dropped. "LIST-TEMPLATE=  @"
      // thus puts the number in column 2. All three columns are set anew, missing markers getting
      // their defaults.
      std::string t = line.substr(eq + 1);
      if (!t.empty() && t[0] == ' ') t.erase(0, 1);
      s.numberColumn = MarkerColumn(t, '@', 1);
      s.callColumn = MarkerColumn(t, '%', 31);
      s.sizeColumn = MarkerColumn(t, '+', 0);
    } else if (k == "DROP-AFTER") {
      s.dropAfter = hauler::TextToNumber(value);
    } else if (k == "CORRUPT") {
      s.corruptByte = hauler::TextToNumber(value);
    } else if (StartsWith(k, "REPLY ")) {
      // The command is stored trimmed and in upper case, the same form in which Reply and Dispatch
      // look it up.
      s.replies[UpperText(Trim(key.substr(6)))] = value;
    }
  }
  return s;
}

// Date and time are derived from the name's hash, so the same store gives the same listing on
// every run. Layout C is tested before the directory flag and therefore prints a directory like a
// file, with size and date.
std::string ListingEntry(char layout, const std::string& name, long long size,
                         bool directory) {
  unsigned h = NameHash(name);
  // The remainders keep each field in range, and day stops at 28 so that it exists in every month.
  // A hash of 100 gives day 100 % 28 + 1 = 17, month 3 + 1 = 4, year 90 and time 00:00:00.
  int day = 1 + h % 28, month = 1 + (h >> 5) % 12, year = 90 + (h >> 9) % 10;
  int hour = (h >> 13) % 24, min = (h >> 18) % 60, sec = (h >> 24) % 60;
  char buf[128];
  if (layout == 'C') {
    std::snprintf(buf, sizeof buf, "%-13s%9lld %02d-%02d-%02d", name.c_str(),
                  size, day, month, year);
  } else if (directory) {
    std::snprintf(buf, sizeof buf, layout == 'B' ? "%-12sDir" : "%-12s Dir",
                  name.c_str());
  } else {
    std::snprintf(buf, sizeof buf,
                  layout == 'B' ? "%-12s%8lld %02d/%02d/%02d %02d:%02d:%02d"
                                : "%-12s %8lld %02d/%02d/%02d %02d:%02d:%02d",
                  name.c_str(), size, day, month, year, hour, min, sec);
  }
  return buf;
}

Remote::Remote(const DosFs& fs, std::string world, StationSettings s)
    : fs_(fs), world_(std::move(world)), s_(std::move(s)) {}

std::string Remote::Root() const { return world_ + "/" + s_.call; }
// The mailbox lies beside the store's root, not below it, so a remote path built by Place does not
// lead to the messages.
std::string Remote::MailDir() const { return world_ + "/" + s_.call + ".MAI"; }

// A kQzbox station with a send prompt of its own shows that line first and its normal prompt after
// it; if both are equal, the line appears once.
std::string Remote::Prompt() const {
  std::string p;
  if (s_.program == Program::kQzbox && !s_.sendPrompt.empty() &&
      s_.sendPrompt != s_.prompt)
    p = s_.sendPrompt + "\r\n";
  return p + s_.prompt + "\r\n";
}

// A remote path: an optional drive, then names of directories below the
// store's root, each a valid DOS name ("." and ".." are none); empty names
// (doubled or leading separators) are skipped.
std::optional<std::string> Remote::Place(std::string_view remotePath,
                                         bool pattern) const {
  std::string_view p = remotePath;
  // The drive letter is dropped without being looked at: "A:\X.TXT" and "C:\X.TXT" name the same
  // file of the store.
  if (p.size() >= 2 && p[1] == ':') p.remove_prefix(2);
  std::vector<std::string> parts(1);
  for (char c : p) {
    if (c == '\\' || c == '/')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  // "C:\SUB\\A.TXT" has by now split into "", "SUB", "" and "A.TXT"; two names remain. A path with
  // no names left stands for the root itself.
  std::erase_if(parts, [](const std::string& s) { return s.empty(); });
  std::string out = Root();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Wildcards are allowed in the last name only, and only when the caller asks for a pattern.
    if (!ValidPart(parts[i], pattern && i + 1 == parts.size()))
      return std::nullopt;
    out += "/" + parts[i];
  }
  // Valid names alone are not enough, since a directory of the store may be a link that leads out
  // of it.
  return InsideFolder(fs_, Root(), out);
}

// The bytes go to a temporary in the same folder and get their final name only after Close, so the
// name does not stand for a half-written file. Staying in one folder also spares the rename a move
// between file systems.
void Remote::StoreFile(const std::string& host,
                       const std::string& bytes) const {
  std::string temp = host.substr(0, host.rfind('/')) + "/" + kTempName;
  hauler::TextWriter w = fs_.Create(temp);
  w.Write(bytes);
  w.Close();
  fs_.Rename(temp, host);
}

// The entries of a store directory that the station shows: valid DOS
// names, no temporary of a file being received.
void Remote::ListDir(const std::string& rel, bool withDirs,
                     std::vector<std::string>& out) {
  std::optional<std::string> host = Place(rel);
  if (!host) return;
  for (const hauler::DirEntry& e :
       fs_.Search(*host + "/*.*", hauler::kAttrDirectory)) {
    if (!hauler::IsValidDosName(e.name) || UpperText(e.name) == kTempName)
      continue;
    bool dir = (e.attr & hauler::kAttrDirectory) != 0;
    if (dir && !withDirs) continue;
    out.push_back(ListingEntry(s_.layout, UpperText(e.name), e.size, dir));
  }
}

// Layout C's listing of a directory and all below it, each under its drive
// header. A link that leads out of the store is not followed, and no
// directory is listed twice, so that a link to a parent ends too.
void Remote::ListTree(const std::string& rel, std::set<std::string>& seen,
                      std::vector<std::string>& out) {
  // seen holds resolved paths, so a directory reached by two names is recognised as one. Its entry
  // is made before the recursion, which is what stops a link to a parent from looping.
  std::optional<std::string> host = Place(rel);
  std::error_code ec;
  if (!host ||
      !seen.insert(std::filesystem::weakly_canonical(*host, ec).string())
           .second)
    return;
  out.push_back("C:\\" + rel + ":");
  ListDir(rel, false, out);
  for (const hauler::DirEntry& e :
       fs_.Search(*host + "/*.*", hauler::kAttrDirectory)) {
    // ListDir has already written the files of this directory; this second search only descends.
    // From the root, rel grows as "SUB", then "SUB\DEEP".
    if (!(e.attr & hauler::kAttrDirectory) || !hauler::IsValidDosName(e.name))
      continue;
    ListTree(rel.empty() ? UpperText(e.name) : rel + "\\" + UpperText(e.name),
             seen, out);
  }
}

// The answer to a catalogue request: a directory's listing, or the line of
// one file, between a header and the free-bytes line.
std::vector<std::string> Remote::Catalogue(const std::string& path) {
  std::vector<std::string> out;
  std::string p = path;
  // A closing "*.*" means the whole directory, so "C:\SUB\*.*" is handled as "C:\SUB\". Other
  // patterns stay and are matched by FindFirst further down.
  if (p.size() >= 3 && p.compare(p.size() - 3, 3, "*.*") == 0)
    p.erase(p.size() - 3);
  std::optional<std::string> host = Place(p, true);
  std::string rel = p;
  if (rel.size() >= 2 && rel[1] == ':') rel.erase(0, 2);
  while (!rel.empty() && (rel.back() == '\\' || rel.back() == '/'))
    rel.pop_back();
  std::string free = std::to_string(s_.freeBytes) + " Bytes free";
  if (host && hauler::DirExists(fs_, *host)) {
    // The header shows the drive as the request gave it: "C:\SUB" becomes "C:\SUB\*.*", "C:"
    // becomes "C:\*.*" and an empty path just "*.*".
    std::string shown =
        path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
    shown += rel.empty() ? (shown.empty() ? "" : "\\") : rel + "\\";
    out.push_back("//CAT of " + shown + "*.*:");
    // An empty rel makes the search return npos; the minimum turns that into 0, where substr would
    // otherwise throw.
    std::string dir =
        rel.substr(std::min(rel.size(), rel.find_first_not_of("\\/")));
    if (s_.layout == 'C') out.push_back("C:\\" + dir + ":");
    std::vector<std::string> lines;
    ListDir(rel, s_.layout != 'C', lines);
    if (s_.layout == 'B') {
      // Layout B puts two entries on a row. The left one is brought to 38 characters, the width of
      // a file entry (12 + 8 + 1 + 8 + 1 + 8), so that the bars line up; an odd last entry leaves
      // the right half empty.
      for (std::size_t i = 0; i < lines.size(); i += 2) {
        std::string l = lines[i];
        l.resize(38, ' ');
        l += " |";
        if (i + 1 < lines.size()) l += lines[i + 1];
        out.push_back(l);
      }
    } else {
      out.insert(out.end(), lines.begin(), lines.end());
    }
    out.push_back(free);
    return out;
  }
  std::optional<hauler::DirEntry> f;
  // A pattern yields its first match only. The test for an empty p keeps a missing store root from
  // being looked up as a file.
  if (host && !p.empty()) f = fs_.FindFirst(*host, hauler::kAttrArchive);
  if (!f) {
    out.push_back("No files");
    return out;
  }
  out.push_back("//CAT of " + path + ":");
  std::string l = ListingEntry(s_.layout, UpperText(f->name), f->size, false);
  // The minimum keeps the unsigned subtraction from wrapping when an entry is longer than 38
  // characters.
  if (s_.layout == 'B')
    l = l + std::string(38 - std::min<std::size_t>(38, l.size()), ' ') + " |";
  out.push_back(l);
  out.push_back(free);
  return out;
}

// The messages of the mailbox: the files NNNNN.MSG of its folder that lie
// inside it, in the order of their numbers.
std::vector<Remote::Message> Remote::Messages() const {
  std::vector<Message> out;
  // The search pattern also finds names such as "NOTE.MSG"; MessageNumber drops those that are not
  // all digits.
  for (const hauler::DirEntry& e : fs_.Search(MailDir() + "/*.MSG", 0)) {
    std::optional<long long> number = MessageNumber(e.name);
    std::optional<std::string> host =
        number ? InsideFolder(fs_, MailDir(), MailDir() + "/" + e.name)
               : std::nullopt;
    if (!host) continue;
    Message m;
    m.number = *number;
    m.file = *host;
    bool head = true;
    for (const std::string& line : fs_.ReadLines(*host, 4096)) {
      // Header lines run to the first empty line and everything after it is text. Keys other than
      // these four are skipped, and WriteMessage does not write them back.
      if (head) {
        if (line.empty()) {
          head = false;
          continue;
        }
        std::size_t c = line.find(':');
        std::string k = UpperText(line.substr(0, c));
        std::string v =
            c == std::string::npos ? std::string() : Trim(line.substr(c + 1));
        if (k == "FROM") m.from = UpperText(v);
        if (k == "TO") m.to = UpperText(v);
        if (k == "TITLE") m.title = v;
        if (k == "STATUS") m.status = UpperText(v);
        continue;
      }
      m.text += line + "\r\n";
    }
    out.push_back(m);
  }
  // List counts its last n messages from the end of this order, and the search itself promises
  // none.
  std::sort(out.begin(), out.end(), [](const Message& a, const Message& b) {
    return a.number < b.number;
  });
  return out;
}

// The layout must stay what Messages parses: "Key: value" lines, an empty line, then the text.
// m.file has to be set beforehand, as it names the target.
void Remote::WriteMessage(const Message& m) const {
  std::string t = "From: " + m.from + "\r\nTo: " + m.to +
                  "\r\nTitle: " + m.title + "\r\nStatus: " + m.status +
                  "\r\n\r\n" + m.text;
  StoreFile(m.file, t);
}

// The caller's name is kept in upper case because Read and Kill compare it directly with the
// recipients, which Messages puts in upper case too.
Answer Remote::Connect(const std::string& mycall) {
  mycall_ = UpperText(mycall);
  Answer a;
  a.text = "*** CONNECTED to " + s_.call + "\r\n" + Prompt();
  return a;
}

Answer Remote::Reply(const std::string& command) {
  Answer a;
  auto it = s_.replies.find(UpperText(Trim(command)));
  std::string reply = it != s_.replies.end()
                          ? it->second
                          : "Antwoord van " + s_.call + " op " + command;
  std::string out;
  for (std::size_t i = 0; i < reply.size(); ++i) {  // "\n" in a reply
    // A reply stands on one line of the INI file, so a backslash and an 'n' written there mark a
    // line break: "A\nB" is sent as two lines. A backslash at the very end is kept.
    if (reply[i] == '\\' && i + 1 < reply.size() && reply[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += reply[i];
    }
  }
  a.text = out + "\r\n" + Prompt();
  return a;
}

// An answer's text is cut at kMaxFileBytes, so that every link can carry
// it; the cut is a problem of the run, not lost without a word.
Answer Remote::Line(const std::string& text) {
  Answer a = Dispatch(text);
  if (a.text.size() > kMaxFileBytes) {
    // The cut falls on the end of the text, where the prompt stands; files and the hangup flag of
    // the answer are kept.
    a.text.resize(kMaxFileBytes);
    a.problems.push_back("the answer was cut at " +
                         std::to_string(kMaxFileBytes) + " bytes");
  }
  return a;
}

// The order of the tests matters. An open message takes the line first, since its text may look
// like a command; then the program, and for kQzbox the file area, selects the table.
Answer Remote::Dispatch(const std::string& text) {
  if (s_.program == Program::kQzbox && mail_ != Mail::kNone)
    return QzMail(text);
  Split w = SplitWord(text);
  std::string word = UpperText(w.word);
  if (s_.program != Program::kQzbox) {
    // A line of text for the remote's operator: no answer, unless the
    // settings name a reply for it.
    if (!StartsWith(text, "//"))
      return s_.replies.count(UpperText(Trim(text))) ? Reply(text) : Answer{};
    auto it = KxCommands().find(word);
    return it != KxCommands().end() ? (this->*it->second)(word, w.rest)
                                    : Reply(text);
  }
  const auto& table = fileArea_ ? AreaCommands() : QzCommands();
  auto it = table.find(word);
  if (it != table.end()) return (this->*it->second)(word, w.rest);
  if (fileArea_) return Say("\\>\r\n");  // a note in the file area
  // Tested after the table, so only words that are no command of their own get here. Any word
  // beginning with L is then a list command.
  if (StartsWith(word, "L")) return List(word, w.rest);
  if (word.empty()) return Say(Prompt());
  return Reply(text);
}

// Handlers are member pointers with one signature: the upper-case word and the rest of the line.
// The word lets one handler serve several commands, as SP and SB or R and RM do.
const std::map<std::string, Remote::Command, std::less<>>&
Remote::KxCommands() {
  static const std::map<std::string, Command, std::less<>> t = {
      {"//E", &Remote::Echo},        {"//SYSOP", &Remote::Sysop},
      {"//WP", &Remote::WriteOrder}, {"//RP", &Remote::ReadOrder},
      {"//CAT", &Remote::Cat},       {"//ESC", &Remote::Escape},
      {"//D", &Remote::Disconnect},  {"//Q", &Remote::Disconnect},
  };
  return t;
}

const std::map<std::string, Remote::Command, std::less<>>&
Remote::QzCommands() {
  static const std::map<std::string, Command, std::less<>> t = {
      {"SP", &Remote::StartMessage}, {"SB", &Remote::StartMessage},
      {"R", &Remote::Read},          {"RM", &Remote::Read},
      {"KM", &Remote::Kill},         {"D", &Remote::OpenArea},
      {"B", &Remote::Bye},
  };
  return t;
}

const std::map<std::string, Remote::Command, std::less<>>&
Remote::AreaCommands() {
  static const std::map<std::string, Command, std::less<>> t = {
      {"BPUT", &Remote::Put},
      {"NEW", &Remote::New},
      {"F", &Remote::LeaveArea},
      {"B", &Remote::Bye},
  };
  return t;
}

Answer Remote::Echo(const std::string&, const std::string& rest) {
  return Say(rest + "\r\n" + Prompt());
}

Answer Remote::Sysop(const std::string&, const std::string&) {
  return Say("Sysop-toegang voor " + mycall_ + "\r\n" + Prompt());
}

// A write order (//WP, BPUT): the next received file goes to rest when its
// folder exists in the store and its name is a valid DOS name.
Answer Remote::Target(const std::string& rest, const std::string& ready,
                      const std::string& after) {
  std::optional<std::string> host = Place(rest);
  // Cleared before the checks, so a refused order also cancels an earlier one still waiting for
  // its file.
  target_.clear();
  if (!host || !hauler::IsValidDosName(LastName(rest)) ||
      hauler::DirExists(fs_, *host) ||
      !hauler::DirExists(fs_, host->substr(0, host->rfind('/'))))
    return Say("Fout: pad niet gevonden: " + rest + "\r\n" + after);
  // The remote path is kept, not the host path: SendFile repeats it in its answer and resolves it
  // again when the file arrives.
  target_ = rest;
  return Say(ready + rest + "\r\n");
}

Answer Remote::WriteOrder(const std::string&, const std::string& rest) {
  return Target(rest, "OK, klaar voor ", Prompt());
}

// Sends the file at path as name along with the answer.
Answer Remote::Deliver(const std::string& path, const std::string& name,
                       const std::string& okText,
                       const std::string& missingText) {
  std::optional<std::string> host = Place(path);
  std::optional<hauler::DirEntry> f;
  if (host && !hauler::DirExists(fs_, *host))
    f = fs_.FindFirst(*host, hauler::kAttrArchive);
  if (!f) return Say(missingText + "\r\n" + Prompt());
  // The size in the directory entry allows a refusal without reading the file. The length is
  // tested again after the read, as the file may have grown in between.
  if (static_cast<std::size_t>(f->size) > kMaxFileBytes)
    return Say("Fout: bestand te groot: " + path + " (" +
               std::to_string(f->size) + " bytes, hoogstens " +
               std::to_string(kMaxFileBytes) + ")\r\n" + Prompt());
  std::optional<std::string> bytes = fs_.ReadBytes(*host);
  if (!bytes || bytes->size() > kMaxFileBytes)
    return Say(missingText + "\r\n" + Prompt());
  Answer a;
  a.files.push_back({name, *bytes});
  a.text = okText + std::to_string(bytes->size()) + " bytes\r\n" + Prompt();
  return a;
}

Answer Remote::ReadOrder(const std::string&, const std::string& rest) {
  // The last space separates the path from the name to send under: "C:\A.TXT B.TXT" sends A.TXT as
  // B.TXT. Without a space the file keeps its own name.
  std::size_t sp = rest.rfind(' ');
  std::string path = sp == std::string::npos ? rest : Trim(rest.substr(0, sp));
  std::string name =
      sp == std::string::npos ? hauler::FileNameOf(rest) : rest.substr(sp + 1);
  if (!hauler::IsValidDosName(name))
    return Say("Fout: ongeldige naam: " + name + "\r\n" + Prompt());
  return Deliver(path, name, "BIN-TX OK " + name + " ",
                 "Fout: bestand niet gevonden: " + path);
}

Answer Remote::Cat(const std::string&, const std::string& rest) {
  Answer a;
  for (const std::string& l : Catalogue(rest)) a.text += l + "\r\n";
  a.text += Prompt();
  return a;
}

Answer Remote::Escape(const std::string&, const std::string& rest) {
  return Say("Opdracht " + rest + " genoteerd\r\n" + Prompt());
}

Answer Remote::Disconnect(const std::string&, const std::string&) {
  Answer a = Say("*** DISCONNECTED\r\n");
  a.hangup = true;
  return a;
}

Answer Remote::Bye(const std::string&, const std::string&) {
  Answer a = Say("73 de " + s_.call + "\r\n");
  a.hangup = true;
  return a;
}

// The title and the text lines of a message being written; "/EX" ends it
// (AUTO7P: the file server sends the file the title names).
Answer Remote::QzMail(const std::string& text) {
  // A message passes from kTitle through kBody to kNone: one line for the title, then text until
  // "/EX". Text lines get an empty answer, so no prompt appears between them.
  if (mail_ == Mail::kTitle) {
    draft_.title = text;
    mail_ = Mail::kBody;
    body_.clear();
    return Say("Tekst invoeren, einde met Ctrl-Z of /EX\r\n");
  }
  if (UpperText(Trim(text)) != "/EX") {
    body_ += text + "\r\n";
    return {};
  }
  mail_ = Mail::kNone;
  // A message to AUTO7P is not stored and its text is not used; its title is taken as the path of
  // the file to send. The recipient was put in upper case by StartMessage, so the plain comparison
  // is enough.
  if (draft_.to != "AUTO7P") return SendText(body_);
  std::string path = Trim(draft_.title);
  std::string name = LastName(path);
  return Deliver(path, name, "AUTO7P: " + name + " verzonden, ",
                 "AUTO7P: " + path + " niet gevonden");
}

Answer Remote::StartMessage(const std::string& word, const std::string& rest) {
  if (rest.empty() || !IsPlainText(rest))
    return Say("Fout: geen geldige geadresseerde: " + rest + "\r\n" + Prompt());
  // A fresh draft keeps title, number and file of an earlier message out of this one.
  draft_ = Message{};
  draft_.to = UpperText(rest);
  draft_.from = mycall_;
  draft_.status = word == "SB" ? "B" : "N";
  mail_ = Mail::kTitle;
  return Say(s_.titlePrompt + "\r\n");
}

Answer Remote::Read(const std::string& word, const std::string& rest) {
  Answer a;
  long long n = hauler::TextToNumber(rest);
  bool any = false;
  for (Message& m : Messages()) {
    // R selects by number, whoever the message is for; RM selects the caller's own messages not
    // yet marked "R".
    if (word == "R" ? m.number != n : (m.to != mycall_ || m.status == "R"))
      continue;
    any = true;
    a.text += "Bericht " + std::to_string(m.number) + " van " + m.from +
              " aan " + m.to + "\r\nTitel: " + m.title + "\r\n" + m.text;
    // Only reading by the recipient marks a message as read and rewrites its file. RM then passes
    // over it, and Kill may delete it.
    if (m.to == mycall_) {
      m.status = "R";
      WriteMessage(m);
    }
  }
  if (!any)
    a.text = word == "R" ? "Bericht " + rest + " bestaat niet\r\n"
                         : "Geen berichten voor " + mycall_ + "\r\n";
  a.text += Prompt();
  return a;
}

Answer Remote::Kill(const std::string&, const std::string&) {
  int n = 0;
  for (const Message& m : Messages()) {
    if (m.to != mycall_ || m.status != "R") continue;
    fs_.Delete(m.file);
    ++n;
  }
  return Say(std::to_string(n) + " bericht(en) gewist\r\n" + Prompt());
}

// A list command: "L< CALL" the unread messages to CALL, "LL n" the last
// n, any other the whole list; in the station's list columns.
Answer Remote::List(const std::string& word, const std::string& rest) {
  std::vector<Message> shown;
  for (const Message& m : Messages()) {
    if (word == "L<" && (m.to != UpperText(rest) || m.status == "R")) continue;
    shown.push_back(m);
  }
  if (word == "LL") {
    // A negative count becomes 0 and shows nothing; a count above the number of messages shows
    // them all. "LL 3" with five messages drops the first two.
    std::size_t n = std::max(0, hauler::TextToNumber(rest));
    if (shown.size() > n) shown.erase(shown.begin(), shown.end() - n);
  }
  Answer a = Say("Nr.   Lijst van " + s_.call + "\r\n");
  for (const Message& m : shown) {
    std::string size = std::to_string(m.text.size());
    // The rightmost column plus eight leaves room for the six characters put writes there and for
    // blanks before the recipient.
    std::string l(std::max({s_.numberColumn, s_.callColumn, s_.sizeColumn}) + 8,
                  ' ');
    auto put = [&](int col, const std::string& v) {
      std::size_t c = col < 1 ? 0 : col - 1;
      for (std::size_t i = 0; i < v.size() && i < 6; ++i) l[c + i] = v[i];
    };
    // The size gets its own column only when it does not share the
    // number's six characters.
    int sc = std::max(1, s_.sizeColumn), nc = std::max(1, s_.numberColumn);
    // With size column 8 and number column 1 the size is printed, as 8 >= 7. With the defaults 0
    // and 1 both become column 1 and it is left out.
    if (sc >= nc + 6 || nc >= sc + 6) put(sc, size);
    put(s_.callColumn, m.from);
    // Written last, so the number stays whole where it overlaps the sender.
    put(s_.numberColumn, std::to_string(m.number));
    a.text += l + m.to + " " + m.title + "\r\n";
  }
  a.text += Prompt();
  return a;
}

Answer Remote::OpenArea(const std::string&, const std::string&) {
  // From here on Dispatch uses AreaCommands and answers end in "\>" instead of the prompt, until F
  // clears the flag.
  fileArea_ = true;
  return Say("Bestandsgebied van " + s_.call + "\r\n" + s_.uploadPrompt +
             "\r\n\\>\r\n");
}

Answer Remote::Put(const std::string&, const std::string& rest) {
  return Target(rest, "BIN-RX klaar voor ", "\\>\r\n");
}

Answer Remote::New(const std::string&, const std::string&) {
  std::vector<std::string> lines;
  // A new set for each request; one kept between requests would make the second listing empty.
  std::set<std::string> seen;
  ListTree("", seen, lines);
  Answer a;
  for (const std::string& l : lines) a.text += l + "\r\n";
  a.text += std::to_string(s_.freeBytes) + " Bytes free\r\n\\>\r\n";
  return a;
}

Answer Remote::LeaveArea(const std::string&, const std::string&) {
  fileArea_ = false;
  return Say(Prompt());
}

// Takes the file announced by the last write order. Storing it, or refusing it for its size,
// clears target_, so another file needs another order.
Answer Remote::SendFile(const std::string& bytes) {
  std::string after = fileArea_ ? "\\>\r\n" : Prompt();
  std::optional<std::string> host =
      target_.empty() ? std::nullopt : Place(target_);
  if (!host) return Say("Fout: geen schrijfopdracht\r\n" + after);
  if (bytes.size() > kMaxFileBytes) {
    target_.clear();
    return Say("Fout: bestand te groot\r\n" + after);
  }
  if (static_cast<long long>(bytes.size()) > s_.freeBytes) {
    target_.clear();
    return Say("Fout: schijf vol\r\n" + after);
  }
  StoreFile(*host, bytes);
  // The space shrinks with each file and shows in later listings: of 1000 free bytes, a file of
  // 600 leaves 400, and a second one of 600 is refused.
  s_.freeBytes -= static_cast<long long>(bytes.size());
  Answer a = Say((fileArea_ ? "OK " : "BIN-RX OK ") + target_ + " " +
                 std::to_string(bytes.size()) + " bytes\r\n" + after);
  target_.clear();
  return a;
}

// The text of a message: stored as the next message of the mailbox. A
// mailbox without its folder, or one whose numbers are used up, refuses it
// and says so to the run as well.
Answer Remote::SendText(const std::string& bytes) {
  // kNone has to pass here, because QzMail resets mail_ before it hands over the collected text.
  // In kTitle the message still lacks its title.
  if (s_.program != Program::kQzbox || mail_ == Mail::kTitle)
    return Say("Fout: geen bericht\r\n" + Prompt());
  mail_ = Mail::kNone;
  Answer a;
  if (!hauler::DirExists(fs_, MailDir())) {
    a.text = "Fout: geen berichtenmap\r\n" + Prompt();
    a.problems.push_back("no mailbox folder " + MailDir() +
                         ": the message to " + draft_.to + " was not stored");
    return a;
  }
  // The next number follows the highest one, not the count, so gaps left by Kill cause no clash:
  // with 3 and 7 present the new message is 8. An empty mailbox starts at 1.
  long long highest = 0;
  for (const Message& m : Messages()) highest = std::max(highest, m.number);
  if (highest >= kMaxMessageNumber) {
    a.text = "Fout: berichtnummers op (hoogste " + std::to_string(highest) +
             ")\r\n" + Prompt();
    a.problems.push_back("mailbox " + MailDir() + " holds message number " +
                         std::to_string(highest) + ", no number after " +
                         std::to_string(kMaxMessageNumber) +
                         ": the message to " + draft_.to + " was not stored");
    return a;
  }
  // Number, file and text complete the draft that StartMessage and QzMail began; WriteMessage
  // needs the file name to know where to store it.
  draft_.number = highest + 1;
  draft_.file = MailDir() + "/" + MessageFileName(draft_.number);
  draft_.text = bytes;
  WriteMessage(draft_);
  a.text =
      "Bericht " + std::to_string(draft_.number) + " opgeslagen\r\n" + Prompt();
  return a;
}

}  // namespace kxsim
