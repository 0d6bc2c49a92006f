// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/host_errors.h"
#include "util/text.h"
#include "util/text_lines.h"

namespace hauler {

namespace {

using hostfs::DosErrorOf;
using hostfs::Fail;
using hostfs::IsDirectory;
using hostfs::ParentOf;

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Runs of separators give no empty components: "\A\\B/" yields A and B, and a bare root yields an
// empty list.
std::vector<std::string> SplitComponents(std::string_view p) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : p) {
    if (IsSep(c)) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// "." dropped, ".." takes one back (never above the root).
std::vector<std::string> Normalise(const std::vector<std::string>& comps) {
  std::vector<std::string> out;
  for (const auto& c : comps) {
    if (c == ".") continue;
    if (c == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string JoinHost(const std::string& root,
                     const std::vector<std::string>& comps) {
  std::string out = root;
  for (const auto& c : comps) {
    if (out.empty() || out.back() != '/') out += '/';
    out += c;
  }
  return out.empty() ? "/" : out;
}

// An absolute, lexically clean host directory without trailing slash.
std::string CleanHostDir(const std::string& dir) {
  std::filesystem::path p(dir);
  std::error_code ec;
  // A relative directory is anchored to the working directory of this moment, so a later ChangeDir
  // does not move the drive.
  if (p.is_relative()) p = std::filesystem::absolute(p, ec);
  // This works on the text alone and leaves symbolic links in place, which is why DriveOf also
  // compares with the resolved root.
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string RealPathOf(const std::string& p) {
  char buf[PATH_MAX];
  if (realpath(p.c_str(), buf)) return buf;
  return p;
}

std::string Cwd() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string("/") : p.string();
}

// Components of host below root, when host lies at or under root.
bool Below(const std::string& host, const std::string& root,
           std::vector<std::string>& comps) {
  if (root == "/") {
    comps = SplitComponents(host);
    return true;
  }
  if (host.compare(0, root.size(), root) != 0) return false;
  // The prefix must end at a component boundary: under root "/srv/c" the path "/srv/cd/x" is
  // refused, while "/srv/c/x" gives x.
  if (host.size() > root.size() && host[root.size()] != '/') return false;
  comps = SplitComponents(host.substr(root.size()));
  return true;
}

// A look that found nothing: the path, or a directory on its way, does not
// exist (a name too long to exist included).
bool Absent(int err) {
  return err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG;
}

// An entry whose status cannot be had because it is a link that leads
// nowhere (dangling, or a loop): not there for a DOS program.
bool AbsentEntry(int err) { return Absent(err) || err == ELOOP; }

// The DOS error number of a look that failed for another reason than
// absence.
int LookErrorCode(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return kDosAccessDenied;
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    default:
      return kDosReadError;
  }
}

[[noreturn]] void LookFailed(int err, std::string_view dosPath) {
  std::string msg = "cannot look up " + std::string(dosPath) + ": " +
                    std::string(std::strerror(err));
  throw IoError(LookErrorCode(err), std::string(dosPath), msg);
}

// The existing entry of dir whose name equals name, ignoring the case of
// a..z; an exact match first (one status query), then the smallest of the
// others (from the index, without a listing).
// The status of an exact match goes to *exact (and *gotExact is set);
// dirStat, when known, is
// the directory's own (from the look that found it), which the index
// then need not ask for again.
std::optional<std::string> MatchEntry(DirIndex& looks, const std::string& dir,
                                      const std::string& name,
                                      std::string_view dosPath,
                                      struct stat* exact, bool* gotExact,
                                      const struct stat* dirStat) {
  struct stat st;
  int err = looks.Status(JoinHost(dir, {name}), st, false);
  if (gotExact) *gotExact = err == 0;
  if (err == 0) {
    if (exact) *exact = st;
    return name;
  }
  if (!Absent(err)) LookFailed(err, dosPath);
  std::vector<std::string> names;
  err = looks.Lookup(dir, UpperText(name), names, dirStat);
  if (err != 0 && !Absent(err)) LookFailed(err, dosPath);
  if (err != 0 || names.empty()) return std::nullopt;
  return names.front();
}

std::uint8_t AttrOf(const std::string& name, const struct stat& st) {
  std::uint8_t a = 0;
  if (S_ISDIR(st.st_mode))
    a |= kAttrDirectory;
  else
    a |= kAttrArchive;
  // Only the owner's write bit counts, whoever runs the program: an ordinary file of mode 0444
  // gets 0x21, archive and read-only.
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..")
    a |= kAttrHidden;
  return a;
}

// An entry that a search with this mask returns: ordinary files always,
// directories, hidden and system entries only when the mask holds the bit.
bool Admitted(std::uint8_t attr, std::uint8_t mask) {
  const std::uint8_t special = kAttrDirectory | kAttrHidden | kAttrSystem;
  // Any special bit that the mask lacks shuts the entry out. A hidden directory (0x12) under mask
  // 0x10 leaves 0x02 and is refused; read-only and archive bits have no say.
  return (attr & special & ~mask) == 0;
}

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

struct Resolved {
  std::string host;
  bool root = false;      // a drive's root or the host's "/"
  bool existing = false;  // every component was found
  // The status (not following a link) of the last component, when the
  // look that found it gave one.
  bool haveStat = false;
  struct stat st {};
  // A status that answers for the entry as a look that follows links:
  // one of anything but a link.
  const struct stat* Followed() const {
    return haveStat && !S_ISLNK(st.st_mode) ? &st : nullptr;
  }
};

}  // namespace

IoError::IoError(int code, std::string path, const std::string& what)
    : std::runtime_error(what), code_(code), path_(std::move(path)) {}

DosFs::DosFs(std::map<char, std::string> drives) {
  // An empty directory leaves its letter unmapped. Letters are stored in upper case because the
  // lookups fold theirs the same way.
  for (auto& [letter, dir] : drives)
    if (!dir.empty()) drives_[UpperChar(letter)] = CleanHostDir(dir);
}

std::map<char, std::string> DosFs::DrivesFromEnvironment() {
  std::map<char, std::string> out;
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string name = std::string("HAULER_DRIVE_") + c;
    const char* v = std::getenv(name.c_str());
    if (v && *v) out[c] = v;
  }
  return out;
}

namespace {

// The drive whose root holds host (the deepest root when roots nest), with
// the components below it. 0 when host lies on no mapped drive. A drive
// mapped to the host's root "/" holds every path no deeper root holds, as
// an emulator that mounts "/" shows it.
char DriveOf(const std::map<char, std::string>& drives, const std::string& host,
             std::vector<std::string>& comps) {
  char found = 0;
  std::size_t depth = 0;
  for (const auto& [letter, root] : drives) {
    for (const std::string& r : {root, RealPathOf(root)}) {
      std::vector<std::string> c;
      if (!Below(host, r, c)) continue;
      std::size_t d = SplitComponents(r).size();
      if (!found || d > depth) {
        found = letter;
        depth = d;
        comps = c;
      }
    }
  }
  return found;
}

std::optional<Resolved> Resolve(DirIndex& looks,
                                const std::map<char, std::string>& drives,
                                std::string_view dosPath) {
  if (dosPath.empty()) return std::nullopt;
  std::string root;
  std::vector<std::string> comps;
  std::string_view rest = dosPath;
  if (HasDrive(dosPath)) {
    char letter = UpperChar(dosPath[0]);
    auto it = drives.find(letter);
    if (it == drives.end()) return std::nullopt;
    root = it->second;
    rest = dosPath.substr(2);
    if (rest.empty() || !IsSep(rest[0])) {
      // "C:NAME": relative to the drive's current directory.
      std::vector<std::string> cwdComps;
      if (DriveOf(drives, Cwd(), cwdComps) == letter) comps = cwdComps;
    }
  } else if (rest[0] == '/') {
    root = "/";
  } else {
    std::vector<std::string> cwdComps;
    char cur = DriveOf(drives, Cwd(), cwdComps);
    if (cur) {
      root = drives.at(cur);
    } else {
      root = "/";
      cwdComps = SplitComponents(Cwd());
    }
    if (rest[0] != '\\') comps = cwdComps;  // "\X" is on the current drive
  }
  for (auto& c : SplitComponents(rest)) comps.push_back(c);
  comps = Normalise(comps);

  Resolved r;
  r.root = comps.empty();
  std::string cur = root;
  bool existing = true;
  for (const auto& c : comps) {
    if (existing) {
      struct stat st;
      bool exact = false;
      const bool dirKnown = r.haveStat && S_ISDIR(r.st.st_mode);
      auto m = MatchEntry(looks, cur, c, dosPath, &st, &exact,
                          dirKnown ? &r.st : nullptr);
      r.haveStat = exact;
      if (exact) r.st = st;
      if (m) {
        cur = JoinHost(cur, {*m});
        continue;
      }
      existing = false;
    }
    cur = JoinHost(cur, {c});
  }
  r.host = cur;
  r.existing = existing;
  if (!r.root)
    for (const auto& [letter, dr] : drives)
      if (dr == r.host) r.root = true;
  return r;
}

}  // namespace

std::optional<std::string> DosFs::ToHost(std::string_view dosPath) const {
  auto r = Resolve(*looks_, drives_, dosPath);
  if (!r) return std::nullopt;
  return r->host;
}

std::vector<std::optional<std::string>> DosFs::ExistingIn(
    std::string_view dir, const std::vector<std::string>& names) const {
  std::vector<std::optional<std::string>> out(names.size());
  const auto d = Resolve(*looks_, drives_, dir);
  if (!d || !d->existing) return out;
  std::vector<std::string> upper;
  for (const auto& n : names) upper.push_back(UpperText(n));
  std::vector<std::vector<std::string>> found;
  const struct stat* known =
      d->haveStat && S_ISDIR(d->st.st_mode) ? &d->st : nullptr;
  if (int err = looks_->LookupAll(d->host, upper, found, known); err != 0) {
    if (!Absent(err)) LookFailed(err, dir);
    return out;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& f = found[i];
    if (f.empty()) continue;
    const bool exact = std::find(f.begin(), f.end(), names[i]) != f.end();
    out[i] = JoinHost(d->host, {exact ? names[i] : f.front()});
  }
  return out;
}

std::string DosFs::ToDos(std::string_view hostPath) const {
  std::string host = CleanHostDir(std::string(hostPath));
  std::vector<std::string> comps;
  char letter = DriveOf(drives_, host, comps);
  // The caller's own text is returned here, not the cleaned copy.
  if (!letter) return std::string(hostPath);
  std::string out = std::string(1, letter) + ":\\";
  for (std::size_t i = 0; i < comps.size(); ++i) {
    if (i) out += '\\';
    out += comps[i];
  }
  return out;
}

std::vector<DirEntry> DosFs::Search(std::string_view pattern,
                                    std::uint8_t attrMask) const {
  std::string dirPart, namePart;
  auto sep = pattern.find_last_of("\\/");
  if (sep != std::string_view::npos) {
    dirPart = std::string(pattern.substr(0, sep + 1));
    namePart = std::string(pattern.substr(sep + 1));
  } else if (HasDrive(pattern)) {
    dirPart = std::string(pattern.substr(0, 2));
    namePart = std::string(pattern.substr(2));
  } else {
    dirPart = ".";
    namePart = std::string(pattern);
  }
  if (namePart.empty()) return {};
  auto dir = Resolve(*looks_, drives_, dirPart);
  if (!dir) return {};
  // A plain name is looked up in the index; a pattern lists the directory.
  std::vector<std::string> names;
  int err =
      HasWildcard(namePart)
          ? looks_->List(dir->host, names)
          : looks_->Lookup(
                dir->host, UpperText(namePart), names,
                dir->haveStat && S_ISDIR(dir->st.st_mode) ? &dir->st : nullptr);
  if (err != 0) {
    if (Absent(err)) return {};
    LookFailed(err, pattern);
  }
  std::vector<DirEntry> found;
  for (const std::string& n : names) {
    if (!MatchDosPattern(namePart, n)) continue;
    struct stat st;
    err = looks_->Status(JoinHost(dir->host, {n}), st, true);
    if (err != 0) {
      if (AbsentEntry(err)) continue;  // gone meanwhile, or a dangling link
      LookFailed(err, pattern);
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    DirEntry de;
    de.name = n;
    de.attr = AttrOf(n, st);
    de.size = S_ISREG(st.st_mode) ? std::int64_t(st.st_size) : 0;
    if (Admitted(de.attr, attrMask)) found.push_back(std::move(de));
  }
  std::sort(found.begin(), found.end(),
            [](const DirEntry& a, const DirEntry& b) {
              std::string ua = UpperText(a.name), ub = UpperText(b.name);
              return ua != ub ? ua < ub : a.name < b.name;
            });
  if ((attrMask & kAttrDirectory) && !dir->root) {
    std::vector<DirEntry> dots;
    for (const char* n : {".", ".."})
      if (MatchDosPattern(namePart, n))
        dots.push_back(DirEntry{n, 0, kAttrDirectory});
    found.insert(found.begin(), dots.begin(), dots.end());
  }
  return found;
}

// With a mask that admits directories, "*" gives "." first in any existing directory that is not a
// root.
std::optional<DirEntry> DosFs::FindFirst(std::string_view pattern,
                                         std::uint8_t attrMask) const {
  auto all = Search(pattern, attrMask);
  if (all.empty()) return std::nullopt;
  return all.front();
}

// The mask lacks the directory and hidden bits, so directories and names beginning with a dot do
// not count. A pattern with wildcards is true when any ordinary file matches.
bool DosFs::FileExists(std::string_view path) const {
  return !Search(path, kAttrArchive).empty();
}

namespace {

// The status of a resolved path, following a link; that of the look that
// found it when it answers for it. Absent: false.
bool StatusOf(DirIndex& looks, const Resolved& r, std::string_view dosPath,
              struct stat& st) {
  if (const struct stat* known = r.Followed()) {
    st = *known;
    return true;
  }
  if (int err = looks.Status(r.host, st, true); err != 0) {
    if (AbsentEntry(err)) return false;
    LookFailed(err, dosPath);
  }
  return true;
}

}  // namespace

std::optional<std::uint8_t> DosFs::Attributes(std::string_view path) const {
  auto r = Resolve(*looks_, drives_, path);
  if (!r) return std::nullopt;
  struct stat st;
  if (!StatusOf(*looks_, *r, path, st)) return std::nullopt;
  return AttrOf(std::filesystem::path(r->host).filename().string(), st);
}

namespace {

// regular: the file is known to be a regular one, whose read that gives
// less than asked for has reached the end.
std::string ReadAll(DirIndex& looks, const std::string& host,
                    std::string_view dosPath, bool regular) {
  // Open and read to the end, nothing more: a directory opens as well and
  // says what it is at the first read.
  int err = looks.Check(LookOp::kOpen, host);
  const int fd = err != 0 ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (err == 0) err = errno;
    Fail(DosErrorOf(err, host, false), dosPath, "cannot open", err);
  }
  std::string data;
  char buf[65536];
  err = looks.Check(LookOp::kRead, host);
  while (err == 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      data.append(buf, std::size_t(n));
      if (regular && std::size_t(n) < sizeof buf) break;
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      err = errno;
    }
  }
  ::close(fd);
  if (err == EISDIR) Fail(kDosAccessDenied, dosPath, "cannot read directory");
  if (err != 0) Fail(kDosReadError, dosPath, "cannot read", err);
  return data;
}

}  // namespace

std::vector<std::string> DosFs::ReadLines(std::string_view path,
                                          std::size_t limit) const {
  auto r = Resolve(*looks_, drives_, path);
  if (!r) Fail(kDosPathNotFound, path, "no such drive or path:");
  const struct stat* st = r->Followed();
  std::string data =
      ReadAll(*looks_, r->host, path, st && S_ISREG(st->st_mode));
  std::vector<std::string> lines;
  ForEachTextLine(data, limit,
                  [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::optional<std::string> DosFs::ReadBytes(std::string_view path,
                                            std::uint8_t* attributes) const {
  auto r = Resolve(*looks_, drives_, path);
  if (!r) return std::nullopt;
  struct stat st;
  if (!StatusOf(*looks_, *r, path, st) || !S_ISREG(st.st_mode))
    return std::nullopt;
  if (attributes)
    *attributes =
        AttrOf(std::filesystem::path(r->host).filename().string(), st);
  return ReadAll(*looks_, r->host, path, true);
}

std::string DosFs::CurrentDir() const { return ToDos(Cwd()); }

std::string DosFs::CurrentDirOf(char drive) const {
  drive = UpperChar(drive);
  std::vector<std::string> comps;
  if (DriveOf(drives_, Cwd(), comps) == drive) return CurrentDir();
  if (auto it = driveDirs_.find(drive);
      it != driveDirs_.end() && IsDirectory(it->second)) {
    std::vector<std::string> again;
    // The remembered directory must still belong to this drive, or its DOS path would carry
    // another letter.
    if (DriveOf(drives_, it->second, again) == drive) return ToDos(it->second);
  }
  return std::string(1, drive) + ":\\";
}

void DosFs::ChangeDir(std::string_view dosPath) const {
  auto host = ToHost(dosPath);
  if (!host || !IsDirectory(*host))
    Fail(kDosPathNotFound, dosPath, "no such directory");
  if (::chdir(host->c_str()) != 0) {
    int err = errno;
    Fail(kDosPathNotFound, dosPath, "cannot change to", err);
  }
  std::vector<std::string> comps;
  // Read back from the system rather than taken from host, so links are resolved. The drive it is
  // stored under is the one that holds the real directory, which may differ from the letter in
  // dosPath.
  const std::string now = Cwd();
  if (char d = DriveOf(drives_, now, comps); d != 0) driveDirs_[d] = now;
}

bool DirExists(const DosFs& fs, std::string_view path) {
  std::string p = NormaliseDir(path);
  p.pop_back();
  while (!p.empty() && IsSep(p.back()) && p != "/") p.pop_back();
  if (p.empty()) {
    // "\": the current drive's root (the host's "/" off the drives).
    auto a = fs.Attributes("\\");
    return a && (*a & kAttrDirectory);
  }
  // A root has no name in a parent that a search could find, so its attributes are asked for
  // directly. The added backslash makes "C:" mean the root and not the current directory.
  if (p == "/" || (p.size() == 2 && HasDrive(p))) {
    auto a = fs.Attributes(p == "/" ? p : p + "\\");
    return a && (*a & kAttrDirectory);
  }
  // FindFirst would take a wildcard as a pattern and report some other directory that happens to
  // match.
  if (HasWildcard(FileNameOf(p))) return false;
  // kAttrAny lets hidden directories through as well.
  auto e = fs.FindFirst(p, kAttrAny);
  return e && (e->attr & kAttrDirectory);
}

bool MatchDosPattern(std::string_view pattern, std::string_view name) {
  // Only this exact pattern ignores the dot: it matches README, while "R*.*" needs a dot in the
  // name.
  if (pattern == "*.*") return true;
  // Iterative glob: "*" any run of characters, "?" exactly one.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' ||
                UpperChar(pattern[p]) == UpperChar(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest "*" takes in one more character and matching resumes behind it.
      // For "*BC" on "ABBC", mark goes from 0 to 1 to 2, and then BC fits. Earlier stars need no
      // second try, since the latest one can absorb whatever they would.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so whatever is left of the pattern must be stars: "A*" matches A, "A?"
  // does not.
  return p == pattern.size();
}

}  // namespace hauler
