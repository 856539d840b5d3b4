#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/SQVM.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

class cBasicGUIComponent;
class cGUIMenuOption;

namespace GUI {
class cGUIScreenHandler;
}

// Menus as data: a screen's config describes its menu lists; each list is
// an ordered set of options (buttons, choosers, sliders) laid out on the
// widgets the screen made from its movie, and each option may call named
// functions of the screen when its widget reports an event.
//
//   MenuSet = {
//     Class = cGUIMenuSet  FirstDummy = 1  DummyNum = 5  DummyNumP = 7
//     AlignCenter = 1  DummyNameFormat = "Dummy%n"
//     Menu = [ { Class = cGUIMenuList  Options = [
//       { Class = cGUIMenuButton  Caption = "PLAY"  Command = 3 }
//       { Class = cGUIMenuButton  Caption = "QUIT"  Command = 4
//         EventHandlers = [ { Class = cSimpleFunctionMenuEventHandler
//                             Event = 0  Target = cMenuScreen  Function = "Quit" } ] } ] } ]
//   }
//
// Main thread only.

// How options reach their screen. A screen gives its set an object of a
// class derived from this one whose RTI interface leads to the screen, so
// that an option naming the screen's class as its Target reaches the
// screen's script functions and properties.
class cGUIMenuInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUIMenuInterface)

 public:
  cGUIMenuInterface() = default;
  virtual ~cGUIMenuInterface() = default;
  cGUIMenuInterface(const cGUIMenuInterface&) = delete;
  cGUIMenuInterface& operator=(const cGUIMenuInterface&) = delete;

  // The widget focused when the screen gets the focus.
  virtual void SetDefaultFocused(cBasicGUIComponent* component) = 0;
  // Asked before a button with "OnlineCheck" acts; false drops the press.
  virtual bool CheckOnline(cGUIMenuOption* option) = 0;
  // Asked before a button with "TableCheck" acts; false drops the press.
  virtual bool CheckTable() = 0;
  virtual void NavToScreen(const Jy::PureString& name, std::int32_t param) = 0;
  virtual void NavBack(std::int32_t param) = 0;
  virtual void StartGame(std::int32_t param) = 0;
  virtual void OpenEula() = 0;
  virtual void OpenPrivacyPolicy() = 0;
  virtual void OpenCodeOfConduct() = 0;
  virtual void ManagePersonalData() = 0;
  // A custom interface made by class name is handed its screen here; false
  // when it cannot serve a screen of that kind.
  virtual bool BindScreen(GUI::cGUIScreenHandler* screen) {
    (void)screen;
    return false;
  }

  // The object an option, list or handler with this Target class acts on:
  // the interface itself when its class is one, else what its RTI
  // interface for that class gives (normally the screen). Empty without an
  // interface or a class.
  cObjectPtr TargetOf(const cClassRTIBase* target);
};

// The object of a Target class named by an option, list or handler,
// through the interface. A name that names no class, or a class the
// interface leads to nothing of, gives the empty object; the first such
// failure of each holder is logged (`reported` remembers it).
cObjectPtr MenuTargetOf(cGUIMenuInterface* menuInterface, const Jy::PureString& target, bool& reported);

// Logs once per holder that a name names nothing.
void MenuSetReportMissing(bool& reported, const char* what, const Jy::PureString& name);

// The widget event codes a menu set passes on.
enum eMenuWidgetEvent : std::int32_t {
  kMenuEventPressed = 0,
  kMenuEventFocused = 1,
  kMenuEventValueSet = 4,
  kMenuEventValueMoving = 5,
};

// ---------------------------------------------------------------- event handlers

class cGUIMenuOptionEventHandler {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUIMenuOptionEventHandler)

 public:
  cGUIMenuOptionEventHandler() = default;
  virtual ~cGUIMenuOptionEventHandler() = default;
  cGUIMenuOptionEventHandler(const cGUIMenuOptionEventHandler&) = delete;
  cGUIMenuOptionEventHandler& operator=(const cGUIMenuOptionEventHandler&) = delete;

  virtual void Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) = 0;
  // Every config entry that names no property; ignored here.
  virtual void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
    (void)node;
    (void)serializer;
  }
  // The widget event this handler answers; -1 answers none.
  virtual std::int32_t GetEvent() const { return -1; }
};

// A handler that calls one named function of its Target object; the kinds
// below differ only in the argument they pass.
class cGUIFunctionMenuOptionEventHandler : public cGUIMenuOptionEventHandler {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIFunctionMenuOptionEventHandler)

 public:
  std::int32_t GetEvent() const override { return mEvent; }

  std::int32_t mEvent = -1;
  Jy::EmbeddedString<64> mTarget;
  Jy::EmbeddedString<64> mFunction;

 protected:
  // The target object; empty (logged once) when there is none.
  cObjectPtr Target(cGUIMenuInterface* menuInterface);
  // Logs once that the function is missing or has another signature.
  void ReportFunction();

  bool mTargetReported = false;
  bool mFunctionReported = false;
};

// Passes the option's bound widget id.
class cSimpleFunctionMenuEventHandler : public cGUIFunctionMenuOptionEventHandler {
  RTI_DECLARE_CLASS_KIND(cSimpleFunctionMenuEventHandler,
                         tForwardingClassRTI<cSimpleFunctionMenuEventHandler>)

 public:
  void Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) override;
};

// Passes the data of the chooser widget's selected entry; chooser options
// only.
class cSimpleChooserMenuEventHandler : public cGUIFunctionMenuOptionEventHandler {
  RTI_DECLARE_CLASS_KIND(cSimpleChooserMenuEventHandler, tForwardingClassRTI<cSimpleChooserMenuEventHandler>)

 public:
  void Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) override;
};

// Passes the slider widget's value (0 to 1); slider options only.
class cSimpleSliderMenuEventHandler : public cGUIFunctionMenuOptionEventHandler {
  RTI_DECLARE_CLASS_KIND(cSimpleSliderMenuEventHandler, tForwardingClassRTI<cSimpleSliderMenuEventHandler>)

 public:
  void Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) override;
};

// Passes its parameter object, built from its "Param" group and owned.
class cParamOwnerMenuEventHandler : public cGUIFunctionMenuOptionEventHandler {
  RTI_DECLARE_CLASS_KIND(cParamOwnerMenuEventHandler, tForwardingClassRTI<cParamOwnerMenuEventHandler>)

 public:
  cParamOwnerMenuEventHandler() = default;
  ~cParamOwnerMenuEventHandler() override;

  void Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) override;
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  cObjectPtr GetParam() const { return mParam; }

 private:
  cObjectPtr mParam;
};

// ---------------------------------------------------------------- options

// One entry of a menu list. Laid out, it is bound to one widget of the
// screen's pool, fills it in and turns its events into actions.
class cGUIMenuOption {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUIMenuOption)

 public:
  static constexpr std::int32_t kTextCapacity = 64;
  // A Delay not above this means: the laid-out position x kStagger.
  static constexpr float kAutoDelayLimit = -0.5f;
  static constexpr float kStagger = 0.05f;

  cGUIMenuOption() = default;
  // Destroys its event handlers.
  virtual ~cGUIMenuOption();
  cGUIMenuOption(const cGUIMenuOption&) = delete;
  cGUIMenuOption& operator=(const cGUIMenuOption&) = delete;

  // Binds and fills in the widget; the set activates it afterwards.
  virtual void SetupOption(std::int32_t position, cBasicGUIComponent* widget,
                           cGUIMenuInterface* menuInterface, std::int32_t orientation) = 0;
  // Reads the option's state into its widget again.
  virtual void Refresh(cGUIMenuInterface* menuInterface) = 0;
  // Runs the handlers of that event, in array order.
  virtual void OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event);
  virtual void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
    (void)node;
    (void)serializer;
  }
  // Whether the widget can carry the option: an instance of the Component
  // class (none accepts nothing).
  virtual bool CheckComponent(cBasicGUIComponent* widget);
  // Whether the option is shown at this activation.
  virtual bool IsActive(cGUIMenuInterface* menuInterface) {
    (void)menuInterface;
    return true;
  }
  virtual void Reset() { mWidgetId = -1; }
  virtual void SetInterface(cGUIMenuInterface* menuInterface) { (void)menuInterface; }

  // The widget's appear delay at a laid-out position.
  float DelayAt(std::int32_t position) const;
  void RunEventHandlers(cGUIMenuInterface* menuInterface, std::int32_t event);

  std::int8_t GetWidgetId() const { return mWidgetId; }
  // The dummy the option was last laid on; -1 before.
  std::int32_t GetDummy() const { return mDummy; }
  void SetDummy(std::int32_t dummy) { mDummy = dummy; }

  float mDelay = -1.0f;
  std::int8_t mSize = 2;
  // Set by the option kind; a name of no class accepts no widget.
  Jy::EmbeddedString<kTextCapacity> mComponent;
  Jy::EmbeddedString<kTextCapacity> mCaption;
  Jy::EmbeddedString<kTextCapacity> mTooltip;
  Jy::DynamicArray<cGUIMenuOptionEventHandler*> mEventHandlers;

 protected:
  std::int8_t mWidgetId = -1;
  std::int32_t mDummy = -1;
};

// ---------------------------------------------------------------- lists

class cGUIMenuList {
  RTI_DECLARE_ROOT_CLASS(cGUIMenuList)

 public:
  // The most options a list shows at once.
  static constexpr std::int32_t kMaxShown = 32;

  cGUIMenuList() = default;
  // Destroys its options.
  virtual ~cGUIMenuList();
  cGUIMenuList(const cGUIMenuList&) = delete;
  cGUIMenuList& operator=(const cGUIMenuList&) = delete;

  virtual void PreActivate(cGUIMenuInterface* menuInterface) { (void)menuInterface; }

  std::uint8_t mDefaultSelected = 0;
  bool mOverflowAllowed = false;
  Jy::DynamicArray<cGUIMenuOption*> mOptions;
};

// A list that runs a script each time it is activated, with the list's own
// script object as "this": the script sees and changes "DefaultSelected",
// "OverflowAllowed", "Options" and "Interface" (the Target object).
class cGUIScriptedMenuList : public cGUIMenuList {
  RTI_DECLARE_CLASS(cGUIScriptedMenuList)

 public:
  cGUIScriptedMenuList() = default;

  void PreActivate(cGUIMenuInterface* menuInterface) override;

  // Compiled when set; a failed compile leaves no script.
  void SetOnPreActivate(const Jy::PureString& text);
  Jy::PureString GetOnPreActivate() const { return Jy::PureString(); }
  void SetInterface(cObjectPtr object);
  cObjectPtr GetInterface() const { return mInterface; }
  bool HasOnPreActivate() const { return mOnPreActivate.IsCompiled(); }

  Jy::EmbeddedString<64> mTarget;

 private:
  const cSQRef& Self();

  bool mTargetReported = false;
  cSQScript mOnPreActivate;
  cObjectPtr mInterface;
  cSQRef mSelf;
};

// ---------------------------------------------------------------- the set

class cGUIMenuSet {
  RTI_DECLARE_ROOT_CLASS(cGUIMenuSet)

 public:
  static constexpr std::int32_t kDummyNameCapacity = 32;

  cGUIMenuSet() = default;
  // Destroys its lists (each option and handler once, even when two lists
  // share one by reference).
  virtual ~cGUIMenuSet();
  cGUIMenuSet(const cGUIMenuSet&) = delete;
  cGUIMenuSet& operator=(const cGUIMenuSet&) = delete;

  // Lays list `index` out on the pool for the orientation (0 and 2
  // landscape, 1 and 3 portrait). An index outside the lists navigates
  // back instead.
  void ActivateMenu(std::int32_t index, std::int32_t orientation,
                    const Jy::DynamicArray<cBasicGUIComponent*>& pool);
  // The laid-out options of the active list read their state again.
  void Refresh();
  // A widget's event, passed to the laid-out option bound to it.
  void OnEvent(std::int32_t widgetId, std::int32_t event);

  void SetMenuInterface(cGUIMenuInterface* menuInterface) { mInterface = menuInterface; }
  cGUIMenuInterface* GetMenuInterface() const { return mInterface; }
  std::int32_t GetActiveIndex() const { return mActive; }
  cGUIMenuList* GetActiveList() const;
  // The dummy's name for a number: DummyNameFormat with the number as two
  // digits at least.
  Jy::EmbeddedString<kDummyNameCapacity> DummyName(std::int32_t number) const;

  std::int8_t mFirstDummy = 0;
  std::int8_t mDummyNum = 0;
  std::int8_t mDummyNumP = 0;
  bool mAlignCenter = false;
  Jy::EmbeddedString<kDummyNameCapacity> mDummyNameFormat;
  Jy::DynamicArray<cGUIMenuList*> mMenu;

 private:
  std::int32_t mActive = -1;
  cGUIMenuInterface* mInterface = nullptr;
};
