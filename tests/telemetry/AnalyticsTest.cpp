/*
 * Tests the analytics event type and its sinks. It covers how an event caps names, keys, values
 * and its parameter count, how values are formatted, and which of the sink's two LogEvent forms
 * Send picks. It also checks how the log-file sink writes, escapes and protects its file. Each
 * test that installs a sink restores the previous one before it ends, either by hand or through
 * AnalyticsRecorder's destructor, so the tests stay independent of each other.
 */
#include "telemetry/AnalyticsEvent.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/telemetry/AnalyticsRecorder.h"

namespace {

// Names and keys keep 64 characters, values keep 256, and an event holds six parameters. An index
// outside the parameters gives an empty key rather than failing.
TEST(AnalyticsEvent, NamesKeysAndValuesAreCutToTheirRoomAndASeventhParameterIsDropped) {
  const std::string longName(80, 'n');
  const std::string longKey(70, 'k');
  const std::string longValue(300, 'v');
  AppleAnalyticsEvent event(longName.c_str());
  EXPECT_EQ(event.GetName().length, 64);
  EXPECT_TRUE(event.AddParamText(longKey.c_str(), longValue.c_str()));
  EXPECT_EQ(event.GetKey(0).length, 64);
  EXPECT_EQ(event.GetValue(0).length, 256);
  // Indexes 1 to 5 fill the event to six parameters, so the next add is refused and the count
  // stays at 6.
  for (int i = 1; i < 6; ++i) EXPECT_TRUE(event.AddParam("n", i));
  EXPECT_FALSE(event.AddParam("seventh", 7));
  EXPECT_EQ(event.GetParamCount(), 6);
  EXPECT_EQ(event.GetValue(5), Jy::PureString("5"));
  EXPECT_EQ(event.GetKey(6).length, 0);
  EXPECT_EQ(event.GetKey(-1).length, 0);
}

// Floats are written with six decimals, so 0.5f reads as 0.500000.
TEST(AnalyticsEvent, ValuesAreWrittenWithTheEnginesFormatter) {
  AppleAnalyticsEvent event("User authenticated in Game Center");
  event.AddParam("Friends number", 12);
  event.AddParam("Ratio", 0.5f);
  event.AddParam("Name", Jy::PureString("Ann"));
  EXPECT_EQ(event.GetValue(0), Jy::PureString("12"));
  EXPECT_EQ(event.GetValue(1), Jy::PureString("0.500000"));
  EXPECT_EQ(event.GetValue(2), Jy::PureString("Ann"));
}

// An event with no parameters reaches the one-argument LogEvent. One with parameters reaches the
// dictionary form, with its pairs in insertion order and integers as decimal text.
TEST(AnalyticsEvent, SendLogsByNameAloneWithoutParametersAndWithTheDictionaryOtherwise) {
  AnalyticsRecorder recorder;
  AppleAnalyticsEvent("Enter statistics").Send();
  AppleAnalyticsEvent withParams("Single Play");
  withParams.AddParamText("Table", "Mars");
  withParams.AddParam("PlayerNum", 2);
  withParams.Send();
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[0].name, "Enter statistics");
  EXPECT_FALSE(recorder.events[0].withDictionary);
  EXPECT_EQ(recorder.events[1].name, "Single Play");
  EXPECT_TRUE(recorder.events[1].withDictionary);
  EXPECT_EQ(recorder.events[1].params,
            (std::vector<std::pair<std::string, std::string>>{{"Table", "Mars"}, {"PlayerNum", "2"}}));
}

TEST(AnalyticsEvent, WithoutASinkEventsGoNowhere) {
  cAnalyticsSink* previous = SetAnalyticsSink(nullptr);
  AppleAnalyticsEvent("dropped").Send();
  EXPECT_EQ(GetAnalyticsSink(), nullptr);
  SetAnalyticsSink(previous);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each event becomes one line: the name, then a tab before each key=value pair. Tab, newline, '=',
// backslash and bytes above 0x7F in names, keys or values are written as \xHH, so the separators
// stay unambiguous. A second sink on the same path appends instead of truncating.
TEST(AnalyticsLogFile, AppendsOneEscapedLinePerEvent) {
  const std::string path = testing::TempDir() + "analytics_log_test.log";
  std::remove(path.c_str());
  {
    cAnalyticsLogFileSink sink(Jy::PureString(path.c_str()));
    ASSERT_TRUE(sink.IsOpen());
    cAnalyticsSink* previous = SetAnalyticsSink(&sink);
    AppleAnalyticsEvent("Start").Send();
    AppleAnalyticsEvent event("Banner\tclick");
    event.AddParamText("a=b", "line\nbreak");
    event.AddParamText("Table",
                       "\xC3\x9C"
                       "ber\\");
    event.Send();
    SetAnalyticsSink(previous);
  }
  {
    // A second run appends.
    cAnalyticsLogFileSink sink(Jy::PureString(path.c_str()));
    sink.LogEvent("Again");
  }
  EXPECT_EQ(ReadAll(path),
            "Start\n"
            "Banner\\x09click\ta\\x3Db=line\\x0Abreak\tTable=\\xC3\\x9Cber\\x5C\n"
            "Again\n");
  std::remove(path.c_str());
}

// The sink creates the file with mode 0600, and when it reopens a file that was changed to 0644,
// it sets the mode back to 0600.
TEST(AnalyticsLogFile, TheLogIsReadableByItsOwnerAloneAlsoWhenAnEarlierOneWasNot) {
  const std::string path = testing::TempDir() + "analytics_mode_test.log";
  std::remove(path.c_str());
  const auto mode = [&path] {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 0777) : 0u;
  };
  {
    cAnalyticsLogFileSink sink(Jy::PureString(path.c_str()));
    ASSERT_TRUE(sink.IsOpen());
  }
  EXPECT_EQ(mode(), 0600u);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  {
    cAnalyticsLogFileSink sink(Jy::PureString(path.c_str()));
    ASSERT_TRUE(sink.IsOpen());
  }
  EXPECT_EQ(mode(), 0600u);
  std::remove(path.c_str());
}

TEST(AnalyticsLogFile, APathThatCannotBeOpenedDropsEvents) {
  // The five-byte path has a NUL at index 3, and the sink must refuse it rather than open the
  // shorter prefix.
  const char bad[] = {'/', 'n', 'o', '\0', 'x'};
  for (const Jy::PureString path :
       {Jy::PureString(""), Jy::PureString("/nonexistent-dir/x/analytics.log"), Jy::PureString(bad, 5)}) {
    cAnalyticsLogFileSink sink(path);
    EXPECT_FALSE(sink.IsOpen());
    // A sink that failed to open must drop the event without failing.
    sink.LogEvent("nothing");
  }
}

}  // namespace

namespace {

// When a sink is already installed, InstallDefaultAnalyticsSink returns it and leaves it in place.
TEST(AnalyticsLogFile, TheDefaultLogLeavesAnInstalledSinkInPlace) {
  AnalyticsRecorder recorder;
  EXPECT_EQ(InstallDefaultAnalyticsSink(), &recorder);
  EXPECT_EQ(GetAnalyticsSink(), &recorder);
}

}  // namespace
