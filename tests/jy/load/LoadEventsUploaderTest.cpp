/*
 * Tests the load listener that holds a loader thread back while main-memory use is over a limit,
 * and later uploads finished textures to graphics contexts. Each test registers textures through
 * the fixture's texture helper, which puts them in the global bitmap repository. It then drives
 * onTextureLoadBegin and onTextureLoadFinished by hand under a ScopedVirtualClock, so waits are
 * counted rather than slept. TearDown shuts the global material and bitmap repositories down and
 * reinitializes the bitmap one, so no texture or size carries into the next test.
 */
#include "jy/load/LoadEvents_Uploader.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TextureFixtures.h"

#include "host/HeadlessSurface.h"
#include "jy/core/EngineClock.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Display.h"
#include "jy/render/GlView.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"

namespace {

class LoadEventsUploaderTest : public ::testing::Test {
 protected:
  // The headless surface must be current and installed as Jy::gWindow before any texture is
  // uploaded; a failed ASSERT here ends the test before its body runs.
  void SetUp() override {
    std::string error;
    Host::HeadlessSurface::Settings settings;
    settings.width = 4;
    settings.height = 4;
    surface = Host::HeadlessSurface::create(settings, error);
    ASSERT_TRUE(surface) << error;
    ASSERT_TRUE(surface->makeCurrent());
    Jy::gWindow = surface.get();
  }
  void TearDown() override {
    Jy::gWindow = nullptr;
    Jy::materialRepository.shutdown();
    Jy::bitmapRepository.shutdown();
    Jy::bitmapRepository.initialize();
  }

  // A registered texture of n bytes of pixels.
  static std::int32_t texture(const char* name, std::int32_t bytes) {
    // L8A8 takes two bytes per pixel, so the width is bytes / 2 on a single row: 4000 bytes make a
    // 2000x1 texture holding all 4000 bytes.
    auto* t = new Jy::PlaneTexture();
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytes), 0x55);
    EXPECT_TRUE(JyTest::fillPixels(*t, bytes / 2, 1, Jy::PixelFormat::L8A8, pixels.data()));
    return JyTest::addNamed(name, *t);
  }

  std::unique_ptr<Host::HeadlessSurface> surface;
};

TEST_F(LoadEventsUploaderTest, WithoutALimitNothingWaitsAndNothingIsRecorded) {
  Jy::ScopedVirtualClock clock;
  Jy::LoadEvents_Uploader listener;
  // kNoLimit is the default, so even a 4000-byte texture neither blocks the loader nor lands in
  // finishedTextures.
  EXPECT_EQ(listener.memoryLimit, Jy::LoadEvents_Uploader::kNoLimit);
  EXPECT_EQ(listener.waitInterval.value, 0x6000);
  texture("big", 4000);
  listener.onTextureLoadBegin(0);
  listener.onTextureLoadFinished(0);
  EXPECT_EQ(clock.sleepCount(), 0);
  EXPECT_EQ(listener.finishedTextures.count, 0);
}

TEST_F(LoadEventsUploaderTest, TheLoaderWaitsUntilMainMemoryFallsBelowTheLimitOrAStop) {
  Jy::ScopedVirtualClock clock;
  Jy::LoadEvents_Uploader listener;
  // With a limit of 1000, one 4000-byte texture resident in main memory is enough to make
  // onTextureLoadBegin wait.
  listener.memoryLimit = 1000;
  const std::int32_t big = texture("big", 4000);
  // Below the limit: no wait.
  Jy::bitmapRepository.texture(big)->freeFromMainMemory();
  listener.onTextureLoadBegin(1);
  EXPECT_EQ(clock.sleepCount(), 0);

  // Over it: the loader sleeps (virtually) until the main thread frees.
  const std::int32_t other = texture("other", 4000);
  std::atomic<bool> returned{false};
  // onTextureLoadBegin blocks, so it runs on its own thread. The main thread spins until three
  // virtual sleeps have happened, which shows the loader is looping on the interval rather than
  // returning.
  std::thread loader([&] {
    listener.onTextureLoadBegin(2);
    returned = true;
  });
  while (clock.sleepCount() < 3) std::this_thread::yield();
  EXPECT_FALSE(returned);
  {
    // The free is made while holding the listener's textureLock; afterwards nothing is resident,
    // so the loader's next check passes and join returns.
    Jy::MutexLock lock(listener.textureLock);
    Jy::bitmapRepository.texture(other)->freeFromMainMemory();
  }
  loader.join();
  EXPECT_TRUE(returned);
  // Each wait is one interval.
  EXPECT_EQ(clock.totalSlept().value, std::int64_t{clock.sleepCount()} * 0x6000);

  // A stop request ends the wait at once.
  texture("third", 4000);
  // third pushes memory over the limit again, yet with a stop requested the begin returns without
  // a single sleep.
  listener.setStopRequest(true);
  const int sleeps = clock.sleepCount();
  listener.onTextureLoadBegin(3);
  EXPECT_EQ(clock.sleepCount(), sleeps);
  // initialize clears the request and the finished list.
  listener.onTextureLoadFinished(3);
  listener.initialize();
  EXPECT_FALSE(listener.stopRequested());
  EXPECT_EQ(listener.finishedTextures.count, 0);
}

TEST_F(LoadEventsUploaderTest, FinishedTexturesAreUploadedLastFirstToEveryContextAndFreed) {
  Jy::Display d1(Jy::DisplayConfig{4, 4});
  Jy::Display d2(Jy::DisplayConfig{4, 4});
  Jy::GraphicsContext c1(d1);
  Jy::GraphicsContext c2(d2);
  Jy::LoadEvents_Uploader listener;
  // A limit of 1 << 20 bytes is far above the 24 bytes registered, so nothing waits and the
  // finished list just collects a, then b.
  listener.memoryLimit = 1 << 20;
  const std::int32_t a = texture("a", 16);
  const std::int32_t b = texture("b", 8);
  listener.onTextureLoadFinished(a);
  listener.onTextureLoadFinished(b);
  ASSERT_EQ(listener.finishedTextures.count, 2);
  Jy::GraphicsContext* contexts[] = {&c1, &c2};
  // The finished list is taken from its end: b goes to both contexts before a, giving the records
  // b, b, a and a fourth that is left unchecked.
  listener.uploadTextures(Jy::StaticArray<Jy::GraphicsContext*>(contexts, 2));
  EXPECT_EQ(listener.finishedTextures.count, 0);
  ASSERT_EQ(listener.uploadedTextures.count, 4);
  EXPECT_EQ(listener.uploadedTextures[0], b);
  EXPECT_EQ(listener.uploadedTextures[1], b);
  EXPECT_EQ(listener.uploadedTextures[2], a);
  for (const std::int32_t index : {a, b}) {
    Jy::Texture* t = Jy::bitmapRepository.texture(index);
    EXPECT_NE(JyTest::glNameOn(c1, *t), 0u);
    EXPECT_NE(JyTest::glNameOn(c2, *t), 0u);
    EXPECT_EQ(c1.bitmapManager().slots[index].glName, JyTest::glNameOn(c1, *t));
    // After going to every context, each texture's pixels are gone from main memory.
    EXPECT_EQ(t->sizeInMainMemory(), 0);
    // Releases each context's GL texture while both contexts still exist.
    t->removeFrom(c1);
    t->removeFrom(c2);
  }
  EXPECT_EQ(Jy::bitmapRepository.sizeInMainMemory(), 0);
}

}  // namespace
