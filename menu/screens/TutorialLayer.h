#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "menu/layers/BasicGUILayer.h"
#include "menu/screens/TutorialLayerHandler.h"

class cGUIMsgBoxProcess;

// Links the layer's registration into a program that names it only in data.
void EnsureTutorialLayerLinked();

// The controls tutorial, a GUI layer the menus find by the name "Tutorial":
// while it runs, the menu screens and the info panes are put away and a
// full-screen movie of the table's controls shows over a background whose
// two textures cross-fade; the player is led through its boxes, a welcome,
// one for each control (plunger, flippers, nudging, launch button, camera,
// pause) with an animation pointing at it, and a closing one, each
// confirmed with its button. The welcome box offers a skip when the server
// allows it, and the back action on any box ends the tutorial at once. At
// the end the screens come back and the time spent is reported.
//
//   Tutorial = { Class = cTutorialLayer  Priority = 85  SupportOrientationChange = 0
//                BackgroundMovie = "tutorial.cfg" }
//
// The movie's camera 0 draws in landscape, camera 1 (when it has one) in
// portrait. States: 0 inactive, 1 starting (waits for the screens to leave
// and for a turn to finish), 2 activated, 3 running, 4 closing, 5 restarting
// for a new orientation, 6 ready for the orientation change. A turn during
// a run starts again from the box that was showing. Main thread only.
class cTutorialLayer : public cBasicGUILayer {
  RTI_DECLARE_LAYER_CLASS(cTutorialLayer)

 public:
  static constexpr const char* kLayerName = "Tutorial";

  cTutorialLayer();
  ~cTutorialLayer() override;

  // Starts the tutorial (the name says who asked, e.g. "Button"); while it
  // closes, it goes on instead; nothing while it runs.
  void Activate(const Jy::PureString& name);
  // Ends it: at once while starting or ready for a turn, else through
  // closing at the next Process.
  void Deactivate();

  void Process(float dt) override;
  void SetRenderCamera(std::int32_t orientation) override;

  cTutorialLayerHandler& GetTutorial() { return mTutorial; }
  const cTutorialLayerHandler& GetTutorial() const { return mTutorial; }
  bool WasSkipped() const { return mTutorial.WasSkipped(); }
  float GetTotalTime() const { return mTutorial.GetTotalTime(); }
  Jy::PureString GetActivationName() const { return mTutorial.GetActivationName(); }
  cGUIMsgBoxProcess* GetMsgBoxProcess() const { return mTutorial.GetMsgBoxProcess(); }

  // The tutorial layer of the GUI, or null.
  static cTutorialLayer* Find();

 private:
  cTutorialLayerHandler mTutorial;
};
