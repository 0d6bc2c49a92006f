// SPDX-License-Identifier: GPL-2.0-or-later
// DOS paths on the host: drive mapping, case-insensitive lookup, DOS-style
// directory searches, text files with CR LF lines, replace by rename.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_index.h"

namespace hauler {

// Attribute bits of a directory entry, as DOS numbers them.
enum : std::uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAny = 0x3F,
};

// DOS error numbers used as exit codes of a run-time I/O error.
enum : int {
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kDosReadError = 100,
  kDosWriteError = 101,
};

// A failed file operation. Only main() (and tests) catch it: the program
// then ends with the DOS error number as exit code.
class IoError : public std::runtime_error {
 public:
  IoError(int code, std::string path, const std::string& what);
  int code() const { return code_; }
  const std::string& path() const { return path_; }

 private:
  int code_;
  std::string path_;
};

struct DirEntry {
  std::string name;  // name as stored on the host
  std::int64_t size = 0;
  std::uint8_t attr = 0;
};

class TextWriter;
class PieceReader;

// Whether an append follows a symbolic link at the name: HAULER's own
// files are never written through one; a log named by the operator may be
// one.
enum class Links { kRefuse, kFollow };

// The file system as a DOS program sees it. Drives map to host directories;
// a path is "X:\..." on a mapped drive or a host path beginning with "/".
// Both "\" and "/" separate components.
class DosFs {
 public:
  // drives: letter (upper case) -> host directory.
  explicit DosFs(std::map<char, std::string> drives = {});
  virtual ~DosFs() = default;

  // Drives from HAULER_DRIVE_A .. HAULER_DRIVE_Z of the environment.
  static std::map<char, std::string> DrivesFromEnvironment();

  const std::map<char, std::string>& drives() const { return drives_; }

  // The host path of a DOS path. Every existing component is matched
  // case-insensitively (an exact match first); components that do not
  // exist keep the name as given. nullopt for an unmapped drive or a
  // relative path that cannot be placed. A look that fails for another
  // reason than absence (access denied, read error) throws IoError.
  std::optional<std::string> ToHost(std::string_view dosPath) const;

  // The DOS path of a host path: "X:\..." when it lies under a mapped
  // drive, else the host path unchanged.
  std::string ToDos(std::string_view hostPath) const;

  // Directory search: pattern is a path whose last component may hold
  // "*" and "?". Returns the matching entries in ascending order of their
  // upper-cased names. Directories, hidden and system entries are returned
  // only when the mask holds their bit; ordinary files always. "." and ".."
  // come first when the mask admits directories and the directory is not a
  // drive's root. A missing directory gives no entries; a directory that
  // cannot be read, or an entry whose status cannot be had, throws IoError
  // (5 access denied, 100 read error), so that a failing search never
  // passes for one that found nothing. A name without "*" or "?" is
  // looked up without listing the directory.
  virtual std::vector<DirEntry> Search(std::string_view pattern,
                                       std::uint8_t attrMask) const;

  // First entry of Search, if any.
  std::optional<DirEntry> FindFirst(std::string_view pattern,
                                    std::uint8_t attrMask) const;

  // An ordinary file (found with mask archive) of that name exists.
  bool FileExists(std::string_view path) const;
  // The host path of each of names (plain file names) that exists in the
  // directory dir, matched as ToHost matches a name (the exact one first,
  // else the smallest in another case); nullopt for a name that does not
  // exist. The directory is looked at once for them all. A look that fails
  // for another reason than absence throws IoError.
  std::vector<std::optional<std::string>> ExistingIn(
      std::string_view dir, const std::vector<std::string>& names) const;

  // Attributes of one entry, nullopt when it does not exist.
  std::optional<std::uint8_t> Attributes(std::string_view path) const;

  // DOS text file: lines end at LF, CR LF or a lone CR; Ctrl-Z ends the
  // text; a line longer than limit is cut and its rest skipped. A missing
  // file throws IoError (2); a read failure IoError (100).
  virtual std::vector<std::string> ReadLines(std::string_view path,
                                             std::size_t limit = 255) const;

  // The whole file as bytes (help file). nullopt when it does not exist.
  // Its attributes into *attributes when asked for.
  std::optional<std::string> ReadBytes(
      std::string_view path, std::uint8_t* attributes = nullptr) const;

  // Create a temporary new: a file left at its name is removed first (a
  // symbolic link there is refused, never followed), and the file is
  // created exclusively. Failures throw IoError.
  TextWriter Create(std::string_view path) const;
  // Open for appending (created when missing): each flush of the writer is
  // one write at the end of the file as it is then; new text overwrites a
  // Ctrl-Z in the last 128 bytes, and a last line without its line end is
  // ended first. The writer holds the file's own lock (flock) until it is
  // closed, so that appends of other programs wait and never see one half
  // done; past a few seconds that is an IoError. A caller that reads the
  // file to rewrite it holds a lock of platform/file_lock.h as well.
  // Failures throw IoError.
  TextWriter Append(std::string_view path, Links links = Links::kRefuse) const;

  // Delete a file; failure (missing, directory, ...) throws IoError.
  virtual void Delete(std::string_view path) const;

  // Rename from over to in one step (to may exist). Throws IoError.
  virtual void Rename(std::string_view from, std::string_view to) const;

  // Current drive and directory: "X:\DIR" when the working directory lies
  // under a mapped drive, else the host path.
  std::string CurrentDir() const;

  // Current directory of a drive: the working directory when it lies on
  // that drive, else the directory last made current there (when it still
  // exists), else the drive's root "X:\".
  std::string CurrentDirOf(char drive) const;

  // Change the working directory (and with it the current drive).
  // Throws IoError (3) when the directory does not exist.
  void ChangeDir(std::string_view dosPath) const;

  // Every look at the host (a status query, a listing, opening or reading
  // a file to read it) first calls hook; a non-zero return fails that look
  // with it as errno. For tests.
  void SetLookHook(LookHook hook) const { looks_->SetHook(std::move(hook)); }

 private:
  friend class PieceReader;  // its opens and reads pass the look hook
  // The looks at the host and the index of directory names (shared by
  // copies of this object).
  std::shared_ptr<DirIndex> looks_ = std::make_shared<DirIndex>();
  std::map<char, std::string> drives_;
  // Host directory last made current on each drive, as DOS keeps a current
  // directory per drive.
  mutable std::map<char, std::string> driveDirs_;
};

// A text file open for writing. Lines are written with CR LF. The text is
// gathered and handed to the system in large writes; Close() writes the
// rest, syncs the file to disk and closes it. A write or close failure
// throws IoError (101). Abandoned (destroyed while open), it writes what
// it holds quietly, except after a simulated power cut (platform/fault.h).
class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(int fd, std::string dosPath);
  TextWriter(TextWriter&& other) noexcept;
  TextWriter& operator=(TextWriter&& other) noexcept;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();

  bool is_open() const { return fd_ >= 0; }
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});
  void Close();

 private:
  void Flush();
  void Drop() noexcept;
  int fd_ = -1;
  std::string path_;
  std::string buffer_;
};

// A log on the host that only ever grows (the screen log): each Append
// opens the file (created when missing), adds the text at its end and
// closes it again. Nothing is synced and nothing is rewritten: the log
// shows the reader what happened, and a snapshot is not worth a flush to
// disk.
// It passes the fault point as an append; a simulated power cut ends the
// run there as everywhere else.
class LogAppender {
 public:
  LogAppender() = default;
  // hostPath: a host path, relative ones from the working directory.
  explicit LogAppender(std::string hostPath) : path_(std::move(hostPath)) {}

  bool enabled() const { return !path_.empty(); }

  // Add text at the end of the file. False when it cannot be opened or
  // written; a log never ends a run, so nothing is thrown.
  bool Append(std::string_view text) const;

 private:
  std::string path_;
};

// Write lines to the temporary sibling temp, sync it, rename it over
// target in one step (see platform/atomic_file.h).
void ReplaceFile(const DosFs& fs, std::string_view target,
                 std::string_view temp, const std::vector<std::string>& lines);

// True when path names an existing directory (any case, with or without
// the trailing backslash). Roots of mapped drives and "/" count.
bool DirExists(const DosFs& fs, std::string_view path);

// Create path empty unless an ordinary file of that name exists.
void EnsureFileExists(const DosFs& fs, std::string_view path);

// DOS pattern match ("*", "?", "*.*" matches every name), case-insensitive.
bool MatchDosPattern(std::string_view pattern, std::string_view name);

}  // namespace hauler
