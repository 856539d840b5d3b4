#pragma once

// Models: the unit of 3-D content. A tree of typed nodes (Fp::Space and its
// kinds) with the tables that index them, read from one model file (engine
// file kind 32). tModel holds the data and the loading, lookup, copy and
// animation binding; Fp::Model adds the uploads to graphics contexts.
//
// The model file, little-endian throughout: the engine file header; five
// words; a flags word whose bit 0 announces an optional block (a word, then
// two length-prefixed byte runs), skipped; two words; the bounding sphere
// and box; the materials table; the components table; then the node tree:
// a node record, then its children each followed by its application block,
// ended by a 0 id; the root's application block comes last.
//
// References between records are positions in the index tables of a
// Jy::ModelMeta, filled in a fixed order while loading: records register as
// they are read, then every node again in load order, then materials and
// components while they resolve (animation files address the animatables
// table by position, so that order is part of the file contract).
//
// Bad model data fails the load (loadableLoad answers false), so a model of
// a downloaded table takes the recoverable path; lookups by name of a node
// or material that is not there stop the program.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Bounding.h"
#include "jy/core/String.h"
#include "jy/load/Loadable.h"

namespace Jy {

class Animatable;
class GraphicsContext;
class InputStream;
class LoadEvents;
class Material;
class ModelMeta;
class UploadRepository;

namespace Fp {
class Animation;
class AnimationInstance;
class Model;
class Processable;
class RenderableSurface;
class Space;
class Transformable;

// The engine's model traits (the one configuration of tModel).
struct Tc {};

// Receives each node's application block while a model loads (the table
// host reads its physics data from them).
template <class C>
class tModelAppLoader {
 public:
  tModelAppLoader() = default;
  virtual ~tModelAppLoader() = default;
  // Called once per node, children before their parent, siblings in file
  // order, the root last, with the node (its whole subtree attached), the
  // block's length (0 too) and the stream at the block's first byte. The
  // callee should read exactly length bytes; loading goes on after the
  // block whatever it read.
  virtual void load(Space& node, int length, InputStream& stream) = 0;

 protected:
  tModelAppLoader(const tModelAppLoader&) = default;
  tModelAppLoader& operator=(const tModelAppLoader&) = default;
};

using ModelAppLoader = tModelAppLoader<Tc>;

}  // namespace Fp

template <class C, unsigned int Kind>
class tModel : public Loadable {
 public:
  // Type id of joint nodes, which name-and-category binding also searches.
  static constexpr unsigned int jointTypeId = 0x1030;
  // Deepest node nesting a file may have; deeper trees fail the load.
  static constexpr int maxTreeDepth = 1024;

  // As stored in the file; a new model has the empty sphere (radius -1) and
  // the empty box.
  BoundingSphere_float sphere{{0.0f, 0.0f, 0.0f}, -1.0f};
  Aabb_float box{{0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
  // Every animation target, in registration order: animation files address
  // them by position.
  DynamicArray<Animatable*> animatables;
  // Every node, a parent before its children; the model owns them.
  DynamicArray<Fp::Space*> spaces;
  Fp::Space* root = nullptr;
  DynamicArray<Fp::Transformable*> transformables;
  DynamicArray<Fp::Processable*> processables;
  DynamicArray<Fp::RenderableSurface*> renderableSurfaces;
  // Indices of the model's textures in the texture registry.
  DynamicArray<std::int32_t> textures;

  tModel() = default;
  ~tModel() override;
  tModel(const tModel&) = delete;
  tModel& operator=(const tModel&) = delete;

  // Reads the engine file header (kind 32), then the model; loader receives
  // the application blocks. False, with the model empty, when the header or
  // the model data cannot be used.
  bool loadWithHeader(const PureString& name, InputStream& stream, Fp::ModelAppLoader* loader,
                      LoadEvents* events);
  // The Loadable entry: loadWithHeader without a loader.
  bool loadableLoad(const PureString& name, InputStream& stream, LoadEvents* events) override;
  using Loadable::loadableLoad;
  // The body after the header, with the directory of name (up to its last
  // '/', '|' or '\') as the base path of the model's file names.
  bool load(const PureString& name, InputStream& stream, Fp::ModelAppLoader* loader, LoadEvents* events);
  bool load(InputStream& stream, ModelMeta& meta, Fp::ModelAppLoader* loader, LoadEvents* events);
  // Reads one node with its subtree below parent, handing the children's
  // application blocks to the loader: node is the new node, or null at a
  // child list's end. False when a record, a block or the nesting cannot be
  // used.
  bool loadSpace(InputStream& stream, ModelMeta& meta, Fp::Space* parent, Fp::ModelAppLoader* loader,
                 Fp::Space*& node);

  // Deletes every node, empties the tables and releases the model's
  // registered name; the model can be loaded again.
  void loadableDestroy() override { destroy(); }
  void destroy();

  // Takes ownership of the node and appends it to the spaces table, as the
  // last child of parent when one is given; the first node becomes the root.
  Fp::Space& addSpace(Fp::Space* node, Fp::Space* parent = nullptr);
  // Rebuilds the animatable and transformable tables from the nodes in table
  // order (each node registers what it registers, Fp::Space::addTo).
  void registerNodes();

  // The first node of that name (the one read first among equal names); a
  // view without text finds the first node without a name.
  // getSpaceByName stops the program when there is none.
  Fp::Space* findSpaceByName(const PureString& name) const;
  Fp::Space& getSpaceByName(const PureString& name) const;
  // The first material of that name in the model's materials table, the
  // same way; getMaterialByName stops the program when there is none.
  Material* findMaterialByName(const PureString& name) const;
  Material& getMaterialByName(const PureString& name) const;

  // Fills the meta's tables from the current nodes (and what they and the
  // components register).
  void getModelMeta(ModelMeta& meta) const;
  // Every effect material of this model takes the nodes of the same names
  // from the source model for its node and light parameters (a table's
  // lights shared by the models shown with it).
  void updateMaterialLightParametersFrom(Fp::Model& source);

  // Copy flags: bit 0 the copies share node names; bit 1 mesh nodes get
  // their own copy of their mesh; further bits go to the mesh kinds.
  // Makes the target (emptied first) a copy of this model: nodes, tree,
  // tables, bounds; materials shared or, with cloneMaterials, copied and
  // registered.
  void copyTo(tModel& target, std::uint32_t flags, bool cloneMaterials) const;

  // Releases the instance's bindings, copies the animation's length, rate
  // and loop flag and binds the animation to this model. False as
  // addToAnimationInstance.
  [[nodiscard]] bool createAnimationInstance(const Fp::Animation& animation, Fp::AnimationInstance& instance);
  // Binds without clearing. For each node of the animation, in order: a
  // target below 0x100000 is a position in the animatable table; otherwise
  // every animatable of the table, then every joint node, whose category is
  // the target and whose name is the node's name handle is asked to forward
  // the slot, and what it answers is bound. Nodes without a channel bind
  // nothing. False, with the instance's bindings all released, when a
  // position lies outside the table: the animation was made for another
  // model (or its file is damaged), and nothing of it is played.
  [[nodiscard]] bool addToAnimationInstance(const Fp::Animation& animation, Fp::AnimationInstance& instance);

 protected:
  // destroy, keeping the registered name.
  void empty_();
};

extern template class tModel<Fp::Tc, 32u>;

namespace Fp {

class Model : public tModel<Tc, 32u> {
 public:
  Model() = default;

  // Grows the registries' per-context tables to their present counts, then
  // uploads every surface of every node that draws and the model's
  // textures; the flag goes to every upload.
  void upload(GraphicsContext& context, bool flag);
  // The same walk, removing instead.
  void removeFrom(GraphicsContext& context);
  // The textures only.
  void uploadTextures(GraphicsContext& context, bool flag);
  void removeTexturesFrom(GraphicsContext& context);
  // Queues the same resources (surfaces, then textures) for a later upload
  // on the main thread.
  void addTo(UploadRepository& repository);
};

}  // namespace Fp
}  // namespace Jy
