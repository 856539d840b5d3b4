/*
 * Turns a ModelFile, a plain tree of records, into the little-endian bytes of a model file, and
 * also into the text that `jym dump` prints for that file. writeModel writes a fixed header, the
 * materials table, the components table, then the node tree through writeTree and writeNodeRecord,
 * and finally the root's application block. describeModel walks the same records in the same order
 * and numbers nodes by a pre-order walk, so its positions match what the loader sees. sampleModel
 * builds a fixture that fills most node kinds, and the Node and Component factories only preset a
 * type id and the members that kind writes.
 */
#include "tools/jym/JymWriter.h"

#include <fstream>
#include <stdexcept>

#include "tools/jym/DumpFormat.h"

namespace JyTool {

namespace {

// The kinds whose own fields are their values, as floats.
bool storesValues(std::uint32_t typeId) {
  // Decides both what writeNodeRecord writes and what describeNode prints for these kinds. Their
  // floats are written with no count in front, so the size of the values vector alone decides how
  // many floats the record holds.
  switch (typeId) {
    case typeSphere:
    case typeMaxBox:
    case typeMaxCapsule:
    case typeMaxRectangle:
    case typeDirectionalLight:
    case typeOrthoCamera:
    case typePerspectiveCamera:
    case typeConstantField:
    case typeQuadraticField:
    case typeExponentialField:
      return true;
    default:
      return false;
  }
}

// Writes the subtree as the node record, then each child's subtree followed by that child's
// application block, then a zero word that ends the child list. A child's block therefore comes
// after every block inside its own subtree, and the root's block is left to writeModel.
void writeTree(RecordBytes& out, const Node& node) {
  out.raw(writeNodeRecord(node));
  for (const Node& child : node.children) {
    writeTree(out, child);
    out.block(child.appBlock);
  }
  out.u32(0);
}

// Writes a count, then each record's type id and body. The body is written whatever the type id
// is.
void writeTable(RecordBytes& out, const std::vector<TypedRecord>& records) {
  out.u32(static_cast<std::uint32_t>(records.size()));
  for (const TypedRecord& r : records) out.u32(r.typeId).raw(r.body);
}

// ---------------------------------------------------------------- description

namespace F = DumpFormat;

// Nodes in file order, for the positions that constraints and app-block
// order name.
void collect(const Node& node, std::vector<const Node*>& order) {
  // Pre-order traversal: parent before children, children in vector order. Index 0 is always the
  // root. The pointers stay valid only while the tree is not changed.
  order.push_back(&node);
  for (const Node& child : node.children) collect(child, order);
}

// Linear search by address. It returns -1 only for a node that is not in the order, which cannot
// happen when the order was collected from the same tree.
int positionOf(const std::vector<const Node*>& order, const Node& node) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == &node) return static_cast<int>(i);
  }
  return -1;
}

// Children first, the node last: the order the loader receives blocks.
void appOrder(const Node& node, const std::vector<const Node*>& order, std::string& out) {
  // Mirrors writeTree: each child's whole subtree first, then the node, and the root comes last.
  // In sampleModel the sequence starts with apron's position 2 and ends with the root's position
  // 0.
  for (const Node& child : node.children) appOrder(child, order, out);
  F::word(out, std::to_string(positionOf(order, node)));
}

void describeEmitter(const Emitter& e, int level, std::string& out) {
  F::line(
      out, level,
      F::emitterHead(F::name(e.name ? e.name->data() : "", e.name ? e.name->size() : 0, e.name.has_value()),
                     e.seed, e.material, e.flags, e.capacity, e.cycleDuration, e.prewarmTime, e.prewarmStep));
  F::line(
      out, level,
      "shape " + F::hex(e.shapeType) + " values " + F::numbers(e.shapeValues.data(), e.shapeValues.size()));
  for (std::size_t i = 0; i < e.curves.size(); ++i) {
    const Curve& c = e.curves[i];
    std::vector<float> keys;
    // Each curve's (time, value) keys are flattened into one float list. A curve without keys
    // passes an empty list alongside its start and end.
    for (const auto& k : c.keys) keys.insert(keys.end(), k.begin(), k.end());
    F::line(out, level, F::curve(static_cast<int>(i), c.start, c.end, keys));
  }
  // Kind 1 labels the two kind values as stretch terms and every other kind labels them as angles.
  // The mesh list is printed only for kinds 2 and 3, matching writeEmitter.
  F::line(out, level, (e.kind() == 1 ? "stretch " : "angles ") + F::numbers(e.kindValues.data(), 2));
  if (e.kind() >= 2)
    F::line(out, level, F::positions("meshes", std::vector<int>(e.meshes.begin(), e.meshes.end())));
  F::line(out, level,
          F::emitterTexture(e.tilesAcross, e.tilesDown, e.frameCount, e.frameRate, e.loopStartFrame,
                            e.runsPerLife));
  F::line(out, level, F::positions("fields", std::vector<int>(e.forceFields.begin(), e.forceFields.end())));
}

// Prints the node header and then, one level deeper, the fields writeNodeRecord writes for the
// node's kind, followed by its children. Positions come from the pre-order list, so they equal the
// numbers used by look-ats and by the app order line.
void describeNode(const Node& node, int level, const std::vector<const Node*>& order, std::string& out) {
  F::line(out, level,
          "node " + std::to_string(positionOf(order, node)) + " " + F::nodeKindName(node.typeId) + " " +
              F::name(node.name ? node.name->data() : "", node.name ? node.name->size() : 0,
                      node.name.has_value()));
  const int in = level + 1;
  // Bit 0 set means the node starts hidden, so the printed value is the inverse of the bit.
  F::line(out, in, std::string("visible ") + ((node.flags & 1u) != 0 ? "0" : "1"));
  F::line(out, in, "nodeFlags " + F::hex(node.nodeFlags) + " userFlags " + F::hex(node.userFlags));
  F::line(out, in,
          "userText " + F::name(node.userText ? node.userText->data() : "",
                                node.userText ? node.userText->size() : 0, node.userText.has_value()));
  F::line(out, in, "userData " + F::bytes(node.userData.data(), node.userData.size()));
  // A joint's local matrix is its skeleton's, not the node's.
  if (node.typeId != typeJoint) F::line(out, in, "local " + F::numbers(node.local.data(), 16));
  for (const LookAt& c : node.lookAts) {
    F::line(
        out, in,
        "look-at owner " + std::to_string(c.ownerPosition) + " target " + std::to_string(c.targetPosition));
  }
  // The branches below follow the same kind selection as writeNodeRecord. Kinds with no branch,
  // such as the transformable and the cornered unit cube, print only the transform part.
  if (storesValues(node.typeId))
    F::line(out, in, "values " + F::numbers(node.values.data(), node.values.size()));
  if (node.typeId == typeAmbientLight) F::line(out, in, "word " + F::hex(node.word));
  if (node.typeId == typeMesh) F::line(out, in, "mesh " + std::to_string(node.word));
  if (node.typeId == typeParticleEmitter) describeEmitter(node.emitter, in, out);
  if (node.typeId == typeSprite3D) {
    F::line(out, in,
            "sprite material " + std::to_string(node.spriteMaterial) + " size " +
                F::numbers(node.spriteSize.data(), 2));
  }
  if (node.typeId == typeMaterialLib) {
    std::string positions = "materials";
    for (std::int32_t p : node.materials) F::word(positions, std::to_string(p));
    F::line(out, in, positions);
  }
  if (node.typeId == typeLineStrips) {
    for (const LineStrip& strip : node.strips) {
      std::string text = std::string("strip ") + (strip.closed != 0 ? "closed" : "open") + " points " +
                         std::to_string(strip.points.size()) + ":";
      for (const auto& p : strip.points) F::word(text, F::numbers(p.data(), 3));
      F::line(out, in, text);
    }
  }
  if (node.typeId == typeSplines) {
    for (const Spline& spline : node.splines) {
      if (spline.typeId == 0) {
        F::line(out, in, "spline none");
        continue;
      }
      std::string text = "spline segments " + std::to_string(spline.segments.size()) + ":";
      for (const auto& s : spline.segments) F::word(text, F::numbers(s.data(), 12));
      F::line(out, in, text);
    }
  }
  // The root's block is printed last by describeModel, after the whole tree, because writeModel
  // writes it after the tree.
  if (&node != order.front()) F::line(out, in, "app " + F::bytes(node.appBlock.data(), node.appBlock.size()));
  for (const Node& child : node.children) describeNode(child, in, order, out);
}

// Prints the surface counts only, not the positions, triangles, normals or modifiers.
void describeMesh(const GeneralMesh& mesh, std::size_t index, std::string& out) {
  F::line(out, 2,
          "mesh " + std::to_string(index) + " kind " + F::hex(typeGeneralMesh) + " sphere " +
              F::numbers(mesh.sphere.data(), 4) + " surfaces " + std::to_string(mesh.surfaces.size()));
  for (std::size_t k = 0; k < mesh.surfaces.size(); ++k) {
    const MeshSurface& s = mesh.surfaces[k];
    F::line(out, 3,
            "surface " + std::to_string(k) + " material " + std::to_string(s.material) + " indexed " +
                (s.indexed ? "1" : "0") + " positions " + std::to_string(s.positions.size()) + " triangles " +
                std::to_string(s.triangles.size()));
  }
}

}  // namespace

// The starting point for every other Node factory: it sets the type id and the floats, and every
// other member keeps its default.
Node Node::of(std::uint32_t typeId, std::vector<float> values) {
  Node n;
  n.typeId = typeId;
  n.values = std::move(values);
  return n;
}

// For a mesh node, word holds the mesh's position in the mesh collection, numbered general meshes
// first, then static, then skeletal.
Node Node::mesh(std::uint32_t position) {
  Node n = of(typeMesh);
  n.word = position;
  return n;
}

// A joint writes no local matrix or constraint list (see writeTransformPart), only these two words
// after the node part.
Node Node::joint(std::uint32_t skeleton, std::uint32_t joint) {
  Node n = of(typeJoint);
  n.word = skeleton;
  n.jointIndex = joint;
  return n;
}

// Starts from the identity and sets elements 12 to 14, the first three floats of the last group of
// four.
Matrix translation(float x, float y, float z) {
  Matrix m = identityMatrix;
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

// The given name replaces any name the child already had. The returned reference points into
// parent.children, so a later emplace_back into the same parent can invalidate it.
Node& addChild(Node& parent, Node child, const std::string& name) {
  child.name = name;
  return parent.children.emplace_back(std::move(child));
}

Node Node::particleEmitter(Emitter emitter) {
  Node n = of(typeParticleEmitter);
  n.emitter = std::move(emitter);
  return n;
}

Node Node::sprite(std::int32_t material, float width, float height) {
  Node n = of(typeSprite3D);
  n.spriteMaterial = material;
  n.spriteSize = {width, height};
  return n;
}

Node Node::materialLib(std::vector<std::int32_t> positions) {
  Node n = of(typeMaterialLib);
  n.materials = std::move(positions);
  return n;
}

Component Component::meshCollection(std::vector<GeneralMesh> meshes) {
  Component c;
  c.typeId = typeMeshCollection;
  c.meshes = std::move(meshes);
  return c;
}

// Uses the same type id as a general mesh collection. writeMeshCollection writes static meshes
// after the general ones, and here the general list is empty.
Component Component::staticMeshCollection(std::vector<StaticMesh> meshes) {
  Component c;
  c.typeId = typeMeshCollection;
  c.staticMeshes = std::move(meshes);
  return c;
}

Component Component::rawCollection(std::vector<Bytes> blobs) {
  Component c;
  c.typeId = typeRawCollection;
  c.blobs = std::move(blobs);
  return c;
}

// The skeletons are serialised right away and kept as the raw body, so describeModel prints only
// the head line for this component.
Component Component::skeletonCollection(const std::vector<Skeleton>& skeletons) {
  return other(typeSkeletonCollection, writeSkeletonCollection(skeletons).bytes);
}

Component Component::other(std::uint32_t typeId, Bytes body) {
  Component c;
  c.typeId = typeId;
  c.raw = std::move(body);
  return c;
}

namespace {

// The leading count covers all three lists, for example two general meshes and one static mesh
// give 3. Each mesh is then written with its own type id.
void writeMeshCollection(RecordBytes& out, const Component& c) {
  const std::vector<GeneralMesh>& meshes = c.meshes;
  out.u32(static_cast<std::uint32_t>(meshes.size() + c.staticMeshes.size() + c.skeletalMeshes.size()));
  for (const GeneralMesh& mesh : meshes) {
    out.u32(typeGeneralMesh).fs(mesh.sphere.data(), 4).u32(static_cast<std::uint32_t>(mesh.surfaces.size()));
    for (std::size_t k = 0; k < mesh.surfaces.size(); ++k) {
      const MeshSurface& s = mesh.surfaces[k];
      // Surface k takes deformation k when there is one. Otherwise a default is used, which writes
      // zero normals and zero modifiers.
      const SurfaceDeformation d = k < mesh.deformations.size() ? mesh.deformations[k] : SurfaceDeformation{};
      out.u32(s.material).u8(s.indexed ? 1 : 0).u32(static_cast<std::uint32_t>(s.positions.size()));
      for (const auto& p : s.positions) out.fs(p.data(), 3);
      out.u32(static_cast<std::uint32_t>(d.normals.size()));
      for (const auto& n : d.normals) out.fs(n.data(), 3);
      // No texture coordinate sets or colours.
      out.u32(0).u32(0);
      out.u32(static_cast<std::uint32_t>(s.triangles.size()));
      // The triangle list is written from the triangles vector no matter what the indexed byte
      // says.
      for (const auto& t : s.triangles) out.u32(t[0]).u32(t[1]).u32(t[2]);
      out.u32(static_cast<std::uint32_t>(d.modifiers.size()));
      for (const RecordBytes& m : d.modifiers) out.raw(m);
    }
  }
  for (const StaticMesh& mesh : c.staticMeshes) out.u32(typeStaticMesh).raw(writeStaticMesh(mesh));
  for (const SkeletalMesh& mesh : c.skeletalMeshes) out.u32(typeSkeletalMesh).raw(writeSkeletalMesh(mesh));
}

void writeComponents(RecordBytes& out, const std::vector<Component>& components) {
  out.u32(static_cast<std::uint32_t>(components.size()));
  for (const Component& c : components) {
    out.u32(c.typeId);
    // Only these two type ids get a structured body. For any other id the body is raw alone.
    if (c.typeId == typeMeshCollection) {
      writeMeshCollection(out, c);
    } else if (c.typeId == typeRawCollection) {
      out.u32(static_cast<std::uint32_t>(c.blobs.size()));
      for (const Bytes& b : c.blobs) out.block(b);
    }
    // Written for every component, after any structured body, so a mesh or raw collection can
    // carry trailing bytes.
    out.raw(c.raw);
  }
}

}  // namespace

// Field order: type id, flags, reserved word, name, node flags, user flags, user text, user data
// block, then (except for joints) the 16 matrix floats and the typed look-at records ending with a
// zero word.
RecordBytes writeTransformPart(const Node& node) {
  RecordBytes out;
  out.u32(node.typeId).u32(node.flags).u32(node.reserved);
  // A length byte of 255 marks an absent name, so a present name must be 254 bytes or shorter.
  // That is why a size of 255 or more throws.
  if (!node.name) {
    out.u8(255);
  } else {
    if (node.name->size() >= 255) throw std::length_error("node name longer than a u8 length can say");
    out.u8(static_cast<std::uint8_t>(node.name->size())).text(*node.name);
  }
  out.u32(node.nodeFlags).u32(node.userFlags);
  if (!node.userText) {
    // An all-ones length marks absent user text. An empty string writes length 0 instead.
    out.u32(0xFFFFFFFFu);
  } else {
    out.u32(static_cast<std::uint32_t>(node.userText->size())).text(*node.userText);
  }
  out.block(node.userData);
  // A joint reads its local matrix from its skeleton.
  if (node.typeId == typeJoint) return out;
  out.fs(node.local.data(), 16);
  // Each constraint is written as its type id followed by two positions. The zero word after the
  // loop ends the list.
  for (const LookAt& c : node.lookAts) out.u32(typeLookAt).u32(c.ownerPosition).u32(c.targetPosition);
  out.u32(0);
  return out;
}

// Field order follows Emitter's members, apart from the fixed bytes and words right after the
// name.
RecordBytes writeEmitter(const Emitter& e) {
  RecordBytes out;
  if (!e.name) {
    out.u8(255);
  } else {
    if (e.name->size() >= 255) throw std::length_error("emitter name longer than a u8 length can say");
    out.u8(static_cast<std::uint8_t>(e.name->size())).text(*e.name);
  }
  out.u8(0).u8(0).u8(0).u32(0).u32(0);
  out.f(e.prewarmTime).f(e.prewarmStep).u32(e.seed).s32(e.material).f(e.cycleDuration).u32(e.flags);
  out.s32(e.capacity).u32(e.shapeType).fs(e.shapeValues.data(), e.shapeValues.size());
  // All 24 curves are always written. A curve with no keys writes a zero count followed by start
  // and end. A curve with keys writes the count and the key pairs, and its start and end are
  // dropped.
  for (const Curve& c : e.curves) {
    out.u32(static_cast<std::uint32_t>(c.keys.size()));
    if (c.keys.empty()) out.f(c.start).f(c.end);
    for (const auto& k : c.keys) out.f(k[0]).f(k[1]);
  }
  out.f(e.kindValues[0]).f(e.kindValues[1]);
  // Kinds 2 and 3 add a counted list of mesh positions after the two kind values.
  if (e.kind() >= 2) {
    out.u32(static_cast<std::uint32_t>(e.meshes.size()));
    for (std::int32_t m : e.meshes) out.s32(m);
  }
  out.u32(e.tilesAcross).u32(e.tilesDown).u32(e.frameCount).f(e.frameRate).u32(e.loopStartFrame);
  out.u32(e.runsPerLife).u32(static_cast<std::uint32_t>(e.forceFields.size()));
  for (std::int32_t f : e.forceFields) out.s32(f);
  return out;
}

// After the transform part, the kind chooses which members follow. Kinds not listed here, such as
// the transformable and the cornered unit cube, add nothing of their own.
RecordBytes writeNodeRecord(const Node& node) {
  RecordBytes out = writeTransformPart(node);

  if (storesValues(node.typeId)) {
    out.fs(node.values.data(), node.values.size());
  } else if (node.typeId == typeMesh || node.typeId == typeAmbientLight) {
    out.u32(node.word);
  } else if (node.typeId == typeJoint) {
    // Joint: the skeleton's position, then the joint's index in that skeleton.
    out.u32(node.word).u32(node.jointIndex);
  } else if (node.typeId == typeParticleEmitter) {
    out.raw(writeEmitter(node.emitter));
  } else if (node.typeId == typeSprite3D) {
    out.s32(node.spriteMaterial).fs(node.spriteSize.data(), 2);
  } else if (node.typeId == typeMaterialLib) {
    out.u32(static_cast<std::uint32_t>(node.materials.size()));
    for (std::int32_t p : node.materials) out.s32(p);
  } else if (node.typeId == typeLineStrips) {
    out.u32(static_cast<std::uint32_t>(node.strips.size()));
    for (const LineStrip& strip : node.strips) {
      out.u32(static_cast<std::uint32_t>(strip.points.size()));
      for (const auto& p : strip.points) out.fs(p.data(), 3);
      // Only the closed byte is written after each strip's points, and no value is checked.
      out.u8(strip.closed);
    }
  } else if (node.typeId == typeSplines) {
    out.u32(static_cast<std::uint32_t>(node.splines.size()));
    for (const Spline& spline : node.splines) {
      out.u32(spline.typeId);
      // A spline entry with type id 0 is just that word: no segment count and no segments.
      if (spline.typeId == 0) continue;
      out.u32(static_cast<std::uint32_t>(spline.segments.size()));
      for (const auto& s : spline.segments) out.fs(s.data(), 12);
    }
  }
  // Appended for every kind, including type ids the writer does not know, so tests can add
  // trailing or foreign bytes.
  out.raw(node.raw);
  return out;
}

Bytes writeModel(const ModelFile& model) {
  RecordBytes out;
  // Header: the fixed leading word, the kind, the five words, then the flags.
  out.u32(0xCD1A594Au).u32(model.kind);
  for (std::uint32_t w : model.words) out.u32(w);
  out.u32(model.flags);
  // The optional block is present only when flags bit 0 is set. sampleModel sets it, so its three
  // bytes are written.
  if ((model.flags & 1u) != 0)
    out.u32(model.optionalWord).block(model.optionalFirst).block(model.optionalSecond);
  out.u32(model.moreWords[0]).u32(model.moreWords[1]);
  out.fs(model.sphere.data(), 4).fs(model.box.data(), 6);
  writeTable(out, model.materials);
  writeComponents(out, model.components);
  // The root record itself goes first inside writeTree. Its application block is written
  // separately below, after the zero word that closes the root's children.
  writeTree(out, model.root);
  out.block(model.root.appBlock);
  return out.bytes;
}

bool writeModelFile(const std::string& path, const ModelFile& model) {
  const Bytes bytes = writeModel(model);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that failed to open, or a failed write, leaves the stream's failbit set, so the flush
  // result converts to false.
  return static_cast<bool>(file.flush());
}

// Builds the fixture by appending children to parents. Each reference returned by add is used only
// before its parent gets another child, because a later emplace_back can move the parent's vector.
ModelFile sampleModel() {
  ModelFile m;
  m.flags = 1;
  m.optionalFirst = {1, 2, 3};
  m.sphere = {0.0f, 1.0f, 0.0f, 12.5f};
  m.box = {0.0f, 1.0f, 0.0f, 6.0f, 2.0f, 9.0f};
  GeneralMesh flat;
  flat.sphere = {0.0f, 0.0f, 0.0f, 2.0f};
  GeneralMesh round = flat;
  round.sphere[3] = 3.0f;
  m.components.push_back(Component::meshCollection({flat, round}));
  // Three blobs, including an empty one, so a zero-length blob is covered.
  m.components.push_back(Component::rawCollection({{0xDE, 0xAD}, {}, {7}}));

  Node& root = m.root;
  root.name = "table";
  root.userText = "generated";
  root.appBlock = {0x50, 0x48, 0x59, 0x53};
  const auto add = [](Node& parent, Node child, const char* name) -> Node& {
    child.name = name;
    // The block is a single byte: the child's 1-based index among its parent's children at the
    // time it is added. For example, apron gets {1} and ball_start gets {2} under playfield, while
    // lights gets {2} under the root.
    child.appBlock = {static_cast<std::uint8_t>(parent.children.size() + 1)};
    return parent.children.emplace_back(std::move(child));
  };
  Node& playfield = add(root, Node::of(typeTransformable), "playfield");
  playfield.local[13] = 0.25f;
  playfield.appBlock.clear();  // a block of length 0 still reaches the loader
  add(playfield, Node::mesh(1), "apron");
  add(playfield, Node::sphere(0.53f), "ball_start");
  add(playfield, Node::of(typeMaxBox, {1.0f, 2.0f, 3.0f}), "box");
  add(playfield, Node::of(typeMaxCapsule, {0.5f, 2.5f}), "capsule");
  Node& touch = add(playfield, Node::rectangle(2.0f, 4.0f), "touch_area");
  touch.userFlags = 1;
  add(playfield, Node::of(typeCorneredUnitCube), "cube");
  Node strips = Node::of(typeLineStrips);
  strips.strips = {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1}, {{{0, 0, 1}, {0, 0, 2}}, 0}};
  add(playfield, strips, "rail");
  Node splines = Node::of(typeSplines);
  splines.splines = {{typeBezierSpline, {{0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}}}, {0, {}}};
  add(playfield, splines, "ramp_path");
  add(playfield, Node::materialLib({}), "materials");
  Node& lights = add(root, Node::of(typeTransformable), "lights");
  lights.flags = 1;
  add(lights, Node::of(typeDirectionalLight, {0, 0, 0, 0, 1, 0.9f, 0.8f, 1, 1, 1, 1, 1, 2}), "sun");
  Node ambient = Node::of(typeAmbientLight);
  ambient.word = 0x40404040;
  add(lights, ambient, "ambient");
  add(root, Node::of(typePerspectiveCamera, {1.1f, 1.5f, 0.1f, 200.0f}), "camera");
  // Six values, matching the left, right, bottom, top, near and far that Node documents for an
  // ortho camera.
  add(root, Node::of(typeOrthoCamera, {-2, 2, -1, 1, 0.5f, 50}), "overlay");
  add(root, Node::of(typeConstantField, {0, 0, -9.8f}), "gravity");
  add(root, Node::of(typeQuadraticField, {4}), "pull");
  add(root, Node::of(typeExponentialField, {2, 0.5f}), "push");
  // The camera looks at the apron. Every node here is a transform node, so
  // both tables count the nodes in file order.
  std::vector<const Node*> order;
  // The order is collected after every node has been added, so no pointer in it is left dangling
  // by a later reallocation.
  collect(m.root, order);
  // Finds a node by name in pre-order. Comparing the optional name with a C string is false for an
  // unnamed node.
  const auto position = [&](const char* name) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i]->name == name) return static_cast<std::uint32_t>(i);
    }
    throw std::logic_error("sample node missing");
  };
  Node& camera = const_cast<Node&>(*order[position("camera")]);
  // Pre-order gives table 0, playfield 1, apron 2, ten more up to lights 11, sun 12, ambient 13
  // and camera 14, so this stores owner 14 and target 2. The const_cast is valid because order
  // points into m itself.
  camera.lookAts.push_back({position("camera"), position("apron")});
  return m;
}

// Sections in file order: bounds, materials, components, the node tree, the root's block, the app
// order and the two table sizes.
std::string describeModel(const ModelFile& model) {
  std::string out;
  F::line(out, 0, "sphere " + F::numbers(model.sphere.data(), 4));
  F::line(out, 0, "box " + F::numbers(model.box.data(), 6));
  F::line(out, 0, "materials " + std::to_string(model.materials.size()));
  for (std::size_t i = 0; i < model.materials.size(); ++i)
    F::line(out, 1, "material " + std::to_string(i) + " kind " + F::hex(model.materials[i].typeId));
  F::line(out, 0, "components " + std::to_string(model.components.size()));
  for (std::size_t i = 0; i < model.components.size(); ++i) {
    const Component& c = model.components[i];
    const std::string head = "component " + std::to_string(i) + " kind " + F::hex(c.typeId);
    if (c.typeId == typeMeshCollection) {
      // Meshes are numbered general meshes first, then static, then skeletal. For one general
      // mesh, two static and one skeletal, they are numbered 0, 1 and 2, then 3.
      const std::size_t rigid = c.meshes.size() + c.staticMeshes.size();
      F::line(out, 1, head + " meshes " + std::to_string(rigid + c.skeletalMeshes.size()));
      for (std::size_t j = 0; j < c.meshes.size(); ++j) describeMesh(c.meshes[j], j, out);
      for (std::size_t j = 0; j < c.staticMeshes.size(); ++j)
        F::line(out, 2, "mesh " + std::to_string(c.meshes.size() + j) + " kind " + F::hex(typeStaticMesh));
      for (std::size_t j = 0; j < c.skeletalMeshes.size(); ++j)
        F::line(out, 2, "mesh " + std::to_string(rigid + j) + " kind " + F::hex(typeSkeletalMesh));
    } else if (c.typeId == typeRawCollection) {
      F::line(out, 1, head + " blobs " + std::to_string(c.blobs.size()));
      for (std::size_t j = 0; j < c.blobs.size(); ++j)
        F::line(out, 2, "blob " + std::to_string(j) + " " + F::bytes(c.blobs[j].data(), c.blobs[j].size()));
    } else {
      F::line(out, 1, head);
    }
  }
  std::vector<const Node*> order;
  collect(model.root, order);
  describeNode(model.root, 0, order, out);
  F::line(out, 0, "app " + F::bytes(model.root.appBlock.data(), model.root.appBlock.size()));
  std::string blocks = "app order";
  // Produces "app order" followed by the positions in the order the loader gets the blocks, ending
  // with 0 for the root.
  appOrder(model.root, order, blocks);
  F::line(out, 0, blocks);
  // Every node the writer writes but a joint is a transform node.
  std::size_t joints = 0;
  // For sampleModel there are 19 nodes and no joints, so the line reads "spaces 19 transformables
  // 19".
  for (const Node* node : order) joints += node->typeId == typeJoint ? 1 : 0;
  F::line(
      out, 0,
      "spaces " + std::to_string(order.size()) + " transformables " + std::to_string(order.size() - joints));
  return out;
}

}  // namespace JyTool
