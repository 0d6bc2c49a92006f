// SPDX-License-Identifier: GPL-2.0-or-later
// System messages for the operator in REMDIR, and new remote directories.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/context.h"
#include "profiles/station_files.h"
#include "util/version.h"

namespace hauler {

namespace detail {

// ">>> de HAULER " and the version, padded with blanks to 14 characters,
// then "(Systeem Melding)".
constexpr auto MessageHeaderBytes() {
  constexpr std::string_view head = ">>> de HAULER ";
  constexpr std::string_view tail = "(Systeem Melding)";
  constexpr std::string_view version = kVersion;
  constexpr std::size_t kField = 14;
  static_assert(version.size() <= kField);
  std::array<char, head.size() + kField + tail.size()> out{};
  std::size_t at = 0;
  for (char c : head) out[at++] = c;
  for (char c : version) out[at++] = c;
  while (at < head.size() + kField) out[at++] = ' ';
  for (char c : tail) out[at++] = c;
  return out;
}

inline constexpr auto kMessageHeaderBytes = MessageHeaderBytes();

}  // namespace detail

// First line of every system message file.
inline constexpr std::string_view kMessageHeader{
    detail::kMessageHeaderBytes.data(), detail::kMessageHeaderBytes.size()};

// base = directory + addressee call, without extension. Writes the header,
// an empty line and the text with every "*" as a line break, without a
// final line break. When all thousand numbered names of the addressee are
// taken nothing is written.
void SendSystemMessage(Context& ctx, std::string_view text,
                       std::string_view base);

// base + "." + the lowest free three-digit number; empty when all
// thousand names exist.
std::string NextFreeNumberedName(const DosFs& fs, std::string_view base);

// The first count free numbered names of base, lowest first; fewer when
// fewer are free.
std::vector<std::string> FreeNumberedNames(const DosFs& fs,
                                           std::string_view base,
                                           std::size_t count);

// The system messages of one step of a station's turn (the capture's, the
// queue conversion's), filed at most once per cause whatever interrupts
// the step. A message goes out before the state that records its cause
// (the profile, the DirList, the queue, the message list) is written, so
// that none is lost; a rerun of an interrupted step makes the same
// messages again. Before the first of them is filed, the intent record
// <CALL>.MS! in HAULERDIR is written: for each message the number it
// takes and the CRC-32 of its bytes. A rerun files a message again only
// when the record does not name it or its name does not hold exactly its
// bytes. Once the step has written its state, Settle() removes the
// record. A step without messages writes nothing and looks for a record
// once, in Settle().
class MessageBatch {
 public:
  MessageBatch(Context& ctx, const StationFiles& files);
  MessageBatch(const MessageBatch&) = delete;
  MessageBatch& operator=(const MessageBatch&) = delete;

  // A message for base (directory and addressee call), as
  // SendSystemMessage takes it; its index. Before Reserve().
  std::size_t Add(std::string_view text, std::string_view base);

  // Names every message: one that the record of an interrupted run shows
  // filed keeps its name, the others take the lowest free numbers. When
  // any is left to file, the record is written (completely, synced,
  // renamed into place) before Reserve returns.
  void Reserve();

  // Files message i under its name, unless it stands there already. A
  // name taken meanwhile by someone else gives the next free one.
  void File(std::size_t i);
  void FileAll();

  // The step's state is written: the record goes, and its removal is
  // made durable, so that it can never pass for a later step's.
  void Settle();

 private:
  struct Message {
    std::string base, body, crc;
    std::string name;    // empty: no free number left
    bool filed = false;  // by this run or the interrupted one
  };
  struct Filed {  // a line of the record an interrupted run left
    std::string crc, name;
    bool matched = false;
  };
  void ReadRecord();

  Context& ctx_;
  std::string record_, recordTemp_;
  std::vector<Message> messages_;
  std::vector<Filed> left_;
  bool reserved_ = false;
  bool looked_ = false;  // whether a record stands is known
  bool stands_ = false;
};

// Adds dirName (sysop: "#" + dirName) as the last line of every list
// section of the profile, before its closing separator, up to the first
// section with a line that begins with it, and tells the addressee in a
// system message for every line added. A line counts as beginning with it
// when the line, or "#" followed by the line, begins with it or with it
// written with a backslash before the name ("\" + dirName, sysop
// "#\" + dirName); both are compared on their first 80 characters. A
// name that the profile loader would read as a separator, and (without
// sysop) one that begins with "!", is ignored.
void CheckNewDirectory(Context& ctx, bool sysop, std::string_view profileDir,
                       std::string_view messageDir, std::string_view dirName,
                       std::string_view addressee, std::string_view call);

// The new profile that the directory check of a capture writes: complete
// and synced under its temporary name <CALL>.$, it takes the profile's
// name with Take(), once the messages about it are filed. Dropped
// untaken (a message that could not be filed), it removes the copy, and
// the profile stays as it was.
class ProfileCopy {
 public:
  ProfileCopy() = default;
  ProfileCopy(const DosFs& fs, std::string copy, std::string profile);
  ProfileCopy(ProfileCopy&& other) noexcept;
  ProfileCopy& operator=(ProfileCopy&&) = delete;
  ~ProfileCopy();

  bool pending() const { return fs_ != nullptr; }
  void Take();

 private:
  const DosFs* fs_ = nullptr;
  std::string copy_, profile_;
};

// The directory check of one capture: every name in the order given, each
// checked as CheckNewDirectory checks it against the profile as the names
// before it left it. The profile is read once. When lines were added, the
// complete new profile is written to its temporary sibling <CALL>.$ and
// synced, and a message for every line added joins batch; the caller
// files them and only then lets the copy take the profile's name: a copy
// that cannot be written sends nothing, and a message that cannot be
// written leaves the profile as it was (a rerun makes the message again,
// and the batch's record keeps it from going out twice). A profile that
// gains nothing is not rewritten (the copy returned is not pending).
ProfileCopy AddNewDirectories(Context& ctx, bool sysop,
                              std::string_view profileDir,
                              std::string_view messageDir,
                              const std::vector<std::string>& dirNames,
                              std::string_view addressee, std::string_view call,
                              MessageBatch& batch);

// AddNewDirectories with a batch of its own, filed and settled.
void CheckNewDirectories(Context& ctx, bool sysop, std::string_view profileDir,
                         std::string_view messageDir,
                         const std::vector<std::string>& dirNames,
                         std::string_view addressee, std::string_view call);

}  // namespace hauler
