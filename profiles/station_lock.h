// SPDX-License-Identifier: GPL-2.0-or-later
// The locks that keep HAULER's programs apart (README, "Programs side by
// side"). A station's lock (StationFiles::lock) is held from reading the
// station's files until the last rename: by the pass for the station's
// whole turn, by queue-pop, by the menu's appends and selection, by
// `hauler-jobs rm`, and by the stand-in terminal while it writes a
// capture. The pass also holds the lock of AT.KX (StationFiles::
// schedulerLock) from reading AT.KX at its start to the rename at its
// finish, so that two passes never build AT.KX at once; it takes that one
// first and each station's inside it, and nothing takes them the other
// way round. So queue-pop waits for one station's turn at most, never for
// a whole pass.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_lock.h"
#include "profiles/context.h"

namespace hauler {

// A lock this run holds until the object goes; empty when the run held it
// already (the selection inside a station's turn) or makes a plan.
class HeldLock {
 public:
  HeldLock() = default;
  HeldLock(HeldLock&& other) noexcept;
  HeldLock& operator=(HeldLock&& other) noexcept;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() { Release(); }

  // True when this object took the lock (it was not held already).
  bool taken() const { return ctx_ != nullptr; }
  void Release() noexcept;

 private:
  friend HeldLock TakeLock(Context& ctx, const std::string& path);
  Context* ctx_ = nullptr;
  std::string key_;
  FileLock lock_;
};

// Takes the lock file path, waiting up to ctx.lockWaitSeconds and saying
// so once (the status line in the menu, else ctx.sayWaiting). Throws
// LockTimeout past the bound, IoError when the lock file fails.
[[nodiscard]] HeldLock TakeLock(Context& ctx, const std::string& path);

// The station's lock. Holding it, the temporaries a dead holder left of
// the station's files are removed: every writer of them holds this lock.
[[nodiscard]] HeldLock LockStation(Context& ctx, std::string_view call);

// The pass's lock of AT.KX.
[[nodiscard]] HeldLock LockScheduler(Context& ctx);

// HAULER_LOCK_WAIT into ctx.lockWaitSeconds. Empty when the value is good
// (or unset), else the line that says what is wrong with it.
std::string ReadLockWait(Context& ctx);

}  // namespace hauler
