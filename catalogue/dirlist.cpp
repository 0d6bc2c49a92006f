// The remote directory list <CALL>.DIR.
#include "catalogue/dirlist.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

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

// Slot of a hash in a table of 2^k slots: the high bits of a multiplied
// hash, so that texts alike in their last characters spread as well.
std::size_t SlotOf(std::uint64_t hash, std::size_t slots) {
  return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >>
                                  (64 - std::countr_zero(slots)));
}

[[noreturn]] void WriteFailed(const std::string& path, int err) {
  throw IoError(kDosWriteError, path,
                "cannot write " + path + ": " + std::strerror(err));
}

}  // namespace

std::string DirListPath(const Context& ctx, std::string_view call) {
  return ctx.home.haulerDir + std::string(call) + ".DIR";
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
  for (const auto& line : fs_.ReadLines(path_)) Remember(line);
}

DirListIndex::~DirListIndex() {
  if (fd_ >= 0) ::close(fd_);
}

bool DirListIndex::Holds(std::string_view text, std::uint64_t hash) const {
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = SlotOf(hash, slots_.size());; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.length == 0) return false;
    if (s.hash == hash && s.length == text.size() &&
        arena_.compare(s.offset, s.length, text) == 0)
      return true;
  }
}

void DirListIndex::Insert(Slot slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = SlotOf(slot.hash, slots_.size());
  while (slots_[i].length != 0) i = (i + 1) & mask;
  slots_[i] = slot;
}

void DirListIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  for (const Slot& s : old)
    if (s.length != 0) Insert(s);
}

bool DirListIndex::Knows(std::string_view candidate) const {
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

void DirListIndex::Remember(std::string_view line) {
  // A line of one character or an empty one is no entry: it matches
  // nothing (else it would make every later file of the station known).
  if (line.size() < 2) return;
  std::string_view text = line.substr(0, kMaxText).substr(1);
  const std::uint64_t hash = HashOf(text);
  if (Holds(text, hash)) return;
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  Insert(Slot{hash, static_cast<std::uint32_t>(arena_.size()),
              static_cast<std::uint32_t>(text.size())});
  arena_.append(text);
  lengths_[text.size()] = true;
  ++count_;
}

void DirListIndex::Append(std::string_view line) {
  if (fd_ < 0) {
    // The first append goes through the file system's own append, which
    // refuses a read-only list and lets new text overwrite a final Ctrl-Z;
    // the list then stays open for the rest of the capture.
    fs_.Append(path_).Close();
    auto host = fs_.ToHost(path_);
    if (!host) throw IoError(kDosPathNotFound, path_, "no such path " + path_);
    fd_ = ::open(host->c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0) WriteFailed(path_, errno);
  }
  std::string bytes(line);
  bytes += "\r\n";
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      WriteFailed(path_, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  Remember(line);
}

void DirListIndex::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  int err = 0;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) WriteFailed(path_, err);
}

bool IsKnownEntry(const DirListIndex& list, std::string_view candidate) {
  return list.Knows(candidate);
}

void AppendEntry(DirListIndex& list, std::string_view candidate) {
  list.Append(candidate);
}

}  // namespace hauler
