/*
 * Drives the popup for a cSpecialMsgBoxInstance. OnInitialize builds the list buttons, a centred
 * linear area that lays them out, and the normal buttons, once. StartActivation takes the
 * presented box, and SetupMsgBox copies its text, captions, icons and button counts onto those
 * components. Component events and pressed input events both end in Choose, which plays the press
 * sound, runs the chosen record's delegate and closes with a result unless the delegate returns
 * false. mBox is the state the handlers share: it is set in StartActivation and dropped in
 * Deactivated, and the component and input handlers ignore events while it is null.
 */
#include "menu/screens/SpecialMsgBoxPopupScreen.h"

#include "gui/input/GUIButtonEvent.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/base/Fatal.h"
#include "jy/core/String.h"
#include "menu/GUISFX.h"
#include "menu/screens/EULAPopupScreens.h"

void EnsureSpecialMsgBoxPopupScreenLinked() {}

RTI_DEFINE_CLASS(cSpecialMsgBoxPopupScreen)
void cSpecialMsgBoxPopupScreen::InitClass(cClassRTIBase* rti, cSpecialMsgBoxPopupScreen*) {
  RTI_ADD_PARENT(rti, cPopupScreenBase);
  RTI_ADD_PROPERTY(rti, cSpecialMsgBoxPopupScreen, "Padding", mPadding);
}

cSpecialMsgBoxPopupScreen::cSpecialMsgBoxPopupScreen() = default;

void cSpecialMsgBoxPopupScreen::OnInitialize(Jy::LoadRepository&) {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  Jy::String path;
  // List buttons get component ids kFirstList + j, so list slot 0 is component 3; OnComponentEvent
  // maps these ids back to the box's records.
  for (std::int32_t j = 0; j < cSpecialMsgBoxInstance::kMaxListButtons; ++j) {
    path.format("Root.Window.ListButton0%n", j);
    mList[j] = new cEULAPopupScreenButton(mComponents, movie, path, kFirstList + j, true);
  }
  auto* layout = new GUI::cGUILayoutLinear;
  layout->mOrientation = 1;
  layout->mVAlign = GUI::cGUILayoutLinear::kAlignCentre;
  layout->mHAlign = GUI::cGUILayoutLinear::kAlignCentre;
  // The layout keeps padding in a signed char, so mPadding is clamped first: 200 becomes 127, -300
  // becomes -128, and 5 stays 5.
  layout->mPadding = static_cast<signed char>(mPadding < -128 ? -128 : (mPadding > 127 ? 127 : mPadding));
  layout->mFillParent = false;
  auto* weight = new GUI::cGUILayoutParam;
  weight->mWeight = 1.0f;
  layout->SetParams(weight);
  mButtonArea =
      new cGUIAreaLayoutComponent(mComponents, movie, "Root.Window.ButtonArea", kButtonArea, layout);
  // The area must not activate with the screen on its own; SetupMsgBox activates it after
  // refilling its children.
  mButtonArea->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  // Normal buttons get ids from kFirstNormal, so normal slot 0 is component 1.
  for (std::int32_t i = 0; i < cSpecialMsgBoxInstance::kMaxNormalButtons; ++i) {
    path.format("Root.Window.NormalButton0%n", i);
    mNormal[i] = new cEULAPopupScreenButton(mComponents, movie, path, kFirstNormal + i, true);
  }
}

void cSpecialMsgBoxPopupScreen::SetupNodes() {
  if (mScreen != nullptr) mMessage.Set(mScreen->GetMovie(), "Root.Window.Msg");
  cPopupScreenBase::SetupNodes();
}

cEULAPopupScreenButton* cSpecialMsgBoxPopupScreen::GetNormalButton(std::int32_t index) const {
  return index >= 0 && index < cSpecialMsgBoxInstance::kMaxNormalButtons ? mNormal[index] : nullptr;
}

cEULAPopupScreenButton* cSpecialMsgBoxPopupScreen::GetListButton(std::int32_t index) const {
  return index >= 0 && index < cSpecialMsgBoxInstance::kMaxListButtons ? mList[index] : nullptr;
}

void cSpecialMsgBoxPopupScreen::StartActivation() {
  // Any other kind of box stops the program; mBox has to be set before SetupMsgBox runs, because
  // SetupMsgBox reads it.
  auto* box = dynamic_cast<cSpecialMsgBoxInstance*>(TakePresentedBox(*this));
  if (box == nullptr) JY_FATAL("the special message box popup was started for another kind of box");
  mBox = box;
  cPopupScreenBase::StartActivation();
  SetupMsgBox();
  // Focus starts on the first normal button whatever the box's button count.
  StartFocusOn(&mNormal[0]->GetNavNode());
}

void cSpecialMsgBoxPopupScreen::SetupButton(cEULAPopupScreenButton* button,
                                            const cSpecialMsgBoxInstance::sButton& record) {
  button->Activate();
  button->SetCaption(record.caption);
  // An icon not loaded leaves the button as it is.
  if (record.icon != nullptr && record.icon->IsLoaded()) button->SetIconTexture(record.icon.get());
}

void cSpecialMsgBoxPopupScreen::SetupMsgBox() {
  cSpecialMsgBoxInstance* box = mBox.Get();
  if (box == nullptr) return;
  // The text is set only when SetupNodes found the message node.
  if (mMessage.IsValid()) mMessage.SetScaleText(box->text, -1.0f, 12.0f);
  const std::int32_t normal = box->GetNormalButtonCount();
  for (std::int32_t i = 0; i < cSpecialMsgBoxInstance::kMaxNormalButtons; ++i) {
    // Slots from the box's count up are deactivated, so the previous box's buttons do not stay
    // visible. For example, with a count of 1, slot 0 is filled and placed on dummy_button02, and
    // slot 1 is deactivated.
    if (i >= normal) {
      mNormal[i]->Deactivated();
      continue;
    }
    SetupButton(mNormal[i], box->normalButtons[i]);
    if (i == 0) {
      if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mNormal[0]->GetOwner().GetNode()))
        node->SetPositionDummyName(Jy::PureString(normal == 1 ? "dummy_button02" : "dummy_button01"));
    }
  }
  const std::int32_t list = box->GetListButtonCount();
  for (std::int32_t j = 0; j < cSpecialMsgBoxInstance::kMaxListButtons; ++j) {
    if (j < list) {
      SetupButton(mList[j], box->listButtons[j]);
    } else {
      mList[j]->Deactivated();
    }
  }
  // The column holds the active list buttons up to the first inactive one.
  if (GUI::cGUILayoutContainer* layout = mButtonArea->GetLayout()) {
    // The column is rebuilt on each setup. SetupButton activates the slots below the count and the
    // rest are deactivated, so a box with 2 list buttons puts slots 0 and 1 in the column.
    layout->RemoveAllChildren();
    for (std::int32_t j = 0; j < cSpecialMsgBoxInstance::kMaxListButtons; ++j) {
      if (!mList[j]->HasFlags(GUI::cGUIComponent::kFlagActive)) break;
      layout->AddChild(&mList[j]->GetLayoutObject());
    }
  }
  // The area is activated here because auto-activation was cleared in OnInitialize.
  mButtonArea->Activate();
}

void cSpecialMsgBoxPopupScreen::Deactivated() {
  cPopupScreenBase::Deactivated();
  // The box lives on (counted) for the process that reads its result.
  mBox = nullptr;
}

void cSpecialMsgBoxPopupScreen::Choose(const cSpecialMsgBoxInstance::sButton& record, std::int32_t result) {
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
  // The delegate may drop every other reference to the box, or change it.
  PlatformLib::PPtr<cSpecialMsgBoxInstance> box = mBox;
  // The delegate is copied as well, because the record lives inside the box, which the delegate
  // may change.
  const cSpecialMsgBoxInstance::Callback delegate = record.delegate;
  // A record without a delegate closes at once; a delegate that returns false leaves the popup
  // open on the same box.
  if (delegate.object != nullptr && !delegate(box.Get())) return;
  Close(result);
}

void cSpecialMsgBoxPopupScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  cSpecialMsgBoxInstance* box = mBox.Get();
  if (event != GUI::kEventActivated || box == nullptr) return;
  // The result is the component id minus one: normal component 1 closes with 0, and list component
  // 3 + j closes with 2 + j.
  if (componentId >= kFirstNormal && componentId < kFirstNormal + box->GetNormalButtonCount()) {
    Choose(box->normalButtons[componentId - kFirstNormal], componentId - 1);
  } else if (componentId >= kFirstList && componentId < kFirstList + box->GetListButtonCount()) {
    Choose(box->listButtons[componentId - kFirstList], componentId - 1);
  }
}

bool cSpecialMsgBoxPopupScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  cSpecialMsgBoxInstance* box = mBox.Get();
  // Non-press events, and any event while no box is set, are swallowed; every path of this method
  // returns true.
  if (box == nullptr || event.kind != GUI::sButtonEventData::kPressed) return true;
  const std::int32_t normal = box->GetNormalButtonCount();
  // Normal records are searched before list records, so a button code used by both chooses the
  // normal one.
  for (std::int32_t i = 0; i < normal; ++i) {
    if (box->normalButtons[i].id == event.button) {
      Choose(box->normalButtons[i], i);
      return true;
    }
  }
  for (std::int32_t j = 0; j < box->GetListButtonCount(); ++j) {
    if (box->listButtons[j].id == event.button) {
      // List results follow the normal ones: list record j closes with kMaxNormalButtons + j.
      Choose(box->listButtons[j], cSpecialMsgBoxInstance::kMaxNormalButtons + j);
      return true;
    }
  }
  // This code closes as Back only when the box has normal buttons; otherwise it falls through to
  // navigation.
  if (event.button == GUI::eButton::hiddenFocus && normal > 0) {
    gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotFailed));
    Close(kBackResult);
    return true;
  }
  // The pad still moves the focus and presses the focused button.
  if (mNavigation != nullptr) mNavigation->OnButtonEvent(event);
  return true;
}

void cSpecialMsgBoxPopupScreen::OnDefaultBack() {
  // Back plays the failure sound and closes with kBackResult, the same as the hidden-focus code in
  // OnButtonEvent.
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotFailed));
  Close(kBackResult);
}
