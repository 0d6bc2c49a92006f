// SPDX-License-Identifier: GPL-2.0-or-later
// System messages: numbered files in the message directory, and the
// insertion of newly seen remote directories into a station's profile.
#include "catalogue/messages.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "profiles/pass_log.h"
#include "profiles/profile_form.h"
#include "profiles/station_files.h"
#include "util/crc32.h"
#include "util/text.h"

namespace hauler {

std::vector<std::string> FreeNumberedNames(const DosFs& fs,
                                           std::string_view base,
                                           std::size_t count) {
  // One search for every numbered name of the base, then the lowest free
  // numbers among them. Hidden names count too: with an empty addressee
  // the names begin with "." and would otherwise look free.
  std::set<std::string> taken;
  for (const DirEntry& e : fs.Search(std::string(base) + ".???", kAttrHidden))
    taken.insert(UpperText(e.name));
  const std::string stem = UpperText(FileNameOf(base));
  std::vector<std::string> names;
  for (int n = 0; n < 1000 && names.size() < count; ++n) {
    std::string number = IntToText(n);
    number.insert(0, 3 - number.size(), '0');
    if (!taken.count(stem + "." + number))
      names.push_back(std::string(base) + "." + number);
  }
  return names;
}

std::string NextFreeNumberedName(const DosFs& fs, std::string_view base) {
  std::vector<std::string> names = FreeNumberedNames(fs, base, 1);
  return names.empty() ? std::string() : std::move(names.front());
}

namespace {

// The header, an empty line and the text with every "*" as a line break.
std::string MessageBody(std::string_view text) {
  std::string body;
  body.reserve(kMessageHeader.size() + 4 + text.size());
  body += kMessageHeader;
  body += "\r\n\r\n";
  for (char c : text) {
    if (c == '*')
      body += "\r\n";
    else
      body += c;
  }
  return body;
}

// The message is written completely under its temporary name and takes
// its number (name, or else the lowest free one) only then, with a rename
// that cannot overwrite: a number taken meanwhile is skipped, never
// written over.
void FileBody(Context& ctx, const std::string& body, std::string_view base,
              std::string name) {
  std::string refused;
  for (;;) {
    if (name.empty()) name = NextFreeNumberedName(ctx.fs, base);
    if (name.empty()) return;  // all thousand names taken: keep the old ones
    // Something no search shows (a directory) holds the name.
    if (name == refused)
      throw IoError(kDosAccessDenied, name, "cannot create " + name);
    AtomicFile w(ctx.fs, name, MessageTempOf(base));
    w.Write(body);
    if (w.CommitNew()) {
      LogStationEvent(ctx, "message filed " + name);
      return;
    }
    refused = std::move(name);
    name.clear();
  }
}

}  // namespace

void SendSystemMessage(Context& ctx, std::string_view text,
                       std::string_view base) {
  FileBody(ctx, MessageBody(text), base, {});
}

MessageBatch::MessageBatch(Context& ctx, const StationFiles& files)
    : ctx_(ctx),
      record_(files.messageIntent),
      recordTemp_(files.messageIntentTemp) {}

std::size_t MessageBatch::Add(std::string_view text, std::string_view base) {
  Message& m = messages_.emplace_back();
  m.base = std::string(base);
  m.body = MessageBody(text);
  m.crc = Crc32Text(m.body);
  return messages_.size() - 1;
}

// A line of the record: the CRC-32 of the message's bytes (8 hexadecimal
// digits), a blank, the message's name. Lines of another form are passed
// over: they name nothing that was filed.
void MessageBatch::ReadRecord() {
  if (looked_) return;
  looked_ = true;
  stands_ = ctx_.fs.FileExists(record_);
  if (!stands_) return;
  for (const std::string& line : ctx_.fs.ReadLines(record_, kMaxText))
    if (line.size() > 9 && line[8] == ' ')
      left_.push_back({line.substr(0, 8), line.substr(9)});
}

void MessageBatch::Reserve() {
  if (reserved_ || messages_.empty()) return;
  reserved_ = true;
  ReadRecord();
  // The messages the interrupted run filed: named in its record, and
  // their names hold exactly their bytes.
  for (Message& m : messages_) {
    for (Filed& f : left_) {
      if (f.matched || f.crc != m.crc) continue;
      const std::optional<std::string> bytes = ctx_.fs.ReadBytes(f.name);
      if (!bytes || *bytes != m.body) continue;
      f.matched = true;
      m.filed = true;
      m.name = f.name;
      break;
    }
  }
  // The others take the lowest free numbers of their base, in order.
  std::map<std::string, std::size_t> wanted;
  for (const Message& m : messages_)
    if (!m.filed) ++wanted[m.base];
  if (wanted.empty()) return;
  std::map<std::string, std::vector<std::string>> free;
  for (const auto& [base, count] : wanted)
    free[base] = FreeNumberedNames(ctx_.fs, base, count);
  bool toFile = false;
  for (Message& m : messages_) {
    if (m.filed) continue;
    std::vector<std::string>& names = free[m.base];
    if (names.empty()) continue;  // all thousand taken: not filed
    m.name = std::move(names.front());
    names.erase(names.begin());
    toFile = true;
  }
  if (!toFile) return;
  AtomicFile w(ctx_.fs, record_, recordTemp_);
  for (const Message& m : messages_)
    if (!m.name.empty()) w.WriteLine(m.crc + " " + m.name);
  w.Commit();
  stands_ = true;
}

void MessageBatch::File(std::size_t i) {
  Reserve();
  Message& m = messages_.at(i);
  if (m.filed || m.name.empty()) return;
  FileBody(ctx_, m.body, m.base, m.name);
  m.filed = true;
}

void MessageBatch::FileAll() {
  for (std::size_t i = 0; i < messages_.size(); ++i) File(i);
}

void MessageBatch::Settle() {
  ReadRecord();
  if (!stands_) return;
  ctx_.fs.Delete(record_);
  SyncDirectoryOf(ctx_.fs, record_);
  stands_ = false;
}

ProfileCopy::ProfileCopy(const DosFs& fs, std::string copy, std::string profile)
    : fs_(&fs), copy_(std::move(copy)), profile_(std::move(profile)) {}

ProfileCopy::ProfileCopy(ProfileCopy&& other) noexcept
    : fs_(std::exchange(other.fs_, nullptr)),
      copy_(std::move(other.copy_)),
      profile_(std::move(other.profile_)) {}

ProfileCopy::~ProfileCopy() {
  if (!fs_) return;
  // The failure that left it untaken is what the caller reports; after a
  // power cut nothing more happens at all.
  try {
    if (fs_->FileExists(copy_)) fs_->Delete(copy_);
  } catch (...) {
  }
}

void ProfileCopy::Take() {
  if (!fs_) return;
  fs_->Rename(copy_, profile_);
  fs_ = nullptr;
}

namespace {

// How much of a profile line, and of a candidate, the check compares.
constexpr std::size_t kCompared = 80;

// The heads (first 80 characters) of the lines of one list section, the
// opening separator included, sorted so that "some line begins with X" is
// one ordered lookup, however long the profile.
using Heads = std::set<std::string, std::less<>>;

bool SomeHeadBeginsWith(const Heads& heads, std::string_view text) {
  auto it = heads.lower_bound(text);
  return it != heads.end() && std::string_view(*it).starts_with(text);
}

// A list section closed by a separator, and the lines this check adds to
// its end.
struct Section {
  std::size_t closing = 0;  // index of the closing separator
  Heads heads;
  std::vector<std::string> added;
};

// Some line L of the section has L or "#" + L beginning with text.
bool SectionHas(const Section& s, std::string_view text) {
  if (SomeHeadBeginsWith(s.heads, text)) return true;
  return text.starts_with('#') && SomeHeadBeginsWith(s.heads, text.substr(1));
}

// What the loader would keep as a line beginning with "!".
bool LoaderSeesDirective(std::string_view line) {
  return ProfileLineText(line).starts_with('!');
}

// Remove a temporary copy left by a step that failed; the failure itself
// is what the caller reports.
void RemoveQuietly(const DosFs& fs, const std::string& path) {
  try {
    if (fs.FileExists(path)) fs.Delete(path);
  } catch (const IoError&) {
  }
}

}  // namespace

void CheckNewDirectory(Context& ctx, bool sysop, std::string_view profileDir,
                       std::string_view messageDir, std::string_view dirName,
                       std::string_view addressee, std::string_view call) {
  CheckNewDirectories(ctx, sysop, profileDir, messageDir,
                      {std::string(dirName)}, addressee, call);
}

void CheckNewDirectories(Context& ctx, bool sysop, std::string_view profileDir,
                         std::string_view messageDir,
                         const std::vector<std::string>& dirNames,
                         std::string_view addressee, std::string_view call) {
  HomeDirs dirs = ctx.home;
  dirs.haulerDir = std::string(profileDir);
  MessageBatch batch(ctx, StationFiles(dirs, call));
  ProfileCopy copy = AddNewDirectories(ctx, sysop, profileDir, messageDir,
                                       dirNames, addressee, call, batch);
  if (!copy.pending()) return;
  batch.Reserve();
  batch.FileAll();
  copy.Take();
  batch.Settle();
}

ProfileCopy AddNewDirectories(Context& ctx, bool sysop,
                              std::string_view profileDir,
                              std::string_view messageDir,
                              const std::vector<std::string>& dirNames,
                              std::string_view addressee, std::string_view call,
                              MessageBatch& batch) {
  // The candidate lines. A name from a remote listing that would turn into
  // a separator line would change the profile's structure. Nor may it
  // become a line that begins with "!": a mailbox's list commands go into
  // its do-file as lines of their own, where "!!" starts a terminal
  // directive ("!!D" runs a DOS command). A sysop's line is a comment
  // ("#" first) and stays harmless.
  struct Candidate {
    std::string name;       // as listed
    std::string line;       // as added to the profile
    std::string asIs;       // its first 80 characters
    std::string backslash;  // with "\" before the name; empty: none
  };
  std::vector<Candidate> candidates;
  for (const std::string& name : dirNames) {
    if (IsProfileSeparator(name)) continue;
    if (!sysop && LoaderSeesDirective(name)) continue;
    const std::string mark = sysop ? "#" : "";
    Candidate c;
    c.name = name;
    c.line = mark + name;
    c.asIs = c.line.substr(0, kCompared);
    if (!name.starts_with('\\'))
      c.backslash = (mark + "\\" + name).substr(0, kCompared);
    candidates.push_back(std::move(c));
  }
  if (candidates.empty()) return {};

  HomeDirs dirs = ctx.home;
  dirs.haulerDir = std::string(profileDir);
  const StationFiles files(dirs, call);
  const std::string& profilePath = files.profile;
  const std::vector<std::string> lines =
      ctx.fs.ReadLines(profilePath, kMaxText);

  // Every separator opens or closes a list section; only closed sections
  // can take a line.
  std::vector<Section> sections;
  Section open;
  bool inList = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view head =
        std::string_view(lines[i]).substr(0, kCompared);
    const bool separator = IsProfileSeparator(lines[i]);
    if (separator) inList = !inList;
    if (separator && !inList) {
      open.closing = i;
      sections.push_back(std::move(open));
      open = Section{};
    } else if (inList) {
      open.heads.emplace(head);
    }
  }

  // Each candidate goes into every closed section before the first one
  // that has it, and is from then on a line of those sections itself.
  std::vector<std::string> messages;
  std::vector<std::string> found;  // each new name once, for the pass log
  for (const Candidate& c : candidates) {
    for (Section& s : sections) {
      if (SectionHas(s, c.asIs) ||
          (!c.backslash.empty() && SectionHas(s, c.backslash)))
        break;
      if (found.empty() || found.back() != c.name) found.push_back(c.name);
      s.added.push_back(c.line);
      s.heads.emplace(c.asIs);
      messages.push_back("Er is een nieuwe directorie opgemerkt bij: " +
                         std::string(call) + ".*Dit is: '" + c.line + "'");
    }
  }
  if (messages.empty()) return {};

  const std::string& copyPath = files.profileTemp;
  // Made first: what stands at the name when that fails is not ours to
  // remove.
  TextWriter w = ctx.fs.Create(copyPath);
  try {
    std::size_t next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (next < sections.size() && sections[next].closing == i) {
        for (const std::string& l : sections[next].added) w.WriteLine(l);
        ++next;
      }
      w.WriteLine(lines[i]);
    }
    w.Close();
  } catch (...) {
    w = TextWriter();  // closed before its file goes
    RemoveQuietly(ctx.fs, copyPath);
    throw;
  }
  ProfileCopy copy(ctx.fs, copyPath, profilePath);
  for (const std::string& name : found)
    LogEvent(ctx, std::string(call) + " new directory " + name);
  const std::string base = std::string(messageDir) + std::string(addressee);
  for (const std::string& text : messages) batch.Add(text, base);
  return copy;
}

}  // namespace hauler
