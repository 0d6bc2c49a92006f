// SPDX-License-Identifier: GPL-2.0-or-later
// Looks at the host file system for DosFs: status queries and directory
// listings through one point that a test can fail, and an index of
// directory names that answers a case-insensitive lookup without listing
// the directory each time.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace hauler {

// The kinds of look at the host that DosFs makes.
enum class LookOp {
  kStatus,  // a status query (stat, lstat) of a path
  kList,    // opening or reading the listing of a directory
  kOpen,    // opening a file for reading
  kRead,    // reading an open file
};

// Called before every look with the host path it concerns. A non-zero
// return is taken as the errno of that look, which then fails without
// being made. Tests use it to count looks and to make one fail.
using LookHook = std::function<int(LookOp op, const std::string& hostPath)>;

// Every look of a DosFs goes through here. Results are errno values: 0 for
// success, ENOENT or ENOTDIR for an absent path, anything else a failure.
//
// The index keeps, for a bounded number of recently used directories, the
// names of their entries by upper-cased name. It cannot go stale when the
// terminal, the operator or HAULER itself changes a folder between two
// lookups, because it is not validated by time stamps (a directory's mtime
// can stay the same over two changes within one clock tick) but kept by
// the kernel's own change notification (inotify):
// - a directory gets its watch, on the very directory that is then
//   listed (through the open listing's descriptor), before its first entry
//   is read, so every change after that point is queued as an event;
// - the kernel queues the event inside the system call that creates,
//   removes or renames the entry, before that call returns to the other
//   program, so a change that is complete when a lookup begins is in the
//   queue when the lookup reads it;
// - every lookup first reads all queued events and applies them name by
//   name (a create or move in adds the name, a delete or move out removes
//   it, which gives the final state whatever part of them the listing
//   already saw); a directory that is itself removed, moved or unmounted
//   loses its index, and a queue overflow drops every index;
// - every lookup also checks that the path still names the directory that
//   was indexed (device and inode), so a directory replaced under the same
//   path, or a moved parent, is listed afresh.
// Only file systems on which every change passes through this kernel are
// indexed (ext2/3/4, xfs, btrfs, tmpfs, overlay, f2fs, ...); on a network
// or user-space file system, or when no watch can be had, each lookup
// lists the directory as before.
class DirIndex {
 public:
  DirIndex() = default;
  ~DirIndex();
  DirIndex(const DirIndex&) = delete;
  DirIndex& operator=(const DirIndex&) = delete;

  void SetHook(LookHook hook) { hook_ = std::move(hook); }

  // The errno the hook gives for a look that DosFs makes itself (an open,
  // a read), 0 to go on.
  int Check(LookOp op, const std::string& path) const { return Hook(op, path); }

  // stat (follow = true) or lstat of path.
  int Status(const std::string& path, struct stat& st, bool follow);

  // The names of dir's entries whose upper-cased form (a..z only) equals
  // upperName, in ascending byte order; never "." or "..".
  // dirStat: dir's status when the caller has just had it (following
  // links), so that it is not asked for again.
  int Lookup(const std::string& dir, const std::string& upperName,
             std::vector<std::string>& names,
             const struct stat* dirStat = nullptr);
  // Lookup of several names of dir, all answered from one look at it
  // (names[i] for upperNames[i]).
  int LookupAll(const std::string& dir,
                const std::vector<std::string>& upperNames,
                std::vector<std::vector<std::string>>& names,
                const struct stat* dirStat = nullptr);

  // Every name of dir but "." and "..", in the order read.
  int List(const std::string& dir, std::vector<std::string>& names);

 private:
  struct Dir {
    dev_t dev = 0;
    ino_t ino = 0;
    int wd = -1;
    std::uint64_t used = 0;
    std::unordered_map<std::string, std::vector<std::string>> byUpper;
  };

  int Hook(LookOp op, const std::string& path) const {
    return hook_ ? hook_(op, path) : 0;
  }
  bool Ready();
  void Drain();
  void DropWatch(int wd, bool removeWatch);
  void DropAll();
  void Forget(std::map<std::string, Dir>::iterator it, int keepWd);
  void Add(Dir& d, const std::string& name);
  void Remove(Dir& d, const std::string& name);
  // Lists dir into a new index entry; false when it cannot be indexed
  // (the names are then in names, or err tells why not).
  int Build(const std::string& dir, Dir& out, bool& indexed,
            std::vector<std::string>& names);

  LookHook hook_;
  int fd_ = -1;         // the inotify descriptor
  bool tried_ = false;  // inotify_init was tried
  std::uint64_t tick_ = 0;
  std::map<std::string, Dir> dirs_;          // by host path
  std::multimap<int, std::string> byWatch_;  // watch -> host paths
};

}  // namespace hauler
