#pragma once

#include <cstdint>

#include "gui/input/GUIButtonEvent.h"
#include "jy/containers/DynamicArray.h"

// Key handlers: a second way for button events beside the layers. A
// dispatcher offers an event to its handlers by priority; a focusable
// dispatcher is a focus chain in which one member holds the keyboard focus
// and "next" moves it on, chains nesting inside chains. The game owns the
// root (the param holder's GetKeyEventHandlersRoot); layers register their
// handlers there while active and forward button events to it. Handlers are
// not owned by the dispatchers that list them. Main thread only.
//
//     GUI::tGUIFocusableKeyboardEventHandler<cMyWidget> handler(&widget);
//     chain.AddHandler(&handler);      // the first member takes the focus
//     chain.OnKeyEvent(event);         // the focused member first; "next" moves on

namespace GUI {

class cGUIFocusableKeyboardEventDispatcher;

class cGUIKeyboardEventHandler {
 public:
  cGUIKeyboardEventHandler() = default;
  cGUIKeyboardEventHandler(const cGUIKeyboardEventHandler&) = delete;
  cGUIKeyboardEventHandler& operator=(const cGUIKeyboardEventHandler&) = delete;
  virtual ~cGUIKeyboardEventHandler() = default;

  // Whether the handler took the event.
  virtual bool OnKeyEvent(sButtonEventData& event) = 0;

  // Lower priorities are offered events first.
  std::int8_t mPriority = -1;
  std::int8_t mId = -1;
};

// An ordered list of handlers; equal priorities keep the order they were
// added in.
class cGUIKeyboardEventDispatcher : public cGUIKeyboardEventHandler {
 public:
  // Offers the event to the handlers in list order; true at the first that
  // takes it.
  bool OnKeyEvent(sButtonEventData& event) override;

  // Appends the handler; with sort the list is then ordered by priority.
  void AddHandler(cGUIKeyboardEventHandler* handler, bool sort);
  // The first handler of that id leaves; nothing when none has it.
  void RemoveHandler(std::int8_t id);

  std::int32_t GetHandlerCount() const { return mHandlers.count; }
  cGUIKeyboardEventHandler* GetHandler(std::int32_t index) const { return mHandlers[index]; }

 private:
  Jy::DynamicArray<cGUIKeyboardEventHandler*> mHandlers;
};

// A member of a focus chain.
class cGUIFocusableKeyboardEventHandler : public cGUIKeyboardEventHandler {
 public:
  virtual void OnFocused() {}
  virtual void OnFocusLost() {}
  virtual void SetParent(cGUIFocusableKeyboardEventDispatcher* parent) { mParent = parent; }
  // Brings the keyboard focus to this member through every chain above it.
  void SetFocused();

  cGUIFocusableKeyboardEventDispatcher* GetParent() const { return mParent; }

 protected:
  cGUIFocusableKeyboardEventDispatcher* mParent = nullptr;
};

// A focus chain. The root chain (no parent) is focused; a chain added to
// another is focused only while its parent's focus is on it.
class cGUIFocusableKeyboardEventDispatcher : public cGUIFocusableKeyboardEventHandler {
 public:
  // The current member first; when it does not take the event, a "next"
  // that is not held moves the focus on (its answer is whether it moved).
  bool OnKeyEvent(sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  // A chain given a parent is no longer focused on its own: its current
  // member loses the focus until the parent focuses the chain.
  void SetParent(cGUIFocusableKeyboardEventDispatcher* parent) override;
  // Whether a "next" at the last member of a child chain wraps within it:
  // only when this chain offers no other member and no chain above does.
  virtual bool IsChildLoopAllowed() const;

  // Appends the member; a chain without a current member makes it current.
  void AddHandler(cGUIFocusableKeyboardEventHandler* handler);
  // A current member passes the focus on first; nothing for a stranger.
  void RemoveHandler(cGUIFocusableKeyboardEventHandler* handler);
  // Makes the member current and brings the focus to it through the chains
  // above.
  void ForceHandler(cGUIFocusableKeyboardEventHandler* handler);
  // The member after `index` (or the first, when looping past the end)
  // becomes current; false when there is none or it is current already.
  bool OnNext(std::int32_t index, bool loop);

  bool IsFocused() const { return mFocused; }
  cGUIFocusableKeyboardEventHandler* GetCurrent() const { return mCurrent; }
  std::int32_t GetMemberCount() const { return mMembers.count; }
  std::int32_t IndexOf(const cGUIFocusableKeyboardEventHandler* handler) const;

 private:
  void MakeCurrent(cGUIFocusableKeyboardEventHandler* handler);

  bool mFocused = true;
  cGUIFocusableKeyboardEventHandler* mCurrent = nullptr;
  Jy::DynamicArray<cGUIFocusableKeyboardEventHandler*> mMembers;
};

// A handler that hands events to an owner's OnKeyEvent.
template <class Owner>
class tGUIKeyboardEventHandler : public cGUIKeyboardEventHandler {
 public:
  explicit tGUIKeyboardEventHandler(Owner* owner) : mOwner(owner) {}
  bool OnKeyEvent(sButtonEventData& event) override { return mOwner->OnKeyEvent(event); }

 private:
  Owner* mOwner;
};

// A chain member that hands events to an owner and tells it when it gains
// and loses the keyboard focus (once each way).
template <class Owner>
class tGUIFocusableKeyboardEventHandler : public cGUIFocusableKeyboardEventHandler {
 public:
  explicit tGUIFocusableKeyboardEventHandler(Owner* owner) : mOwner(owner) {}
  bool OnKeyEvent(sButtonEventData& event) override { return mOwner->OnKeyEvent(event); }
  void OnFocused() override {
    if (mFocused) return;
    mFocused = true;
    mOwner->OnGainKeyboardFocus();
  }
  void OnFocusLost() override {
    if (!mFocused) return;
    mFocused = false;
    mOwner->OnLoseKeyboardFocus();
  }
  bool HasFocus() const { return mFocused; }

 private:
  Owner* mOwner;
  bool mFocused = false;
};

}  // namespace GUI
