// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault.h"
#include "platform/host_errors.h"

namespace hauler {

namespace {

using hostfs::DosErrorOf;
using hostfs::Fail;

// Short enough that a waiter takes a lock soon after it is let go, also
// against a holder that takes it again at once.
constexpr int kRetryMs = 10;

}  // namespace

std::optional<int> ParseLockWait(std::string_view text) {
  if (text.empty()) return kDefaultLockWaitSeconds;
  if (text.size() > 5) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxLockWaitSeconds) return std::nullopt;
  return v;
}

LockTimeout::LockTimeout(std::string path, int seconds)
    : std::runtime_error("lock " + path + " not had within " +
                         std::to_string(seconds) +
                         " s: another program holds it; nothing was changed"),
      path_(std::move(path)) {}

FileLock::FileLock(const DosFs& fs, std::string_view path, Clock& clock,
                   int waitSeconds, const std::function<void()>& waiting) {
  const auto host = fs.ToHost(path);
  if (!host) Fail(kDosPathNotFound, path, "no such drive or path:");
  fault::Point("lock", path);
  // Not blocking: a FIFO planted at the name must not hold up the open.
  const int fd =
      ::open(host->c_str(),
             O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP)
      Fail(kDosAccessDenied, path,
           "a symbolic link stands where a lock file must be:");
    Fail(DosErrorOf(err, *host, true), path, "cannot open the lock file", err);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail(kDosAccessDenied, path, "not a regular file:");
  }
  const long long deadline =
      clock.MonotonicMs() + static_cast<long long>(waitSeconds) * 1000;
  bool said = false;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK) {
      ::close(fd);
      Fail(kDosAccessDenied, path, "cannot lock", err);
    }
    if (clock.MonotonicMs() >= deadline) {
      ::close(fd);
      throw LockTimeout(std::string(path), waitSeconds);
    }
    if (!said) {
      said = true;
      if (waiting) {
        try {
          waiting();
        } catch (...) {
          ::close(fd);
          throw;
        }
      }
    }
    clock.SleepMs(kRetryMs);
  }
  fd_ = fd;
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void FileLock::Release() noexcept {
  if (fd_ < 0) return;
  // Closing the only descriptor of the open file lets go of the lock.
  ::close(fd_);
  fd_ = -1;
}

}  // namespace hauler
