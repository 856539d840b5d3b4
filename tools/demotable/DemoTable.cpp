#include "tools/demotable/DemoTable.h"

#include "tools/demotable/PlayfieldArt.h"
#include "tools/demotable/TableLook.h"
#include "tools/demotable/TableVariant.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "tools/dmd/DotMatrixFileWriter.h"
#include "tools/dmd/Font5x7.h"
#include "tools/jym/EffectMaterialWriter.h"
#include "tools/jym/MeshBuilders.h"
#include "tools/jyt/JytWriter.h"
#include "tools/physblock/Playfield.h"
#include "tools/sfx/Signals.h"
#include "tools/sfx/WavWriter.h"

namespace DemoTable {

namespace {

using JyTool::Node;
using JyTool::StaticMesh;
using PhysTool::Triangle;
using PhysTool::Vec3;

std::vector<std::uint8_t> meshBlock(const std::vector<Triangle>& triangles) {
  std::vector<std::uint8_t> block;
  std::string error;
  if (!PhysTool::writeMeshBlock(triangles, {}, block, error)) throw std::runtime_error(error);
  return block;
}

std::vector<std::uint8_t> boxBlock(const Vec3& lo, const Vec3& hi, std::uint8_t material) {
  std::vector<Triangle> triangles;
  PhysTool::appendBox(triangles, lo, hi, material);
  return meshBlock(triangles);
}

// A flat quad in the x–z plane facing up, width along x, depth along z, the
// texture spanning it once. The visible geometry is static meshes, which the
// back end culls and draws.
struct Quad {
  std::uint32_t material;
  float width;
  float depth;
};

JyTool::MeshGeometry geometryOf(const Quad& q) {
  JyTool::MeshGeometry g;
  g.vertices = {{{0, 0, 0}, {0, 1, 0}, {0, 0}},
                {{q.width, 0, 0}, {0, 1, 0}, {1, 0}},
                {{q.width, 0, q.depth}, {0, 1, 0}, {1, 1}},
                {{0, 0, q.depth}, {0, 1, 0}, {0, 1}}};
  g.indices = {0, 1, 2, 0, 2, 3};
  return g;
}

Quad quad(std::uint32_t material, float width, float depth) { return {material, width, depth}; }

// A mesh of one surface a quad; its sphere holds them all.
StaticMesh meshOf(const std::vector<Quad>& quads) {
  StaticMesh mesh;
  JyTool::MeshGeometry all;
  for (const Quad& q : quads) {
    const JyTool::MeshGeometry g = geometryOf(q);
    mesh.surfaces.push_back(JyTool::staticSurface(g, q.material));
    for (const std::uint16_t i : g.indices)
      all.indices.push_back(static_cast<std::uint16_t>(all.vertices.size() + i));
    all.vertices.insert(all.vertices.end(), g.vertices.begin(), g.vertices.end());
  }
  mesh.sphere = JyTool::boundingSphereOf(all);
  return mesh;
}

// A material of one technique with one pass of the model's one shader
// program over the sample effect source, and the given float parameters.
JyTool::TypedRecord material(const std::string& name, std::vector<JyTool::EffectParameter> parameters) {
  JyTool::EffectMaterialRecord record;
  record.name = name;
  record.techniques.emplace_back().name = "Unlit";
  record.techniques[0].passes.push_back({"P0", 0, 0, 0});
  record.parameters = {JyTool::EffectParameter::floats("diffuseColor", {1.0f, 1.0f, 1.0f, 1.0f})};
  for (JyTool::EffectParameter& p : parameters) record.parameters.push_back(std::move(p));
  record.effectSourceIndex = 1;
  return JyTool::writeEffectMaterial(record);
}

// What the effect materials of a model need: the shader-program table and
// the effect source (entry 1 of a raw collection), then any further sources
// (entries 2...).
void addEffectTables(JyTool::ModelFile& m, const std::vector<std::string>& moreSources = {}) {
  m.components.push_back(JyTool::shaderProgramCollection({JyTool::ShaderProgramEntry{}}));
  const std::string& source = JyTool::sampleEffectSource();
  std::vector<JyTool::Bytes> raw = {JyTool::Bytes{}, JyTool::Bytes(source.begin(), source.end())};
  for (const std::string& more : moreSources) raw.emplace_back(more.begin(), more.end());
  m.components.push_back(JyTool::Component::rawCollection(raw));
}

// The table model's materials, by position. The first six and the game's
// lamps keep their places; the look's own follow.
enum TableMaterial : std::uint32_t {
  matPlayfield = 0,
  matLampInsert,
  matLampGlow,
  matCabinet,
  matDisplay,
  matWindow,
  matFirstLamp,
  matRail = matFirstLamp + std::size(demoLamps),
  matApron,
  matFlipperTop,
  matFlipperRubber,
  matBumperBody,
  matBumperCapBlue,
  matBumperCapPink,
  matSlingBody,
  matRubber,
  matGuide,
  matSpinner,
  matTarget,
  matVariTarget,
  matDiverter,
  matSteel,
  matBelt,
  matToy,
  matBezel,
  matRoom,
  tableMaterialCount,
};

// The visible meshes of a model, each drawn with its materials.
class Meshes {
 public:
  std::uint32_t add(const std::vector<std::pair<JyTool::MeshGeometry, std::uint32_t>>& surfaces) {
    StaticMesh mesh;
    JyTool::MeshGeometry all;
    for (const auto& [geometry, material] : surfaces) {
      mesh.surfaces.push_back(JyTool::staticSurface(geometry, material));
      append(all, geometry);
    }
    mesh.sphere = JyTool::boundingSphereOf(all);
    meshes_.push_back(std::move(mesh));
    return static_cast<std::uint32_t>(meshes_.size() - 1);
  }
  std::uint32_t add(const JyTool::MeshGeometry& geometry, std::uint32_t material) {
    return add({{geometry, material}});
  }
  std::uint32_t add(const std::vector<Quad>& quads) {
    meshes_.push_back(meshOf(quads));
    return static_cast<std::uint32_t>(meshes_.size() - 1);
  }
  // A mesh of no surfaces, for the nodes that carry a physics block (a
  // collision mesh belongs to a mesh node) but show nothing.
  std::uint32_t none() {
    if (none_ < 0) {
      meshes_.push_back(StaticMesh{});
      none_ = static_cast<std::int32_t>(meshes_.size() - 1);
    }
    return static_cast<std::uint32_t>(none_);
  }
  std::vector<StaticMesh> take() { return std::move(meshes_); }

 private:
  std::vector<StaticMesh> meshes_;
  std::int32_t none_ = -1;
};

// A node with a physics block and a visible mesh: the block's own
// triangles drawn with the material.
Node& addSolid(Node& parent, Meshes& meshes, const std::vector<Triangle>& triangles, std::uint32_t material,
               const char* name) {
  Node& node =
      JyTool::addChild(parent, Node::mesh(meshes.add(geometryOfTriangles(triangles), material)), name);
  node.appBlock = meshBlock(triangles);
  return node;
}

// A node whose physics block is a box, drawn as that box.
Node& addBox(Node& parent, Meshes& meshes, const Vec3& lo, const Vec3& hi, std::uint8_t physicsMaterial,
             std::uint32_t material, const char* name) {
  Node& node = JyTool::addChild(parent, Node::mesh(meshes.add(boxBetween(lo, hi), material)), name);
  node.appBlock = boxBlock(lo, hi, physicsMaterial);
  return node;
}

// A node whose physics block is a box, unseen.
Node& addUnseen(Node& parent, Meshes& meshes, const Vec3& lo, const Vec3& hi, std::uint8_t physicsMaterial,
                const char* name) {
  Node& node = JyTool::addChild(parent, Node::mesh(meshes.none()), name);
  node.appBlock = boxBlock(lo, hi, physicsMaterial);
  return node;
}

// A sensor (material 1): nothing to see.
Node& addSensor(Node& parent, Meshes& meshes, const Vec3& lo, const Vec3& hi, const char* name) {
  return addUnseen(parent, meshes, lo, hi, 1, name);
}

// The game's lamps: each a glow a little wider than its insert on the
// playfield art, centred on the node, 1 cm above the floor so that a 16-bit
// depth buffer still tells them from it seen from across the table; each
// of its own "lamp_" material, which the lamp drives.
void addLamps(Node& root, Meshes& meshes) {
  for (std::uint32_t i = 0; i < std::size(demoLamps); ++i) {
    const DemoLamp& lamp = demoLamps[i];
    const std::uint32_t mesh = meshes.add({quad(matFirstLamp + i, lampGlowSize, lampGlowSize)});
    JyTool::addChild(root, Node::mesh(mesh), lamp.node).local =
        JyTool::translation(lamp.x - lampGlowSize / 2.0f, 0.01f, lamp.z - lampGlowSize / 2.0f);
  }
}

// The balls' places: the ball house at the foot of the plunger lane and the
// lane sensor a launched ball passes (sensors, material 1), the shadow level,
// the centre a pendulum hangs balls from, and a moving surface on the
// playfield whose X axis runs down the table (+Z). A mesh sensor feels a
// ball that touches its faces: the ball house is a slab lower than a
// resting ball's centre, so that the ball waiting in it is felt.
void addBallPlaces(Node& root, Meshes& meshes) {
  addSensor(root, meshes, {0.485f, 0, 0.9f}, {0.52f, 0.01f, 0.95f}, "ball_house");
  addSensor(root, meshes, {0.485f, 0, 0.6f}, {0.52f, 0.03f, 0.62f}, "lane");
  JyTool::addChild(root, Node{}, "default_shadow").local = JyTool::translation(0.0f, 0.001f, 0.0f);
  JyTool::addChild(root, Node{}, "pendulum_centre").local = JyTool::translation(0.3f, 0.0135f, 0.5f);
  // The belt's block in its own axes: X down the table, Y up; the ramp at
  // its upper end. It is drawn as it stands.
  std::vector<Triangle> beltBlock;
  {
    const float h = beltHeight, x0 = -0.05f, x1 = -0.05f + beltRampLength, x2 = 0.05f, z = 0.05f;
    std::vector<Triangle>& t = beltBlock;
    PhysTool::appendQuad(t, {x0, 0, -z}, {x1, h, -z}, {x1, h, z}, {x0, 0, z}, 1, 1, floorMaterial);
    PhysTool::appendQuad(t, {x1, h, -z}, {x2, h, -z}, {x2, h, z}, {x1, h, z}, 1, 1, floorMaterial);
    PhysTool::appendQuad(t, {x2, 0, -z}, {x2, 0, z}, {x2, h, z}, {x2, h, -z}, 1, 1, floorMaterial);
    for (const float side : {-z, z})
      PhysTool::appendQuad(t, {x0, 0, side}, {x2, 0, side}, {x2, h, side}, {x1, h, side}, 1, 1,
                           floorMaterial);
  }
  Node& belt = addSolid(root, meshes, beltBlock, matBelt, "belt");
  belt.local = JyTool::translation(0.07f, 0.0f, 0.6f);
  belt.local[0] = 0.0f;  // X = (0, 0, 1), Z = (-1, 0, 0)
  belt.local[2] = 1.0f;
  belt.local[8] = -1.0f;
  belt.local[10] = 0.0f;
}

// A bumper's post about its node's origin.
std::vector<std::uint8_t> bumperPost() {
  const float r = bumperHalfWidth;
  return boxBlock({-r, 0, -r}, {r, 0.03f, r}, bumperMaterial);
}

// A bumper as a player knows it: a dark base, its post (the body the ball
// strikes) and a cap, the child node `cap`, which the kick clip presses
// down.
Node& addBumper(Node& root, Meshes& meshes, const char* name, const char* cap, std::uint32_t capMaterial) {
  const float r = bumperHalfWidth;
  JyTool::MeshGeometry base = uprightCylinder(0.0f, 0.0f, r * 1.5f, 0.0f, 0.003f, 24);
  Node& bumper = JyTool::addChild(
      root,
      Node::mesh(meshes.add(
          {{base, matSteel}, {boxBetween({-r, 0.003f, -r}, {r, bumperCapBottom, r}), matBumperBody}})),
      name);
  bumper.appBlock = bumperPost();
  JyTool::MeshGeometry top =
      uprightCylinder(0.0f, 0.0f, r * 1.3f, bumperCapBottom, bumperCapBottom + 0.008f, 24);
  append(top, uprightCylinder(0.0f, 0.0f, r * 0.7f, bumperCapBottom + 0.008f, bumperCapBottom + 0.011f, 24));
  JyTool::addChild(bumper, Node::mesh(meshes.add(top, capMaterial)), cap);
  return bumper;
}

// A node placed at `origin` whose local X, Y and Z axes are the given world
// directions (rows of its local matrix).
JyTool::Matrix frame(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& origin) {
  JyTool::Matrix m = JyTool::identityMatrix;
  const Vec3* rows[] = {&x, &y, &z, &origin};
  for (int r = 0; r < 4; ++r) {
    m[4 * r] = rows[r]->x;
    m[4 * r + 1] = rows[r]->y;
    m[4 * r + 2] = rows[r]->z;
  }
  return m;
}

// The kickers and the ball movers' places: two slingshots of two halves
// each (X along the band from its origin, Z the kick, the face at local
// z = 0) with the rubber bands their clips push out, a second bumper, and
// the movers' nodes (X the launch direction).
void addMechanisms(Node& root, Meshes& meshes) {
  const float half = slingHalfLength;
  // Left: the band runs up the table from z 0.8 and kicks towards +x.
  for (int i = 0; i < 2; ++i) {
    Node& node = addUnseen(root, meshes, {0, 0, -0.005f}, {half, 0.03f, 0}, wallMaterial,
                           i == 0 ? "sling_left_1" : "sling_left_2");
    node.local = frame({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0.125f, 0, 0.8f - half * static_cast<float>(i)});
  }
  // Right: the band runs down the table from z 0.7 and kicks towards −x.
  for (int i = 0; i < 2; ++i) {
    Node& node = addUnseen(root, meshes, {0, 0, -0.005f}, {half, 0.03f, 0}, wallMaterial,
                           i == 0 ? "sling_right_1" : "sling_right_2");
    node.local = frame({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0.395f, 0, 0.7f + half * static_cast<float>(i)});
  }
  JyTool::addChild(
      root, Node::mesh(meshes.add(boxBetween({0.119f, 0.003f, 0.70f}, {0.1265f, 0.026f, 0.80f}), matRubber)),
      "sling_left_band");
  // The slingshots' plastics over the bands and the inlanes behind them.
  {
    JyTool::MeshGeometry plastics =
        plasticPlate({{0.128f, 0.695f}, {0.128f, 0.805f}, {0.045f, 0.79f}}, 0.03f, 0.034f);
    append(plastics, plasticPlate({{0.392f, 0.695f}, {0.475f, 0.79f}, {0.392f, 0.805f}}, 0.03f, 0.034f));
    JyTool::addChild(root, Node::mesh(meshes.add(plastics, matSlingBody)), "sling_plastics");
  }
  JyTool::addChild(
      root, Node::mesh(meshes.add(boxBetween({0.3935f, 0.003f, 0.70f}, {0.401f, 0.026f, 0.80f}), matRubber)),
      "sling_right_band");
  // The second bumper stands in the right lane a ball comes down after
  // crossing the table from the top left.
  addBumper(root, meshes, "bumper_2", "bumper_2_cap", matBumperCapPink).local =
      JyTool::translation(bumper2Place[0], 0.0f, bumper2Place[1]);
  // The plunger lane's mover shoots up the lane; the playfield's shoots
  // towards +x; the scaled one has its X axis twice as long.
  JyTool::addChild(root, Node{}, "mover_lane").local =
      frame({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0.5f, 0.0135f, 0.9f});
  JyTool::addChild(root, Node{}, "mover_playfield").local = JyTool::translation(0.26f, 0.0135f, 0.6f);
  JyTool::addChild(root, Node{}, "mover_scaled").local =
      frame({2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.26f, 0.0135f, 0.62f});
}

// The drop target (a visible node the target's clips move, and the
// collider node whose box the balls hit) and an animated toy.
void addTargetsAndToys(Node& root, Meshes& meshes) {
  const float w = (dropTargetRight - dropTargetLeft) / 2.0f;
  JyTool::addChild(root, Node::mesh(meshes.add(boxBetween({-w, 0, -0.005f}, {w, 0.028f, 0}), matTarget)),
                   "droptarget")
      .local = JyTool::translation((dropTargetLeft + dropTargetRight) / 2.0f, 0.0f, dropTargetFace);
  addUnseen(root, meshes, {dropTargetLeft, 0, dropTargetFace - 0.005f},
            {dropTargetRight, 0.03f, dropTargetFace}, wallMaterial, "droptarget_collider");
  JyTool::addChild(root, Node{}, "toy").local = JyTool::translation(0.4f, 0.05f, 0.15f);
}

// A chain hanging near the top wall from its hinge "chain_hinge": G_00 on
// the hinge, then one link length apart down the table's gravity (the
// table's default, leaning 6.5 degrees down the slope), so that its last
// link hangs still at a ball's centre height where a ball rolling by
// strikes it. Each link is a node, as many as a chain takes by default,
// and a steel bead; the hinge hangs on an arm from the left wall.
void addChainLinks(Node& root, Meshes& meshes, bool gap) {
  const float down = 0.99357f;   // -y share of the gravity's direction
  const float slope = 0.11320f;  // +z share
  const float x = 0.1f;
  const float y = 0.0135f + static_cast<float>(chainLinks - 1) * chainLinkLength * down;
  const float z = 0.1f;
  JyTool::MeshGeometry arm = boxBetween({-x, -0.002f, -0.002f}, {0.0f, 0.002f, 0.002f});
  append(arm, JyTool::uvSphereGeometry(0.005f, 12, 6));
  JyTool::addChild(root, Node::mesh(meshes.add(arm, matSteel)), "chain_hinge").local =
      JyTool::translation(x, y, z);
  const std::uint32_t bead = meshes.add(JyTool::uvSphereGeometry(0.0045f, 12, 6), matSteel);
  for (std::int32_t i = 0; i < chainLinks; ++i) {
    if (gap && i == 6) continue;
    char name[8];
    std::snprintf(name, sizeof(name), "G_%02d", i);
    const float along = chainLinkLength * static_cast<float>(i);
    JyTool::addChild(root, Node::mesh(bead), name).local =
        JyTool::translation(x, y - along * down, z + along * slope);
  }
}

// A ramp's sensors (material 1) across a lane up the table's right half: a
// ball rolling up passes the head, then the tail 10 cm further; the off
// sensor lies below the head, where a ball falling back goes.
void addRampSensors(Node& root, Meshes& meshes) {
  addSensor(root, meshes, {0.3f, 0, 0.62f}, {0.36f, 0.03f, 0.64f}, "ramp_head");
  addSensor(root, meshes, {0.3f, 0, 0.52f}, {0.36f, 0.03f, 0.54f}, "ramp_tail");
  addSensor(root, meshes, {0.3f, 0, 0.7f}, {0.36f, 0.03f, 0.72f}, "ramp_off");
}

// The ball helpers' places: a vacuum's tail and head on a line up the
// middle of the playfield, and the height of a ramp's shadow (the ball
// guide "guide" is their ball spline).
void addBallHelperPlaces(Node& root) {
  JyTool::addChild(root, Node{}, "vacuum_tail").local = JyTool::translation(0.26f, 0.0135f, 0.8f);
  JyTool::addChild(root, Node{}, "vacuum_head").local = JyTool::translation(0.26f, 0.0135f, 0.2f);
  JyTool::addChild(root, Node{}, "ramp_shadow").local = JyTool::translation(0.0f, 0.05f, 0.0f);
}

// A perspective camera at `origin` looking up the table (-z) and down onto
// it by `pitch` radians.
void addViewCamera(Node& root, const DemoCamera& camera) {
  Node& node = JyTool::addChild(
      root, Node::of(JyTool::typePerspectiveCamera, {camera.fov, 0.75f, 0.05f, 20.0f}), camera.node);
  const float s = std::sin(camera.pitch);
  const float c = std::cos(camera.pitch);
  node.local = frame({1, 0, 0}, {0, c, -s}, {0, s, c}, {camera.x, camera.y, camera.z});
}

// The game's views: the single-ball cameras' reference nodes (the centre
// line, and the bottom and top of the playfield between whose depths the
// followed ball's is measured; placed at the left wall, so that the view
// never pans sideways off the playfield), the cameras of demoCameras.
// Cameras and dummies make no bodies.
void addGameCameras(Node& root) {
  JyTool::addChild(root, Node{}, "cam_centre").local = JyTool::translation(0.26f, 0.0f, 0.5f);
  JyTool::addChild(root, Node{}, "cam_bottom").local = JyTool::translation(0.0f, 0.0f, 0.95f);
  JyTool::addChild(root, Node{}, "cam_top").local = JyTool::translation(0.0f, 0.0f, 0.15f);
  for (const DemoCamera& camera : demoCameras) addViewCamera(root, camera);
}

// A variable target on the right, its X axis (the push) towards the right
// wall: a ball rolling right along z = 0.3 pushes its face at local x = 0.
void addVariTarget(Node& root, Meshes& meshes) {
  addBox(root, meshes, {0, 0, -0.01f}, {0.01f, 0.03f, 0.01f}, wallMaterial, matVariTarget, "varitarget")
      .local = JyTool::translation(0.44f, 0.0f, 0.3f);
}

// A diverter flap hanging from its hinge (the node's X axis, across the
// table 3.5 cm up) at z = 0.35 between x 0.04 and 0.1: a ball rolling down
// the table turns it negatively (side 0), one rolling up positively (side 1).
void addDiverter(Node& root, Meshes& meshes) {
  addBox(root, meshes, {0, -0.033f, -0.002f}, {0.06f, 0, 0.002f}, wallMaterial, matDiverter, "diverter")
      .local = JyTool::translation(0.04f, 0.035f, 0.35f);
}

// A point magnet's centre, at ball height left of the bumper.
void addMagnet(Node& root) {
  JyTool::addChild(root, Node{}, "magnet").local = JyTool::translation(0.15f, 0.0135f, 0.2f);
}

// An animated spring in the top left corner, out of the ball's way: the
// block "spring" (its face at its local x = 0) stands in the frame
// "spring_base", whose X axis points up the table, so the animation that
// moves the spring's local x pulls it back towards the player, and its fall
// throws a ball resting on its face ("spring_rest") up the table.
void addSpring(Node& root, Meshes& meshes) {
  Node& base = JyTool::addChild(root, Node{}, "spring_base");
  base.local = frame({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {springX, 0.0f, springFace});
  addBox(base, meshes, {-0.01f, 0, -0.012f}, {0, 0.03f, 0.012f}, wallMaterial, matSteel, "spring");
  JyTool::addChild(root, Node{}, "spring_rest").local =
      JyTool::translation(springX, 0.0135f, springFace - 0.0135f);
}

// Above the playfield, out of the balls' way: the moved toy "mover_toy",
// its markers "toy_spot_0" and "toy_spot_1" beside it under the root and
// "toy_spot_2" under the turned, raised "toy_shelf"; the shown and hidden
// "shower_lamp"; the gadget parts "base_00" to "base_03" (material
// "window", a picture each), standing up in a frame at the far end of the
// table, facing the player.
void addMoversAndGadget(Node& root, Meshes& meshes) {
  JyTool::addChild(
      root, Node::mesh(meshes.add(boxBetween({-0.008f, -0.008f, -0.008f}, {0.008f, 0.008f, 0.008f}), matToy)),
      "mover_toy")
      .local = JyTool::translation(0.3f, 0.1f, 0.05f);
  JyTool::addChild(root, Node{}, "toy_spot_0").local = JyTool::translation(0.3f, 0.1f, 0.05f);
  JyTool::addChild(root, Node{}, "toy_spot_1").local = JyTool::translation(0.36f, 0.12f, 0.05f);
  Node& shelf = JyTool::addChild(root, Node{}, "toy_shelf");
  shelf.local = frame({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0.2f, 0.15f, 0.02f});
  JyTool::addChild(shelf, Node{}, "toy_spot_2").local = JyTool::translation(0.04f, 0.01f, 0.0f);
  JyTool::addChild(
      root, Node::mesh(meshes.add(boxBetween({-0.006f, -0.006f, -0.006f}, {0.006f, 0.006f, 0.006f}), matToy)),
      "shower_lamp")
      .local = JyTool::translation(0.1f, 0.1f, 0.05f);
  const std::uint32_t picture = meshes.add({quad(matWindow, 0.02f, 0.02f)});
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::string name = "base_0" + std::to_string(i);
    // The picture's depth hangs down from its top edge; it faces +z.
    JyTool::addChild(root, Node::mesh(picture), name.c_str()).local =
        frame({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0.3f + 0.025f * static_cast<float>(i), 0.085f, 0.021f});
  }
  JyTool::addChild(
      root, Node::mesh(meshes.add(boxBetween({0.292f, 0.058f, 0.008f}, {0.403f, 0.092f, 0.019f}), matBezel)),
      "gadget_frame");
}

// The cabinet round the playfield: its side walls (the walls' own faces
// inside), the far end, and beyond the near end the apron's plate and the
// lockdown bar; rails along the top of the sides.
JyTool::MeshGeometry cabinetWood() {
  JyTool::MeshGeometry g = boxBetween({-0.035f, -0.09f, -0.035f}, {0.0f, 0.07f, 1.19f});
  append(g, boxBetween({0.52f, -0.09f, -0.035f}, {0.555f, 0.07f, 1.19f}));
  append(g, boxBetween({0.0f, -0.09f, -0.035f}, {0.52f, 0.07f, 0.0f}));
  append(g, boxBetween({0.0f, -0.09f, 1.15f}, {0.52f, 0.05f, 1.19f}));
  append(g, boxBetween({-0.035f, -0.1f, -0.035f}, {0.555f, -0.09f, 1.19f}));
  return g;
}

JyTool::MeshGeometry cabinetRails() {
  JyTool::MeshGeometry g = boxBetween({-0.025f, 0.07f, -0.04f}, {0.004f, 0.076f, 1.2f});
  append(g, boxBetween({0.516f, 0.07f, -0.04f}, {0.545f, 0.076f, 1.2f}));
  append(g, boxBetween({-0.04f, 0.05f, 1.15f}, {0.56f, 0.066f, 1.2f}));
  return g;
}

// The apron's plate below the drain, as high as the apron, holding the
// table's dot-matrix display.
JyTool::MeshGeometry apronPlate() { return boxBetween({0.0f, 0.0f, 1.04f}, {0.52f, 0.03f, 1.15f}); }

// The display's panel: the 390 x 102 texels of the size-3 display's frame
// and dots, 4.5 mm a dot.
constexpr float kDisplayWidth = 0.26f;
constexpr float kDisplayHeight = kDisplayWidth * 102.0f / 390.0f;

// The dark room the table stands in: a floor and four walls. It has no
// ceiling: the table's cameras look down, and straight up is the clear.
JyTool::MeshGeometry room() {
  const JyTool::MeshGeometry box = boxBetween({-3.5f, -1.2f, -3.5f}, {4.0f, 3.0f, 4.5f});
  constexpr std::size_t kCeiling = 2;  // the box's faces: +x, -x, +y, -y, +z, -z
  JyTool::MeshGeometry walls;
  for (std::size_t face = 0; face < 6; ++face) {
    if (face == kCeiling) continue;
    JyTool::MeshGeometry one;
    one.vertices.assign(box.vertices.begin() + 4 * face, box.vertices.begin() + 4 * face + 4);
    for (std::size_t i = 6 * face; i < 6 * face + 6; ++i)
      one.indices.push_back(static_cast<std::uint16_t>(box.indices[i] - 4 * face));
    append(walls, one);
  }
  return walls;
}

std::uint32_t countNodes(const Node& node) {
  std::uint32_t n = 1;
  for (const Node& child : node.children) n += countNodes(child);
  return n;
}

}  // namespace

JyTool::ModelFile tableModel(const TableOptions& options) {
  JyTool::ModelFile m;
  Meshes meshes;
  Node& root = m.root;
  root.name = "table";

  // The playfield, its art lit by the table's light.
  Node& playfield =
      JyTool::addChild(root, Node::mesh(meshes.add({quad(matPlayfield, 0.52f, 1.04f)})), "playfield");
  {
    std::vector<Triangle> floor;
    PhysTool::appendQuad(floor, {0, 0, 0}, {0.52f, 0, 0}, {0.52f, 0, 1.04f}, {0, 0, 1.04f}, 4, 8,
                         floorMaterial);
    playfield.appBlock = meshBlock(floor);
  }
  // Two lamps of one shared mesh of lampSurfaces surfaces (1 or 2; any
  // other count makes a table the host refuses); dark until lit.
  std::vector<Quad> lampSurfaces;
  for (std::int32_t i = 0; i < options.lampSurfaces; ++i)
    lampSurfaces.push_back(quad(i == 1 ? matLampGlow : matLampInsert, 0.02f, 0.02f));
  const std::uint32_t sharedLamp = meshes.add(lampSurfaces);
  JyTool::addChild(playfield, Node::mesh(sharedLamp), "lamp_a").local =
      JyTool::translation(0.2f, 0.001f, 0.5f);
  JyTool::addChild(playfield, Node::mesh(sharedLamp), "lamp_b").local =
      JyTool::translation(0.3f, 0.001f, 0.5f);

  // The walls: the generated playfield's four, standing about x = 0 there
  // and moved onto the floor, which runs from 0 to its width. The
  // cabinet's inner faces are where they stand.
  {
    PhysTool::PlayfieldOptions o;
    o.triangles = 300;
    std::vector<Triangle> walls;
    for (Triangle t : PhysTool::makePlayfield(o)) {
      if (t.material != o.wallMaterial) continue;
      for (Vec3* corner : {&t.p0, &t.p1, &t.p2}) corner->x += o.width / 2.0f;
      walls.push_back(t);
    }
    Node& node = JyTool::addChild(
        root, Node::mesh(meshes.add({{cabinetWood(), matCabinet}, {cabinetRails(), matRail}})), "walls");
    node.appBlock = meshBlock(walls);
  }
  // The apron leaves the drain open between the flippers.
  {
    std::vector<Triangle> triangles;
    PhysTool::appendBox(triangles, {0, 0, 0.95f}, {0.15f, 0.03f, 1.04f}, wallMaterial);
    PhysTool::appendBox(triangles, {0.37f, 0, 0.95f}, {0.52f, 0.03f, 1.04f}, wallMaterial);
    JyTool::MeshGeometry apron = geometryOfTriangles(triangles);
    append(apron, apronPlate());
    JyTool::addChild(root, Node::mesh(meshes.add(apron, matApron)), "apron").appBlock = meshBlock(triangles);
  }
  // Flippers turn about their local Z axis (their hinge), which stands up
  // from the playfield for the left one and down for the right one, so that
  // a positive turn swings either bat up the table; X runs along the bat.
  // At rest each bat slopes down towards the drain, so that a ball lying
  // on it rolls off its tip instead of resting there.
  const float c = std::cos(flipperRestTilt);
  const float s = std::sin(flipperRestTilt);
  for (const bool right : {false, true}) {
    const FlipperShape bat = flipperShape(0.0105f, 0.0055f, flipperLength, 0.022f, right);
    Node& node = JyTool::addChild(
        root, Node::mesh(meshes.add({{bat.caps, matFlipperTop}, {bat.rubber, matFlipperRubber}})),
        right ? "flipper_right" : "flipper_left");
    if (right) {
      node.appBlock = boxBlock({0, -0.01f, -0.03f}, {flipperLength, 0.01f, 0}, wallMaterial);
      node.local = frame({-c, 0, s}, {-s, 0, -c}, {0, -1, 0}, {0.35f, 0.0f, 0.9f});
    } else {
      node.appBlock = boxBlock({0, -0.01f, 0}, {flipperLength, 0.01f, 0.03f}, wallMaterial);
      node.local = frame({c, 0, s}, {s, 0, -c}, {0, 1, 0}, {0.17f, 0.0f, 0.9f});
    }
  }
  // Bumpers are square posts (the contact search finds meshes only).
  addBumper(root, meshes, "bumper", "bumper_cap", matBumperCapBlue).local =
      JyTool::translation(bumperPlace[0], 0.0f, bumperPlace[1]);
  addBox(root, meshes, {0.1f, 0, 0.7f}, {0.12f, 0.03f, 0.8f}, wallMaterial, matSlingBody, "slingshot");
  addMechanisms(root, meshes);
  // The spinner's flap hangs 3 cm from its hinge (the node's X axis, across
  // the table 4 cm up): a ball rolling under the hinge swings it round. Its
  // wire frame stands beside it.
  addBox(root, meshes, {-0.025f, -0.03f, -0.001f}, {0.025f, 0.0f, 0.001f}, wallMaterial, matSpinner,
         "spinner")
      .local = JyTool::translation(0.225f, 0.04f, 0.401f);
  {
    JyTool::MeshGeometry wire = uprightCylinder(0.193f, 0.401f, 0.0025f, 0.0f, 0.043f, 8);
    append(wire, uprightCylinder(0.257f, 0.401f, 0.0025f, 0.0f, 0.043f, 8));
    append(wire, boxBetween({0.193f, 0.04f, 0.3995f}, {0.257f, 0.044f, 0.4025f}));
    JyTool::addChild(root, Node::mesh(meshes.add(wire, matSteel)), "spinner_frame");
  }
  // The lane between it and the right wall holds a ball.
  addBox(root, meshes, {0.48f, 0, 0.2f}, {0.485f, 0.03f, 1.0f}, wallMaterial, matGuide, "plunger_lane");
  addSensor(root, meshes, {0.15f, 0, 1.0f}, {0.37f, 0.03f, 1.04f}, "drain");
  // Guide walls: one across the top right corner turns a ball shot up
  // the plunger lane onto the playfield, and the inlanes lead a ball
  // rolling down either side onto its flipper. Each inlane ends just over
  // its bat's face past the hinge, so that the ball rolls onto the bat
  // instead of wedging between the wall's end and the bat's corner.
  {
    std::vector<Triangle> triangles;
    const auto wall = [&triangles](Vec3 a, Vec3 b) {
      PhysTool::appendQuad(triangles, a, b, {b.x, 0.03f, b.z}, {a.x, 0.03f, a.z}, 4, 1, wallMaterial);
    };
    wall({0.52f, 0, 0.12f}, {0.40f, 0, 0.0f});
    wall({0.48f, 0, 0.78f}, {0.345f, 0, 0.889f});
    wall({0.0f, 0, 0.78f}, {0.175f, 0, 0.889f});
    addSolid(root, meshes, triangles, matGuide, "guides");
  }
  Node guide = Node::of(JyTool::typeLineStrips);
  // From the top of the plunger lane over to the left and down between the
  // slingshot and the spinner towards the left flipper, at a resting ball's
  // centre height.
  guide.strips = {{{{0.49f, 0.0135f, 0.2f},
                    {0.45f, 0.0135f, 0.05f},
                    {0.3f, 0.0135f, 0.02f},
                    {0.175f, 0.0135f, 0.06f},
                    {0.175f, 0.0135f, 0.2f}},
                   0}};
  guide.appBlock = PhysTool::writeMaterialBlock(floorMaterial);
  JyTool::addChild(root, guide, "guide");
  addBox(root, meshes, {0.0f, 0.05f, 0.5f}, {0.02f, 0.07f, 0.6f}, wallMaterial, matRail, "nonnudge_rail");
  addBox(root, meshes, {0.5f, 0.05f, 0.5f}, {0.52f, 0.07f, 0.6f}, wallMaterial, matRail, "nonnudge");
  if (options.brokenBlock)
    JyTool::addChild(root, Node::mesh(meshes.none()), "cracked").appBlock = {0, 0, 0, 2, 7};
  // The glass over the playfield keeps a ball thrown up inside the walls;
  // it is clear.
  {
    std::vector<Triangle> glass;
    PhysTool::appendQuad(glass, {0, glassHeight, 0}, {0, glassHeight, 1.04f}, {0.52f, glassHeight, 1.04f},
                         {0.52f, glassHeight, 0}, 4, 8, wallMaterial);
    JyTool::addChild(root, Node::mesh(meshes.none()), "glass").appBlock = meshBlock(glass);
  }

  if (options.withCamera) {
    // The table's first view, which the game's camera blends from: an
    // overview from high above the player (the "_su" variant, wider, is the
    // one a portrait screen takes).
    struct Overview {
      const char* name;
      float fov;
      Vec3 at;
      float pitch;
    };
    for (const Overview& o : {Overview{"camera", 1.0f, {0.26f, 0.834f, 0.884f}, 1.2f},
                              Overview{"camera_su", 1.2f, {0.26f, 0.688f, 0.801f}, 1.25f}}) {
      const float up = std::cos(o.pitch);
      const float down = std::sin(o.pitch);
      JyTool::addChild(root, Node::of(JyTool::typePerspectiveCamera, {o.fov, 0.75f, 0.1f, 20.0f}), o.name)
          .local = frame({1, 0, 0}, {0, up, -down}, {0, down, up}, o.at);
    }
    addGameCameras(root);
  }
  JyTool::addChild(root, Node{}, "playfieldTopLeft").local = JyTool::translation(0.0f, 0.0f, 0.0f);
  JyTool::addChild(root, Node{}, "playfieldBottomRight").local = JyTool::translation(0.52f, 0.0f, 1.04f);
  JyTool::addChild(root, Node{}, "toHide");
  JyTool::addChild(root, Node{}, "detail_LOW");
  JyTool::addChild(root, Node{}, "detail_HIGH");
  JyTool::addChild(root, Node{}, "dummy_cameraStrech");
  // The table's dot-matrix display on the apron's plate, turned up towards
  // the player, in a dark bezel.
  {
    const float tilt = 0.95f;
    const Vec3 z = {0.0f, std::sin(tilt), std::cos(tilt)};
    const Vec3 y = {0.0f, z.z, -z.y};
    Node& display = JyTool::addChild(
        root,
        Node::mesh(
            meshes.add(panel(kDisplayWidth, kDisplayHeight, 390.0f / 512.0f, 102.0f / 128.0f), matDisplay)),
        "dotmatrix");
    display.local =
        frame({1, 0, 0}, y, z, {0.26f, 0.03f + 0.5f * kDisplayHeight * y.y + 0.004f, displayDepth});
    // The bezel frames the panel and stands a little proud of it; nothing
    // lies behind the panel to fight it for the depth buffer.
    const float w = kDisplayWidth / 2, h = kDisplayHeight / 2, rim = 0.008f;
    JyTool::MeshGeometry bezel = boxBetween({-w - rim, h, -0.006f}, {w + rim, h + rim, 0.002f});
    append(bezel, boxBetween({-w - rim, -h - rim, -0.006f}, {w + rim, -h, 0.002f}));
    append(bezel, boxBetween({-w - rim, -h, -0.006f}, {-w, h, 0.002f}));
    append(bezel, boxBetween({w, -h, -0.006f}, {w + rim, h, 0.002f}));
    JyTool::addChild(display, Node::mesh(meshes.add(bezel, matBezel)), "dotmatrix_bezel");
  }
  JyTool::addChild(root, Node{}, "tilt");
  // A gadget's planes, each with its own mesh; hidden until a gadget shows
  // them.
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::string name = "window_0" + std::to_string(i);
    Node& window =
        JyTool::addChild(root, Node::mesh(meshes.add({quad(matWindow, 0.03f, 0.03f)})), name.c_str());
    window.local = JyTool::translation(0.05f + 0.04f * static_cast<float>(i), 0.05f, 0.1f);
    window.flags |= 1u;
  }
  addBallPlaces(root, meshes);
  addTargetsAndToys(root, meshes);
  addChainLinks(root, meshes, options.chainGap);
  addRampSensors(root, meshes);
  addBallHelperPlaces(root);
  addVariTarget(root, meshes);
  addDiverter(root, meshes);
  addMagnet(root);
  addSpring(root, meshes);
  addMoversAndGadget(root, meshes);
  addLamps(root, meshes);
  // The plunger's rod at the foot of its lane, and the room.
  {
    JyTool::MeshGeometry rod = JyTool::cylinderGeometry(0.006f, 0.09f, 12);
    for (JyTool::MeshVertex& v : rod.vertices) {
      v.position = {v.position[0] + 0.5025f, v.position[1] + 0.0135f, v.position[2] + 0.958f};
    }
    JyTool::addChild(root, Node::mesh(meshes.add(rod, matSteel)), "plunger_rod");
  }
  JyTool::addChild(root, Node::mesh(meshes.add(room(), matRoom)), "room");
  // The drain's floor, a slab lower than a resting ball's centre like the
  // ball house, so that a ball lying in the drain is felt there (the drain
  // itself feels a ball only as it crosses its faces).
  addSensor(root, meshes, {0.15f, 0, 1.0f}, {0.37f, 0.01f, 1.04f}, "drain_floor");
  // The light last, so that every other node keeps its place; the
  // materials name it by its place.
  Node& light = JyTool::addChild(root, Node::of(JyTool::typeDirectionalLight, lightValues()), lightNodeName);
  light.local = lightFrame();
  const std::uint32_t lightAt = countNodes(root) - 1;

  const auto lit = [lightAt](const char* name, std::array<float, 4> colour,
                             std::array<float, 3> specular = {}, float shininess = 16.0f) {
    return litMaterial(name, {colour, specular, shininess}, lightAt);
  };
  m.materials.resize(tableMaterialCount);
  m.materials[matPlayfield] =
      litMaterial("playfield", {{1, 1, 1, 1}, {0.18f, 0.18f, 0.2f}, 30.0f}, lightAt, playfieldTextureFile,
                  {JyTool::EffectParameter::floats("topLeft", {0, 0, 0}),
                   JyTool::EffectParameter::floats("bottomRight", {0, 0, 0})});
  m.materials[matLampInsert] = lampMaterial("lamp_insert", {1.0f, 0.9f, 0.6f});
  m.materials[matLampGlow] = lampMaterial("lamp_glow", {1.0f, 0.9f, 0.6f}, "additiveAmount");
  m.materials[matCabinet] = lit("cabinet", {0.42f, 0.16f, 0.08f, 1}, {0.1f, 0.08f, 0.06f}, 12.0f);
  m.materials[matDisplay] = displayMaterial("pf_dotmatrix_03");
  m.materials[matWindow] = gadgetMaterial("window");
  for (std::uint32_t i = 0; i < std::size(demoLamps); ++i) {
    const DemoLamp& lamp = demoLamps[i];
    // The host binds materials named "lamp..." to the lamps.
    m.materials[matFirstLamp + i] =
        lampMaterial(lamp.node, {lamp.colour[0] / 255.0f, lamp.colour[1] / 255.0f, lamp.colour[2] / 255.0f});
  }
  m.materials[matRail] = lit("rail", {0.2f, 0.21f, 0.27f, 1}, {0.35f, 0.35f, 0.4f}, 40.0f);
  m.materials[matApron] = lit("apron", {0.2f, 0.05f, 0.1f, 1}, {0.2f, 0.16f, 0.18f}, 24.0f);
  m.materials[matFlipperTop] = lit("flipper", {1.0f, 0.82f, 0.3f, 1}, {0.3f, 0.28f, 0.2f}, 24.0f);
  m.materials[matFlipperRubber] = lit("flipper_rubber", {0.75f, 0.06f, 0.06f, 1});
  m.materials[matBumperBody] = lit("bumper_body", {0.85f, 0.7f, 0.25f, 1}, {0.2f, 0.2f, 0.15f}, 20.0f);
  m.materials[matBumperCapBlue] = lit("bumper_cap_blue", {0.1f, 0.7f, 1.0f, 1}, {0.35f, 0.35f, 0.4f}, 30.0f);
  m.materials[matBumperCapPink] =
      lit("bumper_cap_pink", {1.0f, 0.25f, 0.75f, 1}, {0.35f, 0.3f, 0.35f}, 30.0f);
  m.materials[matSlingBody] = lit("sling", {0.85f, 0.18f, 0.12f, 1}, {0.25f, 0.2f, 0.2f}, 24.0f);
  m.materials[matRubber] = lit("rubber", {0.1f, 0.09f, 0.1f, 1}, {0.1f, 0.1f, 0.1f}, 10.0f);
  m.materials[matGuide] = lit("guide", {0.78f, 0.58f, 0.18f, 1}, {0.3f, 0.25f, 0.15f}, 30.0f);
  m.materials[matSpinner] = lit("spinner", {0.2f, 0.85f, 0.45f, 1}, {0.2f, 0.2f, 0.2f}, 20.0f);
  m.materials[matTarget] = lit("droptarget", {1.0f, 0.45f, 0.05f, 1}, {0.2f, 0.15f, 0.1f}, 20.0f);
  m.materials[matVariTarget] = lit("varitarget", {0.25f, 0.35f, 0.95f, 1});
  m.materials[matDiverter] = lit("diverter", {0.35f, 0.9f, 0.3f, 1});
  m.materials[matSteel] = lit("steel", {0.35f, 0.36f, 0.42f, 1}, {0.3f, 0.3f, 0.35f}, 30.0f);
  m.materials[matBelt] = lit("belt", {0.12f, 0.12f, 0.15f, 1});
  m.materials[matToy] = lit("toy", {0.95f, 0.35f, 0.9f, 1});
  m.materials[matBezel] = lit("bezel", {0.05f, 0.05f, 0.06f, 1}, {0.15f, 0.15f, 0.15f}, 20.0f);
  m.materials[matRoom] = flatMaterial("room", {0.05f, 0.05f, 0.08f, 1});

  addEffectTables(m, [] {
    std::vector<std::string> sources = {lampEffectSource()};
    for (const std::string& look : lookEffectSources()) sources.push_back(look);
    return sources;
  }());
  m.components.push_back(JyTool::Component::staticMeshCollection(meshes.take()));
  return m;
}

JyTool::ModelFile ballModel(std::int32_t emitters) {
  JyTool::ModelFile m;
  m.root.name = "ball_root";
  // The ball takes the table's light by this node's name; its own stands
  // in until the table's is bound.
  JyTool::addChild(m.root, Node::of(JyTool::typeDirectionalLight, lightValues()), lightNodeName).local =
      lightFrame();
  const std::uint32_t lightAt = 1;
  Node& ball = JyTool::addChild(m.root, Node::sphere(ballRadius), "ball");
  JyTool::addChild(ball, Node::mesh(0), "ball_mesh");
  Node& shadow = JyTool::addChild(m.root, Node{}, "shadow");
  JyTool::addChild(shadow, Node::mesh(1), "shadow_disc");
  JyTool::addChild(m.root, Node{}, "center");
  for (std::int32_t i = 0; i < emitters; ++i) {
    JyTool::Emitter emitter;
    emitter.name = "spark" + std::to_string(i);
    JyTool::addChild(m.root, Node::particleEmitter(emitter), "trail");
  }

  m.materials.push_back(chromeMaterial("ball", lightAt,
                                       {JyTool::EffectParameter::floats("topLeft", {0, 0, 0}),
                                        JyTool::EffectParameter::floats("bottomRight", {0, 0, 0})}));
  m.materials.push_back(shadowMaterial("ball_shadow", 0.55f));
  addEffectTables(m, [] {
    std::vector<std::string> sources = {lampEffectSource()};
    for (const std::string& look : lookEffectSources()) sources.push_back(look);
    return sources;
  }());
  // The shadow falls a little away from the light, on a disc 4 mm above
  // the shadow's height so that the depth buffer keeps it over the floor.
  JyTool::MeshGeometry disc = discFacingUp(ballRadius * 1.15f, 0.004f, 20);
  for (JyTool::MeshVertex& v : disc.vertices) {
    v.position[0] -= 0.004f;
    v.position[2] -= 0.005f;
  }
  m.components.push_back(JyTool::Component::staticMeshCollection(
      {JyTool::staticMesh(JyTool::uvSphereGeometry(ballRadius, 24, 12), 0), JyTool::staticMesh(disc, 1)}));
  return m;
}

float digitWidth(std::int32_t digit) { return 0.01f * static_cast<float>(digit + 1); }

JyTool::ModelFile scoreModel() {
  JyTool::ModelFile m;
  m.materials.push_back(material("digits", {}));
  addEffectTables(m);
  std::vector<StaticMesh> meshes;
  for (std::int32_t n = 0; n < 13; ++n) meshes.push_back(meshOf({quad(0, digitWidth(n), digitDepth)}));
  m.components.push_back(JyTool::Component::staticMeshCollection(meshes));
  m.root.name = "score";
  for (std::int32_t n = 0; n < 13; ++n) {
    char name[16];
    std::snprintf(name, sizeof(name), "Text%02d", n);
    JyTool::addChild(m.root, Node::mesh(static_cast<std::uint32_t>(n)), name);
  }
  return m;
}

JyTool::ModelFile trophyModel(std::int32_t trophies, std::int32_t icons) {
  JyTool::ModelFile m;
  m.root.name = "trophy";
  // Each icon is a plane of its own material, on which the table's icon
  // texture is put.
  std::vector<StaticMesh> meshes;
  for (std::int32_t n = 1; n <= icons; ++n) {
    m.materials.push_back(material("trophy_icon" + std::to_string(n),
                                   {JyTool::EffectParameter::bare("textureSampler", 8, false)}));
    meshes.push_back(meshOf({quad(static_cast<std::uint32_t>(n - 1), 0.02f, 0.02f)}));
  }
  if (icons > 0) {
    addEffectTables(m);
    m.components.push_back(JyTool::Component::staticMeshCollection(meshes));
  }
  for (std::int32_t n = 1; n <= trophies; ++n) {
    char name[24];
    std::snprintf(name, sizeof(name), "trophy_%02d", n);
    JyTool::addChild(m.root, Node{}, name);
  }
  for (std::int32_t n = 1; n <= icons; ++n) {
    char name[24];
    std::snprintf(name, sizeof(name), "trophy_icon%02d", n);
    JyTool::addChild(m.root, Node::mesh(static_cast<std::uint32_t>(n - 1)), name);
  }
  return m;
}

// One clip over the whole animation at 30 frames per second, animating the
// visibility slot of one node.
template <class Keys>
JyaWriter::Animation singleClip(const char* clip, float frames, const char* node, const Keys& keys) {
  JyaWriter::Animation a;
  a.length = frames;
  a.rate = 30;
  a.clips.push_back({clip, 0, frames});
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, node, 16, keys));
  return a;
}

JyaWriter::Animation trophyAnimation() {
  return singleClip("show", 30, "trophy_01", JyaWriter::listBool({{0, 1}, {1, 0}}));
}

JyaWriter::Animation toyAnimation(const std::string& node) {
  JyaWriter::Animation a;
  a.length = 90;
  a.rate = 30;
  a.clips.push_back({"rest", 0, 15});
  a.clips.push_back({"open", 15, 30});
  a.clips.push_back({"swing", 30, 60});
  a.nodes.push_back(
      JyaWriter::Node::byName(JyaWriter::categorySpace, node, 16, JyaWriter::linearFloat({{0, 0}, {90, 1}})));
  return a;
}

JyaWriter::Animation kickerAnimation(const std::string& node, int axis, float push) {
  JyaWriter::Animation a;
  a.length = 6;
  a.rate = 30;
  a.clips.push_back({"kick", 0, 6});
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, node, axis,
                                            JyaWriter::linearFloat({{0, 0}, {2, push}, {6, 0}})));
  return a;
}

JyaWriter::Animation dropTargetAnimation() {
  JyaWriter::Animation a;
  a.length = 12;
  a.rate = 30;
  a.clips.push_back({"down", 0, 6});
  a.clips.push_back({"up", 6, 12});
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "droptarget", 16,
                                            JyaWriter::linearFloat({{0, 1}, {6, 0}, {12, 1}})));
  return a;
}

JyaWriter::Animation toyPositionsAnimation() {
  JyaWriter::Animation a;
  a.length = 30;
  a.rate = 30;
  a.clips.push_back({"pos0", 0, 10});
  a.clips.push_back({"pos1", 10, 20});
  a.clips.push_back({"pos2", 20, 30});
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "toy", 16,
                                            JyaWriter::linearFloat({{0, 0}, {30, 1}})));
  return a;
}

JyaWriter::Animation springAnimation() {
  JyaWriter::Animation a;
  a.length = 30;
  a.rate = 30;
  a.clips.push_back({"pull", 0, 30});
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "spring", 0,
                                            JyaWriter::linearFloat({{0, 0}, {30, -springPullBack}})));
  return a;
}

JyTool::ModelFile challengeArrowModel() {
  JyTool::ModelFile m;
  m.materials.push_back(material("challenge_arrow", {}));
  addEffectTables(m);
  m.components.push_back(JyTool::Component::staticMeshCollection({meshOf({quad(0, 0.03f, 0.05f)})}));
  m.root.name = "challenge_arrow";
  JyTool::addChild(m.root, Node::mesh(0), "arrow");
  return m;
}

JyaWriter::Animation challengeArrowLoop() {
  return singleClip("loop", 30, "arrow", JyaWriter::linearFloat({{0, 0}, {15, 1}, {30, 0}}));
}

JyaWriter::Animation challengeArrowProgress() {
  return singleClip("progress", 15, "arrow", JyaWriter::listBool({{0, 1}, {8, 0}, {15, 1}}));
}

std::string tableCfg(std::int32_t appVersion) {
  // The menus take the skin colours while the table is chosen.
  // Its all-time board is the game server's (below -1), as its catalogue
  // entry's. It is played as one of its skins.
  return "name=Demo Table\ndescription_eng=" + std::string(kDemoTableDescription) + "\ncontextId=90\nbaseTable=1\nleaderboardId_allTime=-9000\nsystemachievement00=9001\n"
         "systemachievement01=9002\nappVersion=" +
         std::to_string(appVersion) +
         "\nvornixVersion=43\ndebugVersion=2\nskinColor1=0x3070C8\nskinColor2=0xE8A030\n"
         // The touch plunger: the screen's lower right, over the plunger lane.
         "plunger=Table.input:" +
         std::to_string(touchPlunger[0]) + ":" + std::to_string(touchPlunger[1]) + ":" +
         std::to_string(touchPlunger[2]) + ":" + std::to_string(touchPlunger[3]) + "\n";
}

namespace {

// A skin of the demo table: the demo game under the table's name, boards
// and trophies.
Variant demoSkin(std::int32_t contextId, std::int32_t colour1, std::int32_t colour2) {
  Variant skin;
  skin.name = "Demo Table";
  skin.description = kDemoTableDescription;
  skin.contextId = contextId;
  skin.allTimeBoard = -9000;
  skin.trophies[0] = 9001;
  skin.trophies[1] = 9002;
  skin.skinColour1 = static_cast<std::uint32_t>(colour1);
  skin.skinColour2 = static_cast<std::uint32_t>(colour2);
  skin.skinOfTable = kDemoTableContextId;
  skin.platformId = kDemoTableContextId;
  return skin;
}

Variant nightSkin() {
  Variant skin = demoSkin(kNightSkinContextId, kNightSkinColor1, kNightSkinColor2);
  skin.name = "Demo Table Night";
  const std::uint8_t far[3] = {6, 8, 30};
  const std::uint8_t near[3] = {20, 10, 40};
  const std::uint8_t glow[3] = {32, 192, 160};
  for (int i = 0; i < 3; ++i) {
    skin.look.farColour[i] = far[i];
    skin.look.nearColour[i] = near[i];
    skin.look.glowColour[i] = glow[i];
  }
  return skin;
}

}  // namespace

std::string tableScript() {
  return "setupTypeTable([\n"
         "    \"TablePyhicsDescriptor\",\n"
         "    \"MaterialPhysicsDescriptor\",\n"
         "    \"NudgeManager\",\n"
         "    \"TiltBox\",\n"
         "])\n"
         "bd = \"DemoTable\"\n"
         "def build():\n"
         "physics = obj(0, \"Table.physics\")\n"
         "floor = obj(1, \"Table.floor\")\n"
         "walls = obj(1, \"Table.walls\")\n"
         "bumper = obj(1, \"Table.bumper\")\n"
         "nudge = obj(2, \"Table.nudge\")\n"
         "tilt = obj(3, \"Table.tilt\")\n"
         "floor.RestitutionCoefficient = 0.2\n"
         "walls.RestitutionCoefficient = 0.5\n"
         "bumper.RestitutionCoefficient = 0.9\n"
         "physics.Plastic = floor\n"
         "physics.Rubber = walls\n"
         "physics.Arms = bumper\n";
}

namespace {

// A script in text form: the objects (name, script type) in order, each type
// listed once at first use, then the property and connection lines.
std::string skeleton(const std::vector<std::pair<std::string, std::string>>& objects,
                     const std::vector<std::string>& lines) {
  std::vector<std::string> types;
  std::string build;
  for (const auto& [name, type] : objects) {
    std::size_t index = 0;
    while (index < types.size() && types[index] != type) ++index;
    if (index == types.size()) types.push_back(type);
    build += name + " = obj(" + std::to_string(index) + ", \"Table." + name + "\")\n";
  }
  std::string text = "setupTypeTable([\n";
  for (const std::string& type : types) text += "    \"" + type + "\",\n";
  text += "])\nbd = \"DemoGame\"\ndef build():\n" + build;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The views of the camera manager "cm": the single-ball cameras "cam" (far,
// index 0) and "cam_close" (index 1), which follow the tracked ball between
// the bottom and the top of the playfield, the multiball overview
// "cam_multi" (index 2, the default multiball choice), and the fixed
// interfaces "laneView" and "laneClose" that show the plunger lane while a
// ball lies in the ball house (its sensor watches for that on its own),
// far or close as the player chose: "laneCase" picks the one of the
// single-ball view shown last. A short press of the view button activates
// the camera after the one shown: every view update tells "nextSingle"
// (single-ball play: far, close; through "viewShown", which tells
// "laneCase" too) or "nextMulti" (multiball: overview, far) which camera it
// showed, and the press leaves on that case's output. The manager keeps the
// player's choices in the table's "camera" settings.
void addCameraScript(std::vector<std::pair<std::string, std::string>>& objects,
                     std::vector<std::string>& lines) {
  objects.insert(objects.end(), {{"cam", "BallTrackingCamera"},
                                 {"cam_close", "BallTrackingCamera"},
                                 {"cam_multi", "BallTrackingCamera"},
                                 {"laneView", "SimpleFixedCameraInterface"},
                                 {"laneClose", "SimpleFixedCameraInterface"},
                                 {"laneCase", "CaseVOID4"},
                                 {"laneEntered", "ReplicatorVOID"},
                                 {"viewShown", "ReplicatorINT"},
                                 {"nextSingle", "CaseVOID4"},
                                 {"nextMulti", "CaseVOID4"}});
  const auto singleBall = [&lines](const std::string& name, int index, const std::string& low,
                                   const std::string& high) {
    lines.insert(lines.end(),
                 {name + ".index = " + std::to_string(index), name + ".cameraName = \"" + name + "\"",
                  name + ".centerDummy = \"cam_centre\"", name + ".bottomLimitDummy = \"cam_bottom\"",
                  name + ".topLimitDummy = \"cam_top\"", name + ".bottomCamera = \"" + low + "\"",
                  name + ".topCamera = \"" + high + "\""});
  };
  singleBall("cam", 0, "camera_low", "camera_high");
  singleBall("cam_close", 1, "camera_close_low", "camera_close_high");
  singleBall("cam_multi", 2, "camera_multi", "camera_multi");
  lines.insert(lines.end(), {"cam_multi.MultiballCamera = True", "cm.ActualMulti = 2",
                             "laneView.Camera = \"camera_lane\"", "laneClose.Camera = \"camera_lane_close\"",
                             // On a phone or a tablet the player may change the view while
                             // the ball waits in the lane.
                             "laneView.disableChange = \"halcyonZaruvid_platformDefault\"",
                             "laneClose.disableChange = \"halcyonZaruvid_platformDefault\"",
                             // A ball in the house: the manager tells which single-ball view
                             // it shows (the case a reset cleared), then the lane's view of
                             // that choice takes over.
                             "house.connect(\"entered\", laneEntered, \"input\")",
                             "laneEntered.connect(\"Signal1\", cm, \"updateCamera\")",
                             "laneEntered.connect(\"Signal2\", laneCase, \"input\")",
                             "laneCase.connect(\"Signal1\", laneView, \"activate\")",
                             "laneCase.connect(\"Signal2\", laneClose, \"activate\")",
                             "house.connect(\"leaved\", laneView, \"restore\")",
                             "cm.connect(\"singleCameraSelected\", viewShown, \"input\")",
                             "viewShown.connect(\"Signal1\", nextSingle, \"case\")",
                             "viewShown.connect(\"Signal2\", laneCase, \"case\")",
                             "cm.connect(\"cameraJustPressed\", nextSingle, \"input\")",
                             "nextSingle.connect(\"Signal1\", cam_close, \"activate\")",
                             "nextSingle.connect(\"Signal2\", cam, \"activate\")",
                             "cm.connect(\"multiCameraSelected\", nextMulti, \"case\")",
                             "cm.connect(\"cameraJustPressedMultiball\", nextMulti, \"input\")",
                             "nextMulti.connect(\"Signal1\", cam_multi, \"activate\")",
                             "nextMulti.connect(\"Signal2\", cam_multi, \"activate\")",
                             "nextMulti.connect(\"Signal3\", cam, \"activate\")"});
}

// A game of several balls: ball 0 is the player's ball, which the ball-out
// sequence returns to the ball house; every other ball is locked away in
// the drain ("trough"), out of the game and still, at the game's start and
// whenever it drains, in the frame after (the ball manager counts the balls
// left on the playfield with it first), unless it is served again at once
// (a saved or freed ball: the lock waiting for it is cancelled).
void addMultiballDrainScript(std::vector<std::pair<std::string, std::string>>& objects,
                             std::vector<std::string>& lines, std::int32_t balls) {
  if (balls < 2) return;
  std::int32_t outputs = 2;
  while (outputs < balls) outputs *= 2;
  objects.insert(objects.end(), {{"toTrough", "DelayerINT"},
                                 {"trough", "BallCaptureInterface"},
                                 {"drained", "DiverterX" + std::to_string(outputs)}});
  lines.insert(lines.end(), {"toTrough.timeout = 0.0", "toTrough.processEnabled = True",
                             "toTrough.send_out_if_a_new_input_comming = True",
                             "hidden.connect(\"Signal2\", toTrough, \"input\")",
                             "relaunch.connect(\"Signal1\", toTrough, \"cancel\")",
                             "toTrough.connect(\"output\", drained, \"select\")"});
  for (std::int32_t i = 1; i < balls; ++i) {
    const std::string n = std::to_string(i);
    objects.insert(
        objects.end(),
        {{"lock" + n, "ReplicatorVOID"}, {"lockIndex" + n, "ConstINT"}, {"lockStill" + n, "VOID2BOOL"}});
    lines.insert(lines.end(), {"drained.connect(\"Value_" + n + "\", lock" + n + ", \"input\")",
                               "lock" + n + ".connect(\"Signal1\", lockIndex" + n + ", \"get\")",
                               "lock" + n + ".connect(\"Signal2\", lockStill" + n + ", \"false\")",
                               "lockIndex" + n + ".Const = " + n,
                               "lockIndex" + n + ".connect(\"number\", trough, \"setCaptured\")",
                               "lockStill" + n + ".connect(\"out\", ball" + n + ", \"physics\")"});
  }
}

// Two table modes sharing the diverter and the magnet by priority, and the
// gadget whose entry they may show and play.
void addModesAndGadgetScript(std::vector<std::pair<std::string, std::string>>& objects,
                             std::vector<std::string>& lines) {
  objects.insert(objects.end(), {{"gate", "Diverter"},
                                 {"pull", "PointMagnet"},
                                 {"modeLow", "ResourceOwner"},
                                 {"modeHigh", "ResourceOwner"},
                                 {"gateLow", "DiverterInterface"},
                                 {"gateHigh", "DiverterInterface"},
                                 {"pullLow", "PointMagnetInterface"},
                                 {"pullHigh", "PointMagnetInterface"},
                                 {"panel", "BigyoManager"},
                                 {"panelShow", "Bigyo"}});
  lines.insert(lines.end(), {"gate.geometry = \"diverter\"",
                             "pull.geometry = \"magnet\"",
                             "modeLow.priority = 1",
                             "modeHigh.priority = 2",
                             "gateLow.Owner = modeLow",
                             "gateLow.Resource = gate",
                             "gateHigh.Owner = modeHigh",
                             "gateHigh.Resource = gate",
                             "pullLow.Owner = modeLow",
                             "pullLow.Resource = pull",
                             "pullLow.strength = 0.05",
                             "pullHigh.Owner = modeHigh",
                             "pullHigh.Resource = pull",
                             "pullHigh.strength = 0.2",
                             "panel.geometry_base = \"base\"",
                             "panelShow.bigyoManager = panel",
                             "panelShow.Foreground_base = \"gadget_fg_\"",
                             "panelShow.Foreground_frames = 4",
                             "panelShow.Foreground_FPS = 10.0",
                             "panelShow.Foreground_NumOfParts = 4",
                             "panelShow.Background_base = \"gadget_bg_\"",
                             "panelShow.Background_frames = 2",
                             "panelShow.Background_FPS = 2.0"});
}

// The launch show (see launchMovie): its sounds, the animation with its
// voice-over and subtitle, the display interface that plays it, and the
// wiring from the lane, ball-house and drain sensors and the kickers.
void addLaunchShowScript(std::vector<std::pair<std::string, std::string>>& objects,
                         std::vector<std::string>& lines) {
  objects.insert(objects.end(), {{"sndAmbience", "Sample"},
                                 {"ambience", "SampleInterface"},
                                 {"sndHit", "Sample"},
                                 {"voiceGo", "VoiceOver"},
                                 {"subFont", "Font"},
                                 {"subGo", "Message"},
                                 {"launchAnim", "DotmatrixAnimation"},
                                 {"launchEvent", "Event"},
                                 {"display", "DMInterface"},
                                 {"launchShow", "EventEmiter"}});
  lines.insert(lines.end(), {"sndAmbience.sample = \"amb_LOOP\"",
                             "ambience.sample = sndAmbience",
                             "sndHit.sample = \"hit\"",
                             "sndHit.maxRepeat = 0.05",
                             "sndHit.efx = False",
                             "voiceGo.sample = \"voice_go\"",
                             "subFont.font_file = \"subtitle.dmf\"",
                             "subGo.font = subFont",
                             std::string("subGo.msg = \"") + launchSubtitle + "\"",
                             "subGo.horizontal = \"Center\"",
                             "subGo.vertical = \"Down\"",
                             "launchAnim.filename = \"launch.dmm\"",
                             "launchAnim.fps = " + std::to_string(launchRate),
                             "launchAnim.sound = voiceGo",
                             "launchAnim.sound_delay_idx = " + std::to_string(launchSoundFrame),
                             "launchAnim.subtitle = subGo",
                             "launchEvent.animation = launchAnim",
                             "launchShow.key = launchEvent",
                             "launchShow.DMI = display",
                             "laneLeft.connect(\"Signal1\", launchShow, \"emit\")",
                             "house.connect(\"empty\", ambience, \"playLooped\")",
                             "drain.connect(\"entered\", ambience, \"stop\")",
                             "slingHitL.connect(\"Signal1\", sndHit, \"play\")",
                             "slingHitR.connect(\"Signal1\", sndHit, \"play\")",
                             "bumperHit1.connect(\"Signal1\", sndHit, \"play\")",
                             "bumperHit2.connect(\"Signal1\", sndHit, \"play\")"});
}

// The score display (see scoreDisplayPriority): the ball manager's score
// texts on a display interface below the launch show's that keeps its lines
// when the show takes the display (the ball manager puts them on it only at
// a reset, a game start and a change of player: cleared, they would stay
// away until then), and "GAME OVER" raised by the game's end on an
// interface above every other, endless. The game's end goes through
// "gameEnds": first the display, then the high-score question of the
// table's system.
void addScoreDisplayScript(std::vector<std::pair<std::string, std::string>>& objects,
                           std::vector<std::string>& lines) {
  objects.insert(objects.end(), {{"lineFont", "Font"},
                                 {"scoreFont", "Font"},
                                 {"pointsLine", "Message"},
                                 {"ballLine", "Message"},
                                 {"playerLine", "Message"},
                                 {"scoreSetup", "ScoreDisplaySetup"},
                                 {"scoreDisplay", "DMInterface"},
                                 {"gameOverLine", "Message"},
                                 {"gameOverEvent", "Event"},
                                 {"gameOverDisplay", "DMInterface"},
                                 {"gameOverShow", "EventEmiter"},
                                 {"gameEnds", "ReplicatorVOID"}});
  // The vertical places are labelled "P00" to "P31".
  char top[8];
  std::snprintf(top, sizeof top, "P%02d", static_cast<int>(scoreRow));
  lines.insert(lines.end(), {"lineFont.font_file = \"line.dmf\"",
                             "lineFont.space1 = " + std::to_string(lineSpacing),
                             "lineFont.space2 = " + std::to_string(lineSpaceAdvance),
                             "scoreFont.font_file = \"score.dmf\"",
                             "scoreFont.space1 = " + std::to_string(scoreSpacing),
                             "scoreFont.space2 = " + std::to_string(scoreSpaceAdvance),
                             "pointsLine.font = scoreFont",
                             "pointsLine.horizontal = \"Center\"",
                             "pointsLine.vertical = \"" + std::string(top) + "\"",
                             "pointsLine.time = 0.0",
                             "ballLine.font = lineFont",
                             "ballLine.horizontal = \"Right\"",
                             "ballLine.vertical = \"Down\"",
                             "ballLine.time = 0.0",
                             "playerLine.font = lineFont",
                             "playerLine.horizontal = \"Left\"",
                             "playerLine.vertical = \"Down\"",
                             "playerLine.time = 0.0",
                             "scoreSetup.pointsMsg = pointsLine",
                             "scoreSetup.ballsLeftMsg = ballLine",
                             "scoreSetup.playersMsg = playerLine",
                             "scoreDisplay.priorityDelta = " + std::to_string(scoreDisplayPriority),
                             "scoreDisplay.ClearIfNotVisible = False",
                             "bm.DMI = scoreDisplay",
                             "bm.DefaultScoreDisplaySetup = scoreSetup",
                             "gameOverLine.font = scoreFont",
                             std::string("gameOverLine.msg = \"") + gameOverText + "\"",
                             "gameOverLine.horizontal = \"Center\"",
                             "gameOverLine.vertical = \"Center\"",
                             "gameOverLine.time = 0.0",
                             "gameOverEvent.msg = gameOverLine",
                             "gameOverDisplay.priorityDelta = " + std::to_string(gameOverPriority),
                             "gameOverDisplay.ClearIfNotVisible = False",
                             "gameOverShow.key = gameOverEvent",
                             "gameOverShow.DMI = gameOverDisplay",
                             "bm.connect(\"gameOver\", gameEnds, \"input\")",
                             "gameEnds.connect(\"Signal1\", gameOverShow, \"emit\")"});
}

// The table guide's pages (see guidePages): "page" n goes through the
// diverter "htpPages" to the n-th page's emitter, whose event shows the
// page's line on the display interface "htpDisplay".
void addGuideScript(std::vector<std::pair<std::string, std::string>>& objects,
                    std::vector<std::string>& lines) {
  const std::int32_t pages = static_cast<std::int32_t>(std::size(guidePages));
  objects.insert(objects.end(), {{"htp", "HowToPlayInterface"},
                                 {"htpPages", "DiverterX" + std::to_string(pages < 2 ? 2 : 4)},
                                 {"htpDisplay", "DMInterface"}});
  lines.insert(lines.end(), {"htpDisplay.priorityDelta = " + std::to_string(guidePriority),
                             "htp.connect(\"page\", htpPages, \"select\")"});
  for (std::int32_t n = 0; n < pages; ++n) {
    const std::string i = std::to_string(n + 1);
    objects.insert(objects.end(),
                   {{"htpLine" + i, "Message"}, {"htpEvent" + i, "Event"}, {"htpShow" + i, "EventEmiter"}});
    lines.insert(
        lines.end(),
        {"htpLine" + i + ".font = lineFont", "htpLine" + i + ".msg = \"" + guidePages[n].display + "\"",
         "htpLine" + i + ".horizontal = \"Center\"", "htpLine" + i + ".vertical = \"Center\"",
         "htpLine" + i + ".time = 0.0", "htpEvent" + i + ".msg = htpLine" + i,
         "htpShow" + i + ".key = htpEvent" + i, "htpShow" + i + ".DMI = htpDisplay",
         "htpPages.connect(\"Value_" + std::to_string(n) + "\", htpShow" + i + ", \"emit\")"});
  }
}

// The table's own system: where the display sits (by device class: medium
// at the top left on the phone, medium at the top right on the tablet,
// taken at every game start and again after an initials entry, which hands
// the display back to the HUD's layout; a hot-seat game leaves it to the
// HUD's layout, which draws the players' race line under it), the local high scores kept in the
// profile, and the achievement and legal queries. At game over a match
// game that the legal checker passes, or a one-player game that may still
// earn achievements, asks the high-score list; a score that enters it
// earns the first trophy and opens the initials entry, whose initials go
// with the game's score into the profile. The list "hsList" holds every
// entry as "initials score;", highest first, refreshed at each game start
// and after each entry.
void addSystemScript(std::vector<std::pair<std::string, std::string>>& objects,
                     std::vector<std::string>& lines) {
  objects.insert(objects.end(), {{"sysStart", "StartSignal"},
                                 {"sysBegin", "ReplicatorVOID"},
                                 {"platform", "VersionCheckerNG"},
                                 {"phoneView", "ReplicatorVOID"},
                                 {"tabletView", "ReplicatorVOID"},
                                 {"dmdPlace", "DotMatrixHandler"},
                                 {"seatAsk", "BallManagerInterface"},
                                 {"seatGate", "BOOL2VOID"},
                                 {"settings", "TableSettingsInterface"},
                                 {"hs", "HighScoreInterface"},
                                 {"legal", "LegalStateChecker"},
                                 {"trophy", "AchievementAndTrophyBox"},
                                 {"matchGate", "BOOL2VOID"},
                                 {"soloGate", "BOOL2VOID"},
                                 {"hsAsk", "ConstINT"},
                                 {"hsReached", "ReplicatorINT"},
                                 {"hsChars", "StringBase"},
                                 {"initials", "InitialsConsole"},
                                 {"hsDone", "ReplicatorVOID"},
                                 {"hsClear", "ConstINT"},
                                 {"hsShow", "ReplicatorVOID"},
                                 {"hsFirst", "ConstINT"},
                                 {"hsAt", "IntNumber"},
                                 {"hsWalk", "ReplicatorINT"},
                                 {"hsName", "ReplicatorSTRING"},
                                 {"hsGap", "ConstSTRING"},
                                 {"hsScoreText", "Cast_INT_STRING"},
                                 {"hsLine", "ReplicatorSTRING"},
                                 {"hsEnd", "ConstSTRING"},
                                 {"hsList", "String"}});
  lines.insert(
      lines.end(),
      {// Each game start: the display's place by device class, the list
       // shown, no pending score from the game before.
       "sysStart.connect(\"Start\", sysBegin, \"input\")",
       "sysBegin.connect(\"Signal1\", platform, \"getPlatform\")",
       "sysBegin.connect(\"Signal2\", seatAsk, \"isHotSeatGame\")",
       "sysBegin.connect(\"Signal3\", hsShow, \"input\")", "sysBegin.connect(\"Signal4\", hsClear, \"get\")",
       "hsClear.Const = 0", "hsClear.connect(\"number\", settings, \"registerHighscore\")",
       // The script places the display only in a game of one: in a
       // hot-seat game the HUD's layout keeps it, with the race line of the
       // players' progress below it.
       "seatAsk.connect(\"HotSeatGame\", seatGate, \"boolean\")",
       "seatGate.connect(\"false\", dmdPlace, \"On\")", "seatGate.connect(\"true\", dmdPlace, \"Off\")",
       "platform.connect(\"iphone_jx\", phoneView, \"input\")",
       "platform.connect(\"ipad_jx\", tabletView, \"input\")",
       // A phone's narrow screen: the medium display in the top left
       // corner, where it fits down to 300 pixels across (at the top centre
       // the HUD pushes it left of its icons and off a narrow screen).
       "phoneView.connect(\"Signal1\", dmdPlace, \"DMD_size_Medium\")",
       "phoneView.connect(\"Signal2\", dmdPlace, \"DMD_Position_topLeft\")",
       "tabletView.connect(\"Signal1\", dmdPlace, \"DMD_size_Medium\")",
       "tabletView.connect(\"Signal2\", dmdPlace, \"DMD_Position_topRight\")",
       // The game's score is the pending high score.
       "score.connect(\"score\", scoreTaken, \"input\")",
       "scoreTaken.connect(\"Signal1\", settings, \"registerHighscore\")",
       // Game over (after "GAME OVER" is up on the display): does the game
       // count for the list?
       "gameEnds.connect(\"Signal2\", legal, \"getAvailabilityStatus\")",
       "legal.connect(\"availailityStatus\", matchGate, \"boolean\")",
       "matchGate.connect(\"true\", hsAsk, \"get\")",
       "matchGate.connect(\"false\", trophy, \"getAvailabilityStatus\")",
       "trophy.connect(\"availailityStatus\", soloGate, \"boolean\")",
       "soloGate.connect(\"true\", hsAsk, \"get\")", "hsAsk.Const = 0",
       "hsAsk.connect(\"number\", hs, \"evaluateHighScore\")",
       "hs.connect(\"inputInitial\", hsReached, \"input\")", "trophy.index = 0",
       "hsReached.connect(\"Signal1\", trophy, \"earned\")",
       "hsReached.connect(\"Signal2\", initials, \"getInitial\")",
       // The initials entry: the operator menu's enter takes the selected
       // character (the last place, "#", deletes), left and right turn the
       // wheel; back with nothing entered gives up.
       "hsChars.Value = \"ABCDEFGHIJKLMNOPQRSTUVWXYZ#\"", "initials.Chars = hsChars",
       "initials.connect(\"initial\", settings, \"registerInitial\")",
       "initials.connect(\"deactivated\", hsDone, \"input\")",
       "hsDone.connect(\"Signal1\", settings, \"AddLocalHighScore\")",
       "hsDone.connect(\"Signal2\", seatAsk, \"isHotSeatGame\")",
       "hsDone.connect(\"Signal3\", hsShow, \"input\")",
       // The list, walked from its first entry until the interface falls
       // silent past its last.
       "hsShow.connect(\"Signal1\", hsList, \"set\")", "hsShow.connect(\"Signal2\", hsFirst, \"get\")",
       "hsFirst.Const = 0", "hsAt.Number = 0", "hsFirst.connect(\"number\", hsAt, \"set\")",
       "hsAt.connect(\"setted\", hsWalk, \"input\")", "hsWalk.connect(\"Signal1\", hs, \"getInitial\")",
       "hsWalk.connect(\"Signal2\", hs, \"getScore\")", "hs.connect(\"initial\", hsName, \"input\")",
       "hsName.connect(\"Signal1\", hsList, \"add\")", "hsName.connect(\"Signal2\", hsGap, \"get\")",
       "hsGap.Const = \" \"", "hsGap.connect(\"number\", hsList, \"add\")",
       "hs.connect(\"score\", hsScoreText, \"cast\")", "hsScoreText.connect(\"signal\", hsLine, \"input\")",
       "hsLine.connect(\"Signal1\", hsList, \"add\")", "hsLine.connect(\"Signal2\", hsEnd, \"get\")",
       "hsLine.connect(\"Signal3\", hsAt, \"inc1\")", "hsEnd.Const = \";\"",
       "hsEnd.connect(\"number\", hsList, \"add\")"});
}

// The game's lamps (bright at 1.0) and what lights them: each ball that
// comes to the ball house (the game's first included) sends a running light
// up the middle of the table, lamp after lamp, and the same lamps flash
// together three times as a launched ball passes the lane sensor; a
// slingshot's kick blinks the lamp above it three times; a bumper's hit
// lights the lamp below it until the game is reset. The bumpers' lamps are
// a lamp handler's, the second bumper naming its lamp through a constant.
void addLampScript(std::vector<std::pair<std::string, std::string>>& objects,
                   std::vector<std::string>& lines) {
  const char* lamps[] = {"run0",       "run1",       "run2",        "run3",       "run4",
                         "slingLampL", "slingLampR", "bumperLamp1", "bumperLamp2"};
  static_assert(std::size(lamps) == std::size(demoLamps));
  for (std::size_t i = 0; i < std::size(lamps); ++i) {
    objects.emplace_back(lamps[i], "Light");
    lines.insert(lines.end(), {std::string(lamps[i]) + ".geometry = \"" + demoLamps[i].node + "\"",
                               std::string(lamps[i]) + ".intensity = 1.0"});
  }
  objects.insert(objects.end(), {{"runList", "LampListX8"},
                                 {"runFx", "RunningLight_idx"},
                                 {"runCtrl", "LightController"},
                                 {"launchFx", "RunningLight_idx"},
                                 {"launchCtrl", "LightController"},
                                 {"blinkFx", "Flash"},
                                 {"slingCtrlL", "SingleLightController"},
                                 {"slingCtrlR", "SingleLightController"},
                                 {"bumperList", "LampList"},
                                 {"steadyFx", "Flash"},
                                 {"bumperLamps", "LampHandlerX2"},
                                 {"bumper2Lamp", "ConstINT"}});
  for (int i = 0; i < 5; ++i)
    lines.push_back("runList.Lamp_" + std::to_string(i) + " = run" + std::to_string(i));
  lines.insert(lines.end(),
               {// Each lamp of the run lit for 0.2 s, the next 0.2 s later.
                "runFx.onTime = 0.2", "runFx.offTime = 0.2", "runFx.count = 1", "runFx.delta = 0.2",
                "runCtrl.lamplist = runList", "runCtrl.prg = runFx",
                "house.connect(\"enteredList\", runCtrl, \"activate\")",
                // The same lamps all at once: on, off, on, off, on, off.
                "launchFx.onTime = 0.15", "launchFx.offTime = 0.15", "launchFx.count = 5",
                "launchFx.delta = 0.0", "launchCtrl.lamplist = runList", "launchCtrl.prg = launchFx",
                "lane.connect(\"enteredList\", launchCtrl, \"activate\")",
                // On, off, on, off, on, off: three flashes of 0.15 s.
                "blinkFx.onTime = 0.15", "blinkFx.offTime = 0.15", "blinkFx.count = 5",
                "slingCtrlL.lamp = slingLampL", "slingCtrlL.prg = blinkFx", "slingCtrlR.lamp = slingLampR",
                "slingCtrlR.prg = blinkFx", "slingHitL.connect(\"Signal2\", slingCtrlL, \"activate\")",
                "slingHitR.connect(\"Signal2\", slingCtrlR, \"activate\")", "bumperList.Lamp_0 = bumperLamp1",
                "bumperList.Lamp_1 = bumperLamp2", "steadyFx.count = 0", "bumperLamps.lamps = bumperList",
                "bumperLamps.OnFx = steadyFx", "bumper2Lamp.Const = 1",
                // A void signal gives the handler's slot lamp 0.
                "bumperHit1.connect(\"Signal2\", bumperLamps, \"on\")",
                "bumperHit2.connect(\"Signal2\", bumper2Lamp, \"get\")",
                "bumper2Lamp.connect(\"number\", bumperLamps, \"on\")"});
}

// The operator menu's audits folder "omAudits" (B): the games started, the
// balls played, the best score and the time played, fed by the game through
// booking interfaces (each signal they hear goes through a replicator, whose
// first output keeps the game's own wiring); the top level's entry
// "auditClear" asks before it clears the values since the last reset. The statistics screen lists games,
// balls and the best score.
void addAuditsScript(std::vector<std::pair<std::string, std::string>>& objects,
                     std::vector<std::string>& lines) {
  objects.insert(objects.end(), {{"gameStarts", "ReplicatorVOID"},
                                 {"ballOuts", "ReplicatorVOID"},
                                 {"scoreTaken", "ReplicatorINT"},
                                 {"omAudits", "GUIItemFolder"},
                                 {"omAuditItems", "ReplicatorFocus"},
                                 {"auditGames", "BookingINT"},
                                 {"auditBalls", "BookingINT"},
                                 {"auditBallsPerGame", "BookingAverage"},
                                 {"auditTopScore", "BookingINT"},
                                 {"auditPlayTime", "BookingTIME"},
                                 {"auditClear", "GUIEntry"},
                                 {"auditClearAsk", "GUIQuestion"},
                                 {"gamesFeed", "BookingInterface_INT"},
                                 {"ballsFeed", "BookingInterface_INT"},
                                 {"topScoreFeed", "BookingInterface_INT"},
                                 {"playTimeFeed", "BookingInterface_Time"}});
  lines.insert(lines.end(), {"omAudits.EntryName = \"Audits\"",
                             "omAudits.tag = \"B\"",
                             "omAudits.connect(\"Childs\", omAuditItems, \"input\")",
                             "omAuditItems.connect(\"Signal1\", auditGames, \"parent\")",
                             "omAuditItems.connect(\"Signal2\", auditBalls, \"parent\")",
                             "omAuditItems.connect(\"Signal3\", auditBallsPerGame, \"parent\")",
                             "omAuditItems.connect(\"Signal4\", auditTopScore, \"parent\")",
                             "omAuditItems.connect(\"Signal5\", auditPlayTime, \"parent\")",
                             "auditGames.EntryName = \"Games\"",
                             "auditGames.statRank = 1",
                             "auditBalls.EntryName = \"Balls\"",
                             "auditBalls.statRank = 2",
                             "auditBallsPerGame.EntryName = \"Balls per game\"",
                             "auditBallsPerGame.summa = auditBalls",
                             "auditBallsPerGame.count = auditGames",
                             "auditTopScore.EntryName = \"Top score\"",
                             "auditTopScore.statRank = 3",
                             "auditPlayTime.EntryName = \"Play time\"",
                             "auditClear.EntryName = \"Clear audits\"",
                             "auditClear.connect(\"activated\", auditClearAsk, \"setFocus\")",
                             "auditClearAsk.Line1 = \"Clear the\"",
                             "auditClearAsk.Line2 = \"audits?\"",
                             "auditClearAsk.TrueTxt = \"Yes\"",
                             "auditClearAsk.FalseTxt = \"No\"",
                             "auditClearAsk.connect(\"True\", settingsHandler, \"resetBookings\")",
                             "gamesFeed.Booking = auditGames",
                             "ballsFeed.Booking = auditBalls",
                             "topScoreFeed.Booking = auditTopScore",
                             "playTimeFeed.Booking = auditPlayTime",
                             "gameStarts.connect(\"Signal2\", gamesFeed, \"inc\")",
                             "gameStarts.connect(\"Signal3\", playTimeFeed, \"startTimer\")",
                             "ballOuts.connect(\"Signal2\", ballsFeed, \"inc\")",
                             "scoreTaken.connect(\"Signal2\", topScoreFeed, \"setMax\")",
                             "gameEnds.connect(\"Signal3\", playTimeFeed, \"addTimeAndRestartTimer\")"});
}

// The adjustments folder "omAdjust" (A): the balls of a game (1, 3 or 5;
// 3 at the factory) and the ball saver's time (off, 2 or 5 s; 2 at the
// factory), each label at the index that is its value; the top level's
// entry "adjustFactory" asks before it puts both back to the factory's. A setting applies at every table
// reset.
void addAdjustmentsScript(std::vector<std::pair<std::string, std::string>>& objects,
                          std::vector<std::string>& lines) {
  objects.insert(objects.end(), {{"omAdjust", "GUIItemFolder"},
                                 {"omAdjustItems", "ReplicatorFocus"},
                                 {"adjustBalls", "Setting"},
                                 {"adjustSaver", "Setting"},
                                 {"adjustFactory", "GUIEntry"},
                                 {"adjustFactoryAsk", "GUIQuestion"},
                                 {"adjustPresets", "PreSetter"},
                                 {"saverSeconds", "Cast_INT_FLOAT"}});
  lines.insert(lines.end(), {"omAdjust.EntryName = \"Adjustments\"",
                             "omAdjust.tag = \"A\"",
                             "omAdjust.connect(\"Childs\", omAdjustItems, \"input\")",
                             "omAdjustItems.connect(\"Signal1\", adjustBalls, \"parent\")",
                             "omAdjustItems.connect(\"Signal2\", adjustSaver, \"parent\")",
                             "adjustBalls.EntryName = \"Balls per game\"",
                             "adjustBalls.value_1 = \"1\"",
                             "adjustBalls.value_3 = \"3\"",
                             "adjustBalls.value_5 = \"5\"",
                             "adjustBalls.ExtraEasy = 5",
                             "adjustBalls.Easy = 5",
                             "adjustBalls.NormalFactory = 3",
                             "adjustBalls.Hard = 3",
                             "adjustBalls.ExtraHard = 1",
                             "adjustBalls.connect(\"setted\", bm, \"setBallPerGame\")",
                             "adjustSaver.EntryName = \"Ball saver\"",
                             "adjustSaver.value_0 = \"Off\"",
                             "adjustSaver.value_2 = \"2 s\"",
                             "adjustSaver.value_5 = \"5 s\"",
                             "adjustSaver.ExtraEasy = 5",
                             "adjustSaver.Easy = 5",
                             "adjustSaver.NormalFactory = 2",
                             "adjustSaver.Hard = 2",
                             "adjustSaver.ExtraHard = 0",
                             "adjustSaver.connect(\"setted\", saverSeconds, \"cast\")",
                             "saverSeconds.connect(\"signal\", saver, \"setDefaultTime\")",
                             "adjustFactory.EntryName = \"Factory settings\"",
                             "adjustFactory.connect(\"activated\", adjustFactoryAsk, \"setFocus\")",
                             "adjustFactoryAsk.Line1 = \"Restore factory\"",
                             "adjustFactoryAsk.Line2 = \"settings?\"",
                             "adjustFactoryAsk.TrueTxt = \"Yes\"",
                             "adjustFactoryAsk.FalseTxt = \"No\"",
                             "adjustFactoryAsk.connect(\"True\", adjustPresets, \"resetFactorySettings\")"});
}

// The table's operator menu and its settings handler, which every played
// table has. The menu ("SERVICE MENU", in the display's line font) holds an
// information folder of two items, an entry that shows a message, an entry
// that asks whether to leave the menu (yes ends it), and a page of the four
// testers; every level is wired through a focus replicator. Backing out of
// the top level ends the menu, which resets the table for play. The script's
// debug key (the host's F2) opens the menu through the debug interface.
void addOperatorMenuScript(std::vector<std::pair<std::string, std::string>>& objects,
                           std::vector<std::string>& lines) {
  objects.insert(objects.end(), {{"opmenu", "OperatorMenu"},
                                 {"settingsHandler", "SettingsHandler"},
                                 {"omTop", "GUIMenu"},
                                 {"omTopItems", "ReplicatorFocus"},
                                 {"omInfo", "GUIItemFolder"},
                                 {"omInfoItems", "ReplicatorFocus"},
                                 {"omInfoTable", "GUIFolderElement"},
                                 {"omInfoVersion", "GUIFolderElement"},
                                 {"omHello", "GUIEntry"},
                                 {"omHelloMsg", "GUIMessage"},
                                 {"omLeave", "GUIEntry"},
                                 {"omLeaveAsk", "GUIQuestion"},
                                 {"omTests", "GUIMenu"},
                                 {"omTestItems", "ReplicatorFocus"},
                                 {"omSoundTest", "GUISoundTester"},
                                 {"omDisplayTest", "GUIDotmatrixAnimTester"},
                                 {"omFlasherTest", "GUIFlasherTester"},
                                 {"omLampTest", "GUILightTester"},
                                 {"omLampFlash", "Flash"},
                                 {"omLampBlink", "Flash"},
                                 {"debugApi", "TableDebugInterface"},
                                 {"menuKey", "DebugKeys"}});
  addAuditsScript(objects, lines);
  addAdjustmentsScript(objects, lines);
  lines.insert(
      lines.end(),
      {"opmenu.font = lineFont", "opmenu.connect(\"Childs\", omTop, \"parent\")",
       "opmenu.connect(\"needAnExit\", opmenu, \"end\")", "omTop.EntryName = \"Service menu\"",
       "omTop.tag = \"1\"", "omTop.connect(\"Childs\", omTopItems, \"input\")",
       "omTopItems.connect(\"Signal1\", omInfo, \"parent\")",
       "omTopItems.connect(\"Signal2\", omHello, \"parent\")",
       "omTopItems.connect(\"Signal3\", omTests, \"parent\")",
       "omTopItems.connect(\"Signal4\", omAudits, \"parent\")",
       "omTopItems.connect(\"Signal5\", omAdjust, \"parent\")",
       "omTopItems.connect(\"Signal6\", auditClear, \"parent\")",
       "omTopItems.connect(\"Signal7\", adjustFactory, \"parent\")",
       "omTopItems.connect(\"Signal8\", omLeave, \"parent\")",
       // The information folder: its items one at a time.
       "omInfo.EntryName = \"Information\"", "omInfo.tag = \"2\"",
       "omInfo.connect(\"Childs\", omInfoItems, \"input\")",
       "omInfoItems.connect(\"Signal1\", omInfoTable, \"parent\")",
       "omInfoItems.connect(\"Signal2\", omInfoVersion, \"parent\")",
       "omInfoTable.EntryName = \"Demo table\"", "omInfoVersion.EntryName = \"Version 1\"",
       // A message the entry raises; it goes by itself after 3 s.
       "omHello.EntryName = \"Message\"", "omHello.connect(\"activated\", omHelloMsg, \"setFocus\")",
       "omHelloMsg.Line1 = \"Demo table\"", "omHelloMsg.Line2 = \"service menu\"",
       "omHelloMsg.blink_line_2 = True", "omHelloMsg.MaxTime = 3.0",
       // Leaving: yes (chosen first) ends the menu; no, or backing out, goes back.
       "omLeave.EntryName = \"Leave\"", "omLeave.connect(\"activated\", omLeaveAsk, \"setFocus\")",
       "omLeaveAsk.Line1 = \"Leave the\"", "omLeaveAsk.Line2 = \"service menu?\"",
       "omLeaveAsk.TrueTxt = \"Yes\"", "omLeaveAsk.FalseTxt = \"No\"",
       "omLeaveAsk.connect(\"True\", opmenu, \"end\")",
       // The testers.
       "omTests.EntryName = \"Tests\"", "omTests.tag = \"3\"",
       "omTests.connect(\"Childs\", omTestItems, \"input\")",
       "omTestItems.connect(\"Signal1\", omSoundTest, \"parent\")",
       "omTestItems.connect(\"Signal2\", omDisplayTest, \"parent\")",
       "omTestItems.connect(\"Signal3\", omFlasherTest, \"parent\")",
       "omTestItems.connect(\"Signal4\", omLampTest, \"parent\")", "omSoundTest.EntryName = \"Sound test\"",
       "omDisplayTest.EntryName = \"Display test\"", "omFlasherTest.EntryName = \"Flasher test\"",
       "omLampTest.EntryName = \"Lamp test\"", "omLampFlash.onTime = 0.3", "omLampFlash.offTime = 0.3",
       "omLampFlash.count = 1000", "omLampBlink.onTime = 0.08", "omLampBlink.offTime = 0.08",
       "omLampBlink.count = 1000", "omLampTest.prg0 = omLampFlash", "omLampTest.prg1 = omLampBlink",
       // The debug key.
       "menuKey.Key = \"1\"", "menuKey.processEnabled = True",
       "menuKey.connect(\"pressed\", debugApi, \"om\")"});
}

// The points of the playfield: 100 for each kick of a slingshot or a
// bumper (their kicks made lively, their hits followed from the start), and the spinner "spin" in the middle
// of the playfield, whose listeners run in the table mode "spinMode" from the first launch on: each of its
// turns scores a point, and its coming to rest 50. The flap is light and damped, and only a fast turn (as a
// ball gives, not its swinging back and forth as it hangs) starts its motion again.
void addScoringScript(std::vector<std::pair<std::string, std::string>>& objects,
                      std::vector<std::string>& lines) {
  objects.insert(objects.end(), {{"kickerPoints", "Score"},
                                 {"spin", "Spinner"},
                                 {"spinTurns", "SpinnerInterface"},
                                 {"spinMotion", "SpinnerInterfaceNG"},
                                 {"spinMode", "ResourceOwner"},
                                 {"spinTurnPoints", "Score"},
                                 {"spinStopPoints", "Score"}});
  lines.insert(lines.end(), {"bumper1.strength = 0.8",
                             "bumper2.strength = 0.8",
                             "kickerPoints.Score = 100",
                             "sling_l.originalProcessEnabled = True",
                             "sling_l.processEnabled = True",
                             "sling_r.originalProcessEnabled = True",
                             "sling_r.processEnabled = True",
                             "bumper1.originalProcessEnabled = True",
                             "bumper1.processEnabled = True",
                             "bumper2.originalProcessEnabled = True",
                             "bumper2.processEnabled = True",
                             "slingHitL.connect(\"Signal3\", kickerPoints, \"point\")",
                             "slingHitR.connect(\"Signal3\", kickerPoints, \"point\")",
                             "bumperHit1.connect(\"Signal3\", kickerPoints, \"point\")",
                             "bumperHit2.connect(\"Signal3\", kickerPoints, \"point\")",
                             "spin.geometry = \"spinner\"",
                             "spin.MomentOfInertiaInverse = 100000.0",
                             "spin.friction1 = 2.0",
                             "spinMotion.deltaLimit = 0.04",
                             "spinTurns.Resource = spin",
                             "spinTurns.Owner = spinMode",
                             "spinTurns.AutoOn = True",
                             "spinMotion.Resource = spin",
                             "spinMotion.Owner = spinMode",
                             "spinMotion.AutoOn = True",
                             "laneLeft.connect(\"Signal2\", spinMode, \"activate\")",
                             "spinTurns.connect(\"rotate\", spinTurnPoints, \"addScore\")",
                             "spinStopPoints.Score = 50",
                             "spinMotion.connect(\"RotationStopped\", spinStopPoints, \"point\")"});
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> gadgetFrames() {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> frames;
  for (int i = 0; i < 4; ++i) {
    frames.emplace_back("gadget_fg_000" + std::to_string(i) + ".jyt",
                        JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8,
                                              {static_cast<std::uint8_t>(60 * (i + 1)), 0, 0, 255}));
  }
  for (int i = 0; i < 2; ++i) {
    frames.emplace_back("gadget_bg_000" + std::to_string(i) + ".jyt",
                        JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8,
                                              {0, 0, static_cast<std::uint8_t>(100 * (i + 1)), 255}));
  }
  return frames;
}

std::string gameScript(std::int32_t balls, bool playfield) {
  std::vector<std::pair<std::string, std::string>> objects = {{"physics", "TablePyhicsDescriptor"},
                                                              {"floor", "MaterialPhysicsDescriptor"},
                                                              {"walls", "MaterialPhysicsDescriptor"},
                                                              {"nudge", "NudgeManager"},
                                                              {"score", "ScoreBoard"},
                                                              {"bm", "BallManager"},
                                                              {"house", "PolySensor"},
                                                              {"lane", "PolySensor"},
                                                              {"launcher", "PlungerLauncher"},
                                                              {"saver", "BallSaver"},
                                                              {"slow", "SlowBox"}};
  std::vector<std::string> lines = {"floor.RestitutionCoefficient = 0.2",
                                    "walls.RestitutionCoefficient = 0.5",
                                    "physics.Plastic = floor",
                                    "physics.Rubber = walls",
                                    "house.Geometry = \"ball_house\"",
                                    "lane.Geometry = \"lane\"",
                                    "launcher.ballHouse = house",
                                    "saver.defaultTime = 10.0",
                                    "slow.angular_v2 = 0.05",
                                    "slow.angular_v0 = 0.5"};
  for (std::int32_t i = 0; i < balls; ++i) {
    const std::string name = "ball" + std::to_string(i);
    objects.emplace_back(name, "Ball");
    lines.push_back(name + ".Geometry = \"ball.jym\"");
    lines.push_back(name + ".defaultSlow = slow");
  }
  objects.insert(
      objects.end(),
      {{"belt", "RawVelocityController"}, {"blast", "Explosion"}, {"pendulum", "PendulumBallConstraint"}});
  lines.insert(lines.end(),
               {"belt.geometry = \"belt\"", "belt.maxVelocity = 2.0", "blast.Geometry = \"bumper\"",
                "blast.Radius = 0.2", "blast.Power = 10.0", "pendulum.geometry = \"pendulum_centre\"",
                "pendulum.minLength = 0.05", "pendulum.maxLength = 0.08"});
  if (!playfield) return skeleton(objects, lines);

  // The playfield the player meets: flippers on the controller, the
  // kickers of one table mode, the stuck-ball barrier and the camera.
  objects.insert(objects.end(), {{"rubber", "MaterialPhysicsDescriptor"},
                                 {"left", "Arm"},
                                 {"right", "Arm"},
                                 {"input", "VXControllerInterface"},
                                 {"flipLimit", "FloatNumber"},
                                 {"play", "ResourceOwner"},
                                 {"sling_l", "SlingShot"},
                                 {"sling_r", "SlingShot"},
                                 {"bumper1", "Bumper"},
                                 {"bumper2", "Bumper"},
                                 {"sling_li", "SlingShotInterface"},
                                 {"sling_ri", "SlingShotInterface"},
                                 {"bumper1i", "BumperInterface"},
                                 {"bumper2i", "BumperInterface"},
                                 {"stick", "StickBarrier"},
                                 {"cm", "CameraManagerNG"},
                                 {"players", "ConstINT"},
                                 {"drain", "PolySensor"},
                                 {"plunger", "BallMoverNG"},
                                 {"toHouse", "ConstINT"},
                                 {"hidden", "ReplicatorINT"},
                                 {"served", "IntNumber"},
                                 {"relaunch", "ReplicatorVOID"},
                                 {"toShoot", "ConstINT"},
                                 {"slingHitL", "ReplicatorVOID"},
                                 {"slingHitR", "ReplicatorVOID"},
                                 {"bumperHit1", "ReplicatorVOID"},
                                 {"bumperHit2", "ReplicatorVOID"},
                                 {"laneLeft", "ReplicatorVOID"}});
  lines.insert(
      lines.end(),
      {"rubber.RestitutionCoefficient = 0.9", "physics.Arms = rubber", "left.geometry = \"flipper_left\"",
       "right.geometry = \"flipper_right\"",
       // A flipper rises at a pressure above its limit (the player's arm
       // sensitivity replaces it once the table shows).
       "flipLimit.Number = 0.1", "input.pressureLimit = flipLimit", "input.originalProcessEnabled = True",
       "input.processEnabled = True",
       // The input is the table's launcher too: a touch screen shows a
       // plunger that pulls it (where table.cfg's record puts it).
       "input.LauncherMode = \"Right\"", "input.connect(\"leftJustPressed\", left, \"PowerOn\")",
       "input.connect(\"leftJustReleased\", left, \"PowerOff\")",
       "input.connect(\"rightJustPressed\", right, \"PowerOn\")",
       "input.connect(\"rightJustReleased\", right, \"PowerOff\")",
       "input.connect(\"launchJustPressed\", launcher, \"launchManual\")",
       "sling_l.geometry1 = \"sling_left_1\"", "sling_l.geometry2 = \"sling_left_2\"",
       "sling_l.Animation = \"sling_left\"", "sling_l.Clipname = \"kick\"",
       "sling_r.geometry1 = \"sling_right_1\"", "sling_r.geometry2 = \"sling_right_2\"",
       "sling_r.Animation = \"sling_right\"", "sling_r.Clipname = \"kick\"", "bumper1.geometry = \"bumper\"",
       "bumper1.Animation = \"bumper\"", "bumper1.Clipname = \"kick\"", "bumper2.geometry = \"bumper_2\"",
       "bumper2.Animation = \"bumper_2\"", "bumper2.Clipname = \"kick\"", "sling_li.Owner = play",
       "sling_li.Resource = sling_l", "sling_ri.Owner = play", "sling_ri.Resource = sling_r",
       "bumper1i.Owner = play", "bumper1i.Resource = bumper1", "bumper2i.Owner = play",
       "bumper2i.Resource = bumper2",
       // A kicker's hit reaches its knock, its lamp and the score, in that
       // order, through its replicator's outputs 1, 2 and 3.
       "sling_l.connect(\"hit\", slingHitL, \"input\")", "sling_r.connect(\"hit\", slingHitR, \"input\")",
       "bumper1.connect(\"hit\", bumperHit1, \"input\")", "bumper2.connect(\"hit\", bumperHit2, \"input\")",
       // A ball leaving the lane starts the launch show, then the spinner's
       // mode.
       "lane.connect(\"leaved\", laneLeft, \"input\")",
       // The table starts a one-player game at once (a
       // hot-seat table counts its own players); the
       // script's ball, end-of-ball and game-over
       // sequences end as soon as they begin.
       "players.Const = 1", "bm.connect(\"StartStartGameGame\", gameStarts, \"input\")",
       "gameStarts.connect(\"Signal1\", players, \"get\")", "players.connect(\"number\", bm, \"startGame\")",
       "drain.Geometry = \"drain\"", "drain.connect(\"enteredList\", bm, \"ballout\")",
       // A drained ball lies in the drain until the next ball takes it, and
       // for good after the game's end: it rests there by right, and the
       // stuck-ball barrier must not free it and have it served again.
       "drainFloor.Geometry = \"drain_floor\"", "stick.LegalSensor_1 = drainFloor",
       "bm.connect(\"startBallOutGame\", ballOuts, \"input\")",
       "ballOuts.connect(\"Signal1\", bm, \"balloutFinished\")",
       "bm.connect(\"prepareGameOver\", bm, \"gameOverPrepared\")",
       // The plunger: each player's ball waits in the ball house, a launch
       // shoots it up the lane, and the ball passing the lane sensor ends
       // the launch. A ball the saver saves, or the stuck-ball barrier
       // frees, is shot again at once: the ball the ball manager hid last,
       // which it hides just before it asks. (A signal has one
       // connection: each goes through its own constant or replicator.)
       // The saver gives a ball back only when it drains within 2 s of its
       // launch, so a saved ball shot again cannot keep it armed for ever.
       "saver.defaultTime = 2.0", "house.processEnabled = True", "lane.processEnabled = True",
       "drain.processEnabled = True", "plunger.Geometry = \"mover_lane\"", "plunger.launchPower = 3.0",
       "toHouse.Const = 0", "served.Number = 0", "toShoot.Const = 0",
       "bm.connect(\"playerSelected\", toHouse, \"get\")", "toHouse.connect(\"number\", plunger, \"move\")",
       "launcher.connect(\"prepareBall\", toShoot, \"get\")",
       "toShoot.connect(\"number\", plunger, \"launch\")",
       "lane.connect(\"entered\", launcher, \"ballLaunched\")", "bm.connect(\"hideBall\", hidden, \"input\")",
       "hidden.connect(\"Signal1\", served, \"set\")",
       // Every ball the ball manager hides (all of them at each reset) takes
       // the slow box, spin damping included: a ball rolling slowly along
       // a wall's foot comes to rest.
       "hidden.connect(\"Signal3\", slow, \"setup\")", "bm.connect(\"autoLaunchNeed\", relaunch, \"input\")",
       "launcher.connect(\"autoLaunchNeed\", relaunch, \"input\")",
       "relaunch.connect(\"Signal2\", served, \"get\")", "served.connect(\"number\", plunger, \"launch\")"});
  addCameraScript(objects, lines);
  addLaunchShowScript(objects, lines);
  addScoreDisplayScript(objects, lines);
  addModesAndGadgetScript(objects, lines);
  addSystemScript(objects, lines);
  addMultiballDrainScript(objects, lines, balls);
  addLampScript(objects, lines);
  addScoringScript(objects, lines);
  addOperatorMenuScript(objects, lines);
  addGuideScript(objects, lines);
  // Last, so that every other object keeps its place.
  objects.emplace_back("drainFloor", "PolySensor");
  return skeleton(objects, lines);
}

namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
               std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(path.parent_path(), code);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

std::string guideTexts() {
  std::string texts = "<UTF-8> The demo table's how-to-play pages\n";
  std::int32_t chapter = 1;
  for (const GuidePage& page : guidePages) {
    char key[32];
    std::snprintf(key, sizeof key, "HTP_TABLE_%02d", static_cast<int>(chapter++));
    texts += "[" + std::string(key) + "_HEAD]{" + page.heading + "}\n";
    texts += "[" + std::string(key) + "_1]{" + page.text + "}\n";
  }
  return texts;
}

JyTool::DotMatrixMovieArt launchMovie() {
  JyTool::DotMatrixMovieArt movie;
  for (std::int32_t n = 0; n < launchFrames; ++n) {
    JyTool::DotMatrixPicture& frame = movie.frames.emplace_back();
    frame.width = 128;
    frame.height = 32;
    frame.dots.assign(128 * 32, 0);
    for (std::int32_t y = 4; y < 16; ++y) {
      for (std::int32_t x = 0; x < 8 * (n + 1); ++x) frame.dots[static_cast<std::size_t>(y * 128 + x)] = 2;
    }
  }
  return movie;
}

JyTool::DotMatrixFontArt subtitleFont() {
  static const char* const art =
      "glyph 33 6\n"
      "|  #  |\n|  #  |\n|  #  |\n|  #  |\n|  #  |\n|     |\n|  #  |\n"
      "glyph 'G' 6\n"
      "| ### |\n|#   #|\n|#    |\n|# ###|\n|#   #|\n|#   #|\n| ### |\n"
      "glyph 'O' 6\n"
      "| ### |\n|#   #|\n|#   #|\n|#   #|\n|#   #|\n|#   #|\n| ### |\n";
  JyTool::DotMatrixFontArt font;
  std::string error;
  if (!JyTool::parseFontArt(art, font, error)) throw std::runtime_error(error);
  return font;
}

JyTool::DotMatrixFontArt lineFont() { return JyTool::font5x7(); }

JyTool::DotMatrixFontArt scoreFont() {
  JyTool::DotMatrixFontArt font = JyTool::font5x7();
  for (JyTool::DotMatrixGlyphArt& glyph : font.glyphs) {
    const JyTool::DotMatrixPicture small = glyph.picture;
    // The marks between digits take no more room than their dots.
    std::int32_t first = 0;
    std::int32_t last = small.width - 1;
    if (glyph.code == ',' || glyph.code == '.') {
      const auto lit = [&small](std::int32_t x) {
        for (std::int32_t y = 0; y < small.height; ++y) {
          if (small.at(x, y) != 3) return true;
        }
        return false;
      };
      while (first < last && !lit(first)) ++first;
      while (last > first && !lit(last)) --last;
      glyph.advance = static_cast<std::uint16_t>(2 * (last - first + 1));
    } else {
      glyph.advance = static_cast<std::uint16_t>(2 * glyph.advance);
    }
    JyTool::DotMatrixPicture& big = glyph.picture;
    big.width = 2 * (last - first + 1);
    big.height = 2 * small.height;
    big.dots.resize(static_cast<std::size_t>(big.width * big.height));
    for (std::int32_t y = 0; y < big.height; ++y) {
      for (std::int32_t x = 0; x < big.width; ++x)
        big.dots[static_cast<std::size_t>(y * big.width + x)] = small.at(first + x / 2, y / 2);
    }
  }
  return font;
}

std::vector<ContentFile> scoreDisplayFiles() {
  static const std::string texts =
      "<UTF-8> The demo table's texts\n"
      "[BALL]{BALL}\n"
      "[pLayer]{PLAYER}\n";
  return {{"dotmatrix/line.dmf", JyTool::encodeFont(lineFont())},
          {"dotmatrix/score.dmf", JyTool::encodeFont(scoreFont())},
          {"table_txt_eng.lst", std::vector<std::uint8_t>(texts.begin(), texts.end())}};
}

std::vector<ContentFile> kickerClipFiles() {
  std::vector<ContentFile> files;
  struct Kick {
    const char* file;
    const char* node;
    int axis;
    float push;
  };
  for (const Kick& k :
       {Kick{"sling_left", "sling_left_band", 0, 0.004f}, Kick{"sling_right", "sling_right_band", 0, -0.004f},
        Kick{"bumper", "bumper_cap", 1, -0.007f}, Kick{"bumper_2", "bumper_2_cap", 1, -0.007f}})
    files.push_back(
        {std::string("gfx/") + k.file + ".jya", JyaWriter::write(kickerAnimation(k.node, k.axis, k.push))});
  return files;
}

std::vector<ContentFile> lookFiles() {
  // Painted once: every test table carries it. Mip-mapped, uncompressed:
  // a software rasteriser decodes compressed blocks at every sample, which
  // costs more frame time than the smaller file saves.
  static const std::vector<std::uint8_t> art =
      JyTool::netpbmToJyt(playfieldArt(), {true, JyTool::JytOptions::none});
  return {{std::string("gfx/") + playfieldTextureFile, art}};
}

std::vector<ContentFile> launchShowFiles() {
  JyTool::SignalSpec ambience;
  ambience.waveform = JyTool::Waveform::noise;
  ambience.amplitude = 1500.0;
  ambience.seed = 7;
  JyTool::SignalSpec hit;
  hit.waveform = JyTool::Waveform::square;
  hit.frequency = 180.0;
  hit.frames = 3528;  // 80 ms
  hit.amplitude = 8000.0;
  JyTool::SignalSpec voice;
  voice.waveform = JyTool::Waveform::sweep;
  voice.frequency = 300.0;
  voice.endFrequency = 900.0;
  voice.frames = 22050;
  voice.amplitude = 12000.0;
  return {{"sfx/amb_LOOP.wav", JyTool::encodeWav(JyTool::makeSignal(ambience))},
          {"sfx/hit.wav", JyTool::encodeWav(JyTool::makeSignal(hit))},
          {"sfx/voice_go.wav", JyTool::encodeWav(JyTool::makeSignal(voice))},
          {"dotmatrix/launch.dmm", JyTool::encodeMovie(launchMovie())},
          {"dotmatrix/subtitle.dmf", JyTool::encodeFont(subtitleFont())}};
}

bool writeTableFolder(const std::string& folder, const std::string& cfg,
                      const std::vector<std::uint8_t>& playfieldTexture, std::string& error) {
  const std::filesystem::path table(folder);
  const std::filesystem::path gfx = table / "gfx";
  const std::string script = gameScript(1, true);
  const std::string guide = guideTexts();
  for (const ContentFile& file : kickerClipFiles()) {
    if (!writeFile(table / file.path, file.bytes, error)) return false;
  }
  for (const ContentFile& file : launchShowFiles()) {
    if (!writeFile(table / file.path, file.bytes, error)) return false;
  }
  for (const ContentFile& file : scoreDisplayFiles()) {
    if (!writeFile(table / file.path, file.bytes, error)) return false;
  }
  for (const auto& [name, bytes] : gadgetFrames()) {
    if (!writeFile(gfx / name, bytes, error)) return false;
  }
  return writeFile(gfx / playfieldTextureFile, playfieldTexture, error) &&
         writeFile(gfx / "table.jym", JyTool::writeModel(tableModel()), error) &&
         writeFile(gfx / "ball.jym", JyTool::writeModel(ballModel()), error) &&
         writeFile(gfx / "score.jym", JyTool::writeModel(scoreModel()), error) &&
         writeFile(gfx / "trophy.jym", JyTool::writeModel(trophyModel(2, 1)), error) &&
         writeFile(gfx / "trophy.jya", JyaWriter::write(trophyAnimation()), error) &&
         writeFile(gfx / "toy.jya", JyaWriter::write(toyAnimation("flipper_left")), error) &&
         writeFile(gfx / "droptarget.jya", JyaWriter::write(dropTargetAnimation()), error) &&
         writeFile(gfx / "toy_positions.jya", JyaWriter::write(toyPositionsAnimation()), error) &&
         writeFile(gfx / "spring.jya", JyaWriter::write(springAnimation()), error) &&
         writeFile(gfx / "challenge_arrow.jym", JyTool::writeModel(challengeArrowModel()), error) &&
         writeFile(gfx / "challenge_arrow_loop.jya", JyaWriter::write(challengeArrowLoop()), error) &&
         writeFile(gfx / "challenge_arrow_progress.jya", JyaWriter::write(challengeArrowProgress()), error) &&
         writeFile(gfx / "t0.jyt",
                   JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, {200, 160, 40, 255}), error) &&
         writeFile(table / "meta" / "table.cfg", std::vector<std::uint8_t>(cfg.begin(), cfg.end()), error) &&
         // The trophy screen's pictures of the two achievements, by slot.
         writeFile(table / "meta" / "achievement_00.jyt",
                   JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, {230, 180, 30, 255}), error) &&
         writeFile(table / "meta" / "achievement_01.jyt",
                   JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, {190, 190, 200, 255}), error) &&
         writeFile(table / "HTP_eng.lst", std::vector<std::uint8_t>(guide.begin(), guide.end()), error) &&
         // The menu skin: the tablet backdrop in the table's colours.
         writeFile(table / "meta" / "skin2" / "tablet_backdrop.jyt",
                   JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, {48, 112, 200, 255}), error) &&
         writeFile(table / "game" / "VX" / "skeleton_00.py",
                   std::vector<std::uint8_t>(script.begin(), script.end()), error);
}

bool writeDemoTable(const std::string& folder, std::string& error) {
  const std::filesystem::path root(folder);
  const std::filesystem::path night = root / kNightSkinFolder;
  return writeTableFolder((root / "table").string(), tableCfg(63), lookFiles().front().bytes, error) &&
         writeVariantTable((root / kClassicSkinFolder).string(),
                           demoSkin(kClassicSkinContextId, kClassicSkinColor1, kClassicSkinColor2), error) &&
         writeVariantTable(night.string(), nightSkin(), error) &&
         // The night skin's menus: its own backdrop and accent pattern.
         writeFile(night / "meta" / "skin2" / "tablet_backdrop.jyt",
                   JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, {64, 32, 128, 255}), error) &&
         writeFile(night / "meta" / "skin2" / "gui_skin_pattern.jyt",
                   JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, {32, 192, 160, 255}), error);
}

}  // namespace DemoTable
