/*
 * Tests the start-up object and the frame splitting it relies on. The Probe subclass exposes the
 * protected step setter, language hook and error handler, so a test can jump to a step, call
 * process() once and inspect what changed. The first steps run one per process() call from
 * StepPreInit, and an out-of-range step is fatal. The InitGame step installs the object's
 * file-read error handler until destroy() or destruction. Applying "ita" rewrites the global
 * millionMeasureText, so that test restores the text and the applet's language before it ends.
 */
#include "app/startup/InitAppObject.h"

#include <string>

#include <gtest/gtest.h>

#include "app/startup/EngineStartup.h"
#include "jy/io/FileSystem_General.h"
#include "shell/Applet.h"
#include "shell/CommonHelpers.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Opens the protected parts the tests look at.
struct Probe : IphoneInitAppObject {
  using InitAppObject::ApplyLanguage;
  using InitAppObject::mErrorHandler;
  using InitAppObject::SetStep;
};

// Keeps only the low byte of each UCS-2 unit, so the comparisons below hold only for ASCII text
// such as "Mil".
std::string utf8(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

TEST(InitAppObject, StartsAtTheFirstStepAndNamesEachStep) {
  Probe probe;
  EXPECT_EQ(probe.GetStep(), InitAppObject::StepPreInit);
  const char* expected[] = {"PreInit",      "ObtainGameDataPath",    "ApplyPatchData",
                            "InitGame",     "ApplyLanguageSettings", "InitPlatform",
                            "LoadGameData", "PreChangeGameFlow",     "ChangeGameFlow"};
  for (std::int32_t i = 0; i < InitAppObject::StepCount; ++i)
    EXPECT_STREQ(InitAppObject::StepName(i), expected[i]);
  // The names cover indices 0 to StepCount - 1; one below or one past that range gives "?".
  EXPECT_STREQ(InitAppObject::StepName(-1), "?");
  EXPECT_STREQ(InitAppObject::StepName(InitAppObject::StepCount), "?");
}

TEST(InitAppObject, AStepIndexOutsideTheStepsIsFatal) {
  // Below zero, exactly one past the last step, and far past it; each bad index gets a fresh
  // probe.
  for (std::int32_t bad : {-1, static_cast<std::int32_t>(InitAppObject::StepCount), 1000}) {
    Probe probe;
    probe.SetStep(bad);
    EXPECT_FATAL(probe.process(0.016f)) << bad;
  }
}

TEST(InitAppObject, TheFirstStepsRunOnePerCallInOrder) {
  Probe probe;
  // Up to the step that asks the game flow for the starter.
  for (std::int32_t expectedNext = 1; expectedNext < InitAppObject::StepChangeGameFlow; ++expectedNext) {
    // StepsRunInProcess is a static counter, so the test checks that each call adds exactly one
    // rather than comparing absolute values.
    const std::int32_t ran = InitAppObject::StepsRunInProcess();
    probe.process(0.016f);
    EXPECT_EQ(InitAppObject::StepsRunInProcess(), ran + 1);
    EXPECT_EQ(probe.GetStep(), expectedNext);
  }
  // Stopping before StepChangeGameFlow keeps the loop out of the game-flow step; destroy() then
  // undoes what the steps set up.
  probe.destroy();
}

TEST(InitAppObject, StartUpReadErrorsAreAbsorbedUntilTheObjectGoes) {
  ASSERT_NE(Jy::fileSystem, nullptr);
  // The file system's handler is global; it is saved here and put back at the end so later tests
  // find it unchanged.
  Jy::InputStreamErrorHandler* before = Jy::fileSystem->errorHandler;
  {
    Probe probe;
    // Jumping straight to StepInitGame makes the next process() run only that step, which installs
    // the probe's handler.
    probe.SetStep(InitAppObject::StepInitGame);
    probe.process(0.016f);
    EXPECT_EQ(Jy::fileSystem->errorHandler, &probe.mErrorHandler);
    // Absorbed: the handler returns.
    Jy::fileSystem->errorHandler->onError();
    probe.destroy();
    // destroy() installs the null handler, not the one saved in `before`.
    EXPECT_EQ(Jy::fileSystem->errorHandler, &Jy::nullInputStreamErrorHandler);
    // Installed again, then the object goes without destroy(): the handler
    // does not outlive it.
    probe.SetStep(InitAppObject::StepInitGame);
    probe.process(0.016f);
  }
  // The destructor without destroy() also resets to the null handler, so the global never points
  // into a dead object.
  EXPECT_EQ(Jy::fileSystem->errorHandler, &Jy::nullInputStreamErrorHandler);
  Jy::fileSystem->errorHandler = before;
}

TEST(InitAppObject, ItalianScoreStringsAbbreviateMillionsWithMil) {
  // millionMeasureText is global; its text is saved to show "eng" leaves it alone and to restore
  // it afterwards.
  const std::string before = utf8(millionMeasureText.view());
  Probe probe;
  probe.ApplyLanguage("eng");
  EXPECT_TRUE(gApplet.GetLanguage() == "eng");
  EXPECT_EQ(utf8(millionMeasureText.view()), before);
  probe.ApplyLanguage("ita");
  EXPECT_TRUE(gApplet.GetLanguage() == "ita");
  EXPECT_EQ(utf8(millionMeasureText.view()), "Mil");
  millionMeasureText.setAsUtf8(before.data(), static_cast<std::int32_t>(before.size()));
  gApplet.SetLanguage("eng");
}

TEST(SimulationPasses, FramesAboveTwentyFiveMillisecondsAreSplitInTwoHalves) {
  struct Case {
    float frame;
    std::int32_t passes;
    float pass;
  };
  // 0.025 s is the longest single pass; anything longer runs two passes of half the frame, e.g.
  // 0.03 s gives 2 x 0.015 s.
  const Case cases[] = {
      {0.01f, 1, 0.01f},      {0.016667f, 1, 0.016667f}, {0.025f, 1, 0.025f},
      {0.0251f, 2, 0.01255f}, {0.03f, 2, 0.015f},        {0.05f, 2, 0.025f},
  };
  for (const Case& c : cases) {
    float pass = -1.0f;
    EXPECT_EQ(Jy::simulationPasses(c.frame, pass), c.passes) << c.frame;
    EXPECT_FLOAT_EQ(pass, c.pass) << c.frame;
  }
}

}  // namespace
