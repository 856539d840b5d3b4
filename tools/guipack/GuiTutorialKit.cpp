#include "tools/guipack/GuiTutorialKit.h"

#include <array>
#include <cstdint>
#include <string>

#include "jy/render/Texture.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jym/MeshBuilders.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

constexpr float kCameraAt = 10.0f;
constexpr float kBackgroundDepth = -5.0f;
constexpr float kMarkerSize = 0.8f;
constexpr float kMarkerDepth = -1.0f;
constexpr std::int32_t kBlendSourceIndex = 2;

// Rows of the screen frame: x across, y away from the viewer, z up.
JyTool::Matrix screenFrame(float depth, float up, float across) {
  JyTool::Matrix m = JyTool::identityMatrix;
  const float rows[16] = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, depth, up, across, 1};
  for (int i = 0; i < 16; ++i) m[static_cast<std::size_t>(i)] = rows[i];
  return m;
}

// A width x height quad in the node's x-z plane facing -y, from z = bottom.
JyTool::MeshGeometry uprightQuad(float width, float height, float bottom) {
  JyTool::MeshGeometry g = guiPlane(width, height);
  for (JyTool::MeshVertex& v : g.vertices) {
    v.position = {v.position[0], 0.0f, v.position[1] + bottom + height / 2.0f};
    v.normal = {0.0f, -1.0f, 0.0f};
  }
  return g;
}

JyTool::EffectMaterialRecord blendMaterial(const std::string& name, const std::string& a,
                                           const std::string& b) {
  JyTool::EffectMaterialRecord r;
  r.name = name;
  JyTool::EffectTechnique& technique = r.techniques.emplace_back();
  technique.name = "Blend";
  technique.flags = 2;
  technique.passes.push_back({"P0", 0, 0, 0});
  r.techniqueIndex = 0;
  r.renderPriority = 0;
  r.parameters = {
      JyTool::EffectParameter::floats("color", {1.0f, 1.0f, 1.0f}),
      JyTool::EffectParameter::floats("alpha", {1.0f}),
      JyTool::EffectParameter::textureFile("textureB", b),
      JyTool::EffectParameter::textureFile("textureC", a),
      JyTool::EffectParameter::textureFile("textureSampler", a),
      JyTool::EffectParameter::floats("weightA", {1.0f}),
      JyTool::EffectParameter::floats("weightB", {0.0f}),
      JyTool::EffectParameter::floats("weightC", {0.0f}),
  };
  r.effectSourceIndex = kBlendSourceIndex;
  return r;
}

struct Marker {
  const char* control;
  const char* name;
  const char* anchor;
  float across;
  float up;
};
constexpr Marker kMarkers[] = {
    {"plunger", "marker_plunger", "DummyPlunger", -0.5f, 0.7f},
    {"flippers", "marker_flipper_left", "DummyLeftFlipper", 0.7f, 0.7f},
    {"flippers", "marker_flipper_right", "DummyRightFlipper", -0.7f, 0.7f},
    {"nudge", "marker_nudge", "DummyCenterNudge", 0.0f, -0.6f},
    {"nudge", "marker_nudge_p", "DummyCenterNudgeP", 0.0f, -0.6f},
    {"launch", "marker_launch", "DummyLaunch", 0.0f, 0.0f},
    {"camera", "marker_camera", "DummyCamera", 0.0f, 0.0f},
    {"pause", "marker_pause", "DummyPause", 0.0f, 0.0f},
};
constexpr const char* kControls[] = {"plunger", "flippers", "nudge", "launch", "camera", "pause"};

JyTool::Node camera(const char* name, float halfAcross, float halfUp) {
  JyTool::Node node =
      JyTool::Node::of(JyTool::typeOrthoCamera, {-halfAcross, halfAcross, -halfUp, halfUp, 1.0f, 100.0f});
  // Looking along -x, up +y: its right is the screen frame's -z.
  const float rows[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, kCameraAt, 0, 0, 1};
  for (int i = 0; i < 16; ++i) node.local[static_cast<std::size_t>(i)] = rows[i];
  node.name = name;
  return node;
}

JyTool::ModelFile tutorialModel() {
  JyTool::ModelFile m;
  m.root.name = "tutorial";
  const float shortHalf = kTutorialShortSide / 2.0f;
  const float longHalf = kTutorialLongSide / 2.0f;
  m.root.children.push_back(camera("Cam_Landscape", longHalf, shortHalf));
  m.root.children.push_back(camera("Cam_Portrait", shortHalf, longHalf));

  std::vector<JyTool::StaticMesh> meshes;
  const auto addMesh = [&](const JyTool::MeshGeometry& geometry, JyTool::EffectMaterialRecord material) {
    const auto index = static_cast<std::uint32_t>(meshes.size());
    m.materials.push_back(JyTool::writeEffectMaterial(material));
    meshes.push_back(JyTool::staticMesh(geometry, static_cast<std::int32_t>(index)));
    return index;
  };
  // The backgrounds: their origin at the bottom edge's middle.
  JyTool::Node& bg = JyTool::addChild(
      m.root,
      JyTool::Node::mesh(addMesh(uprightQuad(kTutorialLongSide, kTutorialShortSide, 0.0f),
                                 blendMaterial("tutorial_bg", "tutorial.jyt", "tutorial_plunger.jyt"))),
      "BG");
  bg.local = screenFrame(kBackgroundDepth, -shortHalf, 0.0f);
  JyTool::Node& bgp = JyTool::addChild(
      m.root,
      JyTool::Node::mesh(addMesh(uprightQuad(kTutorialShortSide, kTutorialLongSide, 0.0f),
                                 blendMaterial("tutorial_bgp", "tutorial_p.jyt", "tutorial_plunger_p.jyt"))),
      "BGP");
  bgp.local = screenFrame(kBackgroundDepth, -longHalf, 0.0f);

  for (const char* anchor : kTutorialAnchors) {
    JyTool::Node& node = JyTool::addChild(m.root, JyTool::Node{}, anchor);
    node.local = screenFrame(0.0f, 0.0f, 0.0f);
    for (const Marker& marker : kMarkers) {
      if (std::string(marker.anchor) != anchor) continue;
      JyTool::Node holder;
      // Hidden until its animation's "in".
      holder.flags = 1;
      holder.local = JyTool::translation(marker.across, kMarkerDepth, marker.up);
      const std::uint32_t mesh =
          addMesh(uprightQuad(kMarkerSize, kMarkerSize, -kMarkerSize / 2.0f),
                  JyTool::guiEffectMaterial(std::string(marker.name) + "_ring", "gui_tutorial_marker.jyt"));
      JyTool::addChild(holder, JyTool::Node::mesh(mesh), std::string(marker.name) + "_quad");
      JyTool::addChild(node, std::move(holder), marker.name);
    }
  }
  m.components.push_back(JyTool::Component::staticMeshCollection(meshes));
  m.components.push_back(JyTool::shaderProgramCollection({JyTool::ShaderProgramEntry{}}));
  const std::string& gui = JyTool::guiEffectSource();
  const std::string& blend = tutorialBlendSource();
  m.components.push_back(JyTool::Component::rawCollection(
      {JyTool::Bytes{}, JyTool::Bytes(gui.begin(), gui.end()), JyTool::Bytes(blend.begin(), blend.end())}));
  return m;
}

JyaWriter::Animation controlAnimation(const char* control) {
  JyaWriter::Animation a;
  a.length = 40;
  a.rate = 30;
  a.clips.push_back({"in", 0, 10});
  a.clips.push_back({"loop", 10, 30});
  a.clips.push_back({"out", 30, 40});
  constexpr std::int32_t kVisibility = 16;
  constexpr std::int32_t kUp = 2;
  for (const Marker& marker : kMarkers) {
    if (std::string(marker.control) != control) continue;
    a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, marker.name, kVisibility,
                                              JyaWriter::linearFloat({{0, 1}, {39.5f, 1}, {40, 0}})));
    const float up = marker.up;
    a.nodes.push_back(JyaWriter::Node::byName(
        JyaWriter::categorySpace, marker.name, kUp,
        JyaWriter::linearFloat({{0, up - 0.3f}, {10, up}, {20, up + 0.15f}, {30, up}, {40, up - 0.3f}})));
  }
  return a;
}

void put(std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t x, std::int32_t y,
         std::array<std::uint8_t, 3> rgb) {
  const auto at = static_cast<std::size_t>((y * width + x) * 4);
  pixels[at] = rgb[0];
  pixels[at + 1] = rgb[1];
  pixels[at + 2] = rgb[2];
  pixels[at + 3] = 255;
}

// A table seen from above: the dark cabinet, the playfield, the flippers'
// inlanes at the bottom and, lit or not, the plunger lane on the right.
std::vector<std::uint8_t> backgroundPixels(std::int32_t width, std::int32_t height, bool plungerLit) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 0);
  const std::int32_t lane = width - width / 8;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::array<std::uint8_t, 3> rgb = {20, 24, 40};
      if (x >= width / 8 && x < lane - 1 && y >= height / 10) rgb = {40, 60, 110};
      if (x >= lane && y >= height / 4)
        rgb =
            plungerLit ? std::array<std::uint8_t, 3>{240, 200, 40} : std::array<std::uint8_t, 3>{60, 60, 70};
      put(pixels, width, x, y, rgb);
    }
  }
  return pixels;
}

std::vector<std::uint8_t> ringPixels() {
  constexpr std::int32_t kSize = 32;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize * kSize * 4), 0);
  for (std::int32_t y = 0; y < kSize; ++y) {
    for (std::int32_t x = 0; x < kSize; ++x) {
      const std::int32_t dx = 2 * x + 1 - kSize;
      const std::int32_t dy = 2 * y + 1 - kSize;
      const std::int32_t d2 = dx * dx + dy * dy;
      if (d2 <= 22 * 22 || d2 > 31 * 31) continue;
      put(pixels, kSize, x, y, {255, 230, 60});
    }
  }
  return pixels;
}

}  // namespace

const std::string& tutorialBlendSource() {
  static const std::string source = R"(precision mediump float;
uniform mat4 worldViewProjection;
uniform sampler2D textureSampler;
uniform sampler2D textureB;
uniform sampler2D textureC;
uniform vec3 color;
uniform float alpha;
uniform float weightA;
uniform float weightB;
uniform float weightC;
varying vec2 o_tex;

// JYBEGIN vsBlend
attribute vec4 pos;
attribute vec2 tex0;
void main() {
  o_tex = tex0;
  gl_Position = pos * worldViewProjection;
}
// JYEND

// JYBEGIN psBlend
void main() {
  vec4 texel = texture2D(textureSampler, o_tex) * weightA + texture2D(textureB, o_tex) * weightB +
               texture2D(textureC, o_tex) * weightC;
  gl_FragColor = vec4(texel.rgb * color, texel.a * alpha);
}
// JYEND

technique Blend { pass P0 { VertexShader = compile glsl vsBlend(); PixelShader = compile glsl psBlend(); JyCullFace = none; JyBlend = blend; } }
)";
  return source;
}

void addTutorialKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_tutorial.jym", JyTool::writeModel(tutorialModel())});
  for (const char* control : kControls)
    files.push_back(
        {std::string("gui_tutorial_") + control + ".jya", JyaWriter::write(controlAnimation(control))});
  const auto picture = [](std::int32_t w, std::int32_t h, bool lit) {
    return JyTool::encodePlaneJyt(w, h, Jy::PixelFormat::R8G8B8A8, 1, backgroundPixels(w, h, lit));
  };
  files.push_back({"tutorial.jyt", picture(64, 32, false)});
  files.push_back({"tutorial_plunger.jyt", picture(64, 32, true)});
  files.push_back({"tutorial_p.jyt", picture(32, 64, false)});
  files.push_back({"tutorial_plunger_p.jyt", picture(32, 64, true)});
  files.push_back({"gui_tutorial_marker.jyt",
                   JyTool::encodePlaneJyt(32, 32, Jy::PixelFormat::R8G8B8A8, 1, ringPixels())});
}

}  // namespace GuiPack
