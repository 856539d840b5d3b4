/*
 * Runs a table script on a running table. The constructor finds and parses the script, and
 * InitializeTable then brings the objects up in a fixed order. After that, each frame goes through
 * PreProcess and PostProcess. These drive the controller, camera, vacuums, nudge, script queues,
 * display and the commits of permanent storage. Refuse records a reason and clears mLoaded, and
 * later stages check that flag before going on. The host PlayTable may be null; most calls check
 * for it, and HostCameraViews reads it afresh on each call, so it follows ShutdownTable clearing
 * it.
 */
#include "rvn/runtime/VXTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/TableInfo.h"
#include "content/UserProfile.h"
#include "jy/core/Ucs2.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "rvn/lights/LampHost.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/ScriptAccess.h"
#include "rvn/sound/SampleInterface.h"
#include "shell/PlatformHelpers.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "vornix/VXInterface.h"
#include "vornix/stock/DelayedCalls.h"

namespace {

// Both constructors take the next value as the table's id, and nothing lowers it, so ids are not
// reused within a run.
std::int32_t sTableCounter = 0;

// Texts the table's displays use, registered with the framework's host.
const char* const kDisplayTexts[] = {"day",
                                     "Million",
                                     "Million_s",
                                     "fps",
                                     "snd",
                                     "wire",
                                     "LAST RESET",
                                     "pLayer",
                                     "ALL-TIME",
                                     "Preforming factory",
                                     "adjustment value",
                                     "Saving new",
                                     "adjustment value",
                                     "(FAC.SETTING)"};


// The length test comes first, so a suffix longer than the text gives false instead of reading
// before its start. For "skeleton_00.py" and ".py", only the last 3 characters are compared.
bool EndsWith(const Jy::PureString& text, const char* suffix) {
  const Jy::PureString end(suffix);
  return text.length >= end.length && Jy::PureString(text.data + text.length - end.length, end.length) == end;
}

// A directory counts only when the listing call returns 0 and yields at least one entry, so an
// empty VX directory is passed over.
bool ListsEntries(Jy::FileSystem& files, const Jy::PureString& path) {
  Jy::DynamicArray<Jy::String> entries;
  return files.getFileList(path, entries, 2) == 0 && entries.count > 0;
}

// The host table's views; without a host table nothing is shown.
class HostCameraViews : public TableCameraHost {
 public:
  // Only a reference to the table is kept, and its host pointer is read on every call. After
  // ShutdownTable each method returns false, 0 or nothing.
  explicit HostCameraViews(const TableFactoryInterface& table) : mTable(table) {}
  bool SetFixedCameraMode(const Jy::PureString& node, bool immediately) override {
    return Host() != nullptr && Host()->setFixedCameraMode(node, immediately);
  }
  bool SetSingleBallCameraMode(std::int32_t ball, const Jy::PureString& centre, const Jy::PureString& low,
                               const Jy::PureString& high, const Jy::PureString& lowCamera,
                               const Jy::PureString& highCamera, bool immediately) override {
    return Host() != nullptr &&
           Host()->setSingleBallCameraMode(ball, centre, low, high, lowCamera, highCamera, immediately);
  }
  bool SetSixaxisCameraMode(const Jy::PureString& centre, const Jy::PureString& low,
                            const Jy::PureString& high, const Jy::PureString& lowCamera,
                            const Jy::PureString& highCamera) override {
    return Host() != nullptr && Host()->setSixaxisCameraMode(centre, low, high, lowCamera, highCamera);
  }
  bool SetPipCamera(const Jy::PureString& node) override {
    return Host() != nullptr && Host()->setPipCamera(node);
  }
  void SetPipOff() override {
    if (Host() != nullptr) Host()->setPipOff();
  }
  std::int32_t PipMode() override { return Host() != nullptr ? Host()->pipMode() : 0; }
  bool AttachToBall(std::int32_t ball, const Jy::PureString& node, std::int32_t mode,
                    float smoothing) override {
    // A mode outside attachPosition to attachFaceBallFlat is refused before the cast, so no
    // out-of-range value reaches the host as an AttachMode.
    if (Host() == nullptr || mode < Table::attachPosition || mode > Table::attachFaceBallFlat) return false;
    return Host()->attachToBall(ball, node, static_cast<Table::AttachMode>(mode), smoothing);
  }
  bool DetachFromBall(std::int32_t ball, const Jy::PureString& node) override {
    return Host() != nullptr && Host()->detachFromBall(ball, node);
  }
  bool DetachFromAllBall(const Jy::PureString& node) override {
    return Host() != nullptr && Host()->detachFromAllBall(node);
  }
  bool GetNodeMatrix(const Jy::PureString& node, Jy::Matrix_float& matrix) override {
    const Jy::Fp::Space* space = Node(node);
    if (space == nullptr) return false;
    // The matrix is recalculated before it is copied, so the caller gets the current local
    // transform.
    space->calculateMatrix();
    matrix = *space->localMatrixPointer;
    return true;
  }
  bool SetNodeMatrix(const Jy::PureString& node, const Jy::Matrix_float& matrix) override {
    Jy::Fp::Space* space = Node(node);
    if (space == nullptr) return false;
    *space->localMatrixPointer = matrix;
    // Marking the transform dirty lets the written matrix take effect; without it the node could
    // keep its old placement.
    space->setDirty(Jy::Fp::Space::dirtyTransform);
    return true;
  }

 private:
  PlayTable* Host() const { return mTable.host; }
  // A node with a local matrix, else null.
  Jy::Fp::Space* Node(const Jy::PureString& name) const {
    // With no host, an empty name, an unknown node or a node without a local matrix, the result is
    // null, so GetNodeMatrix and SetNodeMatrix return false.
    if (Host() == nullptr || name.length == 0) return nullptr;
    Jy::Fp::Space* space = Host()->tableModel.findSpaceByName(name);
    return space != nullptr && space->localMatrixPointer != nullptr ? space : nullptr;
  }
  const TableFactoryInterface& mTable;
};

}  // namespace

// Builds a table without a host or table info and without loading a script. mLoaded starts true,
// so a script can be given through LoadScriptText or LoadScriptBinary.
VXTable::VXTable(std::int32_t capacity, std::int32_t frameworkVersion, std::int32_t debugVersion,
                 DotMatrixDevice* device)
    : VXEngine(capacity, frameworkVersion, debugVersion),
      mDevice(device),
      mBallTracker(new DummyBallTracker),
      mHostViews(new HostCameraViews(*this)) {
  SetSaveVersion(kDataVersion);
  mTableId = sTableCounter++;
  mTweaks.owner = this;
  mLoaded = true;
}

VXTable::VXTable(TableInfo* info, RVNMultiplayerMode mode, std::int32_t frameworkVersion,
                 std::int32_t debugVersion, std::int32_t scriptDirectoryVersion, Jy::FileSystem* files)
    : VXEngine(kObjectCapacity, frameworkVersion, debugVersion),
      mDevice(nullptr),
      mInfo(info),
      mFiles(files),
      mBallTracker(new DummyBallTracker),
      mHostViews(new HostCameraViews(*this)) {
  SetSaveVersion(kDataVersion);
  mTweaks.owner = this;
  // A negative version falls back to the table info's version, or 0 without info. At 0, GetVXDir
  // looks only in the plain VX directories.
  mScriptDirectoryVersion =
      scriptDirectoryVersion >= 0 ? scriptDirectoryVersion : (info != nullptr ? info->version : 0);
  mTableId = sTableCounter++;
  // The mode is checked before anything else. On a refusal the constructor returns with no host,
  // lamp host or controller made.
  if (!SetMultiplayerMode(mode)) {
    Jy::String reason;
    reason.format("multiplayer mode %n is outside -1 to 4", static_cast<std::int32_t>(mode));
    Refuse(reason);
    return;
  }
  if (info == nullptr) {
    Refuse("no table description");
    return;
  }
  // Host first: the lamp host, the lights and the display device are all taken from it, and
  // LoadVornix then reads the script through Files().
  mHost = std::make_unique<PlayTable>(info);
  host = mHost.get();
  host->owner = this;
  mLampHost = std::make_unique<TableLampHost>(*mHost);
  mLights.SetHost(mLampHost.get());
  mDevice = &host->dotMatrixDevice;
  mController = std::make_unique<VXController>(this);
  mLoaded = LoadVornix();
  // The soft-reset debug key is made only when the script loaded, because CreateDebugKey asks the
  // host to number it.
  if (mLoaded) CreateDebugKey(&mSoftResetKey, Jy::PureString("XXXXXX"));
}

VXTable::~VXTable() = default;

// Modes up to kMultiplayerMatch are kept as the kind; later modes give kind 0. Players become 0
// for split screen, 1 up to kMultiplayerMatch, and otherwise the mode's own value, so
// kMultiplayerHotseat4 gives its numeric value as the player count.
bool VXTable::SetMultiplayerMode(RVNMultiplayerMode mode) {
  if (mode < kMultiplayerSplitScreen || mode > kMultiplayerHotseat4) return false;
  mMultiplayerKind = mode <= kMultiplayerMatch ? static_cast<std::int32_t>(mode) : 0;
  mNumberOfPlayers = mode == kMultiplayerSplitScreen ? 0 : (mode <= kMultiplayerMatch ? 1 : mode);
  return true;
}

// Always returns false, so callers can write "return Refuse(...)". Clearing mLoaded is what makes
// InitializeTable stop between its stages.
bool VXTable::Refuse(const Jy::PureString& reason) {
  mLoadError = reason;
  mLoaded = false;
  return false;
}

// Falls back to the global file system when the constructor was given none.
Jy::FileSystem& VXTable::Files() const { return mFiles != nullptr ? *mFiles : *Jy::fileSystem; }

// ---------------------------------------------------------------- script lookup

Jy::String VXTable::GetVXDir() {
  // Without table info there is nowhere to look, so the result is empty.
  if (mInfo == nullptr) return Jy::String();
  Jy::FileSystem& files = Files();
  const Jy::String platformPath = mInfo->gameDataPathPlatform(&files);
  const Jy::String commonPath = mInfo->gameDataPathCommon();
  Jy::String candidate;
  // The versioned directories come first. With version 3, "<platform>/VX/3" is tried, then
  // "<common>/VX/3", and only after both the unversioned "<platform>/VX" and "<common>/VX".
  if (mScriptDirectoryVersion > 0) {
    Jy::String version;
    version.format("/%n", mScriptDirectoryVersion);
    for (const Jy::String* root : {&platformPath, &commonPath}) {
      candidate.format("%n/VX%n", *root, version);
      if (ListsEntries(files, candidate)) return candidate;
    }
  }
  for (const Jy::String* root : {&platformPath, &commonPath}) {
    candidate.format("%n/VX", *root);
    if (ListsEntries(files, candidate)) return candidate;
  }
  // An empty result means no candidate directory listed any entries.
  return Jy::String();
}

// The first existing name wins, in the order binary, then the other binary, then text. An empty
// directory result gives an empty name.
Jy::String VXTable::GetVXFileName() {
  const Jy::String directory = GetVXDir();
  if (directory.length == 0) return Jy::String();
  Jy::FileSystem& files = Files();
  Jy::String name;
  for (const char* pattern : {"%n/skeleton.bvx", "%n/skeleton.dbvx", "%n/skeleton_00.py"}) {
    name.format(pattern, directory);
    // eexists reports an existing file with 0.
    if (files.eexists(name) == 0) return name;
  }
  return Jy::String();
}

bool VXTable::Parse(const Jy::PureString& name) {
  Jy::FileSystem& files = Files();
  Jy::InputStream* stream = name.length > 0 ? files.eopen(name) : nullptr;
  if (stream == nullptr) {
    Jy::String reason;
    reason.format("the table script \"%n\" cannot be opened", name);
    return Refuse(reason);
  }
  // A plain entry of a package is served by the package's own stream, which
  // goes on past the entry's end: the script is read to its own size first,
  // so neither parser reads the entries after it.
  Jy::FileSystemEntryInformation information;
  files.getInformation(name, information);
  std::vector<char> bytes;
  // Only a plain file with a size from 0 to kMaxScriptBytes is read. Anything else stays not
  // whole, and so counts as damaged.
  bool whole = information.kind == Jy::FileSystemEntryInformation::file && information.size >= 0 &&
               information.size <= kMaxScriptBytes;
  if (whole) {
    bytes.resize(static_cast<std::size_t>(information.size));
    const auto size = static_cast<std::int32_t>(information.size);
    std::int32_t got = 0;
    // read_ may return fewer bytes than asked for, so the loop goes on until the size is reached
    // or a read returns 0 or less. The script is whole only when every byte arrived.
    while (got < size) {
      const std::int32_t read = stream->read_(bytes.data() + got, size - got);
      if (read <= 0) break;
      got += read;
    }
    whole = got == size;
  }
  // The file stream is closed before parsing, since the parser reads only the copied bytes.
  files.close(*stream);
  // A failed read gets an empty stream, which is never parsed because of the check that follows.
  Jy::MemoryInputStream script(bytes.data(), whole ? static_cast<std::int32_t>(bytes.size()) : 0);
  // A name ending in ".py" goes to the text parser; every other name goes to the binary parser.
  const bool parsed = whole && (EndsWith(name, ".py") ? ParseTxt(script, true) : ParseBin(script, true));
  if (!parsed) {
    Jy::String reason;
    reason.format("the table script \"%n\" is damaged", name);
    return Refuse(reason);
  }
  return true;
}

// Each failing step refuses the table with its own reason, so mLoadError names the first stage
// that failed.
bool VXTable::LoadVornix() {
  const Jy::String name = GetVXFileName();
  if (name.length == 0) return Refuse("the table has no script (VX/skeleton.bvx, .dbvx or _00.py)");
  if (!Parse(name)) return false;
  if (!AddDotMatrix(true)) return Refuse("the table's display layer cannot be made");
  return true;
}

// The display object is added only when parsing succeeded. Otherwise the result is false and no
// DotMatrix object is made.
bool VXTable::LoadScriptText(Jy::InputStream& stream) { return AddDotMatrix(ParseTxt(stream)); }

bool VXTable::LoadScriptBinary(Jy::InputStream& stream) { return AddDotMatrix(ParseBin(stream)); }

// Gets the parse result so that both loaders and LoadVornix end the same way. The result is false
// when parsing failed or the engine could not add the display object.
bool VXTable::AddDotMatrix(bool parsed) {
  if (!parsed) return false;
  mDotMatrix = static_cast<DotMatrix*>(
      AddObject(Jy::PureString("DotMatrix"), VXStr::Ref("DotMatrix"), VXStr::Ref("DotMatrix"), false));
  if (mDotMatrix == nullptr) return false;
  mDotMatrix->SetTable(this);
  return true;
}

// ---------------------------------------------------------------- life cycle

void VXTable::AddToLoadRepository(const Jy::PureString& path, const Jy::PureString& name) {
  // The display gets the device before the engine and the host register the path. The host is told
  // last and only when it exists.
  if (mDotMatrix != nullptr) mDotMatrix->SetDMD(mDevice);
  VXEngine::AddToLoadRepository(path, name);
  if (host != nullptr) host->addToLoadRepository(path, name);
}

// The owner record of the checking builds accepts every player: nothing is
// kept of the target.
AnimationPlayer* VXTable::AddAnimationPlayer(VXTarget*, const Jy::PureString& name) {
  // Without a host no player can be made, so the result is null.
  if (host == nullptr) return nullptr;
  return host->addAnimationPlayer(name);
}

AnimationPlayer* VXTable::AddAnimationBallPlayer(VXTarget*, const Jy::PureString& name, std::int32_t ball) {
  if (host == nullptr) return nullptr;
  return host->addBallAnimationPlayer(name, ball);
}

// This is the lights' first stage. InitAllCtrl2 follows in FirstProcess on the first frame.
void VXTable::Initialize() {
  VXEngine::Initialize();
  mLights.InitAllCtrl1();
  // With a display, every DMInterfaceBase object the type manager lists is linked to it, in the
  // iterator's order.
  if (mDotMatrix == nullptr) return;
  VXTypeManager::VXMultiMapIterator interfaces = GetTypeManager().GetIterator(VXStr::Ref("DMInterfaceBase"));
  VXTarget* interface = nullptr;
  while (interfaces.GetNext(interface)) mDotMatrix->LinkInterface(static_cast<DMInterfaceBase*>(interface));
}

VXTarget* VXTable::Singleton(const char* typeName) {
  return GetTypeManager().GetSingleton(VXStr::Ref(typeName));
}

// Stops at the first required type that has no singleton. mLoadError then names only that type.
bool VXTable::CheckRequiredObjects() {
  for (const char* type : kRequiredObjectTypes) {
    // A type this build does not register cannot be asked of a script yet.
    if (VXTarget::FindTypeIndex(VXStr::Ref(type)) < 0) continue;
    if (Singleton(type) != nullptr) continue;
    Jy::String reason;
    reason.format("the table script has no \"%n\" object", type);
    return Refuse(reason);
  }
  return true;
}

bool VXTable::InitializeTable(Jy::UploadRepository* uploads) {
  // A table already refused does nothing, not even registering texts.
  if (!mLoaded) return false;
  if (VXInterface* framework = VXInterface::m_Instance) {
    // Every display text is registered under the empty group name.
    for (const char* text : kDisplayTexts)
      framework->RegisterString(Jy::PureString(""), Jy::PureString(text));
  }
  if (!CheckRequiredObjects()) return false;
  mTimeScale = 1.0f;
  // The physics descriptor is optional. Its parameters reach the host's scene before the objects
  // pre-initialise.
  physicsDescriptor = static_cast<TablePyhicsDescriptor*>(Singleton("TablePyhicsDescriptor"));
  if (physicsDescriptor != nullptr && host != nullptr)
    physicsDescriptor->SetPhysicsParameters(host->physicsScene);
  PreInitialize();
  InitializeGeometry();
  // mLoaded is checked again because an object may refuse the table during PreInitialize or
  // InitializeGeometry. The ball index check needs the balls registered by then.
  if (!mLoaded || !CheckBallIndices()) return false;  // an object refused the table
  // A downloaded table whose script names a node its model lacks.
  if (host != nullptr && host->loadError() != nullptr) return Refuse(host->loadError());
  Initialize();
  if (!mLoaded) return false;
  // The vacuums are sorted only after Initialize, so their objects are initialised when their
  // priorities are read.
  InitPorszivo();
  mBallTracker->Initialize(this);
  // The host model is prepared only when uploads are given. Without uploads this step and the
  // first view are skipped.
  if (host != nullptr && uploads != nullptr && !host->initialize(*uploads)) {
    return Refuse(host->loadError() != nullptr ? host->loadError() : "the table model cannot be prepared");
  }
  if (mController != nullptr) mController->Initialize();
  // The first view, at once: the camera manager's first reset blends from it.
  if (host != nullptr && uploads != nullptr)
    GetCameraHost().SetFixedCameraMode(Jy::PureString("camera"), true);
  // The profile's blob, unless one was given.
  if (mPermanentBuffer.Get() == nullptr && host != nullptr) mPermanentBuffer = host->permanentStorage();
  // Stored data is loaded before PostInitialize, so the objects see the saved state there.
  if (mPermanentBuffer.Get() != nullptr) mPermanentStorage.Load(mPermanentBuffer);
  PostInitialize();
  // An object found its model's bindings wanting.
  if (!mLoaded) return false;
  if (physicsDescriptor != nullptr) {
    if (host != nullptr && !physicsDescriptor->InitPhysics(*host)) {
      return Refuse(host->loadError() != nullptr ? host->loadError() : "the gravity node is missing");
    }
    // Without a descriptor the impact limit keeps its previous value.
    mBallCollisionNudgeLimit = physicsDescriptor->BallCollisionNudgeLimit;
  }
  GetHighScores();
  // Reset ends with CommitPermanent, so the freshly loaded state is written back right after
  // initialisation.
  Reset();
  return true;
}

// Without a score board nothing is added and the text is empty.
VXUcs2 VXTable::AddScore(std::int64_t points, Jy::Fp::Space* node, bool convertMillion) {
  return mScoreBoard != nullptr ? mScoreBoard->AddScore(points, node, convertMillion) : VXUcs2();
}

Jy::Fp::Space* VXTable::FindScoreNode(const Jy::PureString& name, bool required) {
  if (host == nullptr) return nullptr;
  // A required name goes through getSpaceByName, which returns a reference; an optional name may
  // give null.
  return required ? &host->tableModel.getSpaceByName(name) : host->tableModel.findSpaceByName(name);
}

void VXTable::SetOperatorMenuMode(std::int32_t mode) {
  mOperatorMenuMode = mode;
  if (host == nullptr) return;
  host->setOperatorMenuMode(static_cast<OperatorMenuMode>(mode), false);
  // Any mode but none puts the menu display back at position -1 and size 3. Closing the menu
  // leaves both values as they were.
  if (mode != operatorMenuNone) {
    host->operatorMenuDisplayPosition = -1;
    host->operatorMenuDisplaySize = 3;
  }
}

void VXTable::SetOperatorMenuSize(std::int32_t size) {
  if (host != nullptr) host->operatorMenuDisplaySize = size;
}

void VXTable::SetOperatorMenuPosition(std::int32_t position) {
  if (host != nullptr) host->operatorMenuDisplayPosition = position;
}

bool VXTable::IsOperatorMenuMode() const {
  // Older engine versions count any mode but none as menu mode. Newer ones count only the open
  // menu and the initials entry.
  if (GetEngineVersion() < kPlacementIsMenuBefore) return mOperatorMenuMode != operatorMenuNone;
  return mOperatorMenuMode == operatorMenuOpen || mOperatorMenuMode == operatorMenuInitials;
}

// Resets the table to its idle state: no game start, palette chosen by the table, legal state
// valid, normal speed, no pending delayed calls, all balls out of the game.
void VXTable::Reset() {
  mGameStartTime = kNoGameStart;
  mTableChoosesPalette = true;
  mGodMode = false;
  if (VXInterface* framework = VXInterface::m_Instance) framework->ResetTime();
  mCommitPending = true;
  SetOperatorMenuMode(operatorMenuNone);
  mLegalState = kLegalValid;
  mTimeScale = 1.0f;
  if (mDevice != nullptr) mDevice->clearPresentBuffer(0);
  DelayedCallBase::ResetDelayedCalls(this);
  mLights.ResetAll();
  mInGameMask = 0;
  if (mStickBarrier != nullptr) mStickBarrier->RestoreStickTimeOut();
  // The engine's objects reset before the ball manager's reset events, the controller and the
  // settings. That way the settings are applied to objects already reset.
  VXEngine::Reset();
  if (mGame != nullptr) {
    mGame->InitialReset();
    mGame->RaiseReset();
  }
  if (mController != nullptr) mController->Reset();
  if (mSettingsHandler != nullptr) mSettingsHandler->ApplyAllSettings();
  // The commit comes after every reset, so the stored blob reflects the reset state.
  CommitPermanent();
  mGameStatistics.Clear();
  mTweaks.Reset();
}

void VXTable::PreProcess(float dt) {
  Note("engine pre-process");
  // dt is scaled here, so slow motion slows every engine object.
  VXEngine::PreProcess(mTimeScale * dt);
  // FirstProcess runs once, on the first frame.
  if (!mStarted) FirstProcess();
  mStarted = true;
  // The nudge request is renewed every frame. It stays false unless the controller reports one in
  // this call.
  mNudgeRequested = false;
  // The pause menu and the resume countdown hold the player's controls: no
  // view button, no free camera, no nudge, and no motor left running.
  if (host != nullptr && !host->isCameraViewChangeOk()) {
    Note("controls held");
    if (mController != nullptr) mController->StopVibration();
    host->physicsHold = true;
    return;
  }
  Note("controller");
  // The open operator menu holds the table still.
  if (mController != nullptr && mController->Process() && !IsOperatorMenuOpen()) mNudgeRequested = true;
  bool freeCamera = false;
  // In split screen the camera manager is not run, so the free camera never holds the physics
  // there.
  if (mCameraHandler != nullptr && !IsSplitScreen()) {
    Note("camera manager");
    // A false result is read as a free camera: the rumble stops and the physics is held below.
    if (!mCameraHandler->Process()) {
      freeCamera = true;
      if (mController != nullptr) mController->StopVibration();
    }
  }
  // The physics is held for a debug pause or a free camera, and released otherwise.
  if (host != nullptr) host->physicsHold = mDebugPause || freeCamera;
}

void VXTable::Process(float dt) {
  PreProcess(dt);
  // Without a host the frame always counts as running. With one, the host's process result
  // decides, so a paused host leads to a commit instead of game logic.
  PostProcess(dt, mHost == nullptr || mHost->process(dt, mTimeScale));
}

void VXTable::PostProcess(float dt, bool running) {
  Note("debug keys");
  if (host != nullptr) {
    // The host's debug key (a key press of the gamepad record) stands for
    // the script's first debug key.
    std::int32_t pressed = host->pressedDebugKey;
    // A negative host key means none was pressed. The gamepad's debug button then stands for the
    // script's first debug key.
    if (pressed < 0 && DebugKeyInput()) pressed = mScriptDebugKey;
    if (DebugKeysBase* key = GetDebugKey(pressed)) {
      // A debug key may change anything the table shows, held or not.
      host->notePictureChange();
      key->Press();
    }
  }
  if (running) {
    Note("vacuums");
    // The vacuums run before the core script step. The first one that handles the frame stops the
    // rest.
    ProcessPorszivo();
    mCommitPending = true;
    ProcessCoreVX(mTimeScale * dt);
    Note("slow motion");
    const bool displayFree = host == nullptr || host->operatorMenuMode == operatorMenuNone ||
                             host->operatorMenuMode == operatorMenuScriptDisplay;
    // Slow motion holds only in a single-player game that is not multiplayer and while the
    // script's display is free. Using it marks the game as slow-motion.
    if (controller.activeNode->slowMotion != 0 && mMultiplayerKind == 0 && mNumberOfPlayers == 1 &&
        displayFree) {
      ModifyLegalState(kLegalSlowMotion);
      mTimeScale = kSlowMotionScale;
    } else if (mTimeScale != 1.0f) {
      // Speed comes back gradually: n frames after slow motion ends, the scale is
      // min(kSlowMotionScale + n × kSlowMotionRecovery, 1).
      mTimeScale = std::min(mTimeScale + kSlowMotionRecovery, 1.0f);
    }
  } else if (mCommitPending) {
    Note("commit");
    CommitPermanent();
    mCommitPending = false;
  }
  // The rule tweaks count paused frames too (a game-time end, for one).
  Note("rule tweaks");
  mTweaks.Process();
  Note("ball tracker");
  mBallTracker->Process();
}

// One running frame of the script. The nudge peak comes before the controller queue, and the nudge
// decay after the timers and sensors, as the nudge handler expects.
void VXTable::ProcessCoreVX(float dt) {
  Note("game clock");
  AdvanceGameClock(dt);
  Note("arcade effects");
  HandleArcadeFXsChanges();
  if (mCameraHandler != nullptr) {
    Note("camera ball moving");
    mCameraHandler->ProcessBallMoving();
  }
  if (mNudgeRequested && mNudgeHandler != nullptr) {
    Note("nudge");
    mNudgeHandler->Nudge();
  }
  // The open operator menu takes the controls from the plain controller
  // interfaces.
  if (IsOperatorMenuOpen()) {
    Note("operator menu");
    mOperatorMenu->Process(dt);
  } else {
    Note("queue 5");
    // The controller queue is skipped while the operator menu is open, so the plain controller
    // objects see no input then.
    ProcessQueue(kProcessController, dt);
  }
  Note("queue 7");
  ProcessQueue(kProcessTimers, dt);
  Note("queue 6");
  ProcessQueue(kProcessSensors, dt);
  if (mNudgeHandler != nullptr) {
    Note("nudge manager");
    mNudgeHandler->Process();
  }
  if (mStickBarrier != nullptr) {
    Note("stick barrier");
    mStickBarrier->Process();
  }
  // A ball striking the table hard gives the pad a short buzz for the step
  // (the input controller drives no motor unless the player wants it).
  Note("impact vibration");
  if (host != nullptr && mController != nullptr) {
    // Each ball whose largest contact speed is above the limit sets the same buzz for this step,
    // so several hard hits give one buzz, not a stronger one.
    for (const Physics::Ball* ball : host->physicsScene.balls) {
      if (ball->maxContactSpeed > mBallCollisionNudgeLimit)
        mController->SetRightVibration(dt, kImpactVibration);
    }
  }
  Note("animation notifications");
  if (host != nullptr) {
    // Every notification target walked for a finished player that asks for notification is told
    // the animation finished.
    for (AnimationPlayer* player : host->finishedPlayers) {
      MechaList::Walk walk = mMechaList.Find(player);
      while (AnimFinishedNotificationTarget* target = walk.Next()) {
        if (target->NeedAnimNotification()) target->AnimFinished(true);
      }
    }
  }
  // The late queues run in this fixed order: mechanisms, light effects, resource interfaces, then
  // sound.
  static constexpr struct {
    VXProcessableType queue;
    const char* step;
  } kLateQueues[] = {{kProcessMechanisms, "queue 4"},
                     {kProcessLightEffects, "queue 0"},
                     {kProcessResourceInterfaces, "queue 2"},
                     {kProcessSound, "queue 3"}};
  for (const auto& late : kLateQueues) {
    Note(late.step);
    ProcessQueue(late.queue, dt);
  }
  // The open menu draws the display itself.
  if (mDotMatrix != nullptr && !IsOperatorMenuOpen()) {
    Note("display");
    mDotMatrix->Process();
  }
  Note("delayed calls");
  // Delayed calls run after the display, so what they change shows on the next frame.
  DelayedCallBase::ProcessDelayedCalls(this);
  Note("sound groups");
  GrouppedSampleInterface::HandleGroups(this);
  Note("positioned sounds");
  DirectPositionedSoundBase::CheckStack(this);
  if (mGame != nullptr) {
    Note("ball manager");
    mGame->Process(dt);
  }
  if (mScoreBoard != nullptr) {
    Note("score popups");
    // The frame's biggest score is shown last, after the ball manager. The returned value is not
    // used here.
    mScoreBoard->LaunchScore();
  }
  // Counts running frames only. Paused frames do not reach this point.
  ++mFrameCounter;
}

// Writes the permanent storage into a buffer, doubling the buffer while the blob fills it
// completely. A blob that exactly fills N bytes is written again into 2N. Once the maximum size is
// reached and the blob still fills it, the result is false, and neither the kept buffer, the host
// nor mCommitCount changes.
bool VXTable::CommitPermanent() {
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(kPermanentBufferSize));
  for (;;) {
    mPermanentStorage.Save(kDataVersion, buffer);
    // A blob that filled the buffer may have lost its tail: write it again
    // into a larger one.
    if (buffer->GetLength() < buffer->GetMaxLength()) break;
    if (buffer->GetMaxLength() >= kMaxPermanentBufferSize) return false;
    buffer =
        PlatformLib::PPtr<PlatformLib::DataBuffer>(new PlatformLib::DataBuffer(buffer->GetMaxLength() * 2));
  }
  // Only a blob that fits replaces the kept buffer and is handed to the host.
  mPermanentBuffer = buffer;
  if (host != nullptr) host->storePermanentStorage(*buffer);
  ++mCommitCount;
  return true;
}

void VXTable::ShutdownTable() {
  // Shutdown is raised before the final commit, so the game's last changes are stored.
  if (mGame != nullptr) mGame->RaiseShutdown();
  CommitPermanent();
  DelayedCallBase::ResetDelayedCalls(this);
  if (host != nullptr) host->shutdown();
  // The lights are detached before the lamp host is destroyed, and the lamp host before the host
  // it refers to. Clearing host afterwards makes every later host check fail.
  mLights.SetHost(nullptr);
  mLampHost.reset();
  mHost.reset();
  host = nullptr;
  DestroyGeometry();
}

// Only these two flag names are known; any other name gives false.
bool VXTable::CheckUserFlag(const VXStr& name) {
  if (VXCompareStr(name, VXStr::Ref("HotseatSaveMode")) == 0) return mHotseatSaveMode;
  if (VXCompareStr(name, VXStr::Ref("GodMode")) == 0) return mGodMode;
  return false;
}

std::int32_t VXTable::DevicePlatform() { return applePlatform != 0 ? kPhone : kTablet; }

const char* VXTable::GetPlatformName() const { return GetPlatform() == kPhone ? "iphone_jx" : "ipad_jx"; }

// Upper-cases the ASCII letters of the platform name and appends it to the engine's id, plus
// "_GOD" in god mode. An id "T" on a phone gives "T_IPHONE_JX". The text is built in mIdText, so
// each call replaces the previous one.
VXStr VXTable::GetID() {
  Jy::String platform(GetPlatformName());
  for (std::int32_t i = 0; i < platform.length; ++i) {
    char& c = platform.writableData()[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const VXStr name = VXEngine::GetID();
  mIdText.format("%n_%n%n", Jy::PureString(name.data, name.length), platform, mGodMode ? "_GOD" : "");
  return VXStr::Ref(Jy::PureString(mIdText));
}

void VXTable::Nudge(float x, float y) {
  // Ignored unless at least one strength reaches kMinNudge in size. The negated comparisons also
  // drop NaN: x 0 with y NaN gives two false tests, so the call returns.
  if (!(std::fabs(x) >= kMinNudge) && !(std::fabs(y) >= kMinNudge)) return;
  if (mController != nullptr) mController->SetLeftVibration(0.1f, 1.0f);
  mLastNudge[0] = x;
  mLastNudge[1] = y;
  ++mNudgeCount;
  // A shake under way goes on with its own strengths.
  if (host != nullptr) host->nudge(x, y);
}

// Every controller-interface object the type manager lists gets the same flipper limit.
void VXTable::SetArmSensitivity(float sensitivity) {
  VXTypeManager::VXMultiMapIterator objects =
      GetTypeManager().GetIterator(VXStr::Ref("VXControllerInterfaceBase"));
  VXTarget* object = nullptr;
  while (objects.GetNext(object))
    static_cast<VXControllerInterfaceBase*>(object)->SetFlipperLimit(sensitivity);
}

void VXTable::ModifyLegalState(RVNLegalState state) {
  // The legal state only rises here. An equal or lower state is ignored, and the host is told of
  // each rise.
  if (state <= mLegalState) return;
  mLegalState = state;
  if (host != nullptr) host->invalidateGame(state);
}

void VXTable::SetLegalState(std::int32_t state) {
  const RVNLegalState previous = mLegalState;
  // Unlike ModifyLegalState, this may lower the state. An out-of-range value becomes
  // kLegalSettings, and the host hears only of a changed state other than valid.
  mLegalState =
      state >= kLegalValid && state <= kLegalSettings ? static_cast<RVNLegalState>(state) : kLegalSettings;
  if (mLegalState != kLegalValid && mLegalState != previous && host != nullptr)
    host->invalidateGame(mLegalState);
}

void VXTable::Dump() {
  if (mDotMatrix != nullptr) mDotMatrix->Dump();
}

bool VXTable::LoadState(DataBufferIOHandler& handler, bool restoreClock) {
  // Pending delayed calls are dropped so none from the running game fires after the load. The
  // display interfaces are refreshed even when the load fails.
  DelayedCallBase::ResetDelayedCalls(this);
  const bool loaded = Load(handler, restoreClock);
  if (mDotMatrix != nullptr) mDotMatrix->DisplayInterfaces();
  return loaded;
}

void VXTable::SetBallTracker(std::unique_ptr<BallTrackerInterface> tracker) {
  // A null tracker is ignored and the current one stays. A new tracker is initialised at once.
  if (tracker == nullptr) return;
  mBallTracker = std::move(tracker);
  mBallTracker->Initialize(this);
}

// Rebuilds the vacuum list from every Porszivo object that is a TableVacuum, sorts it, then
// initialises each vacuum in sorted order.
void VXTable::InitPorszivo() {
  mPorszivoList.removeAll();
  VXTypeManager::VXMultiMapIterator objects = GetTypeManager().GetIterator(VXStr::Ref("Porszivo"));
  VXTarget* object = nullptr;
  while (objects.GetNext(object)) {
    if (auto* vacuum = dynamic_cast<TableVacuum*>(object)) mPorszivoList.add(vacuum);
  }
  // Stable, so equal priorities keep the script's order on every run.
  std::stable_sort(mPorszivoList.items, mPorszivoList.items + mPorszivoList.count,
                   [](TableVacuum* a, TableVacuum* b) {
                     // Priorities compare by their low 32 bits as signed values: 0x100000005
                     // counts as 5, so a vacuum with priority 3 goes first.
                     return static_cast<std::int32_t>(a->GetVacuumPriority()) <
                            static_cast<std::int32_t>(b->GetVacuumPriority());
                   });
  for (TableVacuum* vacuum : mPorszivoList) vacuum->InitPorszivo();
}

void VXTable::ProcessPorszivo() {
  for (TableVacuum* vacuum : mPorszivoList) {
    // A disabled vacuum is skipped. The first enabled one whose Process returns true ends the walk
    // for this frame.
    if (vacuum->IsVacuumEnabled() && vacuum->Process()) return;
  }
}

// ---------------------------------------------------------------- the game

void VXTable::FirstProcess() {
  Note("first: ball manager start");
  if (mGame != nullptr) mGame->Start();
  Note("first: light controllers");
  mLights.InitAllCtrl2();
  Note("first: factory-settings warning");
  OperatorMenuFactorySettingsWarning();
}

void VXTable::Start() {
  Reset();
  if (mGame != nullptr) mGame->Start();
  OperatorMenuFactorySettingsWarning();
}

void VXTable::Restart() {
  Reset();
  mGameOver = false;
  if (mGame != nullptr) mGame->Start();
  OperatorMenuFactorySettingsWarning();
  // A stored state of an older version may have left its own.
  SetSaveVersion(kDataVersion);
  // A menu left open is ended after the reset, so the restarted game does not start inside it.
  if (IsOperatorMenuOpen()) mOperatorMenu->End();
  if (host != nullptr) {
    host->restart();
    host->onPyTableRestart();
  }
  if (mSettingsHandler != nullptr) mSettingsHandler->OnRestart();
  // The tracker is told the game ended even when no game was under way.
  mBallTracker->OnGameEnd();
}

void VXTable::OpenOperatorMenu() {
  // The reset is the menu's way in, not a game's: the objects must not
  // find the menu while they reset.
  TableOperatorMenu* const menu = mOperatorMenu;
  mOperatorMenu = nullptr;
  Reset();
  mOperatorMenu = menu;
  // The ball manager's Run property is set after the reset, so the reset does not clear it.
  RvnScript::SetProperty(Singleton("BallManager"), "Run", true);
  CommitPermanent();
  StartOpMenu();
}

void VXTable::OperatorMenuFactorySettingsWarning() {
  // The warning applies only to a single-player game that is not multiplayer or special, and only
  // with a menu. Factory settings show nothing.
  if (mMultiplayerKind != 0 || mNumberOfPlayers != 1 || mOperatorMenu == nullptr || IsSpecialGame()) return;
  if (mOperatorMenu->IsFactorySettings()) return;
  if (host != nullptr) host->ActivateFactorySettingsWarningWindow();
  // Changed settings show the host's warning window and mark the game as played with settings.
  ModifyLegalState(kLegalSettings);
}

std::u16string VXTable::GetStatName(std::int32_t i) const {
  return mSettingsHandler != nullptr ? mSettingsHandler->GetStatName(i) : std::u16string();
}

std::u16string VXTable::GetStatValue(std::int32_t i, bool allTime) const {
  return mSettingsHandler != nullptr ? mSettingsHandler->GetStatValue(i, allTime) : std::u16string();
}

void VXTable::GameBegin() {
  // The legal state is set back to valid directly, so an earlier mark is dropped without telling
  // the host.
  mLegalState = kLegalValid;
  mGameStartTime = GetGameClock();
  mGameOver = false;
  if (host != nullptr) host->gameBegin_(true);
}

void VXTable::GameEnd(std::uint64_t score, std::int64_t bestOneMinute, std::int32_t scoreSpeed) {
  // Changed settings mark the game at its end unless the menu is forcing factory settings or the
  // game is special.
  if (mOperatorMenu != nullptr && !IsSpecialGame() && !mOperatorMenu->IsFactorySettings() &&
      !mOperatorMenu->IsForcingFactorySettings())
    ModifyLegalState(kLegalSettings);
  // Without a recorded start the game time is 0. Otherwise it is the game clock minus the start,
  // computed in double.
  mGameStatistics.lastTime =
      mGameStartTime < 0.0f ? 0.0 : static_cast<double>(GetGameClock()) - static_cast<double>(mGameStartTime);
  mGameResult = TableGameResult();
  mGameResult.players = 1;
  mGameResult.scores[0] = score;
  mGameResult.bestOneMinute = bestOneMinute;
  mGameResult.scoreSpeed = scoreSpeed;
  mGameOver = true;
  if (host != nullptr)
    host->gameEnd(static_cast<std::int64_t>(score), bestOneMinute, scoreSpeed, mLegalState, false,
                  mGameStatistics.Serialize());
}

void VXTable::HotseatGameEnd(std::int32_t players, const std::uint64_t (&scores)[4]) {
  mGameResult = TableGameResult();
  mGameResult.players = players;
  // All four scores are copied whatever the player count, so unused places keep what the caller
  // passed.
  for (int i = 0; i < 4; ++i) mGameResult.scores[i] = scores[i];
  mGameOver = true;
  if (host != nullptr) host->endHotseatGame(players, scores[0], scores[1], scores[2], scores[3]);
}

void VXTable::SetMultiDotmatrixColor(std::int32_t color) {
  static constexpr std::int32_t kPalettes[] = {7, 6, 2, 0};
  // Colours outside 0 to 3, or no display, are ignored. Choosing one stops the table choosing its
  // palette until the next Reset.
  if (color < 0 || color > 3 || mDotMatrix == nullptr) return;
  mTableChoosesPalette = false;
  mDotMatrix->SetDMDPalette(kPalettes[color]);
}

// ---------------------------------------------------------------- high scores

std::int32_t VXTable::GetContextId() const { return mInfo != nullptr ? mInfo->contextId : -1; }

void VXTable::GetHighScores() {
  // The list is cleared first, so a table with no profile node ends with no high scores.
  mHighScores.removeAll();
  const std::int32_t table = GetContextId();
  sTableNodeBase* node = userProfile.tableNode(table);
  if (node == nullptr) return;
  // The defaults are applied to the node before its entries are read, so an empty node still gives
  // the default list.
  node->SetDefaultLocalHighscores(table);
  for (std::int32_t i = 0; i < node->entryCount; ++i) {
    const sTableNodeBase::LocalHighScore& entry = node->entries[i];
    AddLocalHighScore(Jy::PureUcs2(entry.name, entry.length), entry.score, false);
  }
}

// ---------------------------------------------------------------- balls

bool VXTable::RegisterBall(VXBall* ball, std::int64_t& index) {
  // A negative index takes the first empty slot, or the end of the list. With slots b0, null, b2
  // the ball gets index 1.
  if (index < 0) {
    std::int32_t free = 0;
    while (free < mBalls.count && mBalls[free] != nullptr) ++free;
    index = free;
  }
  Jy::String reason;
  // Indices from kMaxBalls up are refused before the list grows.
  if (index >= kMaxBalls) {
    reason.format("a ball's index %n is outside 0 to 31", index);
    return Refuse(reason);
  }
  const auto slot = static_cast<std::int32_t>(index);
  while (mBalls.count <= slot) mBalls.add(nullptr);
  if (mBalls[slot] != nullptr && mBalls[slot] != ball) {
    reason.format("two balls have the index %n", index);
    return Refuse(reason);
  }
  mBalls[slot] = ball;
  return true;
}

bool VXTable::CheckBallIndices() {
  // Passes when mPhysicsBalls is at least the number of slots. With mPhysicsBalls 2 and 4 slots,
  // the table is refused naming index 2.
  if (mPhysicsBalls >= mBalls.count) return true;
  Jy::String reason;
  reason.format("no ball has the index %n, so the balls above it never join the game", mPhysicsBalls);
  return Refuse(reason);
}

void VXTable::SetBallInGame(std::int64_t index, bool inGame) {
  if (index < 0) return;
  // The bit is the index modulo 32, so index 33 sets bit 1. Negative indices are ignored.
  const std::uint32_t bit = 1u << (static_cast<std::uint64_t>(index) % 32u);
  mInGameMask = inGame ? (mInGameMask | bit) : (mInGameMask & ~bit);
}

std::uint32_t VXTable::ProfileArcadeFXs() {
  std::uint32_t flags = 0;
  // Ball trails come from the profile's flag, and score popups from a positive popup setting.
  if (userProfile.arcadeFx.values.ballTrail) flags |= ArcadeFX::kBallTrails;
  if (userProfile.popupScore() > 0) flags |= ArcadeFX::kScorePopups;
  return flags;
}

// The flags are stored and handed to every ArcadeFX object the type manager lists.
void VXTable::SetArcadeFXs(std::uint32_t flags) {
  mArcadeFxFlags = flags;
  VXTypeManager::VXMultiMapIterator objects = GetTypeManager().GetIterator(VXStr::Ref("ArcadeFX"));
  VXTarget* object = nullptr;
  while (objects.GetNext(object)) static_cast<ArcadeFX*>(object)->SetArcadeFXs(flags);
}

// ---------------------------------------------------------------- debug keys

void VXTable::StartOpMenu() {
  // Without a menu neither the mode nor the menu changes.
  if (mOperatorMenu == nullptr) return;
  SetOperatorMenuMode(operatorMenuOpen);
  mOperatorMenu->Activate();
}

void VXTable::CreateDebugKey(DebugKeysBase* object, const Jy::PureString& name) {
  if (name.length == 0) return;
  // Without a host the registry numbers the keys itself.
  const std::int32_t number = host != nullptr ? host->addDebugKey(name) : mDebugKeys.count;
  while (mDebugKeys.count <= number) mDebugKeys.add(nullptr);
  mDebugKeys[number] = object;
}

void VXTable::RegisterDebugKey(VXTarget* owner, DebugKeysBase* object, const Jy::PureString& name) {
  if (name.length == 0) return;
  SetItemOwner(owner, VXStr::Ref(name), true);
  CreateDebugKey(object, name);
  // Only the first registered key becomes the script's debug key. It takes the registry's last
  // slot after that key was added.
  if (mScriptDebugKey < 0) mScriptDebugKey = static_cast<std::int32_t>(mDebugKeys.count) - 1;
}

bool VXTable::DebugKeyInput() const {
  // A gamepad index outside the gamepad array means no debug input.
  if (controller.gamepadIndex < 0 || controller.gamepadIndex >= Jy::gamepads.capacity) return false;
  return (Jy::gamepads[controller.gamepadIndex].keys & (1u << Jy::GamepadKey::debug)) != 0;
}

DebugKeysBase* VXTable::GetDebugKey(std::int32_t number) const {
  // An out-of-range number, such as the -1 from no key pressed, gives null.
  return number >= 0 && number < mDebugKeys.count ? mDebugKeys[number] : nullptr;
}

// ---------------------------------------------------------------- display layer

Jy::String VXTable::GetDMLanguage() {
  VXInterface* framework = VXInterface::m_Instance;
  if (framework == nullptr) return Jy::String();
  // English is asked for when the table's localisation flag is off or the framework has
  // localisation disabled. Without a framework the result is empty.
  return LanguageCode(!(GetLocalizationFlag() && framework->IsLocalizationEnabled()));
}

Jy::String VXTable::GetLanguage() { return LanguageCode(false); }

// Reads the text under kLanguageKey in the empty group and converts it to UTF-8. Without a
// framework the result is empty.
Jy::String VXTable::LanguageCode(bool english) {
  Jy::String code;
  VXInterface* framework = VXInterface::m_Instance;
  if (framework == nullptr) return code;
  const VXUcs2 text = framework->GetString(Jy::PureString(""), Jy::PureString(kLanguageKey), english);
  return Jy::toUtf8(text.data, text.length);
}

void RefuseObject(VXTable* table, const char* pattern, VXTarget* object, const VXStr& what) {
  // With no table the object is not refused at all. Otherwise the pattern receives the object's
  // name and then the given text.
  if (table == nullptr) return;
  Jy::String reason;
  reason.format(pattern, object->GetName(), what);
  table->RefuseTable(reason);
}

void RefuseObject(VXTarget* object, const char* pattern, const VXStr& what) {
  // An object whose engine is not a VXTable gives a null table, so nothing is refused.
  RefuseObject(dynamic_cast<VXTable*>(object->GetEngine()), pattern, object, what);
}
