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

// Calls f(line) for every line of DOS text bytes, split as
// DosFs::ReadLines splits a file: lines end at LF, CR LF or a lone CR,
// Ctrl-Z ends the text, a line longer than limit is cut. The views point
// into data.
template <typename F>
void ForEachTextLine(std::string_view data, std::size_t limit, F&& f) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\x1A') {
      data = data.substr(0, i);
      break;
    }
    if (c != '\r' && c != '\n') continue;
    f(data.substr(start, std::min(i - start, limit)));
    if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < data.size())
    f(data.substr(start, std::min(data.size() - start, limit)));
}

// ForEachTextLine over text that comes in pieces: the same lines, however
// the text is cut. A line that spans pieces is gathered here (as far as
// the limit keeps it); every other line is a view into its piece.
class TextLineSplitter {
 public:
  explicit TextLineSplitter(std::size_t limit) : limit_(limit) {}

  // Calls f(line) for every line that ends in piece. The views hold until
  // the next call.
  template <typename F>
  void Feed(std::string_view piece, F&& f);
  // Calls f for a last line that has no line end.
  template <typename F>
  void Finish(F&& f) {
    if (!open_) return;
    open_ = false;
    f(std::string_view(begun_));
    begun_.clear();
  }

 private:
  void Keep(std::string_view part) {
    if (begun_.size() < limit_)
      begun_.append(part.substr(0, limit_ - begun_.size()));
  }

  std::size_t limit_;
  std::string begun_;     // a line begun in an earlier piece, cut at limit_
  bool open_ = false;     // such a line exists (limit_ may keep nothing)
  bool afterCr_ = false;  // the last piece ended in CR: an LF next is its
  bool ended_ = false;    // a Ctrl-Z ended the text
};

template <typename F>
void TextLineSplitter::Feed(std::string_view piece, F&& f) {
  if (ended_ || piece.empty()) return;
  std::size_t i = afterCr_ && piece[0] == '\n' ? 1 : 0;
  afterCr_ = false;
  std::size_t start = i;
  for (; i < piece.size(); ++i) {
    const char c = piece[i];
    if (c != '\r' && c != '\n' && c != '\x1A') continue;
    if (c == '\x1A') {
      ended_ = true;
      piece = piece.substr(0, i);
      break;
    }
    const std::string_view line = piece.substr(start, i - start);
    if (open_) {
      Keep(line);
      Finish(f);
    } else {
      f(line.substr(0, limit_));
    }
    if (c == '\r') {
      if (i + 1 == piece.size())
        afterCr_ = true;
      else if (piece[i + 1] == '\n')
        ++i;
    }
    start = i + 1;
  }
  if (start < piece.size()) {
    open_ = true;
    Keep(piece.substr(start));
  }
  if (ended_) Finish(f);
}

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
