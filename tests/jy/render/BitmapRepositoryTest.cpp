/*
 * Tests the global bitmap repository: registering texture names, loading pending entries from
 * files, reusing freed entries, falling back to the missing texture at index 0, and keeping each
 * context's bitmap manager sized to the repository. GlFixture supplies a current GL context and
 * texel reads. grey builds encoded single-row R8G8B8 files, which a FakeFileSystem made in each
 * test serves. Listener records begin and end notifications and can request a stop. The repository
 * and its tally of missing textures are global, so several tests shut the repository down,
 * reinitialize it and clear the tally before they end.
 */
#include "jy/render/BitmapRepository.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/MemoryAllocator.h"
#include "jy/render/BitmapManager.h"
#include "jy/render/LoadEvents.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/TextureFixtures.h"
#include "tools/jyt/JytWriter.h"

namespace {

using BitmapRepositoryTest = JyTest::GlFixture;

// width pixels of three bytes each, every byte set to value, on one row; a texture loaded from it
// occupies width * 3 bytes.
std::vector<std::uint8_t> grey(std::int32_t width, std::uint8_t value) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 3, value);
  return JyTool::encodePlaneJyt(width, 1, Jy::PixelFormat::R8G8B8, 1, pixels);
}

// Null when the entry does not hold a PlaneTexture.
Jy::PlaneTexture* planeOf(std::int32_t index) {
  return dynamic_cast<Jy::PlaneTexture*>(Jy::bitmapRepository.texture(index));
}

// Records the notifications and can ask for a stop at a given one.
class Listener : public Jy::LoadEvents {
 public:
  void onTextureLoadBegin(std::int32_t index) override {
    lines.push_back("begin " + std::to_string(index));
    // stopAfter counts down on each begin and requests a stop when it reaches zero; the default of
    // -1 only moves further from zero, so it never stops a test.
    if (--stopAfter == 0) setStopRequest(true);
  }
  void onTextureLoadFinished(std::int32_t index) override { lines.push_back("end " + std::to_string(index)); }
  std::vector<std::string> lines;
  int stopAfter = -1;
};

TEST_F(BitmapRepositoryTest, StartsWithTheMissingTextureWhichLookupsNeverFind) {
  // Index 0 is reserved for the missing texture, and findTexture never returns it, even under its
  // own name.
  EXPECT_EQ(Jy::bitmapRepository.nTextures(), 1);
  EXPECT_EQ(Jy::bitmapRepository.nReserved, 1);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("MissingTexture"), -1);
  Jy::PlaneTexture* missing = planeOf(0);
  ASSERT_EQ(missing, Jy::bitmapRepository.missingTexture);
  EXPECT_EQ(missing->index, 0);
  EXPECT_EQ(missing->width, 16);
  EXPECT_EQ(missing->format, Jy::PixelFormat::R8G8B8A8);
  // Defined, plainly visible pixels, kept through an upload that frees.
  missing->upload(*context, true);
  ASSERT_NE(missing->pixels, nullptr);
  const std::uint32_t name = JyTest::glNameOn(*context, *missing);
  EXPECT_EQ(texel(name, 0, 0), 0xFFFF00FFu);
  EXPECT_EQ(texel(name, 4, 0), 0xFF000000u);
  missing->removeFrom(*context);
}

TEST_F(BitmapRepositoryTest, NamesRegisterOnceAndReadyTexturesAreFoundByTheirName) {
  const std::int32_t a = Jy::bitmapRepository.addTexture("a.jyt", false);
  const std::int32_t b = Jy::bitmapRepository.addTexture("b.jyt", false);
  // The first free index after the reserved one is 1, and adding a name already known returns its
  // existing index.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(Jy::bitmapRepository.addTexture("a.jyt", false), a);
  EXPECT_NE(a, b);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("b.jyt"), b);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("c.jyt"), -1);
  // b is found by name while still pending, but a has no loaded texture yet, so hasTexture is
  // false.
  EXPECT_FALSE(Jy::bitmapRepository.hasTexture(a));
  // An index at nTextures or below zero is fatal.
  EXPECT_FATAL(Jy::bitmapRepository.texture(Jy::bitmapRepository.nTextures()));
  EXPECT_FATAL(Jy::bitmapRepository.texture(-1));
  auto* made = new Jy::PlaneTexture();
  made->name = "path/made.jyt";
  // add registers a ready texture under the name it carries and writes the index back into it.
  const std::int32_t m = Jy::bitmapRepository.add(*made, false);
  EXPECT_EQ(Jy::bitmapRepository.texture(m), made);
  EXPECT_EQ(made->index, m);
  EXPECT_EQ(Jy::bitmapRepository.findTexture("path/made.jyt"), m);
  EXPECT_EQ(Jy::bitmapRepository.addTexture("path/made.jyt", false), m);
}

TEST_F(BitmapRepositoryTest, AFreedEntryIsReusedAndItsGlTextureDeletedFirst) {
  // t1 to t4 take indices 1 to 4, with the true flag growing the managers on each add, so first
  // lands at 5.
  for (const char* name : {"t1", "t2", "t3", "t4"}) Jy::bitmapRepository.addTexture(name, true);
  const std::uint8_t red[4] = {0xFF, 0, 0, 0xFF};
  const std::uint8_t blue[4] = {0, 0, 0xFF, 0xFF};
  Jy::SharedPointer<Jy::PlaneTexture> first(new Jy::PlaneTexture());
  ASSERT_TRUE(JyTest::fillPixels(*first, 1, 1, Jy::PixelFormat::R8G8B8A8, red));
  ASSERT_EQ(Jy::bitmapRepository.add(*first, true), 5);
  first->upload(*context, false);
  const std::uint32_t firstName = JyTest::glNameOn(*context, *first);
  ASSERT_NE(firstName, 0u);

  // Freed while still on the context (someone else holds the texture): the
  // GL texture goes with the entry; the managers keep their slot count.
  Jy::bitmapRepository.remove(*first);
  EXPECT_EQ(first->index, -1);
  EXPECT_EQ(glIsTexture(firstName), GL_FALSE);
  EXPECT_EQ(context->bitmapManager().slot(5).uploadCount, 0);
  EXPECT_EQ(context->bitmapManager().nBitmaps(), 6);

  auto* second = new Jy::PlaneTexture();
  ASSERT_TRUE(JyTest::fillPixels(*second, 1, 1, Jy::PixelFormat::R8G8B8A8, blue));
  // The freed index 5 is handed out again.
  EXPECT_EQ(Jy::bitmapRepository.add(*second, false), 5);
  second->upload(*context, false);
  EXPECT_EQ(texel(JyTest::glNameOn(*context, *second), 0, 0), 0xFF0000FFu);
  // The old holder letting go touches nothing of the new texture.
  first->removeFrom(*context);
  EXPECT_EQ(context->bitmapManager().slot(5).uploadCount, 1);
  second->removeFrom(*context);

  Jy::bitmapRepository.remove(*second);
  EXPECT_EQ(Jy::bitmapRepository.addTexture("t5", false), 5);
  // first is no longer registered, so removing it again is fatal.
  EXPECT_FATAL(Jy::bitmapRepository.remove(*first));
}

TEST_F(BitmapRepositoryTest, LoadsPendingEntriesInNameOrderAndTellsTheListener) {
  JyTest::FakeFileSystem files;
  files.put("tex/b.jyt", grey(2, 2));
  files.put("tex/a.jyt", grey(3, 1));
  files.put("gui/z.jyt", grey(4, 3));
  const std::int32_t b = Jy::bitmapRepository.addTexture("tex/b.jyt", false);
  const std::int32_t a = Jy::bitmapRepository.addTexture("tex/a.jyt", false);
  const std::int32_t z = Jy::bitmapRepository.addTexture("gui/z.jyt", false);
  Listener listener;
  // Pending entries load sorted by name (gui/z, then tex/a, then tex/b), whatever order they were
  // added in, with a begin and an end for each.
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(&listener, false));
  const std::vector<std::string> expected = {"begin " + std::to_string(z), "end " + std::to_string(z),
                                             "begin " + std::to_string(a), "end " + std::to_string(a),
                                             "begin " + std::to_string(b), "end " + std::to_string(b)};
  EXPECT_EQ(listener.lines, expected);
  ASSERT_NE(planeOf(a), nullptr);
  EXPECT_EQ(planeOf(a)->width, 3);
  EXPECT_EQ(planeOf(a)->index, a);
  EXPECT_EQ(planeOf(a)->name, Jy::PureString("tex/a.jyt"));
  // grey(4, 3) set every byte to 3.
  EXPECT_EQ(planeOf(z)->pixels[0], 3);
  // Three bytes per pixel over widths 2, 3 and 4: 3 * 9 = 27 bytes.
  EXPECT_EQ(Jy::bitmapRepository.sizeInMainMemory(), 3 * (2 + 3 + 4));
  EXPECT_EQ(files.openCount(), 0u);
  // A second pass has nothing to do.
  files.calls.clear();
  // Every entry is loaded now, so the second pass touches no file.
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, false));
  EXPECT_TRUE(files.calls.empty());
}

TEST_F(BitmapRepositoryTest, ACancelledPassGivesEmptyTexturesWithoutCallbacks) {
  JyTest::FakeFileSystem files;
  for (const char* name : {"a.jyt", "b.jyt", "c.jyt"}) {
    files.put(name, grey(1, 1));
    Jy::bitmapRepository.addTexture(name, false);
  }
  struct Case {
    int stopAfter;
    std::vector<std::string> lines;
    int loaded;
  };
  // A stopAfter of 1 stops during the first begin: texture 1 still loads and ends, while 2 and 3
  // stay empty with format None and no notifications. A stop set before the pass leaves all three
  // empty and silent.
  const Case cases[] = {{1, {"begin 1", "end 1"}, 1}, {-1, {}, 0}};
  for (const Case& c : cases) {
    Listener listener;
    listener.stopAfter = c.stopAfter;
    if (c.stopAfter < 0) listener.setStopRequest(true);  // before the pass starts
    EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(&listener, false));
    EXPECT_EQ(listener.lines, c.lines);
    for (std::int32_t i = 1; i <= 3; ++i) {
      ASSERT_NE(planeOf(i), nullptr);
      const bool loaded = i <= c.loaded;
      EXPECT_EQ(planeOf(i)->format, loaded ? Jy::PixelFormat::R8G8B8 : Jy::PixelFormat::None);
      EXPECT_EQ(planeOf(i)->sizeInMainMemory(), loaded ? 3 : 0);
      // Even when unloaded, each entry holds a PlaneTexture carrying its own index.
      EXPECT_EQ(planeOf(i)->index, i);
    }
    // Nothing references them: cleanup frees the entries and their names.
    Jy::bitmapRepository.cleanup();
    EXPECT_EQ(Jy::bitmapRepository.findTexture("b.jyt"), -1);
    EXPECT_EQ(Jy::bitmapRepository.findTexture("a.jyt"), -1);
    // Re-added after cleanup, the names take indices 1 to 3 again for the next case.
    for (const char* name : {"a.jyt", "b.jyt", "c.jyt"}) Jy::bitmapRepository.addTexture(name, false);
  }
}

TEST_F(BitmapRepositoryTest, AFailedTextureIsShownMissingWhenRecoverableElseStops) {
  // cut drops the last byte of a valid file; the two-byte case is not a texture file at all.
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
      if (c.present) files.put("b.jyt", c.bytes);
      Jy::bitmapRepository.addTexture("b.jyt", false);
      // In the fatal mode each kind of failure stops the program; shutdown and initialize then
      // reset the repository for the recoverable run.
      EXPECT_FATAL(Jy::bitmapRepository.loadTextures_(nullptr, false));
      Jy::bitmapRepository.shutdown();
      Jy::bitmapRepository.initialize();
    }
    JyTest::FakeFileSystem files;
    files.put("a.jyt", grey(1, 1));
    files.put("c.jyt", grey(1, 1));
    if (c.present) files.put("b.jyt", c.bytes);
    for (const char* name : {"a.jyt", "b.jyt", "c.jyt"}) Jy::bitmapRepository.addTexture(name, false);
    Listener listener;
    // In the recoverable mode the pass goes on: it answers false, entry 2 points to the missing
    // texture, and b still gets its begin and end.
    EXPECT_FALSE(Jy::bitmapRepository.loadTextures_(&listener, true));
    // a and c loaded; b holds the missing texture, which keeps index 0.
    EXPECT_EQ(planeOf(1)->width, 1);
    EXPECT_EQ(Jy::bitmapRepository.texture(2), Jy::bitmapRepository.missingTexture);
    EXPECT_EQ(Jy::bitmapRepository.missingTexture->index, 0);
    EXPECT_EQ(planeOf(3)->width, 1);
    EXPECT_EQ(listener.lines,
              (std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2", "begin 3", "end 3"}));
    EXPECT_EQ(files.openCount(), 0u);
    // While a material holds the stand-in the entry stays; then it goes, so
    // a later request reads the file again.
    Jy::SharedPointer<Jy::Texture> holder(Jy::bitmapRepository.texture(2));
    Jy::bitmapRepository.cleanup();
    EXPECT_EQ(Jy::bitmapRepository.findTexture("b.jyt"), 2);
    holder = nullptr;
    Jy::bitmapRepository.cleanup();
    EXPECT_EQ(Jy::bitmapRepository.findTexture("b.jyt"), -1);
    // Index 0 is not cleaned up: the missing texture stays there after entry 2 goes.
    EXPECT_EQ(Jy::bitmapRepository.texture(0), Jy::bitmapRepository.missingTexture);
    EXPECT_EQ(Jy::bitmapRepository.missingTexture->index, 0);
    Jy::bitmapRepository.shutdown();
    Jy::bitmapRepository.initialize();
  }
}

TEST_F(BitmapRepositoryTest, TexturesThatFailToLoadAreNotedOnceForTheWholeRun) {
  // The tally lives on through shutdown, so the test clears it both first and last.
  Jy::NameTally& missing = Jy::bitmapRepository.missingTextures();
  missing.clear();
  JyTest::FakeFileSystem files;
  files.put("good.jyt", grey(1, 1));
  files.put("bad.jyt", std::vector<std::uint8_t>{'P', '6'});
  for (const char* name : {"good.jyt", "z_gone.jyt", "bad.jyt"}) Jy::bitmapRepository.addTexture(name, false);
  // good loads; z_gone has no file and bad is not a texture, so both are noted and the pass
  // answers false.
  EXPECT_FALSE(Jy::bitmapRepository.loadTextures_(nullptr, true));
  // Loaded in name order: the bad file fails first.
  EXPECT_EQ(missing.count(), 2);
  EXPECT_TRUE(missing.contains("z_gone.jyt"));
  EXPECT_FALSE(missing.contains("good.jyt"));
  const Jy::String first = missing.first();
  EXPECT_EQ(std::string(first.data, first.length), "bad.jyt");
  // The same file failing again in a later pass, after a shutdown, and an
  // unnamed texture noted by hand.
  Jy::bitmapRepository.shutdown();
  Jy::bitmapRepository.initialize();
  Jy::bitmapRepository.addTexture("z_gone.jyt", false);
  // z_gone fails again after the reinitialize but is already noted, so only the unnamed entry
  // raises the count, to 3.
  EXPECT_FALSE(Jy::bitmapRepository.loadTextures_(nullptr, true));
  // A null name is noted as (unnamed).
  Jy::bitmapRepository.noteMissing(Jy::PureString());
  EXPECT_EQ(missing.count(), 3);
  EXPECT_TRUE(missing.contains("(unnamed)"));
  Jy::bitmapRepository.shutdown();
  Jy::bitmapRepository.initialize();
  missing.clear();
}

TEST_F(BitmapRepositoryTest, PixelsFreedByAnUploadAreReadAgainFromTheFileForTheNextUpload) {
  Jy::NameTally& missing = Jy::bitmapRepository.missingTextures();
  missing.clear();
  JyTest::FakeFileSystem files;
  files.put("kept.jyt", grey(1, 0x40));
  files.put("changed.jyt", grey(1, 0x40));
  for (const char* name : {"changed.jyt", "gone.jyt", "kept.jyt"})
    Jy::bitmapRepository.addTexture(name, false);
  // gone.jyt is added after registration: the file only has to exist when the pass reads it.
  files.put("gone.jyt", grey(1, 0x40));
  ASSERT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, true));
  Jy::bitmapRepository.updateBitmapManagers();
  for (std::int32_t index = 1; index <= 3; ++index) {
    Jy::PlaneTexture* texture = planeOf(index);
    // Uploading with the freeing flag drops the pixels from main memory.
    texture->upload(*context, true);
    ASSERT_EQ(texture->pixels, nullptr);
    texture->removeFrom(*context);
  }
  // The file changed its shape or went: the missing texture shows, noted.
  files.put("changed.jyt", grey(2, 0x40));
  files.files.erase("gone.jyt");
  const char* names[] = {"changed.jyt", "gone.jyt", "kept.jyt"};
  for (std::int32_t index = 1; index <= 3; ++index) {
    SCOPED_TRACE(names[index - 1]);
    Jy::PlaneTexture* texture = planeOf(index);
    texture->upload(*context, true);
    const std::uint32_t shown = texel(JyTest::glNameOn(*context, *texture), 0, 0);
    const bool kept = index == 3;
    // Only kept.jyt shows its grey texel of 0x40 per channel; the other two show the missing
    // texture's (0,0) texel and are noted, and the pixels are freed again either way.
    EXPECT_EQ(shown, kept ? 0xFF404040u : 0xFFFF00FFu);
    EXPECT_EQ(missing.contains(names[index - 1]), !kept);
    EXPECT_EQ(texture->pixels, nullptr);
    texture->removeFrom(*context);
  }
  EXPECT_EQ(files.openCount(), 0u);
  Jy::bitmapRepository.shutdown();
  Jy::bitmapRepository.initialize();
  missing.clear();
}

// A texture registered under a name that is no file reads its pixels again
// from its source; one whose pixels no file holds keeps them.
TEST_F(BitmapRepositoryTest, FreedPixelsComeBackFromTheSourceAndKeptPixelsStay) {
  Jy::NameTally& missing = Jy::bitmapRepository.missingTextures();
  missing.clear();
  JyTest::FakeFileSystem files;
  files.put("pack|icon.jyt", grey(1, 0x40));
  files.put("memory.jyt", grey(1, 0x40));
  for (const char* name : {"pack|icon.jyt", "memory.jyt"}) Jy::bitmapRepository.addTexture(name, false);
  ASSERT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, true));
  Jy::bitmapRepository.updateBitmapManagers();
  // Named apart from its file, as a catalogue names its icons.
  planeOf(1)->name = Jy::PureString("icon.jyt");
  planeOf(1)->pixelSource = Jy::PureString("pack|icon.jyt");
  // keepPixels spares memory.jyt's pixels from the freeing upload, so erasing its file changes
  // nothing.
  planeOf(2)->keepPixels = true;
  files.files.erase("memory.jyt");
  // The second round shows the re-read still works after the pixels were freed once more.
  for (int round = 0; round < 2; ++round) {
    for (std::int32_t index = 1; index <= 2; ++index) {
      SCOPED_TRACE(index);
      Jy::PlaneTexture* texture = planeOf(index);
      texture->upload(*context, true);
      EXPECT_EQ(texel(JyTest::glNameOn(*context, *texture), 0, 0), 0xFF404040u);
      EXPECT_EQ(texture->pixels == nullptr, index == 1);
      texture->removeFrom(*context);
    }
  }
  // Nothing failed, so nothing is noted.
  EXPECT_EQ(missing.count(), 0);
  EXPECT_EQ(files.openCount(), 0u);
  Jy::bitmapRepository.shutdown();
  Jy::bitmapRepository.initialize();
  missing.clear();
}

TEST_F(BitmapRepositoryTest, SearchPathsFindTheFileOrStopTheProgram) {
  JyTest::FakeFileSystem files;
  files.put("second/t.jyt", grey(1, 1));
  files.put("here.jyt", grey(1, 1));
  Jy::bitmapRepository.addSearchPath("first/");
  Jy::bitmapRepository.addSearchPath("second/");
  Jy::bitmapRepository.addSearchPath("first/");
  // first/ given twice counts once.
  EXPECT_EQ(Jy::bitmapRepository.searchPathCount(), 2);
  struct Case {
    const char* name;
    const char* searchName;
    const char* entry;
  };
  // addTexture with a search name tries the name as given, then each search path joined with the
  // search name; when both fail, it registers the bare search name as a pending entry.
  const Case cases[] = {
      {"models/t.jyt", "t.jyt", "second/t.jyt"},  // not where named: under a search path
      {"here.jyt", "t.jyt", "here.jyt"},          // where named
      {"models/u.jyt", "u.jyt", "u.jyt"},         // nowhere: the search name, pending
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t index = Jy::bitmapRepository.addTexture(c.name, c.searchName, false);
    EXPECT_EQ(Jy::bitmapRepository.findTexture(c.entry), index);
  }
  // addTexture_searchPath finds t.jyt under second/, and it is fatal when no search path holds the
  // file.
  EXPECT_EQ(Jy::bitmapRepository.addTexture_searchPath("t.jyt", false),
            Jy::bitmapRepository.findTexture("second/t.jyt"));
  EXPECT_FATAL(Jy::bitmapRepository.addTexture_searchPath("nowhere.jyt", false));
}

TEST_F(BitmapRepositoryTest, CleanupReleasesWhatNobodyHoldsThroughItsAllocators) {
  JyTest::FakeFileSystem files;
  files.put("a.jyt", grey(1, 1));
  files.put("b.jyt", grey(1, 1));
  JyTest::CountingAllocator objects;
  JyTest::CountingAllocator pixels;
  Jy::bitmapRepository.objectAllocator = &objects;
  Jy::bitmapRepository.pixelAllocator = &pixels;
  const std::int32_t a = Jy::bitmapRepository.addTexture("a.jyt", false);
  const std::int32_t b = Jy::bitmapRepository.addTexture("b.jyt", false);
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, false));
  // The allocators are detached after the load, yet later frees are still counted: each block goes
  // back to the allocator that made it.
  Jy::bitmapRepository.objectAllocator = nullptr;
  Jy::bitmapRepository.pixelAllocator = nullptr;
  // One object and one pixel buffer for each of the two loaded files.
  EXPECT_EQ(objects.allocated, 2);
  EXPECT_EQ(pixels.allocated, 2);
  Jy::bitmapRepository.updateBitmapManagers();

  Jy::SharedPointer<Jy::Texture> held(Jy::bitmapRepository.texture(b));
  // The freeing upload releases b's pixels, so pixels.freed becomes 1.
  held->upload(*context, true);
  EXPECT_EQ(pixels.freed, 1);
  // cleanup removes a, which nothing holds, freeing its object and pixels; b stays because held
  // still refers to it.
  Jy::bitmapRepository.cleanup();
  EXPECT_FALSE(Jy::bitmapRepository.hasTexture(a));
  EXPECT_EQ(Jy::bitmapRepository.findTexture("a.jyt"), -1);
  EXPECT_EQ(objects.freed, 1);
  EXPECT_EQ(pixels.freed, 2);
  EXPECT_EQ(Jy::bitmapRepository.texture(b), held.get());
  held->removeFrom(*context);
  held = nullptr;
  // Released and off the context, b goes on the next cleanup, so objects.freed reaches 2.
  Jy::bitmapRepository.cleanup();
  EXPECT_EQ(objects.freed, 2);
}

TEST_F(BitmapRepositoryTest, ManagersFollowTheRepositoryCount) {
  for (int i = 1; i < 40; ++i) Jy::bitmapRepository.addTexture(("t" + std::to_string(i)).c_str(), false);
  ASSERT_EQ(Jy::bitmapRepository.nTextures(), 40);
  // The fixture's context was made before: it has only the missing texture's slot.
  EXPECT_EQ(context->bitmapManager().nBitmaps(), 1);
  Jy::Display otherDisplay(Jy::DisplayConfig{2, 2});
  Jy::GraphicsContext other(otherDisplay);
  // A context made now sizes its manager to all 40 entries.
  EXPECT_EQ(other.bitmapManager().nBitmaps(), 40);
  for (int i = 40; i < 43; ++i) Jy::bitmapRepository.addTexture(("t" + std::to_string(i)).c_str(), false);
  // updateBitmapManagers brings every existing manager, old or new, up to 43.
  Jy::bitmapRepository.updateBitmapManagers();
  EXPECT_EQ(context->bitmapManager().nBitmaps(), 43);
  EXPECT_EQ(other.bitmapManager().nBitmaps(), 43);
  // Growing with the request itself.
  Jy::bitmapRepository.addTexture("t43", true);
  EXPECT_EQ(other.bitmapManager().nBitmaps(), 44);
  // Shut-down: every manager forgets its slots.
  Jy::bitmapRepository.shutdown();
  EXPECT_EQ(other.bitmapManager().nBitmaps(), 0);
  // Shutdown also drops the missing texture and the search paths, leaving zero entries.
  EXPECT_EQ(Jy::bitmapRepository.nTextures(), 0);
  EXPECT_EQ(Jy::bitmapRepository.searchPathCount(), 0);
}

}  // namespace
