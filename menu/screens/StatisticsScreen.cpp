/*
 * Shows the current table game's statistics as a scrolling list, and lets the player switch
 * between all-time values and values since the last reset, or reset them. cStatisticsData is the
 * list's row handler: it binds each row's parts from the movie, fills in name and value from the
 * game for the index the list asks for, and draws the focus by swapping backgrounds and text
 * colours. cStatisticsScreen owns the list and the optional scroll bar, filter button, chooser,
 * reset button and arrows, and it keeps mAllTime. Each filter change goes through OnFilterChanged,
 * which pushes mAllTime into the data, bumps dataVersion, and updates the label and the chooser.
 */
#include "menu/screens/StatisticsScreen.h"

#include <string>

#include "content/TableInfoHolder.h"
#include "content/UserProfileHandler.h"
#include "gui/GUI.h"
#include "gui/GUIParamHolder.h"
#include "gui/components/ScrollBar.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/screens/GUINavigationLayout.h"
#include "gui/screens/GUIScreen.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUISFX.h"
#include "menu/MenuTableGame.h"
#include "menu/infopane/InfoPane.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "menu/widgets/WidgetAnim.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"

namespace {

// Reinterprets the UTF-16 code units as 16-bit values without conversion; the length is the count
// of code units.
Jy::PureUcs2 Wide(const std::u16string& text) {
  return Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(text.data()),
                      static_cast<std::int32_t>(text.size()));
}

// Looks in the GUI's parameter holder first and then in the string table. With neither it returns
// a static empty string, so the returned reference stays valid.
const Jy::Ucs2& TextOf(const Jy::PureString& key) {
  static const Jy::Ucs2 none;
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) return holder->GetText(key);
  return StringTable::sInstance != nullptr ? StringTable::sInstance->getData(key) : none;
}

cGameGUIJYAnim* AnimOf(const cGUIJYMovieNodeOwner& owner) {
  return owner.IsValid() ? owner.AsAnim() : nullptr;
}

// Names of the kParts nodes that BindRows binds for each row.
constexpr const char* kPartNames[cStatisticsData::kParts] = {"BackgroundOn", "BackgroundOff", "Name",
                                                             "Value"};
constexpr const char* kAllTimeKey = "STATISTICS_ALL_TIME";
constexpr const char* kSinceResetKey = "STATISTICS_LAST_RESET";
constexpr float kMinimumFontSize = 8.0f;

}  // namespace

// ---------------------------------------------------------------- the rows

std::int32_t cStatisticsData::GetDataSize() const { return mGame != nullptr ? mGame->GetStatsNum() : 0; }

std::int32_t cStatisticsData::Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                                         cGUIJYMovieNodeOwner* owner) {
  // A fresh binding starts with no focused row; OnMovieChanged only clamps a focus that already
  // exists.
  mFocusedRow = -1;
  return OnMovieChanged(rows, touch, owner);
}

std::int32_t cStatisticsData::OnMovieChanged(GUI::cGUIComponentGroup*, GUI::cGUITouchHandler*,
                                             cGUIJYMovieNodeOwner* owner) {
  // Old bindings are dropped first, so an owner without a valid movie leaves no rows, and the list
  // is told 0.
  mRows.clear();
  mClipArea.Invalidate();
  if (owner == nullptr || !owner->IsValid()) return 0;
  const Jy::SharedPointer<cGUIJYMovie>& movie = owner->GetMovie();
  // The clip area is optional; without it OnActivate leaves the rows unclipped.
  if (InfoPaneParts::NodeExists(movie, "Root.Leaderboard.ClipArea"))
    mClipArea.Set(movie, Jy::PureString("Root.Leaderboard.ClipArea"));
  InfoPaneParts::BindRows(*owner, kPartNames, kParts, mRows);
  // A focus past the new row count moves to the last row: focus 7 with 5 rows becomes 4, and with
  // no rows it becomes -1.
  if (mFocusedRow >= GetRowCount()) mFocusedRow = GetRowCount() - 1;
  return GetRowCount();
}

void cStatisticsData::ShowFocus(std::int32_t row, bool focused) const {
  // Row -1 (no focus) and stale rows stop here, which lets SetFocused pass mFocusedRow without
  // checking it.
  if (row < 0 || row >= GetRowCount()) return;
  for (const std::int32_t part : {kName, kValue}) {
    if (focused)
      GetPart(row, part).SetSelectionTextColor(true);
    else
      GetPart(row, part).SetDefaultTextColor(true);
  }
  if (focused) {
    GetPart(row, kBackgroundOn).Show();
    GetPart(row, kBackgroundOff).Hide();
  } else {
    GetPart(row, kBackgroundOff).Show();
    GetPart(row, kBackgroundOn).Hide();
  }
}

void cStatisticsData::SetupRow(GUI::cGUIComponentGroup*, std::int32_t row, std::int32_t index, bool focused) {
  if (row < 0 || row >= GetRowCount()) return;
  // Rows beyond the last statistic are blanked: with 3 statistics and 5 rows, indices 3 and 4 show
  // an empty name and value.
  if (index < 0 || index >= GetDataSize()) {
    GetPart(row, kName).SetScaleText(Jy::PureUcs2(), 0.0f, kMinimumFontSize);
    GetPart(row, kValue).SetScaleText(Jy::PureUcs2(), 0.0f, kMinimumFontSize);
  } else {
    GetPart(row, kName).SetScaleText(Wide(mGame->GetStatName(index)), 0.0f, kMinimumFontSize);
    // The value depends on mAllTime, so a filter change shows only once the rows are set up again.
    GetPart(row, kValue).SetScaleText(Wide(mGame->GetStatValue(index, mAllTime)), 0.0f, kMinimumFontSize);
  }
  if (focused) mFocusedRow = row;
  ShowFocus(row, focused);
}

void cStatisticsData::SetFocused(GUI::cGUIComponentGroup*, std::int32_t row, std::int32_t) {
  // The old row is unfocused only when it differs, so refocusing the same row just redraws it as
  // focused.
  if (mFocusedRow != row) ShowFocus(mFocusedRow, false);
  if (row != -1) ShowFocus(row, true);
  mFocusedRow = row;
}

void cStatisticsData::OnActivate() {
  // Clips each bound part to the clip area's world border. OnPreRender calls this every frame, so
  // rows moved by scrolling stay clipped.
  if (!mClipArea.IsValid()) return;
  for (const cGUIJYMovieNodeOwner& part : mRows)
    if (part.IsValid()) part.SetWorldBorder(mClipArea, 0);
}

// ---------------------------------------------------------------- the screen

RTI_DEFINE_CLASS(cStatisticsScreen)
void cStatisticsScreen::InitClass(cClassRTIBase* rti, cStatisticsScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  // The scroll bar's class name; when it is left empty, no scroll bar is made.
  RTI_ADD_PROPERTY(rti, cStatisticsScreen, "ScrollBar", mScrollBarClass);
}

void EnsureStatisticsScreenLinked() { (void)&cStatisticsScreen::s_ClassRTI; }

cStatisticsScreen::cStatisticsScreen() : mData(new cStatisticsData), mListKeys(this) {
  // The list moves its own cursor.
  mUseAutoNav = false;
}

cStatisticsScreen::~cStatisticsScreen() {
  // The key handler and the profile delegate are also removed in Deactivate; removing them here
  // covers a screen destroyed while still active.
  RemoveKeyboardEventHandler(&mListKeys);
  mProfileChanged.Unregister();
  mIcon.Destroy();
}

void cStatisticsScreen::OnInitialize(Jy::LoadRepository&) {
  if (mScreen == nullptr || mComponents == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  GUI::cGUIComponentGroup& group = *mComponents;
  cGUIListBox::sDescriptor list;
  // The rows step; they do not slide.
  list.animated = false;
  list.wrap = false;
  list.highlightOnlyFocused = false;
  // The list takes mData as its row handler and calls back into it for the row count, row contents
  // and focus.
  mList = new cGUIListBox(&group, list, Jy::SharedPointer<cGUIListBox::cHandlerInterface>(mData.get()), movie,
                          Jy::PureString("Root.Leaderboard.ListBox"), kListId);
  // The scroll bar's target is the list's scroll target, so the bar follows the list.
  if (mScrollBarClass.length > 0) {
    mScrollBar = static_cast<cGUIScrollBar*>(
        InfoPaneParts::MakeComponent(mScrollBarClass, group, movie, "Root.Leaderboard.ScrollBar",
                                     kScrollBarId, &cGUIScrollBar::s_ClassRTI)
            .mObject);
    mScrollBar->SetPlayAnimOnDeactivate(false);
    mScrollBar->SetTarget(mList->GetScrollBarTarget());
  }
  // Navigation starts on the filter button when the movie has one, otherwise on the list.
  GUI::cGUINavigationNode* first = &mList->GetNavNode();
  if (InfoPaneParts::NodeExists(movie, "Root.Leaderboard.FilterBtn")) {
    auto* filter = new cMenuButtonComponent(&group, movie, Jy::PureString("Root.Leaderboard.FilterBtn"),
                                            kFilterButtonId, 0.05f, nullptr, true);
    first = &filter->GetNavNode();
  }
  if (InfoPaneParts::NodeExists(movie, "Root.Leaderboard.FilterChooser")) {
    cGUIChooserBase::sDescriptor descriptor;
    mChooser = new cGUIChooser(&group, movie, Jy::PureString("Root.Leaderboard.FilterChooser"), descriptor,
                               kChooserId, 0.1f);
    // Option data 1 means all-time and 0 means since-reset; OnComponentEvent and OnFilterChanged
    // read and set the selection through this data.
    mChooser->AddOption(Jy::PureString(kAllTimeKey), 1);
    mChooser->AddOption(Jy::PureString(kSinceResetKey), 0);
  }
  if (InfoPaneParts::NodeExists(movie, "Root.Leaderboard.ResetBtn"))
    new cMenuButtonComponent(&group, movie, Jy::PureString("Root.Leaderboard.ResetBtn"), kResetButtonId, 0.1f,
                             nullptr, true);
  for (const auto& [path, id] :
       {std::pair<const char*, std::int32_t>{"Root.Leaderboard.ArrowUp", kArrowUpId},
        std::pair<const char*, std::int32_t>{"Root.Leaderboard.ArrowDown", kArrowDownId}}) {
    // Each arrow is made only if its node exists; presses reach OnComponentEvent and scroll the
    // list by one step.
    if (InfoPaneParts::NodeExists(movie, path))
      new cPressableGUIButton(&group, movie, Jy::PureString(path), id, kArrowDelay);
  }
  if (mNavigation != nullptr) mNavigation->mFirst = first;
  mScreen->AutoRegisterTouchableComponents(true);
}

void cStatisticsScreen::OnPostInitialize() {
  mListKeys.mPriority = kListKeyPriority;
  mListKeys.mId = kListKeyId;
  cDelayedActivationScreen::OnPostInitialize();
  // Each screen starts on all-time values; the game is fetched again on every Activate.
  mAllTime = true;
  mData->SetGame(cMenuTableGame::Current());
  ++mData->dataVersion;
}

void cStatisticsScreen::SetupNodes() {
  if (mScreen == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  // A missing node leaves its owner invalid, so the later IsValid checks skip it instead of using
  // an old binding.
  const auto bind = [&movie](cGUIJYMovieNodeOwner& owner, const char* path) {
    if (InfoPaneParts::NodeExists(movie, path))
      owner.Set(movie, Jy::PureString(path));
    else
      owner.Invalidate();
  };
  bind(mTouchScrollArea, "Root.Leaderboard.TouchScrollArea");
  bind(mTableIcon, "Root.Leaderboard.TableIcon");
  bind(mAnim, "Root.Anim");
  bind(mFilterText, "Root.Leaderboard.FilterText");
}

void cStatisticsScreen::Activate(std::int32_t flags) {
  cDelayedActivationScreen::Activate(flags);
  // The table and its index in the holder are looked up on each activation; StartActivation shows
  // the default icon when the index is negative.
  mPlayTableID = GetPlayTableID();
  mTableIndex = gTableInfoHolder.FindTableInfoByContextID(mPlayTableID);
  mData->SetGame(cMenuTableGame::Current());
  ++mData->dataVersion;
}

void cStatisticsScreen::StartActivation() {
  // The handler is removed before it is added, so repeated activations do not register it twice.
  RemoveKeyboardEventHandler(&mListKeys);
  AddKeyboardEventHandler(&mListKeys, false);
  mListKeys.SetFocused();
  ActivateButtonLayer();
  if (cGUIJYPlaneNode* plane = mTableIcon.IsValid() ? mTableIcon.AsPlane() : nullptr) {
    const Jy::SharedPointer<cTableInfoBase> record =
        mTableIndex >= 0 ? gTableInfoHolder.GetTableInfo(mTableIndex) : Jy::SharedPointer<cTableInfoBase>();
    Jy::Texture* icon = record.get() != nullptr ? record->GetIconTexture(false) : nullptr;
    // The old icon reference is released before the new one is taken; a table without an icon
    // texture falls back to the plane's default texture.
    mIcon.Destroy();
    if (icon != nullptr) {
      mIcon.CreateRef(icon);
      plane->SetTexture(&mIcon);
    } else {
      plane->SetDefaultTexture(true);
    }
  }
  // Passing false also moves the chooser to the current filter.
  OnFilterChanged(false);
  mData->OnActivate();
  mData->SetAllTime(mAllTime);
  ++mData->dataVersion;
  // Animation 0 plays the screen in, and OnActivate reports done once it stops; Deactivate plays
  // animation 1, and OnDeactivate waits the same way.
  if (cGameGUIJYAnim* anim = AnimOf(mAnim)) WidgetAnim::Start(anim, 0);
  // Registered only while the screen is active: a profile load refreshes the rows and the label,
  // and Deactivate unregisters it.
  mProfileChanged.Register(
      PlatformLib::Singleton<cUserProfileHandler>::Get()->profileLoaded,
      Jy::Delegate<void()>::create<cStatisticsScreen, &cStatisticsScreen::OnUserProfileChanged>(*this));
}

bool cStatisticsScreen::OnActivate(float) { return WidgetAnim::Stopped(AnimOf(mAnim)); }

void cStatisticsScreen::Deactivate(std::int32_t flags) {
  if (cGameGUIJYAnim* anim = AnimOf(mAnim)) WidgetAnim::Start(anim, 1);
  RemoveKeyboardEventHandler(&mListKeys);
  cDelayedActivationScreen::Deactivate(flags);
  mProfileChanged.Unregister();
}

bool cStatisticsScreen::OnDeactivate(float) { return WidgetAnim::Stopped(AnimOf(mAnim)); }

void cStatisticsScreen::OnPreRender() { mData->OnActivate(); }

// ---------------------------------------------------------------- the filter and the reset

void cStatisticsScreen::Refresh() {
  mData->SetAllTime(mAllTime);
  ++mData->dataVersion;
}

void cStatisticsScreen::OnFilterChanged(bool fromChooser) {
  Refresh();
  if (mFilterText.IsValid()) {
    // The label shows the STATISTICS_ALL_TIME text when mAllTime is set, otherwise
    // STATISTICS_LAST_RESET.
    const Jy::Ucs2& text = TextOf(Jy::PureString(mAllTime ? kAllTimeKey : kSinceResetKey));
    mFilterText.SetScaleText(text, 0.0f, kMinimumFontSize);
  }
  // When the chooser made the change it already shows the choice, so it is not written back;
  // otherwise mAllTime true selects the option with data 1.
  if (!fromChooser && mChooser != nullptr) mChooser->SetSelectedByData(mAllTime ? 1 : 0);
}

void cStatisticsScreen::OnClearAudits() {
  auto* box = new cGUIMsgBoxProcess(Jy::PureString("AUDITS_AREYOUSURE"), 4, 1, 0, nullptr);
  box->AddFunction(
      "CLEAR_AUDITS", 0,
      cGUIMsgBoxProcess::Callback::create<cStatisticsScreen, &cStatisticsScreen::OnClearAudits_Yes>(*this),
      0);
  box->AddFunction("MBCANCEL", 1, {}, 0);
}

void cStatisticsScreen::OnClearAudits_Yes(cGUIMsgBoxProcess*) {
  // After a reset the since-reset view is shown; OnFilterChanged then refills the rows and updates
  // the chooser and the label.
  mAllTime = false;
  if (cMenuTableGame* game = cMenuTableGame::Current()) game->ResetBookings();
  OnFilterChanged(false);
}

void cStatisticsScreen::OnUserProfileChanged() { OnFilterChanged(false); }

// ---------------------------------------------------------------- input

void cStatisticsScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  if (event == 4 && componentId == kChooserId && mChooser != nullptr) {
    const std::int32_t selected = mChooser->GetSelected();
    // mAllTime is true only if the selection is in range and its option data is 1; an out-of-range
    // selection such as -1 gives the since-reset view.
    mAllTime = selected >= 0 && selected < mChooser->mOptions.count && mChooser->mOptions[selected].data == 1;
    OnFilterChanged(true);
    return;
  }
  // Button presses arrive as event 0; any other event is ignored.
  if (event != 0) return;
  switch (componentId) {
    case kFilterButtonId:
      mAllTime = !mAllTime;
      OnFilterChanged(false);
      break;
    case kResetButtonId:
      OnClearAudits();
      break;
    case kArrowUpId:
      if (mList != nullptr) mList->ScrollBar_OnPrev();
      break;
    case kArrowDownId:
      if (mList != nullptr) mList->ScrollBar_OnNext();
      break;
    default:
      break;
  }
}

bool cStatisticsScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.IsHeld()) return false;
  switch (event.button) {
    case 30:
    case 31:
      // These two codes go to the list; the list's own answer says whether the event was taken.
      return mList != nullptr && mList->OnButtonEvent(event);
    case 3:
      // This code toggles the filter like the filter button does, with the switch sound.
      mAllTime = !mAllTime;
      gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotSwitch));
      OnFilterChanged(false);
      return true;
    default:
      return false;
  }
}

bool cStatisticsScreen::OnKeyEvent(GUI::sButtonEventData& event) {
  const bool taken = HandleKey(event);
  // Key input is noted whether or not the key was taken.
  NoteKeyInput();
  return taken;
}

bool cStatisticsScreen::HandleKey(GUI::sButtonEventData& event) {
  cLOMScreenLayer* layer = GetScreenLayer();
  // While the list keys have focus, key 4 becomes list button 31 and key 7 becomes 30; all other
  // keys go to the layer unchanged.
  if (mListKeys.HasFocus()) {
    if (event.button == 4 || event.button == 7) {
      GUI::sButtonEventData button = event;
      button.button = event.button == 4 ? 31 : 30;
      return mList != nullptr && mList->OnButtonEvent(button);
    }
    return layer != nullptr && layer->OnButtonEvent(event);
  }
  // The screen's own handler: left, right, up, down and confirm as the
  // layer's buttons.
  static constexpr std::int32_t kKeyButtons[] = {6, 5, 7, 4, -1, 0};
  // Other keys are mapped through the table: key 0 becomes layer button 6 and key 5 becomes 0. Key
  // 4 maps to -1 and, like any key outside 0 to 5, is not taken.
  if (event.button < 0 || event.button > 5 || kKeyButtons[event.button] < 0 || layer == nullptr) return false;
  GUI::sButtonEventData button = event;
  button.button = kKeyButtons[event.button];
  return layer->OnButtonEvent(button);
}

void cStatisticsScreen::OnGainKeyboardFocus() {
  // A focus is shown only to a player on buttons or keys.
  if (mNavigation == nullptr || mScreen == nullptr || mScreen->GetInputMode() < GUI::cGUIScreen::kInputButtons)
    return;
  // With the list keys focused, the navigation focus goes to the list; otherwise to the back
  // button, else the home button, else it stays where it is.
  if (mListKeys.HasFocus()) {
    if (mList != nullptr) mNavigation->SetFocused(&mList->GetNavNode());
    return;
  }
  if (mUseBackButton)
    mNavigation->SetFocused(&GetBackNode());
  else if (mUseHomeButton)
    mNavigation->SetFocused(&GetHomeNode());
}
