// The demo scene end to end: `jym demo` writes it, the program shows it
// headless through the model's camera and saves the last frame, and the
// picture is checked where the test projects the scene's parts through that
// camera: the clear colour around the table, the checker of the playfield,
// the red ball, the lit and unlit sides of a bumper, and the glass mixed
// over the playfield.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "app/flow/ModelViewer.h"
#include "app/startup/HostApp.h"
#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/support/TempRoot.h"
#include "tools/jym/DemoScene.h"

namespace Demo = JyTool::Demo;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// The start-up runs its steps first, one a frame; the viewer then loads the
// model and draws.
constexpr int kFrames = 60;

using Vec3 = std::array<float, 3>;
using Rgb = std::array<int, 3>;

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Table space to pixels (x right, y down) through the model's camera, its
// horizontal field of view kept and its aspect ratio the picture's.
struct Projector {
  JyTool::Matrix camera = Demo::cameraFrame();
  JyTool::Matrix table = Demo::tableFrame();

  Vec3 world(const Vec3& p) const {
    Vec3 out;
    for (int k = 0; k < 3; ++k) out[k] = p[0] * table[k] + p[1] * table[4 + k] + p[2] * table[8 + k];
    return out;
  }
  std::array<int, 2> pixel(const Vec3& tablePoint) const {
    const Vec3 w = world(tablePoint);
    const Vec3 d = {w[0] - camera[12], w[1] - camera[13], w[2] - camera[14]};
    const float x = dot(d, {camera[0], camera[1], camera[2]});
    const float y = dot(d, {camera[4], camera[5], camera[6]});
    const float depth = -dot(d, {camera[8], camera[9], camera[10]});
    const float halfWidth = std::tan(Demo::cameraFov * 0.5f) * depth;
    const float halfHeight = halfWidth * kHeight / kWidth;
    return {static_cast<int>(std::lround((x / halfWidth + 1.0f) * 0.5f * kWidth)),
            static_cast<int>(std::lround((1.0f - y / halfHeight) * 0.5f * kHeight))};
  }
};

struct Picture {
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

  bool load(const std::string& path) {
    int channels = 0;
    pixels.reset(stbi_load(path.c_str(), &width, &height, &channels, 3));
    return pixels != nullptr;
  }
  Rgb at(std::array<int, 2> p) const {
    const unsigned char* c = pixels.get() + (static_cast<std::size_t>(p[1]) * width + p[0]) * 3;
    return {c[0], c[1], c[2]};
  }
};

std::string describe(const Rgb& c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

void expectNear(const Rgb& seen, const Rgb& expected, int tolerance, const char* what) {
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(seen[k], expected[k], tolerance)
        << what << ": " << describe(seen) << " for " << describe(expected);
}

// The centre of a checker square (column from -x, row from -y).
Vec3 squareCentre(int column, int row) {
  const float side = Demo::playfieldWidth / Demo::checkerColumns;
  return {-Demo::playfieldWidth * 0.5f + side * (static_cast<float>(column) + 0.5f),
          -Demo::playfieldLength * 0.5f + side * (static_cast<float>(row) + 0.5f), 0.0f};
}

Rgb checkerColour(int column, int row) {
  const auto& c = (column + row) % 2 == 0 ? Demo::checkerDark : Demo::checkerLight;
  return {c[0], c[1], c[2]};
}

class ModelViewerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestSupport::makeTempFolder("pinball_viewer_");
    ASSERT_FALSE(dir_.empty());
    // What the program's start does before anything is read.
    Jy::Log::update();
    Jy::TypeInfo::update();
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  static int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

TEST_F(ModelViewerRun, TheProgramShowsTheDemoTableLitAndTextured) {
  ASSERT_EQ(run("'" PINBALL_JYM "' demo '" + dir_ + "/demo'"), 0);
  const std::string model = dir_ + "/demo/" + Demo::modelFile;
  const std::string shot = dir_ + "/shot.png";
  const std::string out = dir_ + "/out.txt";
  ASSERT_EQ(
      run(std::string(ProgramRun::kChildAsanOptions) +
          " DISPLAY= WAYLAND_DISPLAY= '" PINBALL_PROGRAM "' --headless --frames " + std::to_string(kFrames) +
          " --view-model '" + model + "' --screenshot '" + shot + "' > '" + out + "' 2>&1"),
      0);

  Picture picture;
  ASSERT_TRUE(picture.load(shot)) << stbi_failure_reason();
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);

  // A lit, textured scene has many colours.
  std::set<int> colours;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const unsigned char* c = picture.pixels.get() + i * 3;
    colours.insert(c[0] << 16 | c[1] << 8 | c[2]);
  }
  EXPECT_GT(colours.size(), 500u);

  // Above and beside the table's far end only the clear colour.
  const Rgb clear = {ModelViewerObject::kClearColour.red, ModelViewerObject::kClearColour.green,
                     ModelViewerObject::kClearColour.blue};
  EXPECT_EQ(picture.at({2, 2}), clear);
  EXPECT_EQ(picture.at({kWidth - 3, 2}), clear);
  const Projector projector;
  const std::array<int, 2> beyond = projector.pixel({0.0f, Demo::playfieldLength, 0.0f});
  ASSERT_GE(beyond[1], 0);
  EXPECT_EQ(picture.at(beyond), clear);

  // The ball's red.
  const Rgb ball = picture.at(projector.pixel(
      {Demo::ballCentre[0], Demo::ballCentre[1], Demo::ballCentre[2] + Demo::ballRadius * 0.5f}));
  EXPECT_GT(ball[0], 150) << describe(ball);
  EXPECT_GT(ball[0], 3 * ball[1]) << describe(ball);
  EXPECT_GT(ball[0], 3 * ball[2]) << describe(ball);

  // The playfield faces the light so squarely that it shows its texture
  // as stored; neighbouring squares alternate.
  for (const auto& [column, row] : {std::pair{1, 6}, std::pair{1, 7}, std::pair{7, 4}, std::pair{7, 5}}) {
    const Rgb seen = picture.at(projector.pixel(squareCentre(column, row)));
    expectNear(seen, checkerColour(column, row), 4, "checker square");
  }

  // The bumper's side towards the light is brighter than its far side.
  const auto side = [&](float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    const auto& base = Demo::bumpers[0];
    const Rgb c =
        picture.at(projector.pixel({base[0] + Demo::bumperRadius * std::cos(a),
                                    base[1] + Demo::bumperRadius * std::sin(a), Demo::bumperHeight * 0.5f}));
    return c[0] + c[1] + c[2];
  };
  EXPECT_GT(side(-150.0f), 2 * side(-30.0f));

  // Under the glass: the cover's colour blended over the playfield's.
  for (const auto& [column, row] : {std::pair{3, 15}, std::pair{4, 15}}) {
    const Rgb seen = picture.at(projector.pixel(squareCentre(column, row)));
    const Rgb under = checkerColour(column, row);
    Rgb expected;
    const float a = Demo::glassColour[3];
    for (int k = 0; k < 3; ++k)
      expected[k] = static_cast<int>(std::lround(a * Demo::glassColour[k] * 255.0f + (1.0f - a) * under[k]));
    expectNear(seen, expected, 6, "glass over the playfield");
  }
}

// A model file comes from outside the program: one that cannot be opened,
// or that opens but does not load, ends the run with its name instead of
// stopping the program.
TEST_F(ModelViewerRun, AModelThatCannotBeReadOrLoadedEndsTheRunWithItsName) {
  ASSERT_EQ(run("'" PINBALL_JYM "' demo '" + dir_ + "'"), 0);
  std::string demo;
  if (std::FILE* f = std::fopen((dir_ + "/" + Demo::modelFile).c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) demo.append(buffer, n);
    std::fclose(f);
  }
  ASSERT_GT(demo.size(), 64u);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  write("garbage.jym", "this is not a model file at all");
  write("truncated.jym", demo.substr(0, demo.size() / 2));
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"missing.jym", "cannot read the model "},
      {"garbage.jym", "cannot load the model "},
      {"truncated.jym", "cannot load the model "},
  };
  for (const auto& c : cases) {
    const std::string out = dir_ + "/out.txt";
    const std::string model = dir_ + "/" + c.file;
    EXPECT_EQ(run(std::string(ProgramRun::kChildAsanOptions) +
                  " DISPLAY= WAYLAND_DISPLAY= '" PINBALL_PROGRAM "' --headless --frames 60 --view-model '" +
                  model + "' > '" + out + "' 2>&1"),
              1)
        << c.file;
    std::string text;
    if (std::FILE* f = std::fopen(out.c_str(), "rb")) {
      char buffer[4096];
      text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
      std::fclose(f);
    }
    EXPECT_NE(text.find(c.message + model), std::string::npos) << text;
  }
}

TEST_F(ModelViewerRun, TheSamePictureInProcess) {
  ASSERT_EQ(run("'" PINBALL_JYM "' demo '" + dir_ + "'"), 0);
  const std::string model = dir_ + "/" + Demo::modelFile;
  const std::string programShot = dir_ + "/program.png";
  ASSERT_EQ(
      run(std::string(ProgramRun::kChildAsanOptions) +
          " DISPLAY= WAYLAND_DISPLAY= '" PINBALL_PROGRAM "' --headless --frames " + std::to_string(kFrames) +
          " --view-model '" + model + "' --screenshot '" + programShot + "' > /dev/null 2>&1"),
      0);

  Host::Options options;
  options.headless = true;
  options.headlessByChoice = true;
  options.frameLimitGiven = true;
  options.frames = kFrames;
  options.viewModelPath = model;
  options.screenshotPath = dir_ + "/in_process.png";
  sRunSummary summary;
  std::string error;
  const bool ran = runApplication(options, summary, error);
  // The in-process run's model request goes with it: later runs in this
  // process are the player's.
  ModelViewerObject::SetRequestedModel("");
  ASSERT_TRUE(ran) << error;
  EXPECT_STREQ(summary.gameState, "model viewer");

  Picture program;
  Picture inProcess;
  ASSERT_TRUE(program.load(programShot));
  ASSERT_TRUE(inProcess.load(options.screenshotPath));
  ASSERT_EQ(inProcess.width, program.width);
  ASSERT_EQ(inProcess.height, program.height);
  int differing = 0;
  for (int i = 0; i < program.width * program.height * 3; ++i)
    differing += program.pixels.get()[i] != inProcess.pixels.get()[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);
}

}  // namespace
