#pragma once

// Shader materials (type id 0x5001) with their solid (0x6002) and texture
// (0x6003) shaders, and exported effect materials (0x5010) with their
// parameters and "//JYPASS: " directive lines, for model files. The writer
// writes what it is given, also what a reader must refuse.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/jym/JymWriter.h"

namespace JyTool {

inline constexpr std::uint32_t typeShaderMaterial = 0x5001;
inline constexpr std::uint32_t typeSimpleShader = 0x6001;
inline constexpr std::uint32_t typeSolidShader = 0x6002;
inline constexpr std::uint32_t typeTextureShader = 0x6003;
inline constexpr std::uint32_t typeMaxDxEffectMaterial = 0x5010;

// One layer: type id 0 writes an empty entry, a texture shader adds its
// file name.
struct ShaderRecord {
  std::uint32_t typeId = typeSolidShader;
  std::int32_t mode = 0;
  std::uint32_t secondWord = 0;
  std::uint32_t culling = 0;  // 0 none, 1 back, 2 front
  // Red, green, blue, alpha of colours 0 to 3.
  std::array<std::array<std::uint8_t, 4>, 4> colours = {};
  float value = 0.0f;
  std::string texture;

  static ShaderRecord solid(std::int32_t mode, std::array<std::uint8_t, 4> colour1);
  static ShaderRecord textured(std::int32_t mode, std::array<std::uint8_t, 4> colour1, std::string file);
};

struct ShaderMaterialRecord {
  std::string name;  // the base part
  std::int32_t renderPriority = 0;
  std::uint8_t flags = 0;
  bool depthTest = true;
  bool depthWrites = true;
  std::vector<ShaderRecord> shaders;
  // Written as the count when not negative (more than the list: a cut
  // record).
  std::int32_t countOverride = -1;
};

struct MaxDxTechnique {
  std::string name;
  std::uint32_t word = 0;
  std::array<std::uint8_t, 16> bytes = {};
};

struct MaxDxParameter {
  std::string name;
  std::uint8_t type = 1;
  // The stored words of types 0, 1, 2, 9 to 11, 13 and 14; a bool's flag
  // is word 0; a texture's file name for type 8.
  std::vector<std::uint32_t> words;
  std::string texture;

  static MaxDxParameter floats(std::string name, std::vector<float> values);
  static MaxDxParameter textureFile(std::string name, std::string file);
};

struct MaxDxEffectMaterialRecord {
  std::string name;
  std::int32_t renderPriority = 0;
  std::uint8_t flags = 0;
  std::string source;
  std::vector<MaxDxTechnique> techniques;
  std::uint32_t recordWord = 0;
  std::vector<MaxDxParameter> parameters;
};

TypedRecord writeShaderMaterial(const ShaderMaterialRecord& material);
TypedRecord writeMaxDxEffectMaterial(const MaxDxEffectMaterialRecord& material);

// A model with one quad mesh node per material: a flat red solid layer, a
// textured layer over a checker file and an exported effect material whose
// source carries directives.
ModelFile sampleShaderMaterialModel(const std::string& textureFile);

}  // namespace JyTool
