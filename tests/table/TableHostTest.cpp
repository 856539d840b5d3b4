// The table host loading the demo table headless through a load repository:
// static bodies for the scenery nobody claimed, registration of bodies,
// sensors, balls and lamps, the trophy and icon files, the second table's
// sharing, and the downloaded table that fails instead of stopping.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/TableInfo.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Space.h"
#include "jy/scene/TransformableMesh.h"
#include "light/Light1.h"
#include "shell/Applet.h"
#include "shell/BlockObstackAllocator.h"
#include "table/Ball.h"
#include "table/physics/BallSpline.h"
#include "table/physics/RigidBody.h"
#include "table/physics/Sensor.h"
#include "tests/jy/io/TempFolder.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/support/FatalCatcher.h"
#include "tests/table/TableTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "tools/jyt/JytWriter.h"

namespace {

using TableTest::TestTable;

// Graphics folder of the demo table in the fake file system. It is a namespace-scope string, so
// the pointer given to info.gfxPath stays valid for every test.
const std::string gfx = "tables/demo/gfx/";

// Finds the named parameter and reinterprets the four bytes at 32-bit slot word of its value as a
// float.
float floatParameter(const Jy::EffectMaterial& material, const char* name, int word = 0) {
  const std::int32_t index = material.findParameterIndexByName(Jy::PureString(name));
  EXPECT_GE(index, 0) << name;
  float v = 0.0f;
  std::memcpy(&v, &material.parameters[index].value[word], 4);
  return v;
}

// Assumes the named node is a mesh node, since static_cast does not check this.
Jy::Fp::Mesh* meshOf(Table& table, const char* name) {
  return static_cast<Jy::Fp::Transformable_Mesh&>(table.tableModel.getSpaceByName(Jy::PureString(name)))
      .mesh();
}

Jy::EffectMaterial& surfaceMaterial(Jy::Fp::Mesh& mesh, int surface) {
  return static_cast<Jy::EffectMaterial&>(*mesh.surface(surface).material());
}

class TableHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each table is set up as version 63, and the program's GUI package is looked for under data/.
    info.dataPath = "tables/demo/";
    info.gfxPath = gfx.c_str();
    info.appVersion = 63;
    gApplet.mGameDataPath = "data/";
    putTable({});
    files.put(gfx + "score.jym", JyTool::writeModel(DemoTable::scoreModel()));
    files.put(gfx + "ball.jym", JyTool::writeModel(DemoTable::ballModel(2)));
    files.put(gfx + "toy.jya", JyaWriter::write(DemoTable::toyAnimation("flipper_left")));
    // The program's own trophy, read as an entry after '|' inside the GUI package. It has three
    // trophies and two icon nodes, and a table without a trophy of its own gets this one.
    files.put("data/gui.jyp|gui_achievement/trophy.jym", JyTool::writeModel(DemoTable::trophyModel(3, 2)));
    files.put("data/gui.jyp|gui_achievement/trophy.jya", JyaWriter::write(DemoTable::trophyAnimation()));
  }

  void TearDown() override {
    // Tables are destroyed before the global dot-matrix image repository and game allocator, which
    // persist across tests.
    tables.clear();
    dotMatrixImageRepository.destroy();
    gameAllocator.destroy();
  }

  void putTable(const DemoTable::TableOptions& options) {
    // Replaces the table model file, so the next table loaded reads these options.
    files.put(gfx + "table.jym", JyTool::writeModel(DemoTable::tableModel(options)));
    for (const DemoTable::ContentFile& file : DemoTable::lookFiles())
      files.put("tables/demo/" + file.path, file.bytes);
  }

  TestTable& newTable() {
    // Each table lives on the heap, so references already handed out stay valid as more tables are
    // pushed.
    tables.push_back(std::make_unique<TestTable>(&info, &loads));
    return *tables.back();
  }

  // Queues the table's files and its ball repository and loads them.
  bool load(Table& table) {
    table.addToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    table.addModelRepository(Jy::PureString("ball.jym"));
    // Passing recoverable lets a downloaded table's failed load return false instead of stopping.
    return loads.load_(nullptr, table.recoverable);
  }

  std::vector<std::string> queuedNames() const {
    std::vector<std::string> names;
    // Names come in queue order, which the trophy test compares as a whole.
    for (std::int32_t i = 0; i < loads.count(); ++i) {
      const Jy::PureString name = loads[i].name().view();
      names.emplace_back(name.data, static_cast<std::size_t>(name.length));
    }
    return names;
  }

  JyTest::FakeFileSystem files;
  TableInfo info;
  Jy::LoadRepository loads;
  Jy::UploadRepository uploads;
  std::vector<std::unique_ptr<TestTable>> tables;
};

TEST_F(TableHostTest, ConstructionSetsTheWorldAndTheDisplays) {
  // gameType is a global set only around construction. It is put back to 0 so later tests see the
  // usual value.
  gameType = -1;
  TestTable& table = newTable();
  gameType = 0;
  // Compared by bit pattern, so the default step must match exactly rather than within a
  // tolerance.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(table.maximumStep), 0x3a9d4952u);
  EXPECT_EQ(table.physicsScene.collisionIterations, 3);
  EXPECT_EQ(table.physicsScene.contactIterations, 3);
  EXPECT_EQ(table.physicsScene.separationIterations, 3);
  EXPECT_EQ(table.physicsScene.gravity, Jy::Vector3_float(0.0f, -9.746940f, 1.110523f));
  EXPECT_TRUE(table.singleTableGame);
  EXPECT_EQ(table.appVersion, 63);
  EXPECT_TRUE(table.graphicsDirectory == Jy::PureString(gfx.c_str()));
  // The dot-matrix folder is the table's data path with dotmatrix/ appended.
  EXPECT_TRUE(table.dotMatrixDevice.folder() == Jy::PureString("tables/demo/dotmatrix/"));
  // Every display exists, and the first two are separate objects.
  for (DotMatrixDisplay* display : table.displays) EXPECT_NE(display, nullptr);
  EXPECT_NE(table.displays[0], table.displays[1]);
  EXPECT_EQ(table.operatorMenuDisplayPosition, -1);
  EXPECT_EQ(table.operatorMenuDisplaySize, 3);
  EXPECT_EQ(table.pressedDebugKey, -1);
  EXPECT_EQ(table.addDebugKey(Jy::PureString("XXXXXX")), 0);
  EXPECT_EQ(table.addDebugKey(Jy::PureString("BALL")), 1);
}

TEST_F(TableHostTest, TheTrophyComesFromTheTableOnlyFromAppVersion63) {
  files.put(gfx + "trophy.jym", JyTool::writeModel(DemoTable::trophyModel(1, 1)));
  struct Case {
    std::int32_t appVersion;
    bool ownTrophy;
    const char* model;
    const char* animation;
  };
  // Version 62 takes the program's trophy even when the table has its own. Version 63 takes the
  // table's, falling back to the program's when the table has none.
  const Case cases[] = {
      {62, true, "data/gui.jyp|gui_achievement/trophy.jym", "data/gui.jyp|gui_achievement/trophy.jya"},
      {63, true, "tables/demo/gfx/trophy.jym", "tables/demo/gfx/trophy.jya"},
      {63, false, "data/gui.jyp|gui_achievement/trophy.jym", "data/gui.jyp|gui_achievement/trophy.jya"},
  };
  for (const Case& c : cases) {
    // The table's trophy model is removed only for the last case, so the first two still see it.
    if (!c.ownTrophy) files.files.erase(gfx + "trophy.jym");
    info.appVersion = c.appVersion;
    TestTable& table = newTable();
    table.addToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    const std::vector<std::string> names = queuedNames();
    EXPECT_EQ(names, (std::vector<std::string>{gfx + "table.jym", gfx + "score.jym", c.model, c.animation}))
        << c.appVersion << c.ownTrophy;
    // Clearing the queue keeps each case's names apart. The tables themselves stay until TearDown.
    loads.removeAll();
  }
}

TEST_F(TableHostTest, IconTexturesStopAtTheFirstGapAndAtFifteen) {
  TestTable& table = newTable();
  // t2 is missing, so the search stops after t0 and t1 even though t3 exists.
  for (const int i : {0, 1, 3}) files.put(gfx + "t" + std::to_string(i) + ".jyt", std::string("x"));
  const Jy::DynamicArray<Jy::String> gap = table.iconTexturePaths();
  ASSERT_EQ(gap.count, 2);
  EXPECT_TRUE(gap[1] == Jy::PureString("tables/demo/gfx/t1.jyt"));
  for (int i = 0; i < 16; ++i) files.put(gfx + "t" + std::to_string(i) + ".jyt", std::string("x"));
  // With sixteen files present, the list stops at Table::maxIconTextures.
  EXPECT_EQ(table.iconTexturePaths().count, Table::maxIconTextures);
}

TEST_F(TableHostTest, IconTexturesGoOnTheTrophyIconsAndComeOffAtShutdown) {
  for (const int i : {0, 1, 2}) {
    // Shades 40, 80 and 120 make the three textures differ.
    const std::uint8_t shade = static_cast<std::uint8_t>(40 * (i + 1));
    files.put(gfx + "t" + std::to_string(i) + ".jyt",
              JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {shade, shade, shade, 255}));
  }
  TestTable& table = newTable();
  ASSERT_TRUE(load(table));
  // All three textures are counted at load, before any icon node is known.
  ASSERT_EQ(table.iconTextureCount, 3);
  ASSERT_TRUE(table.initialize(uploads));
  ASSERT_TRUE(table.postInitialize());
  // Two icon nodes: the third texture has no place.
  ASSERT_EQ(table.iconReferenceCount, 2);
  // Reads the texture bound to the textureSampler of the first surface of the icon's mesh.
  const auto sampler = [&](int icon) {
    Jy::EffectMaterial& material =
        surfaceMaterial(*static_cast<Jy::Fp::Transformable_Mesh*>(table.trophyIconNodes[icon])->mesh(), 0);
    return material.parameters[material.getParameterIndexByName(Jy::PureString("textureSampler"))]
        .texture.get();
  };
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(table.iconTextures[i].texture(), nullptr);
    EXPECT_EQ(sampler(i), table.iconTextures[i].texture()) << i;
  }
  EXPECT_NE(table.iconTextures[0].texture(), table.iconTextures[1].texture());
  // Shutdown unbinds the samplers, drops the count to zero and removes the textures from the
  // global bitmap repository.
  table.shutdown();
  EXPECT_EQ(sampler(0), nullptr);
  EXPECT_EQ(sampler(1), nullptr);
  EXPECT_EQ(table.iconTextureCount, 0);
  EXPECT_EQ(Jy::bitmapRepository.findTexture(Jy::PureString("tables/demo/gfx/t0.jyt")), -1);
}

TEST_F(TableHostTest, ADownloadedTrophyWhoseIconIsNoPlaneFailsTheTable) {
  JyTool::ModelFile trophy = DemoTable::trophyModel(1, 0);
  trophy.root.children.emplace_back().name = "trophy_icon01";  // a plain node
  files.put("data/gui.jyp|gui_achievement/trophy.jym", JyTool::writeModel(trophy));
  files.put(gfx + "t0.jyt", JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {1, 2, 3, 4}));
  // Version 62 makes the table use the program's trophy, which is the file just replaced.
  info.appVersion = 62;
  TestTable& table = newTable();
  table.recoverable = true;
  ASSERT_TRUE(load(table));
  ASSERT_TRUE(table.initialize(uploads));
  // The failure comes from postInitialize after initialize has succeeded, and shutdown still runs
  // afterwards.
  EXPECT_FALSE(table.postInitialize());
  EXPECT_STREQ(table.loadError(), "a trophy icon is not a plane with a texture sampler");
  table.shutdown();
}

TEST_F(TableHostTest, StaticBodiesAreMadeExactlyForUnclaimedSolidNodes) {
  TestTable& table = newTable();
  ASSERT_TRUE(load(table));
  Physics::RigidBody flipper;
  Physics::Sensor drain;
  // flipper_left is claimed by an element's body and drain by a sensor, so neither may get a
  // static body.
  ASSERT_TRUE(table.add(Jy::PureString("flipper_left"), flipper));
  ASSERT_TRUE(table.add(Jy::PureString("drain"), drain));
  ASSERT_TRUE(table.initialize(uploads));

  // Collected into a set, so the comparison ignores order and each name counts once.
  std::set<std::string> bodies;
  for (const Physics::RigidBody* body : table.staticBodies) {
    const Jy::PureString name = body->node->name.view();
    bodies.emplace(name.data, static_cast<std::size_t>(name.length));
  }
  EXPECT_EQ(bodies,
            (std::set<std::string>{"playfield",     "walls",         "apron",        "flipper_right",
                                   "bumper",        "slingshot",     "spinner",      "plunger_lane",
                                   "nonnudge",      "belt",          "sling_left_1", "sling_left_2",
                                   "sling_right_1", "sling_right_2", "bumper_2",     "droptarget_collider",
                                   "guides",        "varitarget",    "diverter",     "spring",
                                   "glass"}));
  // The claimed node is the element's body only; the sensor took the drain.
  EXPECT_EQ(flipper.node, &table.tableModel.getSpaceByName(Jy::PureString("flipper_left")));
  EXPECT_NE(flipper.shape, nullptr);
  ASSERT_EQ(table.elementBodies.count, 1);
  EXPECT_NE(drain.shape, nullptr);
  EXPECT_EQ(table.sensors.count, 1);
  // 22 bodies in the scene: the 21 static ones and the flipper's.
  EXPECT_EQ(table.physicsScene.rigidBodies.count, 22);
  // nonnudge_ parts leave the tree; a node named exactly "nonnudge" stays.
  EXPECT_EQ(table.tableModel.getSpaceByName(Jy::PureString("nonnudge_rail")).parent, nullptr);
  // Only nodes with the nonnudge_ prefix are removed from the tree. The node named exactly
  // nonnudge stays under the root and got a static body.
  EXPECT_EQ(table.tableModel.getSpaceByName(Jy::PureString("nonnudge")).parent, table.tableModel.root);
  ASSERT_EQ(table.ballSplines.count, 1);
  EXPECT_EQ(table.ballSplines[0]->node, &table.tableModel.getSpaceByName(Jy::PureString("guide")));
}

TEST_F(TableHostTest, InitializeFindsDigitsTrophiesCameraAndDetailNodes) {
  TestTable& table = newTable();
  ASSERT_TRUE(load(table));
  ASSERT_TRUE(table.initialize(uploads));
  for (std::int32_t n = 0; n < Table::digitCount; ++n) {
    EXPECT_NE(table.digitMeshes[n], nullptr) << n;
    // A static glyph is as wide as its bounding sphere.
    EXPECT_NEAR(table.digitWidths[n], std::hypot(DemoTable::digitWidth(n), DemoTable::digitDepth), 1e-6f)
        << n;
  }
  // The gfx folder has no trophy.jym here, so the program's trophy with three nodes is used, and
  // the last node is hidden.
  ASSERT_EQ(table.trophyNodes.count, 3);
  EXPECT_FALSE(table.trophyNodes[2]->visible);
  EXPECT_EQ(table.trophyIconNodes.count, 2);
  EXPECT_EQ(table.activeTrophy, -1);
  EXPECT_FLOAT_EQ(table.defaultNearClip, 0.1f);
  EXPECT_FLOAT_EQ(table.defaultFarClip, 20.0f);
  EXPECT_FALSE(table.tableModel.getSpaceByName(Jy::PureString("toHide")).visible);
  ASSERT_EQ(table.lowDetailNodes.count, 1);
  ASSERT_EQ(table.highDetailNodes.count, 1);
  EXPECT_EQ(table.stretchNode, &table.tableModel.getSpaceByName(Jy::PureString("dummy_cameraStrech")));
  // initialize queues its resources on the upload repository it is given.
  EXPECT_GT(uploads.resourceCount(), 0);

  ASSERT_TRUE(table.postInitialize());
  Jy::EffectMaterial& playfield = surfaceMaterial(*meshOf(table, "playfield"), 0);
  // The playfield material receives the table's bottomRight parameter, checked here in slots 0 and
  // 2.
  EXPECT_FLOAT_EQ(floatParameter(playfield, "bottomRight", 0), 0.52f);
  EXPECT_FLOAT_EQ(floatParameter(playfield, "bottomRight", 2), 1.04f);
  // The demo table's display is the large one (three texels a dot).
  EXPECT_EQ(table.displayMaterials[0], nullptr);
  EXPECT_EQ(table.displayMaterials[1], nullptr);
  ASSERT_NE(table.displayMaterials[2], nullptr);
  EXPECT_TRUE(table.displayMaterials[2]->name == Jy::PureString("pf_dotmatrix_03"));
}

TEST_F(TableHostTest, BallsBorrowModelCopiesAndBindTheirNodes) {
  TestTable& table = newTable();
  ASSERT_TRUE(load(table));
  Ball first;
  Ball second;
  ASSERT_TRUE(table.add(Jy::PureString("ball.jym"), first));
  ASSERT_TRUE(table.add(Jy::PureString("ball.jym"), second));
  // Each add of ball.jym gets its own copy of the model, marked as in use.
  ASSERT_NE(first.model, second.model);
  EXPECT_EQ(table.physicsScene.balls.count, 2);
  EXPECT_EQ(table.ballModels.count, 2);
  EXPECT_EQ(first.ballNode, first.model->findSpaceByName(Jy::PureString("ball")));
  EXPECT_NE(first.shadowNode, nullptr);
  EXPECT_NE(first.centerNode, nullptr);
  // Slot 1 has an emitter and slot 2 has none, while slot 0 keeps a threshold of 1e15.
  ASSERT_NE(first.particleSlots[1].emitter, nullptr);
  EXPECT_EQ(first.particleSlots[2].emitter, nullptr);
  EXPECT_EQ(first.particleSlots[0].threshold, 1.0e15f);
  EXPECT_TRUE(first.physicsOn);
  EXPECT_TRUE(first.model->inUse);
  // Each copy's materials know where the playfield lies.
  for (const Ball* ball : {&first, &second}) {
    auto* material =
        static_cast<Jy::EffectMaterial*>(ball->model->findMaterialByName(Jy::PureString("ball")));
    ASSERT_NE(material, nullptr);
    EXPECT_FLOAT_EQ(floatParameter(*material, "bottomRight", 0), 0.52f);
    EXPECT_FLOAT_EQ(floatParameter(*material, "bottomRight", 2), 1.04f);
  }
  // Materials are copied along with the model, so the two balls do not share one.
  EXPECT_NE(first.model->findMaterialByName(Jy::PureString("ball")),
            second.model->findMaterialByName(Jy::PureString("ball")));
}

TEST_F(TableHostTest, TwoLampsSharingAMeshLightIndependently) {
  // Runs once with one-surface lamps and once with two-surface lamps, rewriting the table file
  // each time.
  for (const std::int32_t surfaces : {1, 2}) {
    putTable({surfaces});
    TestTable& table = newTable();
    ASSERT_TRUE(load(table));
    Jy::Fp::Mesh* shared = meshOf(table, "lamp_a");
    // Both lamp nodes share one mesh in the loaded model.
    ASSERT_EQ(shared, meshOf(table, "lamp_b"));
    Light1 a;
    Light1 b;
    ASSERT_TRUE(table.add(Jy::PureString("lamp_a"), a));
    ASSERT_TRUE(table.add(Jy::PureString("lamp_b"), b));
    // Adding a lamp gives each node its own mesh, so their materials can hold different values.
    EXPECT_NE(meshOf(table, "lamp_a"), meshOf(table, "lamp_b"));
    ASSERT_NE(a.material, nullptr);
    EXPECT_NE(a.material, b.material);
    EXPECT_EQ(a.material2 != nullptr, surfaces == 2) << surfaces;
    EXPECT_EQ(a.node, &table.tableModel.getSpaceByName(Jy::PureString("lamp_a")));
    // Each lamp is registered as a processable.
    ASSERT_EQ(table.processables.count, 2);

    a.power = 1.0f;
    // Only a has power, so after one second a's amount is 1 and b's stays 0.
    a.process(1.0f);
    b.process(1.0f);
    EXPECT_FLOAT_EQ(floatParameter(*a.material, "amount"), 1.0f) << surfaces;
    EXPECT_FLOAT_EQ(floatParameter(*b.material, "amount"), 0.0f) << surfaces;
    if (surfaces == 2) {
      // The second surface drives the first of its names the material has.
      EXPECT_FLOAT_EQ(floatParameter(*a.material2, "additiveAmount"), 1.0f);
      EXPECT_FLOAT_EQ(floatParameter(*b.material2, "additiveAmount"), 0.0f);
    }
    // Clearing the tables between passes lets the next pass load the rewritten file afresh.
    tables.clear();
  }
}

TEST_F(TableHostTest, ASecondTableSharesShapesAndGuidesAndBorrowsOtherBalls) {
  TestTable& first = newTable();
  ASSERT_TRUE(load(first));
  Ball firstBall;
  ASSERT_TRUE(first.add(Jy::PureString("ball.jym"), firstBall));

  TestTable& second = newTable();
  // Setting master before queueing makes the second table queue nothing.
  second.master = &first;
  second.addToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
  EXPECT_EQ(loads.count(), 0);  // the master's files serve both
  second.cloneFromMasterTable();
  // The clone has the same nodes in the same order, sharing the pointer in each node's first app
  // slot.
  ASSERT_EQ(second.tableModel.spaces.count, first.tableModel.spaces.count);
  for (std::int32_t i = 0; i < first.tableModel.spaces.count; ++i)
    EXPECT_EQ(second.tableModel.spaces[i]->appSlots[0], first.tableModel.spaces[i]->appSlots[0]);
  ASSERT_EQ(second.ballSplines.count, 1);
  // Guides are not shared: the second table gets its own spline, bound to its own guide node, with
  // as many nodes as the first table's.
  EXPECT_NE(second.ballSplines[0], first.ballSplines[0]);
  EXPECT_EQ(second.ballSplines[0]->node, second.tableModel.findSpaceByName(Jy::PureString("guide")));
  EXPECT_EQ(second.ballSplines[0]->nodes.count, first.ballSplines[0]->nodes.count);
  EXPECT_EQ(second.physicsScene.ballSplines.count, 1);

  Ball secondBall;
  ASSERT_TRUE(second.add(Jy::PureString("ball.jym"), secondBall));
  // The second table's ball gets a model separate from the first table's ball.
  EXPECT_NE(secondBall.model, firstBall.model);
  ASSERT_TRUE(second.initialize(uploads));
  // Nothing was claimed on the second table: both flippers are scenery.
  EXPECT_EQ(second.staticBodies.count, 22);

  // A host hands its borrowed models back when it goes.
  RModel* borrowed = secondBall.model;
  ASSERT_TRUE(borrowed->inUse);
  // Destroying the second host returns the model: the pointer is still usable and its inUse flag
  // clears.
  tables.pop_back();
  EXPECT_FALSE(borrowed->inUse);
}

TEST_F(TableHostTest, AnimationPlayersBindToTheTableOrToTheirBall) {
  TestTable& table = newTable();
  // Added before load, so its animation file is queued with the table's files.
  AnimationPlayer* toy = table.addAnimationPlayer(Jy::PureString("toy"));
  ASSERT_NE(toy, nullptr);
  ASSERT_TRUE(load(table));
  Ball ball;
  ASSERT_TRUE(table.add(Jy::PureString("ball.jym"), ball));
  table.recoverable = true;
  // Only one ball exists, at index 0. With recoverable set, indexes 1 and -2 return nullptr.
  EXPECT_EQ(table.addBallAnimationPlayer(Jy::PureString("toy"), 1), nullptr);
  EXPECT_EQ(table.addBallAnimationPlayer(Jy::PureString("toy"), -2), nullptr);
  table.recoverable = false;
  // When the table is not recoverable, a bad index stops the program.
  EXPECT_FATAL(table.addBallAnimationPlayer(Jy::PureString("toy"), 3));
  ASSERT_TRUE(table.initialize(uploads));
  // After initialize, the player drives one node: flipper_left.
  EXPECT_EQ(toy->instance.nodes.count, 1);
  ASSERT_TRUE(toy->playClip(2));
  // Frame 30 of a rise from 0 to 1 over 90 frames: the flipper is hidden.
  EXPECT_FALSE(table.tableModel.getSpaceByName(Jy::PureString("flipper_left")).visible);
  EXPECT_EQ(toy->timeStamp, 0);
  EXPECT_EQ(table.animationTimeStamps, 1);
}

// A downloaded table's animation may be damaged: a cut file fails the
// load, one that drives a node the model does not have fails the table's
// start, each with its reason; the program's own tables stop.
TEST_F(TableHostTest, ADamagedAnimationFailsADownloadedTablesLoad) {
  // whole is the intact file. forged adds a node by index 9999, which the model does not have.
  const std::vector<std::uint8_t> whole = JyaWriter::write(DemoTable::toyAnimation("flipper_left"));
  JyaWriter::Animation forged = DemoTable::toyAnimation("flipper_left");
  forged.nodes.push_back(JyaWriter::Node::byIndex(9999, 0, JyaWriter::constantFloat(1)));
  for (const bool recoverable : {true, false}) {
    SCOPED_TRACE(recoverable ? "downloaded" : "built in");
    // The last three bytes are cut off.
    files.put(gfx + "toy.jya", std::vector<std::uint8_t>(whole.begin(), whole.end() - 3));
    TestTable& cut = newTable();
    cut.recoverable = recoverable;
    ASSERT_NE(cut.addAnimationPlayer(Jy::PureString("toy")), nullptr);
    if (recoverable) {
      EXPECT_FALSE(load(cut));
    } else {
      EXPECT_FATAL(load(cut));
    }
    // Empties the queue so the next table's files load alone.
    loads.removeAll();

    files.put(gfx + "toy.jya", JyaWriter::write(forged));
    TestTable& stray = newTable();
    stray.recoverable = recoverable;
    AnimationPlayer* toy = stray.addAnimationPlayer(Jy::PureString("toy"));
    // The forged file is whole, so loading succeeds and the mismatch shows only at initialize.
    ASSERT_TRUE(load(stray));
    if (recoverable) {
      EXPECT_FALSE(stray.initialize(uploads));
      EXPECT_STREQ(stray.loadError(), "an animation drives nodes its model does not have");
      // A failed bind leaves the player driving no nodes.
      EXPECT_EQ(toy->instance.nodes.count, 0);
    } else {
      EXPECT_FATAL(stray.initialize(uploads));
    }
    tables.clear();
  }
}

TEST_F(TableHostTest, GravityNodeIsSetAndCleared) {
  TestTable& table = newTable();
  ASSERT_TRUE(load(table));
  ASSERT_TRUE(table.setGravity(Jy::PureString("tilt")));
  EXPECT_EQ(table.gravityNode, &table.tableModel.getSpaceByName(Jy::PureString("tilt")));
  ASSERT_TRUE(table.setGravity(Jy::PureString("")));
  EXPECT_EQ(table.gravityNode, nullptr);
  EXPECT_FATAL(table.setGravity(Jy::PureString("sky")));
}

TEST_F(TableHostTest, ABrokenPhysicsBlockFailsTheLoad) {
  // These options give the table a broken physics block.
  putTable({1, true});
  for (const bool recoverable : {true, false}) {
    TestTable& table = newTable();
    table.recoverable = recoverable;
    if (recoverable) {
      EXPECT_FALSE(load(table));
      EXPECT_EQ(table.tableModel.spaces.count, 0);  // nothing half loaded stays
    } else {
      EXPECT_FATAL(load(table));
    }
    loads.removeAll();
  }
}

TEST_F(TableHostTest, ADownloadedTableFailsWhereABuiltInOneStops) {
  putTable({1, false, false});
  TestTable& table = newTable();
  table.recoverable = true;
  ASSERT_TRUE(load(table));
  Physics::RigidBody body;
  Light1 lamp;
  Ball ball;
  // Because the table is recoverable, each failure returns false with a reason instead of
  // stopping.
  EXPECT_FALSE(table.add(Jy::PureString("no_such_node"), body));
  EXPECT_STREQ(table.loadError(), "a node the table needs is missing");
  EXPECT_FALSE(table.add(Jy::PureString("walls"), lamp));  // no lamp material
  // Only ball.jym was registered as a ball model, so other.jym fails.
  EXPECT_FALSE(table.add(Jy::PureString("other.jym"), ball));
  EXPECT_FALSE(table.initialize(uploads));  // no camera

  TestTable& builtIn = newTable();
  // With the model's host cleared, the same missing node stops the program.
  builtIn.tableModel.host = nullptr;
  EXPECT_FATAL(builtIn.add(Jy::PureString("no_such_node"), body));
}

TEST_F(TableHostTest, APlayfieldLampOfThreeSurfacesIsRefused) {
  putTable({3});
  TestTable& table = newTable();
  table.recoverable = true;
  ASSERT_TRUE(load(table));
  Light1 lamp;
  // Refused with a reason while recoverable, and fatal once it is not.
  EXPECT_FALSE(table.add(Jy::PureString("lamp_a"), lamp));
  EXPECT_STREQ(table.loadError(), "a playfield lamp's mesh has neither one nor two surfaces");
  table.recoverable = false;
  EXPECT_FATAL(table.add(Jy::PureString("lamp_b"), lamp));
}

}  // namespace

namespace {

using TableTest::TestTable;

// The demo table as the generator writes it, read from real files: the
// table's own files, and the common trophy from the program's GUI package
// (the one the build writes beside the program) for a table older than
// version 63.
TEST(DemoTableFiles, TheWrittenDemoTableLoadsThroughTheFileSystem) {
  JyTest::TempFolder folder;
  std::string error;
  ASSERT_TRUE(DemoTable::writeDemoTable(folder.path(), error)) << error;
  TableInfo info;
  // appVersion comes from the written table.cfg.
  info.parseTableCfg(Jy::PureString(folder.read("table/meta/table.cfg").c_str()));
  ASSERT_EQ(info.appVersion, 63);
  info.dataPath = (folder.path() + "/table/").c_str();
  info.gfxPath = (folder.path() + "/table/gfx/").c_str();
  // The program's GUI package is taken from the build's folder, as an absolute path ending in a
  // slash.
  gApplet.mGameDataPath = (std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/").c_str();
  // Version 62 takes the program's three trophies, 63 the table's two.
  for (const auto& [version, trophies] : {std::pair{62, 3}, std::pair{63, 2}}) {
    info.appVersion = version;
    Jy::LoadRepository loads;
    Jy::UploadRepository uploads;
    TestTable table(&info, &loads);
    table.recoverable = true;
    table.addToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    table.addModelRepository(Jy::PureString("ball.jym"));
    // The icon texture is counted when the files are queued, before anything loads.
    EXPECT_EQ(table.iconTextureCount, 1);
    ASSERT_TRUE(loads.load_(nullptr, true));
    // The textures after the files, as the game flow's change loads them.
    ASSERT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, true));
    Ball ball;
    ASSERT_TRUE(table.add(Jy::PureString("ball.jym"), ball));
    ASSERT_TRUE(table.initialize(uploads));
    ASSERT_TRUE(table.postInitialize());
    EXPECT_EQ(table.trophyNodes.count, trophies) << version;
    EXPECT_EQ(table.iconReferenceCount, 1);
    // Only the ball was added, so no element claims a node and all 22 bodies are static.
    EXPECT_EQ(table.staticBodies.count, 22);
    table.shutdown();
  }
  // The shared globals are emptied once, after both passes.
  dotMatrixImageRepository.destroy();
  gameAllocator.destroy();
}

}  // namespace
