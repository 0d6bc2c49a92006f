// SPDX-License-Identifier: GPL-2.0-or-later
// The remote directory list <CALL>.DIR.
#include "catalogue/dirlist.h"

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/piece_reader.h"
#include "profiles/station_files.h"
#include "util/text.h"

namespace hauler {

namespace {

// The hash of a text, eight characters a step, so that the hashes of all
// prefixes of a candidate cost one pass over it and one step more each.
constexpr std::uint64_t kHashSeed = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kHashStep = 0xD6E8FEB86659FD93ull;

std::uint64_t Step(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * kHashStep;
  return h ^ (h >> 32);
}

// n <= 8 characters from p as one word, the rest zero.
std::uint64_t Word(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}

// The hash well mixed (the finaliser of splitmix64), so that the slot can
// come from the high bits and the tag from the low ones.
std::uint64_t Mixed(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

// The hashes of the prefixes of one text, asked for by growing length.
class PrefixHashes {
 public:
  explicit PrefixHashes(std::string_view text) : text_(text) {}
  // The hash of the first k characters (k <= the text's size, and no
  // smaller than the k asked for before).
  std::uint64_t Of(std::size_t k) {
    while (done_ + 8 <= k) {
      h_ = Step(h_, Word(text_.data() + done_, 8));
      done_ += 8;
    }
    const std::size_t rest = k - done_;
    // Within the text a whole word can be read and cut.
    std::uint64_t tail = 0;
    if (rest != 0 && done_ + 8 <= text_.size())
      tail = Word(text_.data() + done_, 8) & (~0ull >> (64 - 8 * rest));
    else if (rest != 0)
      tail = Word(text_.data() + done_, rest);
    return Mixed(Step(h_, tail) + k);
  }

 private:
  std::string_view text_;
  std::uint64_t h_ = kHashSeed;
  std::size_t done_ = 0;
};

std::uint64_t HashOf(std::string_view text) {
  return PrefixHashes(text).Of(text.size());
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
  // Read into one buffer of the file's size: the stored texts are views
  // into it.
  PieceReader in(fs_, path_);
  if (!in.is_open())
    throw IoError(kDosFileNotFound, path_, "cannot open " + path_);
  if (in.size() > UINT32_MAX)
    throw IoError(kDosReadError, path_, "too large: " + path_);
  in.ReadRest(file_);
  if (file_.size() > UINT32_MAX)
    throw IoError(kDosReadError, path_, "too large: " + path_);
  // Room for every line at half load, so that reading grows nothing.
  const std::size_t lines =
      std::size_t(std::count(file_.begin(), file_.end(), '\n') +
                  std::count(file_.begin(), file_.end(), '\r'));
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
    __builtin_prefetch(&slots_[SlotOf(hash, slots_.size())]);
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

// The hashes are mixed: the slot comes from the high bits, the tag from
// the low ones.
std::array<std::uint8_t, 3> TagOf(std::uint64_t hash) {
  return {static_cast<std::uint8_t>(hash), static_cast<std::uint8_t>(hash >> 8),
          static_cast<std::uint8_t>(hash >> 16)};
}

}  // namespace

bool DirListIndex::Holds(std::string_view text, std::uint64_t hash) const {
  if (slots_.empty()) return false;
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
  const auto tag = TagOf(hash);
  Slot s;
  s.offset = static_cast<std::uint32_t>(offset);
  s.length = static_cast<std::uint8_t>(length);
  s.tag[0] = tag[0];
  s.tag[1] = tag[1];
  s.tag[2] = tag[2];
  Insert(s, hash);
  lengths_[length / 64] |= std::uint64_t(1) << (length % 64);
  ++count_;
}

bool DirListIndex::HoldsPrefixOf(std::string_view text,
                                 std::uint64_t* whole) const {
  PrefixHashes hashes(text);
  const std::size_t n = text.size();
  // The lengths of stored texts, shortest first, as far as the text goes.
  if (count_ != 0)
    for (std::size_t w = 0; w < lengths_.size() && w * 64 <= n; ++w)
      for (std::uint64_t bits = lengths_[w]; bits != 0; bits &= bits - 1) {
        const std::size_t k = w * 64 + std::size_t(std::countr_zero(bits));
        if (k > n) break;
        if (Holds(text.substr(0, k), hashes.Of(k))) return true;
      }
  if (whole) *whole = hashes.Of(n);
  return false;
}

bool DirListIndex::IsKnownEntry(std::string_view candidate) const {
  return candidate.size() >= 2 && HoldsPrefixOf(candidate.substr(1), nullptr);
}

void DirListIndex::Prefetch(std::string_view dir,
                            std::string_view entry) const {
  if (count_ == 0) return;
  guess_.assign(dir.substr(0, kMaxText));
  guess_.append(entry.substr(0, kMaxText - guess_.size()));
  PrefixHashes hashes(guess_);
  const std::size_t n = guess_.size();
  for (std::size_t w = 0; w < lengths_.size() && w * 64 <= n; ++w)
    for (std::uint64_t bits = lengths_[w]; bits != 0; bits &= bits - 1) {
      const std::size_t k = w * 64 + std::size_t(std::countr_zero(bits));
      if (k > n) return;
      __builtin_prefetch(&slots_[SlotOf(hashes.Of(k), slots_.size())]);
    }
}

bool DirListIndex::KnowsOrAppends(std::string_view candidate) {
  if (candidate.size() < 2 || candidate.size() > kMaxText) {
    if (IsKnownEntry(candidate)) return true;
    AppendEntry(candidate);
    return false;
  }
  // IsKnownEntry and AppendEntry in one: the hash of the whole text, which
  // the lookup computes on its way, is the one the new entry is stored
  // under.
  std::uint64_t h = 0;
  if (HoldsPrefixOf(candidate.substr(1), &h)) return true;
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
