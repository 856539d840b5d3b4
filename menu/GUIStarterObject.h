#pragma once

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "menu/LOMMenuObject.h"
#include "shell/GameFlowObject.h"

class cGUIMainMenuObject;
class cLOMDefaultLayersHolder;
class cSplashLayer;

// The host the starter draws the GUI scene through; it has no layers and is
// never loaded.
class cGUIStarterMenuObject : public cLOMMenuObject {
 public:
  std::int32_t addTo(Jy::LoadRepository& repository) override;
  void initialize(Jy::UploadRepository& repository) override;
  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override {}
  void process(float dt) override;
  void prerender() override;
};

// The menu system's first game-flow object. It waits at least 2 s and until
// the player's profile has loaded, keeping the screen alive with the menus'
// dark blue, then starts the splash.
class cGUIStarterObject : public GameFlowObject {
 public:
  // The colour it clears to, 0xAARRGGBB: the menus' dark blue.
  static constexpr std::uint32_t kClearColour = 0xFF102040u;
  static constexpr float kMinimumTime = 2.0f;

  cGUIStarterObject() = default;

  std::int32_t addTo(Jy::LoadRepository& repository) override;
  void initialize(Jy::UploadRepository& repository) override;
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override;
  void process(float dt) override;
  void prerender() override;
  void render() override;
  void onResolutionChanged() override;

  std::uint64_t GetFrameCount() const { return mFrames; }
  float GetRunTime() const { return mRunTime; }
  bool IsPostInitialized() const { return mPostInitialized; }
  bool IsStartPending() const { return mStartPending; }
  float GetCountdown() const { return mCountdown; }

  // The starter that is current, or null (for the run summary).
  static cGUIStarterObject* Current() { return sCurrent; }

 private:
  cGUIStarterMenuObject mHost;
  bool mStartPending = true;
  float mCountdown = kMinimumTime;
  std::uint64_t mFrames = 0;
  float mRunTime = 0.0f;
  bool mPostInitialized = false;
  static inline cGUIStarterObject* sCurrent = nullptr;
};

// The splash's host: its one layer, "SplashPlayer".
class cSplashMenuObject : public cLOMMenuObject {
 public:
  cSplashMenuObject();
  ~cSplashMenuObject() override;

  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void render() override;

  cSplashLayer& GetSplashLayer() const { return *mSplash; }

 private:
  Jy::SharedPointer<cSplashLayer> mSplash;
};

// Loads and starts the splash, then hands it to the second splash state.
class cGUISplashObjectP1 : public GameFlowObject {
 public:
  cGUISplashObjectP1();
  // A host not yet handed on (the game flow quit first) goes with the state.
  ~cGUISplashObjectP1() override;

  std::int32_t addTo(Jy::LoadRepository& repository) override;
  void initialize(Jy::UploadRepository& repository) override;
  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override {}
  void process(float dt) override;
  void prerender() override;
  void render() override;
  void onResolutionChanged() override;

  cSplashMenuObject* GetHost() const { return mHost; }
  bool IsReady() const { return mReady; }
  bool IsHandedOn() const { return mHandedOn; }

 private:
  cSplashMenuObject* mHost;
  bool mReady = false;
  bool mHandedOn = false;
};

// Keeps the splash playing while it loads the main menu (the default layers
// and "main_menu.cfg"); when both are done it changes to the main menu's
// game-flow object and hands it the loaded menu.
class cGUISplashObjectP2 : public GameFlowObject {
 public:
  static constexpr const char* kMainMenuConfig = "main_menu.cfg";

  explicit cGUISplashObjectP2(cSplashMenuObject* splash);
  ~cGUISplashObjectP2() override;

  std::int32_t addTo(Jy::LoadRepository& repository) override;
  void initialize(Jy::UploadRepository&) override {}
  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override;
  void process(float dt) override;
  void prerender() override;
  void render() override;
  void onResolutionChanged() override;

  cSplashMenuObject* GetSplash() const { return mSplash; }
  cGUIMainMenuObject* GetMainHost() const { return mMain; }

 private:
  cSplashMenuObject* mSplash;
  cGUIMainMenuObject* mMain;
  cLOMDefaultLayersHolder* mHolder;
};

// The game-flow object that brings the player back to the main menu.
GameFlowObject* MakeMainMenuFlowObject();
