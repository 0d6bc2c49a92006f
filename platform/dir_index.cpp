// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/dir_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace hauler {

namespace {

// How many directories keep an index at once; the least recently used one
// gives way.
constexpr std::size_t kMaxIndexed = 64;

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ONLYDIR;

std::string Upper(const std::string& s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

bool IsDots(const char* n) {
  return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// File systems on which every change to a directory passes through this
// kernel, so that a watch sees it. Network and user-space file systems are
// left out: a change made on another machine raises no event here.
bool LocalFileSystem(int fd) {
  struct statfs sf;
  if (fstatfs(fd, &sf) != 0) return false;
  switch (static_cast<unsigned long>(sf.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0x858458F6UL:  // ramfs
    case 0x794C7630UL:  // overlay
    case 0xF2F52010UL:  // f2fs
    case 0x3153464AUL:  // jfs
    case 0x52654973UL:  // reiserfs
    case 0x2FC12FC1UL:  // zfs
    case 0xCA451A4EUL:  // bcachefs
    case 0x4D44UL:      // vfat
    case 0x2011BAB0UL:  // exfat
      return true;
    default:
      return false;
  }
}

}  // namespace

DirIndex::~DirIndex() {
  if (fd_ >= 0) ::close(fd_);
}

int DirIndex::Status(const std::string& path, struct stat& st, bool follow) {
  if (int e = Hook(LookOp::kStatus, path)) return e;
  int r = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  return r == 0 ? 0 : errno;
}

int DirIndex::List(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  if (int e = Hook(LookOp::kList, dir)) return e;
  // The entries read straight from the directory: opendir would first ask
  // for the status of what O_DIRECTORY already says is a directory.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  alignas(dirent64) char buf[32768];
  int err = 0;
  for (;;) {
    const ssize_t n = ::getdents64(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) err = errno;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      at += e->d_reclen;
      if (!IsDots(e->d_name)) names.emplace_back(e->d_name);
    }
  }
  ::close(fd);
  return err;
}

bool DirIndex::Ready() {
  if (!tried_) {
    tried_ = true;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  return fd_ >= 0;
}

void DirIndex::DropAll() {
  // Closing the descriptor ends every watch at once; the next lookup
  // starts a fresh one.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  tried_ = false;
  dirs_.clear();
  byWatch_.clear();
}

void DirIndex::DropWatch(int wd, bool removeWatch) {
  auto [from, to] = byWatch_.equal_range(wd);
  for (auto it = from; it != to; ++it) dirs_.erase(it->second);
  byWatch_.erase(from, to);
  if (removeWatch && fd_ >= 0) ::inotify_rm_watch(fd_, wd);
}

void DirIndex::Add(Dir& d, const std::string& name) {
  if (IsDots(name.c_str())) return;
  auto& v = d.byUpper[Upper(name)];
  auto at = std::lower_bound(v.begin(), v.end(), name);
  if (at == v.end() || *at != name) v.insert(at, name);
}

void DirIndex::Remove(Dir& d, const std::string& name) {
  auto it = d.byUpper.find(Upper(name));
  if (it == d.byUpper.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), name), v.end());
  if (v.empty()) d.byUpper.erase(it);
}

void DirIndex::Drain() {
  if (fd_ < 0) return;
  alignas(inotify_event) char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // EAGAIN: nothing more is queued. Any other failure leaves the
      // events unknown, so no index can be trusted.
      if (n < 0 && errno != EAGAIN) DropAll();
      return;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
      at += ssize_t(sizeof(inotify_event) + ev->len);
      if (ev->mask & IN_Q_OVERFLOW) {
        DropAll();
        return;
      }
      if (ev->mask &
          (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        DropWatch(ev->wd, !(ev->mask & IN_IGNORED));
        continue;
      }
      if (ev->len == 0) continue;
      const std::string name(ev->name);
      auto [from, to] = byWatch_.equal_range(ev->wd);
      for (auto it = from; it != to; ++it) {
        auto d = dirs_.find(it->second);
        if (d == dirs_.end()) continue;
        if (ev->mask & (IN_CREATE | IN_MOVED_TO)) Add(d->second, name);
        if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) Remove(d->second, name);
      }
    }
    // A read that left room for another event emptied the queue.
    if (std::size_t(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf)
      return;
  }
}

int DirIndex::Build(const std::string& dir, Dir& out, bool& indexed,
                    std::vector<std::string>& names) {
  indexed = false;
  if (int e = Hook(LookOp::kList, dir)) return e;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return errno;
  const int dfd = ::dirfd(d);
  struct stat st;
  if (::fstat(dfd, &st) != 0) {
    int e = errno;
    ::closedir(d);
    return e;
  }
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  if (Ready() && LocalFileSystem(dfd)) {
    // The watch goes on the directory that is open for the listing, not on
    // whatever the path names by now.
    const std::string self = "/proc/self/fd/" + std::to_string(dfd);
    out.wd = ::inotify_add_watch(fd_, self.c_str(), kWatchMask);
    indexed = out.wd >= 0;
  }
  int err = 0;
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) {
      err = errno;
      break;
    }
    if (indexed)
      Add(out, e->d_name);
    else if (!IsDots(e->d_name))
      names.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (err != 0 && indexed) {
    if (byWatch_.count(out.wd) == 0) ::inotify_rm_watch(fd_, out.wd);
    indexed = false;
  }
  return err;
}

void DirIndex::Forget(std::map<std::string, Dir>::iterator it, int keepWd) {
  const int wd = it->second.wd;
  const std::string path = it->first;
  dirs_.erase(it);
  auto [from, to] = byWatch_.equal_range(wd);
  for (auto w = from; w != to; ++w) {
    if (w->second == path) {
      byWatch_.erase(w);
      break;
    }
  }
  // The watch goes when no other path of the same directory uses it.
  if (byWatch_.count(wd) == 0 && wd != keepWd && fd_ >= 0)
    ::inotify_rm_watch(fd_, wd);
}

int DirIndex::Lookup(const std::string& dir, const std::string& upperName,
                     std::vector<std::string>& names,
                     const struct stat* dirStat) {
  std::vector<std::vector<std::string>> all;
  const int e = LookupAll(dir, {upperName}, all, dirStat);
  names = std::move(all.front());
  return e;
}

int DirIndex::LookupAll(const std::string& dir,
                        const std::vector<std::string>& upperNames,
                        std::vector<std::vector<std::string>>& names,
                        const struct stat* dirStat) {
  names.assign(upperNames.size(), {});
  Drain();
  struct stat st;
  if (dirStat)
    st = *dirStat;
  else if (int e = Status(dir, st, true))
    return e;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;

  auto it = dirs_.find(dir);
  if (it != dirs_.end() &&
      (it->second.dev != st.st_dev || it->second.ino != st.st_ino)) {
    // Another directory stands under this path now.
    Forget(it, -1);
    it = dirs_.end();
  }
  if (it == dirs_.end()) {
    Dir d;
    bool indexed = false;
    std::vector<std::string> all;
    if (int e = Build(dir, d, indexed, all)) return e;
    if (!indexed) {
      for (std::size_t i = 0; i < upperNames.size(); ++i) {
        for (const auto& n : all)
          if (Upper(n) == upperNames[i]) names[i].push_back(n);
        std::sort(names[i].begin(), names[i].end());
      }
      return 0;
    }
    if (dirs_.size() >= kMaxIndexed) {
      auto oldest = std::min_element(dirs_.begin(), dirs_.end(),
                                     [](const auto& a, const auto& b) {
                                       return a.second.used < b.second.used;
                                     });
      Forget(oldest, d.wd);
    }
    byWatch_.emplace(d.wd, dir);
    it = dirs_.emplace(dir, std::move(d)).first;
  }
  it->second.used = ++tick_;
  for (std::size_t i = 0; i < upperNames.size(); ++i) {
    auto found = it->second.byUpper.find(upperNames[i]);
    if (found != it->second.byUpper.end()) names[i] = found->second;
  }
  return 0;
}

}  // namespace hauler
