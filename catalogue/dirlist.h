// SPDX-License-Identifier: GPL-2.0-or-later
// The remote directory list <CALL>.DIR: one entry a line, column 1 the mark
// (blank new, "+" seen), then the remote directory and the entry text.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/context.h"
#include "util/text_lines.h"

namespace hauler {

// HAULERDIR + call + ".DIR".
std::string DirListPath(const Context& ctx, std::string_view call);

// Sets ctx.newFiles: true when a line of the station's DirList starts with
// a blank.
void CheckNewEntries(Context& ctx);

// The size in an entry text: the word after the first one, as a number
// (0 when it is none).
std::int32_t ListingSize(std::string_view text);
// Remote directory and file name of a DirList line: from column 2 up to
// the first blank.
std::string EntryPath(std::string_view line);
// ListingSize of a DirList line without its mark.
std::int32_t EntrySize(std::string_view line);

// One DirList, read once, for the known-entry test of one capture: the
// stored texts (each line from its second character) are looked up
// through the candidate's prefixes in a hash table of views into the
// file's own bytes, held in one buffer. Appends are kept in memory and written
// at the end in one append (Close), so an interrupted capture leaves the list
// as it was.
class DirListIndex {
 public:
  // Reads the DirList at path when it exists.
  DirListIndex(const DosFs& fs, std::string path);
  DirListIndex(const DirListIndex&) = delete;
  DirListIndex& operator=(const DirListIndex&) = delete;

  const std::string& path() const { return path_; }
  std::size_t size() const { return count_; }

  // A stored text is a prefix of the candidate's text (both taken from
  // the second character on). Stored lines of fewer than two characters
  // never match.
  bool IsKnownEntry(std::string_view candidate) const;
  // IsKnownEntry(candidate); when it is not known, AppendEntry(candidate)
  // as well.
  bool KnowsOrAppends(std::string_view candidate);
  // Fetch ahead the slots that IsKnownEntry would probe for a candidate whose
  // text (from its second character) begins with dir followed by entry;
  // a guess that turns out wrong costs only the fetch.
  void Prefetch(std::string_view dir, std::string_view entry) const;
  // Room for this many bytes of appended lines: space that is never
  // written to costs no memory, and the appends then copy nothing.
  void ReserveAppends(std::size_t bytes);
  // Take line as an entry to be appended; it is known from now on.
  void AppendEntry(std::string_view line);
  // Write the lines appended since the last Close, each with CR LF, at
  // the end of the file in one append through the file layer, flushed to
  // disk. Throws IoError.
  void Close();

 private:
  // One stored text: where it lies (the file's bytes, then the appended
  // lines), its length and the top bits of its hash. Length 0: free.
  struct Slot {
    std::uint32_t offset = 0;
    std::uint8_t length = 0;
    std::uint8_t tag[3] = {0, 0, 0};
  };
  std::string_view Text(const Slot& s) const;
  bool Holds(std::string_view text, std::uint64_t hash) const;
  // Holds(a prefix of text) for a prefix of a length some stored text
  // has; the hash of the whole text into *whole when asked.
  bool HoldsPrefixOf(std::string_view text, std::uint64_t* whole) const;
  void Remember(std::size_t offset, std::size_t length, std::uint64_t hash);
  void Insert(Slot slot, std::uint64_t hash);
  void Grow(std::size_t slots);

  const DosFs& fs_;
  std::string path_;
  std::string file_;         // the DirList's bytes as read
  std::string appended_;     // the appended lines, each with CR LF
  std::size_t written_ = 0;  // how much of them Close has written
  std::vector<Slot> slots_;  // open addressing, a power of two long
  std::size_t count_ = 0;    // stored texts
  // Lengths of the stored texts, a bit each (bit k of word k / 64).
  std::array<std::uint64_t, 4> lengths_{};
  mutable std::string guess_;  // Prefetch's text
};

}  // namespace hauler
