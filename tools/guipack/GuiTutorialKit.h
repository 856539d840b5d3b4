#pragma once

// The controls tutorial's kit in gui.jyp. Its model is laid out in the
// GUI's screen frame: the cameras look along -x from +x, up is +y and the
// screen's right is -z; a node put on a screen point has its x across
// (towards the right), its z up and its y away from the viewer.
//
//   gui_tutorial.jym   root "tutorial": the perspective cameras
//                      "Cam_Landscape" and "Cam_Portrait" (in that order;
//                      the tutorial learns from their field of view how
//                      many of its anchors' pixels a display pixel is),
//                      the background planes "BG" (landscape) and "BGP"
//                      (portrait) on the blend materials "tutorial_bg" and
//                      "tutorial_bgp", the anchors ("DummyPlunger",
//                      "DummyLeftFlipper", ..., "DummyPause") and below
//                      them the markers the six animations show: an arrow
//                      beside its control pointing at it, or a ring on it;
//   gui_tutorial_<control>.jya  for plunger, flippers, nudge, launch,
//                      camera and pause: "in" shows the control's markers
//                      (hidden at its first frame, where every animation
//                      rests), "loop" bobs them, "out" hides them;
//   tutorial.jyt, tutorial_plunger.jyt, tutorial_p.jyt, tutorial_plunger_p.jyt
//                      the painted table the tutorial cross-fades (the
//                      second of each pair lights the plunger lane);
//   gui_tutorial_marker.jyt, gui_tutorial_arrow.jyt  the markers' glowing
//                      ring and arrow (pointing down, turned with its quad).
//
// The blend material's parameters, by index: 0 "color", 1 "alpha",
// 2 "textureB", 3 "textureC", 4 "textureSampler" (A), 5 "weightA",
// 6 "weightB", 7 "weightC": the picture is A * weightA + B * weightB +
// C * weightC.

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

// The display the kit's frame is drawn for (pixels): a phone held upright.
inline constexpr float kTutorialShortSide = 4.5f;
inline constexpr float kTutorialLongSide = 8.0f;

// The anchors, in the tutorial handler's order.
inline constexpr const char* kTutorialAnchors[] = {
    "DummyPlunger",     "DummyLeftFlipper", "DummyRightFlipper", "DummyLaunch",       "DummyLeftNudge",
    "DummyCenterNudge", "DummyRightNudge",  "DummyLeftNudgeP",   "DummyCenterNudgeP", "DummyRightNudgeP",
    "DummyDotMatrix",   "DummyCamera",      "DummyPause"};

const std::string& tutorialBlendSource();
// Appends the tutorial kit's entries.
void addTutorialKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
