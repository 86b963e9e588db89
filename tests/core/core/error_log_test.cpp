/*
 * Follows an error from the handler that throws it to its entry in the debugger output and the log
 * file. Dispatch catches the error and passes it on with the handler's name, and the log stamps it
 * with the fake clock's time. The log counts repeats within a minute instead of writing them, and
 * drops older lines to stay within its size bound. Some tests drive ErrorLog directly to control
 * its clock and bound, and the last two check the helpers for trimming and for counting seconds.
 */
#include "core/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "core/dispatcher.h"
#include "support/app_fixture.h"

namespace velmora {
namespace {

// Cuts the log at each CR LF. An unfinished last line fails the test and is left out of the
// result.
std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without its end in: " << log;
    if (end == std::string::npos) break;
    lines.push_back(log.substr(at, end - at));
    // Steps over both bytes of the line end. For "a\r\nbb\r\n" the position goes 0, 3, 7, which is
    // the size, so no empty line follows the last one.
    at = end + 2;
  }
  return lines;
}

class ErrorLogTest : public ::testing::Test, public AppFixture {
 protected:
  // Hour and date stay as the fixture's clock has them, hence 2026-12-20 12 in the expected
  // stamps.
  void At(int minute, int second) {
    fake.clock.now.minute = minute;
    fake.clock.now.second = second;
  }
  std::vector<std::string> LogLines() const { return Lines(fake.diagnostics.log); }
};

TEST_F(ErrorLogTest, AFailedHandlerIsWrittenWithItsNameToTheDebuggerAndTheFile) {
  At(0, 5);
  EXPECT_FALSE(
      Dispatch(state, "TMainForm.LMDButton6Click", [] { throw PlatformError("CreateFileA", 5); }));
  At(0, 6);
  EXPECT_FALSE(Dispatch(state, HandlerName("VelmoraMain", 0x111, 0x3EE),
                        [] { throw Error("two\r\nlines"); }));
  // Not an exception class at all, and given without a handler name: both parts of the entry fall
  // back to fixed words.
  Dispatch(state, [] { throw 7; });

  // CR and LF each become a space, so "two\r\nlines" stays a single entry with two spaces in it.
  const std::vector<std::string> want = {
      "2026-12-20 12:00:05 TMainForm.LMDButton6Click: CreateFileA failed (system error 5)",
      "2026-12-20 12:00:06 VelmoraMain message 0x0111 wParam 0x3EE: two  lines",
      "2026-12-20 12:00:06 a handler: an error of no known type",
  };
  EXPECT_EQ(LogLines(), want);
  ASSERT_EQ(fake.diagnostics.debugLines.size(), 3u);
  EXPECT_EQ(fake.diagnostics.debugLines[0], "Velmora: " + want[0] + "\r\n");
  // The handler's own reset still happens.
  EXPECT_EQ(view.log.back(), "repaint");
}

TEST_F(ErrorLogTest, AnErrorRepeatedWithinAMinuteIsCountedAndTheNextEntryAfterItSaysHowOften) {
  ErrorLog log(&fake.diagnostics, &fake.clock);
  At(0, 0);
  log.Record("TMainForm.Timer2Timer", "disk full");
  for (int s = 1; s <= 4; ++s) {
    At(0, s * 10);
    log.Record("TMainForm.Timer2Timer", "disk full");
  }
  At(0, 50);
  log.Record("TOptions.FormCreate", "disk full");  // another handler: another error
  // Exactly 60 seconds after the written entry, which is already enough for a new one. It reports
  // the four repeats at 10, 20, 30 and 40 seconds; the other handler's entry at 50 doesn't disturb
  // that count.
  At(1, 0);
  log.Record("TMainForm.Timer2Timer", "disk full");
  // Only 30 seconds after the last written entry, so this one is counted and shows up as "1 more"
  // in the next.
  At(1, 30);
  log.Record("TMainForm.Timer2Timer", "disk full");
  At(0, 0);  // the clock set back: the minute counts as gone
  log.Record("TMainForm.Timer2Timer", "disk full");

  const std::vector<std::string> want = {
      "2026-12-20 12:00:00 TMainForm.Timer2Timer: disk full",
      "2026-12-20 12:00:50 TOptions.FormCreate: disk full",
      "2026-12-20 12:01:00 TMainForm.Timer2Timer: disk full (4 more since 2026-12-20 12:00:00)",
      "2026-12-20 12:00:00 TMainForm.Timer2Timer: disk full (1 more since 2026-12-20 12:01:00)",
  };
  EXPECT_EQ(LogLines(), want);
  EXPECT_EQ(fake.diagnostics.debugLines.size(), want.size());
}

TEST_F(ErrorLogTest, AFullLogDropsItsOlderHalfAndNeverCutsAnEntry) {
  // An entry takes 40 or 41 bytes with its line end, so 40 of them come to about 1,600 bytes and
  // the log must be trimmed several times.
  constexpr std::size_t kBound = 400;
  fake.diagnostics.log = "an entry of an older run\r\n";
  ErrorLog log(&fake.diagnostics, &fake.clock, kBound);
  for (int i = 0; i < 40; ++i) {
    At(i / 60, i % 60);
    log.Record("a handler", "error " + std::to_string(i));
    ASSERT_LE(fake.diagnostics.log.size(), kBound) << "after error " << i;
  }
  const std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "2026-12-20 12:00:39 a handler: error 39");
  EXPECT_EQ(lines.front().substr(0, 17), "2026-12-20 12:00:") << lines.front();
  // Half the bound is 200 bytes, and a cut that falls inside an entry loses at most another 40.
  EXPECT_GE(fake.diagnostics.log.size(), kBound / 2 - 40);
  // Entries are in order and none is missing from the first kept to the last.
  const int first = std::stoi(lines.front().substr(lines.front().rfind(' ') + 1));
  for (std::size_t k = 0; k < lines.size(); ++k)
    EXPECT_EQ(lines[k].substr(lines[k].rfind(' ') + 1), std::to_string(first + int(k)));
}

TEST_F(ErrorLogTest, ALogThatCannotBeWrittenLosesOnlyItsEntriesAndIsTriedAgain) {
  fake.diagnostics.failWrites = true;
  At(0, 0);
  EXPECT_FALSE(Dispatch(state, "TSearch.FormActivate", [] { throw Error("first"); }));
  EXPECT_EQ(view.log.back(), "repaint");
  EXPECT_EQ(fake.diagnostics.debugLines.size(), 1u);

  fake.diagnostics.failWrites = false;
  // The file's content changes behind the log's back; the next entry must be appended to what is
  // there now. "first" isn't written later.
  fake.diagnostics.log = "written by another copy\r\n";
  At(0, 1);
  EXPECT_FALSE(Dispatch(state, "TSearch.FormActivate", [] { throw Error("second"); }));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "written by another copy",
                            "2026-12-20 12:00:01 TSearch.FormActivate: second",
                        }));
}

TEST(NewerHalf, KeepsWholeLinesFromTheEnd) {
  struct Case {
    const char* log;
    std::size_t keep;
    const char* want;
  };
  // The three-line log has 11 bytes, with lines starting at 0, 3 and 7. Keeping 8 cuts at 3, a
  // line start; keeping 6 cuts at 5, so the result begins at 7.
  const Case cases[] = {
      {"a\r\nbb\r\ncc\r\n", 100, "a\r\nbb\r\ncc\r\n"},  // fits: unchanged
      {"a\r\nbb\r\ncc\r\n", 8, "bb\r\ncc\r\n"},         // the cut falls on a line start
      {"a\r\nbb\r\ncc\r\n", 6, "cc\r\n"},               // inside "bb": from the next line
      {"a\r\nbb\r\ncc\r\n", 2, ""},                     // inside the last line: nothing
      {"no line end at all", 5, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NewerHalf(c.log, c.keep), c.want) << c.log << " keep " << c.keep;
}

TEST(SecondsOf, CountsAcrossMonthsYearsAndLeapDays) {
  const std::int64_t day = 24 * 3600;
  EXPECT_EQ(SecondsOf({1970, 1, 1, 0, 0, 0}), 0);
  // 2000 is divisible by 400 and has a 29 February; 2100 is divisible by 100 but not by 400 and
  // has none.
  EXPECT_EQ(SecondsOf({2000, 3, 1, 0, 0, 0}) - SecondsOf({2000, 2, 28, 0, 0, 0}), 2 * day);
  EXPECT_EQ(SecondsOf({2100, 3, 1, 0, 0, 0}) - SecondsOf({2100, 2, 28, 0, 0, 0}), day);
  EXPECT_EQ(SecondsOf({2027, 1, 1, 0, 0, 30}) - SecondsOf({2026, 12, 31, 23, 59, 30}), 60);
}

}  // namespace
}  // namespace velmora
