// SPDX-License-Identifier: GPL-2.0-or-later
// The remote directory list <CALL>.DIR.
#include "catalogue/dirlist.h"

#include <array>
#include <bit>
#include <climits>
#include <cstdint>

#include "profiles/station_files.h"
#include "util/text.h"

namespace hauler {

namespace {

// Polynomial hash of a text, extended one character at a time, so that the
// hashes of all prefixes of a candidate cost one pass over it.
constexpr std::uint64_t kHashSeed = 14695981039346656037ull;
constexpr std::uint64_t kHashStep = 1099511628211ull;

std::uint64_t Extend(std::uint64_t h, char c) {
  return h * kHashStep + (static_cast<std::uint8_t>(c) + 1u);
}

std::uint64_t HashOf(std::string_view text) {
  std::uint64_t h = kHashSeed;
  for (char c : text) h = Extend(h, c);
  return h;
}

// The hash well mixed (the finaliser of splitmix64): the polynomial hash
// of texts alike but in their last characters differs in its low bits
// only. The slot comes from the high bits, the tag from the low ones.
std::uint64_t Mixed(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

std::size_t SlotOf(std::uint64_t mixed, std::size_t slots) {
  return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(slots)));
}

}  // namespace

std::string DirListPath(const Context& ctx, std::string_view call) {
  return StationFiles(ctx.home, call).dirList;
}

void CheckNewEntries(Context& ctx) {
  ctx.newFiles = false;
  const std::string path = DirListPath(ctx, ctx.profile.call);
  if (!ctx.fs.FileExists(path)) return;
  for (const auto& line : ctx.fs.ReadLines(path))
    if (!line.empty() && line[0] == ' ') ctx.newFiles = true;
}

std::int32_t ListingSize(std::string_view text) {
  std::size_t i = text.find(' ');
  if (i == std::string_view::npos) return 0;  // only the first word
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = text.find(' ', i);
  if (end == std::string_view::npos) end = text.size();
  std::string_view word = text.substr(i, end - i);
  if (word.empty()) return 0;
  return TextToNumber(word);
}

std::string EntryPath(std::string_view line) {
  if (line.size() < 2) return {};
  std::string_view rest = line.substr(1);
  return StripSpaces(rest.substr(0, rest.find(' ')));
}

std::int32_t EntrySize(std::string_view line) {
  return line.size() < 2 ? 0 : ListingSize(line.substr(1));
}

// ---- the in-memory index ----

DirListIndex::DirListIndex(const DosFs& fs, std::string path)
    : fs_(fs), path_(std::move(path)) {
  if (!fs_.FileExists(path_)) return;
  auto bytes = fs_.ReadBytes(path_);
  if (!bytes) throw IoError(kDosFileNotFound, path_, "cannot open " + path_);
  if (bytes->size() > UINT32_MAX)
    throw IoError(kDosReadError, path_, "too large: " + path_);
  file_ = std::move(*bytes);
  // Room for every line at half load, so that reading grows nothing.
  std::size_t lines = 0;
  for (char c : file_) lines += c == '\n' || c == '\r';
  Grow(std::bit_ceil(std::max<std::size_t>(1024, (lines + 1) * 2)));
  // The lines go in in small batches, their slots fetched ahead: the
  // table is far larger than any cache, and each probe would otherwise
  // wait for memory in turn.
  struct Pending {
    std::string_view text;
    std::uint64_t hash;
  };
  constexpr std::size_t kBatch = 16;
  Pending batch[kBatch];
  std::size_t held = 0;
  auto take = [&] {
    for (std::size_t i = 0; i < held; ++i)
      if (!Holds(batch[i].text, batch[i].hash))
        Remember(std::size_t(batch[i].text.data() - file_.data()),
                 batch[i].text.size(), batch[i].hash);
    held = 0;
  };
  ForEachTextLine(file_, kMaxText, [&](std::string_view line) {
    // A line of one character or an empty one is no entry: it matches
    // nothing (else it would make every later file of the station known).
    if (line.size() < 2) return;
    const std::string_view text = line.substr(1);
    const std::uint64_t hash = HashOf(text);
    __builtin_prefetch(&slots_[SlotOf(Mixed(hash), slots_.size())]);
    batch[held++] = {text, hash};
    if (held == kBatch) take();
  });
  take();
}

std::string_view DirListIndex::Text(const Slot& s) const {
  const std::string_view file = file_;
  if (s.offset < file.size()) return file.substr(s.offset, s.length);
  return std::string_view(appended_).substr(s.offset - file.size(), s.length);
}

namespace {

std::array<std::uint8_t, 3> TagOf(std::uint64_t mixed) {
  return {static_cast<std::uint8_t>(mixed),
          static_cast<std::uint8_t>(mixed >> 8),
          static_cast<std::uint8_t>(mixed >> 16)};
}

}  // namespace

bool DirListIndex::Holds(std::string_view text, std::uint64_t hash) const {
  if (slots_.empty()) return false;
  hash = Mixed(hash);
  const auto tag = TagOf(hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = SlotOf(hash, slots_.size());; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.length == 0) return false;
    if (s.length == text.size() && s.tag[0] == tag[0] && s.tag[1] == tag[1] &&
        s.tag[2] == tag[2] && Text(s) == text)
      return true;
  }
}

void DirListIndex::Insert(Slot slot, std::uint64_t hash) {
  hash = Mixed(hash);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = SlotOf(hash, slots_.size());
  while (slots_[i].length != 0) i = (i + 1) & mask;
  slots_[i] = slot;
}

void DirListIndex::Grow(std::size_t slots) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(slots, Slot{});
  for (const Slot& s : old)
    if (s.length != 0) Insert(s, HashOf(Text(s)));
}

void DirListIndex::Remember(std::size_t offset, std::size_t length,
                            std::uint64_t hash) {
  if ((count_ + 1) * 2 > slots_.size())
    Grow(slots_.empty() ? 1024 : slots_.size() * 2);
  const auto tag = TagOf(Mixed(hash));
  Slot s;
  s.offset = static_cast<std::uint32_t>(offset);
  s.length = static_cast<std::uint8_t>(length);
  s.tag[0] = tag[0];
  s.tag[1] = tag[1];
  s.tag[2] = tag[2];
  Insert(s, hash);
  lengths_[length] = true;
  ++count_;
}

bool DirListIndex::IsKnownEntry(std::string_view candidate) const {
  if (candidate.size() < 2 || count_ == 0) return false;
  std::string_view text = candidate.substr(1);
  std::uint64_t h = kHashSeed;
  for (std::size_t k = 1; k <= text.size(); ++k) {
    h = Extend(h, text[k - 1]);
    if (k < lengths_.size() && lengths_[k] && Holds(text.substr(0, k), h))
      return true;
  }
  return false;
}

void DirListIndex::Prefetch(std::string_view dir,
                            std::string_view entry) const {
  if (count_ == 0) return;
  std::uint64_t h = kHashSeed;
  std::size_t k = 0;
  for (std::string_view part : {dir, entry})
    for (char c : part) {
      h = Extend(h, c);
      if (++k >= lengths_.size()) return;
      if (lengths_[k])
        __builtin_prefetch(&slots_[SlotOf(Mixed(h), slots_.size())]);
    }
}

bool DirListIndex::KnowsOrAppends(std::string_view candidate) {
  // IsKnownEntry and AppendEntry in one: the hash of the whole text, which the
  // lookup computes on its way, is the one the new entry is stored under.
  std::uint64_t h = kHashSeed;
  if (candidate.size() >= 2) {
    const std::string_view text = candidate.substr(1);
    for (std::size_t k = 1; k <= text.size(); ++k) {
      h = Extend(h, text[k - 1]);
      if (count_ != 0 && k < lengths_.size() && lengths_[k] &&
          Holds(text.substr(0, k), h))
        return true;
    }
  }
  if (candidate.size() < 2 || candidate.size() > kMaxText) {
    AppendEntry(candidate);
    return false;
  }
  const std::size_t at = file_.size() + appended_.size();
  if (at + candidate.size() + 2 > UINT32_MAX)
    throw IoError(kDosWriteError, path_, "too large: " + path_);
  appended_.append(candidate);
  appended_.append("\r\n");
  // No stored text equals it: one would have been found above.
  Remember(at + 1, candidate.size() - 1, h);
  return false;
}

void DirListIndex::ReserveAppends(std::size_t bytes) {
  appended_.reserve(bytes);
}

void DirListIndex::AppendEntry(std::string_view line) {
  const std::size_t at = file_.size() + appended_.size();
  if (at + line.size() + 2 > UINT32_MAX)
    throw IoError(kDosWriteError, path_, "too large: " + path_);
  appended_.append(line);
  appended_.append("\r\n");
  // The text as a later read of the file would store it.
  if (line.size() < 2) return;
  const std::string_view text = line.substr(0, kMaxText).substr(1);
  const std::uint64_t hash = HashOf(text);
  if (!Holds(text, hash)) Remember(at + 1, text.size(), hash);
}

void DirListIndex::Close() {
  if (written_ == appended_.size()) return;
  // The file layer's append refuses a read-only list, lets new text
  // overwrite a final Ctrl-Z and ends a last line that has no line end.
  TextWriter w = fs_.Append(path_);
  w.Write(std::string_view(appended_).substr(written_));
  w.Close();
  written_ = appended_.size();
}

}  // namespace hauler
