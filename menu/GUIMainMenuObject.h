#pragma once

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "menu/LOMMenuObject.h"
#include "platformlib/core/Event.h"
#include "shell/GameFlowObject.h"

class cGUIMsgBoxProcess;
class cLOMDefaultLayersHolder;
class cLOMScreenLayer;

// What the main menu reaches in the application above the menus; the
// application installs it once at start-up. Without it no news page is
// offered and the platform's byte reads 0.
struct sMainMenuAppHooks {
  // Offers the news page (it shows once a run); true when it showed.
  bool (*offerPromotion)() = nullptr;
  // The platform's byte beside its parental restriction, which turns the ad
  // display's flag over.
  std::uint8_t (*platformDisplayByte)() = nullptr;
};

// The main menu's host: the layers of "main_menu.cfg" with the main screen
// layer at their head. At start-up it opens the "StartupScreen" when the
// layer has one and runs the run's start-up checks (a damaged profile, the
// start-up notices, the start-up-finished event); otherwise it opens the
// collection. While it runs, the ad display is held off one step more.
class cGUIMainMenuObject : public cLOMMenuObject {
  RTI_DECLARE_CLASS_KIND(cGUIMainMenuObject, tLOMMenuObjectClassRTI<cGUIMainMenuObject>)

 public:
  // The fixed render flags: primary target, menus covering the display,
  // primary pass, depth clears before the primary and after-post passes.
  static constexpr std::int32_t kRenderFlags = 12421;
  static constexpr std::int32_t kStartupActivation = 128;

  using sAppHooks = sMainMenuAppHooks;
  // Installs the hooks and answers the previous ones.
  static sAppHooks SetAppHooks(const sAppHooks& hooks);
  static const sAppHooks& GetAppHooks() { return sHooks; }

  explicit cGUIMainMenuObject(bool startup = false);
  ~cGUIMainMenuObject() override;

  void postInitialize() override;
  void destroy() override;
  void process(float dt) override;
  void render() override;
  Jy::Fp::Transformable* Get3DCameraSpace() const override;

  void OnTIHDataStampEvent();
  void OnProfileCorruptOK(cGUIMsgBoxProcess* process);

  bool IsStartup() const { return mStartup; }
  cLOMScreenLayer* GetMainScreenLayer() const { return mMainScreenLayer.get(); }
  // Whether it holds the ad display off (between postInitialize and destroy).
  bool HoldsDisplay() const { return mHoldsDisplay; }

 private:
  bool mStartup;
  bool mHoldsDisplay = false;
  Jy::SharedPointer<cLOMScreenLayer> mMainScreenLayer;
  PlatformLib::EventHandler<void()> mDataStamp;
  static inline sAppHooks sHooks;
};

// The game state in which the main menu runs: from the splash with the
// loaded host, or from a table, where it loads a host of its own.
class cGUIMainMenuGameFlowObject : public GameFlowObject {
 public:
  // With a host, the host and holder are taken over already loaded; without
  // one a new host is made and loaded here, with the default layers holder
  // unless its layers are posted already.
  cGUIMainMenuGameFlowObject(cGUIMainMenuObject* host, cLOMDefaultLayersHolder* holder, bool startup);
  ~cGUIMainMenuGameFlowObject() override;

  std::int32_t addTo(Jy::LoadRepository& repository) override;
  void initialize(Jy::UploadRepository& repository) override;
  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override;
  void process(float dt) override;
  void prerender() override;
  void render() override;
  void onResolutionChanged() override;

  cGUIMainMenuObject* GetHost() const { return mHost; }
  cLOMDefaultLayersHolder* GetHolder() const { return mHolder; }
  bool LoadsItself() const { return mLoadsItself; }
  // The current one, or null (for the run summary).
  static cGUIMainMenuGameFlowObject* Current() { return sCurrent; }

 private:
  cGUIMainMenuObject* mHost;
  cLOMDefaultLayersHolder* mHolder;
  bool mLoadsItself;
  static inline cGUIMainMenuGameFlowObject* sCurrent = nullptr;
};
