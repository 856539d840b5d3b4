// The physics block writer and its command: playfields of the asked size
// and always the same, the writer's refusals, and the command's blocks read
// back by the engine's reader.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/jy/io/TempFolder.h"
#include "tools/physblock/PhysicsBlockWriter.h"
#include "tools/physblock/Playfield.h"

namespace {

// Exact float equality, so the repeat check demands bit-identical corners, not merely close ones.
bool same(const PhysTool::Vec3& a, const PhysTool::Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(Playfield, HasAboutTheAskedTrianglesAndRepeatsForASeed) {
  for (std::int32_t asked : {2000, 10000, 50000}) {
    PhysTool::PlayfieldOptions options;
    options.triangles = asked;
    const std::vector<PhysTool::Triangle> a = PhysTool::makePlayfield(options);
    const std::vector<PhysTool::Triangle> b = PhysTool::makePlayfield(options);
    // Within 5 percent of the request: for 10000 asked, 9500 to 10500 triangles pass.
    EXPECT_NEAR(static_cast<double>(a.size()), asked, 0.05 * asked) << asked;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_TRUE(same(a[i].p0, b[i].p0) && same(a[i].p1, b[i].p1) && same(a[i].p2, b[i].p2));
    }
    for (const PhysTool::Triangle& t : a) {
      for (const PhysTool::Vec3& p : {t.p0, t.p1, t.p2}) {
        // Corners stay in the options' box: x within half the width of zero, z from 0 to the
        // length, y from 0 to the wall height, each with 1e-6 slack.
        ASSERT_LE(std::abs(p.x), options.width / 2 + 1e-6f);
        ASSERT_TRUE(p.z >= -1e-6f && p.z <= options.length + 1e-6f);
        ASSERT_TRUE(p.y >= 0.0f && p.y <= options.wallHeight + 1e-6f);
      }
    }
  }
  PhysTool::PlayfieldOptions other;
  other.seed = 2;
  PhysTool::PlayfieldOptions first;
  // A different seed must change the field; only the last triangle's first corner is compared.
  EXPECT_FALSE(same(PhysTool::makePlayfield(other).back().p0, PhysTool::makePlayfield(first).back().p0));
}

TEST(MeshBlockWriter, RefusesWhatTheFormatCannotHold) {
  std::vector<std::uint8_t> out;
  std::string error;
  std::vector<PhysTool::Triangle> many(65536, PhysTool::Triangle{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2});
  // 65536 triangles are refused with default options, while the 65535 left after pop_back are
  // accepted, so the limit lies exactly between.
  EXPECT_FALSE(PhysTool::writeMeshBlock(many, {}, out, error));
  many.pop_back();
  PhysTool::MeshOptions options;
  options.cellSize = 0.5f;
  EXPECT_TRUE(PhysTool::writeMeshBlock(many, options, out, error)) << error;
  options.cellSize = 0.0f;
  // A zero cell size and a negative ball radius are each refused while the other option is valid.
  EXPECT_FALSE(PhysTool::writeMeshBlock(many, options, out, error));
  options.cellSize = 0.5f;
  options.ballRadius = -1.0f;
  EXPECT_FALSE(PhysTool::writeMeshBlock(many, options, out, error));
}

int run(const std::string& arguments) {
  const std::string command = std::string(PHYSBLOCK_COMMAND) + " " + arguments + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  // Exit status of the command, or -1 when it did not exit normally; its output is discarded.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PhysBlockCommand, WritesBlocksTheEngineReads) {
  JyTest::TempFolder temp;
  const std::string block = temp / "field.bin";
  ASSERT_EQ(run("playfield '" + block + "' --triangles 3000 --seed 4 --cell 0.04 --radius 0.015"), 0);
  EXPECT_EQ(run("info '" + block + "'"), 0);
  std::string bytes = temp.read("field.bin");
  // One byte too many, then a file cut to half that length: info rejects both with status 1.
  bytes.push_back('\0');
  temp.write("long.bin", bytes);
  EXPECT_EQ(run("info '" + (temp / "long.bin") + "'"), 1);
  bytes.resize(bytes.size() / 2);
  temp.write("short.bin", bytes);
  EXPECT_EQ(run("info '" + (temp / "short.bin") + "'"), 1);

  ASSERT_EQ(run("material '" + (temp / "m.bin") + "' 7"), 0);
  // Exactly four bytes, with 7 in the last and zeros before it.
  EXPECT_EQ(temp.read("m.bin"), std::string("\0\0\0\7", 4));
  // A missing option value or an unknown subcommand is a usage error, status 2.
  EXPECT_EQ(run("playfield '" + block + "' --cell"), 2);
  EXPECT_EQ(run("frobnicate"), 2);
}

}  // namespace
