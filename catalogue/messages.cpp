// System messages: numbered files in the message directory, and the
// insertion of newly seen remote directories into a station's profile.
#include "catalogue/messages.h"

#include <set>
#include <vector>

#include "dofile/plan.h"
#include "util/text.h"

namespace hauler {

std::string NextFreeNumberedName(const DosFs& fs, std::string_view base) {
  // One search for every numbered name of the base, then the lowest free
  // number among them.
  std::set<std::string> taken;
  for (const DirEntry& e : fs.Search(std::string(base) + ".???", 0))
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
  if (ctx.plan) return PlanMessage(ctx, text);  // a prediction files nothing
  const std::string name = NextFreeNumberedName(ctx.fs, base);
  if (name.empty()) return;  // all thousand names taken: keep the old ones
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
  TextWriter w = ctx.fs.Create(name);
  w.Write(body);
  w.Close();
}

namespace {

// What the profile loader reads as a separator: leading blanks removed,
// exactly eight characters 205.
bool LoaderSeesSeparator(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return line.substr(i) == kProfileSeparator;
}

// What the loader would keep as a line beginning with "!".
bool LoaderSeesDirective(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return i < line.size() && line[i] == '!';
}

}  // namespace

void CheckNewDirectory(Context& ctx, bool sysop, std::string_view profileDir,
                       std::string_view messageDir, std::string_view dirName,
                       std::string_view addressee, std::string_view call) {
  // The name comes from a remote listing: one that would turn into a
  // separator line would change the profile's structure.
  if (LoaderSeesSeparator(dirName)) return;
  // Nor may it become a line that begins with "!": a mailbox's list
  // commands go into its do-file as lines of their own, where "!!" starts
  // a terminal directive ("!!D" runs a DOS command). A sysop's line is a
  // comment ("#" first) and stays harmless.
  if (!sysop && LoaderSeesDirective(dirName)) return;
  const std::string candidate =
      sysop ? "#" + std::string(dirName) : std::string(dirName);
  const std::string base = std::string(profileDir) + std::string(call);
  const std::string profilePath = base + ".KXM";

  const std::vector<std::string> lines =
      ctx.fs.ReadLines(profilePath, kMaxText);
  std::vector<std::string> copy;
  copy.reserve(lines.size() + 1);
  bool inList = false;
  bool found = false;
  int added = 0;
  for (const std::string& full : lines) {
    const std::string_view line = std::string_view(full).substr(0, 80);
    const bool separator = line == kProfileSeparator;
    if (separator) inList = !inList;
    if (inList && line.starts_with(candidate)) found = true;
    if (inList && ("#" + std::string(line)).starts_with(candidate))
      found = true;
    if (separator && !inList && !found) {
      copy.push_back(candidate);
      ++added;
    }
    copy.push_back(full);
  }
  // The messages go out before the profile is replaced: a message that
  // cannot be written leaves the profile as it was.
  for (int i = 0; i < added; ++i) {
    SendSystemMessage(ctx,
                      "Er is een nieuwe directorie opgemerkt bij: " +
                          std::string(call) + ".*Dit is: '" + candidate + "'",
                      std::string(messageDir) + std::string(addressee));
  }
  ReplaceFile(ctx.fs, profilePath, base + ".$", copy);
}

}  // namespace hauler
