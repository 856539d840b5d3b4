#include "tools/guipack/GuiTutorialKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "jy/render/Texture.h"
#include "tools/demotable/Canvas.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jym/MeshBuilders.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

constexpr float kCameraAt = 10.0f;
constexpr float kBackgroundDepth = -5.0f;
// Seen from the cameras, the background lies this much farther than the
// anchors' plane: it is drawn as much larger to fill the same screen.
constexpr float kBackgroundScale = (kCameraAt - kBackgroundDepth) / kCameraAt;
// How much longer than a 9:16 screen the background reaches, so that a
// longer screen shows no edge of it.
constexpr float kBackgroundReach = 1.25f;
constexpr float kMarkerSize = 0.8f;
// A little in front of the anchors' plane, so that they stand where the
// anchors put them.
constexpr float kMarkerDepth = -0.2f;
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

// A marker beside its control points at it with an arrow; one on its
// control (no offset) rings it.
struct Marker {
  const char* control;
  const char* name;
  const char* anchor;
  float across;
  float up;
  bool pointsAtAnchor() const { return across != 0.0f || up != 0.0f; }
};
constexpr Marker kMarkers[] = {
    {"plunger", "marker_plunger", "DummyPlunger", -0.5f, 0.7f},
    {"flippers", "marker_flipper_left", "DummyLeftFlipper", 0.7f, 0.7f},
    {"flippers", "marker_flipper_right", "DummyRightFlipper", -0.7f, 0.7f},
    {"nudge", "marker_nudge", "DummyCenterNudge", 0.0f, -0.6f},
    {"nudge", "marker_nudge_p", "DummyCenterNudgeP", 0.0f, -0.6f},
    {"launch", "marker_launch", "DummyLaunch", 0.0f, 0.0f},
    // The HUD's icons sit along the screen's top edge: pointed at from
    // below, where the whole arrow shows.
    {"camera", "marker_camera", "DummyCamera", 0.0f, -0.65f},
    {"pause", "marker_pause", "DummyPause", 0.0f, -0.65f},
};
constexpr const char* kControls[] = {"plunger", "flippers", "nudge", "launch", "camera", "pause"};

// A perspective camera showing halfAcross x halfUp each way at the anchors'
// plane: the tutorial reads its field of view to learn how many of the
// anchors' pixels the display's are, whatever the display's size.
JyTool::Node camera(const char* name, float halfAcross, float halfUp) {
  JyTool::Node node =
      JyTool::Node::of(JyTool::typePerspectiveCamera,
                       {2.0f * std::atan(halfAcross / kCameraAt), halfAcross / halfUp, 1.0f, 100.0f});
  // Looking along -x, up +y: its right is the screen frame's -z.
  const float rows[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, kCameraAt, 0, 0, 1};
  for (int i = 0; i < 16; ++i) node.local[static_cast<std::size_t>(i)] = rows[i];
  node.name = name;
  return node;
}

constexpr const char* kRingTexture = "gui_tutorial_marker.jyt";
constexpr const char* kArrowTexture = "gui_tutorial_arrow.jyt";

// Turns a quad in its plane so that its picture's downward direction
// points along (across, up).
void turnDownTowards(JyTool::MeshGeometry& quad, float across, float up) {
  const float length = std::sqrt(across * across + up * up);
  const float sine = across / length, cosine = -up / length;
  for (JyTool::MeshVertex& v : quad.vertices) {
    const float x = v.position[0], z = v.position[2];
    v.position[0] = x * cosine - z * sine;
    v.position[2] = x * sine + z * cosine;
  }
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
  // The backgrounds: their origin at the bottom edge's middle (where the
  // tutorial places the landscape one), centred on the screen.
  const float far = kBackgroundScale * kBackgroundReach;
  JyTool::Node& bg = JyTool::addChild(
      m.root,
      JyTool::Node::mesh(
          addMesh(uprightQuad(kTutorialLongSide * far, kTutorialShortSide * far, shortHalf * (1.0f - far)),
                  blendMaterial("tutorial_bg", "tutorial.jyt", "tutorial_plunger.jyt"))),
      "BG");
  bg.local = screenFrame(kBackgroundDepth, -shortHalf, 0.0f);
  JyTool::Node& bgp = JyTool::addChild(
      m.root,
      JyTool::Node::mesh(addMesh(uprightQuad(kTutorialShortSide * kBackgroundScale, kTutorialLongSide * far,
                                             longHalf * (1.0f - far)),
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
      JyTool::MeshGeometry quad = uprightQuad(kMarkerSize, kMarkerSize, -kMarkerSize / 2.0f);
      if (marker.pointsAtAnchor()) turnDownTowards(quad, -marker.across, -marker.up);
      const std::uint32_t mesh =
          addMesh(quad, JyTool::guiEffectMaterial(std::string(marker.name) + "_ring",
                                                  marker.pointsAtAnchor() ? kArrowTexture : kRingTexture));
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
    // Hidden at the clips' start, where every animation rests until its
    // control's turn: only the control the box speaks of is marked.
    a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, marker.name, kVisibility,
                                              JyaWriter::linearFloat({{0, 0}, {1, 1}, {39.5f, 1}, {40, 0}})));
    const float up = marker.up;
    a.nodes.push_back(JyaWriter::Node::byName(
        JyaWriter::categorySpace, marker.name, kUp,
        JyaWriter::linearFloat({{0, up - 0.3f}, {10, up}, {20, up + 0.15f}, {30, up}, {40, up - 0.3f}})));
  }
  return a;
}

using DemoTable::Canvas;
using DemoTable::Colour;
using DemoTable::Point;

// A table seen from above in the box [left, right] x [top, bottom] of the
// canvas (its units): the cabinet's rails, the playfield, three bumpers,
// the slingshots and flippers over the inlanes at the bottom and, lit or
// not, the plunger lane on the right.
void paintTable(Canvas& canvas, float left, float top, float right, float bottom, bool plungerLit) {
  const float w = right - left, h = bottom - top;
  const auto at = [&](float x, float y) { return Point{left + x * w, top + y * h}; };
  canvas.roundedRectangle(at(0.0f, 0.0f), at(1.0f, 1.0f), 0.06f * w, [](float t) {
    return DemoTable::rgb(static_cast<int>(34 - 14 * t), static_cast<int>(30 - 12 * t),
                          static_cast<int>(48 - 16 * t));
  });
  canvas.roundedRectangle(at(0.05f, 0.03f), at(0.84f, 1.0f), 0.05f * w, [](float t) {
    return DemoTable::rgb(static_cast<int>(40 + 10 * t), static_cast<int>(78 - 30 * t),
                          static_cast<int>(150 - 50 * t));
  });
  canvas.roundedFrame(at(0.05f, 0.03f), at(0.84f, 1.0f), 0.05f * w, 0.012f * w,
                      DemoTable::rgb(150, 180, 240, 0.8f));
  for (const Point& bumper : {at(0.3f, 0.28f), at(0.6f, 0.28f), at(0.45f, 0.4f)}) {
    canvas.glow(bumper, 0.13f * w, DemoTable::rgb(255, 200, 80, 0.45f));
    canvas.disc(bumper, 0.07f * w, DemoTable::rgb(210, 60, 60));
    canvas.ring(bumper, 0.05f * w, 0.075f * w, DemoTable::rgb(250, 240, 220));
  }
  // Slingshots above the flippers, the inlanes' guides down to them.
  canvas.polygon({at(0.12f, 0.66f), at(0.12f, 0.76f), at(0.24f, 0.8f)}, DemoTable::rgb(230, 230, 240));
  canvas.polygon({at(0.77f, 0.66f), at(0.77f, 0.76f), at(0.65f, 0.8f)}, DemoTable::rgb(230, 230, 240));
  canvas.polyline({at(0.08f, 0.6f), at(0.08f, 0.8f), at(0.3f, 0.88f)}, 0.012f * w,
                  DemoTable::rgb(180, 190, 210));
  canvas.polyline({at(0.81f, 0.6f), at(0.81f, 0.8f), at(0.59f, 0.88f)}, 0.012f * w,
                  DemoTable::rgb(180, 190, 210));
  canvas.line(at(0.3f, 0.88f), at(0.41f, 0.92f), 0.035f * w, DemoTable::rgb(245, 245, 250));
  canvas.line(at(0.59f, 0.88f), at(0.48f, 0.92f), 0.035f * w, DemoTable::rgb(245, 245, 250));
  // The plunger lane and its spring.
  const Colour lane = plungerLit ? DemoTable::rgb(240, 190, 40) : DemoTable::rgb(60, 62, 76);
  if (plungerLit) canvas.glow(at(0.92f, 0.75f), 0.3f * w, DemoTable::rgb(255, 210, 60, 0.6f));
  canvas.roundedRectangle(at(0.87f, 0.2f), at(0.97f, 1.0f), 0.03f * w, [=](float t) {
    return Colour{lane.r * (1.0f - 0.3f * t), lane.g * (1.0f - 0.3f * t), lane.b * (1.0f - 0.3f * t), 1.0f};
  });
  canvas.rectangle(at(0.885f, 0.9f), at(0.955f, 0.98f), DemoTable::rgb(200, 200, 210));
}

// The whole background: the room dark around the table.
std::vector<std::uint8_t> backgroundPicture(bool portrait, bool plungerLit) {
  const float spanX = portrait ? kTutorialShortSide * kBackgroundScale
                               : kTutorialLongSide * kBackgroundScale * kBackgroundReach;
  const float spanY =
      (portrait ? kTutorialLongSide : kTutorialShortSide) * kBackgroundScale * kBackgroundReach;
  const int pixelsX = portrait ? 160 : 320;
  const int pixelsY = static_cast<int>(static_cast<float>(pixelsX) * spanY / spanX);
  Canvas canvas(pixelsX, pixelsY, spanX, spanY);
  canvas.verticalGradient(DemoTable::rgb(16, 18, 34), DemoTable::rgb(6, 7, 16));
  // The table stands upright in the screen's middle, its flippers just
  // above the screen's bottom edge, where the tutorial's arrows point.
  const float screenHeight = (portrait ? kTutorialLongSide : kTutorialShortSide) * kBackgroundScale;
  const float screenTop = (spanY - screenHeight) / 2.0f;
  const float tableHeight = screenHeight * 0.98f;
  const float tableWidth = std::min(tableHeight * 0.52f, kTutorialShortSide * kBackgroundScale * 0.94f);
  paintTable(canvas, spanX / 2.0f - tableWidth / 2.0f, screenTop + screenHeight * 0.03f,
             spanX / 2.0f + tableWidth / 2.0f, screenTop + screenHeight * 0.03f + tableHeight, plungerLit);
  return JyTool::mippedPlaneJyt(canvas.width(), canvas.height(), canvas.rgba());
}

// The markers: a glowing yellow ring round a control, and a glowing arrow
// pointing down at one.
std::vector<std::uint8_t> markerPicture(bool arrow) {
  Canvas canvas = Canvas::clear(64, 64, 1.0f, 1.0f);
  const Colour glow = DemoTable::rgb(255, 220, 60, 0.55f);
  const Colour bright = DemoTable::rgb(255, 226, 70);
  const Colour rim = DemoTable::rgb(120, 70, 10);
  if (arrow) {
    canvas.glow({0.5f, 0.55f}, 0.48f, glow);
    const std::vector<Point> shape = {{0.38f, 0.08f}, {0.62f, 0.08f}, {0.62f, 0.5f}, {0.85f, 0.5f},
                                      {0.5f, 0.93f},  {0.15f, 0.5f},  {0.38f, 0.5f}};
    canvas.polyline({shape[0], shape[1], shape[2], shape[3], shape[4], shape[5], shape[6], shape[0]}, 0.06f,
                    rim);
    canvas.polygon(shape, bright);
    canvas.polygon({{0.44f, 0.12f}, {0.5f, 0.12f}, {0.5f, 0.55f}, {0.44f, 0.55f}},
                   DemoTable::rgb(255, 250, 200));
  } else {
    canvas.glow({0.5f, 0.5f}, 0.5f, glow);
    canvas.ring({0.5f, 0.5f}, 0.3f, 0.42f, rim);
    canvas.ring({0.5f, 0.5f}, 0.32f, 0.4f, bright);
    canvas.ring({0.5f, 0.5f}, 0.35f, 0.37f, DemoTable::rgb(255, 250, 200));
  }
  return JyTool::mippedPlaneJyt(canvas.width(), canvas.height(), canvas.rgba());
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
  files.push_back({"tutorial.jyt", backgroundPicture(false, false)});
  files.push_back({"tutorial_plunger.jyt", backgroundPicture(false, true)});
  files.push_back({"tutorial_p.jyt", backgroundPicture(true, false)});
  files.push_back({"tutorial_plunger_p.jyt", backgroundPicture(true, true)});
  files.push_back({kRingTexture, markerPicture(false)});
  files.push_back({kArrowTexture, markerPicture(true)});
}

}  // namespace GuiPack
