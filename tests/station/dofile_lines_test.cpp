// SPDX-License-Identifier: GPL-2.0-or-later
// The do-file lines that are read back, made and read by the same rules:
// the queue-pop line and its tag (either case, as queue-pop takes them),
// and the lines hauler-jobs tells a standing do-file's parts by.
#include "dofile/dofile_lines.h"

#include <gtest/gtest.h>

#include "util/crc32.h"

namespace hauler {
namespace {

const std::string kOwn = "C:\\HAULER\\HAULER.EXE";

TEST(QueuePopLineTest, TheTagWrittenIsTheTagRead) {
  for (const std::string record : {"A1|10", "B\\F\\A.ZIP|20", ""}) {
    const std::string line = QueuePopText(kOwn, "PI8KX", record);
    EXPECT_EQ(line, "!!D" + kOwn + " EFC PI8KX " + Crc32Text(record));
    EXPECT_EQ(ReadQueuePopLine(line, "PI8KX"), Crc32Text(record)) << line;
  }
}

TEST(QueuePopLineTest, LinesAndTagsAsQueuePopTakesThem) {
  const std::string pop = "!!D" + kOwn + " EFC PI8KX";
  struct Case {
    std::string line;
    std::optional<std::string> tag;  // nullopt: no queue-pop line of PI8KX
  } cases[] = {
      {pop + " 0A1B2C3D", "0A1B2C3D"},
      {pop + " 0a1b2c3d", "0A1B2C3D"},  // either case
      {"!!D" + kOwn + " efc pi8kx 0A1B2C3D", "0A1B2C3D"},
      {pop, ""},                // an older do-file: names no record
      {pop + " 0A1B2C3G", ""},  // no tag that reads as one
      {pop + " 0A1B", std::nullopt},
      {pop + "X 0A1B2C3D", std::nullopt},  // another call
      {"!!D" + kOwn + " EFC PD2GP 0A1B2C3D", std::nullopt},
      {"R 12", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadQueuePopLine(c.line, "PI8KX"), c.tag) << c.line;
  EXPECT_EQ(ReadQueuePopTag("deadBEEF"), "DEADBEEF");
  EXPECT_EQ(ReadQueuePopTag("DEADBEE"), std::nullopt);
  EXPECT_EQ(ReadQueuePopTag(" DEADBEE"), std::nullopt);
}

TEST(ReadDoFileLineTest, EachWriterIsReadBack) {
  const std::string up = "C:\\UP\\PI8KX\\";
  struct Case {
    std::string line;
    DoFileLineKind kind;
  } cases[] = {
      {QueuePopText(kOwn, "PI8KX", "A1|10"), DoFileLineKind::kQueuePop},
      {DeleteLine(up + "A.TXT"), DoFileLineKind::kUpload},
      {SendTextLine(up + "ALL@EU.TXT"), DoFileLineKind::kUpload},
      {MarkerDeleteLine("C:\\HAULER\\PI8KX.GO!"),
       DoFileLineKind::kCatalogueDone},
      {ReverseLine("PD2GP"), DoFileLineKind::kReverse},
      {DeleteLine("C:\\KX\\PI8KX.KXD"), DoFileLineKind::kOther},
      {DeleteLine("C:\\SEND\\A.TXT"), DoFileLineKind::kOther},
      {"//CAT \\FILES", DoFileLineKind::kOther},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadDoFileLine(c.line, "PI8KX", up).kind, c.kind) << c.line;
  EXPECT_EQ(SendTextLine("C:\\A.TXT"), "!!?C:\\A.TXT \\Z\\r");
  EXPECT_EQ(MarkerDeleteLine("C:\\H\\X.GO!"),
            "!!DIF EXIST C:\\H\\X.GO! DEL C:\\H\\X.GO!");
  EXPECT_EQ(ReverseLine("PD2GP"), "//ESC DO PD2GP.KXD");
}

}  // namespace
}  // namespace hauler
