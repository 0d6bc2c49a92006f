// SPDX-License-Identifier: GPL-2.0-or-later
// The fault sweep: a pass over the fault scenario (tests/e2e/lib) with the
// nth mutating file operation failing, or the power cut there, for every
// n; the same for queue-pop and for the menu's queue append. After each
// interrupted run the files must be whole and nothing lost, and one clean
// rerun must end where an uninterrupted run ends, file for file: no record
// queued twice, no message filed twice.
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
    if (rel.ends_with(".MS!")) {
      // The record of the messages a step was filing: it stands only
      // while the step is under way, and holds whole lines, each the
      // CRC-32 of a message and the number it takes.
      EXPECT_FALSE(in0 || inU) << what << ": " << rel;
      for (const auto& l : testing::SplitCrLf(b1)) {
        EXPECT_TRUE(l.size() == 26 && l[8] == ' ' &&
                    l.substr(0, 8).find_first_not_of("0123456789ABCDEF") ==
                        std::string::npos &&
                    l.substr(9, 14) == "C:\\REM\\PA3XYZ.")
            << what << ": " << rel << " holds " << l;
      }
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

// What the reruns of a sweep came to, against the uninterrupted run.
struct Tally {
  long runs = 0;
  long duplicates = 0;  // a queue holds a record twice
  long repeats = 0;     // a system message filed a second time
  long early = 0;       // a do-file asks one pass early for a new listing
  std::string first;    // the first duplicate or repeat met
};

// The do-file of the rerun less the listings of directories that the
// interrupted run had added to the profile before the fault: the rerun
// loads the profile with them and asks for their listings at once, the
// uninterrupted run (which loaded the profile before its capture added
// them) from its next pass on. Each listing is the five lines of a KX
// station's catalogue block.
Lines WithoutEarlyListings(const Lines& want, const Lines& got) {
  const std::set<std::string> w(want.begin(), want.end());
  Lines out;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (i + 2 < got.size() && got[i + 2].starts_with("//CAT ") &&
        !w.count(got[i + 2])) {
      i += 4;
      continue;
    }
    out.push_back(got[i]);
  }
  return out;
}

// One more run after a fault ends where the uninterrupted run ends, file
// for file: the same queues, DirLists, profiles, do-files and the same
// system messages under the same numbers. The one difference allowed is
// the early listing above; a duplicate record and a repeated message are
// counted and fail the sweep. (What may repeat on the link, a transfer
// whose confirmation was lost, is the terminal's: the pass writes no
// transfer, and kxsim's dropped-link test covers it.)
void CheckConverged(const Snap& s0, const Snap& su, const Snap& s2,
                    const std::string& what, Tally& tally) {
  bool duplicate = false, repeat = false, early = false;
  std::set<std::string> names;
  for (const auto* s : {&su, &s2})
    for (const auto& [rel, bytes] : *s)
      if (!IsTemporary(rel)) names.insert(rel);
  std::multiset<std::string> mu, m2;  // the messages the run filed
  std::set<std::string> doubled;      // stations whose queue holds one twice
  // The station of a HAULER/ or KX/ file: its name up to the dot.
  auto call = [](const std::string& rel) {
    const std::string name = rel.substr(rel.find('/') + 1);
    return name.substr(0, name.find('.'));
  };
  for (const std::string& rel : names) {
    const bool inU = su.count(rel), in2 = s2.count(rel);
    if (rel.starts_with("REM/") && !s0.count(rel)) {
      if (inU) mu.insert(su.at(rel));
      if (in2) m2.insert(s2.at(rel));
    }
    if (inU && in2 && su.at(rel) == s2.at(rel)) continue;
    const Lines w = inU ? testing::SplitCrLf(su.at(rel)) : Lines{};
    const Lines g = in2 ? testing::SplitCrLf(s2.at(rel)) : Lines{};
    if (inU && in2 && rel.ends_with(".EFC")) {
      const auto mw = Multi(w), mg = Multi(g);
      bool more = false;
      for (const auto& r : mg) more |= mg.count(r) > mw.count(r);
      if (more) {
        duplicate = true;
        doubled.insert(call(rel));
        if (tally.first.empty())
          tally.first = what + ": after the rerun " + rel +
                        " holds a record twice:\n" + s2.at(rel);
        continue;
      }
    }
    if (inU && in2 && rel.ends_with(".KXD")) {
      if (WithoutEarlyListings(w, g) == w) {
        early = true;
        continue;
      }
      if (doubled.count(call(rel))) continue;  // a block for each, counted
    }
    if (rel.starts_with("REM/") && !s0.count(rel)) continue;  // below
    ADD_FAILURE() << what << ": after the rerun " << rel << " is\n"
                  << (in2 ? s2.at(rel) : "(missing)") << "\nnot\n"
                  << (inU ? su.at(rel) : "(missing)");
  }
  for (const auto& m : m2)
    if (m2.count(m) > mu.count(m)) {
      repeat = true;
      if (tally.first.empty())
        tally.first = what + ": a message filed again:\n" + m;
    }
  for (const auto& m : mu)
    EXPECT_GE(m2.count(m), mu.count(m)) << what << ": message missing " << m;
  for (const auto& m : m2)
    EXPECT_TRUE(mu.count(m)) << what << ": message not of the run " << m;
  // With every message there, each one once, the numbers must agree too.
  if (mu == m2) {
    for (const auto& [rel, bytes] : su) {
      if (rel.starts_with("REM/") && !s0.count(rel)) {
        EXPECT_TRUE(s2.count(rel) && s2.at(rel) == bytes)
            << what << ": message " << rel << " under another number";
      }
    }
  }
  tally.runs += 1;
  tally.duplicates += duplicate;
  tally.repeats += repeat;
  tally.early += early;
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
  const std::string how = mode == fault::Mode::kError ? "error" : "power cut";
  Tally tally;
  for (long n = 1; n <= u.ops; ++n) {
    const std::string what = how + " at operation " + std::to_string(n);
    const Run r = Pass(u.before, n, mode);
    EXPECT_NE(r.end, End::kExit) << what << ": the fault went unnoticed";
    CheckInterrupted(u.before, u.after, r.after, what);
    CheckDoFilesRun(r.after, what);
    const Run again = Pass(r.after, 0, fault::Mode::kError);
    EXPECT_EQ(again.end, End::kExit) << what;
    CheckConverged(u.before, u.after, again.after, what, tally);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << what << " hit: "
                    << "see the file operations of the pass";
      return;
    }
  }
  std::cout << "[ sweep    ] " << how << ": " << tally.runs << " reruns, "
            << tally.duplicates << " with a duplicate record, " << tally.repeats
            << " with a repeated message, " << tally.early
            << " asking early for a new listing\n";
  EXPECT_EQ(tally.duplicates, 0) << tally.first;
  EXPECT_EQ(tally.repeats, 0) << tally.first;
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
