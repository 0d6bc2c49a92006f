// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/station_lock.h"

#include "profiles/station_files.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

HeldLock::HeldLock(HeldLock&& other) noexcept
    : ctx_(other.ctx_),
      key_(std::move(other.key_)),
      lock_(std::move(other.lock_)) {
  other.ctx_ = nullptr;
}

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
  if (this != &other) {
    Release();
    ctx_ = other.ctx_;
    key_ = std::move(other.key_);
    lock_ = std::move(other.lock_);
    other.ctx_ = nullptr;
  }
  return *this;
}

void HeldLock::Release() noexcept {
  lock_.Release();
  if (ctx_) ctx_->locksHeld.erase(key_);
  ctx_ = nullptr;
}

HeldLock TakeLock(Context& ctx, const std::string& path) {
  HeldLock held;
  // A lock this run holds is not taken twice (a second open of the file
  // would wait for the first).
  const std::string key = UpperText(path);
  if (ctx.locksHeld.count(key)) return held;
  const auto waiting = [&] {
    if (ctx.interactive()) {
      StatusLine(ctx.con, "Wachten op " + path +
                              ": in gebruik bij een ander programma..");
      ctx.con.Present();
    } else if (ctx.sayWaiting) {
      ctx.sayWaiting("waiting up to " + std::to_string(ctx.lockWaitSeconds) +
                     " s for " + path + ", held by another program");
    }
  };
  held.lock_ = FileLock(ctx.fs, path, ctx.clock, ctx.lockWaitSeconds, waiting);
  held.ctx_ = &ctx;
  held.key_ = key;
  ctx.locksHeld.insert(key);
  return held;
}

HeldLock LockStation(Context& ctx, std::string_view call) {
  // Upper case as the pass names the station, so that every program
  // creates the same file whatever case it was given the call in.
  const StationFiles files(ctx.home, UpperText(call));
  const bool taken = !ctx.locksHeld.count(UpperText(files.lock));
  HeldLock held = TakeLock(ctx, files.lock);
  if (taken) {
    std::vector<std::string> leftovers;
    for (const std::string& t : files.Temporaries())
      if (t != files.schedulerTemp) leftovers.push_back(t);
    RemoveLeftovers(ctx.fs, leftovers);
  }
  return held;
}

HeldLock LockScheduler(Context& ctx) {
  return TakeLock(ctx, StationFiles(ctx.home, "").schedulerLock);
}

std::string ReadLockWait(Context& ctx) {
  const std::string text = ctx.proc.GetEnv("HAULER_LOCK_WAIT");
  const auto seconds = ParseLockWait(text);
  if (!seconds)
    return "HAULER_LOCK_WAIT=" + text + ": not a number of seconds from 0 to " +
           std::to_string(kMaxLockWaitSeconds);
  ctx.lockWaitSeconds = *seconds;
  return {};
}

}  // namespace hauler
