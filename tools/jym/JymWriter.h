#pragma once

// Writes model files (".jym") for tests, fixtures and content; never part of
// the game. Describe the model with the plain records below and call
// writeModel():
//
//   JyTool::ModelFile m;
//   m.root.name = "table";
//   JyTool::Node& ball = m.root.children.emplace_back(JyTool::Node::sphere(0.5f));
//   ball.name = "ball";
//   ball.appBlock = physicsBytes;  // the table host's physics data for the node
//   std::vector<std::uint8_t> bytes = JyTool::writeModel(m);
//
// describeModel() prints a model the way `jym dump` prints what the engine
// read from a file, so the two can be compared line for line.
//
// The writer writes what it is given, also what a reader must refuse
// (foreign type ids, positions past the tables, raw trailing bytes), so
// tests can make broken files too. Numbers are little-endian, floats IEEE
// single.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/jym/RecordBytes.h"
#include "tools/jym/SkeletonWriter.h"
#include "tools/jym/StaticMeshWriter.h"

namespace JyTool {

// Type ids of the records the writer builds.
inline constexpr std::uint32_t typeTransformable = 0x1001;
inline constexpr std::uint32_t typeMesh = 0x1002;
inline constexpr std::uint32_t typeSphere = 0x1004;
inline constexpr std::uint32_t typeMaterialLib = 0x1005;
inline constexpr std::uint32_t typeCorneredUnitCube = 0x1006;
inline constexpr std::uint32_t typeMaxBox = 0x1007;
inline constexpr std::uint32_t typeMaxCapsule = 0x1008;
inline constexpr std::uint32_t typeMaxRectangle = 0x1009;
inline constexpr std::uint32_t typeLineStrips = 0x1020;
inline constexpr std::uint32_t typeSplines = 0x1021;
inline constexpr std::uint32_t typeDirectionalLight = 0x1101;
inline constexpr std::uint32_t typeAmbientLight = 0x1102;
inline constexpr std::uint32_t typeOrthoCamera = 0x1201;
inline constexpr std::uint32_t typePerspectiveCamera = 0x1202;
inline constexpr std::uint32_t typeConstantField = 0xA001;
inline constexpr std::uint32_t typeQuadraticField = 0xA002;
inline constexpr std::uint32_t typeExponentialField = 0xA003;
inline constexpr std::uint32_t typeParticleEmitter = 0x4001;
inline constexpr std::uint32_t typeSprite3D = 0x4002;
inline constexpr std::uint32_t typeShapeOmniZ = 0x2001;
inline constexpr std::uint32_t typeShapePlaneZ = 0x2002;
inline constexpr std::uint32_t typeShapeDiskJetZ = 0x2003;
inline constexpr std::uint32_t typeShapeCylinderSurface = 0x2004;
inline constexpr std::uint32_t typeShapeSphere = 0x2005;
inline constexpr std::uint32_t typeLookAt = 0xD001;
inline constexpr std::uint32_t typeMeshCollection = 0xB001;
inline constexpr std::uint32_t typeRawCollection = 0xB0FF;
inline constexpr std::uint32_t typeGeneralMesh = 0xC001;
inline constexpr std::uint32_t typeBezierSpline = 0x10001;

using Bytes = std::vector<std::uint8_t>;
using Matrix = std::array<float, 16>;

inline constexpr Matrix identityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A look-at constraint: the owner's position in the transformables table and
// the target's in the spaces table (both count nodes in file order).
struct LookAt {
  std::uint32_t ownerPosition = 0;
  std::uint32_t targetPosition = 0;
};

struct LineStrip {
  std::vector<std::array<float, 3>> points;
  // Stored as this byte; any non-zero byte reads as closed.
  std::uint8_t closed = 0;
};

// A Bezier spline: per segment the coefficients a0..a3 of x, then y, then z.
// Type id 0 writes an empty entry.
struct Spline {
  std::uint32_t typeId = typeBezierSpline;
  std::vector<std::array<float, 12>> segments;
};

// An emitter curve: the line from start (at 0) to end (at 1), or, with
// keys, the polyline through the (time, value) keys.
struct Curve {
  float start = 0.0f;
  float end = 0.0f;
  std::vector<std::array<float, 2>> keys;

  static Curve constant(float v) { return {v, v, {}}; }
  static Curve line(float from, float to) { return {from, to, {}}; }
  static Curve through(std::vector<std::array<float, 2>> keys) { return {0.0f, 0.0f, std::move(keys)}; }
};

// The emitter of a particle-emitter node, field by field in record order.
// The particle kind (flags bits 25 and 26) decides the kind block: kind 1
// writes the two kind values as stretch terms, the others as the start-angle
// range, and kinds 2 and 3 add the mesh positions.
struct Emitter {
  std::optional<std::string> name;
  float prewarmTime = 0.0f;
  float prewarmStep = 0.0f;
  std::uint32_t seed = 0;
  std::int32_t material = 0;
  float cycleDuration = 1.0f;
  std::uint32_t flags = 0x10000;
  std::int32_t capacity = 16;
  std::uint32_t shapeType = typeShapeOmniZ;
  std::vector<float> shapeValues = {0.0f, 0.0f};
  std::array<Curve, 24> curves;
  std::array<float, 2> kindValues = {0.0f, 0.0f};
  std::vector<std::int32_t> meshes;
  std::uint32_t tilesAcross = 1;
  std::uint32_t tilesDown = 1;
  std::uint32_t frameCount = 0;
  float frameRate = 0.0f;
  std::uint32_t loopStartFrame = 0;
  std::uint32_t runsPerLife = 0;
  // Positions in the model's transformables table.
  std::vector<std::int32_t> forceFields;

  std::uint32_t kind() const { return (flags >> 25) & 3u; }
};

// A node and its subtree. The node part and the transform part are written
// for every kind; the fields a kind stores come from the members named for
// it; `raw` goes after all of them.
struct Node {
  std::uint32_t typeId = typeTransformable;
  // Bit 0: the node starts hidden.
  std::uint32_t flags = 0;
  std::uint32_t reserved = 0;
  std::optional<std::string> name;
  std::uint32_t nodeFlags = 0;
  std::uint32_t userFlags = 0;
  std::optional<std::string> userText;
  Bytes userData;
  Matrix local = identityMatrix;
  std::vector<LookAt> lookAts;

  // Sphere (radius), box (3 extents), capsule (2 values), rectangle
  // (length, width), directional light (13 values), ortho camera (left,
  // right, bottom, top, near, far), perspective camera (horizontal field of
  // view, aspect ratio, near, far), constant field (vector), quadratic field
  // (strength), exponential field (strength, decay).
  std::vector<float> values;
  // Mesh node: the mesh's position in the mesh collection; ambient light:
  // its stored word; joint: its skeleton's position.
  std::uint32_t word = 0;
  // Joint: the joint's index in its skeleton.
  std::uint32_t jointIndex = 0;
  std::vector<LineStrip> strips;
  std::vector<Spline> splines;
  // Material library: positions in the materials table.
  std::vector<std::int32_t> materials;
  // Particle-emitter node.
  Emitter emitter;
  // Sprite node: its material's position in the materials table, and its
  // width and height.
  std::int32_t spriteMaterial = 0;
  std::array<float, 2> spriteSize = {1.0f, 1.0f};
  Bytes raw;

  // The node's application block, written after its subtree.
  Bytes appBlock;
  std::vector<Node> children;

  static Node of(std::uint32_t typeId, std::vector<float> values = {});
  static Node sphere(float radius) { return of(typeSphere, {radius}); }
  static Node rectangle(float length, float width) { return of(typeMaxRectangle, {length, width}); }
  static Node mesh(std::uint32_t position);
  static Node materialLib(std::vector<std::int32_t> positions);
  static Node particleEmitter(Emitter emitter);
  static Node sprite(std::int32_t material, float width, float height);
  // A joint node: only the node part, then the skeleton's position in the
  // skeleton collection and the joint's index in it.
  static Node joint(std::uint32_t skeleton, std::uint32_t joint);
};

// A surface of a general mesh: its material's position, its positions and
// (when indexed) its triangles; no texture coordinates or colours. Normals
// and modifiers come from the mesh's deformations.
struct MeshSurface {
  std::uint32_t material = 0;
  bool indexed = true;
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

// What a deformed surface adds: its normals and its modifier records
// (writeMorph, writeSkin).
struct SurfaceDeformation {
  std::vector<std::array<float, 3>> normals;
  std::vector<RecordBytes> modifiers;
};

struct GeneralMesh {
  std::array<float, 4> sphere = {0, 0, 0, 1};
  std::vector<MeshSurface> surfaces;
  // Surface k's, when there are more than k; the others have none.
  std::vector<SurfaceDeformation> deformations;
};

// A record of a table: its type id and body. Type id 0 has no body.
struct TypedRecord {
  std::uint32_t typeId = 0;
  Bytes body;
};

// A component of the components table: a mesh collection (general meshes,
// then static meshes, then skinned meshes, numbered in that order), a raw
// collection (byte
// blobs), or any type id with a body of raw bytes.
struct Component {
  std::uint32_t typeId = typeMeshCollection;
  std::vector<GeneralMesh> meshes;
  std::vector<StaticMesh> staticMeshes;
  std::vector<SkeletalMesh> skeletalMeshes;
  std::vector<Bytes> blobs;
  Bytes raw;

  static Component meshCollection(std::vector<GeneralMesh> meshes);
  static Component staticMeshCollection(std::vector<StaticMesh> meshes);
  static Component rawCollection(std::vector<Bytes> blobs);
  static Component other(std::uint32_t typeId, Bytes body);
  static Component skeletonCollection(const std::vector<Skeleton>& skeletons);
};

struct ModelFile {
  std::uint32_t kind = 32;
  std::array<std::uint32_t, 5> words = {};
  // Flags bit 0: the optional block (its word and two byte runs) is written.
  std::uint32_t flags = 0;
  std::uint32_t optionalWord = 0;
  Bytes optionalFirst;
  Bytes optionalSecond;
  std::array<std::uint32_t, 2> moreWords = {};
  std::array<float, 4> sphere = {0, 0, 0, -1};
  std::array<float, 6> box = {0, 0, 0, -1, 0, 0};
  std::vector<TypedRecord> materials;
  std::vector<Component> components;
  Node root;
};

// A transform that only moves by (x, y, z).
Matrix translation(float x, float y, float z);
// The node, named, appended to the parent's children; answers the appended
// node.
Node& addChild(Node& parent, Node child, const std::string& name);

// One node record (type id first) without its children.
RecordBytes writeNodeRecord(const Node& node);
// Its first part, which every node kind stores: the type id, the node part,
// and, for every kind but joints, the local matrix and the constraint list;
// a kind's own fields go after it.
RecordBytes writeTransformPart(const Node& node);
// The emitter's part of a particle-emitter node record.
RecordBytes writeEmitter(const Emitter& emitter);
Bytes writeModel(const ModelFile& model);
// Writes the model to a file; false when it cannot be written.
bool writeModelFile(const std::string& path, const ModelFile& model);

// A model with every node kind the writer knows, look-at constraints, a mesh
// collection, raw blobs and application blocks (one of length 0).
ModelFile sampleModel();

// What `jym dump` prints for the file the engine reads from this model.
// Materials appear by type id only; mesh collections and raw collections
// with their content.
std::string describeModel(const ModelFile& model);

}  // namespace JyTool
