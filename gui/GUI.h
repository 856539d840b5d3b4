#pragma once

#include <cstdint>
#include <memory>

#include "gui/GUIParamHolder.h"

namespace GUI {

// The GUI root: owns the game's parameter holder, the frame time by which
// GUI movies advance while they are drawn, and the current orientation.
//
//     GUI::gGUI.Initialize(new cLOMGUIParamHolder);   // the root owns it
//     GUI::gGUI.SetFrameTime(dt);                     // every frame
class cGUI {
 public:
  cGUI() = default;
  ~cGUI();
  cGUI(const cGUI&) = delete;
  cGUI& operator=(const cGUI&) = delete;

  // Takes ownership of the holder (a previous one is destroyed) and takes
  // its orientation. A null holder is the fatal stop.
  void Initialize(cGUIParamHolder* holder);
  // Destroys the holder; the root is uninitialised again.
  void Destroy();
  bool IsInitialized() const { return mParamHolder != nullptr; }

  cGUIParamHolder* GetParamHolder() const { return mParamHolder.get(); }

  void SetFrameTime(float seconds) { mFrameTime = seconds; }
  float GetFrameTime() const { return mFrameTime; }

  // 0 and 2 are landscape, 1 and 3 portrait.
  std::int32_t GetOrientation() const { return mOrientation; }
  bool IsLandscape() const { return mOrientation == 0 || mOrientation == 2; }
  // Takes the holder's orientation when it differs. With no layers to
  // prepare, the change completes at once; true when it changed.
  bool UpdateOrientation();

 private:
  std::unique_ptr<cGUIParamHolder> mParamHolder;
  float mFrameTime = 0.0f;
  std::int32_t mOrientation = 0;
};

extern cGUI gGUI;

}  // namespace GUI
