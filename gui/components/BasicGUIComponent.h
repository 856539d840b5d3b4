#pragma once

#include <cstdint>
#include <type_traits>

#include "gui/components/GUIComponent.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"

namespace GUI {
struct sButtonEventData;
}

// A component shown through one node of a movie, bound by dotted path or by
// the node itself. One bound by path follows its owner to a new movie.
class cBasicGUIComponent : public GUI::cGUIComponent {
  RTI_DECLARE_ABSTRACT_CLASS(cBasicGUIComponent)

 public:
  // Bound by path: re-bound by it when the movie changes.
  cBasicGUIComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                     const Jy::PureString& path, std::int32_t id);
  // Bound to a node object: the binding outlives a movie change.
  cBasicGUIComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                     cGUIJYMovieNode* node, std::int32_t id);
  // Unbound, with an empty path.
  cBasicGUIComponent(GUI::cGUIComponentGroup* group, std::int32_t id);
  // Made by class name: unbound, re-bound when its owner hands it a movie.
  cBasicGUIComponent();

  void PostInitialize() override { SetupNodes(); }

  virtual bool AutoHandleMovieChange() const { return HasFlags(kFlagRebindByName); }
  // Re-binds by the stored path (an object binding stays), then looks up
  // the child nodes again.
  virtual void SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie);
  // Neither looks up child nodes.
  virtual void SetNode(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node);
  virtual void SetNode(const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path);
  // Each component finds its child nodes here.
  virtual void SetupNodes() = 0;
  virtual Jy::PureUcs2 GetTooltip();
  virtual Jy::PureString GetDMDClip() const { return Jy::PureString(); }

  const cGUIJYMovieNodeOwner& GetOwner() const { return mOwner; }
  cGUIJYMovieNodeOwner& GetOwner() { return mOwner; }
  Jy::PureString GetNodePath() const { return mNodePath; }

 protected:
  // Hides the node and marks it hidden by configuration, so that only the
  // component decides when it is shown.
  void HideNodeByConfig() const;

  cGUIJYMovieNodeOwner mOwner;

 private:
  Jy::String mNodePath;
  // False for a component bound to a node object: it has no path at all,
  // which differs from an empty one.
  bool mHasPath = true;
};

namespace GUI::detail {
// A touch member built with its owner component when it takes one.
template <class T>
struct tTouchMember : T {
  explicit tTouchMember(cGUIComponent* owner) requires std::is_constructible_v<T, cGUIComponent*> : T(owner) {
  }
  explicit tTouchMember(cGUIComponent*) requires(!std::is_constructible_v<T, cGUIComponent*>) {}
};
}  // namespace GUI::detail

// A component that is a node of its screen's focus graph and takes touches
// through a member of type T.
template <class T>
class tBasicNavComponent : public cBasicGUIComponent {
 public:
  // The component's place in the focus graph.
  class cNavNode : public GUI::cGUINavigationNode {
   public:
    explicit cNavNode(tBasicNavComponent* owner) : mOwner(owner) {}
    bool IsNavigationActive() const override { return mOwner->IsNavigationActive(); }
    bool IsFocused() const override { return mOwner->IsFocused(); }
    bool OnButtonEvent(GUI::sButtonEventData& event) override { return mOwner->OnButtonEvent(event); }
    void OnFocused() override { mOwner->OnFocused(); }
    void OnFocusLost() override { mOwner->OnFocusLost(); }
    tBasicNavComponent* GetOwner() const { return mOwner; }

   private:
    tBasicNavComponent* mOwner;
  };

  tBasicNavComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                     const Jy::PureString& path, std::int32_t id)
      : cBasicGUIComponent(group, movie, path, id), mNavNode(this), mTouch(this) {
    SetFlags(kFlagNavigable | kFlagTouchForwarding);
  }
  tBasicNavComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                     cGUIJYMovieNode* node, std::int32_t id)
      : cBasicGUIComponent(group, movie, node, id), mNavNode(this), mTouch(this) {
    SetFlags(kFlagNavigable | kFlagTouchForwarding);
  }
  tBasicNavComponent(GUI::cGUIComponentGroup* group, std::int32_t id)
      : cBasicGUIComponent(group, id), mNavNode(this), mTouch(this) {
    SetFlags(kFlagNavigable | kFlagTouchForwarding);
  }
  tBasicNavComponent() : mNavNode(this), mTouch(this) { SetFlags(kFlagNavigable | kFlagTouchForwarding); }

  virtual bool IsNavigationActive() const { return HasFlags(kFlagActive | kFlagNavigable); }
  virtual bool OnButtonEvent(GUI::sButtonEventData& event) = 0;
  virtual void OnFocused() { SetFlags(kFlagFocused); }
  virtual void OnFocusLost() { ClearFlags(kFlagFocused); }
  virtual bool IsFocused() const { return HasFlags(kFlagFocused); }
  virtual bool OnTouchEvent(GUI::sTouchEventData& event) {
    (void)event;
    return false;
  }
  virtual void OnTouchEnter(std::int32_t touchId) {
    (void)touchId;
    OnFocused();
  }
  virtual void OnTouchLeave(std::int32_t touchId) {
    (void)touchId;
    OnFocusLost();
  }
  virtual void OnGesture(GUI::sGestureData& gesture) = 0;
  virtual bool CheckTouch(const GUI::sTouchEventData& event) const = 0;

  cNavNode& GetNavNode() { return mNavNode; }
  T& GetTouch() { return mTouch; }

 protected:
  cNavNode mNavNode;
  GUI::detail::tTouchMember<T> mTouch;
};

// The touch member of a component without a touch area of its own: it
// hands touches to its owner C while the owner is navigable and forwards
// touches (flag bits 5 and 6).
template <class C, bool MultiTouch>
class tBasicTouchNode : public GUI::cGUITouchInputHandler {
 public:
  // Built while the owner is itself being built: it is seen as a C only
  // once whole, at each call.
  explicit tBasicTouchNode(GUI::cGUIComponent* owner) : mOwner(owner) {}

  bool OnTouchEvent(GUI::sTouchEventData& event) override {
    if (!Forwarding()) return false;
    const bool owner = GetOwner()->OnTouchEvent(event);
    const bool own = GUI::cGUITouchInputHandler::OnTouchEvent(event);
    return owner || own;
  }
  void OnTouchEnter(std::int32_t touchId) override {
    if (Forwarding()) GetOwner()->OnTouchEnter(touchId);
  }
  void OnTouchLeave(std::int32_t touchId) override {
    if (Forwarding()) GetOwner()->OnTouchLeave(touchId);
  }
  void OnGesture(GUI::sGestureData& gesture) override {
    if (Forwarding()) GetOwner()->OnGesture(gesture);
  }
  // Asked whatever the flags: a hit test changes nothing.
  bool CheckTouch(const GUI::sTouchEventData& event) const override { return GetOwner()->CheckTouch(event); }
  bool HandleMultiTouch() const override { return MultiTouch; }
  void AddTo(GUI::cGUITouchHandler* handler) override { GetOwner()->AddTo(handler); }

  C* GetOwner() const { return static_cast<C*>(mOwner); }

 private:
  bool Forwarding() const {
    return mOwner->HasFlags(GUI::cGUIComponent::kFlagNavigable | GUI::cGUIComponent::kFlagTouchForwarding);
  }

  GUI::cGUIComponent* mOwner;
};

// The base of navigable components whose touch node forwards to them; it
// registers the touch node with its screen's touch dispatcher.
class cBasicNavComponent : public tBasicNavComponent<tBasicTouchNode<cBasicNavComponent, false>> {
  RTI_DECLARE_ABSTRACT_CLASS(cBasicNavComponent)

 public:
  using tBasicNavComponent::tBasicNavComponent;

  virtual void AddTo(GUI::cGUITouchHandler* handler);
};

// A component that takes touches through a touch area of type T and has no
// place in the focus graph.
template <class T>
class tBasicTouchComponent : public cBasicGUIComponent {
 public:
  tBasicTouchComponent() : mTouchArea(this) { SetFlags(kFlagFocused); }
  tBasicTouchComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                       const Jy::PureString& path, std::int32_t id)
      : cBasicGUIComponent(group, movie, path, id), mTouchArea(this) {
    SetFlags(kFlagFocused);
  }

  virtual bool OnTouchEvent(GUI::sTouchEventData& event) {
    (void)event;
    return false;
  }
  virtual void OnTouchEnter(std::int32_t touchId) { (void)touchId; }
  virtual void OnTouchLeave(std::int32_t touchId) { (void)touchId; }
  virtual void OnGesture(GUI::sGestureData& gesture) = 0;
  virtual bool CheckTouch(const GUI::sTouchEventData& event) const = 0;
  virtual void AddTo(GUI::cGUITouchHandler* handler) {
    if (handler != nullptr) handler->AddEventHandler(&mTouchArea);
  }

  T& GetTouchArea() { return mTouchArea; }

 protected:
  GUI::detail::tTouchMember<T> mTouchArea;
};
