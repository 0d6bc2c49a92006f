// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the window, menu and editor tests: a console over the
// headless backend, key scripts built from tokens, and a backend that hands
// out keys and mouse events in passes, for cases the key script cannot
// express (several keys waiting at once, moves with a button held).
#pragma once

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/console.h"
#include "ui/headless.h"

namespace hauler::testing {

// Key script lines joined with line feeds.
inline std::string Script(const std::vector<std::string>& tokens) {
  std::string s;
  for (const auto& t : tokens) s += t + "\n";
  return s;
}

struct Ui {
  explicit Ui(const std::string& keys = "")
      : con(std::make_unique<HeadlessBackend>(ParseKeyScript(keys))) {}
  HeadlessBackend& backend() {
    return static_cast<HeadlessBackend&>(con.backend());
  }
  // Every token of the script was taken: looking on for input ends.
  bool ScriptUsedUp() {
    try {
      for (int i = 0; i < 200; ++i) {
        auto ev = con.PollMouse();
        if (ev && ev->kind == MouseEvent::kPress) return false;
        if (con.KeyPressed()) return false;
      }
    } catch (const InputExhausted&) {
      return true;
    }
    return false;
  }
  Console con;
};

// One pass of waiting input: keys that are all waiting at once and mouse
// events reported one per poll. A pass ends when a key test finds its keys
// and its mouse events used up; the next pass then begins.
struct Pass {
  std::vector<std::uint16_t> keys;
  std::vector<MouseEvent> mouse;
};

class PassBackend : public ConsoleBackend {
 public:
  explicit PassBackend(std::vector<Pass> passes)
      : passes_(passes.begin(), passes.end()) {}
  void Present(const Screen&) override {}
  bool KeyWaiting() override {
    if (!passes_.empty() && !passes_.front().keys.empty()) return true;
    if (!passes_.empty() && passes_.front().mouse.empty()) passes_.pop_front();
    // Like the headless backend: a few dry looks are allowed once all
    // passes are used up, then the wait is one that never ends.
    if (passes_.empty() && ++dryPolls_ > 64) throw InputExhausted{};
    return false;
  }
  std::uint16_t ReadKey() override {
    while (!passes_.empty() && passes_.front().keys.empty())
      passes_.pop_front();
    if (passes_.empty()) throw InputExhausted{};
    auto& k = passes_.front().keys;
    std::uint16_t key = k.front();
    k.erase(k.begin());
    return key;
  }
  std::optional<MouseEvent> PollMouse() override {
    if (passes_.empty() || passes_.front().mouse.empty()) return std::nullopt;
    auto& m = passes_.front().mouse;
    MouseEvent e = m.front();
    m.erase(m.begin());
    return e;
  }
  void Delay(int) override {}
  bool UsedUp() const { return passes_.empty(); }

 private:
  std::deque<Pass> passes_;
  int dryPolls_ = 0;
};

// The screen filled with 'z' on attribute 0x07, to see every cell that a
// call writes.
inline void Fill(Screen& s) {
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) s.Put(c, r, Cell{'z', 0x07});
}

// Help file records: a length byte, the line, zeros up to 256 bytes.
inline std::string HelpRecords(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    std::string rec(256, '\0');
    rec[0] = static_cast<char>(l.size());
    rec.replace(1, l.size(), l);
    out += rec;
  }
  return out;
}

}  // namespace hauler::testing
