// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host_errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/dosfs.h"

namespace hauler::hostfs {

// Turns a failed system call into an IoError: DosErrorOf picks the DOS number from errno, and Fail
// builds the message and throws. Errno alone does not tell a missing file from a missing
// directory, so that case looks at the parent on the host.
bool IsDirectory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& host) {
  auto pos = host.rfind('/');
  if (pos == std::string::npos) return ".";
  // For "/x" the cut below would leave an empty string, which names no directory.
  if (pos == 0) return "/";
  return host.substr(0, pos);
}

int DosErrorOf(int err, const std::string& host, bool writing) {
  switch (err) {
    case ENOENT:
      // For /a/b/c the result is 2 when /a/b is a directory, else 3.
      return IsDirectory(ParentOf(host)) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST:
    case EXDEV:
    case ENOTEMPTY:
      return kDosAccessDenied;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      return kDosWriteError;
    default:
      return writing ? kDosWriteError : kDosReadError;
  }
}

[[noreturn]] void Fail(int code, std::string_view dosPath, const char* what,
                       int err) {
  std::string msg = std::string(what) + " " + std::string(dosPath);
  // An err of 0 marks a failure found without a system error, so no system text is added.
  if (err != 0) msg += ": " + std::string(std::strerror(err));
  throw IoError(code, std::string(dosPath), msg);
}

}  // namespace hauler::hostfs
