/*
 * Drives the HUD's on-screen stick on top of its base component, which reports each new stick
 * position; a position moves the "Stick" knob node and writes the first player's nudge axes.
 * Activate reads the outer and knob radii from the "Area" and "Size" rectangles, so SetupNodes
 * must have bound those nodes first. While the stick is active, its screen rectangle is registered
 * with the controller as a touch blank area under the component's id, once on activation and again
 * every frame. The finger that starts emulation stays locked in the controller until emulation
 * finishes, the component deactivates or it is destroyed.
 */
#include "menu/hud/InGameStickComponent.h"

#include <cmath>

#include "gui/GUI.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "menu/hud/InGamePlunger.h"
#include "table/Controller.h"

RTI_DEFINE_CLASS(cInGameStickComponent)

void cInGameStickComponent::InitClass(cClassRTIBase* rti, cInGameStickComponent*) {
  RTI_ADD_PARENT(rti, cOnScreenStickBaseComponent);
}

// Taking the address of each class's static RTI record keeps both class definitions, and so their
// registration by name, in the linked program.
void EnsureHudComponentsLinked() {
  (void)&cInGameStickComponent::s_ClassRTI;
  (void)&cInGamePlunger::s_ClassRTI;
}

cInGameStickComponent::~cInGameStickComponent() { ReleaseTouch(); }

void cInGameStickComponent::SetupNodes() {
  // Both owners are cleared first, so a missing owner movie leaves them invalid instead of bound
  // to an earlier movie's nodes.
  mSize.Invalidate();
  mStickNode.Invalidate();
  if (mOwner.IsValid()) {
    mSize.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Size"));
    mStickNode.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Stick"));
  }
  cOnScreenStickBaseComponent::SetupNodes();
}

void cInGameStickComponent::Activate() {
  cOnScreenStickBaseComponent::Activate();
  const cGUIJYRectangleAreaNode* outer = mArea.AsArea();
  const cGUIJYRectangleAreaNode* knob = mSize.AsArea();
  // Each radius is half its rectangle's width, and a missing node gives 0.
  mOuterRadius = outer != nullptr ? outer->GetWidth() / 2.0f : 0.0f;
  mKnobRadius = knob != nullptr ? knob->GetWidth() / 2.0f : 0.0f;
  MoveStickToPosition();
  SetupBlankArea();
  mTouchId = -1;
}

void cInGameStickComponent::Update(float dt) {
  cOnScreenStickBaseComponent::Update(dt);
  // The HUD may move: the blank rectangle follows every frame.
  SetupBlankArea();
}

void cInGameStickComponent::Deactivated() {
  controller.removeTouchBlankArea(GetId());
  cOnScreenStickBaseComponent::Deactivated();
  ReleaseTouch();
}

void cInGameStickComponent::StartEmulation() {
  // The finger on the stick is the stick's: it never flips or nudges.
  ReleaseTouch();
  // The release above keeps at most one touch locked; -1 means nothing is tracked, so nothing is
  // locked.
  mTouchId = mTouchArea.GetTrackedId();
  if (mTouchId != -1) controller.lockTouch(mTouchId);
  cOnScreenStickBaseComponent::StartEmulation();
}

void cInGameStickComponent::FinishEmulation() {
  ReleaseTouch();
  cOnScreenStickBaseComponent::FinishEmulation();
}

void cInGameStickComponent::ReleaseTouch() {
  if (mTouchId != -1) controller.releaseTouch(mTouchId);
  mTouchId = -1;
}

void cInGameStickComponent::OnStickPositionChanged() {
  MoveStickToPosition();
  Controller::Node& node = controller.nodes[0];
  // Stick (0.5, 0.4) gives nudge (0.5, -0.4), so pushing up is a negative forward nudge; stick
  // (0.5, -0.4) sets only the sideways axis.
  node.nudge[0] = mStick.x;
  // Only a push up nudges forwards; otherwise the controller's own value
  // stands.
  if (mStick.y > 0.0f) node.nudge[1] = -mStick.y;
}

void cInGameStickComponent::MoveStickToPosition() {
  Jy::Fp::Transformable* knob = mStickNode.AsSpace();
  if (knob == nullptr) return;
  // Travel keeps the knob inside the outer circle: an outer radius of 100 and a knob radius of 30
  // give 70, so stick x 0.5 places the knob at 35.
  const float travel = mOuterRadius - mKnobRadius;
  knob->localMatrix.m[12] = travel * mStick.x;
  knob->localMatrix.m[13] = travel * mStick.y;
  knob->setDirty(Jy::Fp::Space::dirtyTransform);
}

void cInGameStickComponent::SetupBlankArea() {
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  const Jy::Fp::Transformable* space = mArea.AsSpace();
  const cGUIJYMovie* movie = mArea.GetMovie().get();
  const Jy::Fp::Scene* scene = movie != nullptr ? movie->GetScene() : nullptr;
  const Jy::Fp::Camera* camera = scene != nullptr ? scene->currentCamera() : nullptr;
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  // When any piece is missing, the rectangle registered earlier stays as it was.
  if (area == nullptr || space == nullptr || camera == nullptr || params == nullptr) return;
  const auto width = static_cast<float>(params->GetDisplayWidth());
  const auto height = static_cast<float>(params->GetDisplayHeight());
  if (width <= 0.0f || height <= 0.0f) return;
  // The area's centre on the screen, in fractions of the display (y down);
  // its size in node units of 100 pixels.
  const Jy::Point3_float device = camera->project(space->worldMatrix().translation());
  // Device coordinates -1..1 become display fractions 0..1, with y flipped: device (0, 0.5) gives
  // cx 0.5 and cy 0.25.
  const float cx = (device.x + 1.0f) / 2.0f;
  const float cy = std::fabs((device.y - 1.0f) / 2.0f);
  // A width of 2 node units (200 pixels) on a 1000-pixel display gives a half width of 0.1.
  const float halfWidth = area->GetWidth() * 50.0f / width;
  const float halfHeight = area->GetHeight() * 50.0f / height;
  controller.addTouchBlankArea(GetId(), cx - halfWidth, cx + halfWidth, cy - halfHeight, cy + halfHeight);
}
