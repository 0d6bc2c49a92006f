// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/piece_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_errors.h"

namespace hauler {

using hostfs::DosErrorOf;
using hostfs::Fail;

PieceReader::PieceReader(const DosFs& fs, std::string_view path)
    : fs_(fs), path_(path) {
  // The status query as ReadBytes makes it: absent, a dangling link or a
  // directory is no file to read; any other failure is an error.
  auto attr = fs_.Attributes(path);
  if (!attr || (*attr & kAttrDirectory)) return;
  auto host = fs_.ToHost(path);
  if (!host) return;
  host_ = std::move(*host);
  int err = fs_.looks_->Check(LookOp::kOpen, host_);
  // Not blocking: a FIFO in the file's place must not hang the open.
  const int fd =
      err != 0 ? -1 : ::open(host_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (err == 0) err = errno;
    Fail(DosErrorOf(err, host_, false), path_, "cannot open", err);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
}

PieceReader::~PieceReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t PieceReader::Read(char* buf, std::size_t n) {
  if (fd_ < 0 || n == 0) return 0;
  int err = 0;
  if (!checked_) {
    checked_ = true;
    err = fs_.looks_->Check(LookOp::kRead, host_);
  }
  while (err == 0) {
    const ssize_t got = ::read(fd_, buf, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) err = errno;
  }
  Fail(kDosReadError, path_, "cannot read", err);
}

void PieceReader::ReadRest(std::string& out) {
  // Straight into out, sized for the file as it was opened; a file that
  // has grown since is read on to its end.
  std::size_t at = out.size();
  const std::size_t end = at + size_;
  out.resize(end);
  std::size_t n = 1;
  while (at < end && (n = Read(out.data() + at, end - at)) > 0) at += n;
  out.resize(at);
  if (n == 0) return;
  char more[4096];
  while ((n = Read(more, sizeof more)) > 0) out.append(more, n);
}

}  // namespace hauler
