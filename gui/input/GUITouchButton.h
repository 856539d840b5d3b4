#pragma once

#include <cstdint>

#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"

namespace Jy::Fp {
class Transformable;
}

// A button pressed by touch. Without click-on-release it clicks as the
// finger goes down on it and repeats while held: at 0, 0.5, 1.0, 1.3,
// 1.48, 1.588 s, then every 0.08 s. With click-on-release it clicks once
// when a finger that did not flick is lifted over it. Its target hears the
// clicks and whether a finger is over it, and can disable it.
class cGUIBasicTouchButton : public GUI::cGUITouchInputHandler {
 public:
  static constexpr float kFirstRepeat = 0.5f;
  static constexpr float kRepeatFactor = 0.6f;
  static constexpr float kShortestRepeat = 0.08f;

  class cGUITouchButtonTarget {
   public:
    virtual ~cGUITouchButtonTarget() = default;
    virtual void OnClick(std::int32_t buttonId) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void OnTouchOver(std::int32_t buttonId, std::int32_t touchId) = 0;
    virtual void OnTouchLeave(std::int32_t buttonId, std::int32_t touchId) = 0;
  };

  cGUIBasicTouchButton() = default;
  cGUIBasicTouchButton(std::int32_t buttonId, bool clickOnRelease)
      : mButtonId(buttonId), mClickOnRelease(clickOnRelease) {}

  // A disabled target's button takes no touches.
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;
  void InvalidateTouch() override;
  void OnGesture(GUI::sGestureData& gesture) override;
  void Update(float dt) override;

  // Not owned; null: the button takes nothing.
  void SetTarget(cGUITouchButtonTarget* target) { mTarget = target; }
  void SetButtonId(std::int32_t id) { mButtonId = id; }
  std::int32_t GetButtonId() const { return mButtonId; }
  bool IsPressed() const { return mPressed; }

 private:
  void Click();

  cGUITouchButtonTarget* mTarget = nullptr;
  float mRepeatCountdown = 0.0f;
  float mRepeatInterval = 0.0f;
  std::int32_t mButtonId = -1;
  bool mPressed = false;
  bool mClickOnRelease = false;
};

// A button node of a movie, hit through its child "Area".
class cGUITouchButton : public cGUIBasicTouchButton {
 public:
  cGUITouchButton() = default;
  cGUITouchButton(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node, std::int32_t buttonId,
                  bool clickOnRelease);
  // The button node and its "Area" child, which the button requires: a
  // node without one stops the program, naming the movie and the path.
  void SetupNode(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node);
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  const cGUIJYMovieNodeOwner& GetNode() const { return mNode; }
  const cGUIJYMovieNodeOwner& GetArea() const { return mArea; }

 protected:
  cGUIJYMovieNodeOwner mNode;
  cGUIJYMovieNodeOwner mArea;
};

// A touch button with an animation that starts over at activation and
// plays its "hit" clip on Flash.
class cGUIAnimatedTouchButton : public cGUITouchButton {
 public:
  using cGUITouchButton::cGUITouchButton;
  // An animation node of a movie.
  void SetupAnimation(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node) {
    mAnimation.Set(movie, node);
  }
  void Activate() override;
  void Flash();

 private:
  cGUIJYMovieNodeOwner mAnimation;
};

// A button hit through a space of a movie model (a rectangle shape or a
// mesh) that its owner sets.
class cGUIJYSpaceTouchButton : public cGUIBasicTouchButton {
 public:
  using cGUIBasicTouchButton::cGUIBasicTouchButton;
  void SetSpace(Jy::Fp::Transformable* space) { mSpace = space; }
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

 private:
  Jy::Fp::Transformable* mSpace = nullptr;
};
