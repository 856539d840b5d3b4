#include "jy/load/FlowManager.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TextureFixtures.h"

#include "host/HeadlessSurface.h"
#include "jy/core/EngineClock.h"
#include "jy/core/SimpleSyncEvent.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Display.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/ModelMeta.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/EffectMaterialFixtures.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/RealDeadline.h"
#include "tools/jyt/JytWriter.h"

namespace {

// Written from both threads.
class Journal {
 public:
  void add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  // The lines that begin with one of the prefixes, in order.
  std::vector<std::string> only(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : lines()) {
      for (const char* prefix : prefixes) {
        if (line.rfind(prefix, 0) == 0) {
          out.push_back(line);
          break;
        }
      }
    }
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }
  bool has(const std::string& line) {
    const std::vector<std::string> all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  std::ptrdiff_t at(const std::string& line) {
    const std::vector<std::string> all = lines();
    return std::find(all.begin(), all.end(), line) - all.begin();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class FileLoadable : public Jy::Loadable {
 public:
  FileLoadable(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  bool loadableLoad(const Jy::PureString&, Jy::InputStream&, Jy::LoadEvents*) override {
    journal_.add("load " + label_);
    if (inLoad != nullptr) {
      inLoad->signal();
      proceed->wait();
    }
    return true;
  }
  void loadableDestroy() override { journal_.add("unload " + label_); }

  Jy::SimpleSyncEvent* inLoad = nullptr;
  Jy::SimpleSyncEvent* proceed = nullptr;

 private:
  Journal& journal_;
  std::string label_;
};

// A resource that costs virtual time to upload.
class Resource : public Jy::GraphicsResource {
 public:
  Resource(Journal& journal, std::string label, Jy::VirtualClock& clock)
      : journal_(journal), label_(std::move(label)), clock_(clock) {}
  void upload(Jy::GraphicsContext&, bool) override {
    journal_.add("up " + label_);
    clock_.advance(Jy::BigTime(0x8000));
  }
  void removeFrom(Jy::GraphicsContext&) override { journal_.add("rm " + label_); }

 private:
  Journal& journal_;
  std::string label_;
  Jy::VirtualClock& clock_;
};

// A game state with loadables, one material over one texture file and a
// number of graphics resources.
class State : public Jy::FlowObject {
 public:
  State(Journal& journal, std::string label, Jy::VirtualClock& clock, Jy::GraphicsContext& context)
      : journal_(journal), label_(std::move(label)), clock_(clock), context_(context) {}
  ~State() override { journal_.add("deleted " + label_); }

  std::int32_t addTo(Jy::LoadRepository& repository) override {
    journal_.add("addTo " + label_);
    for (std::size_t i = 0; i < files.size(); ++i) {
      loadables.push_back(std::make_unique<FileLoadable>(journal_, label_ + std::to_string(i)));
      if (i == 0) {
        loadables.back()->inLoad = inLoad;
        loadables.back()->proceed = proceed;
      }
      repository.add(files[i].c_str(), *loadables.back());
    }
    if (!texture.empty()) {
      // As a model's material table does: reading the record registers the
      // texture file, the texture load resolves it.
      Jy::ModelMeta meta;
      material = JyTest::readEffectMaterial(JyTest::texturingMaterial("material " + label_, {texture}), meta);
      if (!material) return 1;
      Jy::materialRepository.add(*material, false);
      materialSlot = material->slotIndex;
    }
    return addToResult;
  }
  void initialize(Jy::UploadRepository& repository) override {
    journal_.add("initialize " + label_);
    // The main thread grew the tables before letting this thread go on.
    tablesGrown = context_.bitmapManager().nBitmaps() == Jy::bitmapRepository.nTextures() &&
                  context_.materialManager().count() == Jy::materialRepository.count();
    for (int i = 0; i < resourceCount; ++i) {
      resources.push_back(std::make_unique<Resource>(journal_, label_ + std::to_string(i), clock_));
      repository.add(*resources.back());
    }
    if (material) {
      const Jy::EffectMaterial::Parameter& parameter = material->parameters[0];
      textureResolved = parameter.textureResolved;
      textureIndex = parameter.texture ? parameter.texture->index : -1;
      repository.add(*material);
      if (Jy::Texture* t = Jy::bitmapRepository.texture(textureIndex)) repository.add(*t);
    }
  }
  void upload() override { journal_.add("upload " + label_); }
  void postInitialize() override { journal_.add("postInitialize " + label_); }
  void removeFrom() override { journal_.add("removeFrom " + label_); }
  void destroy() override {
    journal_.add("destroy " + label_);
    material = nullptr;
  }
  bool loadsRecoverably() const override { return recoverable; }

  std::vector<std::string> files;
  std::string texture;
  int resourceCount = 0;
  std::int32_t addToResult = 0;
  bool recoverable = false;
  Jy::SimpleSyncEvent* inLoad = nullptr;
  Jy::SimpleSyncEvent* proceed = nullptr;
  bool tablesGrown = false;
  // The material's texture parameter when the state was initialized.
  bool textureResolved = false;
  std::int32_t textureIndex = -1;
  std::int32_t materialSlot = -1;
  Jy::SharedPointer<Jy::EffectMaterial> material;

 private:
  Journal& journal_;
  std::string label_;
  Jy::VirtualClock& clock_;
  Jy::GraphicsContext& context_;
  std::vector<std::unique_ptr<FileLoadable>> loadables;
  std::vector<std::unique_ptr<Resource>> resources;
};

std::vector<std::uint8_t> textureFile(std::uint8_t grey) {
  return JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8, {grey, grey, grey});
}

class FlowManagerTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (HasFatalFailure()) return;
    flow = std::make_unique<Jy::FlowManager>();
    flow->addGraphicsContext(*context);
    flow->uploadBudget = Jy::SmallTime(0x20000);
    for (const char* name : {"a/one.jym", "a/two.jym", "b/one.jym", "b/two.jym", "c/one.jym"})
      files.put(name, "x");
    files.put("a.jyt", textureFile(0x40));
    files.put("b.jyt", textureFile(0x80));
    files.put("c.jyt", textureFile(0xC0));
  }
  void TearDown() override {
    if (flow) {
      // The current state's resources come down as a switch would take
      // them down: a material keeps per-context data while uploaded.
      flow->currentUploadRepository().removeFrom(Jy::SmallTime(-1));
      if (Jy::FlowObject* current = flow->releaseCurrent()) {
        current->removeFrom();
        current->destroy();
        delete current;
      }
      flow.reset();
    }
    GlFixture::TearDown();
  }

  State* makeState(const std::string& label, int resources) {
    auto* state = new State(journal, label, clock, *context);
    state->files = {label + "/one.jym", label + "/two.jym"};
    if (label == "c") state->files = {"c/one.jym"};
    state->texture = label + ".jyt";
    state->resourceCount = resources;
    return state;
  }

  // Steps the switch once a frame until a change ends; the statuses seen.
  std::vector<std::int32_t> runChange() {
    const JyTest::RealDeadline deadline;
    std::vector<std::int32_t> statuses;
    while (flow->isChanging()) {
      const std::int32_t status = flow->process();
      // A run of "still changing" is kept as one entry: waits may be long.
      if (statuses.empty() || statuses.back() != status || status != Jy::FlowManager::statusChanging)
        statuses.push_back(status);
      if (deadline.passed()) {
        ADD_FAILURE() << "the change did not end within a minute";
        break;
      }
      std::this_thread::yield();
    }
    return statuses;
  }

  static int count(const std::vector<std::int32_t>& statuses, std::int32_t status) {
    return static_cast<int>(std::count(statuses.begin(), statuses.end(), status));
  }

  Jy::ScopedVirtualClock clock;
  JyTest::FakeFileSystem files;
  std::unique_ptr<Jy::FlowManager> flow;
  Journal journal;
};

TEST_F(FlowManagerTest, TwoStatesSwitchOverFramesWhileTheMainThreadKeepsStepping) {
  State* a = makeState("a", 3);
  EXPECT_EQ(flow->process(), Jy::FlowManager::statusIdle);
  flow->change(*a);
  // Changing from the start, before the loader has set a state.
  EXPECT_TRUE(flow->isChanging());
  std::vector<std::int32_t> statuses = runChange();
  EXPECT_EQ(count(statuses, Jy::FlowManager::statusChanged), 1);
  EXPECT_EQ(statuses.back(), Jy::FlowManager::statusChanged);
  EXPECT_EQ(flow->currentObject(), a);
  EXPECT_TRUE(a->tablesGrown);
  // The first change has no old state to remove.
  const std::vector<std::string> first = journal.only(
      {"addTo", "initialize", "upload", "postInitialize", "removeFrom", "destroy", "load", "deleted"});
  const std::vector<std::string> expectedFirst = {"addTo a",      "load a0",  "load a1",
                                                  "initialize a", "upload a", "postInitialize a"};
  EXPECT_EQ(first, expectedFirst);
  const std::int32_t textureA = a->textureIndex;
  const std::int32_t materialA = a->materialSlot;
  ASSERT_GE(textureA, 0);
  ASSERT_NE(Jy::bitmapRepository.texture(textureA), nullptr);
  EXPECT_NE(context->bitmapManager().glName(textureA), 0u);

  // The second state has many resources: at 1/128 s a frame and 1/512 s an
  // upload, it takes several frames of status 1.
  State* b = makeState("b", 12);
  flow->change(*b);
  statuses = runChange();
  EXPECT_EQ(count(statuses, Jy::FlowManager::statusChanged), 1);
  EXPECT_EQ(statuses.back(), Jy::FlowManager::statusChanged);
  EXPECT_EQ(flow->currentObject(), b);
  const std::vector<std::string> order =
      journal.only({"addTo b", "initialize b", "upload b", "postInitialize b", "removeFrom a", "destroy a",
                    "deleted a", "rm a"});
  const std::vector<std::string> expectedOrder = {"addTo b",  "initialize b",    "rm a0",     "rm a1",
                                                  "rm a2",    "removeFrom a",    "destroy a", "deleted a",
                                                  "upload b", "postInitialize b"};
  EXPECT_EQ(order, expectedOrder);
  // b's resources were all uploaded before the old state went.
  EXPECT_LT(journal.at("up b11"), journal.at("rm a0"));
  // Nothing references a's material and texture any more: both are gone,
  // and the context's GL texture with them.
  EXPECT_EQ(Jy::materialRepository.material(materialA), nullptr);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("a.jyt"), -1);
  EXPECT_EQ(Jy::bitmapRepository.texture(textureA), nullptr);
  EXPECT_EQ(context->bitmapManager().glName(textureA), 0u);
  ASSERT_GE(b->textureIndex, 0);
  Jy::Texture* textureB = Jy::bitmapRepository.texture(b->textureIndex);
  ASSERT_NE(textureB, nullptr);
  EXPECT_NE(JyTest::glNameOn(*context, *textureB), 0u);
  // The texture load gave the material's parameter its texture.
  EXPECT_TRUE(b->textureResolved);
  EXPECT_EQ(b->material->parameters[0].texture.get(), textureB);
  EXPECT_EQ(flow->currentUploadRepository().resourceCount(), 14);
  EXPECT_EQ(flow->nextUploadRepository().resourceCount(), 0);
}

TEST_F(FlowManagerTest, UploadingTakesSeveralFramesWithTheGameBudgetAndCompletesOnce) {
  flow->change(*makeState("a", 0));
  runChange();
  State* b = makeState("b", 40);
  flow->change(*b);
  // Uploads per frame: each costs 1/512 s and the budget is checked after
  // each, so five pass before more than 1/128 s has gone.
  std::vector<std::size_t> perFrame;
  std::vector<std::int32_t> statuses;
  while (flow->isChanging() && statuses.size() < 100000) {
    const std::size_t before = journal.only({"up b"}).size();
    statuses.push_back(flow->process());
    const std::size_t uploaded = journal.only({"up b"}).size() - before;
    if (uploaded > 0) perFrame.push_back(uploaded);
    std::this_thread::yield();
  }
  EXPECT_EQ(perFrame, std::vector<std::size_t>(8, 5));
  EXPECT_EQ(count(statuses, Jy::FlowManager::statusChanged), 1);
  EXPECT_EQ(statuses.back(), Jy::FlowManager::statusChanged);
  EXPECT_EQ(count(statuses, Jy::FlowManager::statusFailed), 0);
  EXPECT_EQ(flow->process(), Jy::FlowManager::statusIdle);
}

// What a loading screen shows of a change: nothing before it and while
// its first file loads, the load's share once files and textures are in,
// then more with each frame of uploads, never less than before; nothing
// once the new state is current.
TEST_F(FlowManagerTest, ProgressRisesThroughTheLoadTheBuildAndTheUploadsAndNeverFalls) {
  flow->change(*makeState("a", 0));
  runChange();
  EXPECT_EQ(flow->progress(), 0.0f);
  Jy::SimpleSyncEvent inLoad;
  Jy::SimpleSyncEvent proceed;
  State* b = makeState("b", 40);
  b->inLoad = &inLoad;
  b->proceed = &proceed;
  flow->change(*b);
  inLoad.wait();  // inside b's first file: two files and a texture known
  EXPECT_EQ(flow->progress(), 0.0f);
  proceed.signal();
  const JyTest::RealDeadline deadline;
  while (flow->state() != Jy::FlowManager::loaded && !deadline.passed()) std::this_thread::yield();
  ASSERT_EQ(flow->state(), Jy::FlowManager::loaded);
  EXPECT_FLOAT_EQ(flow->progress(), Jy::FlowManager::kLoadedShare);

  std::vector<float> seen;
  std::int32_t status = Jy::FlowManager::statusChanging;
  while (status != Jy::FlowManager::statusChanged && !deadline.passed()) {
    status = flow->process();
    if (status == Jy::FlowManager::statusChanging) seen.push_back(flow->progress());
    std::this_thread::yield();
  }
  ASSERT_EQ(status, Jy::FlowManager::statusChanged);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Eight frames of five uploads each: the bar moves between the build's
  // share and the end.
  const auto uploading = std::count_if(seen.begin(), seen.end(),
                                       [](float p) { return p > Jy::FlowManager::kBuiltShare && p < 1.0f; });
  EXPECT_GE(uploading, 6);
  EXPECT_EQ(flow->progress(), 0.0f);
}

TEST_F(FlowManagerTest, AFailingAddToEndsWithStatusThreeOnceAndTheCurrentStateStays) {
  State* a = makeState("a", 1);
  flow->change(*a);
  runChange();
  State* b = makeState("b", 1);
  b->addToResult = 1;
  flow->change(*b);
  const std::vector<std::int32_t> statuses = runChange();
  EXPECT_EQ(count(statuses, Jy::FlowManager::statusFailed), 1);
  EXPECT_EQ(statuses.back(), Jy::FlowManager::statusFailed);
  EXPECT_FALSE(flow->isChanging());
  EXPECT_EQ(flow->state(), Jy::FlowManager::idle);
  EXPECT_EQ(flow->currentObject(), a);
  const std::vector<std::string> seen =
      journal.only({"addTo b", "initialize b", "upload b", "destroy", "removeFrom", "load b"});
  const std::vector<std::string> expected = {"addTo b", "destroy b"};
  EXPECT_EQ(seen, expected);
  // Its texture was never loaded and is not left for a later load.
  EXPECT_EQ(Jy::bitmapRepository.findTexture("b.jyt"), -1);
  EXPECT_EQ(flow->process(), Jy::FlowManager::statusIdle);
}

TEST_F(FlowManagerTest, AStopWhileLoadingCancelsTheChangeAndDestroysOnlyTheNewState) {
  State* a = makeState("a", 1);
  flow->change(*a);
  runChange();
  Jy::SimpleSyncEvent inLoad;
  Jy::SimpleSyncEvent proceed;
  State* b = makeState("b", 2);
  b->inLoad = &inLoad;
  b->proceed = &proceed;
  flow->change(*b);
  inLoad.wait();  // the loader is inside b's first load
  flow->stopChange();
  proceed.signal();
  const std::vector<std::int32_t> statuses = runChange();
  EXPECT_EQ(statuses.back(), Jy::FlowManager::statusCancelled);
  EXPECT_EQ(count(statuses, Jy::FlowManager::statusCancelled), 1);
  EXPECT_EQ(flow->currentObject(), a);
  // One load ran, the second never started; b was only destroyed.
  const std::vector<std::string> seen = journal.only(
      {"addTo b", "load b", "initialize b", "upload b", "postInitialize b", "removeFrom", "destroy"});
  const std::vector<std::string> expected = {"addTo b", "load b0", "destroy b"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("b.jyt"), -1);
  EXPECT_NE(Jy::bitmapRepository.findTexture("a.jyt"), -1);

  // The next change starts with the request cleared and completes.
  flow->change(*makeState("b", 1));
  EXPECT_EQ(runChange().back(), Jy::FlowManager::statusChanged);
}

TEST_F(FlowManagerTest, AStopAfterLoadingHasNoEffect) {
  State* a = makeState("a", 1);
  flow->change(*a);
  // Wait (without stepping) for the loader to reach its handshake.
  while (flow->state() != Jy::FlowManager::loaded) std::this_thread::yield();
  flow->stopChange();
  EXPECT_EQ(runChange().back(), Jy::FlowManager::statusChanged);
  EXPECT_EQ(flow->currentObject(), a);
  EXPECT_TRUE(flow->listener().stopRequested());
  flow->change(*makeState("b", 1));
  EXPECT_FALSE(flow->listener().stopRequested());
  EXPECT_EQ(runChange().back(), Jy::FlowManager::statusChanged);
}

TEST_F(FlowManagerTest, ADamagedDownloadFailsARecoverableChangeAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    bool missingModel;
    bool corruptTexture;
  };
  for (const Case& c : {Case{"missing model", true, false}, Case{"corrupt texture", false, true}}) {
    SCOPED_TRACE(c.what);
    State* a = makeState("a", 1);
    flow->change(*a);
    runChange();
    State* b = makeState("b", 3);
    b->recoverable = true;
    if (c.missingModel) b->files.push_back("b/three.jym");
    if (c.corruptTexture) {
      std::vector<std::uint8_t> bad = textureFile(0x80);
      bad.pop_back();
      files.put("b.jyt", bad);
    }
    flow->change(*b);
    const std::vector<std::int32_t> statuses = runChange();
    EXPECT_EQ(statuses.back(), Jy::FlowManager::statusFailed);
    EXPECT_EQ(flow->currentObject(), a);
    EXPECT_FALSE(journal.has("initialize b"));
    EXPECT_FALSE(journal.has("up b0"));
    if (c.missingModel) {
      // In name order one, three (missing), two: what this change loaded
      // is unloaded again, the failed one with it; two is never loaded.
      const std::vector<std::string> loads = journal.only({"load b", "unload b"});
      const std::vector<std::string> expected = {"load b0", "unload b2", "unload b0"};
      EXPECT_EQ(loads, expected);
    }
    EXPECT_EQ(Jy::bitmapRepository.findTexture("b.jyt"), -1);

    // A later built-in state loads without meeting the damaged files.
    flow->change(*makeState("c", 1));
    EXPECT_EQ(runChange().back(), Jy::FlowManager::statusChanged);
    files.put("b.jyt", textureFile(0x80));
    TearDown();
    journal.clear();
    SetUp();
  }
}

TEST_F(FlowManagerTest, ASwitchGoingAwayDuringAChangeWaitsForItsLoader) {
  State* a = makeState("a", 1);
  flow->change(*a);
  while (flow->state() != Jy::FlowManager::loaded) std::this_thread::yield();
  flow.reset();
  const std::vector<std::string> seen = journal.only({"initialize a", "destroy a", "deleted a", "upload a"});
  const std::vector<std::string> expected = {"initialize a", "destroy a", "deleted a"};
  EXPECT_EQ(seen, expected);
}

TEST_F(FlowManagerTest, ChangingDuringAChangeAndAFifthContextStop) {
  State* a = makeState("a", 1);
  flow->change(*a);
  State* b = makeState("b", 1);
  EXPECT_FATAL(flow->change(*b));
  delete b;
  runChange();
  Jy::FlowManager other;
  for (int i = 0; i < Jy::FlowManager::kMaxContexts; ++i) other.addGraphicsContext(*context);
  EXPECT_FATAL(other.addGraphicsContext(*context));
  other.removeAllGraphicsContexts();
  EXPECT_EQ(other.nextUploadRepository().contextCount, 0);
  EXPECT_EQ(other.currentUploadRepository().contextCount, 0);
}

}  // namespace
