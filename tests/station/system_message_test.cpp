// SPDX-License-Identifier: GPL-2.0-or-later
// A system message takes its number only when it is complete.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/messages.h"
#include "platform/fault.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using testing::TestWorld;

std::size_t FilesIn(const TestWorld& w, const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator(w.tree.host(dir)))
    ++n;
  return n;
}

// An error or a power cut at each step of writing the message: no file
// stands under a number unless it is whole, and an error leaves nothing.
TEST(SystemMessageFaults, NoNumberedNameUntilComplete) {
  const std::string whole =
      ">>> de HAULER 3.00          (Systeem Melding)\r\n\r\neen\r\ntwee";
  long total = 0;
  {
    TestWorld w;
    fault::Arm(0, fault::Mode::kError);
    SendSystemMessage(w.ctx, "een*twee", "C:\\REM\\PA0ME");
    total = fault::Operations();
    fault::Disarm();
    EXPECT_EQ(w.tree.read("REM/PA0ME.000"), whole);
  }
  EXPECT_EQ(total, 5);  // create, write, sync, rename, directory sync
  for (auto mode : {fault::Mode::kError, fault::Mode::kPowerCut}) {
    for (long n = 1; n <= total; ++n) {
      TestWorld w;
      w.tree.write("REM/PA0ME.001", "old");
      fault::Arm(n, mode);
      try {
        SendSystemMessage(w.ctx, "een*twee", "C:\\REM\\PA0ME");
      } catch (const IoError&) {
      } catch (const fault::PowerCut&) {
      }
      fault::Disarm();
      EXPECT_EQ(w.tree.read("REM/PA0ME.001"), "old") << n;
      if (w.tree.exists("REM/PA0ME.000")) {
        EXPECT_EQ(w.tree.read("REM/PA0ME.000"), whole) << n;
        EXPECT_GE(n, 5) << n;
      }
      if (mode == fault::Mode::kError) {
        EXPECT_EQ(FilesIn(w, "REM"), n >= 5 ? 2u : 1u) << n;
      }
    }
  }
}

// A number held by something no file search shows (a directory) is an
// error, not a message written over it or a search without end.
TEST(SystemMessageFaults, NumberHeldByADirectory) {
  TestWorld w;
  w.tree.mkdir("REM/PA0ME.000");
  EXPECT_THROW(SendSystemMessage(w.ctx, "x", "C:\\REM\\PA0ME"), IoError);
  EXPECT_TRUE(std::filesystem::is_directory(w.tree.host("REM/PA0ME.000")));
  EXPECT_EQ(FilesIn(w, "REM"), 1u);
}

}  // namespace
}  // namespace hauler
