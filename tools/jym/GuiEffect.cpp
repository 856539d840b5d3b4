/*
 * Supplies the GUI effect source in three variants and builds the materials and panel model that
 * draw with it. guiEffectSource holds the full text. guiPlainEffectSource and guiDotsEffectSource
 * derive their text from it by string replacement, each computed once in a function-local static
 * on its first call. guiEffectMaterial describes the two techniques and the parameters the shader
 * declares, and guiDotsEffectMaterial adds texelWindow. guiPanelModel writes one such material
 * together with a quad mesh, an empty shader-program entry and the source as raw blob 1.
 */
#include "tools/jym/GuiEffect.h"

#include "tools/jym/MeshBuilders.h"

namespace JyTool {

const std::string& guiEffectSource() {
  static const std::string source = R"(precision mediump float;
uniform mat4 worldViewProjection;
uniform sampler2D textureSampler;
uniform vec3 color;
uniform float alpha;
uniform float saturation;
uniform float textureSaturation;
uniform vec4 outlineColor;
uniform vec4 fadeHorizontal;
uniform vec4 fadeVertical;
varying vec2 o_tex;
varying vec2 o_pos;

// JYBEGIN vsGui
attribute vec4 pos;
attribute vec2 tex0;
void main() {
  o_tex = tex0;
  o_pos = pos.xy;
  gl_Position = pos * worldViewProjection;
}
// JYEND

// JYBEGIN psGui
const vec3 luminance = vec3(0.299, 0.587, 0.114);
float ramps(vec4 p, float c) {
  return clamp(1.0 - p.x + p.y * c, 0.0, 1.0) * clamp(1.0 - p.w + p.z * c, 0.0, 1.0);
}
void main() {
  vec4 texel = texture2D(textureSampler, o_tex);
  float grey = dot(texel.rgb, luminance);
  vec3 rgb = mix(vec3(grey), texel.rgb, textureSaturation) * color;
  rgb = mix(vec3(dot(rgb, luminance)), rgb, saturation);
  rgb = mix(rgb, outlineColor.rgb, outlineColor.a * (1.0 - grey));
  gl_FragColor = vec4(rgb, texel.a * alpha * ramps(fadeHorizontal, o_pos.x) * ramps(fadeVertical, o_pos.y));
}
// JYEND

// JYBEGIN psGuiPlain
void main() {
  vec4 texel = texture2D(textureSampler, o_tex);
  gl_FragColor = vec4(texel.rgb * color, texel.a * alpha);
}
// JYEND

technique Gui { pass P0 { VertexShader = compile glsl vsGui(); PixelShader = compile glsl psGui(); JyCullFace = none; JyBlend = blend; } }
technique GuiPlain { pass P0 { VertexShader = compile glsl vsGui(); PixelShader = compile glsl psGuiPlain(); JyCullFace = none; JyBlend = blend; } }
)";
  return source;
}

const std::string& guiPlainEffectSource() {
  static const std::string source = [] {
    // Both techniques draw the plain pixel shader: the records of the kit's
    // materials name two techniques whatever source they draw with.
    std::string text = guiEffectSource();
    // The full statement with its semicolon matches only the Gui technique's pass, because
    // psGuiPlain(); does not contain psGui();.
    const std::string from = "PixelShader = compile glsl psGui();";
    const std::size_t at = text.find(from);
    // If the statement is not found, this variant is the empty string.
    if (at == std::string::npos) return std::string();
    text.replace(at, from.size(), "PixelShader = compile glsl psGuiPlain();");
    return text;
  }();
  return source;
}

const std::string& guiDotsEffectSource() {
  static const std::string source = [] {
    std::string text = guiEffectSource();
    // Every occurrence: the whole and the plain pixel shaders alike.
    auto replace = [&text](const std::string& what, const std::string& with) {
      // The search resumes after the inserted text, so a replacement that contains its own
      // pattern, like the fadeVertical line, is not matched again.
      for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    };
    replace("uniform vec4 fadeVertical;\n", "uniform vec4 fadeVertical;\nuniform vec4 texelWindow;\n");
    // With the default window (1, 1) the coordinate is unchanged; with (16, 16) a u of 0.53
    // becomes the texel position 8.48.
    replace("o_tex = tex0;", "o_tex = tex0 * texelWindow.xy;");
    // Read at the centre of the texel the fragment lies on: the filter
    // never mixes a texel with its neighbours.
    replace("texture2D(textureSampler, o_tex)",
            "texture2D(textureSampler, texelWindow.z > 0.0 ? (floor(o_tex) + 0.5) / texelWindow.zw : o_tex)");
    return text;
  }();
  return source;
}

EffectMaterialRecord guiEffectMaterial(const std::string& name, const std::string& texture,
                                       std::int32_t sourceIndex) {
  EffectMaterialRecord r;
  r.name = name;
  // The whole effect, then the plain one the GUI draws a quad with while
  // its material leaves the whole effect's extras at their defaults. Both
  // blended; every level of the first is itself.
  for (const char* techniqueName : {"Gui", "GuiPlain"}) {
    EffectTechnique& technique = r.techniques.emplace_back();
    technique.name = techniqueName;
    // The levels take the technique's own index: 0 for Gui, 1 for GuiPlain.
    technique.levels.fill(static_cast<std::uint8_t>(r.techniques.size() - 1));
    // Flag 2 is set on both techniques, the same flag the sample effect's Blended technique uses.
    technique.flags = 2;
    technique.passes.push_back({"P0", 0, 0, 0});
  }
  r.techniqueIndex = 0;
  r.renderPriority = 1;
  // Without a file, the sampler is written with only its name and type word. The tint has three
  // floats (type 14 by the float-count table), alpha and the saturations one float each, and the
  // outline and fades four each.
  r.parameters = {
      texture.empty() ? EffectParameter::bare("textureSampler", 8, false)
                      : EffectParameter::textureFile("textureSampler", texture),
      EffectParameter::floats("color", {1.0f, 1.0f, 1.0f}),
      EffectParameter::floats("alpha", {1.0f}),
      EffectParameter::floats("saturation", {1.0f}),
      EffectParameter::floats("textureSaturation", {1.0f}),
      EffectParameter::floats("outlineColor", {0.0f, 0.0f, 0.0f, 0.0f}),
      EffectParameter::floats("fadeHorizontal", {0.0f, 0.0f, 0.0f, 0.0f}),
      EffectParameter::floats("fadeVertical", {0.0f, 0.0f, 0.0f, 0.0f}),
  };
  r.effectSourceIndex = sourceIndex;
  return r;
}

EffectMaterialRecord guiDotsEffectMaterial(const std::string& name, std::int32_t sourceIndex) {
  EffectMaterialRecord r = guiEffectMaterial(name, "", sourceIndex);
  // Appended after the GUI parameters. Its z of 0 makes the shader read plain coordinates until a
  // texture size is set.
  r.parameters.push_back(EffectParameter::floats("texelWindow", {1.0f, 1.0f, 0.0f, 0.0f}));
  return r;
}

ModelFile guiPanelModel(float width, float height, const std::string& texture, const std::string& material) {
  ModelFile m;
  m.root.name = "panel";
  // Mesh position 0 is the single static mesh in the collection added below.
  Node quad = Node::mesh(0);
  quad.name = "quad";
  m.root.children.push_back(quad);
  m.materials = {writeEffectMaterial(guiEffectMaterial(material, texture))};
  m.components.push_back(
      Component::staticMeshCollection({staticMesh(planeGeometry(width, height, 1, 1), 0)}));
  m.components.push_back(shaderProgramCollection({ShaderProgramEntry{}}));
  const std::string& source = guiEffectSource();
  // Blob 1 holds the source, matching guiEffectMaterial's default source index of 1; blob 0 stays
  // empty.
  m.components.push_back(Component::rawCollection({Bytes{}, Bytes(source.begin(), source.end())}));
  return m;
}

}  // namespace JyTool
