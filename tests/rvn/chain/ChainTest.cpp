#include "rvn/chain/VXChain.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/NodeCasts.h"
#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using Log = std::vector<std::string>;

class ChainRec : public VXTargetClass<ChainRec, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<ChainRec>& type) {
    type.Name("ChainRec");
    type.Slot<&ChainRec::OnVoid>("v");
    type.Slot<&ChainRec::OnInt>("i");
  }
  void OnVoid() { MechanismsTest::Log().push_back(Name()); }
  void OnInt(const std::int64_t& v) { MechanismsTest::Log().push_back(Name() + " " + std::to_string(v)); }

 private:
  std::string Name() {
    const std::string name = StockTest::Text(GetName()).substr(6);
    return name.substr(name.find('_') + 1);
  }
};

class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MechanismsTest::RegisterAll();
    RegisterChainTypes();
    VXRegisterTypes<ChainRec>();
  }

 public:
  std::unique_ptr<Table> Make(const std::string& type, std::vector<std::string> lines, int balls = 1,
                              const DemoTable::TableOptions& model = {}) {
    std::vector<std::pair<std::string, std::string>> objects = {{"c", type}};
    lines.insert(lines.begin(), "c.Geometry = \"G\"");
    for (const char* signal : {"StartedMoving", "StoppedMoving", "Hit"}) {
      const std::string rec = std::string("c_") + signal;
      objects.emplace_back(rec, "ChainRec");
      lines.push_back(std::string("c.connect(\"") + signal + "\", " + rec + ", \"" +
                      (signal[0] == 'H' ? "i" : "v") + "\")");
    }
    return std::make_unique<Table>(objects, lines, balls, model);
  }
  static DemoTable::TableOptions Gap() {
    DemoTable::TableOptions model;
    model.chainGap = true;
    return model;
  }
  std::unique_ptr<Table> MakeChain(const std::string& type, std::vector<std::string> lines,
                                   const DemoTable::TableOptions& model) {
    return Make(type, std::move(lines), 1, model);
  }
  static Physics::Chain& Body(Table& t) { return *t.Get<VXChainBase>("c")->GetBody(); }
  static void Mechanisms(Table& t) { t.table->ProcessQueue(kProcessMechanisms, 1.0f / 60.0f); }
};

TEST_F(ChainTest, LinksComeFromTheNumberedNodes) {
  // The demo chain has every link a "Chain" takes by default: G_00 to G_09.
  auto chain = Make("Chain", {});
  ASSERT_TRUE(chain->Ok()) << chain->error;
  ASSERT_EQ(Body(*chain).nodes.count, DemoTable::chainLinks);
  EXPECT_EQ(Body(*chain).nodes[9].node,
            asTransformable(&chain->Host().tableModel.getSpaceByName(Jy::PureString("G_09"))));
  EXPECT_NEAR(Body(*chain).nodes[0].linkLength, 0.015f, 1e-6f);
  // "ChainNG" finds the same, measuring each link.
  auto ng = Make("ChainNG", {});
  ASSERT_TRUE(ng->Ok()) << ng->error;
  ASSERT_EQ(Body(*ng).nodes.count, DemoTable::chainLinks);
  EXPECT_NEAR(Body(*ng).nodes[0].linkLength, DemoTable::chainLinkLength, 1e-5f);
  EXPECT_NEAR(Body(*ng).nodes[0].inverseMass, 0.1f, 1e-6f);
  // It stops at the first missing node: G_00 to G_05, not G_07 beyond it.
  auto gap = Make("ChainNG", {}, 1, Gap());
  ASSERT_TRUE(gap->Ok()) << gap->error;
  EXPECT_EQ(Body(*gap).nodes.count, 6);
  // "Chain" with six links finds them by name.
  auto six = Make("Chain", {"c.Links = 6", "c.LinkLength = 0.02"});
  ASSERT_TRUE(six->Ok()) << six->error;
  ASSERT_EQ(Body(*six).nodes.count, 6);
  EXPECT_EQ(Body(*six).nodes[5].linkLength, 0.02f);
  EXPECT_EQ(Body(*six).nodes[5].node,
            asTransformable(&six->Host().tableModel.getSpaceByName(Jy::PureString("G_05"))));
}

TEST_F(ChainTest, AMissingLinkNodeOrABadCountRefusesTheTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"c.Links = 11", "G_10"}, {"c.Links = -1", "links"}, {"c.Links = 100000", "links"}};
  for (const auto& [line, named] : cases) {
    auto t = Make("Chain", {line});
    EXPECT_FALSE(t->Ok()) << line;
    EXPECT_NE(t->error.find(named), std::string::npos) << t->error;
  }
  auto gap = Make("Chain", {}, 1, Gap());
  EXPECT_FALSE(gap->Ok());
  EXPECT_NE(gap->error.find("G_06"), std::string::npos) << gap->error;
}

TEST_F(ChainTest, ReportsMotionAndHitsWhileProcessing) {
  auto t = Make("ChainNG", {}, 2);
  ASSERT_TRUE(t->Ok()) << t->error;
  Physics::Chain& body = Body(*t);
  body.motion = 0.5f;
  body.ballContacts[0] = {&t->Ball(0), 1.0f};
  body.ballContacts[1] = {&t->Ball(1), 1.0f};
  // Off until a game starts (or the script enables it).
  Mechanisms(*t);
  EXPECT_EQ(MechanismsTest::TakeLog(), Log{});
  t->Call("c", "Enable");
  Mechanisms(*t);
  EXPECT_EQ(MechanismsTest::TakeLog(), (Log{"Hit 0", "Hit 1", "StartedMoving"}));
  body.reset();
  body.motion = 0.0005f;
  Mechanisms(*t);
  EXPECT_EQ(MechanismsTest::TakeLog(), Log{"StoppedMoving"});
  // A reset of a moving chain says it stopped.
  body.motion = 0.01f;
  Mechanisms(*t);
  t->Call("c", "Reset");
  EXPECT_EQ(MechanismsTest::TakeLog(), (Log{"StartedMoving", "StoppedMoving"}));
  EXPECT_FALSE(t->Get<VXChainBase>("c")->Moving);
  // Tilted: nothing is processed.
  t->Call("c", "Enable");
  t->Get<VXChainBase>("c")->TiltDisable();
  body.motion = 0.01f;
  Mechanisms(*t);
  EXPECT_EQ(MechanismsTest::TakeLog(), Log{});
}

TEST_F(ChainTest, AttachBallTiesTheBallToTheSelectedLinkOnly) {
  auto t = Make("ChainNG", {}, 2);
  ASSERT_TRUE(t->Ok()) << t->error;
  t->Call("c", "SelectLink", std::int64_t{3});
  t->Call("c", "AttachBall", std::int64_t{1});
  // No such ball; a link outside the chain.
  t->Call("c", "AttachBall", std::int64_t{7});
  t->Call("c", "SelectLink", std::int64_t{40});
  t->Call("c", "AttachBall", std::int64_t{0});
  static const std::uint16_t kMissing[] = {'n', 'o', 'n', 'e'};
  t->Call<VXUcs2>("c", "AttachLink", VXUcs2::Ref(Jy::PureUcs2(kMissing, 4)));
  const Physics::Chain& body = Body(*t);
  ASSERT_EQ(body.ballLinks.count, 1);
  EXPECT_EQ(body.ballLinks[0].node, 3);
  EXPECT_EQ(body.ballLinks[0].ball, &t->Ball(1));
  EXPECT_EQ(body.anchors.count, 0);
}

// The demo chain hung from its hinge as the table script would: light as a
// real one, its first link pinned to the hinge.
std::unique_ptr<Table> HungChain(ChainTest& test, const DemoTable::TableOptions& model = {}) {
  auto t = test.MakeChain("ChainNG", {"c.LinkMass = 0.01"}, model);
  if (!t->Ok()) return t;
  t->Call("c", "SelectLink", std::int64_t{0});
  static const std::uint16_t kHinge[] = {'c', 'h', 'a', 'i', 'n', '_', 'h', 'i', 'n', 'g', 'e'};
  t->Call<VXUcs2>("c", "AttachLink", VXUcs2::Ref(Jy::PureUcs2(kHinge, 11)));
  return t;
}

TEST_F(ChainTest, AChainStruckByARollingBallSwingsAndSettles) {
  auto t = HungChain(*this);
  ASSERT_TRUE(t->Ok()) << t->error;
  // The links the chain moves: every node but its end.
  std::vector<std::string> links;
  for (int i = 0; i + 1 < DemoTable::chainLinks; ++i) links.push_back("G_0" + std::to_string(i));
  std::vector<Jy::Point3_float> rest;
  for (const std::string& link : links) rest.push_back(t->NodeAt(link.c_str()));
  const Jy::Point3_float hinge = t->NodeAt("chain_hinge");
  const Jy::Point3_float bottom = t->NodeAt("G_09");
  const auto farthest = [&] {
    float most = 0.0f;
    for (std::size_t i = 0; i < rest.size(); ++i)
      most = std::max(most, (t->NodeAt(links[i].c_str()) - rest[i]).length());
    return most;
  };
  // The ball parked far away: a second of play leaves the chain as modelled.
  t->StartGame();
  t->Put(0, {0.4f, 0.0135f, 0.6f}, {0.0f, 0.0f, 0.0f});
  t->Frames(60);
  EXPECT_LT(farthest(), 1e-4f);
  EXPECT_FALSE(t->Get<VXChainBase>("c")->Moving);
  EXPECT_EQ(MechanismsTest::TakeLog(), Log{});
  // Rolled across the table into the chain's lowest link: the hit is
  // heard, the links swing by millimetres about the hinge, which holds.
  t->Put(0, {bottom.x + 0.1f, bottom.y, bottom.z}, {-1.0f, 0.0f, 0.0f});
  float swing = 0.0f;
  Log heard;
  for (int i = 0; i < 30; ++i) {
    t->Frame();
    swing = std::max(swing, farthest());
    EXPECT_LT((t->NodeAt("G_00") - hinge).length(), 1e-4f);
    for (std::string& line : MechanismsTest::TakeLog()) heard.push_back(line);
  }
  EXPECT_GT(swing, 0.003f);
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], "Hit 0");
  EXPECT_EQ(heard[1], "StartedMoving");
  // Left alone it comes back to hang as before and says it stopped.
  t->Frames(900);
  EXPECT_LT(farthest(), 1e-4f);
  EXPECT_FALSE(t->Get<VXChainBase>("c")->Moving);
  heard = MechanismsTest::TakeLog();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "StoppedMoving");
}

// A ball striking the chain's free end from either side turns every link
// of it, the last link (the one before the end, G_08) too; the end node
// itself keeps its place. Without G_06 the chain ended at G_05, whose link
// never turned.
TEST_F(ChainTest, ABallStrikingEitherSideOfTheEndTurnsEveryLink) {
  for (const float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    auto t = HungChain(*this);
    ASSERT_TRUE(t->Ok()) << t->error;
    std::vector<Jy::Matrix_float> rest;
    for (int i = 0; i + 1 < DemoTable::chainLinks; ++i)
      rest.push_back(t->NodeMatrix(("G_0" + std::to_string(i)).c_str()));
    const Jy::Point3_float bottom = t->NodeAt("G_09");
    t->StartGame();
    t->Put(0, {bottom.x + 0.1f * side, bottom.y, bottom.z}, {-1.0f * side, 0.0f, 0.0f});
    std::vector<float> turned(rest.size(), 0.0f);
    for (int frame = 0; frame < 40; ++frame) {
      t->Frame();
      for (std::size_t i = 0; i < rest.size(); ++i) {
        const Jy::Matrix_float now = t->NodeMatrix(("G_0" + std::to_string(i)).c_str());
        turned[i] =
            std::max(turned[i], std::fabs(now.m[0] - rest[i].m[0]) + std::fabs(now.m[1] - rest[i].m[1]) +
                                    std::fabs(now.m[2] - rest[i].m[2]));
      }
    }
    for (std::size_t i = 0; i < turned.size(); ++i) EXPECT_GT(turned[i], 1e-3f) << "G_0" << i;
    MechanismsTest::TakeLog();
  }
}

}  // namespace
