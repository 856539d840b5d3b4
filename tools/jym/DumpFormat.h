#pragma once

// The text form of a model that `jym dump` prints from what the engine read
// and describeModel prints from a writer description: both build it with
// these helpers, so equal models give equal text.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace JyTool::DumpFormat {

inline std::string number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
  return buffer;
}

inline std::string hex(std::uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", v);
  return buffer;
}

// Appends a space and the word.
inline void word(std::string& out, const std::string& w) {
  out += ' ';
  out += w;
}

inline std::string numbers(const float* values, std::size_t n) {
  std::string out = n > 0 ? number(values[0]) : std::string();
  for (std::size_t i = 1; i < n; ++i) word(out, number(values[i]));
  return out;
}

// "L: aa bb ..." for a byte run.
inline std::string bytes(const std::uint8_t* data, std::size_t n) {
  std::string out = std::to_string(n) + ":";
  for (std::size_t i = 0; i < n; ++i) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, " %02x", data[i]);
    out += buffer;
  }
  return out;
}

// A quoted name, or none.
inline std::string name(const char* text, std::size_t n, bool present) {
  if (!present) return "none";
  std::string out(1, '"');
  out.append(text, n);
  out += '"';
  return out;
}

// One line at an indentation of two spaces per level.
inline void line(std::string& out, int level, const std::string& text) {
  out.append(static_cast<std::size_t>(2 * level), ' ');
  out += text;
  out += '\n';
}

// An emitter curve: "curve i line start end" or "curve i keys n: t v ...",
// the keys given as times and values in turn.
inline std::string curve(int index, float start, float end, const std::vector<float>& keys) {
  std::string out = "curve " + std::to_string(index);
  if (keys.empty()) return out + " line " + number(start) + " " + number(end);
  return out + " keys " + std::to_string(keys.size() / 2) + ": " + numbers(keys.data(), keys.size());
}

// The emitter's head line.
inline std::string emitterHead(const std::string& quotedName, std::uint32_t seed, int material,
                               std::uint32_t flags, int capacity, float cycle, float prewarmTime,
                               float prewarmStep) {
  return "emitter " + quotedName + " seed " + std::to_string(seed) + " material " + std::to_string(material) +
         " flags " + hex(flags) + " capacity " + std::to_string(capacity) + " cycle " + number(cycle) +
         " prewarm " + number(prewarmTime) + " " + number(prewarmStep);
}

inline std::string emitterTexture(std::uint32_t across, std::uint32_t down, std::uint32_t frames, float rate,
                                  std::uint32_t loopStart, std::uint32_t runs) {
  return "texture tiles " + std::to_string(across) + " " + std::to_string(down) + " frames " +
         std::to_string(frames) + " rate " + number(rate) + " loop " + std::to_string(loopStart) + " runs " +
         std::to_string(runs);
}

// "word" followed by the positions.
inline std::string positions(const char* head, const std::vector<int>& list) {
  std::string out = head;
  for (int p : list) word(out, std::to_string(p));
  return out;
}

// The registered name of a node kind the writer knows, or "?".
inline const char* nodeKindName(std::uint32_t typeId) {
  switch (typeId) {
    case 0x1001:
      return "Fp::Transformable";
    case 0x1002:
      return "Fp::Transformable_Mesh";
    case 0x1004:
      return "Fp::Transformable_Sphere";
    case 0x1005:
      return "Fp::Transformable_MaterialLib";
    case 0x1006:
      return "Fp::Transformable_CorneredUnitCube";
    case 0x1007:
      return "Fp::Transformable_MaxBox";
    case 0x1008:
      return "Fp::Transformable_MaxCapsule";
    case 0x1009:
      return "Fp::Transformable_MaxRectangle";
    case 0x1020:
      return "Fp::Transformable_LineStrips3";
    case 0x1021:
      return "Fp::Transformable_Spline3";
    case 0x1030:
      return "Fp::Joint";
    case 0x1101:
      return "Fp::DirectionalLight";
    case 0x1102:
      return "Fp::AmbientLight";
    case 0x1201:
      return "Fp::OrthoCamera";
    case 0x1202:
      return "Fp::PerspectiveCamera";
    case 0xA001:
      return "Fp::ForceField_Constant";
    case 0xA002:
      return "Fp::ForceField_PointQuadraticDecay";
    case 0xA003:
      return "Fp::ForceField_PointExponentialDecay";
    case 0x4001:
      return "Fp::EffectElement_ParticleEmitter";
    case 0x4002:
      return "Fp::EffectElement_Sprite3D";
    default:
      return "?";
  }
}

}  // namespace JyTool::DumpFormat
