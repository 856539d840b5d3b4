#pragma once

#include "platformlib/core/Singleton.h"

class VelmorAdSystemDelegate;

// Where outside ad networks would be hooked in: the application window and
// root view controller they present over, kept from launch. Nothing shows
// advertisements on this platform, so no delegate object is made.
class cVelmorAdSystem : public PlatformLib::Singleton<cVelmorAdSystem> {
 public:
  // Stores both; nothing else. Called by the application delegate at launch.
  void Init(void* window, void* rootViewController) {
    mWindow = window;
    mRootViewController = rootViewController;
  }

  void* GetWindow() const { return mWindow; }
  void* GetRootViewController() const { return mRootViewController; }
  VelmorAdSystemDelegate* GetDelegate() const { return mDelegate; }

 private:
  friend class PlatformLib::Singleton<cVelmorAdSystem>;
  cVelmorAdSystem() = default;

  void* mWindow = nullptr;
  void* mRootViewController = nullptr;
  VelmorAdSystemDelegate* mDelegate = nullptr;
};

// Silences the game around an advertisement and gives the sound back after.
class VelmorAdSystemDelegate {
 public:
  VelmorAdSystemDelegate(void* window, void* viewController)
      : mWindow(window), mViewController(viewController) {}

  // Keeps the profile's music and effects volumes, mutes the profile's music
  // and the sound manager's music voices.
  void StoreVolumes();
  // Gives the profile its kept volumes back.
  void RestoreVolumes();

  // Hooks of the ad networks; nothing to do without one.
  void showInterstitialAd() {}
  void showOfferWall(void* viewController) { (void)viewController; }
  void OnGameFinished(int game, long long score) {
    (void)game;
    (void)score;
  }

  void* GetWindow() const { return mWindow; }
  void* GetViewController() const { return mViewController; }
  float GetSavedMusicVolume() const { return mSavedMusicVolume; }
  float GetSavedSfxVolume() const { return mSavedSfxVolume; }

 private:
  void* mWindow;
  void* mViewController;
  float mSavedMusicVolume = 0.0f;
  float mSavedSfxVolume = 0.0f;
};
