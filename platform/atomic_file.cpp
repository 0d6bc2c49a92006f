// SPDX-License-Identifier: GPL-2.0-or-later
// The write side of the file layer: creating, appending, deleting and
// renaming, the text writer, the log appender and the atomic writer. Every
// mutating system call passes the fault point first.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/fault.h"
#include "platform/host_errors.h"

namespace hauler {

namespace {

using hostfs::DosErrorOf;
using hostfs::Fail;
using hostfs::IsDirectory;
using hostfs::ParentOf;

constexpr char kCtrlZ = 0x1A;
// Text is gathered until the buffer reaches this size and then goes out whole: a single write of
// 100000 bytes is not cut up.
constexpr std::size_t kWriteChunk = 64 * 1024;

// Fail throws, so the callers always get a usable host path.
std::string HostOrFail(const DosFs& fs, std::string_view path) {
  auto host = fs.ToHost(path);
  if (!host) Fail(kDosPathNotFound, path, "no such drive or path:");
  return *host;
}

// DOS refuses to write or delete a read-only file, also where the host
// (running as root) would allow it.
void RefuseReadOnly(const DosFs& fs, std::string_view path) {
  auto a = fs.Attributes(path);
  if (a && (*a & kAttrReadOnly) && !(*a & kAttrDirectory))
    Fail(kDosAccessDenied, path, "read-only file");
}

bool IsLink(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

[[noreturn]] void RefuseLink(std::string_view path) {
  Fail(kDosAccessDenied, path, "a symbolic link stands there, not followed:");
}

// Another append of the file holds its lock for one write, so a wait
// this long means a holder that is stuck.
constexpr auto kAppendLockBound = std::chrono::seconds(10);

void LockForAppend(int fd, std::string_view path) {
  const auto until = std::chrono::steady_clock::now() + kAppendLockBound;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
      ::close(fd);
      Fail(kDosAccessDenied, path,
           err == EWOULDBLOCK ? "another program keeps appending to"
                              : "cannot lock",
           err == EWOULDBLOCK ? 0 : err);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// write may take less than it is given: of 100 bytes with 60 taken, the loop goes on with the
// other 40. An interrupted call is repeated. On false, errno still tells the caller why.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

}  // namespace

// ---- DosFs, the write side ----

TextWriter DosFs::Create(std::string_view path) const {
  const std::string host = HostOrFail(*this, path);
  // A temporary is made new: a regular file at its name (a temporary left
  // by a run that ended before its rename) is removed first, without
  // following it, so that nothing is ever written through a link or into
  // a file that another name shares. Anything else there is left alone.
  struct stat st;
  if (lstat(host.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) RefuseLink(path);
    if (!S_ISREG(st.st_mode)) Fail(kDosAccessDenied, path, "cannot create");
    RefuseReadOnly(*this, path);
    fault::Point("delete", path);
    if (::unlink(host.c_str()) != 0 && errno != ENOENT) {
      int err = errno;
      Fail(DosErrorOf(err, host, true), path, "cannot create", err);
    }
  }
  fault::Point("create", path);
  int fd = ::open(host.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP || (err == EEXIST && IsLink(host))) RefuseLink(path);
    Fail(DosErrorOf(err, host, true), path, "cannot create", err);
  }
  return TextWriter(fd, std::string(path));
}

TextWriter DosFs::Append(std::string_view path, Links links) const {
  const std::string host = HostOrFail(*this, path);
  RefuseReadOnly(*this, path);
  if (IsDirectory(host)) Fail(kDosAccessDenied, path, "cannot append to");
  fault::Point("open", path);
  // Opened for appending: every write lands at the end as it is then, also
  // when another program has appended meanwhile.
  int flags = O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC;
  if (links == Links::kRefuse) flags |= O_NOFOLLOW;
  int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP && links == Links::kRefuse) RefuseLink(path);
    Fail(DosErrorOf(err, host, true), path, "cannot open", err);
  }
  // As DOS does: new text overwrites a Ctrl-Z in the file's last 128
  // bytes, so that it does not hide what is appended.
  // The file's own lock from the look at its end to the last write: the
  // look must not see another append half done (two trees share one pass
  // log), nor cut at a Ctrl-Z that another append has moved. Closing the
  // writer lets go.
  LockForAppend(fd, path);
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    off_t from = st.st_size > 128 ? st.st_size - 128 : 0;
    char tail[128];
    ssize_t n = pread(fd, tail, std::size_t(st.st_size - from), from);
    for (ssize_t i = 0; i < n; ++i) {
      if (tail[i] == kCtrlZ) {
        try {
          fault::Point("truncate", path);
        } catch (...) {
          ::close(fd);
          throw;
        }
        if (ftruncate(fd, from + i) != 0) {
          int err = errno;
          ::close(fd);
          Fail(kDosWriteError, path, "cannot append to", err);
        }
        break;
      }
    }
  }
  // A last line without its line end (a file edited by hand) is ended
  // first, so that the new line is not glued onto it.
  bool endLine = false;
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    char last = 0;
    if (pread(fd, &last, 1, st.st_size - 1) == 1)
      endLine = last != '\n' && last != '\r';
  }
  TextWriter writer(fd, std::string(path));
  if (endLine) writer.Write("\r\n");
  return writer;
}

void DosFs::Delete(std::string_view path) const {
  const std::string host = HostOrFail(*this, path);
  struct stat st;
  // lstat looks at a symbolic link itself, as unlink does, so a link whose target is gone can
  // still be deleted.
  if (lstat(host.c_str(), &st) != 0) {
    int err = errno;
    Fail(DosErrorOf(err, host, true), path, "cannot delete", err);
  }
  if (S_ISDIR(st.st_mode)) Fail(kDosAccessDenied, path, "cannot delete");
  RefuseReadOnly(*this, path);
  fault::Point("delete", path);
  if (::unlink(host.c_str()) != 0) {
    int err = errno;
    Fail(DosErrorOf(err, host, true), path, "cannot delete", err);
  }
}

void DosFs::Rename(std::string_view from, std::string_view to) const {
  const std::string hf = HostOrFail(*this, from);
  const std::string ht = HostOrFail(*this, to);
  struct stat st;
  // A missing source is found here, so that the error names from; failures of the rename itself
  // are reported against to.
  if (lstat(hf.c_str(), &st) != 0) {
    int err = errno;
    Fail(DosErrorOf(err, hf, true), from, "cannot rename", err);
  }
  if (IsDirectory(ht)) Fail(kDosAccessDenied, to, "cannot rename over");
  // A write-protected file is not replaced, as DOS would not delete it.
  RefuseReadOnly(*this, to);
  fault::Point("rename", to);
  // rename replaces an existing target in one step, so a reader finds either the old file or the
  // new one under that name. Both must lie on the same file system.
  if (::rename(hf.c_str(), ht.c_str()) != 0) {
    int err = errno;
    Fail(DosErrorOf(err, ht, true), to, "cannot rename to", err);
  }
}

// ---- TextWriter ----

TextWriter::TextWriter(int fd, std::string dosPath)
    : fd_(fd), path_(std::move(dosPath)) {}

TextWriter::TextWriter(TextWriter&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)) {
  // Without this both writers would close the same descriptor, and the second close could hit a
  // file opened since. The buffer is cleared because a moved-from string may still hold text.
  other.fd_ = -1;
  other.buffer_.clear();
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    // The file held so far is written out and closed before its descriptor is overwritten, or it
    // would leak.
    Drop();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
    other.fd_ = -1;
    other.buffer_.clear();
  }
  return *this;
}

TextWriter::~TextWriter() { Drop(); }

// Closes quietly: what is gathered is written unless the power is off.
void TextWriter::Drop() noexcept {
  // Errors are lost here and nothing is synced, so a caller that must know its text arrived has to
  // call Close before the writer goes.
  if (fd_ < 0) return;
  if (!fault::PoweredOff()) (void)WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  ::close(fd_);
  fd_ = -1;
}

void TextWriter::Flush() {
  if (buffer_.empty()) return;
  fault::Point("write", path_);
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) {
    int err = errno;
    // Part of the text may already be in the file; keeping the buffer would let a later Drop write
    // it a second time.
    buffer_.clear();
    Fail(kDosWriteError, path_, "cannot write", err);
  }
  buffer_.clear();
}

void TextWriter::Write(std::string_view text) {
  if (fd_ < 0) Fail(kDosWriteError, path_, "file not open:");
  if (text.size() < kWriteChunk) {
    buffer_.append(text);
    if (buffer_.size() >= kWriteChunk) Flush();
    return;
  }
  // A large text (a capture's new DirList lines) goes out in one write as
  // it stands, not copied into the buffer first; what was gathered before
  // it goes first.
  Flush();
  fault::Point("write", path_);
  if (!WriteAll(fd_, text.data(), text.size())) {
    int err = errno;
    Fail(kDosWriteError, path_, "cannot write", err);
  }
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

// Writes the gathered text, syncs and closes, and reports the first error of the three. A second
// call does nothing.
void TextWriter::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  try {
    Flush();
    fault::Point("sync", path_);
  } catch (...) {
    buffer_.clear();
    ::close(fd);
    // Marks the descriptor as gone before the error travels on, so that the destructor neither
    // writes nor closes again.
    fd_ = -1;
    throw;
  }
  fd_ = -1;
  int err = 0;
  // EINVAL and EROFS come from files that cannot be synced at all and are not counted as failures.
  // An interrupted close is not one either, since Linux has released the descriptor by then.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) Fail(kDosWriteError, path_, "cannot write", err);
}

// ---- LogAppender ----

bool LogAppender::Append(std::string_view text) const {
  // A failure to log is told by the result alone and not by an IoError, so a caller can carry on
  // without its log.
  if (path_.empty()) return false;
  try {
    fault::Point("append", path_);
  } catch (const IoError&) {
    return false;
  }
  // path_ goes to the system as it is, without ToHost. O_APPEND puts each write at the current
  // end, even when another process appends as well.
  int fd =
      ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, text.data(), text.size());
  // close stands first in the expression, so that the descriptor is released also when the write
  // failed.
  return ::close(fd) == 0 && ok;
}

// ---- AtomicFile ----

AtomicFile::AtomicFile(const DosFs& fs, std::string target, std::string temp)
    : target_(std::move(target)), temp_(std::move(temp)) {
  out_ = fs.Create(temp_);
  fs_ = &fs;
  made_ = true;
}

AtomicFile::AtomicFile(const DosFs& fs, std::string target, std::string temp,
                       Later)
    : fs_(&fs), target_(std::move(target)), temp_(std::move(temp)) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fs_(other.fs_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      out_(std::move(other.out_)),
      made_(other.made_),
      pending_(std::move(other.pending_)) {
  other.fs_ = nullptr;
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    fs_ = other.fs_;
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
    out_ = std::move(other.out_);
    made_ = other.made_;
    pending_ = std::move(other.pending_);
    other.fs_ = nullptr;
  }
  return *this;
}

AtomicFile::~AtomicFile() { Abandon(); }

void AtomicFile::Open() {
  if (!fs_) Fail(kDosWriteError, target_, "file not open:");
  if (made_) return;
  out_ = fs_->Create(temp_);
  made_ = true;
  out_.Write(pending_);
  pending_.clear();
  pending_.shrink_to_fit();
}

void AtomicFile::Abandon() noexcept {
  if (!fs_) return;
  const DosFs* fs = fs_;
  fs_ = nullptr;
  pending_.clear();
  if (!made_) return;               // nothing was made
  if (fault::PoweredOff()) return;  // nothing runs after a power cut
  out_ = TextWriter();
  try {
    fs->Delete(temp_);
  } catch (...) {
    // The temporary stays; the next writer of this name truncates it.
  }
}

void AtomicFile::Write(std::string_view text) {
  if (!fs_) Fail(kDosWriteError, target_, "file not open:");
  if (!made_) {
    pending_.append(text);
    if (pending_.size() >= kWriteChunk) Open();
    return;
  }
  out_.Write(text);
}

void AtomicFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void AtomicFile::Finish() {
  Open();
  out_.Close();
}

void AtomicFile::Commit() {
  // The content must be on disk before the rename; the other way round, a power cut could leave
  // the real name on an incomplete file.
  Finish();
  fs_->Rename(temp_, target_);
  const DosFs* fs = fs_;
  // Cleared after the rename and before the sync: a failed rename still gets its temporary
  // removed, while a failed sync no longer touches a file that is already in place.
  fs_ = nullptr;
  SyncDirectoryOf(*fs, target_);
}

bool AtomicFile::CommitNew() {
  Finish();
  if (!RenameNoReplace(*fs_, temp_, target_)) {
    // The target exists and stays untouched; the writer is closed for good, so another try needs a
    // new AtomicFile.
    Abandon();
    return false;
  }
  const DosFs* fs = fs_;
  fs_ = nullptr;
  SyncDirectoryOf(*fs, target_);
  return true;
}

// ---- free helpers ----

bool RenameNoReplace(const DosFs& fs, std::string_view from,
                     std::string_view to) {
  const std::string hf = HostOrFail(fs, from);
  const std::string ht = HostOrFail(fs, to);
  fault::Point("rename", to);
  // The flag makes the check and the rename one step in the kernel. Asking for the file first
  // would leave a gap in which another process could create it.
  if (::renameat2(AT_FDCWD, hf.c_str(), AT_FDCWD, ht.c_str(),
                  RENAME_NOREPLACE) == 0)
    return true;
  int err = errno;
  if (err == EEXIST) return false;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without the flag: a link cannot overwrite either.
    if (::link(hf.c_str(), ht.c_str()) != 0) {
      err = errno;
      if (err == EEXIST) return false;
      Fail(DosErrorOf(err, ht, true), to, "cannot rename to", err);
    }
    (void)::unlink(hf.c_str());
    return true;
  }
  Fail(DosErrorOf(err, ht, true), to, "cannot rename to", err);
}

void RemoveLeftover(const DosFs& fs, std::string_view path) {
  const auto host = fs.ToHost(path);
  struct stat st;
  // A name that cannot be looked at is left to the writer that needs it.
  if (!host || lstat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  fault::Point("delete", path);
  if (::unlink(host->c_str()) != 0 && errno != ENOENT) {
    int err = errno;
    Fail(DosErrorOf(err, *host, true), path, "cannot delete", err);
  }
}

void RemoveLeftovers(const DosFs& fs, const std::vector<std::string>& paths) {
  // The paths by directory, each directory where its first path stood.
  std::vector<std::pair<std::string, std::vector<std::string>>> dirs;
  for (const std::string& p : paths) {
    const std::size_t sep = p.find_last_of("\\/");
    if (sep == std::string::npos) {
      RemoveLeftover(fs, p);
      continue;
    }
    const std::string dir = p.substr(0, sep + 1);
    auto it = std::find_if(dirs.begin(), dirs.end(),
                           [&](const auto& d) { return d.first == dir; });
    if (it == dirs.end()) it = dirs.insert(dirs.end(), {dir, {}});
    it->second.push_back(p.substr(sep + 1));
  }
  for (const auto& [dir, names] : dirs) {
    const auto hosts = fs.ExistingIn(dir, names);
    for (std::size_t i = 0; i < names.size(); ++i) {
      struct stat st;
      if (!hosts[i] || lstat(hosts[i]->c_str(), &st) != 0 ||
          !S_ISREG(st.st_mode))
        continue;
      const std::string path = dir + names[i];
      fault::Point("delete", path);
      if (::unlink(hosts[i]->c_str()) != 0 && errno != ENOENT) {
        int err = errno;
        Fail(DosErrorOf(err, *hosts[i], true), path, "cannot delete", err);
      }
    }
  }
}

void SyncDirectoryOf(const DosFs& fs, std::string_view path) {
  auto host = fs.ToHost(path);
  // Mostly best effort: a path that cannot be resolved or a directory that cannot be opened is
  // passed over, as the rename has already happened. The fault point can still throw.
  if (!host) return;
  fault::Point("sync dir", path);
  int dfd = ::open(ParentOf(*host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
}

void ReplaceFile(const DosFs& fs, std::string_view target,
                 std::string_view temp, const std::vector<std::string>& lines) {
  // If a line cannot be written, the destructor of f removes the temporary and the target keeps
  // its old content. An empty list gives an empty file.
  AtomicFile f(fs, std::string(target), std::string(temp));
  for (const auto& l : lines) f.WriteLine(l);
  f.Commit();
}

void EnsureFileExists(const DosFs& fs, std::string_view path) {
  if (fs.FileExists(path)) return;
  // A hidden file or a directory of that name: DOS refuses the create.
  if (fs.Attributes(path)) Fail(kDosAccessDenied, path, "cannot create");
  const std::string host = HostOrFail(fs, path);
  fault::Point("create", path);
  // An empty file is complete as it stands; one that appeared meanwhile is
  // not truncated. A dangling link is not followed to make its target.
  int fd =
      ::open(host.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP) RefuseLink(path);
    Fail(DosErrorOf(err, host, true), path, "cannot create", err);
  }
  ::close(fd);
}

}  // namespace hauler
