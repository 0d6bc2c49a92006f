// SPDX-License-Identifier: GPL-2.0-or-later
// The two formats of the listing: the JSON shape as documented, and the
// plain text's width, alignment and colour.
#include <gtest/gtest.h>

#include "jobs/jobs.h"
#include "station/profile_lines.h"
#include "support/fixture.h"
#include "ui/cp437.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TestWorld;

// One KX station with something in every part of the listing: an upload
// that goes, a download that waits, a read removed as too large, a send
// whose file is gone, a day file, a DirList, a standing do-file with a
// tagged queue-pop line and a system message.
struct FormatTest : ::testing::Test {
  // The sizes are chosen against MaxBytes 1000, so that each item meets a different fate: the
  // upload of 600 goes, the download of 500 no longer fits beside it and waits, the read of 2000
  // is larger than the whole limit and is removed, and the send is dropped because its file is not
  // there. A change to one size shifts the room of the items after it and so the expected JSON.
  FormatTest() {
    w.unattended();
    testing::WriteProfile(
        w, "ST1.KXM",
        LayoutA(Settings("KX", {{kSlotUploadDir, "C:\\UPLOAD\\ST1"},
                                {kSlotCatalogDays, "7"},
                                {kSlotFwdInterval, "6"},
                                {kSlotMaxBytes, "1000"}}),
                {"\\FILES"}));
    w.tree.write("UPLOAD/ST1/NOTE.TXT", std::string(600, 'n'));
    w.tree.writeLines("HAULER/ST1.EFC", {"B\\FILES\\A.ZIP|500", "A7|2000",
                                         "CC:\\SEND\\GONE.TXT||N"});
    // Day and month of the last catalogue request, 1 March, without a year. With seven catalogue
    // days the next one is due on 8 March.
    w.tree.writeLines("HAULER/ST1.DAY", {"0103\xFF"});
    // A "+" in front marks an entry already seen, a blank a new one, so the listing counts one of
    // each.
    w.tree.writeLines("HAULER/ST1.DIR",
                      {"+\\FILES\\OLD.ZIP 10", " \\FILES\\NEW.ZIP 20"});
    // The third line deletes an upload and the fourth pops a queue record by its tag; they are
    // counted as one upload and one tagged job out of five lines.
    w.tree.writeLines(
        "KX/ST1.KXD",
        {"!PA3XYZ", "ST1", "!!DDEL C:\\UPLOAD\\ST1\\NOTE.TXT",
         "!!DC:\\HAULER\\HAULER.EXE EFC ST1 0123ABCD",
         "!!DIF EXIST C:\\HAULER\\ST1.GO! DEL C:\\HAULER\\ST1.GO!"});
    w.tree.write("REM/PA3XYZ.000", "x");
  }
  // The date is fixed at 5 March 2026, between the last catalogue request and the next, so nothing
  // is due and the expected dates do not depend on the day of the run.
  TestWorld w{"", {2026, 3, 5}, 10};
};

TEST_F(FormatTest, JsonHasTheDocumentedShape) {
  const auto st = jobs::Survey(w.ctx, {});
  // The whole text is compared, so the order of the keys and the use of null instead of 0 are part
  // of the contract. The room starts at 999, one below the limit, and the upload of 600 leaves
  // 399; the download of 500 is therefore 101 over. The removed read uses up no room, and the
  // dropped send has null for both size and room. Only the waiting download is in keptQueue.
  EXPECT_EQ(
      jobs::FormatJson(w.ctx, st),
      R"({"version":1,"stations":[{"call":"ST1","profile":"ST1.KXM",)"
      R"("loaded":true,"warnings":1,"errors":0,"program":"KX",)"
      R"("maxBytes":1000,"fwdInterval":6,)"
      R"("hours":[1,7,13,19],"uploadDir":"C:\\UPLOAD\\ST1\\",)"
      R"("queue":"C:\\HAULER\\ST1.EFC","uploads":[{"index":1,)"
      R"("source":"upload","kind":"upload","target":"NOTE.TXT","size":600,)"
      R"("verdict":"goes","reason":null,"room":999,"over":0,"message":null,)"
      R"("doFileLines":6,"reposted":false}],"jobs":[{"index":1,)"
      R"("source":"queue","line":"B\\FILES\\A.ZIP|500","tag":"ADA1F6F9",)"
      R"("kind":"download","target":"\\FILES\\A.ZIP","size":500,)"
      R"("verdict":"waits","reason":null,"room":399,"over":101,)"
      R"("message":null,"doFileLines":0},{"index":2,"source":"queue",)"
      R"("line":"A7|2000","tag":"DD9B488D","kind":"read","target":"#7",)"
      R"("size":2000,"verdict":"removed","reason":"too-large","room":399,)"
      R"("over":0,"message":"Dowloaden van bericht #7 bij ST1 is )"
      R"(onmogelijk!*Dit bericht is: 2000 Bytes, het limiet staat ingesteld )"
      R"(op: 1000 Bytes.*Download opdracht is verwijdert.*",)"
      R"("doFileLines":0},{"index":3,"source":"queue",)"
      R"("line":"CC:\\SEND\\GONE.TXT||N","tag":"FF44C5D5","kind":"send",)"
      R"("target":"C:\\SEND\\GONE.TXT","size":null,"verdict":"dropped",)"
      R"("reason":"file-missing","room":null,"over":0,"message":null,)"
      R"("doFileLines":0}],"nextPass":{"files":1,"bytes":600,"actions":1,)"
      R"("doFile":true,"catalogueRequest":false,"queueRewritten":true,)"
      R"("keptQueue":["B\\FILES\\A.ZIP|500"]},"catalogue":{"days":7,)"
      R"("used":true,"lastRequest":"01-03","nextDue":"2026-03-08",)"
      R"("pending":false,"saveFileWaits":false,"messageListWaits":false,)"
      R"("dirList":{"entries":2,"new":1,"seen":1}},"doFile":{"lines":5,)"
      R"("uploads":1,"jobs":1,"taggedJobs":1,"catalogue":true,)"
      R"("reverse":false},"messages":{"addressee":"PA3XYZ","waiting":1}}]})"
      "\n");
}

TEST_F(FormatTest, JsonEscapesAndGivesCp437AsUtf8) {
  // The command holds a quote, a backslash, a control character and the byte 0x82, which is é in
  // code page 437. The first three must come out as JSON escapes, the last as the two UTF-8 bytes
  // C3 A9.
  w.tree.writeLines("HAULER/ST1.EFC", {"D\"q\"\\\x01\x82|C:\\A.TXT"});
  const std::string j = jobs::FormatJson(w.ctx, jobs::Survey(w.ctx, {}));
  EXPECT_NE(j.find(R"("target":"\"q\"\\\u0001)"
                   "\xC3\xA9"
                   R"(")"),
            std::string::npos)
      << j;
  EXPECT_EQ(jobs::FormatJson(w.ctx, {}), "{\"version\":1,\"stations\":[]}\n");
}

// Columns of a UTF-8 line.
std::size_t Columns(const std::string& utf8) {
  // Code page 437 has one byte for each character, so the converted length is the number of
  // columns; the UTF-8 length would count a line-drawing character as three.
  return Utf8ToCp437(utf8).size();
}

TEST_F(FormatTest, PlainFitsEightyColumnsAlignedAndColoursOnlyWhenAsked) {
  // A long target, a long message, and a name of many columns.
  w.tree.writeLines("HAULER/ST1.EFC",
                    {"B\\FILES\\" + std::string(60, 'L') + "\\A.ZIP|5000",
                     "A7|2000", "D//PAR|C:\\A.TXT"});
  // One survey serves both the plain and the coloured output below, so the two differ only by the
  // colour flag.
  const auto st = jobs::Survey(w.ctx, {});
  const std::string plain = jobs::FormatPlain(w.ctx, st, false);
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  std::size_t start = 0;
  int rows = 0;
  for (std::size_t at; (at = plain.find('\n', start)) != std::string::npos;
       start = at + 1) {
    const std::string l = plain.substr(start, at - start);
    EXPECT_LE(Columns(l), 80u) << l;
    // Item rows: the index right-aligned in columns 3-6, the size ending
    // in column 57, the verdict from column 60.
    const std::string c = Utf8ToCp437(l);
    // An item row is recognised by a digit in column 6, where the index ends, and a blank after
    // it. String indexes are one less than the columns, so c[56] is column 57.
    if (c.size() > 7 && c[5] >= '0' && c[5] <= '9' && c[6] == ' ') {
      // Stops before c[59] could be read past the end of a short row.
      ASSERT_GT(c.size(), 60u) << l;
      EXPECT_NE(c[56], ' ') << l;
      EXPECT_EQ(c.substr(57, 2), "  ") << l;
      EXPECT_NE(c[59], ' ') << l;
      ++rows;
    }
  }
  // The fixture's upload and the three queue lines. The count also proves that the alignment
  // checks above were reached at all.
  EXPECT_EQ(rows, 4);
  EXPECT_NE(plain.find("~"), std::string::npos);  // the long path cut
  // 5000 / 1024 is 4.88, shown as 4.9 KB; 5000 is above the limit of 1000, so the download is
  // removed and does not wait.
  EXPECT_NE(plain.find(" 4.9 KB  removed: too large"), std::string::npos)
      << plain;
  // The message parts its lines with "*"; in the plain text each part stands on a row of its own.
  EXPECT_NE(plain.find("          > Download opdracht is verwijdert."),
            std::string::npos);
  // One date form, DD-MM-YYYY: the day file keeps no year, the last
  // request lies before today; counts with their plurals.
  EXPECT_NE(plain.find("  catalogue  every 7 days, last 01-03-2026, next due "
                       "08-03-2026\n"),
            std::string::npos)
      << plain;
  EXPECT_NE(plain.find("  dirlist    2 entries, 1 new, 1 seen\n"),
            std::string::npos);
  const std::string colour = jobs::FormatPlain(w.ctx, st, true);
  // The reset follows the verdict directly, so the colour does not run on into the rest of the
  // row.
  EXPECT_NE(colour.find("\x1b[32mgoes\x1b[0m"), std::string::npos);
  EXPECT_NE(colour.find("\x1b[31mremoved: too large\x1b[0m"),
            std::string::npos);
}

TEST_F(FormatTest, AFaultyProfileIsListedAsWhereThePassEnds) {
  // ST0 sorts before ST1, so the faulty profile comes first and the good one after it shows that
  // the survey does not stop.
  w.tree.writeLines("HAULER/ST0.KXM", {"KX", "only two lines"});
  const auto st = jobs::Survey(w.ctx, {});
  ASSERT_EQ(st.size(), 2u);
  EXPECT_FALSE(st[0].loaded);
  EXPECT_TRUE(st[1].loaded);  // the listing goes on
  const std::string j = jobs::FormatJson(w.ctx, st);
  // The entry ends after the counts: a profile that did not load has no limits, queue or next pass
  // to give.
  EXPECT_NE(j.find(R"({"call":"ST0","profile":"ST0.KXM","loaded":false,)"
                   R"("warnings":0,"errors":1},)"),
            std::string::npos);
  EXPECT_NE(jobs::FormatPlain(w.ctx, st, false)
                .find("ST0      profile ST0.KXM cannot be loaded: the pass "
                      "ends here\n  ! 1 error: hauler-jobs check ST0\n"),
            std::string::npos);
}

TEST(HumanSize, StepsOf1024WithOneDecimal) {
  // A negative size stands for one that is not known, as for a send whose file is gone.
  EXPECT_EQ(jobs::HumanSize(-1), "-");
  EXPECT_EQ(jobs::HumanSize(0), "0 B");
  EXPECT_EQ(jobs::HumanSize(1023), "1023 B");
  EXPECT_EQ(jobs::HumanSize(1024), "1.0 KB");
  EXPECT_EQ(jobs::HumanSize(1536), "1.5 KB");
  EXPECT_EQ(jobs::HumanSize(5 * 1024 * 1024), "5.0 MB");
  // One byte short of 2 GB, so the decimal is rounded and not cut off, which would give 1.9.
  EXPECT_EQ(jobs::HumanSize(2147483647), "2.0 GB");
}

}  // namespace
}  // namespace hauler
