#pragma once

#include <cstdint>

#include "shell/GameFlowObject.h"

// The menu system's first game-flow object: the splash and then the main
// menu. Until the menus exist it keeps the screen alive with a steady
// colour and counts the frames it has run; as the menus' host it runs the
// GUI root every pass of the frame.
class cGUIStarterObject : public GameFlowObject {
 public:
  // The colour it clears to, 0xAARRGGBB: the menus' dark blue.
  static constexpr std::uint32_t kClearColour = 0xFF102040u;

  cGUIStarterObject() = default;

  std::int32_t addTo(Jy::LoadRepository& repository) override;
  void initialize(Jy::UploadRepository& repository) override;
  void postInitialize() override;
  void destroy() override;
  void process(float dt) override;
  void prerender() override;
  void render() override;
  void onResolutionChanged() override;

  std::uint64_t GetFrameCount() const { return mFrames; }
  float GetRunTime() const { return mRunTime; }
  bool IsPostInitialized() const { return mPostInitialized; }

  // The starter that is current, or null (for the run summary).
  static cGUIStarterObject* Current() { return sCurrent; }

 private:
  std::uint64_t mFrames = 0;
  float mRunTime = 0.0f;
  bool mPostInitialized = false;
  static inline cGUIStarterObject* sCurrent = nullptr;
};

// The game-flow object that brings the player back to the main menu.
GameFlowObject* MakeMainMenuFlowObject();
