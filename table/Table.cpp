/*
 * Hosts a table's scene and physics. The constructor sets gravity and solver passes,
 * addToLoadRepository queues the model files, and while a model loads, AppModel hands each node's
 * physics block to loadBlock, which leaves the shape it builds in the node's first app slot. The
 * add methods claim named nodes for elements and take their shapes out of that slot; initialize
 * makes static bodies of the solid shapes found there and binds trophy, digits and camera. upload
 * and postInitialize bind graphics resources, which removeFrom and shutdown release. A second
 * table copies its master's models and shapes instead of loading them.
 */
#include "table/Table.h"

#include <cstdio>
#include "table/NodeCasts.h"

#include "content/TableInfo.h"
#include "dmd/DotMatrixDisplay.h"
#include "jy/base/Fatal.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/FrameBuffer.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Space.h"
#include "jy/scene/TransformableMesh.h"
#include "light/Light1.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/Processable.h"
#include "sound/SfxManager.h"
#include "table/Ball.h"
#include "table/Bigyo.h"
#include "table/physics/BallSpline.h"
#include "table/physics/BlockReader.h"
#include "table/physics/Collidable.h"
#include "table/physics/Mesh.h"
#include "table/physics/PhysicsLog.h"
#include "table/physics/PointMagnet.h"
#include "table/physics/RigidBody.h"
#include "table/physics/Sensor.h"
#include "table/physics/WireSensor.h"

// The constructor reads this: a value of 1 or -1 marks each table built afterwards as a
// single-table game.
std::int32_t gameType = 0;

using Jy::Fp::Space;
using Jy::Fp::Transformable;

namespace {

// Answers null for a null material or one of another type, so callers can skip non-effect
// materials with a single test.
Jy::EffectMaterial* asEffectMaterial(Jy::Material* material) {
  if (material == nullptr || !material->isInstanceOf(Jy::EffectMaterial::staticTypeInfo())) return nullptr;
  return static_cast<Jy::EffectMaterial*>(material);
}

// Compares the last characters as a length-limited view; a name shorter than the suffix never
// matches, so "_LOW" matches "lamp_LOW" but not "LOW".
bool endsWith(const Jy::IString& name, const char* suffix) {
  const Jy::PureString view = name.view();
  const Jy::PureString tail(suffix);
  return view.length >= tail.length &&
         Jy::PureString(view.data + view.length - tail.length, tail.length) == tail;
}

// Same test as endsWith at the front; the length check keeps the view from reaching past the text.
bool beginsWith(const Jy::PureString& text, const char* prefix) {
  const Jy::PureString head(prefix);
  return text.length >= head.length && Jy::PureString(text.data, head.length) == head;
}

// A node name with a two-digit number ("trophy_01").
Jy::String numberedName(const char* prefix, std::int32_t n) {
  // For example ("trophy_", 1) gives "trophy_01"; numbers past 99 get three digits, as in
  // "Text100".
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof(buffer), "%s%02d", prefix, static_cast<int>(n));
  return Jy::String(Jy::PureString(buffer, length));
}

// Takes the translation of the world matrix, so the parents' transforms are included.
Jy::Point3_float worldPosition(Space& node) {
  const Jy::Matrix_float& m = node.worldMatrix();
  return m.translation();
}

// The extent along x of a digit's mesh: its box for a general mesh, else
// the diameter of its bounding sphere.
float meshWidth(const Jy::Fp::Mesh& mesh) {
  if (mesh.typeInfo().id() == Jy::Fp::GeneralMesh::typeId) {
    const auto& general = static_cast<const Jy::Fp::GeneralMesh&>(mesh);
    bool any = false;
    float low = 0.0f;
    float high = 0.0f;
    for (const Jy::Fp::GeneralMeshSurface* surface : general.surfaces) {
      for (const Jy::Point3_float& p : surface->positions) {
        // Running minimum and maximum of x over every surface's positions; before the first point
        // (any false) both take that point's value, so points at x = -2 and 3 give a width of 5,
        // and a mesh without points gives 0.
        low = any && low < p.x ? low : p.x;
        high = any && high > p.x ? high : p.x;
        any = true;
      }
    }
    return high - low;
  }
  // Any other mesh type: a bounding sphere of radius 0.4 gives a width of 0.8.
  Jy::BoundingSphere_float sphere;
  mesh.getBoundingSphere(sphere);
  return 2.0f * sphere.radius;
}

}  // namespace

// ---------------------------------------------------------------- AppModel

bool AppModel::loadableLoad(const Jy::PureString& name, Jy::InputStream& stream, Jy::LoadEvents* events) {
  // Without a host the model loads with no physics-block consumer. With one, the host's block
  // state is reset first, and a block the host refused fails the whole load even when the file
  // itself read fully.
  if (host == nullptr) return loadWithHeader(name, stream, nullptr, events);
  host->beginModelLoad();
  if (!loadWithHeader(name, stream, host, events)) return false;
  return !host->blockFailed();
}

// ---------------------------------------------------------------- construction

Table::Table(TableInfo* record, Jy::LoadRepository* loads) : info(record), loads_(loads) {
  // The table model's physics blocks go to this table.
  tableModel.host = this;
  if (info != nullptr) {
    graphicsDirectory = info->gfxPath;
    appVersion = info->appVersion;
    Jy::String folder = info->dataPath;
    folder += Jy::PureString("dotmatrix/");
    // The dot-matrix device reads its files from the table's data folder plus "dotmatrix/";
    // without a record the folders stay as they were.
    dotMatrixDevice.setFolder(folder);
  }
  // 9.81 m/s² tilted back by 6.5°.
  physicsScene.setGravity(Jy::Vector3_float(0.0f, -9.746940f, 1.110523f));
  // Three passes each for collision, contact and separation solving.
  physicsScene.collisionIterations = 3;
  physicsScene.contactIterations = 3;
  physicsScene.separationIterations = 3;
  dotMatrixDevice.clearPresentBuffer(0);
  // Each display slot gets its own display from the device; upload initializes them later.
  for (DotMatrixDisplay*& display : displays) display = dotMatrixDevice.createDisplay();
  singleTableGame = gameType == 1 || gameType == -1;
}

Table::~Table() {
  // Owned physics objects are deleted here; ball models are only borrowed from a repository, so
  // they are marked unused instead.
  displayManager.release();
  staticBodies.deleteAll();
  collidables.deleteAll();
  ballSplines.deleteAll();
  for (RModel* model : borrowedBallModels) model->inUse = false;
}

Jy::LoadRepository& Table::loads() const {
  // A table built with its own repository uses it; otherwise the game flow's shared one.
  return loads_ != nullptr ? *loads_ : gameFlow.flowManager().loadRepository();
}

bool Table::refuse(const char* reason) {
  // Without recovery each refusal is fatal; with it the reason becomes the load error and is
  // logged, and the false answer lets a caller write "return refuse(...)".
  if (!recoverable) JY_FATAL(reason);
  loadError_ = reason;
  JY_LOG(Physics::log_physics, Jy::logError, "table not loaded: %n", reason);
  return false;
}

Space* Table::requireNode(Jy::Fp::Model& model, const Jy::PureString& name) {
  // With recovery a missing node gives null, the load error and a log line, and the caller must
  // stop.
  if (!recoverable) return &model.getSpaceByName(name);
  Space* node = model.findSpaceByName(name);
  if (node == nullptr) {
    loadError_ = "a node the table needs is missing";
    JY_LOG(Physics::log_physics, Jy::logError, "table not loaded: no node \"%n\"", name);
  }
  return node;
}

// ---------------------------------------------------------------- loading

void Table::addToLoadRepository(const Jy::PureString& modelFile, const Jy::PureString& digitFile) {
  Jy::LoadRepository& repository = loads();
  tableModel.host = this;
  // Only a table without a master queues models; a second table copies them from its master in
  // cloneFromMasterTable.
  if (master == nullptr) {
    Jy::String path;
    repository.add(path.format("%n%n", graphicsDirectory, modelFile), tableModel);
    repository.add(path.format("%n%n", graphicsDirectory, digitFile), scoreDigitModel);
    Jy::String trophy;
    Jy::String animation;
    // A file-system answer of zero means the file exists: the table's own trophy model and
    // animation are used when the app version allows it and trophy.jym is present, otherwise the
    // common ones from the game data path.
    if (appVersion >= ownTrophyAppVersion &&
        Jy::fileSystem->eexists(trophy.format("%ntrophy.jym", graphicsDirectory)) == 0) {
      animation.format("%ntrophy.jya", graphicsDirectory);
    } else {
      trophy.format(commonTrophyModel, gApplet.mGameDataPath);
      animation.format(commonTrophyAnimation, gApplet.mGameDataPath);
    }
    repository.add(trophy, trophyModel);
    repository.add(animation, trophyAnimation);
  }
  // Icon textures are created in order and the first unreadable one ends the list, so
  // iconTextureCount counts the consecutive readable ones: t0 and t1 readable, t2 not, gives 2 and
  // t3 is never tried.
  const Jy::DynamicArray<Jy::String> icons = iconTexturePaths();
  for (const Jy::String& path : icons) {
    if (!iconTextures[iconTextureCount].Create(path, true)) {
      JY_LOG(Physics::log_physics, Jy::logError, "icon texture \"%n\" cannot be read", path);
      break;
    }
    ++iconTextureCount;
  }
}

Jy::DynamicArray<Jy::String> Table::iconTexturePaths() const {
  Jy::DynamicArray<Jy::String> paths;
  // Lists t0.jyt, t1.jyt and so on in the graphics directory until one is missing or
  // maxIconTextures are listed; a gap ends the list even when later files exist.
  for (std::int32_t i = 0; paths.count < maxIconTextures; ++i) {
    Jy::String path;
    path.format("%nt%n.jyt", graphicsDirectory, i);
    if (Jy::fileSystem->eexists(path) != 0) break;
    paths.add(path);
  }
  return paths;
}

bool Table::initialize(Jy::UploadRepository& uploads) {
  // The display, music, operator-menu and picture-in-picture state starts over on every
  // initialize.
  reportedAchievements = 0;
  musicRequest = -1;
  musicRequestFrame = 0;
  dotMatrixVisible = true;
  operatorMenuMode = operatorMenuNone;
  operatorMenuDisplayPosition = -1;
  operatorMenuDisplaySize = 3;
  physicsHold = false;
  pictureInPicture = false;
  pictureInPictureCamera = nullptr;

  // Parts that must not react to a nudge leave the tree. The walk is over
  // the model's node table, which detaching leaves as it is, so every such
  // node goes; the model still owns (and deletes) them, and only nodes in
  // the tree make static bodies below.
  for (Space* node : tableModel.spaces) {
    // "nonnudge_" has nine characters, so shorter names are skipped before the prefix test; the
    // root itself never leaves.
    if (node == tableModel.root || node->name.length() < 9 || !beginsWith(node->name.view(), "nonnudge_"))
      continue;
    node->remove();
  }

  mainScene.add(tableModel);
  trophyScene.add(trophyModel);
  // The trophy's rest transform, taken before any animation moves it.
  if (trophyModel.root != nullptr) trophyBaseMatrix = trophyModel.root->worldMatrix();

  physicsScene.setAdditionalPosition(Jy::Vector3_float(0.0f, 0.0f, 0.0f));
  physicsScene.setAdditionalVelocity(Jy::Vector3_float(0.0f, 0.0f, 0.0f));
  // The root starts at the identity and is marked dirty so world matrices are recomputed from it.
  if (Transformable* root = asTransformable(tableModel.root)) {
    root->localMatrix = Jy::Matrix_float::identity;
    root->setDirty(Space::dirtyTransform);
  }

  for (Space* node : tableModel.spaces) {
    auto* shape = static_cast<Physics::Collidable*>(node->appSlots[0]);
    // A node still holding a solid shape in its first slot becomes an immovable body; a node whose
    // shape an add method claimed, a non-solid shape and a node outside the root's tree (such as
    // the detached nonnudge parts) get none.
    if (shape == nullptr || !shape->hasSolidMaterial()) continue;
    Transformable* transformable = asTransformable(node);
    if (transformable == nullptr || tableModel.root == nullptr ||
        !node->isSelfOrDescendantOf(*tableModel.root))
      continue;
    auto* body = new Physics::RigidBody;
    body->setCollidable(*shape);
    body->setTransformable(*transformable);
    physicsScene.add(*body);
    staticBodies.add(body);
  }

  for (std::int32_t i = 0; i < animationPlayers.count; ++i) {
    AnimationPlayerNode& entry = animationPlayers[i];
    // An entry with ball -1 animates the table model, any other the model of that ball in the
    // order balls were added.
    Jy::Fp::Model& model = entry.ball < 0 ? static_cast<Jy::Fp::Model&>(tableModel) : *ballModels[entry.ball];
    if (!entry.player.initialize(model)) return refuse("an animation drives nodes its model does not have");
    if (entry.ball < 0) continue;
    // For a ball's model, the ball and shadow nodes are dropped from the animation where the
    // player allows it, leaving them to the physics.
    for (const char* name : {"ball", "shadow"}) {
      if (Space* node = model.findSpaceByName(Jy::PureString(name)))
        entry.player.removeAnimatableIfPossible(*node);
    }
  }
  physicsScene.postInitialize();

  // A second table shows the trophy animation its master loaded.
  if (!trophyModel.createAnimationInstance(
          master != nullptr ? master->trophyAnimation.animation : trophyAnimation.animation, trophyInstance))
    return refuse("the trophy animation drives nodes the trophy model does not have");
  // The trophy starts at time 0 with none active; trophy icons and trophies are then gathered from
  // number 01 up to the first missing one, so a gap ends each list.
  trophyIterator.initialize(trophyInstance);
  trophyIterator.setToAndApply(0.0f);
  activeTrophy = -1;
  trophyIconNodes.removeAll();
  for (std::int32_t n = 1;; ++n) {
    Space* node = trophyModel.findSpaceByName(numberedName("trophy_icon", n));
    if (node == nullptr) break;
    trophyIconNodes.add(node);
  }
  trophyNodes.removeAll();
  for (std::int32_t n = 1;; ++n) {
    Space* node = trophyModel.findSpaceByName(numberedName("trophy_", n));
    if (node == nullptr) break;
    // Every trophy node starts hidden.
    node->setVisible(false);
    trophyNodes.add(node);
  }

  // Digits are looked up as Text00 to Text(digitCount - 1); a missing node, a node that is not a
  // mesh node or one without a mesh leaves that digit with a null mesh and zero width.
  for (std::int32_t n = 0; n < digitCount; ++n) {
    digitMeshes[n] = nullptr;
    digitWidths[n] = 0.0f;
    Space* node = scoreDigitModel.findSpaceByName(numberedName("Text", n));
    if (node == nullptr || !node->isInstanceOf(Jy::Fp::Transformable_Mesh::staticTypeInfo())) continue;
    Jy::Fp::Mesh* mesh = static_cast<Jy::Fp::Transformable_Mesh*>(node)->mesh();
    if (mesh == nullptr) continue;
    digitMeshes[n] = mesh;
    digitWidths[n] = meshWidth(*mesh);
  }

  // The ball models registered before; then the host's own.
  for (Jy::Fp::Model* model : ballModels) model->addTo(uploads);
  scoreDigitModel.addTo(uploads);
  for (Bigyo* gadget : gadgets) {
    // A gadget that fails to initialize fails the table; no reason is recorded here.
    if (!gadget->initialize_(uploads)) return false;
  }
  tableModel.addTo(uploads);
  trophyModel.addTo(uploads);

  viewport = sViewportDefinition();
  // A missing camera returns false with its reason set by requireNode; a camera of another type is
  // refused.
  Space* cameraNode = requireNode(tableModel, Jy::PureString("camera"));
  if (cameraNode == nullptr) return false;
  if (!cameraNode->isInstanceOf(Jy::Fp::PerspectiveCamera::staticTypeInfo()))
    return refuse("the table's camera node is not a perspective camera");
  camera.perspectiveFrustum.setPerspective(
      static_cast<Jy::Fp::PerspectiveCamera*>(cameraNode)->perspectiveFrustum);
  // Headless there is no display to take the aspect from.
  if (viewport.aspect > 0.0f) camera.perspectiveFrustum.setAspectRatio(viewport.aspect);
  // The clip planes as loaded are kept as the defaults.
  defaultNearClip = camera.perspectiveFrustum.nearZ();
  defaultFarClip = camera.perspectiveFrustum.farZ();
  cameraPlaced = false;
  nudgeShakePhase = -1.0f;

  if (Space* toHide = tableModel.findSpaceByName(Jy::PureString("toHide"))) toHide->setVisible(false);
  gravityNode = nullptr;

  lowDetailNodes.removeAll();
  highDetailNodes.removeAll();
  for (Space* node : tableModel.spaces) {
    // Nodes whose names end in "_LOW" or "_HIGH" are listed for the detail level; detailLevel
    // starts at 0.
    if (endsWith(node->name, "_LOW")) lowDetailNodes.add(node);
    if (endsWith(node->name, "_HIGH")) highDetailNodes.add(node);
  }
  detailLevel = 0;
  cameraReferenceDepth = 0.5f;
  cameraReferenceScale = 1.0f;
  stretchNode = tableModel.findSpaceByName(Jy::PureString("dummy_cameraStrech"));
  // Ball models take the table model's light parameters.
  for (Jy::Fp::Model* model : ballModels) model->updateMaterialLightParametersFrom(tableModel);
  return true;
}

void Table::upload(Jy::GraphicsContext& context) {
  // Displays are numbered from 1 for the device.
  for (std::int32_t i = 0; i < displayCount; ++i) displays[i]->initialize(context, i + 1);
  if (pipFrameBuffer == nullptr) {
    // The picture-in-picture buffer is made once; the context it came from is kept so removeFrom
    // can take it out of the same one. Without the buffer the table goes on with no picture in
    // picture.
    pipFrameBuffer = context.addFrameBuffer(Jy::FrameBufferConfig{
        pipBufferWidth, pipBufferHeight, 0, Jy::kFrameBufferColorFormat, Jy::kFrameBufferDepthFormat});
    pipContext_ = pipFrameBuffer != nullptr ? &context : nullptr;
    if (pipFrameBuffer == nullptr)
      JY_LOG(Physics::log_physics, Jy::logError, "no picture-in-picture frame buffer; the table shows none");
  }
}

bool Table::bindPlayfieldCorners(Jy::Fp::Model& model) {
  Space* topLeft = requireNode(tableModel, Jy::PureString("playfieldTopLeft"));
  Space* bottomRight = requireNode(tableModel, Jy::PureString("playfieldBottomRight"));
  if (topLeft == nullptr || bottomRight == nullptr) return false;
  // Both corners in world space; each effect material of the given model with a "topLeft" or
  // "bottomRight" parameter receives them, for ball models as well as the table.
  const Jy::Point3_float corners[2] = {worldPosition(*topLeft), worldPosition(*bottomRight)};
  const char* names[2] = {"topLeft", "bottomRight"};
  Jy::ModelMeta meta;
  model.getModelMeta(meta);
  for (std::int32_t m = 0; m < meta.materials.count; ++m) {
    Jy::EffectMaterial* material = asEffectMaterial(meta.materials[m].get());
    if (material == nullptr) continue;
    for (int k = 0; k < 2; ++k) {
      const std::int32_t index = material->findParameterIndexByName(Jy::PureString(names[k]));
      if (index >= 0) material->animatableSet(index, corners[k]);
    }
  }
  return true;
}

bool Table::postInitialize(bool) {
  competitionHandler.PostInitialize();
  for (std::int32_t i = 0; i < iconTextureCount; ++i) iconTextures[i].Upload();
  // A countdown digit left from before goes back to none, at its starting size.
  if (resumeCountdownDigit != -1) {
    resumeCountdownDigit = -1;
    resumeCountdownSize = 0.51f;
  }
  // Only as many icons as there are both textures and icon nodes: 5 textures and 3 nodes bind 3.
  const std::int32_t icons =
      iconTextureCount < trophyIconNodes.count ? iconTextureCount : trophyIconNodes.count;
  for (iconReferenceCount = 0; iconReferenceCount < icons; ++iconReferenceCount) {
    Space* node = trophyIconNodes[iconReferenceCount];
    // Each bound icon node must be a plane with a texture sampler at index 0, or the table is
    // refused.
    if (!cGUIJYTexture::IsPlane(node, 0))
      return refuse("a trophy icon is not a plane with a texture sampler");
    iconReferences[iconReferenceCount].CreateRef(node, 0);
    iconTextures[iconReferenceCount].SetPlane(node, 0);
  }
  if (!bindPlayfieldCorners(tableModel)) return false;
  for (Jy::EffectMaterial*& material : displayMaterials) material = nullptr;
  Jy::ModelMeta meta;
  tableModel.getModelMeta(meta);
  // Display materials are matched by exact name, the k-th name to the k-th display; a name no
  // material has leaves that display's material null.
  const char* names[displayCount] = {"pf_dotmatrix_01", "pf_dotmatrix_02", "pf_dotmatrix_03"};
  for (std::int32_t m = 0; m < meta.materials.count; ++m) {
    Jy::EffectMaterial* material = asEffectMaterial(meta.materials[m].get());
    if (material == nullptr) continue;
    for (int k = 0; k < displayCount; ++k) {
      if (material->name.view() == Jy::PureString(names[k])) displayMaterials[k] = material;
    }
  }
  return true;
}

void Table::cloneFromMasterTable() {
  if (master == nullptr) return;
  master->tableModel.copyTo(tableModel, 7, true);
  master->trophyModel.copyTo(trophyModel, 7, true);
  master->scoreDigitModel.copyTo(scoreDigitModel, 7, true);
  // Nodes are matched by index up to the shorter count; the copy's nodes point at the master's
  // shapes, which stay in the master's collidables list and are deleted with the master.
  const std::int32_t n = tableModel.spaces.count < master->tableModel.spaces.count
                             ? tableModel.spaces.count
                             : master->tableModel.spaces.count;
  for (std::int32_t i = 0; i < n; ++i)
    tableModel.spaces[i]->appSlots[0] = master->tableModel.spaces[i]->appSlots[0];
  for (const Physics::BallSpline* source : master->ballSplines) {
    // Each ball guide is copied with its points, material and name; its node is the copy's node at
    // the master node's index, or null when no node in range matches.
    auto* spline = new Physics::BallSpline;
    spline->nodes.allocate(source->nodes.count);
    for (std::int32_t k = 0; k < source->nodes.count; ++k) spline->nodes[k] = source->nodes[k];
    spline->material = source->material;
    spline->name = source->name;
    spline->node = nullptr;
    for (std::int32_t i = 0; i < master->tableModel.spaces.count && i < n; ++i) {
      if (master->tableModel.spaces[i] == source->node) {
        spline->node = tableModel.spaces[i];
        break;
      }
    }
    physicsScene.add(*spline);
    ballSplines.add(spline);
  }
}

void Table::removeFrom() {
  for (DotMatrixDisplay* display : displays) display->removeFrom();
  // The buffer is removed from the context it was made in.
  if (pipFrameBuffer != nullptr) pipContext_->removeFrameBuffer(pipFrameBuffer);
  pipFrameBuffer = nullptr;
  pipContext_ = nullptr;
}

void Table::shutdown() {
  // Each display material's sampler parameter is emptied when it is a texture parameter, so no
  // material keeps the display's texture.
  for (Jy::EffectMaterial* material : displayMaterials) {
    if (material == nullptr) continue;
    const std::int32_t index =
        material->findParameterIndexByName(Jy::PureString(DotMatrixDisplay::kSamplerName));
    if (index >= 0 && material->parameters[index].type == Jy::EffectMaterial::typeTexture)
      material->setParameterValue(index, nullptr);
  }
  sfxManager.setZaruvidPitch(1.0f);
  // Icon references are set back on their planes before being destroyed; then the icon textures
  // go.
  for (std::int32_t i = 0; i < iconReferenceCount; ++i) {
    iconReferences[i].SetPlane(trophyIconNodes[i], 0);
    iconReferences[i].Destroy();
  }
  iconReferenceCount = 0;
  for (std::int32_t i = 0; i < iconTextureCount; ++i) iconTextures[i].Destroy();
  iconTextureCount = 0;
}

// ---------------------------------------------------------------- registration

bool Table::claim(const Jy::PureString& name, Physics::RigidBodyBase& body) {
  Transformable* node = asTransformable(requireNode(tableModel, name));
  // Without recovery a missing or non-transform node is refused, which is fatal; with recovery the
  // caller only gets false.
  if (node == nullptr) return recoverable ? false : refuse("a body's node is not a transform node");
  body.setTransformable(*node);
  if (auto* shape = static_cast<Physics::Collidable*>(node->appSlots[0])) body.setCollidable(*shape);
  // Clearing the slot gives the shape to this body alone, so it is not made a static body or
  // handed out again.
  node->appSlots[0] = nullptr;
  elementBodies.add(&body);
  return true;
}

template <class Body>
bool Table::addClaiming(const Jy::PureString& name, Body& body) {
  // Claiming first keeps a node that cannot be claimed out of the physics scene.
  if (!claim(name, body)) return false;
  physicsScene.add(body);
  return true;
}

bool Table::add(const Jy::PureString& name, Physics::RigidBody& body) { return addClaiming(name, body); }
bool Table::add(const Jy::PureString& name, Physics::ProcessableRigidBody& body) {
  return addClaiming(name, body);
}
bool Table::add(const Jy::PureString& name, Physics::ResponsiveRigidBody& body) {
  return addClaiming(name, body);
}
bool Table::add(const Jy::PureString& name, Physics::Effector& body) { return addClaiming(name, body); }

void Table::add(Physics::Processable& processable) { physicsScene.add(processable); }

bool Table::add(const Jy::PureString& name, Physics::Sensor& sensor) {
  Transformable* node = asTransformable(requireNode(tableModel, name));
  if (node == nullptr) return false;
  auto* shape = static_cast<Physics::Collidable*>(node->appSlots[0]);
  // A sensor needs a shape; as in claim, the slot is cleared so the shape serves only this sensor.
  if (shape == nullptr) return refuse("a sensor's node has no shape");
  sensor.shape = shape;
  sensor.node = node;
  node->appSlots[0] = nullptr;
  physicsScene.add(sensor);
  sensors.add(&sensor);
  return true;
}

bool Table::add(const Jy::PureString& name, Physics::WireSensor& wire) {
  Transformable* node = asTransformable(requireNode(tableModel, name));
  if (node == nullptr) return false;
  // Wire sensors and magnets take only the node; any shape in its slot stays there.
  wire.setTransformable(*node);
  physicsScene.add(wire);
  wireSensors.add(&wire);
  return true;
}

bool Table::add(const Jy::PureString& name, Physics::PointMagnet& magnet) {
  Transformable* node = asTransformable(requireNode(tableModel, name));
  if (node == nullptr) return false;
  magnet.node = node;
  physicsScene.add(magnet);
  return true;
}

bool Table::add(const Jy::PureString& modelFile, Ball& ball) {
  Jy::String path;
  path.format("%n%n", graphicsDirectory, modelFile);
  // A second table uses its master's repositories. Without recovery getModelRepository is used;
  // with it, a repository never added is refused.
  DataRepository& data = master != nullptr ? master->dataRepository : dataRepository;
  ModelRepository* repository = recoverable ? data.findModelRepository(path) : data.getModelRepository(path);
  if (repository == nullptr) return refuse("a ball's model repository was never added");
  // A free model is borrowed; if binding fails it is marked unused again, and on success it is
  // listed so the destructor returns it.
  RModel* model = repository->getAnUnused();
  if (!bindPlayfieldCorners(*model) || !ball.setModel(*model, !recoverable)) {
    model->inUse = false;
    return refuse("a ball model cannot be bound");
  }
  borrowedBallModels.add(model);
  physicsScene.add(ball);
  mainScene.add(*model);
  ballModels.add(model);
  // The ball starts at rest with physics on.
  ball.velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  ball.angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  ball.physicsOn = true;
  return true;
}

namespace {

// A registered copy of the material for one lamp.
Jy::EffectMaterial* lampCopy(Jy::Material* material) {
  // Non-effect materials give null. Each lamp gets its own clone, so changing one lamp's material
  // leaves other surfaces untouched.
  Jy::EffectMaterial* source = asEffectMaterial(material);
  if (source == nullptr) return nullptr;
  auto* copy = static_cast<Jy::EffectMaterial*>(source->clone());
  Jy::materialRepository.add(*copy, false);
  return copy;
}

}  // namespace

bool Table::add(const Jy::PureString& name, Light1& lamp) {
  Space* node = requireNode(tableModel, name);
  if (node == nullptr) return false;
  if (!node->isInstanceOf(Jy::Fp::Transformable_Mesh::staticTypeInfo()))
    return refuse("a lamp's node has no mesh");
  auto& meshNode = static_cast<Jy::Fp::Transformable_Mesh&>(*node);
  Jy::Fp::Mesh* mesh = meshNode.mesh();
  if (mesh == nullptr) return refuse("a lamp's node has no mesh");
  if (mesh->referenceCount > 1) {
    // Its own mesh, so that its surfaces can take their own materials.
    Jy::ModelMeta meta;
    tableModel.getModelMeta(meta);
    meshNode.setMesh(mesh->clone(0, meta, meta));
    mesh = meshNode.mesh();
  }
  bool onPlayfield = false;
  // A lamp is a playfield lamp when its node or any ancestor is named "playfield".
  for (Space* n = node; n != nullptr; n = n->parent) {
    if (n->name.view() == Jy::PureString("playfield")) {
      onPlayfield = true;
      break;
    }
  }
  std::int32_t first = 0;
  std::int32_t second = -1;
  // Playfield lamps use surface 0 and, with two surfaces, surface 1. Other lamps use the surfaces
  // whose material name begins with "lamp": the first is first and the last later one second, so
  // "metal", "lampA", "lampB", "lampC" give first 1 and second 3.
  if (onPlayfield) {
    if (mesh->nSurfaces() == 2) {
      second = 1;
    } else if (mesh->nSurfaces() != 1) {
      return refuse("a playfield lamp's mesh has neither one nor two surfaces");
    }
  } else {
    first = -1;
    for (std::int32_t i = 0; i < mesh->nSurfaces(); ++i) {
      const Jy::Material* material = mesh->surface(i).material();
      if (material == nullptr || !beginsWith(material->name.view(), "lamp")) continue;
      if (first < 0) {
        first = i;
      } else {
        second = i;
      }
    }
    if (first < 0) return refuse("a lamp's mesh has no lamp material");
  }
  Jy::Material* m0 = mesh->surface(first).material();
  Jy::Material* m1 = second >= 0 ? mesh->surface(second).material() : nullptr;
  Jy::EffectMaterial* copy0 = lampCopy(m0);
  if (copy0 == nullptr) return refuse("a lamp's material is not an effect material");
  mesh->surface(first).setMaterial(*copy0);
  // Two surfaces with different materials get one copy each; with one shared material both
  // surfaces take the same copy and the lamp drives that single material.
  if (second >= 0 && m1 != m0) {
    Jy::EffectMaterial* copy1 = lampCopy(m1);
    if (copy1 == nullptr) return refuse("a lamp's material is not an effect material");
    mesh->surface(second).setMaterial(*copy1);
    lamp.setMaterial(*copy0, *copy1);
  } else {
    if (second >= 0) mesh->surface(second).setMaterial(*copy0);
    lamp.setMaterial(*copy0);
  }
  lamp.node = &meshNode;
  // The lamp is stepped with the table's processables.
  processables.add(&lamp);
  return true;
}

ModelRepository* Table::addModelRepository(const Jy::PureString& file) {
  Jy::String path;
  path.format("%n%n", graphicsDirectory, file);
  // A second table adds to its master's data, so both tables share one repository.
  DataRepository& data = master != nullptr ? master->dataRepository : dataRepository;
  return data.addModelRepository(loads(), path);
}

AnimationPlayer* Table::addAnimationPlayer(const Jy::PureString& file) {
  return addBallAnimationPlayer(file, -1);
}

AnimationPlayer* Table::addBallAnimationPlayer(const Jy::PureString& file, std::int32_t ball) {
  // -1 stands for the table model; any other number must name a ball already added, so balls go in
  // before their animation players. A refusal answers null.
  if (ball < -1 || ball >= physicsScene.balls.count) {
    refuse("an animation player names a ball the table does not have");
    return nullptr;
  }
  Jy::String path;
  path.format("%n%n.jya", graphicsDirectory, file);
  DataRepository& data = master != nullptr ? master->dataRepository : dataRepository;
  // Every player shares the table's animation time stamps.
  AnimationPlayerNode* entry = animationPlayers.add();
  entry->player.animation = data.addAnimation(loads(), path);
  entry->player.timeStamps = &animationTimeStamps;
  entry->ball = ball;
  return &entry->player;
}

bool Table::setGravity(const Jy::PureString& name) {
  // An empty name removes the gravity node.
  if (name.length == 0) {
    gravityNode = nullptr;
    return true;
  }
  Space* node = requireNode(tableModel, name);
  if (node == nullptr) return false;
  gravityNode = node;
  return true;
}

void Table::setOperatorMenuMode(OperatorMenuMode mode, bool force) {
  if (mode == operatorMenuMode && !force) return;
  operatorMenuMode = mode;
}

// ---------------------------------------------------------------- model data

Table::PhysicsNode Table::describe(const Jy::Fp::Space& node) {
  // Only spheres and line strips carry geometry for the block loader; any other node gives its
  // type id alone.
  PhysicsNode description;
  description.recordType = node.typeInfo().id();
  if (description.recordType == Jy::Fp::Transformable_Sphere::typeId) {
    description.hasGeometry = true;
    description.sphereRadius = static_cast<const Jy::Fp::Transformable_Sphere&>(node).radius;
  } else if (description.recordType == Jy::Fp::Transformable_LineStrips3::typeId) {
    // A ball's curve is the node's first strip.
    const auto& strips = static_cast<const Jy::Fp::Transformable_LineStrips3&>(node).strips;
    if (strips.count > 0) {
      description.hasGeometry = true;
      // The points stay the node's own; the description only points at them.
      description.curvePoints = strips[0].points.items;
      description.curvePointCount = strips[0].points.count;
    }
  }
  return description;
}

void Table::load(Jy::Fp::Space& node, int size, Jy::InputStream& in) {
  // A failed block marks the load failed, which AppModel::loadableLoad checks after
  // loadWithHeader.
  if (!loadNode(node, size, in)) blockFailed_ = true;
}

bool Table::loadNode(Jy::Fp::Space& node, int size, Jy::InputStream& in) {
  return loadBlock(node, describe(node), size, in);
}

bool Table::fail(const Jy::Fp::Space& node, const char* reason) {
  loadError_ = reason;
  JY_LOG(Physics::log_physics, Jy::logError, "physics block of node \"%n\" not loaded: %n", node.name,
         reason);
  return false;
}

bool Table::loadBlock(Jy::Fp::Space& node, const PhysicsNode& description, int size, Jy::InputStream& in) {
  // The slot is cleared first, so a node without a usable block carries no shape, even after a
  // failure.
  node.appSlots[0] = nullptr;
  if (size == 0) return true;
  if (size < 0) return fail(node, "the block length is negative");
  // The length is checked against the stream before allocating, so a corrupt length cannot demand
  // a large buffer.
  if (!in.mayHold_(size)) return fail(node, "the block runs past the model");
  block_.allocate(size);
  if (in.read_(block_.items, size) != size) return fail(node, "the block runs past the model");
  Physics::BlockReader reader(block_.items, size);

  if (description.recordType == recordCollisionMesh) {
    Physics::Mesh* mesh = new Physics::Mesh;
    // A collision mesh must use the whole block; bytes left over are an error, as a short read is.
    if (!mesh->load(reader) || reader.left() != 0) {
      delete mesh;
      return fail(node, reader.ok() ? "the block is longer than its mesh" : reader.error());
    }
    collidables.add(mesh);
    node.appSlots[0] = mesh;
    return true;
  }

  // Every other record starts with a big-endian material word; node types other than spheres and
  // curves are accepted without checking their blocks further.
  const std::int32_t material = reader.be_s32();
  if (description.recordType != recordSphere && description.recordType != recordCurve) return true;
  // Sphere and curve blocks are exactly one word long.
  if (!reader.ok() || reader.left() != 0) return fail(node, "the block is not one material word");
  if (material < 0 || material >= Physics::materialCount)
    return fail(node, "the material is outside the table");

  if (description.recordType == recordSphere) {
    if (!description.hasGeometry) return fail(node, "the node has no sphere radius");
    const float radius = description.sphereRadius;
    // Written negated so that a NaN radius fails as well: 0.027 passes, -1 and NaN do not.
    if (!(radius >= 0.0f && radius <= Physics::maxBlockCoordinate))
      return fail(node, "the sphere radius is unusable");
    Physics::Sphere* sphere = new Physics::Sphere(radius, material);
    collidables.add(sphere);
    node.appSlots[0] = sphere;
    return true;
  }

  // A curve with the "no physics" or "sensor" material guides nothing.
  if (material < Physics::firstSolidMaterial) return true;
  // A saved ball could not name the guide it rides.
  if (ballSplines.count >= Physics::Ball::maxSplines)
    return fail(node, "the table has more ball guides than a saved ball can name (255)");
  // Every point must lie within block reach; setPoints then needs at least two distinct points, so
  // three copies of one point fail.
  if (!description.hasGeometry) return fail(node, "the node has no curve points");
  for (std::int32_t i = 0; i < description.curvePointCount; ++i) {
    if (!Physics::withinBlockReach(description.curvePoints[i]))
      return fail(node, "a curve point lies out of reach");
  }
  Physics::BallSpline* spline = new Physics::BallSpline;
  if (!spline->setPoints(description.curvePoints, description.curvePointCount)) {
    delete spline;
    return fail(node, "the curve has fewer than two distinct points");
  }
  // The guide keeps its node, material and name, which cloneFromMasterTable copies.
  spline->node = &node;
  spline->material = material;
  spline->name = node.name;
  physicsScene.add(*spline);
  ballSplines.add(spline);
  return true;
}
