// SPDX-License-Identifier: GPL-2.0-or-later
// A file read front to back a piece at a time, for texts too large to be
// worth holding whole (a capture's save file), or read into storage sized
// once (a DirList).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dosfs.h"

namespace hauler {

class PieceReader {
 public:
  // Opens the file at path. Like DosFs::ReadBytes, a path that names no
  // ordinary file gives a reader that is not open; a failed look or open
  // throws IoError.
  PieceReader(const DosFs& fs, std::string_view path);
  ~PieceReader();
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // The size of the file when it was opened.
  std::uint64_t size() const { return size_; }

  // The next bytes, at most n of them, into buf; 0 at the end. A failed
  // read throws IoError (100).
  std::size_t Read(char* buf, std::size_t n);
  // Everything left, appended to out, which grows once by the size the
  // file had when it was opened.
  void ReadRest(std::string& out);

 private:
  const DosFs& fs_;
  std::string path_;  // the DOS path, for errors
  std::string host_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool checked_ = false;  // the look hook has seen the first read
};

}  // namespace hauler
