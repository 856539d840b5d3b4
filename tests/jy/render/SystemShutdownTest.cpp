/*
 * Checks that shutdownSystem releases registered materials before the textures they use and
 * empties both repositories and the bitmap search paths. It also flushes the buffered standard
 * output stream and then detaches it. The Watching material writes into journal from its
 * destructor, recording whether its texture was still registered at that moment.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TextureFixtures.h"

#include "jy/core/OutputStream.h"
#include "jy/core/System.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "tests/support/CapturedStandardOutput.h"
#include "tests/support/PlainMaterial.h"

namespace {

std::vector<std::string> journal;

// Notes, as it goes, whether its texture was still registered.
class Watching : public JyTest::PlainMaterial {
 public:
  explicit Watching(std::int32_t texture) : PlainMaterial(Jy::PureString("watching")), texture_(texture) {}
  ~Watching() override {
    // The size check comes first, so texture() is never asked for an index past the end once the
    // repository has been emptied.
    journal.push_back(Jy::bitmapRepository.nTextures() > texture_ &&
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
  const std::int32_t index = JyTest::addNamed("t.jyt", *texture);
  Jy::materialRepository.add(*new Watching(index), false);
  Jy::bitmapRepository.addSearchPath("data/");
  // Cleared after setup, so that only what shutdown destroys gets recorded.
  journal.clear();

  // Text without a line end stays in the buffer until shut-down.
  Jy::bostr.write("pending", 7);
  EXPECT_EQ(captured.take(), "");
  Jy::shutdownSystem();
  EXPECT_EQ(captured.take(), "pending");
  EXPECT_EQ(journal, (std::vector<std::string>{"material gone, texture registered"}));
  EXPECT_EQ(Jy::materialRepository.count(), 0);
  EXPECT_EQ(Jy::bitmapRepository.nTextures(), 0);
  EXPECT_EQ(Jy::bitmapRepository.searchPathCount(), 0);
  EXPECT_EQ(Jy::bostr.target, nullptr);
}

}  // namespace
