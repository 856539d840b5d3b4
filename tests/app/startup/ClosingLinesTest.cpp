// The closing lines' report of the texts and textures a run asked for and
// did not get.
#include <gtest/gtest.h>

#include <string>

#include "app/startup/HostApp.h"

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

}  // namespace
