// The closing lines' report of the texts and textures a run asked for and
// did not get, of the tutorial's runs, and of the link the browser was
// asked to open.
#include <gtest/gtest.h>

#include <string>

#include "app/startup/HostApp.h"
#include "jy/render/BitmapRepository.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringTable.h"
#include "tests/support/FakePlatformServices.h"

namespace {

TEST(ClosingLines, NameTheMissingTextsAndTexturesWithTheFirstOfEach) {
  struct Case {
    std::int32_t texts;
    const char* firstText;
    std::int32_t textures;
    const char* firstTexture;
    const char* lines;
  };
  const Case cases[] = {
      {0, "", 0, "", "pinball: missing texts 0\npinball: missing textures 0\n"},
      {3, "TUTORIAL_DESC_01_3", 0, "",
       "pinball: missing texts 3 (first: TUTORIAL_DESC_01_3)\npinball: missing textures 0\n"},
      {0, "", 1, "./DemoTable/meta/icon.jyt",
       "pinball: missing texts 0\npinball: missing textures 1 (first: ./DemoTable/meta/icon.jyt)\n"},
  };
  for (const Case& c : cases) {
    sRunSummary summary;
    summary.missingTexts = c.texts;
    summary.firstMissingText = c.firstText;
    summary.missingTextures = c.textures;
    summary.firstMissingTexture = c.firstTexture;
    const std::string text = describeRun(summary);
    EXPECT_NE(text.find(c.lines), std::string::npos) << text;
    // Both lines always, each once.
    EXPECT_EQ(text.find("pinball: missing texts"), text.rfind("pinball: missing texts"));
  }
}

// The tutorial's line shows only after a run that met the tutorial: its
// ends with the last one's seconds, and its skips.
TEST(ClosingLines, TellTheTutorialsEndsAndSkipsWhenThereWereAny) {
  const struct {
    std::int32_t ended;
    float seconds;
    std::int32_t skipped;
    const char* line;
  } cases[] = {
      {0, 0.0f, 0, nullptr},
      {1, 12.5f, 0, "pinball: tutorial: ended 1 (last after 12.5 s), skipped 0\n"},
      {0, 0.0f, 2, "pinball: tutorial: ended 0 (last after 0.0 s), skipped 2\n"},
  };
  for (const auto& c : cases) {
    sRunSummary summary;
    summary.tutorialsEnded = c.ended;
    summary.tutorialSeconds = c.seconds;
    summary.tutorialsSkipped = c.skipped;
    const std::string text = describeRun(summary);
    if (c.line == nullptr) {
      EXPECT_EQ(text.find("pinball: tutorial:"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
  }
}

// A link from outside data is named by its scheme, host, port and path: its
// password, token and fragment stay out of the closing lines.
TEST(ClosingLines, NameTheLinkAskedForWithoutItsSecrets) {
  AppTest::FakePlatformServices services;
  services.openAnswer = false;
  openURL("https://player:SECRET1@example.com:8443/news/page.html?token=SECRET2#SECRET3");
  sRunSummary summary;
  summary.addressAsked = lastAddressAsked(summary.addressOpened);
  const std::string text = describeRun(summary);
  EXPECT_NE(
      text.find("\npinball: browser asked to open https://example.com:8443/news/page.html, not opened\n"),
      std::string::npos)
      << text;
  EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

// What an earlier run (or anything before the run) missed is not this
// run's: the counts start afresh with each run and are what the lines say.
TEST(ClosingLines, CountWhatTheRunItselfMissed) {
  StringTable::missingTexts().note("BEFORE_THE_RUN");
  Jy::bitmapRepository.missingTextures().note("before_the_run.jyt");
  Host::Options options;
  options.headless = true;
  options.headlessByChoice = true;
  options.frameLimitGiven = true;
  options.frames = 20;
  options.width = 48;
  options.height = 64;
  sRunSummary summary;
  std::string error;
  ASSERT_TRUE(runApplication(options, summary, error)) << error;
  EXPECT_FALSE(StringTable::missingTexts().contains("BEFORE_THE_RUN"));
  EXPECT_FALSE(Jy::bitmapRepository.missingTextures().contains("before_the_run.jyt"));
  EXPECT_EQ(summary.missingTexts, StringTable::missingTexts().count());
  EXPECT_EQ(summary.missingTextures, Jy::bitmapRepository.missingTextures().count());
  EXPECT_NE(summary.firstMissingText, "BEFORE_THE_RUN");
  EXPECT_NE(summary.firstMissingTexture, "before_the_run.jyt");
}

}  // namespace
