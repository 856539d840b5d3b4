/*
 * Screen-change policies for a collection: shared steps in a base, a stack navigator and an
 * overlay navigator. Each works directly on the collection's current screen, stack, history and
 * active list. Retiring the current screen starts its deactivation and keeps it in the active list
 * while that runs; making a screen current takes it out of that list before activating it. The
 * default navigator treats the stack as a path and keeps no history, while the overlay navigator
 * keeps screens beneath an overlay active, records every forward move and deactivates the lower
 * stack when an Independent screen arrives.
 */
#include "gui/screens/GUIScreenNavigators.h"

#include "gui/GUI.h"
#include "gui/screens/GUIScreen.h"
#include "jy/base/Fatal.h"

namespace GUI {

// ---------------------------------------------------------------- shared steps

RTI_DEFINE_ABSTRACT_CLASS(cGUIScreenCollectionNavigationInterface)

void cGUIScreenCollectionNavigationInterface::InitClass(cClassRTIBase*,
                                                        cGUIScreenCollectionNavigationInterface*) {}

void cGUIScreenCollectionNavigationInterface::RetireCurrent(std::uint32_t deactivation) {
  cGUIScreen* current = mCollection->mCurrent;
  if (current == nullptr) return;
  // mCurrent is not cleared here; each caller replaces it right after.
  current->Deactivate(deactivation);
  // A screen that ended at once, such as one still in pre-activation, is not kept in the active
  // list.
  if (current->IsActive()) mCollection->mActiveScreens.add(current);
}

void cGUIScreenCollectionNavigationInterface::MakeCurrent(cGUIScreen* screen, std::uint32_t activation) {
  // Taking the screen out of the active list first keeps it from being both current and updated
  // again as an active screen in the same Process.
  mCollection->RemoveFromActiveList(screen);
  mCollection->mCurrent = screen;
  screen->Activate(activation);
}

std::int32_t cGUIScreenCollectionNavigationInterface::LowestInStack(const Jy::PureString& name) const {
  const auto& stack = mCollection->mStack;
  // Searches from the bottom, so the lowest copy of a screen pushed more than once is found.
  for (std::int32_t i = 0; i < stack.count; ++i)
    if (stack[i]->GetName() == name) return i;
  return -1;
}

void cGUIScreenCollectionNavigationInterface::NavBackTo(const Jy::PureString& name, std::uint32_t,
                                                        std::uint32_t) {
  const cGUIScreen* current = mCollection->mCurrent;
  // Nothing happens when the named screen is already current or is not in the stack.
  if (current != nullptr && current->GetName() == name) return;
  const std::int32_t index = LowestInStack(name);
  if (index < 0) return;
  // The parameters given are not passed on.
  NavBack(static_cast<std::uint32_t>(mCollection->mStack.count - index - 1), 0, 0);
}

void cGUIScreenCollectionNavigationInterface::NavBackToEntryPoint(std::uint32_t, std::uint32_t) {
  // A stack of three goes back two screens, leaving only the entry point; with fewer than two
  // nothing happens.
  if (mCollection->mStack.count >= 2)
    NavBack(static_cast<std::uint32_t>(mCollection->mStack.count - 1), 0, 0);
}

cGUIScreen* cGUIScreenCollectionNavigationInterface::Required(const Jy::PureString& name,
                                                              const char* call) const {
  cGUIScreen* screen = mCollection->GetScreenByName(name);
  // A missing name is fatal, with the calling operation's message.
  if (screen == nullptr) JY_FATAL(call);
  return screen;
}

void cGUIScreenCollectionNavigationInterface::NavToEntryPoint(const Jy::PureString& name,
                                                              std::uint32_t activation,
                                                              std::uint32_t deactivation) {
  cGUIScreen* screen = Required(name, "NavToEntryPoint: the collection has no screen of that name");
  RetireCurrent(deactivation);
  // The stack restarts with just this screen at the bottom.
  mCollection->mStack.removeAll();
  mCollection->RemoveFromActiveList(screen);
  mCollection->mCurrent = screen;
  mCollection->mStack.add(screen);
  // While the GUI turns, the layer activates its screen once it has turned.
  if (!gGUI.IsChangingOrientation()) screen->Activate(activation);
}

void cGUIScreenCollectionNavigationInterface::NavForwardFromEntryPoint(const Jy::PureString& entry,
                                                                       const Jy::PureString& name,
                                                                       std::uint32_t activation,
                                                                       std::uint32_t deactivation) {
  cGUIScreen* entryScreen =
      Required(entry, "NavForwardFromEntryPoint: the collection has no such entry screen");
  // Both names are checked before anything changes, so a missing one leaves the collection
  // untouched.
  cGUIScreen* screen = Required(name, "NavForwardFromEntryPoint: the collection has no such screen");
  RetireCurrent(deactivation);
  mCollection->mStack.removeAll();
  mCollection->mStack.add(entryScreen);
  mCollection->mStack.add(screen);
  // Only the second screen is activated; the entry screen is placed beneath it without being
  // started.
  MakeCurrent(screen, activation);
}

// ---------------------------------------------------------------- default

RTI_DEFINE_CLASS(cDefaultGUIScreenCollectionNavigator)

void cDefaultGUIScreenCollectionNavigator::InitClass(cClassRTIBase* rti,
                                                     cDefaultGUIScreenCollectionNavigator*) {
  RTI_ADD_PARENT(rti, cGUIScreenCollectionNavigationInterface);
}

void cDefaultGUIScreenCollectionNavigator::NavForward(const Jy::PureString& name, std::uint32_t activation,
                                                      std::uint32_t deactivation) {
  cGUIScreen* screen = mCollection->GetScreenByName(name);
  // An unknown name or the current screen is ignored; a screen already lower in the stack is
  // pushed again.
  if (screen == nullptr || screen == mCollection->mCurrent) return;
  RetireCurrent(deactivation);
  mCollection->mStack.add(screen);
  MakeCurrent(screen, activation);
}

void cDefaultGUIScreenCollectionNavigator::NavBack(std::uint32_t count, std::uint32_t activation,
                                                   std::uint32_t deactivation) {
  auto& stack = mCollection->mStack;
  // The count must leave at least one screen: with three screens, NavBack(2) keeps only the entry
  // point, while NavBack(3) or NavBack(0) does nothing.
  if (count == 0 || static_cast<std::int64_t>(stack.count) <= static_cast<std::int64_t>(count)) return;
  stack.removeArray(static_cast<std::int32_t>(count));
  cGUIScreen* top = stack[stack.count - 1];
  // When the new top is already current, only the stack changes.
  if (top == mCollection->mCurrent) return;
  RetireCurrent(deactivation);
  MakeCurrent(top, activation);
}

void cDefaultGUIScreenCollectionNavigator::NavBackPrevious(std::uint32_t, std::uint32_t) {
  // The default navigator keeps no history, so this is always fatal.
  JY_FATAL("NavBackPrevious: the default screen navigator keeps no history");
}

void cDefaultGUIScreenCollectionNavigator::NavBackToScreenInStack(const Jy::PureString& name,
                                                                  std::uint32_t activation) {
  const auto& stack = mCollection->mStack;
  // Searches from the top, so the highest copy of the name is chosen.
  for (std::int32_t i = stack.count - 1; i >= 0; --i) {
    if (stack[i]->GetName() == name) {
      cGUIScreen* screen = stack[i];
      // The current screen is not retired and the stack is not trimmed; without a match nothing
      // happens.
      MakeCurrent(screen, activation);
      return;
    }
  }
}

// ---------------------------------------------------------------- overlays

RTI_DEFINE_CLASS(cJX3GUIScreenCollectionNavigator)

void cJX3GUIScreenCollectionNavigator::InitClass(cClassRTIBase* rti, cJX3GUIScreenCollectionNavigator*) {
  RTI_ADD_PARENT(rti, cGUIScreenCollectionNavigationInterface);
}

void cJX3GUIScreenCollectionNavigator::UpdateBackground(const cGUIScreen* screen) const {
  // Only a collection that offers a background handler is told about the animation.
  if (cGUIBackgroundAnimationHandler* handler = mCollection->GetBackgroundAnimationHandler())
    handler->UpdateBackgroundAnimation(screen->mPlayBackgroundAnim);
}

void cJX3GUIScreenCollectionNavigator::NavForward(const Jy::PureString& name, std::uint32_t activation,
                                                  std::uint32_t deactivation) {
  cGUIScreen* screen = mCollection->GetScreenByName(name);
  if (screen == nullptr || screen == mCollection->mCurrent) return;
  if (cGUIScreen* current = mCollection->mCurrent) {
    // The previous current screen always joins the active list, even an Independent one that keeps
    // running here.
    mCollection->mActiveScreens.add(current);
    // An overlay goes at once; an Independent screen stays until the next
    // Independent one deactivates the stack beneath it.
    if (!current->mIndependent) current->Deactivate(deactivation);
  }
  mCollection->mCurrent = screen;
  screen->Activate(activation);
  mCollection->mStack.add(screen);
  mCollection->mHistory.add(screen);
  // Removed after Activate, in case the screen was still in the active list.
  mCollection->RemoveFromActiveList(screen);
  UpdateBackground(screen);
  auto& stack = mCollection->mStack;
  if (screen->mIndependent && stack.count >= 2) {
    // With stack [A, overlay B, Independent C], A and B are told to deactivate; screens already
    // inactive ignore the call.
    for (std::int32_t i = 0; i < stack.count - 1; ++i) stack[i]->Deactivate(deactivation);
  }
}

void cJX3GUIScreenCollectionNavigator::NavBack(std::uint32_t count, std::uint32_t activation,
                                               std::uint32_t deactivation) {
  auto& stack = mCollection->mStack;
  // Needs at least two screens and a count below their number; a count of 0 passes but ends at the
  // next check, since the top is still current.
  if (stack.count < 2 || static_cast<std::int64_t>(count) >= stack.count) return;
  stack.removeArray(static_cast<std::int32_t>(count));
  cGUIScreen* top = stack[stack.count - 1];
  if (top == mCollection->mCurrent) return;
  RetireCurrent(deactivation);
  mCollection->mCurrent = top;
  // A screen left visible beneath an overlay is not restarted.
  if (!top->IsActive()) top->Activate(activation);
  mCollection->RemoveFromActiveList(top);
  UpdateBackground(top);
}

void cJX3GUIScreenCollectionNavigator::NavBackPrevious(std::uint32_t activation, std::uint32_t deactivation) {
  const auto& history = mCollection->mHistory;
  if (history.count < 2) return;
  // The second newest history entry, which needs at least two forward moves recorded.
  cGUIScreen* previous = history[history.count - 2];
  // The stack unwinds to its entry point without parameters, then the previous screen is pushed
  // with the given ones.
  NavBack(static_cast<std::uint32_t>(mCollection->mStack.count - 1), 0, 0);
  NavForward(previous->GetName(), activation, deactivation);
}

void cJX3GUIScreenCollectionNavigator::NavBackToScreenInStack(const Jy::PureString&, std::uint32_t) {
  // The overlay navigator always treats this as fatal.
  JY_FATAL("NavBackToScreenInStack: the overlay screen navigator does not reactivate a kept stack");
}

}  // namespace GUI
