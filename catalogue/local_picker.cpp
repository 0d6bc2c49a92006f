// SPDX-License-Identifier: GPL-2.0-or-later
// The local file selector: a directory listing in the current window, walked
// with the cursor keys, directories entered with Enter, drives switched with
// Alt and the drive letter.
#include "catalogue/local_picker.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/colours.h"
#include "ui/keys.h"
#include "util/text.h"

namespace hauler {

namespace {

constexpr int kMaxEntries = 400;
constexpr int kPageRows = 11;
constexpr int kFirstRow = 5;    // window row of the first entry
constexpr int kNameWidth = 14;  // columns 3..16, the marks start at 17

struct Entry {
  std::string name;
  std::uint8_t attr = 0;
};

bool IsDir(const Entry& e) { return (e.attr & kAttrDirectory) != 0; }

bool EndsInSeparator(const std::string& dir) {
  return !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
}

// A drive's root ("C:\") or the host's root ("/").
bool IsRootDir(const std::string& dir) {
  return dir.size() <= 3 && EndsInSeparator(dir);
}

struct Picker {
  explicit Picker(Context& c) : ctx(c) {}
  Context& ctx;
  int drive = 0;  // 0 the current drive, 1..26 A..Z
  std::vector<Entry> entries;
  int cursor = 1;
  int first = 1, last = 0;

  Screen& screen() { return ctx.con.screen; }
  int count() const { return static_cast<int>(entries.size()); }

  // The drive's current directory as the platform reports it.
  std::string CurrentDir() const {
    if (drive == 0) return ctx.fs.CurrentDir();
    return ctx.fs.CurrentDirOf(static_cast<char>('A' + drive - 1));
  }

  // The same with a separator to append a name to.
  std::string DirForNames() const {
    std::string dir = CurrentDir();
    if (!EndsInSeparator(dir)) dir += '\\';
    return dir;
  }

  void List() {
    const std::string reported = CurrentDir();
    const bool root = IsRootDir(reported);
    entries.clear();
    for (const DirEntry& e : ctx.fs.Search(DirForNames() + "*.*", kAttrAny)) {
      if (count() >= kMaxEntries) break;
      if (e.name == ".") continue;
      // A volume label's attributes do not read (a failed read gives 0);
      // directories keep only their own bit.
      std::uint8_t attr =
          (e.attr & kAttrVolume)
              ? 0
              : e.attr & (kAttrReadOnly | kAttrHidden | kAttrSystem |
                          kAttrDirectory | kAttrArchive);
      if (attr & kAttrDirectory) attr = kAttrDirectory;
      if (root && e.name == "..") continue;
      if (attr == 0) continue;
      entries.push_back({e.name, attr});
    }
    bool parent = false;
    for (Entry& e : entries)
      if (e.name == "..") {
        e.attr = kAttrDirectory;
        parent = true;
      }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) {
                if (IsDir(a) != IsDir(b)) return IsDir(a);
                return a.name < b.name;  // character codes, unsigned
              });
    if (!parent && !root && count() < kMaxEntries)
      entries.push_back({"..", kAttrDirectory});

    Screen& s = screen();
    s.TextBackground(kBlack);
    s.ClrScr();
    s.TextColor(kLightBlue);
    s.GotoXY(1, 1);
    s.Write(" Change Drive with ALT-Drive.");
    s.GotoXY(1, 2);
    // Kept on its row: a longer path would run into the count line.
    s.Write(" Path: " + ShortenLeft(reported, 32));
    s.GotoXY(1, 3);
    s.Write(" " + IntToText(count()) + " File(s)");
    first = 1;
    last = std::min(count(), kPageRows);
    cursor = 1;
    DrawPage();
  }

  void DrawPage() {
    Screen& s = screen();
    for (int i = first; i <= last; ++i) {
      const Entry& e = entries[i - 1];
      const int row = kFirstRow + i - first;
      s.TextBackground(kBlack);
      s.TextColor(kCyan);
      s.GotoXY(3, row);
      s.Write(std::string(19, ' '));
      if (i == cursor) {
        s.TextColor(kWhite);
        s.TextBackground(kRed);
      }
      s.GotoXY(3, row);
      s.Write(e.name.substr(0, kNameWidth));
      if (IsDir(e)) {
        s.GotoXY(17, row);
        s.Write("<DIR>");
      } else {
        static constexpr struct {
          std::uint8_t bit;
          int col;
          const char* mark;
        } kMarks[] = {{kAttrReadOnly, 17, "R"},
                      {kAttrHidden, 18, "H"},
                      {kAttrSystem, 19, "S"},
                      {kAttrArchive, 20, "A"}};
        for (const auto& m : kMarks)
          if (e.attr & m.bit) {
            s.GotoXY(m.col, row);
            s.Write(m.mark);
          }
      }
    }
    DrawScrollBar();
  }

  void DrawScrollBar() {
    // An empty list has no track, but the thumb stands on the cursor's
    // row all the same.
    const int shown = std::max(0, last - first + 1);
    Screen& s = screen();
    s.TextBackground(kBlack);
    s.TextColor(kYellow);
    for (int row = kFirstRow; row < kFirstRow + shown; ++row) {
      s.GotoXY(1, row);
      s.Write("\xB3");
    }
    // cursor / (entries / 11) without fractions.
    int p = count() <= kPageRows ? cursor : cursor * kPageRows / count();
    p = std::clamp(p, 1, kPageRows);
    s.TextColor(kWhite);
    s.GotoXY(1, kFirstRow - 1 + p);
    s.Write("\xDB");
  }

  // Steps of one entry; the page follows the cursor one entry at a time.
  void Move(int steps) {
    if (count() == 0) return;
    const int dir = steps < 0 ? -1 : 1;
    for (int n = 0; n < std::abs(steps); ++n) {
      cursor = std::clamp(cursor + dir, 1, count());
      if (cursor > last) {
        ++first;
        ++last;
      }
      if (cursor < first) {
        --first;
        --last;
      }
    }
    DrawPage();
  }
};

// Drive number 1..26 of an Alt+letter code, 0 for any other key.
int DriveOfAltKey(std::uint16_t key) {
  if ((key & 0xFF) != 0) return 0;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (AltKey(c) == key) return c - 'A' + 1;
  return 0;
}

}  // namespace

std::string PickLocalFile(Context& ctx, std::string_view startDir) {
  Console& con = ctx.con;
  if (!HasDriveLetter(ctx.fs.CurrentDir())) {
    for (std::string_view dir : {startDir, std::string_view("C:\\")}) {
      if (!HasDriveLetter(dir)) continue;
      try {
        ctx.fs.ChangeDir(dir);
        break;
      } catch (const IoError&) {
        // Not there (or not to be entered): the next one.
      }
    }
  }
  con.StartMouse();  // events on, pointer hidden
  Picker p(ctx);
  p.List();
  for (;;) {
    // Presses while the selector runs are not kept for the menu after it.
    con.PollMouse();
    const std::optional<std::uint16_t> key = con.PollKey();
    if (!key) continue;
    switch (*key) {
      case kKeyUp:
        p.Move(-1);
        break;
      case kKeyDown:
        p.Move(1);
        break;
      case kKeyPgUp:
        p.Move(-10);
        break;
      case kKeyPgDn:
        p.Move(10);
        break;
      case kKeyHome:
        p.Move(1 - p.cursor);
        break;
      case kKeyEnd:
        p.Move(p.count() - p.cursor);
        break;
      case kKeyEsc:
        return {};
      case kKeyEnter: {
        if (p.count() == 0) break;  // nothing to choose
        const Entry& e = p.entries[p.cursor - 1];
        if (!IsDir(e)) return p.DirForNames() + e.name;
        ctx.fs.ChangeDir(p.DirForNames() + e.name);
        p.List();
        break;
      }
      default:
        if (int d = DriveOfAltKey(*key); d != 0) {
          p.drive = d;
          p.List();
        }
        break;
    }
  }
}

}  // namespace hauler
