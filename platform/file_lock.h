// SPDX-License-Identifier: GPL-2.0-or-later
// Advisory locks that keep HAULER's programs apart. A program that changes
// files others change too holds the lock of their lock file (flock) from
// reading what it will change until its last rename is done. A lock file
// is created empty once and never removed, and its content means nothing:
// the kernel lets go of a lock when its holder ends, however it ends, so
// nothing a dead program left behind is ever taken for a lock.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dosfs.h"

namespace hauler {

// Exit code of a program whose lock was not had in time (as sysexits'
// EX_TEMPFAIL): it changed nothing, and a later run may try again.
inline constexpr int kExitLockTimeout = 75;

// The bound of a wait for a lock when HAULER_LOCK_WAIT is unset or empty.
inline constexpr int kDefaultLockWaitSeconds = 60;
// The largest bound HAULER_LOCK_WAIT takes: a day.
inline constexpr int kMaxLockWaitSeconds = 86400;

// HAULER_LOCK_WAIT's value: whole seconds as decimal digits, 0 to
// kMaxLockWaitSeconds (0: try once, never wait); empty: the default.
// nullopt for anything else (a sign, a fraction, a unit, too large).
std::optional<int> ParseLockWait(std::string_view text);

// The lock was not had within the bound. Only main() (and tests) catch it;
// the program then ends with kExitLockTimeout.
class LockTimeout : public std::runtime_error {
 public:
  LockTimeout(std::string path, int seconds);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class FileLock {
 public:
  FileLock() = default;
  // Takes the exclusive lock of the lock file path (a DOS or a host path),
  // which is created empty when missing. When another program holds it,
  // waiting() is called once; the lock is then tried again every few
  // milliseconds, slept on clock, until it is had, or until waitSeconds
  // have passed on clock's monotonic count: LockTimeout. A symbolic link
  // at the name (never followed), anything but a regular file, or a file
  // that cannot be opened or locked is an IoError naming it. Opening the
  // lock file passes the fault point ("lock").
  FileLock(const DosFs& fs, std::string_view path, Clock& clock,
           int waitSeconds, const std::function<void()>& waiting = {});
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { Release(); }

  bool held() const { return fd_ >= 0; }
  // Lets go of the lock; the file stays.
  void Release() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace hauler
