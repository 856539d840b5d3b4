/*
 * Reads a model body into a ModelMeta through ModelReader, then moves the meta's tables into the
 * model so that the model owns its nodes and indexes them. The order matters: preamble, materials,
 * components, node tree with application blocks, re-registration of nodes, then resolving, and
 * finally the hand-over of the tables. If any step fails, the model is emptied and deletes
 * whatever nodes were read. The rest of the file handles lookups by name, deep copies that map
 * references through a second meta, binding animation channels by index or by category and name,
 * and uploads driven through a temporary Scene.
 */
#include "jy/scene/Model.h"

#include <utility>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/io/EngineFileHeader.h"
#include "jy/io/InputStream.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/Animation.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"

namespace Jy {

namespace {

// Moves a table's contents into another (emptied first); the source is left
// empty.
template <class T>
void takeOver(DynamicArray<T>& target, DynamicArray<T>& source) {
  // Destroying the target first means the swap hands its emptied state to the source, so the
  // source ends empty instead of holding the target's old entries.
  target.destroy();
  std::swap(target.items, source.items);
  std::swap(target.count, source.count);
  std::swap(target.capacity, source.capacity);
}

// Always false, after logging why the model cannot be used.
bool modelFails(const PureString& modelName, const char* what) {
  JY_LOG(log_scene, logError, "model %n: %n", modelName, PureString(what));
  return false;
}

// The reading of one model body: the stream, the tables, the application
// block loader, and the failure messages.
class ModelReader {
 public:
  // The name is held by reference, so the string behind it must outlive the reader; load passes
  // the model's own name.
  ModelReader(InputStream& stream, ModelMeta& meta, Fp::ModelAppLoader* loader, const IString& modelName)
      : stream_(stream), meta_(meta), loader_(loader), modelName_(modelName) {}

  bool fail(const char* what) const { return modelFails(modelName_.view(), what); }

  // The skipped words, the optional block, the bounds.
  bool readPreamble(BoundingSphere_float& sphere, Aabb_float& box) {
    // 24 bytes covers the five skipped words plus the flags word (6 × 4).
    if (!stream_.mayHold_(24)) return fail("file ends inside its header");
    for (int i = 0; i < 5; ++i) (void)stream_.fread_u32();
    const std::uint32_t flags = stream_.fread_u32();
    if ((flags & 1u) != 0) {
      // 8 bytes covers the leading word and the first length prefix; skipPrefixed checks each
      // run's own length.
      if (!stream_.mayHold_(8)) return fail("file ends inside its optional block");
      (void)stream_.fread_u32();
      if (!skipPrefixed() || !skipPrefixed()) return fail("optional block runs past the end of the file");
    }
    // 48 bytes is two words (8), the sphere (centre and radius, 16) and the box (two corners, 24).
    if (!stream_.mayHold_(48)) return fail("file ends before its bounds");
    (void)stream_.fread_u32();
    (void)stream_.fread_u32();
    sphere.read_le(stream_);
    box.read_le(stream_);
    return true;
  }

  // One node with its subtree (depth counts the node's ancestors).
  bool readNode(Fp::Space* parent, Fp::Space*& node, int depth) {
    // Cleared first so the caller sees null both at a list's end and after a failure.
    node = nullptr;
    Fp::Space* created = nullptr;
    if (!Fp::Space::ecreateStored(stream_, meta_, created)) return fail("a node record cannot be used");
    // A null node with a true result is the 0 id that ends a child list.
    if (created == nullptr) return true;
    // The node is listed in the meta already, so the failed load deletes it.
    if (depth > tModel<Fp::Tc, 32u>::maxTreeDepth) return fail("nodes nested too deeply");
    if (parent != nullptr) parent->appendChild(*created);
    node = created;
    Fp::Space* child = nullptr;
    // The first child comes straight after its parent's record; each child's block follows that
    // child's whole subtree, then the next sibling is read, until the null that ends the list.
    if (!readNode(created, child, depth + 1)) return false;
    while (child != nullptr) {
      if (!readAppBlock(*child)) return false;
      if (!readNode(created, child, depth + 1)) return false;
    }
    return true;
  }

  // The node's application block, handed to the loader or skipped; reading
  // goes on right after the block whatever the loader read.
  bool readAppBlock(Fp::Space& node) {
    if (!stream_.mayHold_(4)) return fail("file ends before an application block");
    const std::uint32_t length = stream_.fread_u32();
    // The cap keeps the length within int for the loader and rules out sizes the stream could
    // never hold.
    if (length > 0x7FFFFFFFu || !stream_.mayHold_(length))
      return fail("application block runs past the end of the file");
    // The end is fixed before the loader runs, so a loader that reads too little or too much
    // cannot shift where parsing resumes.
    const std::int64_t end = stream_.getPosition() + length;
    if (loader_ != nullptr) {
      loader_->load(node, static_cast<int>(length), stream_);
      // end - length is the block's first byte, so read is how far the loader moved.
      const std::int64_t read = stream_.getPosition() - (end - length);
      if (read != length) {
        JY_LOG(log_scene, logWarning, "model %n: the application loader read %n of a block of %n bytes",
               modelName_, read, static_cast<std::int64_t>(length));
      }
    }
    // A seek is needed only when the loader stopped somewhere other than the end; a failed seek
    // fails the load.
    if (stream_.getPosition() != end && !stream_.seekSet(end))
      return fail("cannot move past an application block");
    return true;
  }

 private:
  bool skipPrefixed() {
    if (!stream_.mayHold_(4)) return false;
    const std::uint32_t n = stream_.fread_u32();
    // The same bound as application blocks; the run is skipped by seeking rather than read.
    if (n > 0x7FFFFFFFu || !stream_.mayHold_(n)) return false;
    return stream_.seekSet(stream_.getPosition() + n);
  }

  InputStream& stream_;
  ModelMeta& meta_;
  Fp::ModelAppLoader* loader_;
  const IString& modelName_;
};

// Counts the node and its ancestors: null gives 0, the root gives 1, which is the depth a new
// child of that node has.
int depthOf(const Fp::Space* node) {
  int depth = 0;
  for (; node != nullptr; node = node->parent) ++depth;
  return depth;
}

}  // namespace

template <class C, unsigned int Kind>
tModel<C, Kind>::~tModel() {
  destroy();
}

template <class C, unsigned int Kind>
void tModel<C, Kind>::destroy() {
  empty_();
  setName(PureString());
}

template <class C, unsigned int Kind>
void tModel<C, Kind>::empty_() {
  // Nodes are deleted because the model owns them; the other tables only point into nodes or
  // registries and are just cleared.
  for (std::int32_t i = 0; i < spaces.count; ++i) delete spaces.items[i];
  spaces.destroy();
  animatables.destroy();
  transformables.destroy();
  processables.destroy();
  renderableSurfaces.destroy();
  textures.destroy();
  root = nullptr;
  sphere = BoundingSphere_float{{0.0f, 0.0f, 0.0f}, -1.0f};
  // Same empty bounds as a new model.
  box = Aabb_float{{0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
}

template <class C, unsigned int Kind>
bool tModel<C, Kind>::loadWithHeader(const PureString& name, InputStream& stream, Fp::ModelAppLoader* loader,
                                     LoadEvents* events) {
  EngineFileHeader header;
  // The header is read only when at least 8 bytes remain.
  if (!stream.mayHold_(8)) return modelFails(name, "file too short for an engine file header");
  header.fread(stream);
  if (!header.isValid(EngineFileHeader::kindModel)) return modelFails(name, "not a model file");
  return load(name, stream, loader, events);
}

template <class C, unsigned int Kind>
bool tModel<C, Kind>::loadableLoad(const PureString& name, InputStream& stream, LoadEvents* events) {
  return loadWithHeader(name, stream, nullptr, events);
}

template <class C, unsigned int Kind>
bool tModel<C, Kind>::load(const PureString& name, InputStream& stream, Fp::ModelAppLoader* loader,
                           LoadEvents* events) {
  ModelMeta meta;
  std::int32_t end = -1;
  // Finds the last separator: for "models/car.mdl" end is 6 and the base path is "models/"; a name
  // without one leaves the base path unset.
  for (std::int32_t i = 0; i < name.length; ++i) {
    const char c = name.data[i];
    if (c == '/' || c == '|' || c == '\\') end = i;
  }
  if (end >= 0) meta.basePath.set(name.data, end + 1);
  return load(stream, meta, loader, events);
}

template <class C, unsigned int Kind>
bool tModel<C, Kind>::load(InputStream& stream, ModelMeta& meta, Fp::ModelAppLoader* loader, LoadEvents*) {
  // A model loaded again starts empty; it keeps the name it is loaded under.
  empty_();
  ModelReader reader(stream, meta, loader, this->name());
  // Empties the model again; the reader has said why.
  const auto failed = [&] {
    // The nodes read so far are listed in the meta until they move into
    // the model.
    if (spaces.count == 0) takeOver(spaces, meta.spaces);
    empty_();
    return false;
  };
  const auto fail = [&](const char* what) {
    reader.fail(what);
    return failed();
  };

  // The bounds are read straight into the model; a failure resets them through empty_.
  if (!reader.readPreamble(sphere, box)) return failed();
  if (!meta.load_(stream)) return fail("the materials table cannot be used");
  if (!meta.load(stream)) return fail("the components table cannot be used");
  Fp::Space* first = nullptr;
  // The root is read with no parent at depth 0; its own application block is read last, after all
  // of its subtree.
  if (!reader.readNode(nullptr, first, 0)) return failed();
  // The node list began with its 0 id.
  if (first == nullptr) return fail("the model has no root node");
  root = first;
  if (!reader.readAppBlock(*root)) return failed();

  // Every node registers again in load order: the spaces table is rebuilt
  // (without joints) and the animatables table gets the nodes' entries.
  takeOver(spaces, meta.spaces);
  // This second registration gives the animatables table its node entries in load order, which is
  // the order animation files index.
  for (Fp::Space* node : spaces) node->addTo(meta);

  // Materials resolve before components, and components before nodes, so a later stage can rely on
  // what an earlier stage resolved or registered.
  for (std::int32_t i = 0; i < meta.materials.count; ++i) {
    if (!meta.materials.items[i]->resolveReferences(meta))
      return fail("a material cannot be built from the model");
  }
  // Resolving and registering may add components; the loops see them too.
  for (std::int32_t i = 0; i < meta.components.count; ++i) {
    if (!meta.components.items[i]->resolveReferences(meta))
      return fail("a component names what the model does not have");
  }
  // Components register only after all of them have resolved.
  for (std::int32_t i = 0; i < meta.components.count; ++i) meta.components.items[i]->addTo(meta);
  // Nodes resolve in depth-first order from the root, after every component has registered.
  for (Fp::Space* node = root; node != nullptr; node = node->depthWalkNext()) {
    if (!node->resolveReferences(meta)) return fail("a node names what the model does not have");
  }

  // The meta keeps its materials and components; only these index tables move to the model.
  takeOver(transformables, meta.transformables);
  takeOver(processables, meta.processables);
  takeOver(renderableSurfaces, meta.renderableSurfaces);
  takeOver(textures, meta.textures);
  takeOver(animatables, meta.animatables);
  return true;
}

template <class C, unsigned int Kind>
bool tModel<C, Kind>::loadSpace(InputStream& stream, ModelMeta& meta, Fp::Space* parent,
                                Fp::ModelAppLoader* loader, Fp::Space*& node) {
  // depthOf(parent) makes the nesting limit count the ancestors already in place above this
  // subtree.
  return ModelReader(stream, meta, loader, this->name()).readNode(parent, node, depthOf(parent));
}

template <class C, unsigned int Kind>
Fp::Space& tModel<C, Kind>::addSpace(Fp::Space* node, Fp::Space* parent) {
  // The node is not registered in any index table; call registerNodes after adding nodes.
  spaces.add(node);
  if (parent != nullptr) parent->appendChild(*node);
  // Only the first node added becomes the root; later nodes with no parent stay outside the tree.
  if (root == nullptr) root = node;
  return *node;
}

template <class C, unsigned int Kind>
void tModel<C, Kind>::registerNodes() {
  ModelMeta meta;
  for (std::int32_t i = 0; i < spaces.count; ++i) spaces.items[i]->addTo(meta);
  // Only these two tables are replaced, by copy; processables, surfaces and textures keep their
  // old contents.
  animatables = meta.animatables;
  transformables = meta.transformables;
}

template <class C, unsigned int Kind>
Fp::Space* tModel<C, Kind>::findSpaceByName(const PureString& name) const {
  // Same length and bytes; a view without text matches only a missing name.
  for (Fp::Space* node : spaces) {
    if (node->name == name) return node;
  }
  return nullptr;
}

template <class C, unsigned int Kind>
Fp::Space& tModel<C, Kind>::getSpaceByName(const PureString& name) const {
  Fp::Space* node = findSpaceByName(name);
  if (node == nullptr) JY_FATAL("model has no node of that name");
  return *node;
}

template <class C, unsigned int Kind>
Material* tModel<C, Kind>::findMaterialByName(const PureString& name) const {
  // A temporary meta is built on each call by registering every node, so the cost of a lookup
  // grows with the model.
  ModelMeta meta;
  getModelMeta(meta);
  for (const SharedPointer<Material>& material : meta.materials) {
    if (material->name == name) return material.get();
  }
  return nullptr;
}

template <class C, unsigned int Kind>
Material& tModel<C, Kind>::getMaterialByName(const PureString& name) const {
  Material* material = findMaterialByName(name);
  if (material == nullptr) JY_FATAL("model has no material of that name");
  return *material;
}

template <class C, unsigned int Kind>
void tModel<C, Kind>::updateMaterialLightParametersFrom(Fp::Model& source) {
  ModelMeta meta;
  getModelMeta(meta);
  for (const SharedPointer<Material>& material : meta.materials) {
    // Only effect materials take light parameters; the type check guards the downcast.
    if (material->isInstanceOf(EffectMaterial::staticTypeInfo())) {
      static_cast<EffectMaterial&>(*material).updateLightParametersFrom(source);
    }
  }
}

template <class C, unsigned int Kind>
void tModel<C, Kind>::getModelMeta(ModelMeta& meta) const {
  // Reserves room for at least as many animatables as the model has, to avoid regrowth while nodes
  // register.
  meta.animatables.reserve(meta.animatables.count + animatables.count);
  for (Fp::Space* node : spaces) node->addTo(meta);
  // Registering may add components; the loop sees them too.
  for (std::int32_t i = 0; i < meta.components.count; ++i) meta.components.items[i]->addTo(meta);
}

template <class C, unsigned int Kind>
void tModel<C, Kind>::copyTo(tModel& target, std::uint32_t flags, bool cloneMaterials) const {
  // Emptying the target would delete this model's own nodes.
  if (&target == this) JY_FATAL("copying a model onto itself");
  target.empty_();

  ModelMeta source;
  getModelMeta(source);
  ModelMeta copied;
  // The copied meta mirrors the source's material order, so clones can map each reference by its
  // position.
  for (const SharedPointer<Material>& material : source.materials) {
    if (cloneMaterials) {
      Material* clone = material->clone();
      copied.add(*clone);
      materialRepository.add(*clone, false);
    } else {
      copied.add(*material);
    }
  }

  for (std::int32_t k = 0; k < spaces.count; ++k) {
    const Fp::Space& original = *spaces.items[k];
    // The source and copied metas let the clone turn references to this model's materials into the
    // copied ones.
    Fp::Space* copy = original.clone(flags, source, copied);
    target.spaces.add(copy);
    if (copy->isInstanceOf(Fp::Transformable::staticTypeInfo()))
      target.transformables.add(static_cast<Fp::Transformable*>(copy));
    // Node 0 is taken as the root.
    if (k == 0) {
      target.root = copy;
      continue;
    }
    // Parents come before their children: search backwards from k.
    for (std::int32_t j = k - 1; j >= 0; --j) {
      if (spaces.items[j] == original.parent) {
        target.spaces.items[j]->appendChild(*copy);
        break;
      }
    }
  }

  ModelMeta fresh;
  fresh.reserveFor(source);
  // Registering the copies builds the target's tables, in the order used by registerNodes and
  // getModelMeta.
  target.getModelMeta(fresh);
  takeOver(target.animatables, fresh.animatables);
  takeOver(target.processables, fresh.processables);
  takeOver(target.renderableSurfaces, fresh.renderableSurfaces);
  takeOver(target.textures, fresh.textures);
  if (cloneMaterials) {
    // Cloned materials still point at source nodes; this retargets them to the copies registered
    // in fresh.
    for (const SharedPointer<Material>& material : fresh.materials) material->changeReferences(source, fresh);
  }
  // Bounds are copied as stored, not recomputed.
  target.sphere = sphere;
  target.box = box;
}

template <class C, unsigned int Kind>
bool tModel<C, Kind>::createAnimationInstance(const Fp::Animation& animation,
                                              Fp::AnimationInstance& instance) {
  // Released first so bindings from an earlier animation do not keep playing.
  instance.releaseBindings();
  instance.length = animation.length;
  instance.rate = animation.rate;
  instance.loop = animation.loop;
  return addToAnimationInstance(animation, instance);
}

namespace {

// A slot the target does not have (an animation made for a skeleton with
// more joints, say) is dropped, so no setter ever writes outside the target.
void bindChecked(Fp::AnimationInstance& instance, Animatable& target, int slot,
                 AnimationChannel_float* channel) {
  if (!target.animatableAccepts(slot)) {
    JY_LOG(log_jy, logWarning, "Animation slot %n is outside its target; the channel is dropped", slot);
    return;
  }
  instance.add(&target, slot, channel);
}

void bindForwarded(Fp::AnimationInstance& instance, Animatable& match, int slot,
                   AnimationChannel_float* channel) {
  // Forwarding may change both target and slot, so the range check applies to the forwarded
  // target.
  int forwardedSlot = slot;
  Animatable* target = match.animatableForward(forwardedSlot);
  bindChecked(instance, *target, forwardedSlot, channel);
}

}  // namespace

template <class C, unsigned int Kind>
bool tModel<C, Kind>::addToAnimationInstance(const Fp::Animation& animation,
                                             Fp::AnimationInstance& instance) {
  // Reserves one binding per node; a category node can add more.
  instance.reserveFor(animation.nodes.count);
  for (std::int32_t i = 0; i < animation.nodes.count; ++i) {
    const Fp::Animation::Node& node = animation.nodes.items[i];
    // A node the file gave no channel has nothing to drive.
    if (!node.channel) continue;
    // Negative targets also take this branch and are rejected as out of range.
    if (node.target < Animatable::maxIndexTarget) {
      // The index comes from the file: one outside the table is not ours to follow.
      if (node.target < 0 || node.target >= animatables.count) {
        JY_LOG(log_scene, logError, "model %n: animation %n drives animatable %n of %n", this->name(),
               animation.loadableName, node.target, animatables.count);
        // Releases every binding in the instance, including ones made before this call.
        instance.releaseBindings();
        return false;
      }
      bindChecked(instance, *animatables.items[node.target], node.slot, node.channel.get());
      continue;
    }
    // Every match binds, so a single animation node can drive several targets with one channel.
    const auto category = static_cast<std::uint32_t>(node.target);
    for (std::int32_t a = 0; a < animatables.count; ++a) {
      Animatable& candidate = *animatables.items[a];
      if (candidate.animatableCategory() == category && *candidate.animatableName() == node.name) {
        bindForwarded(instance, candidate, node.slot, node.channel.get());
      }
    }
    // Joint nodes are searched separately in the spaces table, recognised by type id.
    for (std::int32_t s = 0; s < spaces.count; ++s) {
      Fp::Space& candidate = *spaces.items[s];
      if (candidate.typeInfo().id() != jointTypeId) continue;
      if (candidate.animatableCategory() == category && *candidate.animatableName() == node.name) {
        bindForwarded(instance, candidate, node.slot, node.channel.get());
      }
    }
  }
  return true;
}

// The one instantiation; the header declares it extern so other files do not instantiate it.
template class tModel<Fp::Tc, 32u>;

namespace Fp {

void Model::upload(GraphicsContext& context, bool flag) {
  // The per-context tables are grown first so every upload below has a slot for this context.
  bitmapRepository.updateBitmapManagers();
  materialRepository.updateMaterialManagers();
  // A scene holding only this model reuses the scene's walk over the surfaces of drawing nodes.
  Scene scene;
  scene.add(*this);
  scene.upload(context, flag);
  uploadTextures(context, flag);
}

void Model::removeFrom(GraphicsContext& context) {
  Scene scene;
  scene.add(*this);
  scene.removeFrom(context);
  removeTexturesFrom(context);
}

void Model::uploadTextures(GraphicsContext& context, bool flag) {
  for (const std::int32_t index : textures) {
    // An index that has no texture yet is skipped.
    if (Texture* texture = bitmapRepository.texture(index)) texture->upload(context, flag);
  }
}

void Model::removeTexturesFrom(GraphicsContext& context) {
  for (const std::int32_t index : textures) {
    // The same skip as uploadTextures.
    if (Texture* texture = bitmapRepository.texture(index)) texture->removeFrom(context);
  }
}

void Model::addTo(UploadRepository& repository) {
  Scene scene;
  scene.add(*this);
  scene.addTo(repository);
  // A texture that is not loaded yet has nothing to upload.
  for (const std::int32_t index : textures) {
    if (Texture* texture = bitmapRepository.texture(index)) repository.add(*texture);
  }
}

}  // namespace Fp
}  // namespace Jy
