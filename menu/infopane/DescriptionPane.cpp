/*
 * Fills the description pane with the name and description of the table picked by context id.
 * ProcessPane records a new id and calls UpdateInfo, which reads the table record, builds the
 * header and description and pushes them to the components only while the pane is shown. Activate
 * runs UpdateInfo again after the base activation, so a pane that was hidden when the table
 * changed catches up. The "Scrollable" property picks a plain or a scrolling text component once
 * in OnInitialize, and later steps check which of the two pointers is set.
 */
#include "menu/infopane/DescriptionPane.h"

#include <string>

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/RTIProperty.h"
#include "gui/components/Labels.h"
#include "gui/components/ScrollableText.h"

void EnsureDescriptionPaneLinked() {}

RTI_DEFINE_CLASS(cDescriptionPane)
void cDescriptionPane::InitClass(cClassRTIBase* rti, cDescriptionPane*) {
  RTI_ADD_PARENT(rti, cInfoPane);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  RTI_ADD_PROPERTY(rti, cDescriptionPane, "Scrollable", mScrollable);
}

namespace {

Jy::Ucs2 Wide(const Jy::String& utf8) {
  Jy::Ucs2 text;
  text.set(utf8.data, utf8.length);
  return text;
}

bool IsHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

using InfoPaneParts::ContentPath;
using InfoPaneParts::StringTableText;

// Example: with capacity 64 and a 70-unit header whose unit at index 63 is a high surrogate, the
// result is 63, so the whole pair is dropped. A text of 64 units or fewer keeps its full length.
std::int32_t cDescriptionPane::CutLength(const Jy::PureUcs2& text, std::int32_t capacity) {
  if (text.length <= capacity) return text.length;
  // A pair split after its first half would leave half a character.
  return IsHighSurrogate(text[capacity - 1]) ? capacity - 1 : capacity;
}

void cDescriptionPane::OnInitialize(Jy::LoadRepository& repository) {
  const std::string path = ContentPath(GetContentRoot(), "Description");
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  if (mScrollable) {
    cScrollableTextComponent::sDescriptor descriptor;
    descriptor.downButton = 4;
    descriptor.upButton = 7;
    descriptor.buttonScrollSpeed = 2.0f;
    descriptor.externalAreas = true;
    // The scrolling component joins the pane's navigation here so its nav node can be reached.
    // SetupNodes later gives it its clip and scroll areas.
    mScrolling = new cScrollableTextComponent(mComponents, movie, Jy::PureString(path.c_str()), descriptor,
                                              kDescriptionId);
    mNavigation->Join(&mScrolling->GetNavNode());
  } else {
    mPlain = new cDynamicTextComponent(mComponents, movie, Jy::PureString(path.c_str()), kDescriptionId);
  }
  mScreen->AutoRegisterTouchableComponents(true);
  // The base runs after the pane's own component, adding the shared components to the same group.
  cInfoPane::OnInitialize(repository);
}

void cDescriptionPane::OnPostInitialize() {
  mActivationState = kNeverActivated;
  // Starting from -1 makes the first ProcessPane with a valid table count as a change.
  mContextId = -1;
  SetupNodes();
}

void cDescriptionPane::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  const Jy::PureString root = GetContentRoot();
  if (mScrollable) {
    mScrollArea.Set(movie, Jy::PureString(ContentPath(root, "Description.ScrollArea").c_str()));
    mText.Set(movie, Jy::PureString(ContentPath(root, "Description.Text").c_str()));
    // The clip area is the pane's own node, or the layer's when the pane has none. The scrolling
    // component needs it and the scroll area before it can show text.
    mClipArea = GetContentClipArea();
    if (mScrolling != nullptr) mScrolling->Init(mClipArea, mScrollArea);
  } else {
    mText.Set(movie, Jy::PureString(ContentPath(root, "Description").c_str()));
  }
  cInfoPane::SetupNodes();
}

void cDescriptionPane::ProcessPane(bool, std::int32_t contextId, std::int32_t tableIndex) {
  // A table index of -1 means no table, so the last texts stay. An unchanged context id is
  // skipped, so repeated calls don't rebuild the texts.
  if (tableIndex == -1 || contextId == mContextId) return;
  if (tableIndex < 0 || tableIndex >= gTableInfoHolder.GetTableCount()) return;
  mContextId = contextId;
  // The header label is updated only while the pane is shown.
  UpdateInfo(IsShown());
}

void cDescriptionPane::UpdateInfo(bool setHeader) {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  if (record.get() == nullptr) return;
  Jy::Ucs2 description;
  Jy::Ucs2 header;
  // A startable or ungrouped table shows its own texts. Otherwise the package's keys are looked up
  // in the string table.
  if (record->IsStartable() || record->groupId == -1) {
    description = Wide(record->GetDescription());
    header = Wide(record->GetName());
  } else {
    description = StringTableText(record->GetPackageDescription());
    header = StringTableText(record->GetPackageKey());
  }
  const Jy::PureUcs2 whole(header.data, header.length);
  mHeader.set(whole.data, CutLength(whole, kHeaderCapacity));
  // While hidden, only mHeader is kept. Activate calls UpdateInfo again once the components are
  // active.
  if (IsShown()) {
    SetTableIcon(mContextId);
    SetDescription(Jy::PureUcs2(description.data, description.length));
    const Jy::Ucs2 panelName = StringTableText(Jy::PureString("INFOPANEL_DESCRIPTION"));
    SetPanelNameText(Jy::PureUcs2(panelName.data, panelName.length));
  }
  if (setHeader) SetHeaderText(GetHeaderText());
}

void cDescriptionPane::SetDescription(const Jy::PureUcs2& text) {
  if (mPlain != nullptr) mPlain->SetText(text);
  // An inactive scrolling component gets no text. That is why Activate activates the components
  // before calling UpdateInfo.
  if (mScrolling != nullptr && mScrolling->HasFlags(GUI::cGUIComponent::kFlagActive))
    mScrolling->SetText(text, 0, 0);
}

void cDescriptionPane::Activate(std::int32_t mode) {
  ActivatePane(static_cast<std::uint32_t>(mode));
  UpdateInfo(false);
}

void cDescriptionPane::Activated() {
  if (mScrolling != nullptr) SetScrollbarTarget(mScrolling->GetScrollBarTarget());
  SetHeaderText(GetHeaderText());
}

void cDescriptionPane::OnPreRender() {
  const cGUIJYMovieNodeOwner& clip = GetContentClipArea();
  // Runs before each render, keeping the text's border at the current clip area.
  if (mText.IsValid() && clip.IsValid()) mText.SetWorldBorder(clip, 0);
}
