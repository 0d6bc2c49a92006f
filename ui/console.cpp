// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/console.h"

#include "ui/cp437.h"

namespace hauler {

// Takes ownership of the backend, which must not be null: the other methods use it unchecked.
Console::Console(std::unique_ptr<ConsoleBackend> backend)
    : backend_(std::move(backend)) {}

// Forgets the previous snapshot too, so the new file begins with a full picture even if the screen
// has not changed.
void Console::SetScreenLog(const std::string& path) {
  log_ = LogAppender(path);
  logged_ = false;
  loggedVersion_ = ~0ull;
}

std::string Console::SnapshotText() const {
  std::string out;
  // A code page 437 character needs at most three bytes in UTF-8; with 25 rows of 80 that makes 25
  // * 241 + 1 = 6026 bytes.
  out.reserve(Screen::kRows * (Screen::kCols * 3 + 1) + 1);
  for (int row = 1; row <= Screen::kRows; ++row) {
    out += Cp437ToUtf8(screen.RowText(row));
    out += '\n';
  }
  out += '\n';
  return out;
}

void Console::LogSnapshot(bool force) {
  if (!log_.enabled()) return;
  if (!force && logged_ && screen.version() == loggedVersion_) return;
  std::string text = SnapshotText();
  // Stored before the texts are compared, so a mere cursor move costs one rebuilt snapshot and not
  // one at each later wait.
  loggedVersion_ = screen.version();
  // A cursor move alone changes the version but not the picture.
  if (!force && logged_ && text == loggedText_) return;
  log_.Append(text);
  loggedText_ = std::move(text);
  logged_ = true;
}

void Console::Waiting() {
  backend_->Present(screen);
  LogSnapshot(false);
}

bool Console::KeyPressed() {
  Waiting();
  if (pendingScan_) return true;
  return backend_->KeyWaiting();
}

std::uint8_t Console::ReadKey() {
  Waiting();
  if (pendingScan_) {
    const std::uint8_t scan = *pendingScan_;
    pendingScan_.reset();
    return scan;
  }
  const std::uint16_t code = backend_->ReadKey();
  const auto ch = static_cast<std::uint8_t>(code & 0xFF);
  // An extended key such as 0x4B00 gives 0 now and 0x4B on the next call.
  if (ch == 0) pendingScan_ = static_cast<std::uint8_t>(code >> 8);
  return ch;
}

std::optional<std::uint16_t> Console::PollKey() {
  Waiting();
  if (pendingScan_) {
    // ReadKey has already handed out the 0, so the kept scan code is put back into the high byte
    // to form the whole key code again.
    const auto code = static_cast<std::uint16_t>(*pendingScan_ << 8);
    pendingScan_.reset();
    return code;
  }
  if (!backend_->KeyWaiting()) return std::nullopt;
  return backend_->ReadKey();
}

std::uint16_t Console::ReadKeyCode() {
  Waiting();
  if (pendingScan_) {
    const auto code = static_cast<std::uint16_t>(*pendingScan_ << 8);
    pendingScan_.reset();
    return code;
  }
  return backend_->ReadKey();
}

void Console::StartMouse() { pointerLevel_ = 0; }

void Console::ShowPointer() {
  if (pointerLevel_ < 1) ++pointerLevel_;
}

// Has no lower bound, unlike ShowPointer's upper one: two calls from level 1 lead to -1, and two
// ShowPointer calls are then needed.
void Console::HidePointer() { --pointerLevel_; }

std::optional<MouseEvent> Console::PollMouse() {
  Waiting();
  return backend_->PollMouse();
}

void Console::Delay(int ms) {
  Waiting();
  backend_->Delay(ms);
}

void Console::Sound(int hz) { backend_->Sound(hz); }

void Console::NoSound() { backend_->NoSound(); }

// Unlike Waiting, this writes no snapshot to the log.
void Console::Present() { backend_->Present(screen); }

}  // namespace hauler
