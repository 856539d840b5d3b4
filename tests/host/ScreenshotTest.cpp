/*
 * Tests that Host::writePng turns a frame whose rows run bottom-up into a PNG whose rows run
 * top-down, writing through a ".partial" file that is then renamed into place. They also check
 * that bad frames or failing writes are refused and leave no file behind. Each test gets a fresh
 * directory from mkdtemp, which TearDown deletes, and decode reads results back with stb_image
 * expanded to four channels. The last two tests run a whole headless session, from parsed options
 * through the display link to finishSession, which writes the screenshot.
 */
#include "host/Screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "host/Session.h"
#include "tests/support/GlTestSupport.h"

namespace {

using HostTest::Rgba;

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "host_shot_XXXXXX";
    // mkdtemp rewrites the XXXXXX inside the buffer, so pattern holds the created directory's path
    // afterwards; a failure stops the test before anything is written.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The shell removes the directory with everything the tests left in it, symlinks and
    // subdirectories included.
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  // lstat, not stat, so a symlink counts as existing even when its target is a device or is
  // missing.
  static bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
  }

  struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
    Rgba at(int x, int yFromTop) const {
      // Four bytes per pixel, rows from the top: for width 7, pixel (2, 1) starts at (1 * 7 + 2) *
      // 4 = 36.
      const std::size_t i = (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(width) + x) * 4;
      return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
  };
  static Decoded decode(const std::string& file) {
    Decoded d;
    int channels = 0;
    // The final 4 forces RGBA output, while channels reports what the file itself holds, so the
    // check below confirms the PNG stores alpha.
    unsigned char* pixels = stbi_load(file.c_str(), &d.width, &d.height, &channels, 4);
    EXPECT_NE(pixels, nullptr) << stbi_failure_reason();
    if (pixels) {
      EXPECT_EQ(channels, 4);
      // Length matches the four components requested, width * height * 4 bytes.
      d.rgba.assign(pixels, pixels + static_cast<std::size_t>(d.width) * d.height * 4);
      stbi_image_free(pixels);
    }
    return d;
  }

  std::string dir_;
};

// A frame whose every pixel encodes its own position (rows bottom-up).
Host::FrameImage positionImage(int width, int height) {
  Host::FrameImage image;
  EXPECT_TRUE(image.resizeTo(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Row 0 of the frame is its bottom row; x and y stay below 256 for the sizes used, so each
      // fits a byte.
      const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
      image.rgba[i] = static_cast<std::uint8_t>(x);
      image.rgba[i + 1] = static_cast<std::uint8_t>(y);
      image.rgba[i + 2] = 200;
      // Alpha also changes from pixel to pixel, so the comparison shows that the alpha channel is
      // kept.
      image.rgba[i + 3] = static_cast<std::uint8_t>(x + y);
    }
  }
  return image;
}

TEST_F(Screenshot, PngHasTheFramesSizeAndPixelsTopRowFirst) {
  const Host::FrameImage image = positionImage(7, 5);
  std::string error;
  ASSERT_TRUE(Host::writePng(image, path("frame.png"), error)) << error;
  EXPECT_FALSE(exists(path("frame.png.partial")));

  const Decoded png = decode(path("frame.png"));
  ASSERT_EQ(png.width, 7);
  ASSERT_EQ(png.height, 5);
  for (int yTop = 0; yTop < 5; ++yTop) {
    for (int x = 0; x < 7; ++x) {
      // The file's top row is the frame's last row: with height 5, yTop 0 holds y 4 and yTop 4
      // holds y 0.
      const int y = 4 - yTop;
      EXPECT_EQ(png.at(x, yTop), (Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200,
                                       static_cast<std::uint8_t>(x + y)}))
          << x << "," << yTop;
    }
  }
}

TEST_F(Screenshot, ReplacesAnExistingFileWhole) {
  std::string error;
  ASSERT_TRUE(Host::writePng(positionImage(30, 30), path("frame.png"), error)) << error;
  // A 2x3 image written over a 30x30 one must give a file holding only the new size.
  ASSERT_TRUE(Host::writePng(positionImage(2, 3), path("frame.png"), error)) << error;
  const Decoded png = decode(path("frame.png"));
  EXPECT_EQ(png.width, 2);
  EXPECT_EQ(png.height, 3);
}

TEST_F(Screenshot, BadFramesAreRefusedWithoutTouchingTheDisk) {
  Host::FrameImage inconsistent = positionImage(4, 4);
  inconsistent.rgba.resize(10);
  Host::FrameImage lying;
  lying.width = 100000;
  // 100000 * 100000 * 4 bytes is 4e10, about 40 GB.
  lying.height = 100000;  // claims 40 GB with no pixels behind it
  // nullptr stands for a default-constructed, empty FrameImage (see the loop below), a third frame
  // that must be refused.
  const Host::FrameImage* frames[] = {&inconsistent, &lying, nullptr};
  for (const Host::FrameImage* frame : frames) {
    Host::FrameImage empty;
    std::string error;
    EXPECT_FALSE(Host::writePng(frame ? *frame : empty, path("bad.png"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(exists(path("bad.png")));
    EXPECT_FALSE(exists(path("bad.png.partial")));
  }
}

TEST_F(Screenshot, WriteFailuresAreReportedAndLeaveNoFile) {
  std::string error;
  EXPECT_FALSE(Host::writePng(positionImage(4, 4), path("no/such/dir/x.png"), error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  // An empty path must also fail; the wording of its error is not checked.
  EXPECT_FALSE(Host::writePng(positionImage(4, 4), "", error));

  // A full disk: the partial file is a link to /dev/full, so the write
  // itself fails; the library's own file writer would call that a success.
  ASSERT_EQ(symlink("/dev/full", path("full.png.partial").c_str()), 0);
  EXPECT_FALSE(Host::writePng(positionImage(64, 64), path("full.png"), error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_FALSE(exists(path("full.png")));
  // Even though the partial path was a symlink created by the test, it must be gone after the
  // failed write.
  EXPECT_FALSE(exists(path("full.png.partial")));

  // The target is a directory: the rename fails and the partial goes.
  ASSERT_EQ(mkdir(path("taken.png").c_str(), 0700), 0);
  EXPECT_FALSE(Host::writePng(positionImage(4, 4), path("taken.png"), error));
  EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
  // Only the partial is checked here, because the directory the test made at the target path is
  // still there.
  EXPECT_FALSE(exists(path("taken.png.partial")));
}

// The whole road of --headless --frames 3 --screenshot: the PNG shows the
// last frame, upright.
TEST_F(Screenshot, HeadlessSessionWritesTheLastFrameUpright) {
  const std::string shot = path("run.png");
  const std::string framesArg = "3", sizeArg = "48x32";
  const char* argv[] = {"pinball",      "--headless", "--frames", framesArg.c_str(),
                        "--screenshot", shot.c_str(), "--size",   sizeArg.c_str()};
  // 8 is the number of entries in argv.
  auto parsed = Host::parseOptions(8, argv, true);
  ASSERT_TRUE(parsed.ok) << parsed.error;

  Host::Session session;
  std::string error;
  ASSERT_TRUE(Host::openSession(parsed.options, session, error)) << error;
  ASSERT_TRUE(session.surface->headless());

  // Quiet overrides nothing, so every lifecycle callback keeps its default.
  struct Quiet : Host::LifecycleListener {
  } listener;
  const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}};
  int ticks = 0;
  session.displayLink->run(
      [&](std::uint64_t frame) {
        ++ticks;
        HostTest::clearTo(0.0f, 0.0f, 1.0f, 1.0f);
        const float lowerLeft[6] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
        // The triangle (-1,-1), (1,-1), (-1,1) covers the lower-left half. Frames 0, 1 and 2
        // choose red, green and yellow, so the last frame drawn is yellow.
        HostTest::drawTriangle(lowerLeft, colours[frame % 3]);
        session.surface->present();
      },
      listener);
  EXPECT_EQ(ticks, 3);
  ASSERT_TRUE(Host::finishSession(session, error)) << error;

  const Decoded png = decode(shot);
  ASSERT_EQ(png.width, 48);
  ASSERT_EQ(png.height, 32);
  // Row 30 of 32 from the top lies near the bottom, inside the triangle; (46, 1) lies in the
  // top-right corner, outside it.
  EXPECT_EQ(png.at(1, 30), (Rgba{255, 255, 0, 255}));  // bottom-left in the picture: the last frame's colour
  EXPECT_EQ(png.at(46, 1), (Rgba{0, 0, 255, 255}));    // top-right: cleared
}

TEST_F(Screenshot, FinishWithoutAScreenshotIsNothingAndWithoutAFrameAnError) {
  Host::Session session;
  std::string error;
  // A default session has no screenshot path, so finishing it succeeds without doing anything.
  // Once a path is set and no frame was kept, finishing fails with "no frame" and creates no file.
  EXPECT_TRUE(Host::finishSession(session, error));
  session.options.screenshotPath = path("never.png");
  EXPECT_FALSE(Host::finishSession(session, error));
  EXPECT_NE(error.find("no frame"), std::string::npos);
  EXPECT_FALSE(exists(path("never.png")));
}

}  // namespace
