#include "shell/GameFlow.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/HeadlessSurface.h"
#include "jy/core/EngineClock.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/GraphicsResource.h"
#include "shell/DisplayManager.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlTestSupport.h"
#include "tests/support/RealDeadline.h"

namespace {

using Strings = std::vector<std::string>;

// A state that writes its life down, in a log shared by the states of a test.
struct Probe : GameFlowObject {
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
  // addTo and initialize run on the switch's loader thread, beside the
  // current state's calls on this one.
  void note(const char* what) {
    std::lock_guard<std::mutex> lock(logLock());
    log_.push_back(name_ + " " + what);
  }
  static std::mutex& logLock() {
    static std::mutex mutex;
    return mutex;
  }
  std::string name_;
  Strings& log_;
  std::int32_t addResult_;
};

// Counts how often the cached files are closed.
struct CountingFileSystem : Jy::FileSystem {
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
  void SetUp() override {
    std::string error;
    surface_ = Host::HeadlessSurface::create({16, 16, false}, error);
    ASSERT_TRUE(surface_) << error;
    ASSERT_TRUE(surface_->makeCurrent());
    window_ = std::make_unique<HostTest::InstalledWindow>(surface_.get());
    displayManager.initialize(16, 16);
    previousFileSystem_ = Jy::fileSystem;
    Jy::fileSystem = &files_;
    flow_ = std::make_unique<GameFlow>();
    flow_->initialize();
  }

  void TearDown() override {
    flow_.reset();
    // The graphics objects go with their context, not at exit.
    displayManager.removeFrom();
    displayManager.mGraphics.reset();
    displayManager.mGraphicsContext.reset();
    window_.reset();
    Jy::fileSystem = previousFileSystem_;
  }

  // Frames until the object is current (the loader runs on its own thread).
  bool runUntilCurrent(GameFlowObject* object) {
    for (const JyTest::RealDeadline deadline; !deadline.passed();) {
      if (flow_->current() == object) return true;
      flow_->process(0.016f);
      std::this_thread::yield();
    }
    return flow_->current() == object;
  }

  bool settle() {
    for (const JyTest::RealDeadline deadline; !deadline.passed() && flow_->isChanging();) {
      flow_->process(0.016f);
      std::this_thread::yield();
    }
    return !flow_->isChanging();
  }

  // What the states write down; it outlives the states, which the game flow
  // destroys in TearDown.
  Strings log;
  std::unique_ptr<Host::HeadlessSurface> surface_;
  std::unique_ptr<HostTest::InstalledWindow> window_;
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
  for (std::uint8_t byte : frame.rgba) white += byte == 255;
  EXPECT_EQ(white, 16 * 16 * 4);
  // Processing without a current state only steps the switch.
  flow_->process(0.016f);
  flow_->onPauseRequest(true);
  flow_->onResolutionChanged();
  EXPECT_EQ(flow_->current(), nullptr);
}

TEST_F(GameFlowTest, TheCurrentStateHearsTheFrameAndIsReplacedByTheNext) {
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  EXPECT_TRUE(flow_->isChanging());
  ASSERT_TRUE(runUntilCurrent(first));
  // Loaded through the switch's life cycle, then processed the same frame.
  const Strings loaded{"A addTo", "A initialize", "A postInitialize", "A process"};
  ASSERT_GE(log.size(), loaded.size());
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
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  ASSERT_TRUE(runUntilCurrent(first));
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

TEST_F(GameFlowTest, ACompletedChangeSweepsTheProgramsNobodyHolds) {
  Jy::GlslManager& glsl = displayManager.mGraphicsContext->glslManager();
  const std::uint32_t held = glsl.createVertexShader("void main() { gl_Position = vec4(0.0); }\n");
  const std::uint32_t released = glsl.createVertexShader("void main() { gl_Position = vec4(1.0); }\n");
  ASSERT_NE(held, 0u);
  ASSERT_NE(released, 0u);
  glsl.deleteVertexShader(released);
  flow_->process(0.016f);  // no change completes: nothing is swept
  EXPECT_EQ(glsl.vertexShaders().count, 2);
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  ASSERT_TRUE(runUntilCurrent(first));
  ASSERT_EQ(glsl.vertexShaders().count, 1);
  EXPECT_EQ(glsl.vertexShaders().items[0].name, held);
  glsl.deleteVertexShader(held);
}

TEST_F(GameFlowTest, QuitStopsTheChangeAndKeepsTheCurrentState) {
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  ASSERT_TRUE(runUntilCurrent(first));
  EXPECT_FALSE(flow_->isQuitting());
  // B's load waits until the quit has been asked for, so the stop always
  // comes while it loads, however the loader thread is scheduled.
  static std::atomic<bool> quitAsked{false};
  quitAsked = false;
  struct WaitingProbe : Probe {
    using Probe::Probe;
    std::int32_t addTo(Jy::LoadRepository& repository) override {
      while (!quitAsked) std::this_thread::yield();
      return Probe::addTo(repository);
    }
  };
  auto* second = new WaitingProbe("B", log);
  flow_->changeTo(second);
  flow_->quit();
  quitAsked = true;
  EXPECT_TRUE(flow_->isQuitting());
  ASSERT_TRUE(settle());
  EXPECT_EQ(flow_->current(), first);
  EXPECT_EQ(std::count(log.begin(), log.end(), "B process"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "A destroy"), 0);
  // Initialising again clears the quit flag.
  flow_->initialize();
  EXPECT_FALSE(flow_->isQuitting());
}

// Writes down the ends of play periods, through the hook the start-up uses
// to raise the session-end event.
struct SessionLog {
  SessionLog(GameFlow& flow, Strings& log) : flow_(flow) {
    current = &log;
    previous_ = flow_.setPlayPeriodEndHook([] { current->push_back("session end"); });
  }
  ~SessionLog() {
    flow_.setPlayPeriodEndHook(previous_);
    current = nullptr;
  }
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;

 private:
  static inline Strings* current = nullptr;
  GameFlow& flow_;
  GameFlow::PlayPeriodEndHook previous_;
};

TEST_F(GameFlowTest, APauseThatEndsThePlayPeriodEndsTheSessionAfterTheStateHeardIt) {
  SessionLog sessions(*flow_, log);
  // Without a current state nothing hears it and no session ends.
  flow_->onPauseRequest(true);
  EXPECT_EQ(log, Strings{});
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  ASSERT_TRUE(runUntilCurrent(first));
  log.clear();
  flow_->onPauseRequest(false);
  flow_->onPauseRequest(true);
  EXPECT_EQ(log, (Strings{"A pause", "A pause", "session end"}));
}

TEST_F(GameFlowTest, AChangeThatFailsToLoadIsAFatalStop) {
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  ASSERT_TRUE(runUntilCurrent(first));
  flow_->changeTo(new Probe("B", log, 1));
  bool stopped = false;
  for (const JyTest::RealDeadline deadline; !deadline.passed() && !stopped;) {
    try {
      JyTest::ScopedFatalThrow guard;
      flow_->process(0.016f);
    } catch (const JyTest::FatalStopped&) {
      stopped = true;
    }
    std::this_thread::yield();
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(std::count(log.begin(), log.end(), "B postInitialize"), 0);
  EXPECT_EQ(flow_->current(), first);
}

TEST_F(GameFlowTest, AFailedChangeGoesToTheInstalledHookAndTheCurrentStateStays) {
  static int failures = 0;
  failures = 0;
  const GameFlow::ChangeFailedHook previous = flow_->setChangeFailedHook([] { ++failures; });
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  ASSERT_TRUE(runUntilCurrent(first));
  flow_->changeTo(new Probe("B", log, 1));
  ASSERT_TRUE(settle());
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(flow_->current(), first);
  EXPECT_EQ(std::count(log.begin(), log.end(), "B postInitialize"), 0);
  // The running state goes on.
  log.clear();
  flow_->process(0.016f);
  EXPECT_EQ(log, Strings{"A process"});
  flow_->setChangeFailedHook(previous);
}

// A resource the running state uploaded: it must leave its context before
// the state is destroyed at the end of the game flow.
struct CountedResource : Jy::GraphicsResource {
  void upload(Jy::GraphicsContext&, bool) override { ++uploads; }
  void removeFrom(Jy::GraphicsContext&) override { ++removals; }
  int uploads = 0;
  int removals = 0;
};

struct UploadingProbe : Probe {
  UploadingProbe(Strings& log, CountedResource& resource) : Probe("U", log), resource_(resource) {}
  void initialize(Jy::UploadRepository& repository) override {
    Probe::initialize(repository);
    repository.add(resource_);
  }
  CountedResource& resource_;
};

TEST_F(GameFlowTest, ReleasingTheFlowRemovesTheCurrentStatesUploadsFirst) {
  CountedResource resource;
  auto* state = new UploadingProbe(log, resource);
  flow_->changeTo(state);
  ASSERT_TRUE(runUntilCurrent(state));
  EXPECT_EQ(resource.uploads, 1);
  EXPECT_EQ(resource.removals, 0);
  flow_->release();
  EXPECT_EQ(resource.removals, 1);
  EXPECT_EQ(flow_->current(), nullptr);
}

TEST_F(GameFlowTest, ChangesCompletedAtOnceEndWithinTheNextStep) {
  flow_->setCompleteChangesAtOnce(true);
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  flow_->process(0.016f);
  EXPECT_EQ(flow_->current(), first);
  EXPECT_FALSE(flow_->isChanging());
  auto* second = new Probe("B", log);
  flow_->changeTo(second);
  flow_->process(0.016f);
  EXPECT_EQ(flow_->current(), second);
  EXPECT_EQ(log.back(), "B process");
}

// A change begun inside a frame loads before the frame goes on, however
// slow the loader: none of its loading runs beside the rest of the frame.
TEST_F(GameFlowTest, ChangesCompletedAtOnceLoadBeforeTheFrameGoesOn) {
  flow_->setCompleteChangesAtOnce(true);
  flow_->flowManager().loaderDelayMilliseconds = 20;
  auto* first = new Probe("A", log);
  flow_->changeTo(first);
  EXPECT_EQ(flow_->flowManager().state(), Jy::FlowManager::loaded);
  EXPECT_EQ(log, Strings{"A addTo"}) << "initialised only when the switch goes on";
  flow_->process(0.016f);
  EXPECT_EQ(flow_->current(), first);
  flow_->flowManager().loaderDelayMilliseconds = 0;
}

TEST_F(GameFlowTest, TheGlobalFlowUsesASmallUploadBudget) {
  EXPECT_EQ(gameFlow.flowManager().uploadBudget, GameFlow::kUploadBudget);
  EXPECT_EQ(GameFlow::kUploadBudget.value, 0x20000);
}

}  // namespace
