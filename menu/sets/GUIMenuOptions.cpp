/*
 * Implements the option types that a menu set reads from config and binds to widgets. They are:
 * plain command buttons, complex buttons that call named native functions on a target object,
 * buttons driven by compiled scripts, and choosers and sliders tied to an int or float property of
 * a target. Each option's RTI record lists its config keys. SetupOption binds the widget and
 * records its id (-1 without one), applies caption, tooltip and animation delay, then calls
 * Refresh, which pulls the current state from the target. OnEvent pushes presses or value changes
 * to the target and then runs the option's event handlers. The one exception is a button press
 * refused by the press checks, which returns before any handler runs. A missing target function or
 * property is reported through MenuSetReportMissing with a per-option flag, and the option then
 * carries on without it.
 */
#include "menu/sets/GUIMenuOptions.h"

#include <limits>

#include "gui/ConfigSerializer.h"
#include "gui/GUILog.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/base/Fatal.h"
#include "menu/sets/MenuSetText.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "menu/widgets/Slider.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"

namespace {

// The value of an int or float property of the target; false when the
// target has no such property of that type.
template <class V>
bool ReadProperty(cObjectPtr target, const Jy::PureString& name, V& out) {
  tRTIPropertyBase<V>* property = AsRTIValueProperty<V>(target.GetProperty(name));
  if (property == nullptr) return false;
  out = property->GetProperty(target);
  return true;
}

template <class V>
bool WriteProperty(cObjectPtr target, const Jy::PureString& name, V value) {
  tRTIPropertyBase<V>* property = AsRTIValueProperty<V>(target.GetProperty(name));
  if (property == nullptr) return false;
  property->SetProperty(target, value);
  return true;
}

// Whether the named function of the target answers true for the text;
// false (and `missing` set) when it does not exist with that signature.
bool AskTarget(cObjectPtr target, const Jy::PureString& function, const Jy::PureString& text, bool& missing) {
  missing = false;
  auto call = RTINativeFunction<bool(const Jy::PureString&)>::Find(target, function);
  if (call.object == nullptr) {
    missing = true;
    return false;
  }
  return call(text);
}

// "IsDisabled" of a chooser or slider: the function's answer for the
// property text; enabled without a function or a target.
template <class W>
void ApplyDisabled(W* widget, cObjectPtr target, const Jy::PureString& function,
                   const Jy::PureString& property, bool& reported) {
  bool disabled = false;
  // The function is asked only when it is named and the target exists. Without either, the widget
  // is enabled again, which also undoes an earlier Disable.
  if (function.length > 0 && target.mObject != nullptr) {
    bool missing = false;
    disabled = AskTarget(target, function, property, missing);
    if (missing) MenuSetReportMissing(reported, "IsDisabled", function);
  }
  if (disabled) {
    widget->Disable();
  } else {
    widget->Enable();
  }
}

}  // namespace

// ---------------------------------------------------------------- button base

RTI_DEFINE_CLASS_KIND(cGUIMenuButtonBase, tForwardingClassRTI<cGUIMenuButtonBase>)
void cGUIMenuButtonBase::InitClass(cClassRTIBase* rti, cGUIMenuButtonBase*) {
  RTI_ADD_PARENT(rti, cGUIMenuOption);
  RTI_ADD_PROPERTY(rti, cGUIMenuButtonBase, "OnlineCheck", mOnlineCheck);
  RTI_ADD_PROPERTY(rti, cGUIMenuButtonBase, "TableCheck", mTableCheck);
  RTI_ADD_PROPERTY(rti, cGUIMenuButtonBase, "UpperCase", mUpperCase);
}

cGUIMenuButtonBase::cGUIMenuButtonBase() { mComponent.set(Jy::PureString("cMenuButtonComponent")); }

void cGUIMenuButtonBase::Bind(cBasicGUIComponent* widget) {
  mButton = dynamic_cast<cMenuButtonComponent*>(widget);
  // The id is narrowed to 8 bits; no widget gives -1.
  mWidgetId = static_cast<std::int8_t>(widget != nullptr ? widget->GetId() : -1);
}

void cGUIMenuButtonBase::SetupOption(std::int32_t position, cBasicGUIComponent* widget,
                                     cGUIMenuInterface* menuInterface, std::int32_t) {
  Bind(widget);
  // A widget of another type leaves mButton null. Caption, tooltip and delay are then skipped, but
  // Refresh still runs.
  if (mButton != nullptr) {
    mButton->SetCaption(mCaption.view());
    mButton->SetTooltipKey(mTooltip.view());
    mButton->SetAnimDelay(DelayAt(position));
  }
  Refresh(menuInterface);
}

bool cGUIMenuButtonBase::CheckComponent(cBasicGUIComponent* widget) {
  if (!cGUIMenuOption::CheckComponent(widget)) return false;
  // kAnyCase accepts every widget the base accepts. kNotUpperCase accepts only buttons whose
  // caption text node is not upper-cased. Any other value demands an upper-cased caption node. A
  // widget with no button or no text caption counts as not upper-cased.
  if (mUpperCase == kAnyCase) return true;
  const auto* button = dynamic_cast<cMenuButtonComponent*>(widget);
  const auto* caption =
      button != nullptr ? dynamic_cast<const cGUIJYTextNode*>(button->GetCaptionNode().GetNode()) : nullptr;
  const bool upper = caption != nullptr && caption->mUpperCase;
  return mUpperCase == kNotUpperCase ? !upper : upper;
}

bool cGUIMenuButtonBase::PassesPressChecks(cGUIMenuInterface* menuInterface) {
  // Without an interface neither check can be made, so the press passes only when neither is asked
  // for.
  if (menuInterface == nullptr) return !mOnlineCheck && !mTableCheck;
  // The online check runs first; when it fails, the table check is never made.
  if (mOnlineCheck && !menuInterface->CheckOnline(this)) return false;
  if (mTableCheck && !menuInterface->CheckTable()) return false;
  return true;
}

// ---------------------------------------------------------------- command button

namespace {

// "Command" checked as the file is read: a value outside the command table
// is a data error naming the file, the option and the key.
class cMenuCommandProperty final : public cRTIProperty {
 public:
  cMenuCommandProperty() : cRTIProperty(Jy::PureString("Command"), 0) {}

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override {
    // A missing object or a non-text value is refused quietly; only text that is not a listed
    // command raises the data error.
    if (object.mObject == nullptr) return false;
    bool isText = false;
    const Jy::PureString text = RTIConfigText(node, serializer, isText);
    if (!isText) return false;
    if (!text.isS32() || !cGUIMenuButton::IsCommand(text.asS32())) {
      RTIDataError(serializer, node.name, "not a menu command (0, 1, 3 to 7 or 9)");
      return false;
    }
    static_cast<cGUIMenuButton*>(object.mObject)->mCommand = static_cast<std::int8_t>(text.asS32());
    return true;
  }
  SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    return ::PushToSQStack(vm, static_cast<int>(static_cast<cGUIMenuButton*>(object.mObject)->mCommand));
  }
  SQInteger PopFromSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    const std::int32_t command = PopIntFromSQStack(vm, 3);
    // Script writes go through the same IsCommand table as config values. A refused value leaves
    // mCommand as it was and raises a script error.
    if (!cGUIMenuButton::IsCommand(command)) return SQScriptError(vm, "not a menu command");
    static_cast<cGUIMenuButton*>(object.mObject)->mCommand = static_cast<std::int8_t>(command);
    return 0;
  }
};

}  // namespace

RTI_DEFINE_CLASS_KIND(cGUIMenuButton, tForwardingClassRTI<cGUIMenuButton>)
void cGUIMenuButton::InitClass(cClassRTIBase* rti, cGUIMenuButton*) {
  RTI_ADD_PARENT(rti, cGUIMenuButtonBase);
  rti->AddProperty(new cMenuCommandProperty(), false);
  RTI_ADD_PROPERTY(rti, cGUIMenuButton, "Param", mParam);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuButton, "TargetScreen", mTargetScreen);
}

// The one list of accepted commands, shared by the config reader and the script setter of
// "Command".
bool cGUIMenuButton::IsCommand(std::int32_t command) {
  switch (command) {
    case kNavToScreen:
    case kNavBack:
    case kStartGame:
    case kNothing:
    case kOpenEula:
    case kOpenPrivacyPolicy:
    case kOpenCodeOfConduct:
    case kManagePersonalData:
      return true;
    default:
      return false;
  }
}

void cGUIMenuButton::OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) {
  if (event == kMenuEventPressed) {
    // A refused press returns here, before RunEventHandlers, so the option's handlers do not see
    // it either.
    if (!PassesPressChecks(menuInterface)) return;
    // With no interface, a press that passed the checks reaches no command, but the handlers below
    // still run.
    if (menuInterface != nullptr) {
      switch (mCommand) {
        case kNavToScreen:
          menuInterface->NavToScreen(mTargetScreen.view(), mParam);
          break;
        case kNavBack:
          menuInterface->NavBack(mParam);
          break;
        case kStartGame:
          menuInterface->StartGame(mParam);
          break;
        case kNothing:
          break;
        case kOpenEula:
          menuInterface->OpenEula();
          break;
        case kOpenPrivacyPolicy:
          menuInterface->OpenPrivacyPolicy();
          break;
        case kOpenCodeOfConduct:
          menuInterface->OpenCodeOfConduct();
          break;
        case kManagePersonalData:
          menuInterface->ManagePersonalData();
          break;
        default:
          // The file's values are checked as it is read; the program's own
          // code wrote this one.
          JY_FATAL("menu button: unknown command");
      }
    }
  }
  RunEventHandlers(menuInterface, event);
}

// ---------------------------------------------------------------- complex button

RTI_DEFINE_CLASS_KIND(cComplexGUIMenuButton, tForwardingClassRTI<cComplexGUIMenuButton>)
void cComplexGUIMenuButton::InitClass(cClassRTIBase* rti, cComplexGUIMenuButton*) {
  RTI_ADD_PARENT(rti, cGUIMenuButtonBase);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cComplexGUIMenuButton, "Target", mTarget);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cComplexGUIMenuButton, "OnSelected", mOnSelected);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cComplexGUIMenuButton, "GetCaptionText", mGetCaptionText);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cComplexGUIMenuButton, "IsDisabled", mIsDisabled);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cComplexGUIMenuButton, "IsActive", mIsActive);
  RTI_ADD_PROPERTY(rti, cComplexGUIMenuButton, "Param", mParam);
}

// The target is looked up again on every call, so a screen that changes what the name resolves to
// is followed.
cObjectPtr cComplexGUIMenuButton::Target(cGUIMenuInterface* menuInterface) {
  return MenuTargetOf(menuInterface, mTarget.view(), mTargetReported);
}

void cComplexGUIMenuButton::SetupOption(std::int32_t position, cBasicGUIComponent* widget,
                                        cGUIMenuInterface* menuInterface, std::int32_t) {
  Bind(widget);
  // Unlike the plain button, no caption is set here: Refresh sets it from mCaption or from
  // GetCaptionText. The button is also activated.
  if (mButton != nullptr) {
    mButton->SetAnimDelay(DelayAt(position));
    mButton->Activate();
  }
  Refresh(menuInterface);
}

void cComplexGUIMenuButton::Refresh(cGUIMenuInterface* menuInterface) {
  if (mButton == nullptr) return;
  // The target is resolved only when one of the two functions needs it. A button that names
  // neither never looks it up, and its caption key is simply reapplied.
  const cObjectPtr target = mIsDisabled.view().length > 0 || mGetCaptionText.view().length > 0
                                ? Target(menuInterface)
                                : cObjectPtr();
  bool disabled = false;
  if (mIsDisabled.view().length > 0 && target.mObject != nullptr) {
    bool missing = false;
    // The IsDisabled function is given the OnSelected name as its text argument. GetCaptionText
    // below gets the same argument.
    disabled = AskTarget(target, mIsDisabled.view(), mOnSelected.view(), missing);
    if (missing) MenuSetReportMissing(mFunctionReported, "IsDisabled", mIsDisabled.view());
  }
  if (disabled) {
    mButton->Disable();
  } else {
    mButton->Enable();
  }
  if (mGetCaptionText.view().length == 0) {
    mButton->SetCaption(mCaption.view());
    return;
  }
  auto caption = RTINativeFunction<Jy::Ucs2(const Jy::PureString&)>::Find(target, mGetCaptionText.view());
  // With the function not found, the caption keeps whatever it showed before. The miss is reported
  // only when a target exists, so a missing target is not reported a second time here.
  if (caption.object == nullptr) {
    if (target.mObject != nullptr)
      MenuSetReportMissing(mFunctionReported, "GetCaptionText", mGetCaptionText.view());
    return;
  }
  const Jy::Ucs2 text = caption(mOnSelected.view());
  mButton->SetCaption(Jy::PureUcs2(text.data, text.length), true);
}

bool cComplexGUIMenuButton::IsActive(cGUIMenuInterface* menuInterface) {
  // Only a function that is found and answers false makes the button inactive. No name, no target,
  // or a missing function all count as active.
  if (mIsActive.view().length == 0) return true;
  const cObjectPtr target = Target(menuInterface);
  if (target.mObject == nullptr) return true;
  bool missing = false;
  const bool active = AskTarget(target, mIsActive.view(), mOnSelected.view(), missing);
  if (missing) {
    MenuSetReportMissing(mFunctionReported, "IsActive", mIsActive.view());
    return true;
  }
  return active;
}

void cComplexGUIMenuButton::OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) {
  if (event == kMenuEventPressed) {
    if (!PassesPressChecks(menuInterface)) return;
    // A missing target skips the call silently; a target without a matching void(int) function is
    // reported.
    if (mOnSelected.view().length > 0) {
      const cObjectPtr target = Target(menuInterface);
      if (target.mObject != nullptr) {
        auto call = RTINativeFunction<void(int)>::Find(target, mOnSelected.view());
        if (call.object != nullptr) {
          call(mParam);
        } else {
          MenuSetReportMissing(mFunctionReported, "OnSelected", mOnSelected.view());
        }
      }
    }
  }
  RunEventHandlers(menuInterface, event);
}

// ---------------------------------------------------------------- scripted button

RTI_DEFINE_CLASS_KIND(cScriptedGUIMenuButton, tForwardingClassRTI<cScriptedGUIMenuButton>)
void cScriptedGUIMenuButton::InitClass(cClassRTIBase* rti, cScriptedGUIMenuButton*) {
  RTI_ADD_PARENT(rti, cGUIMenuButtonBase);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cScriptedGUIMenuButton, "OnSelected", SetOnSelected, GetNoText);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cScriptedGUIMenuButton, "OnRefresh", SetOnRefresh, GetNoText);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cScriptedGUIMenuButton, "IsActive", SetIsActive, GetNoText);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cScriptedGUIMenuButton, "CheckComponent", SetCheckComponent, GetNoText);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cScriptedGUIMenuButton, "Target", mTarget);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cScriptedGUIMenuButton, "Interface", SetInterfaceObject, GetInterfaceObject);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cScriptedGUIMenuButton, "Button", SetButtonObject, GetButtonObject);
}

const cSQRef& cScriptedGUIMenuButton::Self() {
  // Made at the first run: the VM may open after the config was read.
  if (mSelf.IsNull()) mSelf = gSQVM.CreateObjectRef(cObjectPtr(this, GetClass()));
  return mSelf;
}

void cScriptedGUIMenuButton::SetButtonObject(cObjectPtr object) {
  // Only an instance of cMenuButtonComponent is kept; a null object, a missing class or any other
  // type clears mButton.
  mButton = object.mObject != nullptr && object.mClass != nullptr &&
                    object.mClass->IsInstanceOf(&cMenuButtonComponent::s_ClassRTI)
                ? static_cast<cMenuButtonComponent*>(object.mObject)
                : nullptr;
}

cObjectPtr cScriptedGUIMenuButton::GetButtonObject() const {
  return mButton != nullptr ? cObjectPtr(mButton, mButton->GetClass()) : cObjectPtr();
}

void cScriptedGUIMenuButton::SetInterface(cGUIMenuInterface* menuInterface) {
  // The resolved target is what scripts reach through the "Interface" property.
  mInterface = MenuTargetOf(menuInterface, mTarget.view(), mTargetReported);
}

bool cScriptedGUIMenuButton::CheckComponent(cBasicGUIComponent* widget) {
  if (!cGUIMenuButtonBase::CheckComponent(widget)) return false;
  // Without a CheckComponent script, every widget the base checks accept fits.
  if (!mCheckComponent.IsCompiled()) return true;
  // The candidate stands in "Button" for the run only.
  mButton = dynamic_cast<cMenuButtonComponent*>(widget);
  bool fits = true;
  // The script may set fits; it stays true if the script leaves it alone.
  mCheckComponent.Run(Self(), fits);
  // The candidate is cleared, fitting or not, so only SetupOption's Bind leaves a widget bound.
  mButton = nullptr;
  return fits;
}

void cScriptedGUIMenuButton::SetupOption(std::int32_t position, cBasicGUIComponent* widget,
                                         cGUIMenuInterface* menuInterface, std::int32_t) {
  // The target is resolved before binding, so scripts run by Refresh see both "Interface" and
  // "Button".
  SetInterface(menuInterface);
  Bind(widget);
  if (mButton != nullptr) {
    mButton->SetAnimDelay(DelayAt(position));
    mButton->Activate();
  }
  Refresh(menuInterface);
}

void cScriptedGUIMenuButton::Refresh(cGUIMenuInterface*) {
  // OnRefresh is skipped while no button is bound.
  if (mButton != nullptr && mOnRefresh.IsCompiled()) mOnRefresh.Run(Self());
}

bool cScriptedGUIMenuButton::IsActive(cGUIMenuInterface*) {
  bool active = true;
  if (mIsActive.IsCompiled()) mIsActive.Run(Self(), active);
  return active;
}

void cScriptedGUIMenuButton::OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) {
  if (event == kMenuEventPressed) {
    if (!PassesPressChecks(menuInterface)) return;
    if (mOnSelected.IsCompiled()) mOnSelected.Run(Self());
  }
  RunEventHandlers(menuInterface, event);
}

// ---------------------------------------------------------------- chooser

RTI_DEFINE_CLASS_KIND(cGUIMenuChooser, tForwardingClassRTI<cGUIMenuChooser>)
void cGUIMenuChooser::InitClass(cClassRTIBase* rti, cGUIMenuChooser*) {
  RTI_ADD_PARENT(rti, cGUIMenuOption);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuChooser, "Target", mTarget);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuChooser, "Property", mProperty);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuChooser, "IsDisabled", mIsDisabled);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuChooser, "StepCallback", mStepCallback);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuChooser, "PModeChanger", mPModeChanger);
}

cGUIMenuChooser::cGUIMenuChooser() { mComponent.set(Jy::PureString("cGUIChooserBase")); }

cObjectPtr cGUIMenuChooser::Target(cGUIMenuInterface* menuInterface) {
  return MenuTargetOf(menuInterface, mTarget.view(), mTargetReported);
}

bool cGUIMenuChooser::AppendEntry(Jy::DynamicArray<sOption>& list, const Jy::PureString& key,
                                  std::int32_t data, cConfigSerializer* serializer,
                                  const Jy::PureString& entry) {
  // A key longer than kKeyCapacity is refused with a data error. The false result makes the list
  // parsers stop, so entries read before it stay.
  if (key.length > kKeyCapacity) {
    RTIDataError(serializer, entry, "an entry key longer than 32 characters");
    return false;
  }
  sOption option;
  option.key.set(key);
  option.data = data;
  list.add(option);
  return true;
}

namespace {

const Jy::ConfigValue* FindEntry(const Jy::ConfigValue& group, const char* name) {
  // Any value that is not a struct yields null, so callers can probe entries without checking
  // their type first.
  if (!group.isStruct() || group.structure == nullptr) return nullptr;
  return group.structure->findConfigValue(name);
}

// An int of the entry after named constants; false when it is not one.
bool EntryInt(const Jy::ConfigValue* value, cConfigSerializer* serializer, std::int32_t& out) {
  if (value == nullptr) return false;
  // The serializer resolves named constants to their values; without it the raw value is used.
  const Jy::ConfigValue& resolved = serializer != nullptr ? serializer->GetValue(*value) : *value;
  if (!resolved.isText() || !resolved.text().isS32()) return false;
  out = resolved.text().asS32();
  return true;
}

}  // namespace

void cGUIMenuChooser::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  const Jy::PureString name = node.name;
  // "Options" fills the landscape list and "OptionsP" the portrait list; elements that are not
  // structs are skipped.
  const bool landscape = name == Jy::PureString("Options");
  if (landscape || name == Jy::PureString("OptionsP")) {
    Jy::DynamicArray<sOption>& list = landscape ? mLandscape : mPortrait;
    for (std::int32_t i = 0; i < node.value.nElements(); ++i) {
      const Jy::ConfigValue& element = node.value[i];
      if (!element.isStruct()) continue;
      const Jy::ConfigValue* key = FindEntry(element, "Key");
      std::int32_t data = 0;
      // EntryInt fails both for a missing and for a bad UserData. The second lookup tells them
      // apart: a missing one leaves data 0, and a bad one stops parsing with an error.
      if (!EntryInt(FindEntry(element, "UserData"), serializer, data) &&
          FindEntry(element, "UserData") != nullptr) {
        RTIDataError(serializer, name, "an entry's UserData is not an integer");
        return;
      }
      // A missing or non-text Key leaves an empty key, which SetupOption later shows as the number
      // in data.
      const Jy::PureString keyText = key != nullptr && key->isText() ? key->text() : Jy::PureString();
      if (!AppendEntry(list, keyText, data, serializer, name)) return;
    }
  } else if (name == Jy::PureString("OptionsPattern")) {
    std::int32_t count = 0;
    const Jy::ConfigValue* key = FindEntry(node.value, "Key");
    // Num must resolve to an int from 0 to 1024 and Key must be text. Each index i then adds one
    // landscape entry whose key is Key formatted with i and whose data is i. Num 3, for example,
    // adds three entries with data 0, 1 and 2.
    if (!EntryInt(FindEntry(node.value, "Num"), serializer, count) || count < 0 || count > 1024 ||
        key == nullptr || !key->isText()) {
      RTIDataError(serializer, name, "needs Num (0 to 1024) and a Key format");
      return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      Jy::EmbeddedString<kKeyCapacity + 1> formatted;
      formatted.format(key->text(), i);
      if (!AppendEntry(mLandscape, formatted.view(), i, serializer, name)) return;
    }
  } else if (name == Jy::PureString("NumericOptions")) {
    for (std::int32_t i = 0; i < node.value.nElements(); ++i) {
      const Jy::ConfigValue& element = node.value[i];
      std::int32_t data = 0;
      if (!EntryInt(&element, serializer, data)) {
        RTIDataError(serializer, name, "an element is not an integer");
        return;
      }
      // Numeric entries have empty keys, so the length check cannot refuse them and the result is
      // not needed.
      AppendEntry(mLandscape, Jy::PureString(), data, serializer, name);
    }
  }
}

const Jy::DynamicArray<cGUIMenuChooser::sOption>& cGUIMenuChooser::EntriesFor(
    cGUIMenuInterface* menuInterface, std::int32_t orientation) {
  // Orientations 1 and 3 count as portrait. A PModeChanger function that is found decides instead.
  bool portrait = orientation == 1 || orientation == 3;
  if (mPModeChanger.view().length > 0) {
    const cObjectPtr target = Target(menuInterface);
    auto call = RTINativeFunction<bool()>::Find(target, mPModeChanger.view());
    if (call.object != nullptr) {
      portrait = call();
    } else if (target.mObject != nullptr) {
      MenuSetReportMissing(mFunctionReported, "PModeChanger", mPModeChanger.view());
    }
  }
  // The portrait list is used only when it has entries; otherwise portrait also falls back to the
  // landscape list.
  return portrait && mPortrait.count > 0 ? mPortrait : mLandscape;
}

void cGUIMenuChooser::SetupOption(std::int32_t position, cBasicGUIComponent* widget,
                                  cGUIMenuInterface* menuInterface, std::int32_t orientation) {
  mChooser = dynamic_cast<cGUIChooserBase*>(widget);
  mWidgetId = static_cast<std::int8_t>(widget != nullptr ? widget->GetId() : -1);
  if (mChooser == nullptr) return;
  const Jy::DynamicArray<sOption>& entries = EntriesFor(menuInterface, orientation);
  // The widget's options are rebuilt from nothing on every setup, so a second SetupOption does not
  // duplicate them.
  mChooser->mOptions.removeAll();
  for (const sOption& entry : entries) {
    if (entry.key.view().length > 0) {
      mChooser->AddOption(entry.key.view(), entry.data);
      continue;
    }
    // A keyless entry is built directly. It shows its data as text and has a stringIndex of -1,
    // with data carrying the value.
    cGUIChooserBase::sOption numeric;
    BufferedUcs2 label;
    // Grouped digits, never shortened to millions.
    getScoreString(entry.data, label, std::numeric_limits<std::int64_t>::max());
    numeric.text.set(label);
    numeric.stringIndex = -1;
    numeric.data = entry.data;
    mChooser->mOptions.add(numeric);
  }
  mChooser->mNameKey.set(mCaption.view());
  mChooser->mTooltipKey.set(mTooltip.view());
  mChooser->SetDelay(DelayAt(position));
  if (mStepCallback.view().length > 0) {
    const cObjectPtr target = Target(menuInterface);
    auto step = RTINativeFunction<int(int, int, cGUIChooserBase*)>::Find(target, mStepCallback.view());
    if (step.object != nullptr) {
      // The found callback's object and function are copied into the chooser, which calls it on
      // each step.
      mChooser->mStepFunction.object = step.object;
      mChooser->mStepFunction.callback = step.callback;
    } else {
      // A StepCallback that cannot be found clears any step function left from an earlier setup.
      // An empty StepCallback leaves the chooser's step function untouched.
      mChooser->mStepFunction = cGUIChooserBase::tStepFunction();
      if (target.mObject != nullptr)
        MenuSetReportMissing(mFunctionReported, "StepCallback", mStepCallback.view());
    }
  }
  // Refresh runs last, so the selection is chosen among the entries just built.
  Refresh(menuInterface);
}

void cGUIMenuChooser::Refresh(cGUIMenuInterface* menuInterface) {
  if (mChooser == nullptr) return;
  const cObjectPtr target = Target(menuInterface);
  std::int32_t value = 0;
  if (target.mObject != nullptr) {
    // The property value is matched against the entries' data, not their positions.
    if (ReadProperty<int>(target, mProperty.view(), value)) {
      mChooser->SetSelectedByData(value);
    } else {
      MenuSetReportMissing(mFunctionReported, "Property", mProperty.view());
    }
  }
  // The IsDisabled function is asked with the property name as its text, so one function can serve
  // several options.
  ApplyDisabled(mChooser, target, mIsDisabled.view(), mProperty.view(), mFunctionReported);
}

void cGUIMenuChooser::OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) {
  if (event == kMenuEventValueSet && mChooser != nullptr) {
    const std::int32_t selected = mChooser->GetSelected();
    const cObjectPtr target = Target(menuInterface);
    // Only a value-set event writes. The selected index is range-checked, and the data of that
    // entry is written, not the index. With data 10, 20 and 30, selecting index 1 writes 20.
    if (target.mObject != nullptr && selected >= 0 && selected < mChooser->mOptions.count &&
        !WriteProperty<int>(target, mProperty.view(), mChooser->mOptions[selected].data)) {
      MenuSetReportMissing(mFunctionReported, "Property", mProperty.view());
    }
  }
  RunEventHandlers(menuInterface, event);
}

// ---------------------------------------------------------------- slider

RTI_DEFINE_CLASS_KIND(cGUIMenuSlider, tForwardingClassRTI<cGUIMenuSlider>)
void cGUIMenuSlider::InitClass(cClassRTIBase* rti, cGUIMenuSlider*) {
  RTI_ADD_PARENT(rti, cGUIMenuOption);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuSlider, "Target", mTarget);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuSlider, "Property", mProperty);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuSlider, "IsDisabled", mIsDisabled);
}

cGUIMenuSlider::cGUIMenuSlider() { mComponent.set(Jy::PureString("cGUISlider")); }

cObjectPtr cGUIMenuSlider::Target(cGUIMenuInterface* menuInterface) {
  return MenuTargetOf(menuInterface, mTarget.view(), mTargetReported);
}

void cGUIMenuSlider::SetupOption(std::int32_t position, cBasicGUIComponent* widget,
                                 cGUIMenuInterface* menuInterface, std::int32_t) {
  mSlider = dynamic_cast<cGUISlider*>(widget);
  mWidgetId = static_cast<std::int8_t>(widget != nullptr ? widget->GetId() : -1);
  if (mSlider == nullptr) return;
  mSlider->mCaptionKey.set(mCaption.view());
  mSlider->mTooltipKey.set(mTooltip.view());
  mSlider->SetDelay(DelayAt(position));
  // The margin is set before Refresh, so the first SetValue uses it.
  mSlider->SetEndMargin(kEndMargin);
  Refresh(menuInterface);
}

void cGUIMenuSlider::Refresh(cGUIMenuInterface* menuInterface) {
  if (mSlider == nullptr) return;
  const cObjectPtr target = Target(menuInterface);
  float value = 0.0f;
  if (target.mObject != nullptr) {
    if (ReadProperty<float>(target, mProperty.view(), value)) {
      mSlider->SetValue(value);
    } else {
      MenuSetReportMissing(mFunctionReported, "Property", mProperty.view());
    }
  }
  ApplyDisabled(mSlider, target, mIsDisabled.view(), mProperty.view(), mFunctionReported);
}

void cGUIMenuSlider::OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) {
  // Sliders write both while moving and on release, so the target follows a drag as it happens.
  if ((event == kMenuEventValueSet || event == kMenuEventValueMoving) && mSlider != nullptr) {
    const cObjectPtr target = Target(menuInterface);
    if (target.mObject != nullptr && !WriteProperty<float>(target, mProperty.view(), mSlider->GetValue())) {
      MenuSetReportMissing(mFunctionReported, "Property", mProperty.view());
    }
  }
  RunEventHandlers(menuInterface, event);
}

// Taking the address of each class record from a callable function keeps the menu set's
// registration objects referenced by the program.
void EnsureMenuSetClassesLinked() {
  (void)&cGUIMenuSet::s_ClassRTI;
  (void)&cGUIMenuList::s_ClassRTI;
  (void)&cGUIScriptedMenuList::s_ClassRTI;
  (void)&cGUIMenuButton::s_ClassRTI;
  (void)&cComplexGUIMenuButton::s_ClassRTI;
  (void)&cScriptedGUIMenuButton::s_ClassRTI;
  (void)&cGUIMenuChooser::s_ClassRTI;
  (void)&cGUIMenuSlider::s_ClassRTI;
  (void)&cSimpleFunctionMenuEventHandler::s_ClassRTI;
  (void)&cSimpleChooserMenuEventHandler::s_ClassRTI;
  (void)&cSimpleSliderMenuEventHandler::s_ClassRTI;
  (void)&cParamOwnerMenuEventHandler::s_ClassRTI;
}
