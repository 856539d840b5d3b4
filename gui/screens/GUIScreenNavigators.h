#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"

namespace GUI {

class cGUIScreen;
class cGUIScreenCollection;

// Decides every change of a collection's current screen: which screen
// becomes current, which are deactivated or stay visible beneath it, and
// how the stack grows and shrinks. The activation parameter goes to the
// screen that becomes current, the deactivation parameter to the one that
// stops being current.
class cGUIScreenCollectionNavigationInterface : public Jy::VSharedObject {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUIScreenCollectionNavigationInterface)

 public:
  virtual void NavForward(const Jy::PureString& name, std::uint32_t activation,
                          std::uint32_t deactivation) = 0;
  virtual void NavBack(std::uint32_t count, std::uint32_t activation, std::uint32_t deactivation) = 0;
  virtual void NavBackPrevious(std::uint32_t activation, std::uint32_t deactivation) = 0;
  // The next four are the same for both navigators. Back to the lowest
  // stack place of the name (nothing for the current screen's name); the
  // parameters are not passed on.
  virtual void NavBackTo(const Jy::PureString& name, std::uint32_t activation, std::uint32_t deactivation);
  virtual void NavBackToEntryPoint(std::uint32_t activation, std::uint32_t deactivation);
  // The entry screen alone on the stack; activated unless the GUI is
  // turning, when its layer activates it later.
  virtual void NavToEntryPoint(const Jy::PureString& name, std::uint32_t activation,
                               std::uint32_t deactivation);
  virtual void NavForwardFromEntryPoint(const Jy::PureString& entry, const Jy::PureString& name,
                                        std::uint32_t activation, std::uint32_t deactivation);
  virtual void NavBackToScreenInStack(const Jy::PureString& name, std::uint32_t activation) = 0;

  // Set by whoever installs the navigator.
  cGUIScreenCollection* mCollection = nullptr;

 protected:
  // The current screen is deactivated and, while still active, kept among
  // the other active screens.
  void RetireCurrent(std::uint32_t deactivation);
  // Out of the other active screens, current, activated.
  void MakeCurrent(cGUIScreen* screen, std::uint32_t activation);
  // The lowest stack position holding the name, or -1.
  std::int32_t LowestInStack(const Jy::PureString& name) const;
  // Shared by both navigators.
  void BackTo(const Jy::PureString& name);
  void BackToEntryPoint();
  // The entry screen alone on the stack; activated unless the GUI is
  // turning, when its layer activates it later.
  void ToEntryPoint(const Jy::PureString& name, std::uint32_t activation, std::uint32_t deactivation);
  void ForwardFromEntryPoint(const Jy::PureString& entry, const Jy::PureString& name,
                             std::uint32_t activation, std::uint32_t deactivation);
  // The named screen of the collection; a missing one is the fatal stop
  // naming the call.
  cGUIScreen* Required(const Jy::PureString& name, const char* call) const;
};

// Every collection's own navigator: a plain stack of screens.
class cDefaultGUIScreenCollectionNavigator : public cGUIScreenCollectionNavigationInterface {
  RTI_DECLARE_CLASS(cDefaultGUIScreenCollectionNavigator)

 public:
  void NavForward(const Jy::PureString& name, std::uint32_t activation, std::uint32_t deactivation) override;
  void NavBack(std::uint32_t count, std::uint32_t activation, std::uint32_t deactivation) override;
  // Not offered here: the fatal stop.
  void NavBackPrevious(std::uint32_t activation, std::uint32_t deactivation) override;
  void NavBackToScreenInStack(const Jy::PureString& name, std::uint32_t activation) override;
};

// The game menus' navigator: overlay screens (not Independent) leave the
// screen beneath active and drawn; a history serves "back to previous";
// the menu background animation follows the current screen.
class cJX3GUIScreenCollectionNavigator : public cGUIScreenCollectionNavigationInterface {
  RTI_DECLARE_CLASS(cJX3GUIScreenCollectionNavigator)

 public:
  void NavForward(const Jy::PureString& name, std::uint32_t activation, std::uint32_t deactivation) override;
  void NavBack(std::uint32_t count, std::uint32_t activation, std::uint32_t deactivation) override;
  void NavBackPrevious(std::uint32_t activation, std::uint32_t deactivation) override;
  // Not offered here: the fatal stop.
  void NavBackToScreenInStack(const Jy::PureString& name, std::uint32_t activation) override;

 private:
  void UpdateBackground(const cGUIScreen* screen) const;
};

}  // namespace GUI
