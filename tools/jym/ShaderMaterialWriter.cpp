/*
 * Serialises shader materials and exported effect materials into TypedRecord bodies through
 * RecordBytes. Both start with the same base part. String lengths come as a u32 in the base part
 * and effect source, and as a u8 from shortName elsewhere. sampleShaderMaterialModel shows their
 * use: three materials, each drawn by its own quad mesh.
 */
#include "tools/jym/ShaderMaterialWriter.h"

#include <bit>

#include "tools/jym/MeshBuilders.h"

namespace JyTool {

namespace {

// Writes a one-byte length prefix, unlike the u32 length that basePart gives the name.
void shortName(RecordBytes& out, const std::string& text) {
  out.u8(static_cast<std::uint8_t>(text.size())).text(text);
}

// The name (u32 length and bytes), the render priority and the flags byte.
void basePart(RecordBytes& out, const std::string& name, std::int32_t renderPriority, std::uint8_t flags) {
  out.u32(static_cast<std::uint32_t>(name.size())).text(name).s32(renderPriority).u8(flags);
}

}  // namespace

// Only colour 1 is set; colours 0, 2 and 3 stay zero, and the type stays the solid shader default.
ShaderRecord ShaderRecord::solid(std::int32_t mode, std::array<std::uint8_t, 4> colour1) {
  ShaderRecord r;
  r.mode = mode;
  r.colours[1] = colour1;
  return r;
}

ShaderRecord ShaderRecord::textured(std::int32_t mode, std::array<std::uint8_t, 4> colour1,
                                    std::string file) {
  ShaderRecord r = solid(mode, colour1);
  r.typeId = typeTextureShader;
  r.texture = std::move(file);
  return r;
}

MaxDxParameter MaxDxParameter::floats(std::string name, std::vector<float> values) {
  MaxDxParameter p;
  p.name = std::move(name);
  // Indexed by the number of floats, so four floats give type 2 and one float gives type 1. values
  // must hold at most four floats.
  static constexpr std::uint8_t kTypeOfCount[] = {0, 1, 13, 14, 2};
  p.type = kTypeOfCount[values.size()];
  for (float v : values) p.words.push_back(std::bit_cast<std::uint32_t>(v));
  return p;
}

MaxDxParameter MaxDxParameter::textureFile(std::string name, std::string file) {
  MaxDxParameter p;
  p.name = std::move(name);
  p.type = 8;
  p.texture = std::move(file);
  return p;
}

TypedRecord writeShaderMaterial(const ShaderMaterialRecord& m) {
  RecordBytes out;
  basePart(out, m.name, m.renderPriority, m.flags);
  out.u8(m.depthTest ? 1 : 0).u8(m.depthWrites ? 1 : 0);
  // A non-negative override is written instead of the real count, while the loop still writes
  // every shader in the list.
  out.u32(m.countOverride >= 0 ? static_cast<std::uint32_t>(m.countOverride)
                               : static_cast<std::uint32_t>(m.shaders.size()));
  for (const ShaderRecord& s : m.shaders) {
    out.u32(s.typeId);
    // An entry of type 0 is only its type word.
    if (s.typeId == 0) continue;
    out.s32(s.mode).u32(s.secondWord).u32(s.culling);
    for (const auto& colour : s.colours) {
      for (std::uint8_t byte : colour) out.u8(byte);
    }
    out.f(s.value);
    if (s.typeId == typeTextureShader) {
      shortName(out, s.texture);
      out.u32(0);
    }
  }
  return TypedRecord{typeShaderMaterial, out.bytes};
}

TypedRecord writeMaxDxEffectMaterial(const MaxDxEffectMaterialRecord& m) {
  RecordBytes out;
  basePart(out, m.name, m.renderPriority, m.flags);
  out.u32(static_cast<std::uint32_t>(m.source.size())).text(m.source);
  out.u32(static_cast<std::uint32_t>(m.techniques.size()));
  for (const MaxDxTechnique& t : m.techniques) {
    shortName(out, t.name);
    out.u32(t.word);
    for (std::uint8_t byte : t.bytes) out.u8(byte);
  }
  out.u32(m.recordWord);
  out.u32(static_cast<std::uint32_t>(m.parameters.size()));
  for (const MaxDxParameter& p : m.parameters) {
    shortName(out, p.name);
    out.u8(p.type);
    // Type 8 writes a file name and type 7 a single flag byte. Every other type writes its words
    // with no count, so the type alone decides how many are read back.
    if (p.type == 8) {
      shortName(out, p.texture);
    } else if (p.type == 7) {
      out.u8(!p.words.empty() && p.words[0] != 0 ? 1 : 0);
    } else {
      for (std::uint32_t w : p.words) out.u32(w);
    }
  }
  return TypedRecord{typeMaxDxEffectMaterial, out.bytes};
}

ModelFile sampleShaderMaterialModel(const std::string& textureFile) {
  ModelFile m;
  m.root.name = "shaders";
  ShaderMaterialRecord solid;
  solid.name = "solid";
  solid.shaders = {ShaderRecord::solid(0, {255, 0, 0, 255})};
  m.materials.push_back(writeShaderMaterial(solid));
  ShaderMaterialRecord textured;
  textured.name = "textured";
  textured.shaders = {ShaderRecord::textured(0, {255, 255, 255, 255}, textureFile)};
  m.materials.push_back(writeShaderMaterial(textured));
  MaxDxEffectMaterialRecord exported;
  exported.name = "exported";
  exported.source = "//JYPASS: color \"tint\" blendFunction_add\nfloat4 tint;\n";
  exported.techniques = {MaxDxTechnique{"Default", 0, {}}};
  exported.parameters = {MaxDxParameter::floats("tint", {1.0f, 0.5f, 0.25f, 1.0f})};
  m.materials.push_back(writeMaxDxEffectMaterial(exported));
  std::vector<StaticMesh> meshes;
  const MeshGeometry quad = planeGeometry(1.0f, 1.0f, 1, 1);
  for (std::uint32_t k = 0; k < 3; ++k) {
    // Quad k is drawn with material k.
    meshes.push_back(staticMesh(quad, k));
    Node node = Node::mesh(k);
    node.name = "quad" + std::to_string(k);
    // Element 12 of the local matrix becomes -1.5, 0 and 1.5 for k = 0, 1 and 2.
    node.local[12] = -1.5f + 1.5f * static_cast<float>(k);
    m.root.children.push_back(node);
  }
  m.components.push_back(Component::staticMeshCollection(meshes));
  return m;
}

}  // namespace JyTool
