// SPDX-License-Identifier: GPL-2.0-or-later
// A headless console backend that also keeps the screen as it stood at
// every wait, so that a picture the program clears again after showing it
// for a while (a progress bar, a notice) can be read cell by cell.
#pragma once

#include <vector>

#include "ui/headless.h"
#include "ui/screen.h"

namespace hauler::testing {

class ScreenAtWaits : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  // The console presents the screen before every wait.
  void Present(const Screen& screen) override { last_ = &screen; }
  void Delay(int ms) override {
    if (last_) shots.push_back(*last_);
    HeadlessBackend::Delay(ms);
  }
  std::vector<Screen> shots;  // one for each wait, in their order

 private:
  const Screen* last_ = nullptr;
};

}  // namespace hauler::testing
