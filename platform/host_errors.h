// SPDX-License-Identifier: GPL-2.0-or-later
// Host file-system helpers shared by the look and write sides of the file
// layer: how a failed system call becomes a DOS error number and an
// IoError.
#pragma once

#include <string>
#include <string_view>

namespace hauler::hostfs {

bool IsDirectory(const std::string& host);

// The directory part of a host path ("." for a bare name, "/" for the root).
std::string ParentOf(const std::string& host);

// The DOS error number of a failed open, create, delete or rename; other
// failures are read or write errors as the operation was.
int DosErrorOf(int err, const std::string& host, bool writing);

// Throws IoError(code) naming the DOS path, with the system's text for err.
[[noreturn]] void Fail(int code, std::string_view dosPath, const char* what,
                       int err = 0);

}  // namespace hauler::hostfs
