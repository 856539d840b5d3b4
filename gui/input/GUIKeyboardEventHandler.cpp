/*
 * Implements the key dispatchers. A flat dispatcher offers an event to its handlers in list order,
 * which AddHandler can keep sorted by mPriority. A focus chain offers the event to its current
 * member and, when a non-held next is left untaken, moves on through OnNext; a false answer lets
 * the parent chain move its own focus. Chains nest through mParent: ForceHandler climbs the
 * parents to bring the focus to a member, and OnFocused and OnFocusLost pass down to the current
 * member.
 */
#include "gui/input/GUIKeyboardEventHandler.h"

namespace GUI {

namespace {

struct ByPriority {
  // Returns -1, 0 or 1, so lower priorities sort first.
  std::int32_t compare(const cGUIKeyboardEventHandler* a, const cGUIKeyboardEventHandler* b) const {
    return a->mPriority < b->mPriority ? -1 : (a->mPriority > b->mPriority ? 1 : 0);
  }
};

}  // namespace

// ---------------------------------------------------------------- dispatcher

bool cGUIKeyboardEventDispatcher::OnKeyEvent(sButtonEventData& event) {
  for (std::int32_t i = 0; i < mHandlers.count; ++i) {
    if (mHandlers[i]->OnKeyEvent(event)) return true;
  }
  return false;
}

void cGUIKeyboardEventDispatcher::AddHandler(cGUIKeyboardEventHandler* handler, bool sort) {
  if (handler == nullptr) return;
  mHandlers.add(handler);
  // Stable: handlers of equal priority keep the order they came in.
  if (sort && mHandlers.count > 1) mHandlers.insertionSort(0, mHandlers.count - 1, ByPriority());
}

void cGUIKeyboardEventDispatcher::RemoveHandler(std::int8_t id) {
  for (std::int32_t i = 0; i < mHandlers.count; ++i) {
    // Only the first match leaves; other handlers with the same id stay.
    if (mHandlers[i]->mId == id) {
      mHandlers.removeAt(i);
      return;
    }
  }
}

// ---------------------------------------------------------------- focus chains

void cGUIFocusableKeyboardEventHandler::SetFocused() {
  // A member without a parent does nothing.
  if (mParent != nullptr) mParent->ForceHandler(this);
}

std::int32_t cGUIFocusableKeyboardEventDispatcher::IndexOf(
    const cGUIFocusableKeyboardEventHandler* handler) const {
  for (std::int32_t i = 0; i < mMembers.count; ++i) {
    if (mMembers[i] == handler) return i;
  }
  return -1;
}

bool cGUIFocusableKeyboardEventDispatcher::OnKeyEvent(sButtonEventData& event) {
  if (mCurrent == nullptr) return false;
  if (mCurrent->OnKeyEvent(event)) return true;
  // IsHeld tests the kHeld bit, so a repeated next (kind 1) still moves the focus and a held one
  // (kind 2) does not.
  if (event.button != eButton::next || event.IsHeld()) return false;
  const bool loop = mParent != nullptr ? mParent->IsChildLoopAllowed() : true;
  return OnNext(IndexOf(mCurrent), loop);
}

bool cGUIFocusableKeyboardEventDispatcher::OnNext(std::int32_t index, bool loop) {
  cGUIFocusableKeyboardEventHandler* taken = nullptr;
  // An index of -1 selects member 0. With three members and index 2 there is no next: looping
  // gives member 0, otherwise the answer is false.
  if (index + 1 >= 0 && index + 1 < mMembers.count) {
    taken = mMembers[index + 1];
  } else if (loop && mMembers.count > 0) {
    taken = mMembers[0];
  } else {
    return false;
  }
  // A lone member that loops back to itself answers false, so the parent chain gets the next.
  if (taken == mCurrent) return false;
  MakeCurrent(taken);
  return true;
}

void cGUIFocusableKeyboardEventDispatcher::MakeCurrent(cGUIFocusableKeyboardEventHandler* handler) {
  // The old member loses the focus before the new one gains it, and the new one gains it only
  // while the chain is focused.
  if (mCurrent != nullptr) mCurrent->OnFocusLost();
  mCurrent = handler;
  if (mFocused) handler->OnFocused();
}

bool cGUIFocusableKeyboardEventDispatcher::IsChildLoopAllowed() const {
  // With several members here, a child reaching its end should pass the focus to a sibling, not
  // wrap.
  if (mMembers.count > 1) return false;
  return mParent != nullptr ? mParent->IsChildLoopAllowed() : true;
}

void cGUIFocusableKeyboardEventDispatcher::OnFocused() {
  if (mFocused) return;
  mFocused = true;
  // A child chain starts again at its first member each time it is focused; the root keeps its
  // current member.
  if (mParent != nullptr) mCurrent = mMembers.count > 0 ? mMembers[0] : nullptr;
  if (mCurrent != nullptr) mCurrent->OnFocused();
}

void cGUIFocusableKeyboardEventDispatcher::OnFocusLost() {
  if (!mFocused) return;
  mFocused = false;
  if (mCurrent != nullptr) mCurrent->OnFocusLost();
  if (mParent != nullptr) mCurrent = nullptr;
}

void cGUIFocusableKeyboardEventDispatcher::SetParent(cGUIFocusableKeyboardEventDispatcher* parent) {
  mParent = parent;
  // Only one member of the whole tree holds the focus: this chain's waits
  // until the parent's focus comes to the chain.
  if (parent != nullptr && mFocused) {
    mFocused = false;
    if (mCurrent != nullptr) mCurrent->OnFocusLost();
  }
}

void cGUIFocusableKeyboardEventDispatcher::AddHandler(cGUIFocusableKeyboardEventHandler* handler) {
  if (handler == nullptr) return;
  handler->SetParent(this);
  mMembers.add(handler);
  if (mCurrent == nullptr) {
    mCurrent = handler;
    if (mFocused) handler->OnFocused();
  }
}

void cGUIFocusableKeyboardEventDispatcher::RemoveHandler(cGUIFocusableKeyboardEventHandler* handler) {
  const std::int32_t index = IndexOf(handler);
  if (index < 0) return;
  // The current member hands the focus to the next one, wrapping: with members A and B, removing
  // current B makes A current. A lone member has no successor, so it loses the focus and the chain
  // is left without a current member.
  if (handler == mCurrent && !OnNext(index, true)) {
    handler->OnFocusLost();
    mCurrent = nullptr;
  }
  handler->SetParent(nullptr);
  // Removal comes after OnNext, which still reads indices of the full list.
  mMembers.removeAt(index);
}

void cGUIFocusableKeyboardEventDispatcher::ForceHandler(cGUIFocusableKeyboardEventHandler* handler) {
  if (IndexOf(handler) < 0) return;
  if (mParent == nullptr) {
    mFocused = true;
  } else if (!mFocused) {
    // The parent makes this chain current and focuses it, which selects member 0 first;
    // MakeCurrent below then moves the focus on to the handler.
    mParent->ForceHandler(this);
    if (!mFocused) {
      // The parent could not focus the chain, so the handler is recorded as current without being
      // told.
      mCurrent = handler;
      return;
    }
  }
  if (handler == mCurrent) return;
  MakeCurrent(handler);
}

}  // namespace GUI
