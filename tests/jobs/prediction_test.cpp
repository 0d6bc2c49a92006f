// SPDX-License-Identifier: GPL-2.0-or-later
// The listing's verdicts against what the next pass then does: for every
// record kind and program type, at and around the byte limit, with the
// uploads sharing the limit. The survey writes nothing; the pass that
// follows writes exactly the blocks, the queue and the messages the plan
// foretold, record by record.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/drivers.h"
#include "jobs/jobs.h"
#include "station/profile_lines.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TestWorld;
using Lines = std::vector<std::string>;

struct Upload {
  std::string name;
  std::size_t size;
};

struct LocalFile {
  std::string rel;  // under drive C:
  std::size_t size;
};

struct Case {
  std::string name;
  std::string type;
  std::string maxBytes;
  std::vector<Upload> uploads;
  Lines queue;
  std::vector<LocalFile> files;
  // Verdicts in plan order (uploads, queue lines, added records), each
  // "goes", "waits", "removed", "stays" or "dropped:" + reason.
  Lines expected;
  Lines messageList = {};  // a mailbox's captured <CALL>.LST
  Lines dirList = {};      // <CALL>.DIR, with AutoSelect on when not empty
  std::string catalogDays = "0";
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Verdict(const jobs::StationState& st, const PlanItem& item) {
  const jobs::ItemView v = jobs::ViewOf(st, item);
  return v.verdict == "dropped" ? "dropped:" + v.reason : v.verdict;
}

class Prediction : public ::testing::TestWithParam<Case> {};

TEST_P(Prediction, AgreesWithThePassRecordByRecord) {
  const Case& c = GetParam();
  TestWorld w;
  w.con.windows.sound = false;
  w.unattended();
  std::map<int, std::string> over = {{kSlotMaxBytes, c.maxBytes},
                                     {kSlotCatalogDays, c.catalogDays}};
  if (!c.dirList.empty()) over[kSlotAutoSelect] = "JA";
  testing::WriteProfile(w, "ST1.KXM", LayoutA(Settings(c.type, over), {}));
  w.tree.mkdir("UPLOAD/PD0ABC");
  for (const Upload& u : c.uploads)
    w.tree.write("UPLOAD/PD0ABC/" + u.name, std::string(u.size, 'u'));
  for (const LocalFile& f : c.files)
    w.tree.write(f.rel, std::string(f.size, 'f'));
  if (!c.queue.empty()) w.tree.writeLines("HAULER/ST1.EFC", c.queue);
  if (!c.messageList.empty())
    w.tree.writeLines("HAULER/ST1.LST", c.messageList);
  if (!c.dirList.empty()) w.tree.writeLines("HAULER/ST1.DIR", c.dirList);

  const auto before = w.tree.snapshot();
  const auto stations = jobs::Survey(w.ctx, {});
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(w.tree.snapshot(), before) << "the survey wrote something";
  const jobs::StationState& st = stations[0];
  const Plan& plan = st.plan;

  Lines verdicts;
  for (const PlanItem& item : plan.items) verdicts.push_back(Verdict(st, item));
  EXPECT_EQ(verdicts, c.expected);

  // What the plan says the pass will write and keep.
  Lines blocks, goesKept, waitsKept, messages;
  for (const PlanItem& item : plan.items) {
    blocks.insert(blocks.end(), item.block.begin(), item.block.end());
    const bool queued = item.source != PlanSource::kUpload;
    if (item.verdict == PlanVerdict::kGoes) {
      EXPECT_FALSE(item.block.empty()) << item.line;
      if (queued) goesKept.push_back(item.line);
    } else {
      EXPECT_TRUE(item.block.empty()) << item.line;
    }
    if (queued && (item.verdict == PlanVerdict::kWaits ||
                   item.verdict == PlanVerdict::kStays))
      waitsKept.push_back(item.line);
    if (!item.message.empty()) messages.push_back(item.message);
    EXPECT_EQ(!item.message.empty(),
              item.verdict == PlanVerdict::kTooLarge ||
                  (item.verdict == PlanVerdict::kDropped &&
                   item.reason == PlanReason::kInvalidName && queued))
        << item.line;
  }
  Lines kept = goesKept;
  kept.insert(kept.end(), waitsKept.begin(), waitsKept.end());
  EXPECT_EQ(plan.kept, kept);

  // The pass itself.
  EXPECT_THROW(ForwardingPass(w.ctx), ExitRequest);

  if (plan.queueReplaced)
    EXPECT_EQ(w.lines("HAULER/ST1.EFC"), kept);
  else
    EXPECT_FALSE(w.tree.exists("HAULER/ST1.EFC"));

  ASSERT_EQ(w.tree.exists("KX/ST1.KXD"), plan.doFileKept);
  if (plan.doFileKept) {
    const Lines d = w.lines("KX/ST1.KXD");
    Lines tail = blocks;
    tail.insert(tail.end(), plan.tail.begin(), plan.tail.end());
    ASSERT_GE(d.size(), tail.size());
    EXPECT_EQ(
        Lines(d.end() - static_cast<std::ptrdiff_t>(tail.size()), d.end()),
        tail);
  }

  // The messages, in the order the plan foretold them.
  for (std::size_t i = 0; i < messages.size(); ++i) {
    std::string number = std::to_string(i);
    number.insert(0, 3 - number.size(), '0');
    std::string body;
    for (char ch : messages[i])
      body += ch == '*' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(w.tree.read("REM/PA3XYZ." + number),
              ">>> de HAULER 3.00          (Systeem Melding)\r\n\r\n" + body);
  }
  std::string next = std::to_string(messages.size());
  next.insert(0, 3 - next.size(), '0');
  EXPECT_FALSE(w.tree.exists("REM/PA3XYZ." + next));
}

// The limit is 1000 throughout. Uploads and reads and downloads must stay
// below it, a send may reach it; a job larger than the limit on its own is
// removed (a download only at a KX station).
const Case kCases[] = {
    {"KxEveryKindAroundTheLimit",
     "KX",
     "1000",
     {{"A.TXT", 600}, {"B.TXT", 500}, {"C.TXT", 300}},
     {"B\\FILES\\X.ZIP|99",      // 999: one under
      "A7|1",                    // 1000: equal, a read waits
      "CC:\\SEND\\ONE.TXT||N",   // 1000: equal, a send goes
      "B\\FILES\\BIG.ZIP|1001",  // one over on its own: removed
      "A8|1000",                 // equal to the limit on its own: waits
      "A9|1001",                 // removed
      "CC:\\SEND\\BIG.TXT||J",   // removed
      "CC:\\SEND\\GONE.TXT||N",  // its file is gone
      "D//PAR|C:\\SAVE\\P.TXT",  // commands always go
      "Q not a record", "",
      "Babc def|5",          // no DOS name
      "A10|x",               // size no number
      "B\\FILES\\Z.ZIP|0"},  // 1000 reached: waits
     {{"SEND/ONE.TXT", 1}, {"SEND/BIG.TXT", 1001}},
     {"goes", "waits", "goes", "goes", "waits", "goes", "removed", "waits",
      "removed", "removed", "dropped:file-missing", "goes",
      "dropped:not-a-record", "dropped:not-a-record", "dropped:invalid-name",
      "dropped:invalid-size", "waits"}},
    {"KxUploadsAtTheLimit",
     "KX",
     "1000",
     {{"1EQUAL.TXT", 1000},
      {"2OVER.TXT", 1001},
      {"3UNDER.TXT", 999},
      {"4ONE.TXT", 1}},
     {"A1|0"},
     {},
     {"waits", "waits", "goes", "waits", "goes"}},
    {"GpDownloadsStayWithoutABlock",
     "GP",
     "1000",
     {{"U.TXT", 999}},
     {"B\\F\\A.ZIP|0", "B\\F\\BIG.ZIP|2000", "CC:\\S\\ONE.TXT||N", "A5|10",
      "D//PAR|C:\\SAVE\\P.TXT", "CC:\\S\\TWO.TXT||N"},
     {{"S/ONE.TXT", 1}, {"S/TWO.TXT", 1}},
     {"goes", "stays", "waits", "goes", "waits", "goes", "waits"}},
    {"MailboxWithItsMessageList",
     "QZBOX",
     "1000",
     {{"ALL@EU.TXT", 500}},
     {"B\\F\\Q.ZIP|499", "B\\F\\R.ZIP|5000", "B!BAD|1", "CC:\\S\\Z.TXT||N",
      "CC:\\S\\HUGE.TXT||J"},
     {{"S/Z.TXT", 0}, {"S/HUGE.TXT", 5000}},
     {"goes", "goes", "waits", "dropped:invalid-name", "goes", "removed",
      "waits", "removed"},
     {"Nr    Van      Grootte", "12    PD0ABC   1", "13    PA3XYZ   1",
      "14    PD0ABC   2000"}},
    {"NoLimit",
     "KX",
     "0",
     {{"BIG.TXT", 50000}},
     {"A1|90000", "B\\F\\A.ZIP|90000", "CC:\\S\\A.TXT||J"},
     {{"S/A.TXT", 70000}},
     {"goes", "goes", "goes", "goes"}},
    {"AutomaticSelectionAndADueCatalogue",
     "KX",
     "1000",
     {},
     {"A1|500"},
     {},
     {"goes", "goes", "waits"},
     {},
     {"+\\FILES\\OLD.ZIP   10 01-01-26", " \\FILES\\NEW.ZIP   400 02-01-26",
      " \\FILES\\MORE.ZIP   200 03-01-26"},
     "7"},
    // The automatic selection and the message list add nothing that waits
    // in the queue already: NEW.ZIP and the read of 12 are there.
    {"MachineMadeRecordsThatWaitAlready",
     "QZBOX",
     "1000",
     {},
     {"A12|1", "B\\FILES\\NEW.ZIP|400"},
     {},
     {"goes", "goes", "goes", "goes"},
     {"Nr    Van      Grootte", "12    PD0ABC   1", "14    PD0ABC   2"},
     {" \\FILES\\NEW.ZIP   400 02-01-26", " \\FILES\\MORE.ZIP   200 03-01-26"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Prediction, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(PredictionDetail, WaitingItemsSayByHowMuchAndUploadsThatNeverFit) {
  TestWorld w;
  w.unattended();
  testing::WriteProfile(w, "ST1.KXM",
                        LayoutA(Settings("KX", {{kSlotMaxBytes, "1000"}}), {}));
  w.tree.write("UPLOAD/PD0ABC/A.TXT", std::string(600, 'a'));
  w.tree.write("UPLOAD/PD0ABC/B.TXT", std::string(500, 'b'));
  w.tree.write("UPLOAD/PD0ABC/C.TXT", std::string(1000, 'c'));
  w.tree.write("SEND/S.TXT", std::string(450, 's'));
  w.tree.writeLines("HAULER/ST1.EFC", {"CC:\\SEND\\S.TXT||N"});
  const auto st = jobs::Survey(w.ctx, {"st1"});
  ASSERT_EQ(st.size(), 1u);
  const auto& items = st[0].plan.items;
  ASSERT_EQ(items.size(), 4u);
  // 999 may still go after A: B needs 500 of the 399 left.
  EXPECT_EQ(items[1].room, 399);
  EXPECT_EQ(jobs::ViewOf(st[0], items[1]).over, 101);
  EXPECT_FALSE(jobs::ViewOf(st[0], items[1]).neverFits);
  EXPECT_TRUE(jobs::ViewOf(st[0], items[2]).neverFits);
  // A send may reach the limit: 400 left, 450 needed.
  EXPECT_EQ(items[3].room, 400);
  EXPECT_EQ(jobs::ViewOf(st[0], items[3]).over, 50);
}

}  // namespace
}  // namespace hauler
