/*
 * Builds and runs the GUI root. Initialize takes the holder, loads the init configuration, turns
 * its "Layers" structure into layers through a config serializer, then starts and uploads the
 * graphics. Each Process pass runs the active layers and the input pump, rebuilds the active list
 * from the Priority-sorted layer list, and advances a pending orientation change: the change waits
 * until every active layer reports ready, or until the countdown runs out and readiness is forced.
 * PreRender marks the frame drawn, so the next Process restarts the frame-time sum. Removing a
 * layer during Process leaves the active list to the rebuild.
 */
#include "gui/GUI.h"

#include "gui/ConfigSerializer.h"
#include "gui/GUILog.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/render/BitmapRepository.h"

namespace GUI {

cGUI gGUI;

namespace {

// Ascending Priority.
struct ByPriority {
  // A three-way comparison (-1, 0, 1) on mPriority for insertionSort; equal priorities compare as
  // 0.
  std::int32_t compare(const Jy::SharedPointer<cGUILayer>& a, const Jy::SharedPointer<cGUILayer>& b) const {
    return a->mPriority < b->mPriority ? -1 : (a->mPriority > b->mPriority ? 1 : 0);
  }
};

// The fatal stop of an init configuration that cannot be used; the text
// outlives the call.
[[noreturn]] void initConfigFailed(const Jy::PureString& name, const Jy::PureString& why) {
  // The buffers are thread_local because JY_FATAL is handed the pointer. The copy makes a
  // zero-terminated C string, and it is sized one past the text's 1024-character capacity so the
  // terminator always fits.
  thread_local Jy::EmbeddedString<1024> text;
  text.format("GUI init configuration %n cannot be used: %n", name, why);
  thread_local char terminated[1025];
  for (std::int32_t i = 0; i < text.length; ++i) terminated[i] = text.data[i];
  terminated[text.length] = 0;
  JY_FATAL(terminated);
}

}  // namespace

cGUI::cGUI() : mGraphicsLib(*this) {}

cGUI::~cGUI() { Destroy(); }

void cGUI::Initialize(cGUIParamHolder* holder) {
  if (holder == nullptr) JY_FATAL("cGUI: initialised without parameters");
  // Initialised again (a restarted engine): the same holder stays alive.
  if (holder == mParamHolder) mParamHolder = nullptr;
  // Destroy deletes mParamHolder, so the reset above keeps a holder passed in again from being
  // deleted and then used.
  Destroy();
  mInitialized = true;
  mParamHolder = holder;
  mFreesTextures = holder->FreeTexturesFromMainMemory();
  mInput.Initialize(*holder);
  mOrientation = holder->GetOrientation();
  mOrientationChangePending = false;

  // The configuration lives only for this call. With an empty name it stays empty, and
  // CreateInitLayers then finds no "Layers" and builds none.
  Jy::Config config;
  Jy::String name = holder->GetInitCfgName();
  LoadInitConfig(config, name);
  mGraphicsLib.PreInit(holder->GetGFxPath(), config, name);
  CreateInitLayers(config, name);
  mGraphicsLib.Initialize(false);
  Jy::bitmapRepository.loadTextures_(nullptr, false);
  mGraphicsLib.Upload();
}

void cGUI::LoadInitConfig(Jy::Config& config, Jy::String& name) {
  if (name.length == 0) return;
  // The GUI's own data: a file that is there must be usable. One that is
  // missing leaves a GUI without its configured graphics and layers, which
  // is said, not kept silent.
  if (Jy::fileSystem == nullptr || Jy::fileSystem->eexists(name) != 0) {
    JY_LOG(log_gui, Jy::logError, "GUI init configuration %n is missing: the GUI starts without its layers",
           name);
    return;
  }
  Jy::TextFileMessages messages;
  // A failed load and a load that produced any message are both fatal; the messages are the reason
  // given, and "unreadable" is used when there are none.
  if (!config.eloadFromFile(name, messages, Jy::fileSystem) || messages.messages.length > 0)
    initConfigFailed(name, messages.messages.length > 0
                               ? static_cast<const Jy::PureString&>(messages.messages)
                               : Jy::PureString("unreadable"));
}

void cGUI::CreateInitLayers(Jy::Config& config, const Jy::PureString& name) {
  Jy::ConfigValue* layers = config.findConfigValue("Layers");
  // Anything but a non-null structure under "Layers" gives no layers, without a message.
  if (layers == nullptr || !layers->isStruct() || layers->structure == nullptr) return;
  // The serializer lives on the stack and owns nothing. Layers are appended in its creation order,
  // not sorted, and an object that FromObject returns null for is skipped.
  cConfigSerializer serializer;
  serializer.Create(*layers->structure, name);
  const Jy::DynamicArray<cObjectPtr>& created = serializer.GetRootObjects();
  for (std::int32_t i = 0; i < created.count; ++i) {
    if (cGUILayer* layer = cGUILayer::FromObject(created[i], serializer, "Layers"))
      mLayers.add(Jy::SharedPointer<cGUILayer>(layer));
  }
  // Every layer is initialised and uploaded, and the bitmap managers are updated once, before any
  // layer's PostInitialize runs.
  for (std::int32_t i = 0; i < mLayers.count; ++i) {
    mLayers[i]->Initialize(mParamHolder->GetLoadRepository(), &mGraphicsLib);
    mLayers[i]->Upload(mParamHolder->GetUploadRepository());
  }
  Jy::bitmapRepository.updateBitmapManagers();
  for (std::int32_t i = 0; i < mLayers.count; ++i) mLayers[i]->PostInitialize();
}

void cGUI::Destroy() {
  mActive.destroy();
  mLayers.destroy();
  // The holder's layers may still be shown: they hide while the graphics
  // library still holds the models they were shown with.
  if (mParamHolder != nullptr) mParamHolder->PreDestroy();
  mGraphicsLib.Destroy();
  if (mParamHolder != nullptr) {
    delete mParamHolder;
    mParamHolder = nullptr;
  }
  // mFrameDrawn is true again so that the first Process after a new Initialize starts a fresh
  // frame time.
  mInitialized = false;
  mInProcess = false;
  mOrientationChangePending = false;
  mOrientationCountdown = 0.0f;
  mFreesTextures = false;
  mFrameTime = 0.0f;
  mFrameDrawn = true;
}

// ---------------------------------------------------------------- the frame

void cGUI::Process(float dt) {
  if (!mInitialized) return;
  mInProcess = true;
  // The passes of one frame add up: movies are drawn once per frame.
  if (mFrameDrawn) mFrameTime = 0.0f;
  mFrameDrawn = false;
  mFrameTime += dt;

  // A change is detected only when none is pending. A countdown of -1, when the system rotates the
  // display, makes the completion at the end of this same pass force every layer ready at once.
  if (!mOrientationChangePending && mParamHolder->GetOrientation() != mOrientation) {
    mOrientationCountdown = mParamHolder->OSRotateDisplay() ? -1.0f : kOrientationChangeTime;
    mOrientationChangePending = true;
    for (std::int32_t i = 0; i < mActive.count; ++i) mActive[i]->PrepareForOrientationChange();
  }
  for (std::int32_t i = 0; i < mActive.count; ++i) mActive[i]->Process(dt);
  // Input goes with the orientation the GUI had before a pending change.
  mInput.Update(dt, mOrientation, mActive);
  mInProcess = false;
  // The rebuild runs after mInProcess is cleared, so layers removed during the pass leave the
  // active list here.
  RebuildActiveList();
  if (mOrientationChangePending) CompleteOrientationChange(dt);
}

void cGUI::RebuildActiveList() {
  // Built over the old list: a frame that changes nothing changes no
  // reference count.
  std::int32_t active = 0;
  // With old active list [A, C], if B between them becomes active: A matches at index 0, B
  // replaces C at index 1, and C is appended, giving [A, B, C].
  for (std::int32_t i = 0; i < mLayers.count; ++i) {
    if (!mLayers[i]->IsActive()) continue;
    if (active == mActive.count) {
      mActive.add(mLayers[i]);
    } else if (mActive[active].get() != mLayers[i].get()) {
      mActive[active] = mLayers[i];
    }
    ++active;
  }
  if (active < mActive.count) mActive.removeArray(mActive.count - active);
}

void cGUI::CompleteOrientationChange(float dt) {
  // The pending flag is cleared and is set again only when time remains and some active layer is
  // not ready yet.
  mOrientationCountdown -= dt;
  mOrientationChangePending = false;
  if (mOrientationCountdown > 0.0f) {
    for (std::int32_t i = 0; i < mActive.count; ++i) {
      if (!mActive[i]->IsReadyForOrientationChange()) {
        mOrientationChangePending = true;
        return;
      }
    }
  } else {
    mOrientation = mParamHolder->GetOrientation();
    for (std::int32_t i = 0; i < mActive.count; ++i) {
      if (!mActive[i]->IsReadyForOrientationChange()) mActive[i]->BeReadyForOrientationChangeNow();
    }
  }
  if (mOrientationChangePending) return;
  mOrientation = mParamHolder->GetOrientation();
  // The hook sees the new orientation before any layer changes to it.
  if (mOrientationChangedHook != nullptr) mOrientationChangedHook(mOrientation);
  for (std::int32_t i = 0; i < mActive.count; ++i) mActive[i]->ChangeOrientation(mOrientation);
  mParamHolder->UpdateVertexToPixelScale();
}

void cGUI::PreRender() {
  mFrameDrawn = true;
  for (std::int32_t i = 0; i < mActive.count; ++i) mActive[i]->PreRender();
}

void cGUI::OnResolutionChanged() {
  for (std::int32_t i = 0; i < mLayers.count; ++i) mLayers[i]->OnResolutionChanged();
  if (mParamHolder != nullptr) mParamHolder->UpdateVertexToPixelScale();
}

// ---------------------------------------------------------------- layers

void cGUI::AddGUILayer(cGUILayer* layer) {
  if (layer == nullptr) return;
  mLayers.add(Jy::SharedPointer<cGUILayer>(layer));
  // The list is sorted again after every add, so a layer added mid-list moves to its Priority's
  // place.
  if (mLayers.count > 1) mLayers.insertionSort(0, mLayers.count - 1, ByPriority());
}

void cGUI::RemoveGUILayer(cGUILayer* layer) {
  if (layer == nullptr) return;
  // The layer itself, not another that happens to share its name.
  for (std::int32_t i = 0; i < mLayers.count; ++i) {
    if (mLayers[i].get() == layer) {
      mLayers.removeAt(i);
      break;
    }
  }
  // While Process runs, the layer stays in mActive until RebuildActiveList, which no longer finds
  // it in mLayers.
  if (mInProcess) return;
  for (std::int32_t i = 0; i < mActive.count; ++i) {
    if (mActive[i].get() == layer) {
      mActive.removeAt(i);
      break;
    }
  }
}

void cGUI::RemoveGUILayer(const Jy::PureString& name) {
  const std::int32_t index = FindGUILayer(name);
  if (index >= 0) mLayers.removeAt(index);
  if (mInProcess) return;
  for (std::int32_t i = 0; i < mActive.count; ++i) {
    if (mActive[i]->GetLayerName() == name) {
      mActive.removeAt(i);
      return;
    }
  }
}

std::int32_t cGUI::FindGUILayer(const Jy::PureString& name) const {
  for (std::int32_t i = 0; i < mLayers.count; ++i) {
    if (mLayers[i]->GetLayerName() == name) return i;
  }
  return -1;
}

Jy::SharedPointer<cGUILayer> cGUI::GetGUILayerByName(const Jy::PureString& name) const {
  const std::int32_t index = FindGUILayer(name);
  return index >= 0 ? mLayers[index] : Jy::SharedPointer<cGUILayer>();
}

Jy::String cGUI::GetControllerDeviceTypeName() const {
  // No controller counts as connected here (cGUIInput): the GUI is a touch
  // interface.
  return Jy::String("Touch");
}

}  // namespace GUI
