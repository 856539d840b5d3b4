/*
 * Builds the byte records for effect materials and the shader-program collection, and assembles a
 * sample model that draws with them. writeEffectMaterial writes an EffectMaterialRecord field by
 * field into a RecordBytes buffer, and the EffectParameter factories fill the parameters it
 * writes. sampleEffectMaterial and sampleEffectModel tie the pieces together. The materials'
 * effectSourceIndex 1 selects the second blob of the raw collection, which holds
 * sampleEffectSource. The parameter nodes 1 and 2 are the model's sun and sunDir spaces.
 */
#include "tools/jym/EffectMaterialWriter.h"

#include <bit>

namespace JyTool {

namespace {

// Writes the word most significant byte first, one byte at a time through u8, whatever byte order
// u32 uses; 0x01020304 comes out as the bytes 01 02 03 04.
void be32(RecordBytes& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.u8(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A name is one length byte followed by its characters, with no wider length field.
void shortName(RecordBytes& out, const std::string& text) {
  out.u8(static_cast<std::uint8_t>(text.size())).text(text);
}

}  // namespace

EffectParameter EffectParameter::bare(std::string name, std::uint32_t type, bool hasValue) {
  EffectParameter p;
  p.name = std::move(name);
  p.type = type;
  p.hasValue = hasValue;
  return p;
}

EffectParameter EffectParameter::floats(std::string name, std::vector<float> values) {
  EffectParameter p;
  p.name = std::move(name);
  // Indexed by the number of floats: none gives type 0, one gives type 1, two give 13, three give
  // 14 and four give 2.
  static constexpr std::uint32_t kTypeOfCount[] = {0, 1, 13, 14, 2};
  p.type = kTypeOfCount[values.size()];
  // Each float is stored as its raw IEEE bit pattern, so 1.0f becomes the word 0x3F800000.
  for (float v : values) p.words.push_back(std::bit_cast<std::uint32_t>(v));
  return p;
}

EffectParameter EffectParameter::textureFile(std::string name, std::string file) {
  EffectParameter p;
  p.name = std::move(name);
  p.type = 8;
  p.texture = std::move(file);
  return p;
}

EffectParameter EffectParameter::node(std::string name, std::uint32_t type, std::uint32_t position) {
  EffectParameter p;
  p.name = std::move(name);
  p.type = type;
  // The single word is the position of the node the parameter reads; the sample's lightColor uses
  // 1 for the sun.
  p.words = {position};
  return p;
}

TypedRecord writeEffectMaterial(const EffectMaterialRecord& m) {
  RecordBytes out;
  out.bytes.reserve(256);
  out.u32(static_cast<std::uint32_t>(m.name.size()));
  out.text(m.name);
  out.s32(m.renderPriority);
  // The flags byte, the stored byte and three reserved bytes, then four
  // reserved words.
  out.raw(Bytes{m.flags, m.storedByte, 0, 0, 0});
  out.u32(0).u32(0).u32(0).u32(0);
  // The sampler and technique sections go through be32 for counts and words, while the parameter
  // section further down uses u32 again.
  be32(out, static_cast<std::uint32_t>(m.samplers.size()));
  for (const EffectSampler& s : m.samplers) {
    shortName(out, s.name);
    be32(out, static_cast<std::uint32_t>(s.states.size()));
    for (const auto& [id, value] : s.states) {
      be32(out, id);
      be32(out, value);
    }
  }
  be32(out, static_cast<std::uint32_t>(m.techniques.size()));
  for (const EffectTechnique& t : m.techniques) {
    // A technique without a name is written as the single byte 255 in place of a name length, with
    // no levels, flags or passes after it.
    if (!t.name) {
      out.u8(255);
      continue;
    }
    shortName(out, *t.name);
    // All sixteen level bytes follow the name, one per entry of the array.
    for (std::uint8_t level : t.levels) out.u8(level);
    be32(out, t.flags);
    be32(out, static_cast<std::uint32_t>(t.passes.size()));
    for (const EffectPass& p : t.passes) {
      shortName(out, p.name);
      be32(out, p.vertexProgram);
      be32(out, p.pixelProgram);
      be32(out, p.stateBlob);
    }
  }
  out.s32(m.techniqueIndex);
  out.u32(static_cast<std::uint32_t>(m.parameters.size()));
  for (const EffectParameter& p : m.parameters) {
    shortName(out, p.name);
    // The top bit of the type word records hasValue: a texture (type 8) without a value is written
    // as 8, with one as 0x80000008.
    out.u32(p.type | (p.hasValue ? 0x80000000u : 0u));
    if (p.type == 8) {
      if (p.hasValue) shortName(out, p.texture);
    } else if (p.type == 12) {
      if (p.hasValue) out.u32(p.words.empty() ? 0 : p.words[0]);
      out.u32(p.colourParameter);
    } else if (p.hasValue && p.type != 7) {
      for (std::uint32_t w : p.words) out.u32(w);
    }
  }
  // The default of -1 goes out as 0xFFFFFFFF.
  be32(out, static_cast<std::uint32_t>(m.effectSourceIndex));
  return TypedRecord{typeEffectMaterial, out.bytes};
}

Component shaderProgramCollection(const std::vector<ShaderProgramEntry>& entries) {
  RecordBytes out;
  out.u32(static_cast<std::uint32_t>(entries.size()));
  for (const ShaderProgramEntry& e : entries) {
    // Each entry holds its code block and parameter count, then per parameter its name, six words
    // and two zero words, then the flags word.
    out.block(e.code);
    out.u32(static_cast<std::uint32_t>(e.parameters.size()));
    for (const ShaderProgramParameter& p : e.parameters) {
      shortName(out, p.name);
      for (std::uint32_t w : p.words) out.u32(w);
      out.u32(0).u32(0);
    }
    out.u32(e.flags);
    // Flag bit 0 adds eight zero words after the flags.
    if ((e.flags & 1u) != 0) {
      for (int i = 0; i < 8; ++i) out.u32(0);
    }
  }
  return Component::other(typeShaderProgramCollection, out.bytes);
}

Bytes stateBlob(const std::vector<std::pair<std::int32_t, std::int32_t>>& states) {
  RecordBytes out;
  // Each pair becomes two s32 words, id then value; an empty list yields no bytes at all.
  for (const auto& [id, value] : states) out.s32(id).s32(value);
  return out.bytes;
}

EffectMaterialRecord sampleEffectMaterial(const std::string& name, std::int32_t technique) {
  EffectMaterialRecord r;
  r.name = name;
  const char* names[] = {"Unlit", "Lit", "Blended", "Restored"};
  const std::uint32_t flags[] = {0, 0, 2, 3};
  // Techniques 0 to 3 follow the order of the technique blocks in sampleEffectSource. Each fills
  // all sixteen levels with its own index, and only Restored gets a second pass.
  for (std::uint8_t t = 0; t < 4; ++t) {
    EffectTechnique& each = r.techniques.emplace_back();
    each.name = names[t];
    each.flags = flags[t];
    each.levels.fill(t);
    each.passes.push_back({"P0", 0, 0, 0});
    if (t == 3) each.passes.push_back({"Restore", 0, 0, 0});
  }
  r.techniqueIndex = technique;
  // diffuseTexture is a type-8 parameter without a value, so only its name and type word are
  // written.
  r.parameters = {EffectParameter::floats("diffuseColor", {1.0f, 0.5f, 0.0f, 1.0f}),
                  EffectParameter::bare("diffuseTexture", 8, false), EffectParameter::floats("alpha", {1.0f}),
                  EffectParameter::node("lightColor", 10, 1), EffectParameter::node("lightDir", 9, 2)};
  r.effectSourceIndex = 1;
  return r;
}

ModelFile sampleEffectModel() {
  ModelFile m;
  m.root.name = "table";
  Node sun = Node::of(typeDirectionalLight, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0.5f});
  sun.name = "sun";
  m.root.children.push_back(sun);
  Node direction = Node::of(typeTransformable);
  direction.name = "sunDir";
  m.root.children.push_back(direction);
  // Lists material positions 0 and 1, the two records pushed below.
  Node library = Node::materialLib({0, 1});
  library.name = "materials";
  m.root.children.push_back(library);
  m.materials.push_back(writeEffectMaterial(sampleEffectMaterial("unlit", 0)));
  m.materials.push_back(writeEffectMaterial(sampleEffectMaterial("lit", 1)));
  m.components.push_back(shaderProgramCollection({ShaderProgramEntry{}}));
  const std::string& source = sampleEffectSource();
  // Blob 0 is the empty state list and blob 1 the effect source, the entry that effectSourceIndex
  // 1 selects.
  m.components.push_back(Component::rawCollection({Bytes{}, Bytes(source.begin(), source.end())}));
  return m;
}

const std::string& sampleEffectSource() {
  // Built once on the first call. Each JYBEGIN/JYEND block is a named shader section, and the
  // technique blocks refer to these sections in their compile statements.
  static const std::string source = R"(precision mediump float;
uniform mat4 worldViewProjection;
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
  o_normal = normal;
  gl_Position = pos * worldViewProjection;
}
// JYEND

// JYBEGIN psUnlit
void main() {
  gl_FragColor = texture2D(diffuseTexture, o_tex) * diffuseColor;
}
// JYEND

// JYBEGIN psLit
void main() {
  float lambert = max(dot(normalize(o_normal), -normalize(lightDir)), 0.0);
  gl_FragColor = vec4(texture2D(diffuseTexture, o_tex).rgb * lightColor * lambert, 1.0);
}
// JYEND

technique Unlit { pass P0 { VertexShader = compile glsl vsMain(); PixelShader = compile glsl psUnlit(); JyCullFace = none; } }
technique Lit { pass P0 { VertexShader = compile glsl vsMain(); PixelShader = compile glsl psLit(); JyCullFace = none; } }
technique Blended { pass P0 { VertexShader = compile glsl vsMain(); PixelShader = compile glsl psUnlit(); JyCullFace = none; JyBlend = blend; } }
technique Restored {
  pass P0 { VertexShader = compile glsl vsMain(); PixelShader = compile glsl psUnlit(); JyCullFace = none; JyBlend = blend; }
  pass Restore { JyBlend = none; JyCullFace = back; }
}
)";
  return source;
}

}  // namespace JyTool
