#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/OutputStream.h"
#include "jy/core/System.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"

namespace {

// Standard output of this process, sent into a pipe for one test.
class CapturedStandardOutput {
 public:
  CapturedStandardOutput() {
    std::fflush(stdout);
    EXPECT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    saved_ = dup(1);
    dup2(fds_[1], 1);
  }
  ~CapturedStandardOutput() {
    dup2(saved_, 1);
    close(saved_);
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string take() {
    std::string s;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) s.append(buffer, static_cast<std::size_t>(n));
    return s;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

std::vector<std::string> journal;

// Notes, as it goes, whether its texture was still registered.
class Watching : public Jy::Material {
 public:
  explicit Watching(std::int32_t texture) : Jy::Material("watching"), texture_(texture) {}
  ~Watching() override {
    journal.push_back(Jy::bitmapRepository.count() > texture_ &&
                              Jy::bitmapRepository.texture(texture_) != nullptr
                          ? "material gone, texture registered"
                          : "material gone after the textures");
  }

 private:
  std::int32_t texture_;
};

TEST(SystemShutdown, ReleasesTheMaterialsThenTheTexturesAndFlushesStandardOutput) {
  CapturedStandardOutput captured;
  char a0[] = "pinball";
  char* argv[] = {a0, nullptr};
  Jy::initializeSystem(1, argv);
  auto* texture = new Jy::PlaneTexture();
  const std::int32_t index = Jy::bitmapRepository.add("t.jyrt", *texture);
  Jy::materialRepository.add(*new Watching(index));
  Jy::bitmapRepository.addSearchPath("data/");
  journal.clear();

  // Text without a line end stays in the buffer until shut-down.
  Jy::bostr.write("pending", 7);
  EXPECT_EQ(captured.take(), "");
  Jy::shutdownSystem();
  EXPECT_EQ(captured.take(), "pending");
  EXPECT_EQ(journal, (std::vector<std::string>{"material gone, texture registered"}));
  EXPECT_EQ(Jy::materialRepository.count(), 0);
  EXPECT_EQ(Jy::bitmapRepository.count(), 0);
  EXPECT_EQ(Jy::bitmapRepository.searchPathCount(), 0);
  EXPECT_EQ(Jy::bostr.target, nullptr);
}

}  // namespace
