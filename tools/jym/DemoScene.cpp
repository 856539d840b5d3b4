/*
 * Builds the demo scene as a ModelFile and writes it with its two textures. Small vector helpers
 * build frames whose rows are the axes and then the position; these place the light, the camera,
 * the sloped table and the meshes on it. Every material carries the same two techniques over one
 * embedded shader source, and the Materials and Meshes enums index the material list and the
 * static mesh list in the order demoModel builds them. writeDemo writes both textures before the
 * model.
 */
#include "tools/jym/DemoScene.h"

#include <cmath>
#include <cstdio>

#include "tools/jym/EffectMaterialWriter.h"
#include "tools/jym/MeshBuilders.h"
#include "tools/jyt/JytWriter.h"

namespace JyTool::Demo {

namespace {

using Vec3 = std::array<float, 3>;

// Divides each component by the length; every caller here passes a nonzero vector, so the result
// has length 1.
Vec3 normalised(Vec3 v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

Vec3 cross(Vec3 a, Vec3 b) {
  // Right-handed: cross({1,0,0}, {0,1,0}) is {0,0,1}.
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A frame whose rows are the axes (x, y, z) and the position.
Matrix frame(Vec3 x, Vec3 y, Vec3 z, Vec3 at) {
  // Row-major with the position in the last row, e.g. translation({2,3,4}) ends in 2, 3, 4, 1.
  return {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, at[0], at[1], at[2], 1};
}

Matrix translation(Vec3 at) { return frame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at); }

Matrix turnedAboutZ(float angle, Vec3 at) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // A positive angle turns +x towards +y; the flippers use -0.4 and 0.4 to mirror each other.
  return frame({c, s, 0}, {-s, c, 0}, {0, 0, 1}, at);
}

// A camera looks along its -z with +y up.
Matrix lookingAt(Vec3 eye, Vec3 target) {
  // x is forward crossed with world +z, so the view must not point straight up or down. For the
  // demo eye (0,-21,14) and target (0,0.5,0), forward lies in the y-z plane and x comes out as
  // (1,0,0); y = x cross forward then tilts up and towards the table, and z is set to -forward
  // because the camera looks along -z.
  const Vec3 forward = normalised({target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]});
  const Vec3 x = normalised(cross(forward, {0, 0, 1}));
  const Vec3 y = cross(x, forward);
  return frame(x, y, {-forward[0], -forward[1], -forward[2]}, eye);
}

// The light's z axis is the direction its light travels.
Matrix lightFrame() {
  const Vec3 z = normalised({lightTravel[0], lightTravel[1], lightTravel[2]});
  // x is +y crossed with the travel direction, so the travel direction must not be parallel to y;
  // y = z cross x completes a right-handed frame.
  const Vec3 x = normalised(cross({0, 1, 0}, z));
  return frame(x, cross(z, x), z, {0, 0, 20});
}

const std::string& demoEffectSource() {
  static const std::string source = R"(precision mediump float;
uniform mat4 worldViewProjection;
uniform mat4 world;
uniform vec4 diffuseColor;
uniform sampler2D diffuseTexture;
uniform vec3 lightColor;
uniform vec3 lightDir;
varying vec2 o_tex;
varying vec3 o_normal;

// JYBEGIN vsMain
attribute vec4 pos;
attribute vec3 normal;
attribute vec2 tex0;
void main() {
  o_tex = tex0;
  o_normal = (vec4(normal, 0.0) * world).xyz;
  gl_Position = pos * worldViewProjection;
}
// JYEND

// JYBEGIN psLit
void main() {
  float lambert = max(dot(normalize(o_normal), -normalize(lightDir)), 0.0);
  vec4 surface = texture2D(diffuseTexture, o_tex) * diffuseColor;
  gl_FragColor = vec4(surface.rgb * min(vec3(AMBIENT) + lightColor * lambert, vec3(1.0)), 1.0);
}
// JYEND

// JYBEGIN psGlass
void main() {
  gl_FragColor = texture2D(diffuseTexture, o_tex) * diffuseColor;
}
// JYEND

technique Lit { pass P0 { VertexShader = compile glsl vsMain(); PixelShader = compile glsl psLit(); JyCullFace = none; } }
technique Glass { pass P0 { VertexShader = compile glsl vsMain(); PixelShader = compile glsl psGlass(); JyCullFace = none; JyBlend = blend; } }
)";
  // Built once on first use; the single AMBIENT token, 7 characters long, becomes "%.3f" of
  // ambient, e.g. 0.3 gives "0.300", which GLSL reads as a float inside vec3().
  static const std::string withAmbient = [] {
    std::string text = source;
    char value[32];
    std::snprintf(value, sizeof value, "%.3f", static_cast<double>(ambient));
    text.replace(text.find("AMBIENT"), 7, value);
    return text;
  }();
  return withAmbient;
}

// Space 1 is the light (the root's first child).
constexpr std::uint32_t lightPosition = 1;

EffectMaterialRecord material(const std::string& name, bool glass, std::array<float, 4> colour,
                              const std::string& texture) {
  EffectMaterialRecord r;
  r.name = name;
  // Both techniques go into every record, named as the technique blocks of the embedded source;
  // techniqueIndex below only selects which one is used.
  const char* names[] = {"Lit", "Glass"};
  const std::uint32_t flags[] = {0, 2};
  for (std::uint8_t t = 0; t < 2; ++t) {
    EffectTechnique& each = r.techniques.emplace_back();
    each.name = names[t];
    each.flags = flags[t];
    each.levels.fill(t);
    each.passes.push_back({"P0", 0, 0, 0});
  }
  r.techniqueIndex = glass ? 1 : 0;
  // Blended surfaces draw after the opaque ones, back to front.
  r.renderPriority = glass ? 1 : 0;
  r.parameters = {EffectParameter::floats("diffuseColor", {colour[0], colour[1], colour[2], colour[3]}),
                  EffectParameter::textureFile("diffuseTexture", texture),
                  EffectParameter::node("lightColor", 10, lightPosition),
                  EffectParameter::node("lightDir", 9, lightPosition)};
  // Index 1 is the shader source in the raw collection that demoModel adds last; entry 0 there is
  // empty.
  r.effectSourceIndex = 1;
  return r;
}

// The enumerator order must match the order of m.materials and of the static mesh list in
// demoModel, since their values are used as indices into them.
enum Materials : std::uint32_t { mPlayfield, mWall, mApron, mFlipper, mBumper, mBall, mGlass };
enum Meshes : std::uint32_t { pPlayfield, pSideWall, pTopWall, pApron, pFlipper, pBumper, pBall, pGlass };

Node meshNode(const char* name, std::uint32_t mesh, const Matrix& local) {
  Node n = Node::mesh(mesh);
  n.name = name;
  n.local = local;
  return n;
}

// The image is 32 x 64 texels. Texel (5,0) lies in square column 1, row 0, whose sum is odd, so it
// is light; square (0,0) is dark, as the header requires.
NetpbmImage checkerImage() {
  // Four texels a square, so sampling inside a square never blends.
  constexpr int texels = 4;
  NetpbmImage image;
  image.width = checkerColumns * texels;
  image.height = checkerRows * texels;
  for (int y = 0; y < image.height; ++y) {
    // The first stored row is texture row 0 (t = 0, the -y end).
    const int row = y / texels;
    for (int x = 0; x < image.width; ++x) {
      const bool dark = (x / texels + row) % 2 == 0;
      const auto& c = dark ? checkerDark : checkerLight;
      image.pixels.insert(image.pixels.end(), c.begin(), c.end());
    }
  }
  return image;
}

// A failed close sets the close message, and a failed open or short write then overwrites it with
// the write message. The result requires error to be empty, so it must be empty on entry;
// writeDemo makes the second call only after the first succeeded, which leaves it empty.
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f != nullptr && std::fclose(f) != 0) error = "cannot close " + path;
  if (!ok) error = "cannot write " + path;
  return ok && error.empty();
}

}  // namespace

Matrix cameraFrame() { return lookingAt(cameraEye, cameraTarget); }

// A turn about x: local +y becomes (0, c, s), so with a 6 degree slope the far edge at y = 10 sits
// about 1.05 higher than the centre.
Matrix tableFrame() {
  const float c = std::cos(tableSlope);
  const float s = std::sin(tableSlope);
  return frame({1, 0, 0}, {0, c, s}, {0, -s, c}, {0, 0, 0});
}

ModelFile demoModel() {
  ModelFile m;
  m.root.name = "demo";

  Node light = Node::of(typeDirectionalLight, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1.0f});
  light.name = "light";
  light.local = lightFrame();
  m.root.children.push_back(light);

  Node camera = Node::of(typePerspectiveCamera, {cameraFov, 540.0f / 960.0f, 1.0f, 100.0f});
  camera.name = cameraNode;
  camera.local = cameraFrame();
  m.root.children.push_back(camera);

  Node table;
  table.name = tableNode;
  table.local = tableFrame();
  const float halfWidth = playfieldWidth * 0.5f;
  const float halfLength = playfieldLength * 0.5f;
  table.children.push_back(meshNode("playfield", pPlayfield, identityMatrix));
  // Wall centres sit 0.25 outside the playfield edges, at x = -5.25 and 5.25 and at y = 10.25,
  // half a unit above the playfield.
  table.children.push_back(meshNode("wallLeft", pSideWall, translation({-halfWidth - 0.25f, 0, 0.5f})));
  table.children.push_back(meshNode("wallRight", pSideWall, translation({halfWidth + 0.25f, 0, 0.5f})));
  table.children.push_back(meshNode("wallTop", pTopWall, translation({0, halfLength + 0.25f, 0.5f})));
  // The apron centre is at y = -10 + 1.5 = -8.5.
  table.children.push_back(meshNode("apron", pApron, translation({0, -halfLength + 1.5f, 0.3f})));
  table.children.push_back(meshNode("flipperLeft", pFlipper, turnedAboutZ(-0.4f, {-1.9f, -6.0f, 0.25f})));
  table.children.push_back(meshNode("flipperRight", pFlipper, turnedAboutZ(0.4f, {1.9f, -6.0f, 0.25f})));
  for (std::size_t i = 0; i < bumpers.size(); ++i) {
    // Gives the names bumper0, bumper1 and bumper2, one for each base in bumpers.
    const std::string name = "bumper" + std::to_string(i);
    table.children.push_back(
        meshNode(name.c_str(), pBumper, translation({bumpers[i][0], bumpers[i][1], 0.0f})));
  }
  table.children.push_back(meshNode(ballNode, pBall, translation(ballCentre)));
  table.children.push_back(
      meshNode("glass", pGlass, translation({0, (glassFromY + halfLength) * 0.5f, glassHeight})));
  m.root.children.push_back(table);

  const std::array<float, 4> white = {1, 1, 1, 1};
  m.materials = {writeEffectMaterial(material("playfield", false, white, checkerFile)),
                 writeEffectMaterial(material("wall", false, {0.6f, 0.38f, 0.2f, 1}, whiteFile)),
                 writeEffectMaterial(material("apron", false, {0.2f, 0.3f, 0.65f, 1}, whiteFile)),
                 writeEffectMaterial(material("flipper", false, {0.95f, 0.95f, 0.9f, 1}, whiteFile)),
                 writeEffectMaterial(material("bumper", false, {1.0f, 0.6f, 0.1f, 1}, whiteFile)),
                 writeEffectMaterial(material("ball", false, ballColour, whiteFile)),
                 writeEffectMaterial(material("glass", true, glassColour, whiteFile))};

  // Large surfaces get trees with small leaves, so that a view that cuts
  // them draws only what it sees.
  m.components.push_back(Component::staticMeshCollection({
      staticMesh(planeGeometry(playfieldWidth, playfieldLength, 16, 32), mPlayfield, 32),
      staticMesh(boxGeometry(0.25f, halfLength + 0.5f, 0.5f), mWall),
      staticMesh(boxGeometry(halfWidth, 0.25f, 0.5f), mWall),
      staticMesh(boxGeometry(halfWidth, 1.5f, 0.3f), mApron),
      staticMesh(boxGeometry(1.4f, 0.22f, 0.25f), mFlipper),
      staticMesh(cylinderGeometry(bumperRadius, bumperHeight, 32), mBumper),
      staticMesh(uvSphereGeometry(ballRadius, 24, 12), mBall),
      staticMesh(planeGeometry(playfieldWidth, halfLength - glassFromY, 4, 2), mGlass),
  }));
  m.components.push_back(shaderProgramCollection({ShaderProgramEntry{}}));
  const std::string& source = demoEffectSource();
  // Entry 0 is left empty so that the source lands at index 1, the effectSourceIndex every
  // material uses; the bytes copy the text without a terminating zero.
  m.components.push_back(Component::rawCollection({Bytes{}, Bytes(source.begin(), source.end())}));
  return m;
}

bool writeDemo(const std::string& folder, std::string& error) {
  // Adds a slash only when one is missing; an empty folder leaves the paths relative to the
  // current directory.
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  NetpbmImage white;
  white.width = 4;
  white.height = 4;
  // A 4 x 4 RGB image, 48 bytes, all 255.
  white.pixels.assign(4 * 4 * 3, 255);
  // Short-circuits: the white texture is not attempted once the checker fails, and the model is
  // written only after both textures succeed.
  if (!writeBytes(base + checkerFile, netpbmToJyt(checkerImage()), error) ||
      !writeBytes(base + whiteFile, netpbmToJyt(white), error))
    return false;
  // writeModelFile reports only success, so the reason is built here.
  if (!writeModelFile(base + modelFile, demoModel())) {
    error = "cannot write " + base + modelFile;
    return false;
  }
  return true;
}

}  // namespace JyTool::Demo
