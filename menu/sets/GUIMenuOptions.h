#pragma once

#include <cstdint>

#include "gui/SQVM.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "menu/sets/GUIMenuSet.h"

class cGUIChooserBase;
class cGUISlider;
class cMenuButtonComponent;

// The option kinds a menu list lays out: command buttons, buttons whose
// caption, state and action come from functions of the screen, buttons
// driven by script snippets, choosers bound to an integer property of the
// screen and sliders bound to a float property.

// What every button kind shares: caption and tooltip keys copied into the
// widget, the press checks and the widget choice by caption style.
class cGUIMenuButtonBase : public cGUIMenuOption {
  RTI_DECLARE_CLASS_KIND(cGUIMenuButtonBase, tForwardingClassRTI<cGUIMenuButtonBase>)

 public:
  // "UpperCase": any widget; only widgets whose caption is not upper-cased;
  // any other value only widgets whose caption is.
  static constexpr std::int8_t kAnyCase = 2;
  static constexpr std::int8_t kNotUpperCase = 0;

  cGUIMenuButtonBase();

  void SetupOption(std::int32_t position, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface,
                   std::int32_t orientation) override;
  void Refresh(cGUIMenuInterface* menuInterface) override { (void)menuInterface; }
  bool CheckComponent(cBasicGUIComponent* widget) override;

  // The press checks of a confirm (event 0): false when "OnlineCheck" or
  // "TableCheck" refuses it, and then nothing else of the press runs.
  bool PassesPressChecks(cGUIMenuInterface* menuInterface);
  cMenuButtonComponent* GetButton() const { return mButton; }

  bool mOnlineCheck = false;
  bool mTableCheck = false;
  std::int8_t mUpperCase = kAnyCase;

 protected:
  // Records the widget and its id.
  void Bind(cBasicGUIComponent* widget);

  cMenuButtonComponent* mButton = nullptr;
};

// A button whose press runs one command of the interface, then its
// handlers. The command is checked when the file is read.
class cGUIMenuButton : public cGUIMenuButtonBase {
  RTI_DECLARE_CLASS_KIND(cGUIMenuButton, tForwardingClassRTI<cGUIMenuButton>)

 public:
  enum eCommand : std::int8_t {
    kNavToScreen = 0,
    kNavBack = 1,
    kStartGame = 3,
    kNothing = 4,
    kOpenEula = 5,
    kOpenPrivacyPolicy = 6,
    kOpenCodeOfConduct = 7,
    kManagePersonalData = 9,
  };
  static bool IsCommand(std::int32_t command);

  void OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) override;

  std::int8_t mCommand = kNavToScreen;
  std::int8_t mParam = 0;
  Jy::EmbeddedString<kTextCapacity> mTargetScreen;
};

// A button whose caption, disabled state, visibility and press are named
// functions of the Target object; the "OnSelected" text is also the
// button's identifier passed to the three others.
class cComplexGUIMenuButton : public cGUIMenuButtonBase {
  RTI_DECLARE_CLASS_KIND(cComplexGUIMenuButton, tForwardingClassRTI<cComplexGUIMenuButton>)

 public:
  void SetupOption(std::int32_t position, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface,
                   std::int32_t orientation) override;
  void Refresh(cGUIMenuInterface* menuInterface) override;
  void OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) override;
  bool IsActive(cGUIMenuInterface* menuInterface) override;

  Jy::EmbeddedString<kTextCapacity> mTarget;
  Jy::EmbeddedString<kTextCapacity> mOnSelected;
  Jy::EmbeddedString<kTextCapacity> mGetCaptionText;
  Jy::EmbeddedString<kTextCapacity> mIsDisabled;
  Jy::EmbeddedString<kTextCapacity> mIsActive;
  std::int32_t mParam = 0;

 private:
  cObjectPtr Target(cGUIMenuInterface* menuInterface);
  bool mTargetReported = false;
  bool mFunctionReported = false;
};

// A button driven by four script snippets, each run with the option's own
// script object as "this": scripts reach "Interface" (the Target object),
// "Button" (the bound widget) and the other properties.
class cScriptedGUIMenuButton : public cGUIMenuButtonBase {
  RTI_DECLARE_CLASS_KIND(cScriptedGUIMenuButton, tForwardingClassRTI<cScriptedGUIMenuButton>)

 public:
  void SetupOption(std::int32_t position, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface,
                   std::int32_t orientation) override;
  void Refresh(cGUIMenuInterface* menuInterface) override;
  void OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) override;
  bool CheckComponent(cBasicGUIComponent* widget) override;
  bool IsActive(cGUIMenuInterface* menuInterface) override;
  void SetInterface(cGUIMenuInterface* menuInterface) override;

  // Each compiles when set (on whichever thread reads the config, under the
  // VM lock); a failed compile leaves no snippet, which is then skipped.
  void SetOnSelected(const Jy::PureString& text) { mOnSelected.Create(text); }
  void SetOnRefresh(const Jy::PureString& text) { mOnRefresh.Create(text); }
  void SetIsActive(const Jy::PureString& text) { mIsActive.Create(text); }
  void SetCheckComponent(const Jy::PureString& text) { mCheckComponent.Create(text); }
  // Snippets are not read back.
  Jy::PureString GetNoText() const { return Jy::PureString(); }
  void SetInterfaceObject(cObjectPtr object) { mInterface = object; }
  cObjectPtr GetInterfaceObject() const { return mInterface; }
  void SetButtonObject(cObjectPtr object);
  cObjectPtr GetButtonObject() const;

  Jy::EmbeddedString<kTextCapacity> mTarget;

 private:
  const cSQRef& Self();

  cSQScript mOnSelected;
  cSQScript mOnRefresh;
  cSQScript mIsActive;
  cSQScript mCheckComponent;
  cObjectPtr mInterface;
  cSQRef mSelf;
  bool mTargetReported = false;
};

// A chooser bound to an int property of the Target object: it shows the
// entry whose data is the property's value and writes the data of the
// entry chosen.
class cGUIMenuChooser : public cGUIMenuOption {
  RTI_DECLARE_CLASS_KIND(cGUIMenuChooser, tForwardingClassRTI<cGUIMenuChooser>)

 public:
  static constexpr std::int32_t kKeyCapacity = 32;
  struct sOption {
    // A string-table key; empty for a numeric entry.
    Jy::EmbeddedString<kKeyCapacity> key;
    std::int32_t data = 0;
  };

  cGUIMenuChooser();

  void SetupOption(std::int32_t position, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface,
                   std::int32_t orientation) override;
  void Refresh(cGUIMenuInterface* menuInterface) override;
  void OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) override;
  // "Options", "OptionsP", "OptionsPattern" and "NumericOptions", in the
  // order the file gives them, each appending.
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) override;

  // The entries a widget gets for the orientation.
  const Jy::DynamicArray<sOption>& EntriesFor(cGUIMenuInterface* menuInterface, std::int32_t orientation);
  const Jy::DynamicArray<sOption>& GetLandscape() const { return mLandscape; }
  const Jy::DynamicArray<sOption>& GetPortrait() const { return mPortrait; }
  cGUIChooserBase* GetChooser() const { return mChooser; }

  Jy::EmbeddedString<kTextCapacity> mTarget;
  Jy::EmbeddedString<kTextCapacity> mProperty;
  Jy::EmbeddedString<kTextCapacity> mIsDisabled;
  Jy::EmbeddedString<kTextCapacity> mStepCallback;
  Jy::EmbeddedString<kTextCapacity> mPModeChanger;

 private:
  cObjectPtr Target(cGUIMenuInterface* menuInterface);
  bool AppendEntry(Jy::DynamicArray<sOption>& list, const Jy::PureString& key, std::int32_t data,
                   cConfigSerializer* serializer, const Jy::PureString& entry);

  Jy::DynamicArray<sOption> mLandscape;
  Jy::DynamicArray<sOption> mPortrait;
  cGUIChooserBase* mChooser = nullptr;
  bool mTargetReported = false;
  bool mFunctionReported = false;
};

// A slider bound to a float property of the Target object; it writes the
// value while moved (5) and when set (4).
class cGUIMenuSlider : public cGUIMenuOption {
  RTI_DECLARE_CLASS_KIND(cGUIMenuSlider, tForwardingClassRTI<cGUIMenuSlider>)

 public:
  // Touches in the first or last 7 % of the slide set 0 or 1.
  static constexpr float kEndMargin = 0.07f;

  cGUIMenuSlider();

  void SetupOption(std::int32_t position, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface,
                   std::int32_t orientation) override;
  void Refresh(cGUIMenuInterface* menuInterface) override;
  void OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) override;

  cGUISlider* GetSlider() const { return mSlider; }

  Jy::EmbeddedString<kTextCapacity> mTarget;
  Jy::EmbeddedString<kTextCapacity> mProperty;
  Jy::EmbeddedString<kTextCapacity> mIsDisabled;

 private:
  cObjectPtr Target(cGUIMenuInterface* menuInterface);

  cGUISlider* mSlider = nullptr;
  bool mTargetReported = false;
  bool mFunctionReported = false;
};

// Links the menu sets' classes into a program that names them only in data.
void EnsureMenuSetClassesLinked();
