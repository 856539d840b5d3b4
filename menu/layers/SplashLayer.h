#pragma once

#include <cstdint>

#include "gui/GUILayer.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/graphics/GraphicsLib.h"
#include "menu/LOMRenderCamera.h"

namespace Jy::Fp {
class Camera;
class Model;
class Scene;
}  // namespace Jy::Fp

// The logo clips shown while the main menu loads ("SplashPlayer", priority
// 100): a landscape and a portrait model of "gui.jyp|" with their
// animations. The clips play in order, once each; once the main menu is
// loaded a press of the confirm button or a tap ends the current clip when
// the server lets logos be skipped. A turn swaps the model and keeps the
// clip's time.
class cSplashLayer : public GUI::cGUILayer {
 public:
  static constexpr const char* kLayerName = "SplashPlayer";
  static constexpr std::int16_t kPriority = 100;
  static constexpr const char* kLandscapeModel = "gui_splash_screen.jym";
  static constexpr const char* kLandscapeAnimation = "gui_splash_screen.jya";
  static constexpr const char* kPortraitModel = "gui_splash_screen_p.jym";
  static constexpr const char* kPortraitAnimation = "gui_splash_screen_p.jya";

  cSplashLayer();
  ~cSplashLayer() override;

  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(float dt) override;
  bool IsActive() const override { return mActive; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t orientation) override;
  void OnResolutionChanged() override;

  void Activate(std::uint32_t flags);
  // Both models to the graphics context, and off it again.
  void Upload();
  void RemoveFrom();
  // The main menu is still loading, or clips remain.
  bool IsPlaying() const;
  void SetMainMenuLoaded(bool loaded) { mMainMenuLoaded = loaded; }

  std::int32_t GetClipCounter() const { return mClip; }
  std::int32_t GetClipCount() const;
  std::int32_t GetOrientation() const { return mOrientation; }
  const cGameGUIJYAnim& GetPlayer() const { return mPlayer; }
  Jy::Fp::Model* GetCurrentModel() const { return mCurrent; }
  Jy::Fp::Model* GetLandscapeModel() const { return Model(mLandscape); }
  Jy::Fp::Model* GetPortraitModel() const { return Model(mPortrait); }

 private:
  static Jy::Fp::Model* Model(const cGraphicsLib::sModelRef& ref);
  void Skip();
  void FitCamera(std::int32_t orientation);

  cGraphicsLib* mLibrary = nullptr;
  std::int32_t mLandscapeNode = -1, mLandscapeAnimNode = -1;
  std::int32_t mPortraitNode = -1, mPortraitAnimNode = -1;
  cGraphicsLib::sModelRef mLandscape;
  cGraphicsLib::sModelRef mPortrait;
  Jy::Fp::Animation* mLandscapeAnim = nullptr;
  Jy::Fp::Animation* mPortraitAnim = nullptr;
  cGameGUIJYAnim mPlayer;
  Jy::Fp::Model* mCurrent = nullptr;
  Jy::Fp::Animation* mCurrentAnim = nullptr;
  std::int8_t mOrientation = -1;
  std::int32_t mClip = 0;
  bool mActive = false;
  bool mMainMenuLoaded = false;
  Jy::Fp::Scene* mScene = nullptr;
  cLOMRenderCamera mCamera;
  Jy::Fp::Camera* mFitted = nullptr;
};
