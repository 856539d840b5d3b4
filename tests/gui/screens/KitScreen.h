#pragma once

// Screens of two kit buttons for the screen tests: each button is clicked by
// a finger lifted on its area or by confirm while focused, and shows its
// "Selection" node only while it holds the focus.

#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "tests/gui/screens/ScreenTestSupport.h"

namespace ScreenTest {

// A button of the kit: clicked by a finger lifted on its area, showing its
// selection while focused.
class KitButton : public cBasicNavComponent {
  RTI_DECLARE_CLASS(KitButton)

 public:
  using cBasicNavComponent::cBasicNavComponent;
  KitButton() = default;

  void SetupNodes() override {
    mArea.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Area"));
    mSelection.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Selection"));
    ShowSelection(false);
  }
  void Activate() override {
    SetFlags(kFlagActive);
    mTouch.Activate();
  }
  void Deactivate() override {
    ClearFlags(kFlagActive);
    mTouch.Deactivate();
  }
  void Deactivated() override {
    ClearFlags(kFlagActive | kFlagFocused);
    ShowSelection(false);
  }
  bool OnButtonEvent(GUI::sButtonEventData& event) override {
    if (event.button != GUI::eButton::confirm) return false;
    GenerateEvent(GUI::kEventActivated);
    return true;
  }
  void OnFocused() override {
    cBasicNavComponent::OnFocused();
    ShowSelection(true);
    GenerateEvent(GUI::kEventFocused);
  }
  void OnFocusLost() override {
    cBasicNavComponent::OnFocusLost();
    ShowSelection(false);
  }
  bool OnTouchEvent(GUI::sTouchEventData& event) override {
    // Before the touch node lets the finger go.
    if (event.kind == GUI::sTouchEventData::kEnded && mTouch.IsTouchOver(event.touchId))
      GenerateEvent(GUI::kEventActivated);
    return false;
  }
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData& event) const override {
    if ((event.flags & GUI::sTouchEventData::kFlagRay) == 0) return false;
    const Jy::Point3_float origin(event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]);
    const Jy::Vector3_float along(event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]);
    return mArea.IntersectSegmentMin(origin, along) < 1.5f;
  }

  bool selectionShown = false;

 private:
  void ShowSelection(bool shown) {
    selectionShown = shown;
    if (shown) {
      mSelection.Show();
    } else {
      mSelection.Hide();
    }
  }

  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mSelection;
};

// Builds the screen's two buttons once its movie is bound, links them in a
// column and registers their touch nodes.
class KitHandler : public JournalHandler {
 public:
  using JournalHandler::JournalHandler;
  void OnInitialize(Jy::LoadRepository&) override {
    first = new KitButton(mComponents, mScreen->GetMovie(), "Root.Button1", firstId);
    second = new KitButton(mComponents, mScreen->GetMovie(), "Root.Button2", firstId + 1);
    mNavigation->SetVLink(&first->GetNavNode(), &second->GetNavNode());
    mNavigation->mFirst = &first->GetNavNode();
    mScreen->AutoRegisterTouchableComponents(true);
  }
  std::int32_t firstId = 0;
  KitButton* first = nullptr;
  KitButton* second = nullptr;
};

}  // namespace ScreenTest
