#pragma once

// The table host: everything one pinball table needs outside its script.
// It owns the table's models (the table itself, the 3-D score digits, the
// achievement trophy and the ball models borrowed from the table's
// repositories), the physics world with the collision shapes and ball guides
// the models carry, the static bodies made for the scenery, the animation
// players, the dot-matrix device with its three displays and the table
// camera. The script's playfield objects register their bodies, sensors,
// balls and lamps by model-node name; those stay theirs.
//
// Loading, in order: addToLoadRepository queues the files (and the script's
// objects queue their repositories and animations); the loader reads them,
// handing every node's application block to `load`, which reads the node's
// physics block; the script's objects register (they claim the physics
// shapes of their nodes); initialize makes static bodies for the shapes no
// one claimed and prepares the rest; upload and postInitialize finish on the
// main thread.
//
// Built-in tables stop the program when a node they must have is missing.
// A downloaded table (`recoverable`) fails instead: the call answers false,
// `loadError()` tells why, and the game flow ends the change with its failure
// status. A physics block that does not hold together fails the table
// model's load in both cases.

#include <cstdint>

#include "content/CompetitionHandler.h"
#include "dmd/DotMatrixDevice.h"
#include "gui/GUIJYTexture.h"
#include "jy/containers/Array.h"
#include "jy/containers/DynamicArray.h"
#include "jy/containers/PageArray.h"
#include "jy/core/Matrix.h"
#include "jy/core/String.h"
#include "jy/core/Tuple.h"
#include "jy/core/Ucs2.h"
#include "jy/scene/Animation.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Model.h"
#include "jy/scene/Scene.h"
#include "shell/CommonHelpers.h"
#include "table/AnimationPlayer.h"
#include "table/ModelRepository.h"
#include "table/TableHudLayout.h"
#include "table/physics/Scene.h"

class Ball;
class Bigyo;
class DotMatrixDisplay;
class Light1;
class Processable;
class TableInfo;

namespace Jy {
class EffectMaterial;
class FrameBuffer;
class Graphics;
class GraphicsContext;
class InputStream;
class LoadRepository;
class OutputStream;
class UploadRepository;
namespace Fp {
class Mesh;
class Space;
class Transformable;
}  // namespace Fp
}  // namespace Jy

namespace PlatformLib {
class OnlineID;
}

namespace Physics {
class BallSpline;
class Collidable;
class Effector;
class PointMagnet;
class Processable;
class ProcessableRigidBody;
class ResponsiveRigidBody;
class RigidBody;
class RigidBodyBase;
class Sensor;
class WireSensor;
}  // namespace Physics

// The kind of game running: -1 two tables side by side, 0 single play, 1 an
// online match, 2 to 4 hot-seat play with that many players.
extern std::int32_t gameType;

// What runs a table: the playable table restarts it.
class TableCore {
 public:
  TableCore() = default;
  TableCore(const TableCore&) = delete;
  TableCore& operator=(const TableCore&) = delete;
  virtual ~TableCore() = default;
  virtual void restart() = 0;
};

class Table;

// What the table needs of the screens above it; the table's game-flow object
// installs it. Without one the trophy plays silently and notices go nowhere.
class TableScreenHooks {
 public:
  virtual ~TableScreenHooks() = default;
  // The GUI sound "trophy".
  virtual void playTrophySound() = 0;
  // The in-game HUD's notice text.
  virtual void setNotify(const Jy::Ucs2& text) = 0;
};

// The table model: loaded with its host as the application loader, so every
// node's physics block reaches the host. A block that fails fails the load.
class AppModel : public Jy::Fp::Model {
 public:
  Table* host = nullptr;

  bool loadableLoad(const Jy::PureString& name, Jy::InputStream& stream, Jy::LoadEvents* events) override;
  using Jy::Fp::Model::loadableLoad;
  // A failed load of a downloaded table empties the model; the host still
  // owns it.
  void loadableDestroy() override { destroy(); }
};

// Where the table's screen-side modes stand: what the operator-menu layer
// shows and where the dot-matrix display goes.
enum OperatorMenuMode : std::int32_t {
  operatorMenuNone = 0,
  operatorMenuOpen = 1,
  operatorMenuInitials = 2,
  operatorMenuScriptDisplay = 3,
};

class Table : public Jy::Fp::ModelAppLoader, public TableCore {
 public:
  // Record types of the nodes that carry physics blocks.
  static constexpr std::uint32_t recordCollisionMesh = 4098;
  static constexpr std::uint32_t recordSphere = 4100;
  static constexpr std::uint32_t recordCurve = 4128;
  // Trophies of tables older than this come from the program's data.
  static constexpr std::int32_t ownTrophyAppVersion = 63;
  static constexpr std::int32_t maxIconTextures = 15;
  static constexpr std::int32_t digitCount = 13;
  static constexpr std::int32_t displayCount = 3;
  // The common trophy in the program's data folder.
  static constexpr const char* commonTrophyModel = "%ngui.jyp|gui_achievement/trophy.jym";
  static constexpr const char* commonTrophyAnimation = "%ngui.jyp|gui_achievement/trophy.jya";

  // What a block needs of its node besides the block itself.
  struct PhysicsNode {
    std::uint32_t recordType = 0;
    // Set for a sphere node (its radius) and a curve node (its points, in
    // the node's own coordinates).
    bool hasGeometry = false;
    float sphereRadius = 0.0f;
    const Jy::Point3_float* curvePoints = nullptr;
    std::int32_t curvePointCount = 0;
  };

  // A player and whose model it animates: -1 the table, else a ball's.
  struct AnimationPlayerNode {
    AnimationPlayer player;
    std::int32_t ball = -1;
  };

  // How a node attached to a ball follows it.
  enum AttachMode : std::int32_t {
    attachPosition = 0,      // the node's position follows the ball's
    attachVelocity = 1,      // the node faces along the ball's velocity
    attachFaceBall = 2,      // the node faces the ball
    attachFaceBallFlat = 3,  // the same in the horizontal plane only
  };
  static constexpr std::int32_t maxAttachments = 16;
  struct Attachment {
    AttachMode mode = attachPosition;
    std::int32_t ball = 0;
    Jy::Fp::Transformable* node = nullptr;
    Jy::Vector3_float direction{1.0f, 0.0f, 0.0f};
    float smoothing = 0.0f;
  };

  // One floating 3-D score.
  static constexpr std::int32_t maxScoreLength = 24;
  struct Score3dNode {
    std::int32_t length = 0;
    char text[maxScoreLength] = {};
    Jy::Point3_float position{0.0f, 0.0f, 0.0f};
    float age = 0.0f;
    bool big = false;
  };

  // Camera modes; none must not reach a frame.
  enum CameraMode : std::int32_t {
    cameraNone = 0,
    cameraFixed = 1,
    cameraSingleBall = 2,
    cameraTilt = 3,
  };
  // Tables from this version on take a custom viewport's own orientation.
  static constexpr std::int32_t customViewportAppVersion = 75;
  // The picture-in-picture frame buffer, 16:9.
  static constexpr std::int32_t pipBufferWidth = 512;
  static constexpr std::int32_t pipBufferHeight = 288;
  // The frame step's substep length is kept within these (a table's
  // physics descriptor sets it), and a frame takes at most so many.
  static constexpr float minimumStep = 1e-4f;
  static constexpr float maximumStepLimit = 0.05f;
  static constexpr std::int32_t maxSubsteps = 500;

  // ---- table
  TableInfo* info = nullptr;
  // The table's graphics folder (with its separator): every model,
  // animation and texture file of the table lies below it.
  Jy::String graphicsDirectory;
  std::int32_t appVersion = 0;
  bool singleTableGame = false;
  // A second table on screen shares the loaded data of the first.
  Table* master = nullptr;
  DataRepository dataRepository;
  // Downloaded tables fail their load instead of stopping the program.
  bool recoverable = false;

  // ---- physics
  Physics::Scene physicsScene;
  float maximumStep = 0.0012f;
  // While set, gravity follows this node.
  Jy::Fp::Space* gravityNode = nullptr;
  Jy::DynamicArray<Physics::Collidable*> collidables;
  Jy::DynamicArray<Physics::BallSpline*> ballSplines;
  Jy::DynamicArray<Physics::RigidBody*> staticBodies;
  Jy::DynamicArray<Physics::RigidBodyBase*> elementBodies;
  Jy::DynamicArray<Physics::Sensor*> sensors;
  Jy::DynamicArray<Physics::WireSensor*> wireSensors;

  // ---- models
  AppModel tableModel;
  Jy::Fp::Model scoreDigitModel;
  Jy::Fp::Mesh* digitMeshes[digitCount] = {};
  float digitWidths[digitCount] = {};
  Jy::DynamicArray<Jy::Fp::Model*> ballModels;
  Jy::DynamicArray<RModel*> borrowedBallModels;
  Jy::Fp::Model trophyModel;
  Jy::Fp::LoadableAnimation trophyAnimation;
  Jy::Fp::AnimationInstance trophyInstance;
  Jy::Fp::AnimationIterator trophyIterator;
  Jy::Matrix_float trophyBaseMatrix = Jy::Matrix_float::identity;
  Jy::DynamicArray<Jy::Fp::Space*> trophyNodes;
  Jy::DynamicArray<Jy::Fp::Space*> trophyIconNodes;
  std::int32_t activeTrophy = -1;
  // Bit n: achievement position n was taken while the table is loaded;
  // cleared by initialize only.
  std::uint32_t reportedAchievements = 0;
  // The table's achievement icons, and the references that keep what the
  // trophy icon nodes showed before them.
  cGUIJYTexture iconTextures[maxIconTextures];
  std::int32_t iconTextureCount = 0;
  cGUIJYTexture iconReferences[maxIconTextures];
  std::int32_t iconReferenceCount = 0;
  Jy::Fp::Scene mainScene;
  Jy::Fp::Scene trophyScene;
  Jy::DynamicArray<Jy::Fp::Space*> lowDetailNodes;
  Jy::DynamicArray<Jy::Fp::Space*> highDetailNodes;
  std::int32_t detailLevel = 0;
  Jy::Fp::Space* stretchNode = nullptr;

  // ---- registered objects
  Jy::DynamicArray<Processable*> processables;
  Jy::DynamicArray<Bigyo*> gadgets;
  Jy::PageArray<AnimationPlayerNode, 6> animationPlayers;
  Jy::DynamicArray<AnimationPlayer*> finishedPlayers;
  // Orders this host's players by their last change; reset with the table.
  std::int32_t animationTimeStamps = 0;

  // ---- dot matrix
  DotMatrixDevice dotMatrixDevice;
  DotMatrixDisplay* displays[displayCount] = {};
  Jy::EffectMaterial* displayMaterials[displayCount] = {};
  OperatorMenuMode operatorMenuMode = operatorMenuNone;
  std::int32_t operatorMenuDisplayPosition = -1;
  std::int32_t operatorMenuDisplaySize = 3;
  bool dotMatrixVisible = true;
  // The ball manager's "dotmatrixDefaultPosition"; the display placement
  // reads it.
  std::int32_t defaultDotMatrixPosition = 0;

  // ---- camera
  Jy::Fp::PerspectiveCamera camera;
  sViewportDefinition viewport;
  float defaultNearClip = 0.0f;
  float defaultFarClip = 0.0f;
  bool cameraPlaced = false;
  float cameraReferenceDepth = 0.5f;
  float cameraReferenceScale = 1.0f;
  std::int32_t singleBallCameraBall = 0;
  Jy::Vector3_float smoothedTilt{0.0f, 0.0f, 0.0f};
  bool pictureInPicture = false;
  Jy::Fp::PerspectiveCamera* pictureInPictureCamera = nullptr;
  // Made on the display's context by upload; null where it cannot be made.
  Jy::FrameBuffer* pipFrameBuffer = nullptr;
  CameraMode cameraMode = cameraNone;
  // The camera's smoothed placement.
  Jy::Matrix_float cameraMatrix = Jy::Matrix_float::identity;
  float cameraFov = 1.0f;
  float cameraNear = 0.1f;
  float cameraFar = 100.0f;
  // Per set: [0] portrait, [1] landscape (the node's "_su" variant).
  Jy::Fp::PerspectiveCamera* fixedCamera[2] = {};
  bool fixedOwnClipPlanes[2] = {};
  Jy::Fp::PerspectiveCamera* lowCamera[2] = {};
  Jy::Fp::PerspectiveCamera* highCamera[2] = {};
  bool ownClipPlanes[2] = {};
  float centreX = 0.0f;
  Jy::Point3_float lowPosition{0.0f, 0.0f, 0.0f};
  Jy::Point3_float highPosition{0.0f, 0.0f, 0.0f};
  Jy::Vector3_float referenceTilt{0.0f, 0.0f, 0.0f};
  TableScreenHooks* screenHooks = nullptr;
  // What the last render drew the main view with: the table camera's
  // projection applied after its view, and the viewport as GL holds it (y up
  // from the bottom of the target). `renders` counts the renders that drew
  // it, so a reader can tell a fresh view from one drawn frames ago.
  struct DrawnView {
    Jy::Matrix_float viewProjection = Jy::Matrix_float::identity;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t renders = 0;
  };
  DrawnView drawnView;
  // Counts what may have changed the table's picture since it was last
  // drawn: every process step that is not held (the world, the trophy, the
  // display move) and a debug key's press. While it and the view stay the
  // same, the table draws the same picture again.
  std::uint64_t pictureRevision = 0;
  void notePictureChange() { ++pictureRevision; }

  // ---- game
  std::int32_t musicRequest = -1;
  std::int32_t musicRequestFrame = 0;
  bool physicsHold = false;
  float nudgeShakePhase = -1.0f;
  float nudgeAmplitudeX = 0.0f;
  float nudgeAmplitudeZ = 0.0f;
  Attachment attachments[maxAttachments];
  std::int32_t attachmentCount = 0;
  Jy::DynamicArray<Score3dNode> scores;
  std::int32_t resumeCountdownDigit = -1;
  float resumeCountdownSize = 0.51f;
  // The names of the debug keys the table's script made, and the number of
  // the one pressed this frame (-1 none); nothing here presses one.
  Jy::DynamicArray<Jy::String> debugKeys;
  std::int32_t pressedDebugKey = -1;
  // The friends' competitions of the game and the HUD's progress counter.
  CompetitionHandler competitionHandler;
  CompetitionScoreCounter competitionCounter;

  // The table's files are queued with `loads`; null takes the game flow's
  // load repository.
  explicit Table(TableInfo* record, Jy::LoadRepository* loads = nullptr);
  ~Table() override;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // ---- loading
  // Queues the table model and the score digits below the graphics folder
  // and the trophy and its animation, and reads the icon textures.
  void addToLoadRepository(const Jy::PureString& modelFile, const Jy::PureString& digitFile);
  // The icon textures t0.jyt, t1.jyt, ... of the graphics folder, up to the
  // first gap and at most maxIconTextures.
  Jy::DynamicArray<Jy::String> iconTexturePaths() const;
  // Prepares the loaded models and the physics world (after registration).
  bool initialize(Jy::UploadRepository& uploads);
  // Main thread: the three displays and the picture-in-picture frame
  // buffer.
  void upload(Jy::GraphicsContext& context);
  // Uploads the icon textures (to the display's context when there is one)
  // and puts them on the trophy's icons; binds the playfield corners and the
  // display materials.
  bool postInitialize(bool unused = false);
  // A second table: copies the master's models, shapes and ball guides.
  void cloneFromMasterTable();
  // The displays' and the picture-in-picture frame buffer's GL objects go.
  void removeFrom();
  // Lets go of the display textures and pitch, and of the icons.
  void shutdown();

  // ---- restart (TableState.cpp)
  // Back to the start pose: the animation players (all of them when
  // `resetPlayers`), the models' processables, the shake, the physics world
  // pushed to the nodes, no floating scores.
  virtual void preReset(bool resetPlayers);
  // The camera placed at once, the shake stopped, preReset, and every
  // effect voice silenced; the music plays on.
  virtual void reset(bool full);

  // ---- the state record (TableStateRecord.cpp), for suspend and resume
  // Version of the record that first holds the picture-in-picture fields,
  // and the one that adds the friends' competition.
  static constexpr std::int32_t stateVersionPip = 3;
  static constexpr std::int32_t stateVersionCompetition = 5;
  // The version saveState writes.
  static constexpr std::int32_t stateVersion = stateVersionCompetition;
  // A node's mask: bits 0-11 the matrix values that follow, bit 12 visible.
  static constexpr std::uint16_t nodeVisibleBit = 0x1000;
  // Values of this magnitude or less are not written and read back as 0.
  static constexpr float stateValueEpsilon = 1e-8f;
  // The record, written by the virtual saveState.
  void getState(Jy::OutputStream& out) { saveState(out); }
  // The nodes' poses and visibility, the physics world, the animation
  // players, the lamps, gadgets and dot-matrix device, the music, the
  // picture-in-picture view and the competition, in that order.
  virtual void saveState(Jy::OutputStream& out);
  // Reads a record of that version back. The record comes from storage: a
  // count or index that the bytes or lists cannot hold, or a section that
  // does not load, abandons the resume and resets the table (false); a
  // picture-in-picture camera that names no camera node turns the view off.
  virtual bool loadState(Jy::InputStream& in, std::int32_t version);
  // Whether a record of that version would load, read as loadState reads
  // it; the table is then put back as it was (its own record read back and
  // the fields that record does not hold restored), so a refused record
  // leaves nothing behind and plays no reset.
  virtual bool tryState(Jy::InputStream& in, std::int32_t version);

  // ---- registration (before initialize), by node name of the table model
  bool add(const Jy::PureString& name, Physics::RigidBody& body);
  bool add(const Jy::PureString& name, Physics::ProcessableRigidBody& body);
  bool add(const Jy::PureString& name, Physics::ResponsiveRigidBody& body);
  bool add(const Jy::PureString& name, Physics::Effector& body);
  void add(Physics::Processable& processable);
  bool add(const Jy::PureString& name, Physics::Sensor& sensor);
  bool add(const Jy::PureString& name, Physics::WireSensor& wire);
  bool add(const Jy::PureString& name, Physics::PointMagnet& magnet);
  // Here the name is the ball model's file below the graphics folder.
  bool add(const Jy::PureString& modelFile, Ball& ball);
  bool add(const Jy::PureString& name, Light1& lamp);
  ModelRepository* addModelRepository(const Jy::PureString& file);
  // The animation's file name without its ".jya".
  AnimationPlayer* addAnimationPlayer(const Jy::PureString& file);
  // Null when the ball index names no registered ball.
  AnimationPlayer* addBallAnimationPlayer(const Jy::PureString& file, std::int32_t ball);
  // An empty name clears the gravity node.
  bool setGravity(const Jy::PureString& name);

  // ---- per frame (TableFrame.cpp)
  // Clears the frame's sound requests and moves the camera towards its
  // target.
  void preProcess(float dt);
  // The table's step; `stepped` tells whether the physics ran, `frozen`
  // whether play stood still.
  void process(float dt, bool hold, bool& stepped, bool& frozen);
  // Steps the gadgets when asked to (the frame's step ran), then plays the
  // frame's sounds unless the game state is changing.
  void postProcess(bool processGadgets, float dt);
  // A playfield shake, unless one runs.
  void nudge(float x, float z);
  // False when the node is missing from a downloaded table; an unknown ball
  // or a 17th attachment is ignored.
  bool attachToBall(std::int32_t ball, const Jy::PureString& node, AttachMode mode, float smoothing);
  void handleBallAttach(std::int32_t index, float dt);
  bool detachFromBall(std::int32_t ball, const Jy::PureString& node);
  bool detachFromAllBall(const Jy::PureString& node);
  bool attachBallToSpline(std::int32_t ball, const Jy::PureString& spline);
  void detachBallFromSpline(std::int32_t ball);
  // Stores the wave and the frame counter.
  void changeMusic(Sfx sfx);
  // The ball of the world at that index, or null (logged) for an index the
  // script got wrong.
  Physics::Ball* scriptBall(std::int32_t index, const char* what) const;
  // The substep length and count of a frame.
  std::int32_t substeps(float dt, float& step) const;

  // ---- cameras (TableCamera.cpp); false when a node is missing from a
  // downloaded table
  bool setFixedCameraMode(const Jy::PureString& node, bool immediate);
  bool setSingleBallCameraMode(std::int32_t ball, const Jy::PureString& centre, const Jy::PureString& low,
                               const Jy::PureString& high, const Jy::PureString& lowCamera,
                               const Jy::PureString& highCamera, bool immediate);
  bool setSixaxisCameraMode(const Jy::PureString& centre, const Jy::PureString& low,
                            const Jy::PureString& high, const Jy::PureString& lowCamera,
                            const Jy::PureString& highCamera);
  // The target placement of the current mode.
  void calculateCamera(Jy::Matrix_float& m, float& fov, float& nearZ, float& farZ);
  bool setPipCamera(const Jy::PureString& node);
  void setPipOff() { pictureInPicture = false; }
  std::int32_t pipMode() const;
  bool wouldRenderPip() const;
  // 0 to 3 (1 and 3 landscape).
  std::int32_t screenOrientation() const;
  static bool usesOwnClipPlanes(const Jy::Fp::Space& node);

  // ---- rendering (TableRender.cpp)
  // After the display changed size: the viewport becomes the whole display
  // seen in that orientation, unless the menus gave the table a custom one.
  void fitViewportToDisplay(std::int32_t orientation);
  void prerender();
  void render(TableRenderTarget target);
  // A picture of the main view drawn earlier is shown again in place of a
  // render: the camera and the graphics' view are set as a render sets
  // them, and drawnView records the view as drawn this frame.
  void showMainView();
  // The camera at its placement and lens, fitted to the viewport.
  void placeMainCamera();
  // The viewport and the camera on the graphics, recorded in drawnView.
  void setMainView(Jy::Graphics& graphics);
  void renderScores();
  void addScore3d(const Jy::PureString& text, bool big, const Jy::Matrix_float& at);
  // At the ball model's node "ball"; an unregistered ball is ignored.
  void addScore3d(const Jy::PureString& text, bool big, const Ball& ball);
  void setDotMatrixMaterial(signed char display, Jy::EffectMaterial* material);
  std::int32_t GetDMSize() const;
  std::int32_t GetDMPos() const;
  void playAchievementAnimation(std::int32_t trophy);
  void setCompetitionNotify(const Jy::ConstUcs2& top, const Jy::ConstUcs2& bottom,
                            const PlatformLib::OnlineID&) {
    setCompetitionNotify(top, bottom);
  }
  // The notice's two lines on the HUD.
  void setCompetitionNotify(const Jy::ConstUcs2& top, const Jy::ConstUcs2& bottom);
  // A big score's size at age a.
  static float bigScoreScale(float age);
  // The glyph of a score character, -1 for none.
  std::int32_t scoreGlyph(char c) const;
  // The x extent of a score text: total glyph widths with the gaps.
  float scoreWidth(const char* text, std::int32_t length) const;

  // ---- gadgets
  // The host steps, saves and initialises it; it stays the caller's.
  void add(Bigyo& gadget);

  // ---- modes
  // Stores the mode when it differs or `force` is set. The operator-menu
  // layer it shows or hides belongs to the table's game-flow object.
  void setOperatorMenuMode(OperatorMenuMode mode, bool force);
  // Appends a debug key's name; its number.
  std::int32_t addDebugKey(const Jy::PureString& name) {
    debugKeys.add(Jy::String(name));
    return debugKeys.count - 1;
  }
  std::int32_t getGameType() const { return gameType; }

  // ---- the model data hook
  // Reads the node's physics block; a block that does not hold together
  // fails the table model's load.
  void load(Jy::Fp::Space& node, int size, Jy::InputStream& in) override;
  // The same, answering whether the block held together.
  bool loadNode(Jy::Fp::Space& node, int size, Jy::InputStream& in);
  bool loadBlock(Jy::Fp::Space& node, const PhysicsNode& description, int size, Jy::InputStream& in);
  // The node's record type. The geometry of sphere and curve nodes comes
  // from their node classes; a node of either type that carries none fails
  // its block.
  static PhysicsNode describe(const Jy::Fp::Space& node);
  // Whether a block of the table model failed since its load began.
  bool blockFailed() const { return blockFailed_; }
  void beginModelLoad() {
    blockFailed_ = false;
    loadError_ = nullptr;
  }

  // Why a block of the model being loaded, or the last required lookup,
  // failed (the first block that failed, so later ones cannot hide it), or
  // null.
  const char* loadError() const { return loadError_; }
  // A node of the table model that the table's script names: the fatal
  // lookup, or for a downloaded table null with the reason noted.
  Jy::Fp::Space* scriptNode(const Jy::PureString& name) { return requireNode(tableModel, name); }

 protected:
  friend class Bigyo;
  // A node the table must have: the fatal lookup, or for a recoverable
  // table null with the reason noted.
  Jy::Fp::Space* requireNode(Jy::Fp::Model& model, const Jy::PureString& name);
  bool refuse(const char* reason);
  // The record read as loadState reads it, without the reset a failure
  // takes: false where it does not load, leaving a part of it applied.
  virtual bool readState(Jy::InputStream& in, std::int32_t version);

 private:
  // The named camera node and its landscape ("_su") variant, or the node
  // itself where there is none.
  bool findCameraPair(const Jy::PureString& name, Jy::Fp::PerspectiveCamera* (&pair)[2]);
  // Modes 2 and 3: the reference nodes and the two camera pairs.
  bool fillCameraSet(const Jy::PureString& centre, const Jy::PureString& low, const Jy::PureString& high,
                     const Jy::PureString& lowCamera, const Jy::PureString& highCamera);
  // The target straight into the camera when it was never placed or
  // `immediate` asks for it.
  void placeCamera(bool immediate);
  bool fail(const Jy::Fp::Space& node, const char* reason);
  bool claim(const Jy::PureString& name, Physics::RigidBodyBase& body);
  // claim, then the body joins the world's list of its kind.
  template <class Body>
  bool addClaiming(const Jy::PureString& name, Body& body);
  // The world positions of "playfieldTopLeft" and "playfieldBottomRight"
  // into every material of the model that has the parameters.
  bool bindPlayfieldCorners(Jy::Fp::Model& model);
  Jy::LoadRepository& loads() const;

  Jy::LoadRepository* loads_;
  // Where the picture-in-picture frame buffer was made.
  Jy::GraphicsContext* pipContext_ = nullptr;
  Jy::Array<std::uint8_t> block_;
  const char* loadError_ = nullptr;
  bool blockFailed_ = false;
};
