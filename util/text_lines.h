// SPDX-License-Identifier: GPL-2.0-or-later
// DOS text split into lines, the one rule for every reader of a text file
// (DosFs::ReadLines, the DirList index, the capture's piece-wise read).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace hauler {

// Calls f(line) for every line of DOS text bytes: lines end at LF, CR LF
// or a lone CR, Ctrl-Z ends the text, a line longer than limit is cut.
// The views point into data.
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

}  // namespace hauler
