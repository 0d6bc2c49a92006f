// SPDX-License-Identifier: GPL-2.0-or-later
// The fault sweep: a pass over the fault scenario (tests/e2e/lib) with the
// nth mutating file operation failing, or the power cut there, for every
// n; the same for queue-pop and for the menu's queue append. After each
// interrupted run the files must be whole and nothing lost, and a clean
// rerun must end where an uninterrupted run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>

#include "core/drivers.h"
#include "dofile/efc_queue.h"
#include "platform/fault.h"
#include "support/fixture.h"
#include "support/temporaries.h"
#include "ui/windows.h"
#include "util/crc32.h"
#include "util/text.h"

namespace hauler {
namespace {

using testing::TestWorld;

using Lines = std::vector<std::string>;
using Snap = testing::TreeSnapshot;  // relative path -> bytes
using testing::IsTemporary;

const std::string kPopPrefix = "!!DC:\\HAULER\\HAULER.EXE EFC ";
const std::vector<std::string> kCalls = {"PI8KX", "PD2GP", "PI1QZB"};

// The scenario, built once by the script the end-to-end sweep uses too.
const Snap& Scenario() {
  static const Snap s = [] {
    testing::TempTree t;
    const std::string cmd = "bash '" HAULER_SOURCE_DIR
                            "/tests/e2e/lib/fault_scenario.sh' '" +
                            t.root().string() + "'";
    if (std::system(cmd.c_str()) != 0) return Snap{};
    return t.snapshot();
  }();
  return s;
}

void Restore(TestWorld& w, const Snap& s) {
  for (const auto& [rel, bytes] : s) w.tree.write(rel, bytes);
  // The directories of the scenario that hold no file.
  for (const char* d : {"CAP", "UP/PI8KX", "UP/PD2GP", "UP/PI1QZB"})
    w.tree.mkdir(d);
}

enum class End { kExit, kIoError, kPowerCut };

End Guarded(const std::function<void()>& run) {
  try {
    run();
  } catch (const ExitRequest&) {
    return End::kExit;
  } catch (const IoError&) {
    return End::kIoError;
  } catch (const fault::PowerCut&) {
    return End::kPowerCut;
  }
  return End::kExit;
}

struct Run {
  End end;
  Snap after;
};

// One pass over state s, with the fault armed as given (n = 0: none).
Run Pass(const Snap& s, long n, fault::Mode mode, long* ops = nullptr) {
  TestWorld w;
  w.unattended();
  w.con.windows.sound = false;
  Restore(w, s);
  fault::Arm(n, mode);
  const End end = Guarded([&] { ForwardingPass(w.ctx); });
  if (ops) *ops = fault::Operations();
  fault::Disarm();
  return {end, w.tree.snapshot()};
}

void PopOnce(TestWorld& w, const std::string& call, const std::string& tag) {
  w.proc.args = {"hauler", "EFC", call, tag};
  QueuePop(w.ctx);
  CloseWindow(w.con);
}

std::vector<std::string> Tags(const std::string& doFile,
                              const std::string& call) {
  std::vector<std::string> tags;
  for (const std::string& l : testing::SplitCrLf(doFile))
    if (l.starts_with(kPopPrefix + call + " "))
      tags.push_back(l.substr(kPopPrefix.size() + call.size() + 1));
  return tags;
}

std::multiset<std::string> Multi(const Lines& l) {
  return {l.begin(), l.end()};
}

// The text of a DirList line without its mark.
std::string Entry(const std::string& line) {
  return line.size() > 1 ? line.substr(1) : std::string();
}

// What must hold in the state after an interrupted run (s1), given the
// state before (s0) and after an uninterrupted run (su).
void CheckInterrupted(const Snap& s0, const Snap& su, const Snap& s1,
                      const std::string& what) {
  std::set<std::string> names;
  for (const auto* s : {&s0, &su, &s1})
    for (const auto& [rel, bytes] : *s) names.insert(rel);
  std::multiset<std::string> newMessages;
  for (const auto& [rel, bytes] : su)
    if (rel.starts_with("REM/") && !s0.count(rel)) newMessages.insert(bytes);

  for (const std::string& rel : names) {
    if (IsTemporary(rel)) continue;
    const bool in0 = s0.count(rel), inU = su.count(rel), in1 = s1.count(rel);
    const std::string& b1 = in1 ? s1.at(rel) : std::string();
    if (rel.starts_with("REM/")) {
      if (in0) {
        EXPECT_TRUE(in1 && b1 == s0.at(rel)) << what << ": message " << rel;
      } else if (in1) {
        EXPECT_TRUE(newMessages.count(b1))
            << what << ": message " << rel << " is partial: " << b1;
      }
      continue;
    }
    if (rel.ends_with(".EFC")) {
      const Lines q0 = in0 ? testing::SplitCrLf(s0.at(rel)) : Lines{};
      const Lines qu = inU ? testing::SplitCrLf(su.at(rel)) : Lines{};
      const Lines q1 = testing::SplitCrLf(b1);
      std::set<std::string> known(q0.begin(), q0.end());
      known.insert(qu.begin(), qu.end());
      for (const auto& r : q1)
        EXPECT_TRUE(known.count(r)) << what << ": " << rel << " holds " << r;
      // A record the uninterrupted run keeps is never lost.
      for (const auto& r : qu) {
        if (std::find(q0.begin(), q0.end(), r) != q0.end()) {
          EXPECT_NE(std::find(q1.begin(), q1.end(), r), q1.end())
              << what << ": " << rel << " lost " << r;
        }
      }
      continue;
    }
    if (rel.ends_with(".DIR")) {
      std::set<std::string> e1;
      for (const auto& l : testing::SplitCrLf(b1)) e1.insert(Entry(l));
      if (in0) {
        for (const auto& l : testing::SplitCrLf(s0.at(rel))) {
          EXPECT_TRUE(e1.count(Entry(l))) << what << ": DirList lost " << l;
        }
      }
      // Each line whole: an entry of the old or the new list, seen or not.
      std::set<std::string> known;
      for (const auto* s : {&s0, &su})
        if (s->count(rel))
          for (const auto& l : testing::SplitCrLf(s->at(rel)))
            known.insert(Entry(l));
      for (const auto& l : testing::SplitCrLf(b1))
        EXPECT_TRUE(known.count(Entry(l))) << what << ": DirList line " << l;
      continue;
    }
    if (rel.ends_with(".KXM") && in0 && inU && in1) {
      // Each new directory goes in with a replacement of its own: the
      // profile holds the old lines and some of the new ones.
      const auto l0 = Multi(testing::SplitCrLf(s0.at(rel))),
                 lu = Multi(testing::SplitCrLf(su.at(rel))),
                 l1 = Multi(testing::SplitCrLf(b1));
      EXPECT_TRUE(std::includes(l1.begin(), l1.end(), l0.begin(), l0.end()) &&
                  std::includes(lu.begin(), lu.end(), l1.begin(), l1.end()))
          << what << ": " << rel << " is partial:\n"
          << b1;
      continue;
    }
    // Every other file: the old content or the complete new content.
    // (A file the pass makes sure of before reading it may stand empty.)
    const bool old =
        in1 ? ((in0 && b1 == s0.at(rel)) || (!in0 && b1.empty())) : !in0;
    const bool fresh = in1 ? (inU && b1 == su.at(rel)) : !inU;
    EXPECT_TRUE(old || fresh) << what << ": " << rel << " is neither old nor "
                              << "new:\n"
                              << b1;
  }
  // The operator's scheduler lines all stay.
  ASSERT_TRUE(s1.count("KX/AT.KX")) << what;
  const Lines at = testing::SplitCrLf(s1.at("KX/AT.KX"));
  for (const auto& l : testing::SplitCrLf(s0.at("KX/AT.KX")))
    EXPECT_NE(std::find(at.begin(), at.end(), l), at.end())
        << what << ": AT.KX lost " << l;
  // A due catalogue request is still due (day file not yet dated) or
  // marked.
  if (s1.count("HAULER/PI8KX.DAY") &&
      s1.at("HAULER/PI8KX.DAY") == su.at("HAULER/PI8KX.DAY")) {
    EXPECT_TRUE(s1.count("HAULER/PI8KX.GO!")) << what << ": request lost";
  }
}

// A do-file that stands, run as the terminal runs it, once and twice:
// its queue-pop lines remove only records whose blocks it holds.
void CheckDoFilesRun(const Snap& s1, const std::string& what) {
  for (const std::string& call : kCalls) {
    const std::string kxd = "KX/" + call + ".KXD";
    const std::string efc = "HAULER/" + call + ".EFC";
    if (!s1.count(kxd) || !s1.count(efc)) continue;
    const auto tags = Tags(s1.at(kxd), call);
    const Lines before = testing::SplitCrLf(s1.at(efc));
    TestWorld w;
    w.unattended();
    w.ctx.runMode = RunMode::kQueuePop;
    w.con.windows.sound = false;
    Restore(w, s1);
    for (int run = 1; run <= 2; ++run) {
      for (const auto& t : tags) PopOnce(w, call, t);
      const auto left = Multi(w.lines(efc));
      for (const auto& r : Multi(before)) {
        const auto popped = std::count(tags.begin(), tags.end(), Crc32Text(r));
        const auto had = Multi(before).count(r);
        const auto want =
            had - std::min<std::size_t>(had, std::size_t(run * popped));
        EXPECT_EQ(left.count(r), want)
            << what << ": " << call << " run " << run << " record " << r;
      }
    }
  }
}

Lines FirstOfEach(const Lines& lines) {
  Lines out;
  std::set<std::string> seen;
  for (const auto& l : lines)
    if (seen.insert(l).second) out.push_back(l);
  return out;
}

// A queue that holds a read or download record twice, because a message
// list was read or a selection queued again, and the do-file with a block
// for each: a repeat, never a loss.
bool Repeated(const std::string& rel, const std::string& want,
              const std::string& got) {
  const Lines w = testing::SplitCrLf(want), g = testing::SplitCrLf(got);
  if (rel.ends_with(".EFC")) {
    if (FirstOfEach(g) != w) return false;
    std::multiset<std::string> extra = Multi(g);
    for (const auto& l : w) extra.erase(extra.find(l));
    for (const auto& l : extra)
      if (l.empty() || (l[0] != 'A' && l[0] != 'B')) return false;
    return true;
  }
  // The do-file: a block for each repeated job, and a catalogue listing
  // for a directory the profile gained before the fault (the rerun loads
  // the profile with it).
  if (rel.ends_with(".KXD")) {
    const std::set<std::string> ws(w.begin(), w.end()), gs(g.begin(), g.end());
    if (!std::includes(gs.begin(), gs.end(), ws.begin(), ws.end()))
      return false;
    for (const auto& l : gs)
      if (!ws.count(l) && !l.starts_with("//CAT ")) return false;
    return true;
  }
  return false;
}

// Known open: capture deletes the SaveFile before it sends its new-files
// notice, so a fault in between loses the notice (the entries stay new in
// the DirList). Set to true once the notice goes out first.
constexpr bool kCaptureNoticeBeforeDelete = true;

// A capture interrupted part way has appended some entries to the DirList;
// the rerun counts those as known, so its new-files message names fewer
// files (the entries themselves stay new and are offered all the same).
// Such messages compare without their count.
std::string WithoutNewFilesCount(const std::string& text) {
  const std::string lead = "Er zijn ";
  const auto at = text.find(lead);
  if (at == std::string::npos ||
      text.find(" nieuwe File(s)", at) == std::string::npos)
    return text;
  std::size_t end = at + lead.size();
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return text.substr(0, at + lead.size()) + "#" + text.substr(end);
}

// The clean rerun ends where the uninterrupted run ends. What may repeat:
// a message (new directory, too large job), so a message may stand twice,
// and a message-list read or a queued selection.
void CheckConverged(const Snap& s0, const Snap& su, const Snap& s2,
                    const std::string& what) {
  std::multiset<std::string> mu, m2;
  for (const auto& [rel, bytes] : su) {
    if (IsTemporary(rel)) continue;
    if (rel.starts_with("REM/")) {
      if (!s0.count(rel)) mu.insert(WithoutNewFilesCount(bytes));
      continue;
    }
    const bool same = s2.count(rel) && s2.at(rel) == bytes;
    EXPECT_TRUE(same || (s2.count(rel) && Repeated(rel, bytes, s2.at(rel))))
        << what << ": after the rerun " << rel << " is\n"
        << (s2.count(rel) ? s2.at(rel) : "(missing)") << "\nnot\n"
        << bytes;
  }
  for (const auto& [rel, bytes] : s2) {
    if (IsTemporary(rel)) continue;
    if (rel.starts_with("REM/")) {
      if (s0.count(rel)) {
        EXPECT_EQ(bytes, s0.at(rel)) << what << ": " << rel;
      } else {
        m2.insert(WithoutNewFilesCount(bytes));
      }
      continue;
    }
    EXPECT_TRUE(su.count(rel)) << what << ": after the rerun also " << rel;
  }
  for (const auto& m : mu) {
    if (!kCaptureNoticeBeforeDelete && m != WithoutNewFilesCount(m) &&
        m2.count(m) == 0)
      continue;
    EXPECT_GE(m2.count(m), mu.count(m)) << what << ": message missing " << m;
  }
  for (const auto& m : m2)
    EXPECT_TRUE(mu.count(m)) << what << ": message not of the run " << m;
}

struct Uninterrupted {
  Snap before, after;
  long ops = 0;
};

const Uninterrupted& Baseline() {
  static const Uninterrupted u = [] {
    Uninterrupted u;
    u.before = Scenario();
    Run r = Pass(u.before, 0, fault::Mode::kError, &u.ops);
    u.after = r.after;
    return u;
  }();
  return u;
}

TEST(FaultSweep, UninterruptedPassOfTheScenario) {
  const Uninterrupted& u = Baseline();
  ASSERT_FALSE(u.before.empty()) << "the scenario script failed";
  // Every part of the scenario is at work.
  for (const std::string& call : kCalls)
    EXPECT_FALSE(Tags(u.after.at("KX/" + call + ".KXD"), call).empty()) << call;
  EXPECT_FALSE(u.after.count("HAULER/PI8KX.STP"));
  EXPECT_FALSE(u.after.count("HAULER/PI1QZB.LST"));
  EXPECT_TRUE(u.after.count("HAULER/PI8KX.GO!"));
  EXPECT_NE(u.after.at("HAULER/PI8KX.KXM"), u.before.at("HAULER/PI8KX.KXM"));
  EXPECT_GE(u.after.size(), u.before.size() + 4);  // messages among them
  for (const auto& [rel, bytes] : u.after)
    EXPECT_FALSE(IsTemporary(rel)) << rel << " left behind";
  EXPECT_GT(u.ops, 50);
  std::cout << "[ sweep    ] " << u.ops << " mutating operations in the pass\n";
}

void SweepPass(fault::Mode mode) {
  const Uninterrupted& u = Baseline();
  ASSERT_FALSE(u.before.empty());
  for (long n = 1; n <= u.ops; ++n) {
    const std::string what =
        std::string(mode == fault::Mode::kError ? "error" : "power cut") +
        " at operation " + std::to_string(n);
    const Run r = Pass(u.before, n, mode);
    EXPECT_NE(r.end, End::kExit) << what << ": the fault went unnoticed";
    CheckInterrupted(u.before, u.after, r.after, what);
    CheckDoFilesRun(r.after, what);
    const Run again = Pass(r.after, 0, fault::Mode::kError);
    EXPECT_EQ(again.end, End::kExit) << what;
    CheckConverged(u.before, u.after, again.after, what);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << what << " hit: "
                    << "see the file operations of the pass";
      return;
    }
  }
}

TEST(FaultSweep, ErrorAtEveryOperationOfThePass) {
  SweepPass(fault::Mode::kError);
}

TEST(FaultSweep, PowerCutAtEveryOperationOfThePass) {
  SweepPass(fault::Mode::kPowerCut);
}

// Queue-pop of the first tagged line of PI8KX's do-file, and the menu's
// append of one record, each with a fault at every operation: the queue is
// the old one or the new one, and a rerun completes it.
TEST(FaultSweep, QueuePopAndMenuAppendAtEveryOperation) {
  const Uninterrupted& u = Baseline();
  ASSERT_FALSE(u.before.empty());
  const std::string efc = "HAULER/PI8KX.EFC";
  const Lines queue = testing::SplitCrLf(u.after.at(efc));
  const std::string tag = Tags(u.after.at("KX/PI8KX.KXD"), "PI8KX").at(1);
  Lines popped = queue;
  popped.erase(std::find_if(popped.begin(), popped.end(),
                            [&](auto& r) { return Crc32Text(r) == tag; }));
  const std::string record = "B\\FILES\\NEW.ZIP|5";
  Lines appended = queue;
  appended.push_back(record);

  struct Op {
    const char* name;
    std::function<void(TestWorld&)> run;
    Lines done;
  };
  const Op ops[] = {
      {"queue-pop", [&](TestWorld& w) { PopOnce(w, "PI8KX", tag); }, popped},
      {"append",
       [&](TestWorld& w) {
         AppendQueueRecord(w.fs, "C:\\HAULER\\PI8KX.EFC", record);
       },
       appended},
  };
  for (const Op& op : ops) {
    long total = 0;
    for (long n = 1; total == 0 || n <= total; ++n) {
      for (auto mode : {fault::Mode::kError, fault::Mode::kPowerCut}) {
        TestWorld w;
        w.unattended();
        w.ctx.runMode = RunMode::kQueuePop;
        w.con.windows.sound = false;
        Restore(w, u.after);
        fault::Arm(total == 0 ? 0 : n, mode);
        const End end = Guarded([&] { op.run(w); });
        if (total == 0) total = fault::Operations();
        fault::Disarm();
        const std::string what = std::string(op.name) + " fault at " +
                                 std::to_string(n) + " of " +
                                 std::to_string(total);
        const Lines now = w.lines(efc);
        EXPECT_TRUE(now == queue || now == op.done) << what;
        if (end == End::kExit) {
          EXPECT_EQ(now, op.done) << what;
          continue;
        }
        if (now == queue) {
          TestWorld again;
          again.unattended();
          again.ctx.runMode = RunMode::kQueuePop;
          Restore(again, w.tree.snapshot());
          op.run(again);
          EXPECT_EQ(again.lines(efc), op.done) << what << ", rerun";
        }
      }
    }
    EXPECT_GE(total, 3) << op.name;
    std::cout << "[ sweep    ] " << total << " mutating operations in the "
              << op.name << "\n";
  }
}

// A station named AT with HAULERDIR unset (so HAULERDIR = KXDIR): the
// selection's DirList copy and the scheduler file's temporary are
// different files, and the operator's AT.KX lines all stay.
TEST(OddSetUps, StationAtWithTheDataInKxDir) {
  TestWorld w;
  w.unattended();
  w.con.windows.sound = false;
  w.ctx.home = {"C:\\KX\\", "C:\\REM\\", "C:\\KX\\"};
  const Lines own = {"# eigen regels", "06:30:*!!C:\\TOOLS\\BACKUP.BAT"};
  w.tree.writeLines("KX/AT.KX", own);
  Lines profile = {"KX",      "C:\\UP\\AT",
                   "PA3XYZ",  "NEE",
                   "\\IN\\",  "NEE",
                   "-",       "0",
                   "C:\\REM", "3",
                   "NEE",     "DS>",
                   "RT",      "SW>",
                   "TW>",     "TT",
                   "UW>",     "JA",
                   "0",       std::string(8, '\xCD'),
                   "FILES",   std::string(8, '\xCD')};
  w.tree.writeLines("KX/AT.KXM", profile);
  w.tree.mkdir("UP/AT");
  w.tree.writeLines("KX/AT.DIR",
                    {" \\FILES\\A.ZIP            100 01/02/93 12:34:56"});
  EXPECT_THROW(ForwardingPass(w.ctx), ExitRequest);
  const Lines at = w.lines("KX/AT.KX");
  ASSERT_GE(at.size(), own.size());
  EXPECT_EQ(Lines(at.begin(), at.begin() + 2), own);
  EXPECT_NE(std::find(at.begin(), at.end(), "01:00:AT.KXD"), at.end());
  EXPECT_EQ(w.lines("KX/AT.EFC"), Lines{"B\\FILES\\A.ZIP|100"});
  EXPECT_EQ(w.lines("KX/AT.DIR"),
            Lines{"+\\FILES\\A.ZIP            100 01/02/93 12:34:56"});
  EXPECT_FALSE(w.tree.exists("KX/AT.$$$"));
  EXPECT_FALSE(w.tree.exists("KX/AT.DI$"));
}

}  // namespace
}  // namespace hauler
