#include "menu/GUISkinHandler.h"

#include "jy/io/FileSystem_General.h"
#include "shell/Applet.h"

cGUISkinHandler gGUISkinHandler;

void cGUISkinHandler::Initialize(const Jy::PureString& path) {
  mLoadedSkin = 0;
  mRequestedSkin = 0;
  mLoadingSkin = 0;
  mTableStateKey = 0;
  mState = StateIdle;
  mLoadRan = false;
  mChangers.clear();
  mLoadedHistory.clear();
  mConfigPath = Jy::String(path);
  mHasConfig = Jy::fileSystem != nullptr && Jy::fileSystem->exists(path);
}

void cGUISkinHandler::AddChanger(std::shared_ptr<cGUISkinChangerInterface> changer) {
  if (changer == nullptr) return;
  mChangers.push_back(changer);
  changer->Initialize();
}

void cGUISkinHandler::StartLoad() {
  mLoadingSkin = mRequestedSkin;
  if (mChangers.empty()) {
    FinishLoad();
    return;
  }
  for (const auto& changer : mChangers) changer->OnStartLoad(mLoadingSkin);
  mState = StateLoading;
  mLoadRan = false;
}

void cGUISkinHandler::FinishLoad() {
  for (const auto& changer : mChangers) changer->OnLoadFinished(mLoadingSkin);
  mLoadedSkin = mLoadingSkin;
  mState = StateIdle;
  mLoadedHistory.push_back(mLoadedSkin);
}

void cGUISkinHandler::StepLoad() {
  if (mState == StateLoading) {
    if (!mLoadRan) {
      // The load work of this step; it is seen finished on the next one.
      for (const auto& changer : mChangers) changer->OnLoad();
      mLoadRan = true;
      return;
    }
    FinishLoad();
  }
  // A request that came while loading is taken up once that load is done.
  while (mState == StateIdle && mLoadedSkin != mRequestedSkin) {
    if (mStateSwitchQuery != nullptr && mStateSwitchQuery()) return;
    StartLoad();
  }
}

void cGUISkinHandler::Process(float dt) {
  StepLoad();
  for (const auto& changer : mChangers) changer->Process(dt);
}

void cGUISkinHandler::UpdateMaterials(Jy::Fp::Model* model, bool resetAll) {
  for (const auto& changer : mChangers) changer->UpdateMaterials(model, resetAll);
}

void cGUISkinHandler::SetGuiSkin(std::int32_t skin) {
  if (gApplet.IsLimitedDevice()) return;
  mRequestedSkin = skin;
}

void cGUISkinHandler::RefreshGUISkin(std::int32_t skin, bool force) {
  if (gApplet.IsLimitedDevice()) return;
  bool startable = false;
  const bool hasRecord = mTableQuery != nullptr && mTableQuery(skin, startable);
  const std::int32_t flag = startable ? 1 : 0;
  bool changed = false;
  if (hasRecord && (skin != (mTableStateKey >> 16) || flag != (mTableStateKey & 0xFFFF))) {
    changed = true;
  } else if (skin != mLoadedSkin || force) {
    changed = true;
  }
  if (!changed) return;
  for (const auto& changer : mChangers) changer->OnRefreshSkin(skin);
  mLoadedSkin = -1;
  mRequestedSkin = skin;
  if (hasRecord) {
    mTableStateKey = static_cast<std::int32_t>((static_cast<std::uint32_t>(skin) << 16) |
                                               static_cast<std::uint32_t>(flag));
  }
  StepLoad();
}

bool cGUISkinHandler::IsGuiSkinChangePrepared() const {
  return mState == StateIdle && mLoadedSkin == mRequestedSkin;
}
