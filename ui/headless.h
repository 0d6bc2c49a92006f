// SPDX-License-Identifier: GPL-2.0-or-later
// Headless console backend: the screen lives in memory only; waits take no
// time; keys and clicks come from a key script.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ui/console.h"

namespace hauler {

// One token of a key script.
struct ScriptToken {
  enum Kind { kKey, kClick, kRightClick };
  Kind kind = kKey;
  std::uint16_t key = 0;
  int col = 0, row = 0;  // 1-based for clicks
};

// Parse a key script (one token a line; blank and "#" lines skipped; a
// line starting with '"' types the rest). Unknown tokens throw
// std::runtime_error naming the line.
std::vector<ScriptToken> ParseKeyScript(const std::string& text);

// Script tokens become waiting one at a time: a KeyWaiting() that finds no
// key, or a PollMouse() that finds no event, while both queues are empty,
// arms the next token; a blocking ReadKey takes the next token at once. A
// click gives a press and a release (zero-based cells). When input is
// needed and the script is used up, InputExhausted is thrown: at once for
// a blocking read, after kDryPollLimit such polls in a row for a polling
// loop (a loop may look once more after its last key).
class HeadlessBackend : public ConsoleBackend {
 public:
  explicit HeadlessBackend(std::vector<ScriptToken> script = {});
  void Present(const Screen&) override {}
  bool KeyWaiting() override;
  std::uint16_t ReadKey() override;
  std::optional<MouseEvent> PollMouse() override;
  void Delay(int ms) override { delayed += ms; }

  long long delayed = 0;  // total of all waits asked for

 private:
  void Arm();  // a poll found nothing: the next token becomes waiting
  static constexpr int kDryPollLimit = 64;
  int dryPolls_ = 0;
  std::deque<ScriptToken> script_;
  std::deque<std::uint16_t> keys_;
  std::deque<MouseEvent> mouse_;
};

}  // namespace hauler
