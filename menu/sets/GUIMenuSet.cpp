/*
 * Runs the menu sets: it resolves a named target on the screen's interface, drives event handlers
 * that call named functions on that target, and lays a list's options out on a pool of widgets.
 * ActivateMenu frees every pooled widget and runs the list's PreActivate. It then collects the
 * active options, trims and centres them against the position dummies, and binds each to the first
 * free widget its CheckComponent accepts. It ends by picking the default focus. Refresh and
 * OnEvent reach only the active list's options, matched by widget id. Destructors clear shared
 * references first so that a shared object is deleted by one owner.
 */
#include "menu/sets/GUIMenuSet.h"

#include "gui/ConfigSerializer.h"
#include "gui/GUILog.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "menu/sets/GUIMenuOptions.h"
#include "menu/sets/MenuSetText.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/Slider.h"

// ---------------------------------------------------------------- targets

RTI_DEFINE_ABSTRACT_CLASS(cGUIMenuInterface)
void cGUIMenuInterface::InitClass(cClassRTIBase*, cGUIMenuInterface*) {}

// A null class gives an empty pointer; the interface object itself is returned when it is of the
// class, otherwise whatever interface of that class it exposes.
cObjectPtr cGUIMenuInterface::TargetOf(const cClassRTIBase* target) {
  if (target == nullptr) return cObjectPtr();
  // Run-time classes keep their RTI base at offset 0.
  const cObjectPtr self(this, GetClass());
  if (self.IsInstanceOf(target)) return self;
  return self.GetInterface(const_cast<cClassRTIBase*>(target));
}

// The flag belongs to the caller and is never cleared here, so each owner warns once for its
// lifetime, whatever name it misses later.
void MenuSetReportMissing(bool& reported, const char* what, const Jy::PureString& name) {
  if (reported) return;
  reported = true;
  JY_LOG(log_gui_config, Jy::logWarning, "menu set: %n \"%n\" names nothing; nothing is called",
         Jy::PureString(what), name);
}

// A null interface or an empty name returns empty silently; an unknown class name, or a class the
// interface neither is nor exposes, returns empty and warns once.
cObjectPtr MenuTargetOf(cGUIMenuInterface* menuInterface, const Jy::PureString& target, bool& reported) {
  if (menuInterface == nullptr || target.length == 0) return cObjectPtr();
  const cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(target);
  const cObjectPtr found = cls != nullptr ? menuInterface->TargetOf(cls) : cObjectPtr();
  if (found.mObject == nullptr) MenuSetReportMissing(reported, "Target", target);
  return found;
}

// ---------------------------------------------------------------- handlers

RTI_DEFINE_ABSTRACT_CLASS(cGUIMenuOptionEventHandler)
void cGUIMenuOptionEventHandler::InitClass(cClassRTIBase*, cGUIMenuOptionEventHandler*) {}

RTI_DEFINE_ABSTRACT_CLASS(cGUIFunctionMenuOptionEventHandler)
void cGUIFunctionMenuOptionEventHandler::InitClass(cClassRTIBase* rti, cGUIFunctionMenuOptionEventHandler*) {
  RTI_ADD_PARENT(rti, cGUIMenuOptionEventHandler);
  RTI_ADD_PROPERTY(rti, cGUIFunctionMenuOptionEventHandler, "Event", mEvent);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIFunctionMenuOptionEventHandler, "Target", mTarget);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIFunctionMenuOptionEventHandler, "Function", mFunction);
}

cObjectPtr cGUIFunctionMenuOptionEventHandler::Target(cGUIMenuInterface* menuInterface) {
  return MenuTargetOf(menuInterface, mTarget.view(), mTargetReported);
}

void cGUIFunctionMenuOptionEventHandler::ReportFunction() {
  MenuSetReportMissing(mFunctionReported, "Function", mFunction.view());
}

namespace {

// Calls the handler's function with one argument; false when the target
// has no function of that name taking it.
template <class A>
bool CallWith(cObjectPtr target, const Jy::PureString& function, A argument) {
  // A missing target counts as success, so only a missing function is reported; the target was
  // already reported when resolved.
  if (target.mObject == nullptr) return true;
  // Looks up a function by both name and the void(A) signature, so a function of that name taking
  // another type is not found.
  auto call = RTINativeFunction<void(A)>::Find(target, function);
  if (call.object == nullptr) return false;
  call(argument);
  return true;
}

}  // namespace

RTI_DEFINE_CLASS_KIND(cSimpleFunctionMenuEventHandler, tForwardingClassRTI<cSimpleFunctionMenuEventHandler>)
void cSimpleFunctionMenuEventHandler::InitClass(cClassRTIBase* rti, cSimpleFunctionMenuEventHandler*) {
  RTI_ADD_PARENT(rti, cGUIFunctionMenuOptionEventHandler);
}

void cSimpleFunctionMenuEventHandler::Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) {
  const cObjectPtr target = Target(menuInterface);
  // Without an option the function still runs, with -1.
  const std::int32_t id = option != nullptr ? option->GetWidgetId() : -1;
  if (!CallWith<int>(target, mFunction.view(), id)) ReportFunction();
}

RTI_DEFINE_CLASS_KIND(cSimpleChooserMenuEventHandler, tForwardingClassRTI<cSimpleChooserMenuEventHandler>)
void cSimpleChooserMenuEventHandler::InitClass(cClassRTIBase* rti, cSimpleChooserMenuEventHandler*) {
  RTI_ADD_PARENT(rti, cGUIFunctionMenuOptionEventHandler);
}

void cSimpleChooserMenuEventHandler::Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) {
  // Only chooser options with a bound chooser qualify; other options are ignored silently.
  auto* chooserOption = dynamic_cast<cGUIMenuChooser*>(option);
  cGUIChooserBase* chooser = chooserOption != nullptr ? chooserOption->GetChooser() : nullptr;
  if (chooser == nullptr) return;
  const std::int32_t selected = chooser->GetSelected();
  // A selection outside the entries, such as -1 for none, calls nothing.
  if (selected < 0 || selected >= chooser->mOptions.count) return;
  const cObjectPtr target = Target(menuInterface);
  // Passes the entry's data, not its index: with entries {data 0, data 5} and entry 1 selected,
  // the function gets 5.
  if (!CallWith<int>(target, mFunction.view(), chooser->mOptions[selected].data)) ReportFunction();
}

RTI_DEFINE_CLASS_KIND(cSimpleSliderMenuEventHandler, tForwardingClassRTI<cSimpleSliderMenuEventHandler>)
void cSimpleSliderMenuEventHandler::InitClass(cClassRTIBase* rti, cSimpleSliderMenuEventHandler*) {
  RTI_ADD_PARENT(rti, cGUIFunctionMenuOptionEventHandler);
}

void cSimpleSliderMenuEventHandler::Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) {
  auto* sliderOption = dynamic_cast<cGUIMenuSlider*>(option);
  cGUISlider* slider = sliderOption != nullptr ? sliderOption->GetSlider() : nullptr;
  if (slider == nullptr) return;
  const cObjectPtr target = Target(menuInterface);
  // The slider's current value goes through as a float.
  if (!CallWith<float>(target, mFunction.view(), slider->GetValue())) ReportFunction();
}

RTI_DEFINE_CLASS_KIND(cParamOwnerMenuEventHandler, tForwardingClassRTI<cParamOwnerMenuEventHandler>)
void cParamOwnerMenuEventHandler::InitClass(cClassRTIBase* rti, cParamOwnerMenuEventHandler*) {
  RTI_ADD_PARENT(rti, cGUIFunctionMenuOptionEventHandler);
}

cParamOwnerMenuEventHandler::~cParamOwnerMenuEventHandler() { mParam.Delete(); }

void cParamOwnerMenuEventHandler::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // Handles only a struct node named "Param"; every other node is left for the serializer.
  if (serializer == nullptr || !node.value.isStruct() || node.name != Jy::PureString("Param")) return;
  const cObjectPtr built = serializer->CreateObject(node, nullptr);
  // A failed build keeps any earlier Param.
  if (built.mObject == nullptr) return;
  // A second "Param" replaces the first.
  mParam.Delete();
  mParam = built;
}

void cParamOwnerMenuEventHandler::Trigger(cGUIMenuOption*, cGUIMenuInterface* menuInterface) {
  const cObjectPtr target = Target(menuInterface);
  // The option is unused; every trigger passes the same Param object.
  if (!CallWith<cObjectPtr>(target, mFunction.view(), mParam)) ReportFunction();
}

// ---------------------------------------------------------------- options

RTI_DEFINE_ABSTRACT_CLASS(cGUIMenuOption)
void cGUIMenuOption::InitClass(cClassRTIBase* rti, cGUIMenuOption*) {
  // The names the config uses; "EventHandlers" fills the array that RunEventHandlers scans.
  RTI_ADD_PROPERTY(rti, cGUIMenuOption, "Delay", mDelay);
  RTI_ADD_PROPERTY(rti, cGUIMenuOption, "Size", mSize);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuOption, "Component", mComponent);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuOption, "Caption", mCaption);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuOption, "Tooltip", mTooltip);
  RTI_ADD_PROPERTY(rti, cGUIMenuOption, "EventHandlers", mEventHandlers);
}

namespace {

// Deletes each distinct element once.
template <class T>
void DeleteDistinct(Jy::DynamicArray<T*>& array) {
  // Before deleting an element, later copies of the same pointer are nulled so it is deleted once:
  // {A, B, A} deletes A at index 0, nulls index 2, then deletes B.
  for (std::int32_t i = 0; i < array.count; ++i) {
    T* element = array[i];
    if (element == nullptr) continue;
    for (std::int32_t j = i + 1; j < array.count; ++j) {
      if (array[j] == element) array[j] = nullptr;
    }
    delete element;
    array[i] = nullptr;
  }
  array.removeAll();
}

// Clears in `later` every element that `earlier` already holds, so that
// two owners sharing an object by reference delete it once.
template <class T>
void ForgetShared(const Jy::DynamicArray<T*>& earlier, Jy::DynamicArray<T*>& later) {
  // Only `later` changes, so the owner of `earlier` keeps its pointers and deletes them.
  for (T*& element : later) {
    for (T* held : earlier) {
      if (element != nullptr && element == held) element = nullptr;
    }
  }
}

}  // namespace

// Handlers shared between options were cleared from all but one of them by the set's destructor
// before it deletes its lists.
cGUIMenuOption::~cGUIMenuOption() { DeleteDistinct(mEventHandlers); }

// A delay above kAutoDelayLimit is used as given; otherwise it staggers by laid-out position, so
// the option at position 3 waits 3 * kStagger.
float cGUIMenuOption::DelayAt(std::int32_t position) const {
  return mDelay > kAutoDelayLimit ? mDelay : static_cast<float>(position) * kStagger;
}

void cGUIMenuOption::RunEventHandlers(cGUIMenuInterface* menuInterface, std::int32_t event) {
  // By index: a handler's function may not change the array, but a count
  // read once would outlive a change anyway.
  for (std::int32_t i = 0; i < mEventHandlers.count; ++i) {
    cGUIMenuOptionEventHandler* handler = mEventHandlers[i];
    // Every handler whose event matches runs, in array order; handlers for other events are
    // skipped.
    if (handler != nullptr && handler->GetEvent() == event) handler->Trigger(this, menuInterface);
  }
}

void cGUIMenuOption::OnEvent(cGUIMenuInterface* menuInterface, std::int32_t event) {
  RunEventHandlers(menuInterface, event);
}

// The widget's class must be the "Component" class or derive from it; an empty or unknown name
// matches no widget.
bool cGUIMenuOption::CheckComponent(cBasicGUIComponent* widget) {
  if (widget == nullptr) return false;
  const cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(mComponent.view());
  return cls != nullptr && widget->GetClass()->IsInstanceOf(cls);
}

// ---------------------------------------------------------------- lists

RTI_DEFINE_CLASS(cGUIMenuList)
void cGUIMenuList::InitClass(cClassRTIBase* rti, cGUIMenuList*) {
  RTI_ADD_PROPERTY(rti, cGUIMenuList, "DefaultSelected", mDefaultSelected);
  RTI_ADD_PROPERTY(rti, cGUIMenuList, "OverflowAllowed", mOverflowAllowed);
  RTI_ADD_PROPERTY(rti, cGUIMenuList, "Options", mOptions);
}

// Options shared with other lists have been removed from this list by the set's destructor.
cGUIMenuList::~cGUIMenuList() { DeleteDistinct(mOptions); }

RTI_DEFINE_CLASS(cGUIScriptedMenuList)
void cGUIScriptedMenuList::InitClass(cClassRTIBase* rti, cGUIScriptedMenuList*) {
  RTI_ADD_PARENT(rti, cGUIMenuList);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIScriptedMenuList, "Target", mTarget);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cGUIScriptedMenuList, "OnPreActivate", SetOnPreActivate, GetOnPreActivate);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cGUIScriptedMenuList, "Interface", SetInterface, GetInterface);
}

// Compiled as soon as the text is set; PreActivate runs it only if the compile succeeded.
void cGUIScriptedMenuList::SetOnPreActivate(const Jy::PureString& text) { mOnPreActivate.Create(text); }

void cGUIScriptedMenuList::SetInterface(cObjectPtr object) { mInterface = object; }

const cSQRef& cGUIScriptedMenuList::Self() {
  // Made at the first run: the VM may open after the config was read.
  if (mSelf.IsNull()) mSelf = gSQVM.CreateObjectRef(cObjectPtr(this, GetClass()));
  return mSelf;
}

void cGUIScriptedMenuList::PreActivate(cGUIMenuInterface* menuInterface) {
  // Reassigned at every activation, and emptied when resolution fails, so the script never sees a
  // stale target.
  mInterface = MenuTargetOf(menuInterface, mTarget.view(), mTargetReported);
  if (mOnPreActivate.IsCompiled()) mOnPreActivate.Run(Self());
}

// ---------------------------------------------------------------- the set

RTI_DEFINE_CLASS(cGUIMenuSet)
void cGUIMenuSet::InitClass(cClassRTIBase* rti, cGUIMenuSet*) {
  RTI_ADD_PROPERTY(rti, cGUIMenuSet, "FirstDummy", mFirstDummy);
  RTI_ADD_PROPERTY(rti, cGUIMenuSet, "DummyNum", mDummyNum);
  RTI_ADD_PROPERTY(rti, cGUIMenuSet, "DummyNumP", mDummyNumP);
  RTI_ADD_PROPERTY(rti, cGUIMenuSet, "AlignCenter", mAlignCenter);
  RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, cGUIMenuSet, "DummyNameFormat", mDummyNameFormat);
  RTI_ADD_PROPERTY(rti, cGUIMenuSet, "Menu", mMenu);
}

// The three passes below only null pointers; the deletions all happen in DeleteDistinct and the
// destructors it calls.
cGUIMenuSet::~cGUIMenuSet() {
  // Lists and options may be shared by reference: each goes once.
  for (std::int32_t i = 0; i < mMenu.count; ++i) {
    for (std::int32_t j = i + 1; j < mMenu.count; ++j) {
      if (mMenu[i] != nullptr && mMenu[j] == mMenu[i]) mMenu[j] = nullptr;
    }
  }
  // An option shared between lists stays only in the earliest list that holds it.
  for (std::int32_t i = 0; i < mMenu.count; ++i) {
    if (mMenu[i] == nullptr) continue;
    for (std::int32_t j = i + 1; j < mMenu.count; ++j) {
      if (mMenu[j] != nullptr) ForgetShared(mMenu[i]->mOptions, mMenu[j]->mOptions);
    }
  }
  // For each option, handlers already held by an option met earlier are cleared, so they are
  // deleted once, through that earlier option.
  Jy::DynamicArray<cGUIMenuOption*> options;
  for (cGUIMenuList* list : mMenu) {
    if (list == nullptr) continue;
    for (cGUIMenuOption* option : list->mOptions) {
      if (option == nullptr) continue;
      for (cGUIMenuOption* earlier : options) ForgetShared(earlier->mEventHandlers, option->mEventHandlers);
      options.add(option);
    }
  }
  DeleteDistinct(mMenu);
}

cGUIMenuList* cGUIMenuSet::GetActiveList() const {
  // Any out-of-range mActive gives null, which makes Refresh and OnEvent do nothing.
  return mActive >= 0 && mActive < mMenu.count ? mMenu[mActive] : nullptr;
}

Jy::EmbeddedString<cGUIMenuSet::kDummyNameCapacity> cGUIMenuSet::DummyName(std::int32_t number) const {
  Jy::EmbeddedString<8> digits;
  // Numbers 0 to 9 get a leading zero: 7 gives "07", 12 gives "12" and -3 stays "-3"; the digits
  // then fill the one argument of "DummyNameFormat".
  if (number >= 0 && number < 10) {
    digits.format("0%n", number);
  } else {
    digits.format("%n", number);
  }
  Jy::EmbeddedString<kDummyNameCapacity> name;
  name.format(mDummyNameFormat.view(), digits.view());
  return name;
}

void cGUIMenuSet::ActivateMenu(std::int32_t index, std::int32_t orientation,
                               const Jy::DynamicArray<cBasicGUIComponent*>& pool) {
  // Freeing every pooled widget first lets the matching loop below treat any widget still marked
  // active as taken by this layout.
  for (cBasicGUIComponent* widget : pool) {
    if (widget != nullptr) widget->Deactivated();
  }
  // An invalid or empty list navigates back instead of showing anything.
  if (index < 0 || index >= mMenu.count || mMenu[index] == nullptr) {
    if (mInterface != nullptr) mInterface->NavBack(0);
    return;
  }
  mActive = index;
  cGUIMenuList& list = *mMenu[index];
  list.PreActivate(mInterface);

  cGUIMenuOption* shown[cGUIMenuList::kMaxShown] = {};
  std::int32_t count = 0;
  std::int32_t sizes = 0;
  bool overran = false;
  for (std::int32_t i = 0; i < list.mOptions.count; ++i) {
    cGUIMenuOption* option = list.mOptions[i];
    if (option == nullptr) continue;
    // Reset and SetInterface run before IsActive, so the check sees fresh state and the current
    // interface.
    option->Reset();
    option->SetInterface(mInterface);
    if (!option->IsActive(mInterface)) continue;
    // Active options beyond kMaxShown are dropped and warned about once per activation.
    if (count == cGUIMenuList::kMaxShown) {
      overran = true;
      continue;
    }
    shown[count++] = option;
    sizes += option->mSize;
  }
  if (overran) {
    JY_LOG(log_gui_config, Jy::logWarning,
           "menu set: list %n has more than %n active options; the first %n are shown", index,
           cGUIMenuList::kMaxShown, cGUIMenuList::kMaxShown);
  }

  // Orientations 1 and 3 use the portrait dummy count.
  const bool portrait = orientation == 1 || orientation == 3;
  // The count of position dummies: DummyNum 5 gives 6 slots.
  const std::int32_t slots = (portrait ? mDummyNumP : mDummyNum) + 1;
  // Drops options from the end until their sizes fit; sizes 2, 2, 2 in 5 slots drop the last,
  // leaving 4. Without overflow all are laid out even past the slots.
  if (list.mOverflowAllowed) {
    while (count > 0 && sizes > slots) sizes -= shown[--count]->mSize;
  }
  std::int32_t dummy = mFirstDummy;
  // Slots 6 and sizes 4 shift the first dummy by (6 - 4) / 2 = 1.
  if (mAlignCenter) dummy += (slots - sizes) / 2;

  cGUIMenuOption* defaultOption = nullptr;
  std::int32_t position = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    cGUIMenuOption* option = shown[k];
    // The default index counts among the options shown, not among all the list's options.
    if (k == list.mDefaultSelected) defaultOption = option;
    cBasicGUIComponent* widget = nullptr;
    // The first free widget in pool order that the option accepts; an option with none is skipped
    // and uses neither a position nor a dummy.
    for (cBasicGUIComponent* candidate : pool) {
      if (candidate != nullptr && !candidate->HasFlags(GUI::cGUIComponent::kFlagActive) &&
          option->CheckComponent(candidate)) {
        widget = candidate;
        break;
      }
    }
    if (widget == nullptr) continue;
    const Jy::EmbeddedString<kDummyNameCapacity> name = DummyName(dummy);
    // Only widgets owned by a model node get the position dummy name.
    if (auto* model = dynamic_cast<cGUIJYModelNode*>(widget->GetOwner().GetNode())) {
      model->SetPositionDummyName(name.view());
    }
    option->SetDummy(dummy);
    // Position counts only options actually laid out, which is what DelayAt staggers by.
    option->SetupOption(position, widget, mInterface, orientation);
    widget->Activate();
    ++position;
    // An option of size 2 takes two dummies, so the next starts two further on.
    dummy += option->mSize;
  }

  // Without an interface no focus is set.
  if (mInterface == nullptr) return;
  cBasicGUIComponent* focus = nullptr;
  // The focus widget is found by the widget id the default option was bound to.
  if (defaultOption != nullptr && defaultOption->GetWidgetId() >= 0) {
    for (cBasicGUIComponent* widget : pool) {
      if (widget != nullptr && widget->GetId() == defaultOption->GetWidgetId()) {
        focus = widget;
        break;
      }
    }
  }
  // A pool too small for the fallback sets no default focus.
  if (focus == nullptr && list.mDefaultSelected < pool.count) focus = pool[list.mDefaultSelected];
  if (focus != nullptr) mInterface->SetDefaultFocused(focus);
}

// Only the active list refreshes, and only its options that were bound to a widget.
void cGUIMenuSet::Refresh() {
  cGUIMenuList* list = GetActiveList();
  if (list == nullptr) return;
  for (cGUIMenuOption* option : list->mOptions) {
    // Options never laid out have no widget to refresh.
    if (option != nullptr && option->GetWidgetId() >= 0) option->Refresh(mInterface);
  }
}

void cGUIMenuSet::OnEvent(std::int32_t widgetId, std::int32_t event) {
  cGUIMenuList* list = GetActiveList();
  // A negative id is ignored; otherwise only the first option bound to the widget gets the event.
  if (list == nullptr || widgetId < 0) return;
  for (cGUIMenuOption* option : list->mOptions) {
    if (option != nullptr && option->GetWidgetId() == widgetId) {
      option->OnEvent(mInterface, event);
      return;
    }
  }
}
