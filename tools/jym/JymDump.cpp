/*
 * Loads a model file through the engine's loader and prints what it read as indented text lines.
 * dumpModel checks the engine file header, then runs Model::load with two helpers. A BlockRecorder
 * captures each node's application block, and a MessageCollector gathers scene-log messages for
 * the failure report. After a successful load it prints bounds, materials, components, the node
 * tree and the order in which blocks were loaded. Node output recurses through children and hands
 * emitters to dumpEmitter. Materials, meshes and nodes are printed as positions in the meta, the
 * mesh collection or the model lists, with -1 where there is none.
 */
#include "tools/jym/JymDump.h"

#include "jy/core/Log.h"
#include "jy/io/EngineFileHeader.h"
#include "jy/io/InputStream.h"
#include "jy/scene/BezierSpline.h"
#include "jy/scene/Camera.h"
#include "jy/scene/EffectElementParticleEmitter.h"
#include "jy/scene/ForceField.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Light.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Sprite3D.h"
#include "jy/scene/TransformableMaterialLib.h"
#include "jy/scene/TransformableMesh.h"
#include "jy/scene/TransformableSpline.h"
#include "tools/jym/DumpFormat.h"

namespace JyTool {

namespace {

namespace F = DumpFormat;
using namespace Jy;
using namespace Jy::Fp;

// Keeps each application block the loader is handed, in order.
class BlockRecorder : public ModelAppLoader {
 public:
  // The node is only compared by address, to match blocks to nodes after loading.
  struct Block {
    const Space* node;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Block> blocks;

  // Reads the block's length bytes from the stream into a new entry and remembers its node; a
  // length of 0 stores an empty block and reads nothing.
  void load(Space& node, int length, InputStream& stream) override {
    Block& block = blocks.emplace_back();
    block.node = &node;
    block.bytes.resize(static_cast<std::size_t>(length));
    if (length > 0) stream.fread_(block.bytes.data(), length);
  }

  // A linear search that returns the first block recorded for the node, or nullptr when the loader
  // handed none; callers print that case as none.
  const Block* of(const Space& node) const {
    for (const Block& b : blocks) {
      if (b.node == &node) return &b;
    }
    return nullptr;
  }
};

// Collects the messages of the scene log while a model loads.
class MessageCollector : public LogOutput {
 public:
  std::string text;
  // Attached to log_scene for exactly the object's lifetime, with logWarning passed to LogOutput.
  // Copying is deleted so that a copy cannot remove the same output a second time.
  MessageCollector() : LogOutput(logWarning) { log_scene.addOutput(*this); }
  ~MessageCollector() override { log_scene.removeOutput(*this); }
  MessageCollector(const MessageCollector&) = delete;
  MessageCollector& operator=(const MessageCollector&) = delete;
  void write(const LogMessage& message) override {
    // Appends the message by its length rather than up to a terminator, and ends each message with
    // a newline.
    text.append(message.text, static_cast<std::size_t>(message.length));
    text += '\n';
  }
};

std::string nameOf(const IString& name) {
  // The null flag lets the format tell a missing name from an empty one.
  return F::name(name.chars, static_cast<std::size_t>(name.length()), !name.isNull());
}

// Returns the node's index in the model's space list, or -1 when it is not there.
int positionIn(const DynamicArray<Space*>& spaces, const Space* node) {
  for (std::int32_t i = 0; i < spaces.count; ++i) {
    if (spaces.items[i] == node) return i;
  }
  return -1;
}

// The values a kind stores as floats, in file order; false for other kinds.
bool valuesOf(const Space& node, std::vector<float>& v) {
  // The casts are tried in order and the first match decides. For example, a directional light
  // gives 13 values: four unused, two colours of four each, then the multiplier.
  if (const auto* s = dynamic_cast<const Transformable_Sphere*>(&node)) {
    v = {s->radius};
  } else if (const auto* b = dynamic_cast<const Transformable_MaxBox*>(&node)) {
    v.assign(b->extents, b->extents + 3);
  } else if (const auto* c = dynamic_cast<const Transformable_MaxCapsule*>(&node)) {
    v.assign(c->values, c->values + 2);
  } else if (const auto* r = dynamic_cast<const Transformable_MaxRectangle*>(&node)) {
    v = {r->length, r->width};
  } else if (const auto* l = dynamic_cast<const DirectionalLight*>(&node)) {
    v.assign(l->unused, l->unused + 4);
    v.insert(v.end(), l->colour, l->colour + 4);
    v.insert(v.end(), l->secondColour, l->secondColour + 4);
    v.push_back(l->multiplier);
  } else if (const auto* o = dynamic_cast<const OrthoCamera*>(&node)) {
    const OrthoFrustum& f = o->orthoFrustum;
    v = {f.left, f.right, f.bottom, f.top, f.nearZ, f.farZ};
  } else if (const auto* p = dynamic_cast<const PerspectiveCamera*>(&node)) {
    const PerspectiveFrustum& f = p->perspective();
    v = {f.horizontalFov(), f.aspectRatio(), f.nearZ(), f.farZ()};
  } else if (const auto* k = dynamic_cast<const ForceField_Constant*>(&node)) {
    v = {k->vector.x, k->vector.y, k->vector.z};
  } else if (const auto* q = dynamic_cast<const ForceField_PointQuadraticDecay*>(&node)) {
    v = {q->strength};
  } else if (const auto* e = dynamic_cast<const ForceField_PointExponentialDecay*>(&node)) {
    v = {e->strength, e->decay};
  } else {
    return false;
  }
  return true;
}

void dumpComponents(const ModelMeta& meta, std::string& out) {
  F::line(out, 0, "components " + std::to_string(meta.components.count));
  for (std::int32_t i = 0; i < meta.components.count; ++i) {
    const ModelComponent& c = *meta.components.items[i];
    const std::string head = "component " + std::to_string(i) + " kind " + F::hex(c.typeInfo().id());
    // Only mesh collections and raw collections are broken down; any other component prints just
    // its index and kind id.
    if (const auto* meshes = dynamic_cast<const ModelComponentCollection_Mesh*>(&c)) {
      F::line(out, 1, head + " meshes " + std::to_string(meshes->entries.count));
      for (std::int32_t j = 0; j < meshes->entries.count; ++j) {
        const Mesh& mesh = *meshes->entries.items[j];
        const auto* general = dynamic_cast<const GeneralMesh*>(&mesh);
        // A mesh that is not a GeneralMesh prints only its kind, without sphere or surfaces.
        if (general == nullptr) {
          F::line(out, 2, "mesh " + std::to_string(j) + " kind " + F::hex(mesh.typeInfo().id()));
          continue;
        }
        const BoundingSphere_float& s = general->boundingSphere;
        const float sphere[4] = {s.centre.x, s.centre.y, s.centre.z, s.radius};
        F::line(out, 2,
                "mesh " + std::to_string(j) + " kind " + F::hex(mesh.typeInfo().id()) + " sphere " +
                    F::numbers(sphere, 4) + " surfaces " + std::to_string(general->surfaces.count));
        for (std::int32_t k = 0; k < general->surfaces.count; ++k) {
          const GeneralMeshSurface& surface = *general->surfaces.items[k];
          // Each surface's material is printed as its position in the meta's material list.
          F::line(out, 3,
                  "surface " + std::to_string(k) + " material " +
                      std::to_string(meta.index(*surface.material())) + " indexed " +
                      (surface.indexed ? "1" : "0") + " positions " +
                      std::to_string(surface.positions.count) + " triangles " +
                      std::to_string(surface.triangles.count));
        }
      }
    } else if (const auto* raw = dynamic_cast<const ModelComponentRawCollection*>(&c)) {
      F::line(out, 1, head + " blobs " + std::to_string(raw->blobs.count));
      for (std::int32_t j = 0; j < raw->blobs.count; ++j) {
        const Array<std::uint8_t>& blob = raw->blobs.items[j];
        F::line(
            out, 2,
            "blob " + std::to_string(j) + " " + F::bytes(blob.items, static_cast<std::size_t>(blob.count)));
      }
    } else {
      F::line(out, 1, head);
    }
  }
}

// The values of the emitter's shape in record order; a cylinder's radii
// carry its cap switches as signs again.
void shapeOf(const ParticleEmitterShape& shape, std::vector<float>& v) {
  if (const auto* o = dynamic_cast<const ParticleEmitterShape_OmniZ*>(&shape)) {
    v = {o->angle0, o->angle1};
  } else if (const auto* p = dynamic_cast<const ParticleEmitterShape_PlaneZ*>(&shape)) {
    v = {p->width, p->height, p->angle0, p->angle1};
  } else if (const auto* d = dynamic_cast<const ParticleEmitterShape_DiskJetZ*>(&shape)) {
    v = {d->width, d->height, d->tilt0, d->tilt1};
  } else if (const auto* c = dynamic_cast<const ParticleEmitterShape_CylinderSurface*>(&shape)) {
    // A cap that is off shows up as a negated radius: bottomCap 0 with radiusX 2 prints -2.
    v = {c->bottomCap != 0 ? c->radiusX : -c->radiusX, c->topCap != 0 ? c->radiusY : -c->radiusY, c->height,
         c->spread0, c->spread1};
  } else if (const auto* s = dynamic_cast<const ParticleEmitterShape_Sphere*>(&shape)) {
    // radius1 comes before radius0, in record order. A shape of any other kind leaves v as the
    // caller passed it, which is empty in dumpEmitter.
    v = {s->radius1, s->radius0, s->spread0, s->spread1};
  }
}

void dumpEmitter(const Model& model, const ModelMeta& meta, const ParticleEmitter& e, int level,
                 std::string& out) {
  // The material is printed as its meta position, or -1 when the emitter has none.
  F::line(out, level,
          F::emitterHead(nameOf(e.name), e.seed, e.material() != nullptr ? meta.index(*e.material()) : -1,
                         e.flags, e.capacity, e.cycleDuration, e.prewarmTime, e.prewarmStep));
  std::vector<float> values;
  shapeOf(*e.shape(), values);
  F::line(
      out, level,
      "shape " + F::hex(e.shape()->typeInfo().id()) + " values " + F::numbers(values.data(), values.size()));
  for (int i = 0; i < ParticleEmitter::curveCount; ++i) {
    const ParticleParameter& c = e.parameters[i];
    std::vector<float> keys;
    // Each key adds its time and value, so a curve of three keys prints six numbers.
    for (const ParticleParameter::Key& k : c.keys) keys.insert(keys.end(), {k.time, k.value});
    F::line(out, level, F::curve(i, c.start, c.end, keys));
  }
  const bool stretched = e.kind() == ParticleEmitter::kindStretched;
  // Stretched emitters print their two stretch values; all others print their two start-angle
  // values.
  F::line(out, level,
          (stretched ? "stretch " : "angles ") + F::numbers(stretched ? e.stretch : e.startAngleRange, 2));
  // Only mesh kinds print meshes, given as positions in the model's mesh collection.
  if (e.kind() >= ParticleEmitter::kindMesh) {
    const auto* collection = static_cast<const ModelComponentCollection_Mesh*>(
        meta.findModelComponentByTypeId(Transformable_Mesh::meshCollectionTypeId));
    std::vector<int> positions;
    for (const SharedPointer<Mesh>& mesh : e.meshes) positions.push_back(collection->indexOf(mesh.get()));
    F::line(out, level, F::positions("meshes", positions));
  }
  F::line(out, level,
          F::emitterTexture(static_cast<std::uint32_t>(e.tilesAcross),
                            static_cast<std::uint32_t>(e.tilesDown), static_cast<std::uint32_t>(e.frameCount),
                            e.frameRate, static_cast<std::uint32_t>(e.loopStartFrame),
                            static_cast<std::uint32_t>(e.runsPerLife)));
  std::vector<int> fields;
  for (const ForceField* field : e.forceFields) {
    // Force fields are printed as positions in model.transformables; every matching index is
    // listed.
    for (std::int32_t i = 0; i < model.transformables.count; ++i) {
      if (model.transformables.items[i] == field) fields.push_back(i);
    }
  }
  F::line(out, level, F::positions("fields", fields));
}

void dumpNode(const Model& model, const ModelMeta& meta, const BlockRecorder& recorder, const Space& node,
              int level, std::string& out) {
  F::line(out, level,
          "node " + std::to_string(positionIn(model.spaces, &node)) + " " + node.typeInfo().name() + " " +
              nameOf(node.name));
  // The node's detail lines are indented one level deeper than its own line.
  const int in = level + 1;
  F::line(out, in, std::string("visible ") + (node.visible ? "1" : "0"));
  F::line(out, in, "nodeFlags " + F::hex(node.nodeFlags) + " userFlags " + F::hex(node.userFlags));
  F::line(out, in,
          "userText " + F::name(node.userText.data, static_cast<std::size_t>(node.userText.length),
                                node.userText.data != nullptr));
  F::line(out, in,
          "userData " + F::bytes(node.userData.items, static_cast<std::size_t>(node.userData.count)));
  if (const auto* t = dynamic_cast<const Transformable*>(&node)) {
    F::line(out, in, "local " + F::numbers(t->localMatrix.m, 16));
    // Only look-at constraints are printed; other constraints in the list are skipped.
    for (const TransformableConstraint* c = t->constraints.first; c != nullptr; c = t->constraints.next(*c)) {
      if (const auto* lookAt = dynamic_cast<const TransformableConstraint_LookAt*>(c)) {
        F::line(out, in,
                "look-at owner " + std::to_string(lookAt->ownerPosition) + " target " +
                    std::to_string(lookAt->targetPosition));
      }
    }
  }
  std::vector<float> values;
  // Kinds that valuesOf does not know print no values line.
  if (valuesOf(node, values)) F::line(out, in, "values " + F::numbers(values.data(), values.size()));
  if (const auto* ambient = dynamic_cast<const AmbientLight*>(&node))
    F::line(out, in, "word " + F::hex(ambient->value));
  if (const auto* meshNode = dynamic_cast<const Transformable_Mesh*>(&node)) {
    const auto* collection = static_cast<const ModelComponentCollection_Mesh*>(
        meta.findModelComponentByTypeId(Transformable_Mesh::meshCollectionTypeId));
    F::line(out, in, "mesh " + std::to_string(collection->indexOf(meshNode->mesh())));
  }
  if (const auto* emitterNode = dynamic_cast<const EffectElement_ParticleEmitter*>(&node)) {
    if (const ParticleEmitter* e = emitterNode->emitter()) dumpEmitter(model, meta, *e, in, out);
  }
  if (const auto* spriteNode = dynamic_cast<const EffectElement_Sprite3D*>(&node)) {
    const Sprite3D& sprite = spriteNode->sprite();
    const float size[2] = {sprite.width, sprite.height};
    const std::int32_t material = sprite.material() != nullptr ? meta.index(*sprite.material()) : -1;
    F::line(out, in, "sprite material " + std::to_string(material) + " size " + F::numbers(size, 2));
  }
  if (const auto* lib = dynamic_cast<const Transformable_MaterialLib*>(&node)) {
    std::string positions = "materials";
    for (const SharedPointer<Material>& m : lib->library.materials)
      F::word(positions, std::to_string(meta.index(*m)));
    F::line(out, in, positions);
  }
  if (const auto* strips = dynamic_cast<const Transformable_LineStrips3*>(&node)) {
    for (const Transformable_LineStrips3::LineStrip& strip : strips->strips) {
      std::string text = std::string("strip ") + (strip.closed ? "closed" : "open") + " points " +
                         std::to_string(strip.points.count) + ":";
      for (const Point3_float& p : strip.points) F::word(text, F::numbers(&p.x, 3));
      F::line(out, in, text);
    }
  }
  if (const auto* splines = dynamic_cast<const Transformable_Spline3*>(&node)) {
    for (const Spline3_float* spline : splines->splines) {
      const auto* bezier = dynamic_cast<const BezierSpline3_float*>(spline);
      // A null spline prints "spline none" and a non-Bezier spline prints its kind id. Each Bezier
      // segment prints 12 numbers.
      if (bezier == nullptr) {
        F::line(out, in,
                spline == nullptr ? "spline none" : "spline kind " + F::hex(spline->typeInfo().id()));
        continue;
      }
      std::string text = "spline segments " + std::to_string(bezier->segments.count) + ":";
      for (const BezierSpline3_float::Segment& s : bezier->segments) F::word(text, F::numbers(s.c, 12));
      F::line(out, in, text);
    }
  }
  // The root's block is printed by dumpModel after the whole tree, so it is skipped here.
  if (&node != model.root) {
    const BlockRecorder::Block* block = recorder.of(node);
    F::line(out, in,
            "app " + (block != nullptr ? F::bytes(block->bytes.data(), block->bytes.size()) : "none"));
  }
  // Children are visited in sibling order, each one level deeper.
  for (const Space* child = node.firstChild; child != nullptr; child = child->nextSibling)
    dumpNode(model, meta, recorder, *child, in, out);
}

}  // namespace

bool dumpModel(const std::vector<std::uint8_t>& bytes, std::string& out) {
  out.clear();
  MessageCollector messages;
  // The size is cast to int32; the jym command refuses files larger than 0x7FFFFFFF bytes before
  // calling this.
  MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  EngineFileHeader header;
  // Eight bytes must be present before the header is read; a shorter input fails with its own
  // message.
  if (!stream.mayHold_(8)) {
    out = "too short for an engine file header\n";
    return false;
  }
  header.fread(stream);
  if (!header.isValid(EngineFileHeader::kindModel)) {
    out = "not a model file\n";
    return false;
  }
  Model model;
  ModelMeta meta;
  BlockRecorder recorder;
  // On failure, the output is the scene-log messages gathered while loading.
  if (!model.load(stream, meta, &recorder, nullptr)) {
    out = messages.text;
    return false;
  }
  const float sphere[4] = {model.sphere.centre.x, model.sphere.centre.y, model.sphere.centre.z,
                           model.sphere.radius};
  const float box[6] = {model.box.centre.x,     model.box.centre.y,     model.box.centre.z,
                        model.box.halfExtent.x, model.box.halfExtent.y, model.box.halfExtent.z};
  F::line(out, 0, "sphere " + F::numbers(sphere, 4));
  F::line(out, 0, "box " + F::numbers(box, 6));
  F::line(out, 0, "materials " + std::to_string(meta.materials.count));
  for (std::int32_t i = 0; i < meta.materials.count; ++i)
    F::line(out, 1,
            "material " + std::to_string(i) + " kind " + F::hex(meta.materials.items[i]->typeInfo().id()));
  dumpComponents(meta, out);
  dumpNode(model, meta, recorder, *model.root, 0, out);
  // Printed after the tree because dumpNode skips the root's block.
  const BlockRecorder::Block* rootBlock = recorder.of(*model.root);
  F::line(
      out, 0,
      "app " + (rootBlock != nullptr ? F::bytes(rootBlock->bytes.data(), rootBlock->bytes.size()) : "none"));
  std::string order = "app order";
  // Lists the node position of each block in the order the loader handed the blocks over.
  for (const BlockRecorder::Block& b : recorder.blocks)
    F::word(order, std::to_string(positionIn(model.spaces, b.node)));
  F::line(out, 0, order);
  F::line(out, 0,
          "spaces " + std::to_string(model.spaces.count) + " transformables " +
              std::to_string(model.transformables.count));
  return true;
}

}  // namespace JyTool
