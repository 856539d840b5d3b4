/*
 * Builds the two-joint cylinder model. Vertices are laid out ring by ring, take base and bend
 * weights from their height, are packed into 32-byte records of one vertex stream, and are indexed
 * as side quads plus top and bottom fans. skeleton() and mesh() give the skeleton and the skinned
 * mesh, effectSource() and material() give the flat skinning effect, and model() puts them
 * together into one ModelFile. The indices these parts use to refer to each other (material 0,
 * skeleton 0, effect source 1) match the order in which model() pushes its materials and
 * collections.
 */
#include "tools/jym/SkinnedCylinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace JyTool::SkinnedCylinder {

namespace {

// Bytes per vertex: seven floats (28 bytes) for the position, two weights and two zero weights,
// then four joint-index bytes at offset 28. These match the element offsets 0, 12 and 28 declared
// in mesh().
constexpr std::uint32_t kStride = 32;

struct Vertex {
  std::array<float, 3> position;
  std::array<float, 2> weights;  // of joints 0 and 1
};

// Appends one vertex record. The weights are written as a Float4 whose z and w are zero, and the
// joint indices are always 0, 1, 0, 0, so only the first two weights have any effect.
void put(std::vector<std::uint8_t>& out, const Vertex& v) {
  const float values[7] = {v.position[0], v.position[1], v.position[2], v.weights[0],
                           v.weights[1],  0.0f,          0.0f};
  const std::size_t at = out.size();
  out.resize(at + kStride);
  std::memcpy(out.data() + at, values, sizeof values);
  const std::uint8_t joints[4] = {0, 1, 0, 0};
  std::memcpy(out.data() + at + sizeof values, joints, sizeof joints);
}

Vertex at(float x, float y, float z) {
  // The bend weight t maps the height fraction across the blend band and clamps it. For z = 2 the
  // fraction is 0.5, so t = (0.5 - 0.4) / 0.2 = 0.5. For z = 1 the fraction 0.25 clamps t to 0
  // (all base), and for z = 3 the fraction 0.75 clamps t to 1 (all bend). The two weights always
  // sum to 1.
  const float t = std::clamp((z / height - blendFrom) / (blendTo - blendFrom), 0.0f, 1.0f);
  return {{x, y, z}, {1.0f - t, t}};
}

}  // namespace

Skeleton skeleton() {
  Skeleton s;
  s.joints.resize(2);
  // Joint 1 gets height / 2 (2.0) in element 14 of its local matrix and the negated value in its
  // inverse bind, with joint 0 as its parent.
  s.joints[1].local[14] = height * 0.5f;
  s.joints[1].inverseBind[14] = -height * 0.5f;
  s.joints[1].parent = 0;
  return s;
}

SkeletalMesh mesh(std::uint32_t material) {
  std::vector<Vertex> vertices;
  constexpr float kTurn = 6.28318530718f;
  // Makes bands + 1 = 9 rings of 16 vertices, spaced 0.5 apart, as vertices 0 to 143. No seam
  // vertex is repeated, because ring() wraps the segment number.
  for (int k = 0; k <= bands; ++k) {
    const float z = height * static_cast<float>(k) / bands;
    for (int s = 0; s < segments; ++s) {
      const float angle = kTurn * static_cast<float>(s) / segments;
      vertices.push_back(at(radius * std::cos(angle), radius * std::sin(angle), z));
    }
  }
  // The two cap centres follow the rings as vertices 144 and 145. Every index is a uint16, so the
  // vertex count must stay below 65536.
  const auto bottom = static_cast<std::uint16_t>(vertices.size());
  vertices.push_back(at(0.0f, 0.0f, 0.0f));
  const auto top = static_cast<std::uint16_t>(vertices.size());
  vertices.push_back(at(0.0f, 0.0f, height));

  std::vector<std::uint16_t> indices;
  // ring(k, s) is k * segments + s mod segments, so s = segments wraps to 0. For example, ring(1,
  // 16) = 16, which is the same as ring(1, 0).
  const auto ring = [](int k, int s) { return static_cast<std::uint16_t>(k * segments + (s % segments)); };
  // Each quad becomes two triangles, giving 8 * 16 * 2 = 256 side triangles.
  for (int k = 0; k < bands; ++k) {
    for (int s = 0; s < segments; ++s) {
      // Counter-clockwise seen from outside.
      indices.insert(indices.end(), {ring(k, s), ring(k, s + 1), ring(k + 1, s + 1)});
      indices.insert(indices.end(), {ring(k, s), ring(k + 1, s + 1), ring(k + 1, s)});
    }
  }
  for (int s = 0; s < segments; ++s) {
    // The top fan runs s then s + 1, which is counter-clockwise seen from +z. The bottom fan
    // reverses this to run counter-clockwise seen from -z. Together they add 32 triangles, for 864
    // indices in all.
    indices.insert(indices.end(), {top, ring(bands, s), ring(bands, s + 1)});
    indices.insert(indices.end(), {bottom, ring(0, s + 1), ring(0, s)});
  }

  StaticStream stream;
  stream.stride = kStride;
  // All three elements set shortCode, so the writer emits each in its five-byte form.
  stream.elements = {StaticElement{0, usagePosition, 0, elementFloat3, std::uint8_t{0}},
                     StaticElement{12, usageJointWeights, 0, elementFloat4, shortJointWeightsFloat4},
                     StaticElement{28, usageJointIndices, 0, elementUByte4, shortJointIndicesUByte4}};
  for (const Vertex& v : vertices) put(stream.data, v);

  SkeletalSurface surface;
  surface.skeleton = 0;
  surface.surface.material = material;
  surface.surface.streams = {stream};
  surface.surface.indexCount = static_cast<std::uint32_t>(indices.size());
  // The uint16 indices are copied as two bytes each, in host byte order.
  surface.surface.indices.resize(indices.size() * 2);
  std::memcpy(surface.surface.indices.data(), indices.data(), surface.surface.indices.size());

  SkeletalMesh m;
  m.boundJoint = 0;
  // The bounding sphere is centred at mid-height. Its radius, sqrt(0.25 + 4) ≈ 2.06, reaches the
  // rim of both caps.
  m.sphere = {0.0f, 0.0f, height * 0.5f, std::sqrt(radius * radius + height * height * 0.25f)};
  m.surfaces = {surface};
  return m;
}

const std::string& effectSource() {
  // The vertex program reads three vec4 rows per joint from jointMatrices, so six rows cover the
  // two joints. It sums the four weighted transforms.
  static const std::string source = R"(precision mediump float;
uniform mat4 worldViewProjection;
uniform vec4 jointMatrices[6];
uniform vec4 diffuseColor;

// JYBEGIN vsSkinned
attribute vec4 pos;
attribute vec4 jointWeights;
attribute vec4 jointIndices;
vec3 byJoint(float joint, vec4 p) {
  int k = int(joint) * 3;
  return vec3(dot(p, jointMatrices[k]), dot(p, jointMatrices[k + 1]), dot(p, jointMatrices[k + 2]));
}
void main() {
  vec4 p = vec4(pos.xyz, 1.0);
  vec3 skinned = jointWeights.x * byJoint(jointIndices.x, p) + jointWeights.y * byJoint(jointIndices.y, p) +
                 jointWeights.z * byJoint(jointIndices.z, p) + jointWeights.w * byJoint(jointIndices.w, p);
  gl_Position = vec4(skinned, 1.0) * worldViewProjection;
}
// JYEND

// JYBEGIN psFlat
void main() {
  gl_FragColor = diffuseColor;
}
// JYEND

technique Skinned { pass P0 { VertexShader = compile glsl vsSkinned(); PixelShader = compile glsl psFlat(); JyCullFace = none; } }
)";
  return source;
}

EffectMaterialRecord material() {
  EffectMaterialRecord r;
  r.name = "skinned";
  EffectTechnique& technique = r.techniques.emplace_back();
  technique.name = "Skinned";
  technique.passes.push_back({"P0", 0, 0, 0});
  r.techniqueIndex = 0;
  r.parameters = {EffectParameter::floats("diffuseColor", {colour[0], colour[1], colour[2], colour[3]})};
  // Index 1 is the source's slot in the raw collection that model() builds.
  r.effectSourceIndex = 1;
  return r;
}

ModelFile model() {
  ModelFile m;
  m.root.name = rootNode;
  Node base = Node::joint(0, 0);
  base.name = baseJoint;
  Node bend = Node::joint(0, 1);
  bend.name = bendJoint;
  base.children.push_back(bend);
  m.root.children.push_back(base);
  Node skin = Node::mesh(0);
  skin.name = meshNode;
  m.root.children.push_back(skin);

  m.materials.push_back(writeEffectMaterial(material()));
  m.components.push_back(Component::skeletonCollection({skeleton()}));
  Component meshes;
  meshes.skeletalMeshes = {mesh(0)};
  m.components.push_back(meshes);
  // The program collection holds one default entry.
  m.components.push_back(shaderProgramCollection({ShaderProgramEntry{}}));
  const std::string& source = effectSource();
  // Slot 0 of the raw collection is left empty and slot 1 holds the effect source, matching
  // effectSourceIndex.
  m.components.push_back(Component::rawCollection({Bytes{}, Bytes(source.begin(), source.end())}));
  return m;
}

}  // namespace JyTool::SkinnedCylinder
