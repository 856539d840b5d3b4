#pragma once

// Effect materials for model files: the material record (type id 0x5048),
// the shader-program collection (0xB200) its passes name, and one shared
// GLSL ES 1.00 effect source whose techniques the tests and content draw
// with. The writer writes what it is given, also what a reader must refuse.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/jym/JymWriter.h"

namespace JyTool {

inline constexpr std::uint32_t typeEffectMaterial = 0x5048;
inline constexpr std::uint32_t typeShaderProgramCollection = 0xB200;

struct EffectSampler {
  std::string name;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> states;
};

struct EffectPass {
  std::string name;
  std::uint32_t vertexProgram = 0;
  std::uint32_t pixelProgram = 0;
  std::uint32_t stateBlob = 0;
};

struct EffectTechnique {
  std::optional<std::string> name;  // none: nothing else is written
  std::array<std::uint8_t, 16> levels = {};
  std::uint32_t flags = 0;
  std::vector<EffectPass> passes;
};

struct EffectParameter {
  std::string name;
  std::uint32_t type = 1;
  bool hasValue = true;
  // The stored words (types 0 to 7, 9 to 14; type 12: node, then colour
  // parameter); a texture's file name for type 8.
  std::vector<std::uint32_t> words;
  std::string texture;
  // Type 12 without a value still names its colour parameter.
  std::uint32_t colourParameter = 0;

  // A parameter of the type with no words yet.
  static EffectParameter bare(std::string name, std::uint32_t type, bool hasValue);
  static EffectParameter floats(std::string name, std::vector<float> values);
  static EffectParameter textureFile(std::string name, std::string file);
  static EffectParameter node(std::string name, std::uint32_t type, std::uint32_t position);
};

struct EffectMaterialRecord {
  std::string name;  // the base part
  std::int32_t renderPriority = 0;
  std::uint8_t flags = 0;
  std::uint8_t storedByte = 0;
  std::vector<EffectSampler> samplers;
  std::vector<EffectTechnique> techniques;
  std::int32_t techniqueIndex = 0;
  std::vector<EffectParameter> parameters;
  std::int32_t effectSourceIndex = -1;
};

struct ShaderProgramParameter {
  std::string name;
  std::array<std::uint32_t, 6> words = {};
};

struct ShaderProgramEntry {
  Bytes code;
  std::vector<ShaderProgramParameter> parameters;
  std::uint32_t flags = 0;
};

TypedRecord writeEffectMaterial(const EffectMaterialRecord& material);
Component shaderProgramCollection(const std::vector<ShaderProgramEntry>& entries);

// The shared effect source: unsectioned uniforms and varyings, a vertex
// section and fragment sections, and the techniques
//   0 "Unlit"    textured and tinted by "diffuseColor" ("diffuseTexture");
//   1 "Lit"      the texture lit by a directional light's colour (type 10,
//                "lightColor") along a node's direction (type 9, "lightDir");
//   2 "Blended"  "Unlit" blended over what is drawn (flag bit 1);
//   3 "Restored" "Blended" with a restore pass that turns blending off.
// Each drawing technique also takes "alpha".
const std::string& sampleEffectSource();

// A model drawn with the sample effect: a root "table" with a directional
// light "sun" (space 1), a node "sunDir" (space 2) and a material library
// "materials" that holds both materials: "unlit"
// (technique 0, "diffuseColor", "diffuseTexture" without a file, "alpha")
// and "lit" (technique 1, also "lightColor" from the sun and "lightDir"
// along sunDir); the shader-program table with one empty block and the raw
// table with the empty state list and the effect source.
ModelFile sampleEffectModel();
// One material of the sample effect drawing with the technique.
EffectMaterialRecord sampleEffectMaterial(const std::string& name, std::int32_t technique);

// Pass state lists as the raw-data table stores them: (id, value) pairs.
Bytes stateBlob(const std::vector<std::pair<std::int32_t, std::int32_t>>& states);

}  // namespace JyTool
