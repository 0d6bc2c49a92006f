// SPDX-License-Identifier: GPL-2.0-or-later
// The help viewer: prints one item's text from the help file HAULER.HLP, a
// file of 256-byte records, each a length byte and up to 255 characters.
//
// A record ":n" starts the part of menu level n, ";n" the text of item n;
// a text line ending in "@" is printed without that "@" and without a line
// break. An item text runs on across a level marker until the next item
// marker, so every level part begins with an item marker.
#include <optional>
#include <string>
#include <string_view>

#include "platform/dosfs.h"
#include "ui/menu.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

namespace {

constexpr std::size_t kRecord = 256;

// A marker's number: optional leading blanks, an optional sign, one or more
// digits and nothing else, within 16 bits.
std::optional<int> MarkerNumber(std::string_view s) {
  return ReadNumber(s, kDecimal16);
}

}  // namespace

bool ShowHelp(Console& con, int level, int item) {
  Screen& s = con.screen;
  // con.helpFile is a host path: the file layer without drives finds it,
  // each component matched regardless of letter case.
  const DosFs hostFiles;
  std::optional<std::string> data;
  if (!con.helpFile.empty()) data = hostFiles.ReadBytes(con.helpFile);
  if (!data) {
    s.WriteLn();
    s.WriteLn();
    s.WriteLn("                ====== HAULER.HLP niet Gevonden! ========");
    OkButton(con, 37, 10);
    return false;
  }
  if (data->size() % kRecord != 0)
    throw IoError(kDosReadError, con.helpFile,
                  "help file is not a whole number of records");

  bool levelOn = false, itemOn = false;
  for (std::size_t at = 0; at < data->size(); at += kRecord) {
    std::size_t n = static_cast<unsigned char>((*data)[at]);
    std::string_view line(data->data() + at + 1, n);
    std::optional<int> number;
    if (!line.empty()) number = MarkerNumber(line.substr(1));
    const bool levelMark = number && line[0] == ':';
    const bool itemMark = number && line[0] == ';';
    if (levelMark) levelOn = false;
    if (itemMark) itemOn = false;
    if (levelOn && itemOn) {
      if (!line.empty() && line.back() == '@')
        s.Write(line.substr(0, line.size() - 1));
      else
        s.WriteLn(line);
    }
    if (levelMark && *number == level) levelOn = true;
    if (itemMark && *number == item) itemOn = true;
  }
  return true;
}

}  // namespace hauler
