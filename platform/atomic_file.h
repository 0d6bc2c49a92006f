// SPDX-License-Identifier: GPL-2.0-or-later
// The one way HAULER gives a file new content: the text goes to a
// temporary sibling, which is written completely, synced, and only then
// renamed to the real name, so that the real name always holds either the
// old or the complete new content.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"

namespace hauler {

class AtomicFile {
 public:
  AtomicFile() = default;
  // Creates (truncates) temp, the temporary sibling of target.
  AtomicFile(const DosFs& fs, std::string target, std::string temp);
  // The same, but temp is made only when it is needed: at Open(), when
  // the text held reaches the size of a write, or at the commit. A writer
  // abandoned before has touched nothing.
  struct Later {};
  AtomicFile(const DosFs& fs, std::string target, std::string temp, Later);
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // An abandoned writer (never committed) removes its temporary.
  ~AtomicFile();

  bool is_open() const { return fs_ != nullptr; }
  const std::string& target() const { return target_; }
  const std::string& temp() const { return temp_; }

  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});
  // Makes the temporary now (when it was made later) with the text so
  // far: before a step that must not happen unless it can be made.
  void Open();

  // Sync the temporary and rename it over the target in one step, then
  // sync the directory. Throws IoError.
  void Commit();

  // The same for a name that must not exist yet: the rename cannot
  // overwrite. False (and the temporary removed) when the target exists.
  bool CommitNew();

  // Close and remove the temporary; nothing after a simulated power cut.
  void Abandon() noexcept;

 private:
  void Finish();
  const DosFs* fs_ = nullptr;
  std::string target_;
  std::string temp_;
  TextWriter out_;
  bool made_ = false;    // the temporary exists
  std::string pending_;  // the text written before it was made
};

// Rename from to the new name to; never replaces an existing to. False
// when to exists. Other failures throw IoError.
bool RenameNoReplace(const DosFs& fs, std::string_view from,
                     std::string_view to);

// Remove a temporary left at path by a run that ended before its rename:
// only a regular file, never through a link. For a holder of the lock that
// every writer of that temporary holds. Deleting passes the fault point.
void RemoveLeftover(const DosFs& fs, std::string_view path);
// RemoveLeftover for each of paths; the names of one directory are looked
// up together, so that a directory costs one look however many
// temporaries it may hold.
void RemoveLeftovers(const DosFs& fs, const std::vector<std::string>& paths);

// Make a finished rename or delete in path's directory durable.
void SyncDirectoryOf(const DosFs& fs, std::string_view path);

}  // namespace hauler
