// The remote directory list <CALL>.DIR: one entry a line, column 1 the mark
// (blank new, "+" seen), then the remote directory and the entry text.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/context.h"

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
// stored texts (each line from its second character) are held in memory
// and looked up through the candidate's prefixes. Appends go to the file
// at once, one write a line, so the file on disk after every append is
// what appending by opening and closing it would leave.
class DirListIndex {
 public:
  // Reads the DirList at path when it exists.
  DirListIndex(const DosFs& fs, std::string path);
  ~DirListIndex();
  DirListIndex(const DirListIndex&) = delete;
  DirListIndex& operator=(const DirListIndex&) = delete;

  const std::string& path() const { return path_; }
  std::size_t size() const { return count_; }

  // A stored text is a prefix of the candidate's text (both taken from
  // the second character on). Stored lines of fewer than two characters
  // never match.
  bool Knows(std::string_view candidate) const;
  // Take a line into the index without writing it.
  void Remember(std::string_view line);
  // Write line and CR LF at the end of the file, then remember it.
  void Append(std::string_view line);
  // Close the file after the appends, flushed to disk. Throws IoError.
  void Close();

 private:
  // One stored text: its hash, and where it lies in the arena.
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;  // 0: a free slot
  };
  bool Holds(std::string_view text, std::uint64_t hash) const;
  void Insert(Slot slot);
  void Grow();

  const DosFs& fs_;
  std::string path_;
  std::string arena_;         // the stored texts, one after the other
  std::vector<Slot> slots_;   // open addressing, a power of two long
  std::size_t count_ = 0;     // stored texts
  std::bitset<256> lengths_;  // lengths of the stored texts
  int fd_ = -1;               // append handle, opened at the first append
};

// Whether the candidate line (mark plus text) counts as already listed.
bool IsKnownEntry(const DirListIndex& list, std::string_view candidate);
// Append the candidate line to the DirList (which must exist).
void AppendEntry(DirListIndex& list, std::string_view candidate);

}  // namespace hauler
