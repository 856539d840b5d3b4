#include "jy/render/BitmapRepository.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/LoadEvents.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tools/rawtex/RawTextureWriter.h"

namespace {

using BitmapRepositoryTest = JyTest::GlFixture;

std::vector<std::uint8_t> grey(std::int32_t width, std::uint8_t value) {
  return JyTool::encodeRawTexture(JyTool::solidRawTexture(width, 1, 3, {value}));
}

// Records the notifications and can ask for a stop at a given one.
class Listener : public Jy::LoadEvents {
 public:
  void onTextureLoadBegin(std::int32_t index) override {
    lines.push_back("begin " + std::to_string(index));
    if (--stopAfter == 0) setStopRequest(true);
  }
  void onTextureLoadFinished(std::int32_t index) override { lines.push_back("end " + std::to_string(index)); }
  std::vector<std::string> lines;
  int stopAfter = -1;
};

TEST_F(BitmapRepositoryTest, NamesRegisterOnceAndLookupsAnswerOrStop) {
  const std::int32_t a = Jy::bitmapRepository.add("a.jyrt");
  const std::int32_t b = Jy::bitmapRepository.add("b.jyrt");
  EXPECT_EQ(Jy::bitmapRepository.add("a.jyrt"), a);
  EXPECT_NE(a, b);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("b.jyrt"), b);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("c.jyrt"), -1);
  EXPECT_EQ(Jy::bitmapRepository.texture(a), nullptr);
  EXPECT_FATAL(Jy::bitmapRepository.texture(Jy::bitmapRepository.count()));
  EXPECT_FATAL(Jy::bitmapRepository.texture(-1));
  auto* made = new Jy::PlaneTexture();
  const std::int32_t m = Jy::bitmapRepository.add("made", *made);
  EXPECT_EQ(Jy::bitmapRepository.texture(m), made);
  EXPECT_EQ(made->repositoryIndex, m);
  Jy::PlaneTexture other;
  EXPECT_FATAL(Jy::bitmapRepository.add("made", other));
  EXPECT_FATAL(Jy::bitmapRepository.add("another", *made));
}

TEST_F(BitmapRepositoryTest, LoadsWhatIsNotLoadedInNameOrderAndTellsTheListener) {
  JyTest::FakeFileSystem files;
  files.put("tex/b.jyrt", grey(2, 2));
  files.put("tex/a.jyrt", grey(3, 1));
  files.put("gui/z.jyrt", grey(4, 3));
  const std::int32_t b = Jy::bitmapRepository.add("tex/b.jyrt");
  const std::int32_t a = Jy::bitmapRepository.add("tex/a.jyrt");
  const std::int32_t z = Jy::bitmapRepository.add("gui/z.jyrt");
  Listener listener;
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(&listener, false));
  const std::vector<std::string> expected = {"begin " + std::to_string(z), "end " + std::to_string(z),
                                             "begin " + std::to_string(a), "end " + std::to_string(a),
                                             "begin " + std::to_string(b), "end " + std::to_string(b)};
  EXPECT_EQ(listener.lines, expected);
  ASSERT_NE(Jy::bitmapRepository.texture(a), nullptr);
  EXPECT_EQ(Jy::bitmapRepository.texture(a)->width(), 3);
  EXPECT_EQ(Jy::bitmapRepository.texture(z)->pixels()[0], 3);
  EXPECT_EQ(Jy::bitmapRepository.sizeInMainMemory(), 2 + 3 + 4);
  EXPECT_EQ(files.openCount(), 0u);
  // A second load has nothing to do.
  files.calls.clear();
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, false));
  EXPECT_TRUE(files.calls.empty());
}

TEST_F(BitmapRepositoryTest, AStopStoresPlaceholdersWithoutNotifications) {
  JyTest::FakeFileSystem files;
  for (const char* name : {"a.jyrt", "b.jyrt", "c.jyrt"}) {
    files.put(name, grey(1, 1));
    Jy::bitmapRepository.add(name);
  }
  Listener listener;
  listener.stopAfter = 1;  // set while the first loads
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(&listener, false));
  EXPECT_EQ(listener.lines, (std::vector<std::string>{"begin 0", "end 0"}));
  EXPECT_FALSE(Jy::bitmapRepository.texture(0)->placeholder);
  for (std::int32_t i : {1, 2}) {
    ASSERT_NE(Jy::bitmapRepository.texture(i), nullptr);
    EXPECT_TRUE(Jy::bitmapRepository.texture(i)->placeholder);
    EXPECT_EQ(Jy::bitmapRepository.texture(i)->sizeInMainMemory(), 0);
  }
  // Nothing references them: cleanup frees their slots and names.
  Jy::bitmapRepository.cleanup();
  EXPECT_EQ(Jy::bitmapRepository.findTexture("b.jyrt"), -1);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("a.jyrt"), -1);
}

TEST_F(BitmapRepositoryTest, BrokenFilesStopTheProgramUnlessTheLoadIsRecoverable) {
  std::vector<std::uint8_t> cut = grey(4, 1);
  cut.pop_back();
  struct Case {
    const char* what;
    bool present;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"missing", false, {}}, {"cut short", true, cut}, {"not a texture", true, {'P', '6'}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      JyTest::FakeFileSystem files;
      if (c.present) files.put("b.jyrt", c.bytes);
      Jy::bitmapRepository.add("b.jyrt");
      EXPECT_FATAL(Jy::bitmapRepository.loadTextures_(nullptr, false));
      Jy::bitmapRepository.shutdown();
    }
    JyTest::FakeFileSystem files;
    files.put("a.jyrt", grey(1, 1));
    files.put("c.jyrt", grey(1, 1));
    if (c.present) files.put("b.jyrt", c.bytes);
    for (const char* name : {"a.jyrt", "b.jyrt", "c.jyrt"}) Jy::bitmapRepository.add(name);
    Listener listener;
    EXPECT_FALSE(Jy::bitmapRepository.loadTextures_(&listener, true));
    // a loaded; b failed and c was not tried: both are stand-ins.
    EXPECT_FALSE(Jy::bitmapRepository.texture(0)->placeholder);
    EXPECT_TRUE(Jy::bitmapRepository.texture(1)->placeholder);
    EXPECT_TRUE(Jy::bitmapRepository.texture(2)->placeholder);
    EXPECT_EQ(listener.lines, (std::vector<std::string>{"begin 0", "end 0", "begin 1"}));
    EXPECT_NE(std::find(files.calls.begin(), files.calls.end(), "eopen b.jyrt"), files.calls.end());
    EXPECT_EQ(files.openCount(), 0u);
    Jy::bitmapRepository.shutdown();
  }
}

TEST_F(BitmapRepositoryTest, SearchPathsAreTriedInTurnAndKeptOnce) {
  JyTest::FakeFileSystem files;
  files.put("second/t.jyrt", grey(1, 1));
  Jy::bitmapRepository.addSearchPath("first/");
  Jy::bitmapRepository.addSearchPath("second/");
  Jy::bitmapRepository.addSearchPath("first/");
  EXPECT_EQ(Jy::bitmapRepository.searchPathCount(), 2);
  Jy::bitmapRepository.add("t.jyrt");
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, false));
  EXPECT_EQ(files.calls, (std::vector<std::string>{"exists first/t.jyrt", "open second/t.jyrt"}));
  Jy::bitmapRepository.shutdown();
  EXPECT_EQ(Jy::bitmapRepository.searchPathCount(), 0);
  EXPECT_EQ(Jy::bitmapRepository.count(), 0);
}

TEST_F(BitmapRepositoryTest, CleanupKeepsWhatOthersHoldAndTablesGrowForEveryContext) {
  JyTest::FakeFileSystem files;
  files.put("a.jyrt", grey(1, 1));
  files.put("b.jyrt", grey(1, 1));
  const std::int32_t a = Jy::bitmapRepository.add("a.jyrt");
  const std::int32_t b = Jy::bitmapRepository.add("b.jyrt");
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, false));
  Jy::Display otherDisplay(Jy::DisplayConfig{2, 2});
  Jy::GraphicsContext other(otherDisplay);
  Jy::bitmapRepository.updateBitmapManagers();
  EXPECT_EQ(context->resourceManager().textures.count, 2);
  EXPECT_EQ(other.resourceManager().textures.count, 2);

  Jy::SharedPointer<Jy::PlaneTexture> held(Jy::bitmapRepository.texture(b));
  Jy::bitmapRepository.texture(b)->upload(*context, true);
  Jy::bitmapRepository.cleanup();
  EXPECT_EQ(Jy::bitmapRepository.texture(a), nullptr);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("a.jyrt"), -1);
  EXPECT_EQ(Jy::bitmapRepository.texture(b), held.get());
  // Indices are never reused.
  EXPECT_EQ(Jy::bitmapRepository.add("c.jyrt"), 2);

  // Shut-down: every context forgets its textures, the registry lets go.
  EXPECT_NE(context->resourceManager().textures[b], 0u);
  Jy::bitmapRepository.shutdown();
  EXPECT_EQ(context->resourceManager().textures[b], 0u);
  EXPECT_EQ(Jy::bitmapRepository.count(), 0);
  EXPECT_EQ(held->referenceCount, 1);
  held->removeFrom(*context);
}

}  // namespace
