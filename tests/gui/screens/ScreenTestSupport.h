/*
 * Test doubles for the screen and navigator tests. JournalHandler writes each handler call as
 * "name:Call" into a shared Journal, and answers the phase queries from counters and flags that
 * the test sets. TestCollection builds screens that each hold a new JournalHandler. It lists its
 * stack, history and other active screens as strings of their names, and it serves as its own
 * background-animation handler, recording every play request in `background`.
 */
#pragma once

// A small concrete screen collection for the screen and navigator tests:
// handlers that journal every call and answer as the test steers them, and
// a collection that records the background-animation calls.

#include <functional>
#include <string>
#include <vector>

#include "gui/input/GUIButtonEvent.h"
#include "gui/screens/GUIScreen.h"
#include "gui/screens/GUIScreenNavigators.h"

namespace ScreenTest {

using Journal = std::vector<std::string>;

class JournalHandler : public GUI::cGUIScreenHandler {
 public:
  // A null journal is allowed; note() then records nothing.
  JournalHandler(std::string name, Journal* journal) : name_(std::move(name)), journal_(journal) {}

  void Activate(std::int32_t param) override { note("Activate" + std::to_string(param)); }
  bool OnPreActivate(float) override {
    note("PreActivate");
    // The count is compared before it is decremented, so a value of n gives n false answers and
    // then true. For example, 2 answers false, false, true, and 0 answers true at once.
    return preActivateFrames-- <= 0;
  }
  void StartActivation() override {
    note("Start");
    // The callback runs after "Start" is noted, so an Activate or Deactivate it makes from inside
    // appears after "Start" in the journal.
    if (onStart) onStart(*this);
  }
  bool OnActivate(float) override {
    note("OnActivate");
    return activateFrames-- <= 0;
  }
  void OnUpdate(float) override { note("Update"); }
  void Deactivate(std::int32_t param) override { note("Deactivate" + std::to_string(param)); }
  bool OnDeactivate(float dt) override {
    note("OnDeactivate");
    // This defers to the base so its wait for processing components still decides when
    // deactivation ends.
    return cGUIScreenHandler::OnDeactivate(dt);
  }
  void Deactivated() override { note("Deactivated"); }
  void OnComponentEvent(std::int32_t event, std::int32_t id) override {
    note("Event" + std::to_string(event) + "," + std::to_string(id));
  }
  bool OnButtonEvent(GUI::sButtonEventData& event) override {
    note("Button" + std::to_string(event.button));
    return takesButtons;
  }
  bool OnTouchEvent(GUI::sTouchEventData&) override {
    note("Touch");
    return takesTouches;
  }
  void OnGestureEvent(GUI::sGestureData&) override { note("Gesture"); }

  void note(const std::string& what) const {
    if (journal_ != nullptr) journal_->push_back(name_ + ":" + what);
  }

  int preActivateFrames = 0;
  int activateFrames = 0;
  bool takesButtons = false;
  bool takesTouches = false;
  std::function<void(JournalHandler&)> onStart;

 private:
  std::string name_;
  Journal* journal_;
};

// The collection passes itself as its own background-animation handler through
// GetBackgroundAnimationHandler.
class TestCollection : public GUI::cGUIScreenCollection, public GUI::cGUIBackgroundAnimationHandler {
 public:
  // Screens named by the letters, each on the movie "<letter>.cfg".
  GUI::cGUIScreen* add(const std::string& name, Journal* journal) {
    auto* screen = new GUI::cGUIScreen(new JournalHandler(name, journal), Jy::PureString(name.c_str()),
                                       Jy::PureString((name + ".cfg").c_str()), this);
    // Every screen gets a JournalHandler, which is what lets handler() and the fixture's cast
    // treat GetHandler() as one.
    mScreens.add(screen);
    return screen;
  }
  JournalHandler& handler(const char* name) const {
    return *static_cast<JournalHandler*>(GetScreenByName(Jy::PureString(name))->GetHandler());
  }
  GUI::cGUIScreen* screen(const char* name) const { return GetScreenByName(Jy::PureString(name)); }
  std::string stack() const { return names(mStack); }
  std::string history() const { return names(mHistory); }
  std::string others() const { return names(mActiveScreens); }
  // Names are joined with no separator, so a stack of A then B reads "AB" and an empty list reads
  // "". This works only because every test screen name is one letter.
  static std::string names(const Jy::DynamicArray<GUI::cGUIScreen*>& screens) {
    std::string text;
    for (const GUI::cGUIScreen* screen : screens)
      text.append(screen->GetName().data, screen->GetName().length);
    return text;
  }

  void PrepareForOrientationChange() override {}
  // `ready` defaults to true, so the collection never holds up an orientation change unless a test
  // clears it.
  bool IsReadyForOrientationChange() const override { return ready; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t) override {}
  void OnResolutionChanged() override {}
  GUI::cGUIBackgroundAnimationHandler* GetBackgroundAnimationHandler() override { return this; }
  void UpdateBackgroundAnimation(bool play) override { background.push_back(play); }

  bool ready = true;
  std::vector<bool> background;
};

}  // namespace ScreenTest
