// SPDX-License-Identifier: GPL-2.0-or-later
// System messages: numbered files in the message directory, and the
// insertion of newly seen remote directories into a station's profile.
#include "catalogue/messages.h"

#include <functional>
#include <set>
#include <vector>

#include "platform/atomic_file.h"
#include "profiles/pass_log.h"
#include "profiles/profile_form.h"
#include "profiles/station_files.h"
#include "util/text.h"

namespace hauler {

std::string NextFreeNumberedName(const DosFs& fs, std::string_view base) {
  // One search for every numbered name of the base, then the lowest free
  // number among them. Hidden names count too: with an empty addressee
  // the names begin with "." and would otherwise look free.
  std::set<std::string> taken;
  for (const DirEntry& e : fs.Search(std::string(base) + ".???", kAttrHidden))
    taken.insert(UpperText(e.name));
  const std::string stem = UpperText(FileNameOf(base));
  for (int n = 0; n < 1000; ++n) {
    std::string number = IntToText(n);
    number.insert(0, 3 - number.size(), '0');
    if (!taken.count(stem + "." + number))
      return std::string(base) + "." + number;
  }
  return {};
}

void SendSystemMessage(Context& ctx, std::string_view text,
                       std::string_view base) {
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
  // The message is written completely under its temporary name and takes
  // its number only then, with a rename that cannot overwrite: a number
  // taken meanwhile is skipped, never written over.
  std::string refused;
  for (;;) {
    const std::string name = NextFreeNumberedName(ctx.fs, base);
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
    refused = name;
  }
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
  if (candidates.empty()) return;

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
  if (messages.empty()) return;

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
    for (const std::string& name : found)
      LogEvent(ctx, std::string(call) + " new directory " + name);
    for (const std::string& text : messages)
      SendSystemMessage(ctx, text,
                        std::string(messageDir) + std::string(addressee));
  } catch (...) {
    w = TextWriter();  // closed before its file goes
    RemoveQuietly(ctx.fs, copyPath);
    throw;
  }
  ctx.fs.Rename(copyPath, profilePath);
}

}  // namespace hauler
