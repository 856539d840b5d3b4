/*
 * Tests the switch between game states that GameFlow drives. Each test gets a 16 by 16 headless GL
 * surface made current, the display manager sized to it, a counting file system installed in place
 * of Jy::fileSystem, and a freshly initialised GameFlow. Probe states write every life-cycle call
 * they receive into one log per test, so a test can check the order of the calls. Loading happens
 * on another thread, so the helpers keep calling process until the expected state is current or
 * the change has stopped. The tests cover the white screen with no state, the hand-over from one
 * state to the next, closing cached files once per completed change, quitting, and the upload
 * budget.
 */
#include "app/flow/GameFlow.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/DisplayManager.h"
#include "host/HeadlessSurface.h"
#include "jy/core/EngineClock.h"
#include "jy/io/FileSystem_General.h"

namespace {

using Strings = std::vector<std::string>;

// A state that writes its life down, in a log shared by the states of a test.
struct Probe : GameFlowObject {
  // addTo hands back addResult unchanged, so a test can choose what the switch sees from that
  // step; every test here keeps the default 0.
  Probe(std::string name, Strings& log, std::int32_t addResult = 0)
      : name_(std::move(name)), log_(log), addResult_(addResult) {}
  std::int32_t addTo(Jy::LoadRepository&) override {
    note("addTo");
    return addResult_;
  }
  void initialize(Jy::UploadRepository&) override { note("initialize"); }
  void postInitialize() override { note("postInitialize"); }
  void destroy() override { note("destroy"); }
  void process(float dt) override {
    note("process");
    lastDt = dt;
  }
  void prerender() override { note("prerender"); }
  void render() override { note("render"); }
  void onPauseRequest() override { note("pause"); }
  void onResolutionChanged() override { note("resolution"); }

  float lastDt = 0.0f;

 private:
  // Entries read as the name and the call, for example "A process"; tests compare these exact
  // strings and read their first character as the probe's name.
  void note(const char* what) { log_.push_back(name_ + " " + what); }
  std::string name_;
  Strings& log_;
  std::int32_t addResult_;
};

// Counts how often the cached files are closed.
struct CountingFileSystem : Jy::FileSystem {
  // Counts closeCached calls only; every other call does nothing, and no file can be opened.
  int closes = 0;
  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>&, std::int32_t) override { return 1; }
  void getInformation(Jy::PureString, Jy::FileSystemEntryInformation&) override {}
  std::int32_t eexists(Jy::PureString) override { return 1; }
  Jy::InputStream* eopen(Jy::PureString) override { return nullptr; }
  void close(Jy::InputStream&) override {}
  void destroy() override {}
  void closeCached() override { ++closes; }
};

class GameFlowTest : public ::testing::Test {
 protected:
  // The surface must be current before the display manager and the flow touch GL, and the counting
  // file system is installed before the flow exists so that every close it makes is counted.
  void SetUp() override {
    std::string error;
    surface_ = Host::HeadlessSurface::create({16, 16, false}, error);
    ASSERT_TRUE(surface_) << error;
    ASSERT_TRUE(surface_->makeCurrent());
    displayManager.initialize(16, 16);
    displayManager.setScreenFrameBuffer(surface_->framebuffer());
    // Saved so that TearDown can put the global file system back for later tests.
    previousFileSystem_ = Jy::fileSystem;
    Jy::fileSystem = &files_;
    flow_ = std::make_unique<GameFlow>();
    flow_->initialize();
  }

  void TearDown() override {
    // The flow goes first, while files_ is still the installed file system.
    flow_.reset();
    Jy::fileSystem = previousFileSystem_;
  }

  // Frames until the object is current (the loader runs on its own thread).
  bool runUntilCurrent(GameFlowObject* object, int maxFrames = 200000) {
    // The check comes before the frame, so a state that is already current costs no frame; the
    // frame limit turns a stuck change into a failure instead of a hang.
    for (int i = 0; i < maxFrames; ++i) {
      if (flow_->current() == object) return true;
      flow_->process(0.016f);
      std::this_thread::yield();
    }
    return flow_->current() == object;
  }

  // Returns true once isChanging is false, whether the change completed or was stopped.
  bool settle(int maxFrames = 200000) {
    for (int i = 0; i < maxFrames && flow_->isChanging(); ++i) {
      flow_->process(0.016f);
      std::this_thread::yield();
    }
    return !flow_->isChanging();
  }

  std::unique_ptr<Host::HeadlessSurface> surface_;
  CountingFileSystem files_;
  Jy::FileSystem* previousFileSystem_ = nullptr;
  std::unique_ptr<GameFlow> flow_;
};

TEST_F(GameFlowTest, WithNothingCurrentRenderClearsTheScreenToWhite) {
  glBindFramebuffer(GL_FRAMEBUFFER, surface_->framebuffer());
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(flow_->current(), nullptr);
  flow_->prerender();
  flow_->render();
  Host::FrameImage frame;
  ASSERT_TRUE(surface_->readPixels(frame));
  int white = 0;
  // 16 by 16 pixels times 4 channels gives 1024 bytes, so every channel of every pixel, alpha
  // included, must be 255.
  for (std::uint8_t byte : frame.rgba) white += byte == 255;
  EXPECT_EQ(white, 16 * 16 * 4);
  // Processing without a current state only steps the switch.
  flow_->process(0.016f);
  flow_->onPauseRequest(true);
  flow_->onResolutionChanged();
  EXPECT_EQ(flow_->current(), nullptr);
}

TEST_F(GameFlowTest, TheCurrentStateHearsTheFrameAndIsReplacedByTheNext) {
  Strings log;
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  EXPECT_TRUE(flow_->isChanging());
  ASSERT_TRUE(runUntilCurrent(first));
  // Loaded through the switch's life cycle, then processed the same frame.
  const Strings loaded{"A addTo", "A initialize", "A postInitialize", "A process"};
  ASSERT_GE(log.size(), loaded.size());
  // Only the last four entries are compared, so any calls logged earlier in the load do not
  // matter.
  EXPECT_EQ(Strings(log.end() - static_cast<std::ptrdiff_t>(loaded.size()), log.end()), loaded);

  log.clear();
  flow_->process(0.02f);
  flow_->prerender();
  flow_->render();
  flow_->onPauseRequest(false);
  flow_->onPauseRequest(true);
  EXPECT_EQ(log, (Strings{"A process", "A prerender", "A render", "A pause", "A pause"}));
  EXPECT_FLOAT_EQ(first->lastDt, 0.02f);

  // A resize reaches the current state through the display manager.
  log.clear();
  // The resize goes through the global display manager, not the flow, yet it must reach the
  // current state.
  displayManager.onDisplayResized(12, 10);
  EXPECT_EQ(log, Strings{"A resolution"});

  // The old state keeps running while the next loads, then goes.
  log.clear();
  auto* second = new Probe("B", log);
  flow_->changeTo(second);
  ASSERT_TRUE(runUntilCurrent(second));
  // A is gone before B's first pass; B's life cycle ran before it too.
  const auto aDestroyed = std::find(log.begin(), log.end(), "A destroy");
  const auto bPost = std::find(log.begin(), log.end(), "B postInitialize");
  const auto bProcess = std::find(log.begin(), log.end(), "B process");
  ASSERT_NE(aDestroyed, log.end());
  ASSERT_NE(bPost, log.end());
  EXPECT_LT(aDestroyed, bProcess);
  EXPECT_LT(bPost, bProcess);
  EXPECT_EQ(log.back(), "B process");
  EXPECT_EQ(std::count(log.begin(), log.end(), "A destroy"), 1);
  // Nothing of A after it went.
  for (auto it = aDestroyed + 1; it != log.end(); ++it) EXPECT_NE(it->front(), 'A') << *it;
}

TEST_F(GameFlowTest, ACompletedChangeClosesTheCachedFilesOnce) {
  Strings log;
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  ASSERT_TRUE(runUntilCurrent(first));
  // One close after the first change; five ordinary frames add none, and the second change brings
  // the count to 2.
  EXPECT_EQ(files_.closes, 1);
  for (int i = 0; i < 5; ++i) flow_->process(0.016f);
  EXPECT_EQ(files_.closes, 1);
  auto* second = new Probe("B", log);
  flow_->changeTo(second);
  ASSERT_TRUE(runUntilCurrent(second));
  EXPECT_EQ(files_.closes, 2);
  flow_->process(0.016f);
  EXPECT_EQ(files_.closes, 2);
}

TEST_F(GameFlowTest, QuitStopsTheChangeAndKeepsTheCurrentState) {
  Strings log;
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  ASSERT_TRUE(runUntilCurrent(first));
  EXPECT_FALSE(flow_->isQuitting());
  auto* second = new Probe("B", log);
  flow_->changeTo(second);
  // Quit comes straight after changeTo, while B may still be loading.
  flow_->quit();
  EXPECT_TRUE(flow_->isQuitting());
  ASSERT_TRUE(settle());
  EXPECT_EQ(flow_->current(), first);
  EXPECT_EQ(std::count(log.begin(), log.end(), "B process"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "A destroy"), 0);
  // Initialising again clears the quit flag.
  flow_->initialize();
  EXPECT_FALSE(flow_->isQuitting());
}

TEST_F(GameFlowTest, TheGlobalFlowUsesASmallUploadBudget) {
  // Reads the global gameFlow, not this fixture's flow_.
  EXPECT_EQ(gameFlow.flowManager().uploadBudget, GameFlow::kUploadBudget);
  // 0x20000 is 131072.
  EXPECT_EQ(GameFlow::kUploadBudget.value, 0x20000);
}

}  // namespace
