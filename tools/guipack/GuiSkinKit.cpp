/*
 * Builds the skin kit: a GLSL effect that blends three textures and shades them between two tint
 * colours, a material record that binds that effect's parameters, and a two-quad model that
 * carries the materials, meshes and effect source together. skinAccentModel writes one material
 * per quad with skinEffectMaterial and appends the source from skinEffectSource as the raw
 * collection's second entry. addSkinKitFiles then packs the model and the pattern's 4 x 4 solid
 * texture.
 */
#include "tools/guipack/GuiSkinKit.h"

#include "tools/jym/JymWriter.h"
#include "tools/jym/MeshBuilders.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

const std::string& skinEffectSource() {
  // Built once on first call and returned by reference. The pixel shader sums the three samplers
  // weighted by tw1..tw3 (with 1, 0, 0 only textureSampler shows) and multiplies by color and a
  // tint that runs from skinColor1 at v = 0 to skinColor2 at v = 1.
  static const std::string source = R"(precision mediump float;
uniform mat4 worldViewProjection;
uniform vec3 color;
uniform float alpha;
uniform sampler2D texture2Sampler;
uniform sampler2D texture3Sampler;
uniform sampler2D textureSampler;
uniform float tw1;
uniform float tw2;
uniform float tw3;
uniform vec3 skinColor1;
uniform vec3 skinColor2;
varying vec2 o_tex;

// JYBEGIN vsSkin
attribute vec4 pos;
attribute vec2 tex0;
void main() {
  o_tex = tex0;
  gl_Position = pos * worldViewProjection;
}
// JYEND

// JYBEGIN psSkin
void main() {
  vec4 texel = texture2D(textureSampler, o_tex) * tw1 + texture2D(texture2Sampler, o_tex) * tw2 +
               texture2D(texture3Sampler, o_tex) * tw3;
  vec3 accent = mix(skinColor1, skinColor2, o_tex.y);
  gl_FragColor = vec4(texel.rgb * color * accent, texel.a * alpha);
}
// JYEND

technique Skin { pass P0 { VertexShader = compile glsl vsSkin(); PixelShader = compile glsl psSkin(); JyCullFace = none; JyBlend = blend; } }
)";
  return source;
}

JyTool::EffectMaterialRecord skinEffectMaterial(const std::string& name, const std::string& texture) {
  using JyTool::EffectParameter;
  JyTool::EffectMaterialRecord r;
  r.name = name;
  // One technique with one pass, so techniqueIndex 0 below selects it.
  JyTool::EffectTechnique& technique = r.techniques.emplace_back();
  technique.name = "Skin";
  // Blended.
  technique.flags = 2;
  technique.passes.push_back({"P0", 0, 0, 0});
  r.techniqueIndex = 0;
  r.renderPriority = 1;
  // All three samplers start on the same texture and white tints leave the texel unchanged, so the
  // material first draws just its own texture until a changer moves the weights.
  r.parameters = {
      EffectParameter::floats("color", {1.0f, 1.0f, 1.0f}),
      EffectParameter::floats("alpha", {1.0f}),
      EffectParameter::textureFile("texture2Sampler", texture),
      EffectParameter::textureFile("texture3Sampler", texture),
      EffectParameter::textureFile("textureSampler", texture),
      EffectParameter::floats("tw1", {1.0f}),
      EffectParameter::floats("tw2", {0.0f}),
      EffectParameter::floats("tw3", {0.0f}),
      EffectParameter::floats("skinColor1", {1.0f, 1.0f, 1.0f}),
      EffectParameter::floats("skinColor2", {1.0f, 1.0f, 1.0f}),
  };
  // Matches the source's place in the raw collection skinAccentModel writes, after an empty entry
  // at index 0.
  r.effectSourceIndex = 1;
  return r;
}

JyTool::ModelFile skinAccentModel() {
  JyTool::ModelFile m;
  m.root.name = "skin_accent";
  const struct {
    const char* space;
    const char* material;
    const char* texture;
    float width, height, x, y;
  } quads[] = {
      {"accent", "skin_accent", "gui_white.jyt", kSkinAccentWidth, kSkinAccentHeight, 0.0f, kSkinAccentY},
      {"pattern", "skin_pattern", kSkinPatternTexture.file, kSkinPatternSize, kSkinPatternSize,
       kSkinPatternAt[0], kSkinPatternAt[1]},
  };
  std::vector<JyTool::StaticMesh> meshes;
  // The same index i names the node's mesh, the material pushed here and the mesh's material, so
  // the three lists stay aligned; reordering one push breaks the pairing.
  for (std::size_t i = 0; i < std::size(quads); ++i) {
    JyTool::addChild(m.root, JyTool::Node::mesh(static_cast<std::uint32_t>(i)), quads[i].space).local =
        JyTool::translation(quads[i].x, quads[i].y, 0.05f);
    m.materials.push_back(
        JyTool::writeEffectMaterial(skinEffectMaterial(quads[i].material, quads[i].texture)));
    meshes.push_back(JyTool::staticMesh(guiPlane(quads[i].width, quads[i].height),
                                        static_cast<std::int32_t>(i)));
  }
  m.components.push_back(JyTool::Component::staticMeshCollection(meshes));
  m.components.push_back(JyTool::shaderProgramCollection({JyTool::ShaderProgramEntry{}}));
  const std::string& source = skinEffectSource();
  m.components.push_back(
      JyTool::Component::rawCollection({JyTool::Bytes{}, JyTool::Bytes(source.begin(), source.end())}));
  return m;
}

void addSkinKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_skin_accent.jym", JyTool::writeModel(skinAccentModel())});
  files.push_back({kSkinPatternTexture.file, JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8,
                                                                   {kSkinPatternTexture.rgba.begin(),
                                                                    kSkinPatternTexture.rgba.end()})});
}

}  // namespace GuiPack
