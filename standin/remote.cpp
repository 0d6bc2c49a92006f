// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/remote.h"

#include <algorithm>
#include <cstdio>

#include "util/text.h"

namespace kxsim {

using hauler::DosFs;
using hauler::StripSpaces;
using hauler::UpperText;

namespace {

const std::string kSeparator(8, '\xcd');

std::string TrimLeft(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string Trim(const std::string& s) {
  std::string t = TrimLeft(s);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  return t;
}

int MarkerColumn(const std::string& t, char c, int dflt) {
  std::size_t p = t.rfind(c);
  return p == std::string::npos ? dflt : static_cast<int>(p) + 1;
}

// The first word (upper-cased) and the rest after one blank.
void SplitWord(const std::string& text, std::string& word, std::string& rest) {
  std::size_t p = text.find(' ');
  word = UpperText(text.substr(0, p));
  rest = p == std::string::npos ? std::string() : Trim(text.substr(p + 1));
}

unsigned NameHash(const std::string& s) {
  unsigned h = 2166136261u;
  for (unsigned char c : UpperText(s)) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

StationSettings LoadStationSettings(const DosFs& fs, const std::string& world,
                                    const std::string& haulerDir,
                                    const std::string& call) {
  StationSettings s;
  s.call = UpperText(call);
  std::vector<std::string> slot(21);
  std::string profile = haulerDir + s.call + ".KXM";
  if (fs.FileExists(profile)) {
    int n = 0;
    bool settings = true;
    for (std::string line : fs.ReadLines(profile)) {
      line = TrimLeft(line);
      if (line.empty() || line[0] == '#') continue;
      if (line == kSeparator) {
        if (settings) {
          settings = false;
          continue;
        }
        settings = true;
      }
      if (settings && ++n <= 20) slot[n] = line;
    }
  }
  std::string type = UpperText(slot[1]);
  s.program = type == "GP"      ? Program::kGp
              : type == "QZBOX" ? Program::kQzbox
                                : Program::kKx;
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
  s.numberColumn = MarkerColumn(slot[20], '@', 1);
  s.callColumn = MarkerColumn(slot[20], '%', 31);
  s.sizeColumn = MarkerColumn(slot[20], '+', 0);
  if (s.prompt.empty()) s.prompt = s.call + ">";
  if (s.titlePrompt.empty()) s.titlePrompt = "Titel:";

  std::string ini = world + "/" + s.call + ".INI";
  if (!fs.FileExists(ini)) return s;
  for (const std::string& raw : fs.ReadLines(ini, 4096)) {
    std::string line = TrimLeft(raw);
    if (line.empty() || line[0] == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    std::string k = UpperText(key);
    if (k == "TYPE") {
      std::string v = UpperText(value);
      s.program = v == "GP"      ? Program::kGp
                  : v == "QZBOX" ? Program::kQzbox
                                 : Program::kKx;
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
      std::string t = line.substr(eq + 1);
      if (!t.empty() && t[0] == ' ') t.erase(0, 1);
      s.numberColumn = MarkerColumn(t, '@', 1);
      s.callColumn = MarkerColumn(t, '%', 31);
      s.sizeColumn = MarkerColumn(t, '+', 0);
    } else if (k == "DROP-AFTER") {
      s.dropAfter = hauler::TextToNumber(value);
    } else if (k.rfind("REPLY ", 0) == 0) {
      s.replies[UpperText(Trim(key.substr(6)))] = value;
    }
  }
  return s;
}

std::string ListingEntry(char layout, const std::string& name, long long size,
                         bool directory) {
  unsigned h = NameHash(name);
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
std::string Remote::MailDir() const { return world_ + "/" + s_.call + ".MAI"; }

std::string Remote::Prompt() const {
  std::string p;
  if (s_.program == Program::kQzbox && !s_.sendPrompt.empty() &&
      s_.sendPrompt != s_.prompt)
    p = s_.sendPrompt + "\r\n";
  return p + s_.prompt + "\r\n";
}

// A remote path: an optional drive, then directories below the store's
// root. ".." never leaves the store.
std::string Remote::Resolve(const std::string& remotePath) const {
  std::string p = remotePath;
  if (p.size() >= 2 && p[1] == ':') p.erase(0, 2);
  std::string out = Root();
  std::string part;
  auto flush = [&] {
    if (!part.empty() && part != "." && part != "..") out += "/" + part;
    part.clear();
  };
  for (char c : p) {
    if (c == '\\' || c == '/')
      flush();
    else
      part += c;
  }
  flush();
  return out;
}

void Remote::StoreFile(const std::string& host,
                       const std::string& bytes) const {
  std::string dir = host.substr(0, host.rfind('/'));
  std::string temp = dir + "/KXSIM$$.TMP";
  hauler::TextWriter w = fs_.Create(temp);
  w.Write(bytes);
  w.Close();
  fs_.Rename(temp, host);
}

void Remote::ListDir(const std::string& rel, bool withDirs,
                     std::vector<std::string>& out) {
  std::string host = Resolve(rel);
  for (const hauler::DirEntry& e :
       fs_.Search(host + "/*.*", hauler::kAttrDirectory)) {
    if (e.name == "." || e.name == "..") continue;
    if (e.name.size() > 3 &&
        UpperText(e.name.substr(e.name.size() - 4)) == ".TMP" &&
        e.name.rfind("KXSIM$$", 0) == 0)
      continue;
    bool dir = (e.attr & hauler::kAttrDirectory) != 0;
    if (dir && !withDirs) continue;
    out.push_back(ListingEntry(s_.layout, UpperText(e.name), e.size, dir));
  }
}

void Remote::ListTree(const std::string& rel, std::vector<std::string>& out) {
  out.push_back("C:\\" + rel + ":");
  ListDir(rel, false, out);
  for (const hauler::DirEntry& e :
       fs_.Search(Resolve(rel) + "/*.*", hauler::kAttrDirectory)) {
    if (!(e.attr & hauler::kAttrDirectory) || e.name == "." || e.name == "..")
      continue;
    ListTree(rel.empty() ? UpperText(e.name) : rel + "\\" + UpperText(e.name),
             out);
  }
}

// The answer to a catalogue request: a directory's listing, or the line of
// one file, between a header and the free-bytes line.
std::vector<std::string> Remote::Catalogue(const std::string& path) {
  std::vector<std::string> out;
  std::string p = path;
  if (p.size() >= 3 && p.compare(p.size() - 3, 3, "*.*") == 0)
    p.erase(p.size() - 3);
  std::string host = Resolve(p);
  std::string rel = p;
  if (rel.size() >= 2 && rel[1] == ':') rel.erase(0, 2);
  while (!rel.empty() && (rel.back() == '\\' || rel.back() == '/'))
    rel.pop_back();
  std::string free = std::to_string(s_.freeBytes) + " Bytes free";
  if (hauler::DirExists(fs_, host)) {
    std::string shown =
        path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
    shown += rel.empty() ? (shown.empty() ? "" : "\\") : rel + "\\";
    out.push_back("//CAT of " + shown + "*.*:");
    if (s_.layout == 'C') out.push_back("C:\\" + TrimLeft(rel) + ":");
    std::vector<std::string> lines;
    ListDir(rel, s_.layout != 'C', lines);
    if (s_.layout == 'B') {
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
  std::optional<hauler::DirEntry> f = fs_.FindFirst(host, hauler::kAttrArchive);
  if (!f || p.empty()) {
    out.push_back("No files");
    return out;
  }
  out.push_back("//CAT of " + path + ":");
  std::string l = ListingEntry(s_.layout, UpperText(f->name), f->size, false);
  if (s_.layout == 'B')
    l = l + std::string(38 - std::min<std::size_t>(38, l.size()), ' ') + " |";
  out.push_back(l);
  out.push_back(free);
  return out;
}

std::vector<Remote::Message> Remote::Messages() const {
  std::vector<Message> out;
  for (const hauler::DirEntry& e : fs_.Search(MailDir() + "/*.MSG", 0)) {
    Message m;
    m.number = hauler::TextToNumber(e.name.substr(0, e.name.find('.')));
    bool head = true;
    for (const std::string& line :
         fs_.ReadLines(MailDir() + "/" + e.name, 4096)) {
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
  std::sort(out.begin(), out.end(), [](const Message& a, const Message& b) {
    return a.number < b.number;
  });
  return out;
}

void Remote::WriteMessage(const Message& m) const {
  char name[32];
  std::snprintf(name, sizeof name, "/%05d.MSG", m.number);
  std::string t = "From: " + m.from + "\r\nTo: " + m.to +
                  "\r\nTitle: " + m.title + "\r\nStatus: " + m.status +
                  "\r\n\r\n" + m.text;
  StoreFile(MailDir() + name, t);
}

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

Answer Remote::Line(const std::string& text) {
  return s_.program == Program::kQzbox ? QzLine(text) : KxLine(text);
}

Answer Remote::KxLine(const std::string& text) {
  Answer a;
  std::string word, rest;
  SplitWord(text, word, rest);
  if (text.rfind("//", 0) != 0) {
    // A line of text for the remote's operator: no answer, unless the
    // settings name a reply for it.
    if (s_.replies.count(UpperText(Trim(text)))) return Reply(text);
    return a;
  }
  if (word == "//E") {
    a.text = rest + "\r\n" + Prompt();
  } else if (word == "//SYSOP") {
    a.text = "Sysop-toegang voor " + mycall_ + "\r\n" + Prompt();
  } else if (word == "//WP") {
    std::string host = Resolve(rest);
    std::string dir = host.substr(0, host.rfind('/'));
    if (rest.empty() || !hauler::DirExists(fs_, dir)) {
      a.text = "Fout: pad niet gevonden: " + rest + "\r\n" + Prompt();
      target_.clear();
    } else {
      target_ = rest;
      a.text = "OK, klaar voor " + rest + "\r\n";
    }
  } else if (word == "//RP") {
    std::size_t sp = rest.rfind(' ');
    std::string path = sp == std::string::npos ? rest : rest.substr(0, sp);
    std::string name = sp == std::string::npos ? hauler::FileNameOf(rest)
                                               : rest.substr(sp + 1);
    std::optional<std::string> bytes = fs_.ReadBytes(Resolve(path));
    if (!bytes || hauler::DirExists(fs_, Resolve(path))) {
      a.text = "Fout: bestand niet gevonden: " + path + "\r\n" + Prompt();
    } else {
      a.files.push_back({name, *bytes});
      a.text = "BIN-TX OK " + name + " " + std::to_string(bytes->size()) +
               " bytes\r\n" + Prompt();
    }
  } else if (word == "//CAT") {
    for (const std::string& l : Catalogue(rest)) a.text += l + "\r\n";
    a.text += Prompt();
  } else if (word == "//D" || word == "//Q") {
    a.text = "*** DISCONNECTED\r\n";
    a.hangup = true;
  } else if (word == "//ESC") {
    a.text = "Opdracht " + rest + " genoteerd\r\n" + Prompt();
  } else {
    return Reply(text);
  }
  return a;
}

Answer Remote::QzLine(const std::string& text) {
  Answer a;
  if (mail_ == Mail::kTitle) {
    draft_.title = text;
    mail_ = Mail::kBody;
    body_.clear();
    a.text = "Tekst invoeren, einde met Ctrl-Z of /EX\r\n";
    return a;
  }
  if (mail_ == Mail::kBody) {
    if (UpperText(Trim(text)) != "/EX") {
      body_ += text + "\r\n";
      return a;
    }
    mail_ = Mail::kNone;
    if (draft_.to == "AUTO7P") {  // the file server sends the named file
      std::string path = Trim(draft_.title);
      std::optional<std::string> bytes = fs_.ReadBytes(Resolve(path));
      if (bytes && !hauler::DirExists(fs_, Resolve(path))) {
        std::string name = hauler::FileNameOf(path);
        a.files.push_back({name, *bytes});
        a.text = "AUTO7P: " + name + " verzonden, " +
                 std::to_string(bytes->size()) + " bytes\r\n" + Prompt();
      } else {
        a.text = "AUTO7P: " + path + " niet gevonden\r\n" + Prompt();
      }
      return a;
    }
    return SendText(body_);
  }
  std::string word, rest;
  SplitWord(text, word, rest);
  if (fileArea_) {
    if (word == "BPUT") {
      std::string host = Resolve(rest);
      if (hauler::DirExists(fs_, host.substr(0, host.rfind('/')))) {
        target_ = rest;
        a.text = "BIN-RX klaar voor " + rest + "\r\n";
      } else {
        target_.clear();
        a.text = "Fout: pad niet gevonden: " + rest + "\r\n\\>\r\n";
      }
    } else if (word == "NEW") {
      std::vector<std::string> lines;
      ListTree("", lines);
      for (const std::string& l : lines) a.text += l + "\r\n";
      a.text += std::to_string(s_.freeBytes) + " Bytes free\r\n\\>\r\n";
    } else if (word == "F") {
      fileArea_ = false;
      a.text = Prompt();
    } else if (word == "B") {
      a.text = "73 de " + s_.call + "\r\n";
      a.hangup = true;
    } else {
      a.text = "\\>\r\n";  // a note in the file area: no answer but the prompt
    }
    return a;
  }
  if (word == "SP" || word == "SB") {
    draft_ = Message{};
    draft_.to = UpperText(rest);
    draft_.from = mycall_;
    draft_.status = word == "SB" ? "B" : "N";
    mail_ = Mail::kTitle;
    a.text = s_.titlePrompt + "\r\n";
  } else if (word == "R" || word == "RM") {
    std::vector<Message> all = Messages();
    int n = hauler::TextToNumber(rest);
    bool any = false;
    for (Message& m : all) {
      if (word == "R" ? m.number != n : (m.to != mycall_ || m.status == "R"))
        continue;
      any = true;
      a.text += "Bericht " + std::to_string(m.number) + " van " + m.from +
                " aan " + m.to + "\r\nTitel: " + m.title + "\r\n" + m.text;
      if (m.to == mycall_) {
        m.status = "R";
        WriteMessage(m);
      }
    }
    if (!any)
      a.text = word == "R" ? "Bericht " + rest + " bestaat niet\r\n"
                           : "Geen berichten voor " + mycall_ + "\r\n";
    a.text += Prompt();
  } else if (word == "KM") {
    int n = 0;
    for (const Message& m : Messages()) {
      if (m.to != mycall_ || m.status != "R") continue;
      char name[32];
      std::snprintf(name, sizeof name, "/%05d.MSG", m.number);
      fs_.Delete(MailDir() + name);
      ++n;
    }
    a.text = std::to_string(n) + " bericht(en) gewist\r\n" + Prompt();
  } else if (!word.empty() && word[0] == 'L') {
    // A list command: "L< CALL" the unread messages to CALL, "LL n" the
    // last n, any other the whole list; in the station's list columns.
    std::vector<Message> all = Messages();
    std::vector<Message> shown;
    for (const Message& m : all) {
      if (word == "L<" && (m.to != UpperText(rest) || m.status == "R"))
        continue;
      shown.push_back(m);
    }
    if (word == "LL") {
      std::size_t n = hauler::TextToNumber(rest);
      if (shown.size() > n) shown.erase(shown.begin(), shown.end() - n);
    }
    a.text = "Nr.   Lijst van " + s_.call + "\r\n";
    for (const Message& m : shown) {
      std::string size = std::to_string(m.text.size());
      std::string l(
          std::max({s_.numberColumn, s_.callColumn, s_.sizeColumn}) + 8, ' ');
      auto put = [&](int col, const std::string& v) {
        std::size_t c = col < 1 ? 0 : col - 1;
        for (std::size_t i = 0; i < v.size() && i < 6; ++i) l[c + i] = v[i];
      };
      // The size gets its own column only when it does not share the
      // number's six characters.
      int sc = std::max(1, s_.sizeColumn), nc = std::max(1, s_.numberColumn);
      if (sc >= nc + 6 || nc >= sc + 6) put(sc, size);
      put(s_.callColumn, m.from);
      put(s_.numberColumn, std::to_string(m.number));
      a.text += l + m.to + " " + m.title + "\r\n";
    }
    a.text += Prompt();
  } else if (word == "D") {
    fileArea_ = true;
    a.text = "Bestandsgebied van " + s_.call + "\r\n" + s_.uploadPrompt +
             "\r\n\\>\r\n";
  } else if (word == "B") {
    a.text = "73 de " + s_.call + "\r\n";
    a.hangup = true;
  } else if (word.empty()) {
    a.text = Prompt();
  } else {
    return Reply(text);
  }
  return a;
}

Answer Remote::SendFile(const std::string& bytes) {
  Answer a;
  std::string after = fileArea_ ? "\\>\r\n" : Prompt();
  if (target_.empty()) {
    a.text = "Fout: geen schrijfopdracht\r\n" + after;
    return a;
  }
  if (static_cast<long long>(bytes.size()) > s_.freeBytes) {
    a.text = "Fout: schijf vol\r\n" + after;
    target_.clear();
    return a;
  }
  StoreFile(Resolve(target_), bytes);
  s_.freeBytes -= static_cast<long long>(bytes.size());
  a.text = (fileArea_ ? "OK " : "BIN-RX OK ") + target_ + " " +
           std::to_string(bytes.size()) + " bytes\r\n" + after;
  target_.clear();
  return a;
}

Answer Remote::SendText(const std::string& bytes) {
  Answer a;
  if (s_.program != Program::kQzbox || mail_ == Mail::kTitle) {
    a.text = "Fout: geen bericht\r\n" + Prompt();
    return a;
  }
  mail_ = Mail::kNone;
  int next = 1;
  for (const Message& m : Messages()) next = std::max(next, m.number + 1);
  draft_.number = next;
  draft_.text = bytes;
  if (!hauler::DirExists(fs_, MailDir())) {
    a.text = "Fout: geen berichtenmap\r\n" + Prompt();
    return a;
  }
  WriteMessage(draft_);
  a.text = "Bericht " + std::to_string(next) + " opgeslagen\r\n" + Prompt();
  return a;
}

}  // namespace kxsim
