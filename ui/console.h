// SPDX-License-Identifier: GPL-2.0-or-later
// The console: the in-memory Screen, keyboard and mouse events, waits and
// sound, over a backend (terminal or headless). Also holds the window
// layer's stack, which saves and restores the Screen's cells.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "ui/screen.h"

namespace hauler {

struct MouseEvent {
  enum Kind { kPress, kRelease, kMove, kRepeat };
  Kind kind = kPress;
  std::uint8_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int col = 0;               // zero-based cell
  int row = 0;
};

enum : std::uint8_t { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4 };

// Ends the run when the headless key script is used up and the program
// needs input. main() maps it to kExitKeysUsedUp.
struct InputExhausted {};
inline constexpr int kExitKeysUsedUp = 9;

// Ends the run from deep inside (ExitProgram, fatal screen errors).
struct ExitRequest {
  int code = 0;
  std::string message;  // printed on stdout after the console is restored
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Show the screen (only what changed). Called whenever the program waits
  // or looks for input.
  virtual void Present(const Screen& screen) = 0;
  // Non-blocking: the next key or mouse event when one is waiting.
  // Headless: "found nothing" arms the next token of the key script.
  virtual bool KeyWaiting() = 0;
  virtual std::uint16_t ReadKey() = 0;  // blocking, BIOS code
  virtual std::optional<MouseEvent> PollMouse() = 0;
  // A wait of ms milliseconds (headless: none).
  virtual void Delay(int ms) = 0;
  virtual void Sound(int /*hz*/) {}
  virtual void NoSound() {}
  // Give the terminal back (idempotent).
  virtual void Restore() {}
  // The about line printed on the user's screen after Restore.
  virtual void PrintAfterRestore(const std::string& /*line*/) {}
};

// One saved window (the window layer's stack entry).
struct WindowEntry {
  Rect frame;
  std::vector<Cell> saved;
};

struct WindowStack {
  Rect entry0;  // clip window in force when the first window opened
  std::vector<WindowEntry> entries;
  bool sound = true;
};

class Console {
 public:
  explicit Console(std::unique_ptr<ConsoleBackend> backend);

  Screen screen;
  WindowStack windows;
  // Host path of the help file beside the program (may not exist).
  std::string helpFile;

  // Screen-log file (HAULER_SCREEN_LOG); empty for none.
  void SetScreenLog(const std::string& path);
  // Append a snapshot when the screen changed since the last one (force:
  // always). 25 lines of 80 characters in UTF-8, then an empty line.
  void LogSnapshot(bool force = false);
  // The snapshot text of the screen as it is now.
  std::string SnapshotText() const;

  // Keyboard as DOS programs see it.
  bool KeyPressed();
  // Blocking: one character; an extended key gives 0, then its scan code.
  std::uint8_t ReadKey();
  // Non-blocking BIOS key event.
  std::optional<std::uint16_t> PollKey();
  // Blocking BIOS key event.
  std::uint16_t ReadKeyCode();

  // Mouse. The pointer nests as a mouse driver's does: it shows while
  // ShowPointer calls outnumber HidePointer calls; showing a visible
  // pointer again does not count. StartMouse hides it.
  void StartMouse();  // (re)start event reporting
  void ShowPointer();
  void HidePointer();
  bool PointerVisible() const { return pointerLevel_ > 0; }
  std::optional<MouseEvent> PollMouse();

  // Waits and sound.
  void Delay(int ms);
  void Sound(int hz);
  void NoSound();

  // Cursor visibility (BIOS cursor shape).
  void HideCursor() { screen.cursorVisible = false; }
  void ShowCursor() { screen.cursorVisible = true; }

  // Render and restore the terminal (orderly end).
  void Present();
  ConsoleBackend& backend() { return *backend_; }

 private:
  void Waiting();  // render + snapshot
  std::unique_ptr<ConsoleBackend> backend_;
  std::optional<std::uint8_t> pendingScan_;
  int pointerLevel_ = 0;
  LogAppender log_;
  std::uint64_t loggedVersion_ = ~0ull;
  std::string loggedText_;  // the last snapshot written
  bool logged_ = false;
};

}  // namespace hauler
