/*
 * Builds the demo table's look: GLSL effect sources (lit, chrome, flat and several unlit ones made
 * from one template), material records that point at those sources by index in the model's raw
 * source collection, and mesh geometry for the table's visible parts. lookEffectSources must keep
 * the order of the LookEffect enum, because each material helper picks its source as
 * lookFirstSource plus an enum value. The lamp's material instead points at raw entry 2, whose
 * text lampEffectSource supplies. Every technique name a material asks for must match the
 * "technique" line of its source. The geometry helpers append vertices and 16-bit indices,
 * offsetting each new index by the vertex count already present.
 */
#include "tools/demotable/TableLook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/demotable/DemoTable.h"

namespace DemoTable {

namespace {

// Single-precision pi for the angle steps of the round shapes below.
constexpr float kPi = 3.14159265f;

// The lit effect: the table's light with a highlight over a sky above and a
// dark room below, worked out at the vertices (software rasterisers shade
// every pixel of the screen, and the table's surfaces are flat enough for
// it), the texture, when there is one, at each pixel.
std::string litSource(bool textured) {
  // Every product is written vector times matrix (pos * world), which GLSL evaluates as the
  // transposed matrix times the vector; any new line must keep that order.
  std::string s = R"(precision mediump float;
uniform mat4 worldViewProjection;
uniform mat4 world;
uniform vec3 worldCameraPosition;
uniform vec4 diffuseColor;
uniform vec4 specularColor;
uniform vec3 lightColor;
uniform vec3 lightDir;
)";
  // The textured variant adds three pieces that belong together: the sampler and varying here, the
  // o_tex write in the vertex section, and the texture read in the pixel section. All three hang
  // on the same flag.
  if (textured) s += "uniform sampler2D diffuseTexture;\nvarying vec2 o_tex;\n";
  // Ambient mixes a dark floor colour with a lighter sky by n.y * 0.5 + 0.5, so a normal pointing
  // straight up takes the sky colour, one pointing down the floor colour, and a vertical face lies
  // halfway. The highlight exponent is specularColor.w, which litMaterial fills with the surface's
  // shininess. step(0.0001, lambert) drops the highlight on faces the light does not reach.
  s += R"(varying vec3 o_lit;
varying vec3 o_highlight;

// JYBEGIN vsLit
attribute vec4 pos;
attribute vec3 normal;
attribute vec2 tex0;
void main() {
  vec3 n = normalize((vec4(normal, 0.0) * world).xyz);
  vec3 e = normalize(worldCameraPosition - (pos * world).xyz);
  // Both sides of a face are lit as the side the eye sees.
  if (dot(n, e) < 0.0) n = -n;
  vec3 l = -normalize(lightDir);
  float lambert = max(dot(n, l), 0.0);
  vec3 ambient = mix(vec3(0.10, 0.09, 0.15), vec3(0.36, 0.36, 0.44), n.y * 0.5 + 0.5);
  o_lit = ambient + lightColor * lambert;
  float highlight = pow(max(dot(n, normalize(l + e)), 0.0), specularColor.w) * step(0.0001, lambert);
  o_highlight = specularColor.rgb * lightColor * highlight;
)";
  if (textured) s += "  o_tex = tex0;\n";
  s += R"(  gl_Position = pos * worldViewProjection;
}
// JYEND

// JYBEGIN psLit
void main() {
)";
  s += textured ? "  vec4 base = texture2D(diffuseTexture, o_tex) * diffuseColor;\n"
                : "  vec4 base = diffuseColor;\n";
  // The output alpha is fixed at 1, so the alpha of diffuseColor or of the texture never makes a
  // lit surface see-through.
  s += R"(  gl_FragColor = vec4(base.rgb * o_lit + o_highlight, 1.0);
}
// JYEND

technique Lit { pass P0 { VertexShader = compile glsl vsLit(); PixelShader = compile glsl psLit(); JyCullFace = none; } }
)";
  return s;
}

// A plain colour, unlit: the room the table stands in.
const char* const kFlatSource = R"(precision mediump float;
uniform mat4 worldViewProjection;
uniform vec4 diffuseColor;

// JYBEGIN vsFlat
attribute vec4 pos;
void main() {
  gl_Position = pos * worldViewProjection;
}
// JYEND

// JYBEGIN psFlat
void main() {
  gl_FragColor = diffuseColor;
}
// JYEND

technique Flat { pass P0 { VertexShader = compile glsl vsFlat(); PixelShader = compile glsl psFlat(); JyCullFace = none; } }
)";

// The reflection is worked out per pixel, and r.y alone picks the mirrored colour. It blends from
// the horizon colour at r.y = -0.05 to the pale ceiling at 0.55, then towards the playfield purple
// between r.y = 0 and -0.5. The highlight has a fixed exponent of 48, so the material binds only
// the light's colour and direction.
const char* const kChromeSource = R"(precision mediump float;
uniform mat4 worldViewProjection;
uniform mat4 world;
uniform vec3 worldCameraPosition;
uniform vec3 lightColor;
uniform vec3 lightDir;
varying vec3 o_normal;
varying vec3 o_toEye;

// JYBEGIN vsChrome
attribute vec4 pos;
attribute vec3 normal;
void main() {
  o_normal = (vec4(normal, 0.0) * world).xyz;
  o_toEye = worldCameraPosition - (pos * world).xyz;
  gl_Position = pos * worldViewProjection;
}
// JYEND

// JYBEGIN psChrome
void main() {
  vec3 n = normalize(o_normal);
  vec3 e = normalize(o_toEye);
  vec3 r = reflect(-e, n);
  // The room the ball mirrors: a bright ceiling, a dark horizon and the
  // playfield's purple below.
  vec3 room = mix(vec3(0.30, 0.26, 0.42), vec3(0.86, 0.88, 0.94), smoothstep(-0.05, 0.55, r.y));
  room = mix(room, vec3(0.22, 0.14, 0.34), smoothstep(0.0, -0.5, r.y));
  float highlight = pow(max(dot(r, -normalize(lightDir)), 0.0), 48.0);
  gl_FragColor = vec4(room + lightColor * highlight, 1.0);
}
// JYEND

technique Chrome { pass P0 { VertexShader = compile glsl vsChrome(); PixelShader = compile glsl psChrome(); JyCullFace = none; } }
)";

// An unlit effect of one technique over the surface's texture
// coordinates: the uniforms, the pixel section's body and the pass's states.
std::string unlitSource(const std::string& name, const std::string& uniforms, const std::string& pixel,
                        const std::string& states) {
  // Assembles the unlit template: a vertex section that transforms pos and passes tex0 on, and a
  // pixel section whose body is `pixel`, which must end in a newline because the closing brace
  // follows directly. `uniforms` must declare everything `pixel` reads. `states` is appended right
  // after "JyCullFace = none;", so it needs its own leading space, as kBlendedStates has. Section
  // and technique names all derive from `name`: "Shadow" gives vsShadow, psShadow and technique
  // Shadow.
  return "precision mediump float;\nuniform mat4 worldViewProjection;\n" + uniforms +
         "varying vec2 o_tex;\n\n// JYBEGIN vs" + name +
         "\nattribute vec4 pos;\nattribute vec2 tex0;\nvoid main() {\n  o_tex = tex0;\n"
         "  gl_Position = pos * worldViewProjection;\n}\n// JYEND\n\n// JYBEGIN ps" +
         name + "\nvoid main() {\n" + pixel + "}\n// JYEND\n\ntechnique " + name +
         " { pass P0 { VertexShader = compile glsl vs" + name + "(); PixelShader = compile glsl ps" + name +
         "(); JyCullFace = none;" + states + " } }\n";
}

// Blended and leaving the depth buffer alone: glows and shadows.
const char* const kBlendedStates = " JyBlend = blend; JyDepthWriteEnable = false;";

// Each channel is scaled by 1.25 and capped at 1, so a palette value of 0.4 shows as 0.5 and
// anything from 0.8 up shows at full brightness.
const std::string kDisplaySource =
    unlitSource("Display", "uniform sampler2D textureSampler;\n",
                "  // The dots glow a little brighter than the palette's colours.\n"
                "  gl_FragColor = vec4(min(texture2D(textureSampler, o_tex).rgb * "
                "1.25, vec3(1.0)), 1.0);\n",
                "");

// r is the distance from the square's centre in texture units, 0 at the middle and 1 at the middle
// of each edge. Alpha stays at diffuseColor.a out to r = 0.35 and falls to 0 by r = 1, so the
// corners (r about 1.41) are clear and the shadow reads as a round disc.
const std::string kShadowSource = unlitSource(
    "Shadow", "uniform vec4 diffuseColor;\n",
    "  float r = length(o_tex * 2.0 - 1.0);\n"
    "  gl_FragColor = vec4(diffuseColor.rgb, diffuseColor.a * (1.0 - smoothstep(0.35, 1.0, r)));\n",
    kBlendedStates);

// Both pictures are sampled at the same coordinates and mixed 40% back, 60% front, and the result
// is opaque whatever either texture's alpha.
const std::string kGadgetSource =
    unlitSource("Gadget", "uniform sampler2D textureSampler;\nuniform sampler2D texture2Sampler;\n",
                "  vec4 back = texture2D(textureSampler, o_tex);\n"
                "  vec4 front = texture2D(texture2Sampler, o_tex);\n"
                "  gl_FragColor = vec4(mix(back.rgb, front.rgb, 0.6), 1.0);\n",
                "");

// A material of one technique of the look's effect at `effect`.
JyTool::EffectMaterialRecord recordOf(const std::string& name, const char* technique, std::int32_t source) {
  // `source` indexes the model's raw effect collection, not lookEffectSources, and the technique
  // name must equal one declared in that source; each material here gets exactly one technique
  // with one pass named P0.
  JyTool::EffectMaterialRecord record;
  record.name = name;
  // emplace_back returns the new element (C++17), so the technique is named in place.
  record.techniques.emplace_back().name = technique;
  record.techniques[0].passes.push_back({"P0", 0, 0, 0});
  record.effectSourceIndex = source;
  return record;
}

JyTool::MeshVertex vertex(const PhysTool::Vec3& p, const PhysTool::Vec3& n, float u, float v) {
  return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}};
}

// A zero-length vector, as from a degenerate triangle, falls back to straight up, so every vertex
// still gets a unit normal.
PhysTool::Vec3 normalised(PhysTool::Vec3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length <= 0.0f) return {0.0f, 1.0f, 0.0f};
  return {v.x / length, v.y / length, v.z / length};
}

// Appends the quad as triangles a-b-c and a-c-d, so the corners must be given in order around the
// quad. Indices are 16-bit, so the geometry has to stay under 65,536 vertices.
void addQuad(JyTool::MeshGeometry& g, const JyTool::MeshVertex& a, const JyTool::MeshVertex& b,
             const JyTool::MeshVertex& c, const JyTool::MeshVertex& d) {
  const auto first = static_cast<std::uint16_t>(g.vertices.size());
  g.vertices.insert(g.vertices.end(), {a, b, c, d});
  for (const int i : {0, 1, 2, 0, 2, 3}) g.indices.push_back(static_cast<std::uint16_t>(first + i));
}

}  // namespace

// Built once on first call, with each source at its LookEffect value; reordering or inserting an
// entry without changing the enum would hand materials the wrong effect.
const std::vector<std::string>& lookEffectSources() {
  static const std::vector<std::string> sources = {litSource(false), litSource(true), kChromeSource,
                                                   kDisplaySource,   kShadowSource,   kGadgetSource,
                                                   kFlatSource};
  return sources;
}

const std::string& lampEffectSource() {
  // The core shows the lamp's colour times its level exactly, as wide as
  // the insert painted under the lamp; the halo fades with the distance and
  // with the level.
  static const std::string source = [] {
    // The core radius is demoLampSize / lampGlowSize, written into the shader text with three
    // decimals: a ratio of 0.4 would appear as 0.400. Beyond it the halo falls from 0.55 * amount
    // to 0 at r = 1. step(0.001, amount) zeroes the alpha whenever amount is below 0.001, and the
    // colour is scaled by amount.
    char core[16];
    std::snprintf(core, sizeof core, "%.3f", static_cast<double>(demoLampSize / lampGlowSize));
    return unlitSource("Lamp", "uniform vec4 diffuseColor;\nuniform float amount;\n",
                       std::string("  float r = length(o_tex * 2.0 - 1.0);\n"
                                   "  float lit = step(0.001, amount);\n"
                                   "  float core = 1.0 - step(") +
                           core +
                           ", r);\n"
                           "  float halo = (1.0 - smoothstep(" +
                           core +
                           ", 1.0, r)) * 0.55 * amount;\n"
                           "  gl_FragColor = vec4(diffuseColor.rgb * amount, lit * max(core, halo));\n",
                       kBlendedStates);
  }();
  return source;
}

std::vector<float> lightValues() { return {0, 0, 0, 0, 1.0f, 0.96f, 0.88f, 1, 1.0f, 0.96f, 0.88f, 1, 0.95f}; }

JyTool::Matrix lightFrame() {
  // From above, behind the player's right shoulder, down the table's slope.
  const PhysTool::Vec3 z = normalised({-0.35f, -1.0f, -0.45f});
  // x = (z.z, 0, -z.x) is horizontal and at right angles to z, since their dot product z.x*z.z -
  // z.z*z.x is zero. This needs z not to be vertical, or the vector would be zero and normalised
  // would return straight up.
  const PhysTool::Vec3 x = normalised({z.z, 0.0f, -z.x});
  // y is z cross x, which makes x cross y equal z, a right-handed frame.
  const PhysTool::Vec3 y = {z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
  // The rows are x, y and z, then the position (0.26, 1.5, 1.0); the given direction normalises to
  // about (-0.30, -0.87, -0.39).
  return {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0.26f, 1.5f, 1.0f, 1};
}

JyTool::TypedRecord litMaterial(const std::string& name, const Surface& surface, std::uint32_t lightPosition,
                                const std::string& texture, std::vector<JyTool::EffectParameter> extra) {
  // An empty texture name selects the untextured effect and adds no diffuseTexture parameter; any
  // other name picks the textured effect.
  const bool textured = !texture.empty();
  JyTool::EffectMaterialRecord record =
      recordOf(name, "Lit", lookFirstSource + (textured ? effectLitTextured : effectLit));
  const auto& c = surface.colour;
  const auto& s = surface.specular;
  // Shininess rides in the fourth component of specularColor, which the lit shader uses as the
  // highlight exponent; lightColor and lightDir both come from the node at lightPosition.
  record.parameters = {
      JyTool::EffectParameter::floats("diffuseColor", {c[0], c[1], c[2], c[3]}),
      JyTool::EffectParameter::floats("specularColor", {s[0], s[1], s[2], surface.shininess}),
      JyTool::EffectParameter::node("lightColor", 10, lightPosition),
      JyTool::EffectParameter::node("lightDir", 9, lightPosition)};
  if (textured) record.parameters.push_back(JyTool::EffectParameter::textureFile("diffuseTexture", texture));
  // `extra` is taken by value and its parameters are moved in after the built-in ones.
  for (JyTool::EffectParameter& p : extra) record.parameters.push_back(std::move(p));
  return JyTool::writeEffectMaterial(record);
}

JyTool::TypedRecord chromeMaterial(const std::string& name, std::uint32_t lightPosition,
                                   std::vector<JyTool::EffectParameter> extra) {
  // The chrome shader has no colour uniforms, so only the light's colour and direction are bound.
  JyTool::EffectMaterialRecord record = recordOf(name, "Chrome", lookFirstSource + effectChrome);
  record.parameters = {JyTool::EffectParameter::node("lightColor", 10, lightPosition),
                       JyTool::EffectParameter::node("lightDir", 9, lightPosition)};
  for (JyTool::EffectParameter& p : extra) record.parameters.push_back(std::move(p));
  return JyTool::writeEffectMaterial(record);
}

JyTool::TypedRecord displayMaterial(const std::string& name) {
  JyTool::EffectMaterialRecord record = recordOf(name, "Display", lookFirstSource + effectDisplay);
  record.parameters = {JyTool::EffectParameter::bare("textureSampler", 8, false)};
  return JyTool::writeEffectMaterial(record);
}

JyTool::TypedRecord shadowMaterial(const std::string& name, float darkness) {
  JyTool::EffectMaterialRecord record = recordOf(name, "Shadow", lookFirstSource + effectShadow);
  // Blended surfaces draw after the opaque ones.
  record.renderPriority = 1;
  // The colour is almost black. `darkness` becomes the alpha the shadow shader fades towards its
  // rim, so 0 gives no shadow and 1 a fully dark centre.
  record.parameters = {JyTool::EffectParameter::floats("diffuseColor", {0.02f, 0.0f, 0.05f, darkness})};
  return JyTool::writeEffectMaterial(record);
}

JyTool::TypedRecord flatMaterial(const std::string& name, const std::array<float, 4>& colour) {
  JyTool::EffectMaterialRecord record = recordOf(name, "Flat", lookFirstSource + effectFlat);
  // After the table: what the table hides fails the depth test unshaded.
  record.renderPriority = 1;
  record.parameters = {
      JyTool::EffectParameter::floats("diffuseColor", {colour[0], colour[1], colour[2], colour[3]})};
  return JyTool::writeEffectMaterial(record);
}

JyTool::TypedRecord gadgetMaterial(const std::string& name) {
  JyTool::EffectMaterialRecord record = recordOf(name, "Gadget", lookFirstSource + effectGadget);
  // These names must match the two sampler uniforms of the gadget source.
  record.parameters = {JyTool::EffectParameter::bare("textureSampler", 8, false),
                       JyTool::EffectParameter::bare("texture2Sampler", 8, false)};
  return JyTool::writeEffectMaterial(record);
}

JyTool::TypedRecord lampMaterial(const std::string& name, const std::array<float, 3>& colour,
                                 const char* amount) {
  // Source index 2 is the raw entry holding lampEffectSource, so it is given directly rather than
  // through lookFirstSource.
  JyTool::EffectMaterialRecord record = recordOf(name, "Lamp", 2);
  record.renderPriority = 1;
  // The level starts at 0, which the lamp shader turns into zero alpha, so the lamp stays dark
  // until something writes into the parameter named `amount`.
  record.parameters = {
      JyTool::EffectParameter::floats("diffuseColor", {colour[0], colour[1], colour[2], 1.0f}),
      JyTool::EffectParameter::floats(amount, {0})};
  return JyTool::writeEffectMaterial(record);
}

// ---- geometry

JyTool::MeshGeometry geometryOfTriangles(const std::vector<PhysTool::Triangle>& triangles, float uvSpan) {
  // Each triangle gets its own three vertices, carrying the face normal from the cross product of
  // edges p1 - p0 and p2 - p0, so faces shade flat. Winding does not change the lighting, because
  // the lit shader turns normals toward the eye.
  JyTool::MeshGeometry g;
  for (const PhysTool::Triangle& t : triangles) {
    const PhysTool::Vec3 a = {t.p1.x - t.p0.x, t.p1.y - t.p0.y, t.p1.z - t.p0.z};
    const PhysTool::Vec3 b = {t.p2.x - t.p0.x, t.p2.y - t.p0.y, t.p2.z - t.p0.z};
    const PhysTool::Vec3 n =
        normalised({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
    const auto first = static_cast<std::uint16_t>(g.vertices.size());
    for (const PhysTool::Vec3* p : {&t.p0, &t.p1, &t.p2})
      g.vertices.push_back(vertex(*p, n, (p->x + p->y) / uvSpan, (p->z + p->y) / uvSpan));
    for (int i = 0; i < 3; ++i) g.indices.push_back(static_cast<std::uint16_t>(first + i));
  }
  return g;
}

JyTool::MeshGeometry boxBetween(const PhysTool::Vec3& lo, const PhysTool::Vec3& hi) {
  // Asks for a box of half the extents, then moves every vertex by the midpoint of lo and hi. For
  // lo (0, 0, 0) and hi (2, 1, 4) that is half-sizes (1, 0.5, 2), shifted by (1, 0.5, 2).
  JyTool::MeshGeometry g =
      JyTool::boxGeometry((hi.x - lo.x) / 2.0f, (hi.y - lo.y) / 2.0f, (hi.z - lo.z) / 2.0f);
  for (JyTool::MeshVertex& v : g.vertices) {
    v.position[0] += (hi.x + lo.x) / 2.0f;
    v.position[1] += (hi.y + lo.y) / 2.0f;
    v.position[2] += (hi.z + lo.z) / 2.0f;
  }
  return g;
}

JyTool::MeshGeometry uprightCylinder(float x, float z, float radius, float bottom, float top, int segments) {
  JyTool::MeshGeometry g;
  // The side is one quad per segment with its own four vertices and radial normals, so it shades
  // round, while the caps' separate vertices keep flat up and down normals. 8 segments give 32
  // side vertices plus 9 per cap, 50 in all.
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const PhysTool::Vec3 n0 = {std::cos(a0), 0.0f, std::sin(a0)};
    const PhysTool::Vec3 n1 = {std::cos(a1), 0.0f, std::sin(a1)};
    addQuad(g, vertex({x + radius * n0.x, bottom, z + radius * n0.z}, n0, 0, 1),
            vertex({x + radius * n1.x, bottom, z + radius * n1.z}, n1, 1, 1),
            vertex({x + radius * n1.x, top, z + radius * n1.z}, n1, 1, 0),
            vertex({x + radius * n0.x, top, z + radius * n0.z}, n0, 0, 0));
  }
  for (const float y : {bottom, top}) {
    const PhysTool::Vec3 n = {0.0f, y == top ? 1.0f : -1.0f, 0.0f};
    // Each cap is a fan from a centre vertex over a ring of `segments` vertices; the modulo closes
    // the last triangle back to the first ring vertex.
    const auto centre = static_cast<std::uint16_t>(g.vertices.size());
    g.vertices.push_back(vertex({x, y, z}, n, 0.5f, 0.5f));
    for (int i = 0; i < segments; ++i) {
      const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      g.vertices.push_back(vertex({x + radius * std::cos(a), y, z + radius * std::sin(a)}, n,
                                  0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
    }
    for (int i = 0; i < segments; ++i) {
      g.indices.push_back(centre);
      g.indices.push_back(static_cast<std::uint16_t>(centre + 1 + i));
      g.indices.push_back(static_cast<std::uint16_t>(centre + 1 + (i + 1) % segments));
    }
  }
  return g;
}

JyTool::MeshGeometry discFacingUp(float radius, float y, int segments) {
  // The disc is centred on x = z = 0 at height y, with one centre vertex plus one per segment,
  // fanned like the cylinder's caps.
  JyTool::MeshGeometry g;
  const PhysTool::Vec3 up = {0.0f, 1.0f, 0.0f};
  g.vertices.push_back(vertex({0.0f, y, 0.0f}, up, 0.5f, 0.5f));
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    g.vertices.push_back(vertex({radius * std::cos(a), y, radius * std::sin(a)}, up,
                                0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
  }
  for (int i = 0; i < segments; ++i) {
    g.indices.push_back(0);
    g.indices.push_back(static_cast<std::uint16_t>(1 + i));
    g.indices.push_back(static_cast<std::uint16_t>(1 + (i + 1) % segments));
  }
  return g;
}

JyTool::MeshGeometry panel(float width, float height, float uvRight, float uvBottom) {
  // Centred on the origin in the z = 0 plane; uvRight and uvBottom set how far the texture reaches
  // at the right and bottom edges, so values below 1 show only its top-left part.
  JyTool::MeshGeometry g;
  const PhysTool::Vec3 n = {0.0f, 0.0f, 1.0f};
  addQuad(g, vertex({-width / 2, -height / 2, 0.0f}, n, 0.0f, uvBottom),
          vertex({width / 2, -height / 2, 0.0f}, n, uvRight, uvBottom),
          vertex({width / 2, height / 2, 0.0f}, n, uvRight, 0.0f),
          vertex({-width / 2, height / 2, 0.0f}, n, 0.0f, 0.0f));
  return g;
}

JyTool::MeshGeometry plasticPlate(const std::vector<std::array<float, 2>>& outline, float bottom, float top) {
  JyTool::MeshGeometry g;
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = outline[i];
    const auto& b = outline[(i + 1) % n];
    // The side normal is (dz, 0, -dx) for the edge from a to b, perpendicular to it in the x-z
    // plane: an edge along +x gets a normal along -z.
    const PhysTool::Vec3 side = normalised({b[1] - a[1], 0.0f, a[0] - b[0]});
    addQuad(g, vertex({a[0], bottom, a[1]}, side, 0, 1), vertex({b[0], bottom, b[1]}, side, 1, 1),
            vertex({b[0], top, b[1]}, side, 1, 0), vertex({a[0], top, a[1]}, side, 0, 0));
  }
  for (const float y : {bottom, top}) {
    const PhysTool::Vec3 n2 = {0.0f, y == top ? 1.0f : -1.0f, 0.0f};
    const auto first = static_cast<std::uint16_t>(g.vertices.size());
    // Top and bottom texture coordinates are the corners' x and z in metres, unscaled.
    for (const auto& p : outline) g.vertices.push_back(vertex({p[0], y, p[1]}, n2, p[0], p[1]));
    // The caps fan from the first corner, giving n - 2 triangles, which covers the outline only
    // when it is convex; fewer than three corners give sides but no caps.
    for (std::size_t i = 1; i + 1 < n; ++i) {
      g.indices.push_back(first);
      g.indices.push_back(static_cast<std::uint16_t>(first + i));
      g.indices.push_back(static_cast<std::uint16_t>(first + i + 1));
    }
  }
  return g;
}

void append(JyTool::MeshGeometry& to, const JyTool::MeshGeometry& more) {
  // The appended indices are shifted by the vertex count `to` had before, so `more` keeps pointing
  // at its own vertices.
  const auto first = static_cast<std::uint16_t>(to.vertices.size());
  to.vertices.insert(to.vertices.end(), more.vertices.begin(), more.vertices.end());
  for (const std::uint16_t i : more.indices) to.indices.push_back(static_cast<std::uint16_t>(first + i));
}

FlipperShape flipperShape(float hingeRadius, float tipRadius, float length, float height, bool downwards) {
  // The outline: round the hinge's far side, along the upper edge to the
  // tip, round the tip and back along the lower edge; the two edges touch
  // both circles.
  const float tipX = length - tipRadius;
  // tipX is the tip circle's centre on the X axis, and slope narrows both arcs by the same angle
  // at each end. asin needs |hingeRadius - tipRadius| no larger than tipX. Hinge radius 0.02, tip
  // radius 0.01 and length 0.1 give tipX 0.09 and slope about 0.111 radians.
  const float slope = std::asin((hingeRadius - tipRadius) / tipX);
  constexpr int arc = 12;
  std::vector<std::pair<PhysTool::Vec3, PhysTool::Vec3>> outline;  // point, outward normal (x, y)
  // Each arc adds arc + 1 = 13 points with outward unit normals, 26 in all. They run anticlockwise
  // in X-Y, from the hinge's top round its far side, then round the tip from below to above; the
  // quads joining the arcs' ends form the straight edges.
  const auto around = [&](float cx, float r, float from, float to) {
    for (int i = 0; i <= arc; ++i) {
      const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(arc);
      outline.push_back({{cx + r * std::cos(a), r * std::sin(a), 0.0f}, {std::cos(a), std::sin(a), 0.0f}});
    }
  };
  around(0.0f, hingeRadius, kPi / 2.0f + slope, 3.0f * kPi / 2.0f - slope);
  around(tipX, tipRadius, -kPi / 2.0f + slope, kPi / 2.0f - slope);

  FlipperShape shape;
  const float z0 = 0.0f;
  const float z1 = downwards ? -height : height;
  const PhysTool::Vec3 up = {0.0f, 0.0f, downwards ? -1.0f : 1.0f};
  // The rubber round the edge, between a thin plastic rim below and above.
  const float rim = height * 0.2f;
  // The rims take 20% of the height at each end for the plastic and the middle 60% is rubber.
  // Height 0.02 gives bands 0 to 0.004, 0.004 to 0.016 and 0.016 to 0.02, all negated when
  // downwards.
  const float r0 = downwards ? -rim : rim;
  const float r1 = downwards ? -(height - rim) : height - rim;
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& [p, normal] = outline[i];
    // The modulo joins the last tip point back to the first hinge point, closing the upper edge.
    // Side vertices carry each point's own normal, so the edge shades round along the arcs.
    const auto& [q, nextNormal] = outline[(i + 1) % n];
    const auto at = [](const PhysTool::Vec3& v, float z) { return PhysTool::Vec3{v.x, v.y, z}; };
    struct Band {
      float from;
      float to;
      JyTool::MeshGeometry* target;
    };
    for (const Band& band :
         {Band{z0, r0, &shape.caps}, Band{r0, r1, &shape.rubber}, Band{r1, z1, &shape.caps}}) {
      addQuad(*band.target, vertex(at(p, band.from), normal, 0, 0),
              vertex(at(q, band.from), nextNormal, 1, 0), vertex(at(q, band.to), nextNormal, 1, 1),
              vertex(at(p, band.to), normal, 0, 1));
    }
  }
  // The caps: fans from a point inside the outline, which is convex.
  for (const float z : {z0, z1}) {
    // The cap at z1 faces `up` and the one at z0 faces the opposite way. Both fan from (0.4 *
    // tipX, 0), a point inside the convex outline, with their index base taken after the side
    // bands already in caps.
    const PhysTool::Vec3 n2 = z == z1 ? up : PhysTool::Vec3{0.0f, 0.0f, -up.z};
    const auto centre = static_cast<std::uint16_t>(shape.caps.vertices.size());
    shape.caps.vertices.push_back(vertex({tipX * 0.4f, 0.0f, z}, n2, 0.5f, 0.5f));
    for (const auto& [p, normal] : outline) shape.caps.vertices.push_back(vertex({p.x, p.y, z}, n2, 0, 0));
    for (std::size_t i = 0; i < n; ++i) {
      shape.caps.indices.push_back(centre);
      shape.caps.indices.push_back(static_cast<std::uint16_t>(centre + 1 + i));
      shape.caps.indices.push_back(static_cast<std::uint16_t>(centre + 1 + (i + 1) % n));
    }
  }
  return shape;
}

}  // namespace DemoTable
