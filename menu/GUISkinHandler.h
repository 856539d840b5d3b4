#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jy/core/String.h"

namespace Jy::Fp {
class Model;
}  // namespace Jy::Fp

// One part of the menus' look that follows the chosen table (colours,
// textures, models). The handler calls these in order; the defaults do
// nothing.
class cGUISkinChangerInterface {
 public:
  virtual ~cGUISkinChangerInterface() = default;
  virtual void Initialize() {}
  // With no model: every material of the global registries.
  virtual void UpdateMaterials(Jy::Fp::Model* model, bool resetAll) {
    (void)model;
    (void)resetAll;
  }
  virtual void Process(float dt) { (void)dt; }
  virtual void OnStartLoad(std::int32_t skin) { (void)skin; }
  virtual void OnLoad() {}
  virtual void OnLoadFinished(std::int32_t skin) { (void)skin; }
  virtual void OnRefreshSkin(std::int32_t skin) { (void)skin; }
};

// The GUI skin service (`gGUISkinHandler`): which table skin the menus show
// (a table context id; -1 is the default look), a load state machine that
// brings a requested skin in, and the changers that apply it.
//
//     gGUISkinHandler.SetGuiSkin(contextId);
//     ... every frame: gGUISkinHandler.Process(dt);
//     if (gGUISkinHandler.IsGuiSkinChangePrepared()) show();
//
// A load starts on the step after a request and finishes on the step after
// that (the changers' load work runs in between). Main thread only.
class cGUISkinHandler {
 public:
  enum eState : std::int32_t { StateIdle = 0, StateLoading = 1 };

  // Whether the game-state switch is changing state (no load starts then).
  using StateSwitchQuery = bool (*)();
  // Whether a table record of the context id exists, and whether it is
  // installed and startable.
  using TableQuery = bool (*)(std::int32_t contextId, bool& startable);

  // Clears ids and state and forgets the changers; remembers the
  // configuration file and whether it exists in the engine file system.
  void Initialize(const Jy::PureString& path);
  // Appends a changer built from the configuration and initialises it.
  void AddChanger(std::shared_ptr<cGUISkinChangerInterface> changer);

  // Steps the load state machine, then every changer.
  void Process(float dt);
  void UpdateMaterials(Jy::Fp::Model* model, bool resetAll);
  // The requested skin; ignored on limited devices.
  void SetGuiSkin(std::int32_t skin);
  // Applies a skin again when its table changed, when it is not the loaded
  // one, or when forced; ignored on limited devices.
  void RefreshGUISkin(std::int32_t skin, bool force);
  // Idle, and the loaded skin is the requested one.
  bool IsGuiSkinChangePrepared() const;

  void SetStateSwitchQuery(StateSwitchQuery query) { mStateSwitchQuery = query; }
  void SetTableQuery(TableQuery query) { mTableQuery = query; }

  std::int32_t GetLoadedSkin() const { return mLoadedSkin; }
  std::int32_t GetRequestedSkin() const { return mRequestedSkin; }
  std::int32_t GetLoadingSkin() const { return mLoadingSkin; }
  std::int32_t GetTableStateKey() const { return mTableStateKey; }
  eState GetState() const { return mState; }
  const Jy::String& GetConfigPath() const { return mConfigPath; }
  bool HasConfig() const { return mHasConfig; }
  std::int32_t GetChangerCount() const { return static_cast<std::int32_t>(mChangers.size()); }
  // Skins whose load has finished, in order (the skin-loaded notices).
  const std::vector<std::int32_t>& GetLoadedHistory() const { return mLoadedHistory; }

 private:
  void StepLoad();
  void StartLoad();
  void FinishLoad();

  std::int32_t mLoadedSkin = 0;
  std::int32_t mRequestedSkin = 0;
  std::int32_t mLoadingSkin = 0;
  std::int32_t mTableStateKey = 0;
  eState mState = StateIdle;
  bool mLoadRan = false;
  std::vector<std::shared_ptr<cGUISkinChangerInterface>> mChangers;
  std::vector<std::int32_t> mLoadedHistory;
  Jy::String mConfigPath;
  bool mHasConfig = false;
  StateSwitchQuery mStateSwitchQuery = nullptr;
  TableQuery mTableQuery = nullptr;
};

extern cGUISkinHandler gGUISkinHandler;
