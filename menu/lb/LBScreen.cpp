/*
 * Runs the leaderboard screen. Configuration adds data sources (categories) and extra boards, and
 * OnInitialize builds the carousel, category dial, filter controls, arrows and a pool of list
 * panels. The dial calls back into the screen as its options come into view: ActivateLB lends a
 * free panel to a category, SetLBPosition slides it, SetActiveLB names the centred one, and
 * DeactivateLB frees it. When a scroll ends, only the active category keeps its panel. Each
 * category's scroll position is saved when its panel is freed. Filter, table and category changes
 * go to every source, and changes are reported as leaderboard-filter events.
 */
#include "menu/lb/LBScreen.h"

#include <cmath>
#include <string>

#include "content/TableInfoHolder.h"
#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/components/Labels.h"
#include "gui/components/ScrollBar.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/screens/GUIScreen.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/scene/Space.h"
#include "menu/GUISFX.h"
#include "menu/infopane/InfoPaneDialSwitch.h"
#include "menu/lb/LBListSelector.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/PauseScreen.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/IndicatorHandler.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "menu/widgets/WidgetAnim.h"
#include "telemetry/AppEvents.h"
#include "telemetry/DownloadEvents.h"

// Taking the address of the class's RTI object ties it into the program, so the lookup by the name
// set in the constructor can find it.
void EnsureLBScreenClassesLinked() {
  // The screen's default carousel is made by class name.
  (void)&cTableSwitchComponent::s_ClassRTI;
}

namespace {

// Optional hook run at the end of every StartActivation. SetScoreSyncStarter replaces it and
// returns the previous hook.
cLBScreen::ScoreSyncStarter sScoreSyncStarter = nullptr;

// Delay argument given to the four arrow buttons; kButtonDelay is the one given to the other
// buttons and the chooser.
constexpr float kArrowDelay = -0.5f;
constexpr float kButtonDelay = -1.0f;
// Keys 4 to 7 as the screen's list and category buttons.
constexpr std::int32_t kKeyButtons[] = {31, 29, 28, 30};

// Gives null for an unbound node, and that null is passed straight to the WidgetAnim calls.
cGameGUIJYAnim* AnimOf(const cGUIJYMovieNodeOwner& owner) {
  return owner.IsValid() ? owner.AsAnim() : nullptr;
}

// String-table keys of the filter ids. Any other id gives an empty key, which GetFilterName turns
// into empty text.
Jy::PureString KeyOfFilter(std::int32_t filter) {
  switch (filter) {
    case 0:
      return Jy::PureString("SCOREBOARD_OVERALL");
    case 1:
      return Jy::PureString("LBMYSELF");
    case 2:
      return Jy::PureString("LBFRIENDS");
    case 3:
      return Jy::PureString("MY_COUNTRY");
    default:
      return Jy::PureString();
  }
}

// Nodes that SetupLBs or SetupNodes could not bind are skipped, so a missing caption node is
// harmless.
void ShowText(const cGUIJYMovieNodeOwner& node, const Jy::PureUcs2& text) {
  if (node.IsValid()) node.SetScaleText(text, 0.0f, cLBScreen::kMinTextSize);
}

}  // namespace

// The leaderboard screen's classes register in this order: the screen, the
// data handlers, the dial, the rows, the extra entry.

RTI_DEFINE_CLASS_KIND(cLBScreen, tLBScreenClass)
void cLBScreen::InitClass(cClassRTIBase* rti, cLBScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  // OnInitialize accepts only the value 1 here and stops the program on any other.
  RTI_ADD_PROPERTY(rti, cLBScreen, "Type", mType);
  RTI_ADD_PROPERTY(rti, cLBScreen, "Indicator", mIndicatorClass);
  RTI_ADD_PROPERTY(rti, cLBScreen, "ScrollBar", mScrollBarClass);
  RTI_ADD_PROPERTY(rti, cLBScreen, "TableSwitch", mTableSwitchClass);
  // Handed to the dial, which scales the slide of each panel by it.
  RTI_ADD_PROPERTY(rti, cLBScreen, "PageRatio", mPageRatio);
}

RTI_DEFINE_ABSTRACT_CLASS(cBasicLeaderboardData)
void cBasicLeaderboardData::InitClass(cClassRTIBase*, cBasicLeaderboardData*) {}

RTI_DEFINE_CLASS_KIND(cOnlineHighscoreData, tPostSerializeClassRTI<cOnlineHighscoreData>)
void cOnlineHighscoreData::InitClass(cClassRTIBase* rti, cOnlineHighscoreData*) {
  RTI_ADD_PARENT(rti, cBasicLeaderboardData);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cOnlineHighscoreData, "DataRow", SetDataRow, GetDataRow);
  RTI_ADD_PROPERTY(rti, cOnlineHighscoreData, "NameKey", mNameKey);
  RTI_ADD_PROPERTY(rti, cOnlineHighscoreData, "Type", mType);
  RTI_ADD_PROPERTY(rti, cOnlineHighscoreData, "LBID", mLBID);
  rti->AddProperty(new tLBBoolRTIProperty<cOnlineHighscoreData>(Jy::PureString("Superscore"),
                                                                &cOnlineHighscoreData::SetSuperscore,
                                                                &cOnlineHighscoreData::GetSuperscore),
                   false);
  rti->AddProperty(new tLBBoolRTIProperty<cOnlineHighscoreData>(Jy::PureString("Wizardscore"),
                                                                &cOnlineHighscoreData::SetWizardscore,
                                                                &cOnlineHighscoreData::GetWizardscore),
                   false);
}

RTI_DEFINE_CLASS_KIND(cSuperLeagueData, tPostSerializeClassRTI<cSuperLeagueData>)
void cSuperLeagueData::InitClass(cClassRTIBase* rti, cSuperLeagueData*) {
  RTI_ADD_PARENT(rti, cBasicLeaderboardData);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cSuperLeagueData, "DataRow", SetDataRow, GetDataRow);
  rti->AddProperty(new tLBBoolRTIProperty<cSuperLeagueData>(
                       Jy::PureString("Team"), &cSuperLeagueData::SetTeam, &cSuperLeagueData::GetTeam),
                   false);
  rti->AddProperty(new tLBBoolRTIProperty<cSuperLeagueData>(
                       Jy::PureString("Honor"), &cSuperLeagueData::SetHonor, &cSuperLeagueData::GetHonor),
                   false);
}

RTI_DEFINE_CLASS(cLBScreenDialSwitch)
void cLBScreenDialSwitch::InitClass(cClassRTIBase* rti, cLBScreenDialSwitch*) {
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

RTI_DEFINE_ABSTRACT_CLASS(cBasicLeaderboardDataRow)
void cBasicLeaderboardDataRow::InitClass(cClassRTIBase* rti, cBasicLeaderboardDataRow*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

RTI_DEFINE_CLASS(cBasicLeaderboardDataDefaultRow)
void cBasicLeaderboardDataDefaultRow::InitClass(cClassRTIBase* rti, cBasicLeaderboardDataDefaultRow*) {
  RTI_ADD_PARENT(rti, cBasicLeaderboardDataRow);
}

RTI_DEFINE_CLASS(cPSOnlineLBDataRow)
void cPSOnlineLBDataRow::InitClass(cClassRTIBase* rti, cPSOnlineLBDataRow*) {
  RTI_ADD_PARENT(rti, cBasicLeaderboardDataDefaultRow);
}

RTI_DEFINE_CLASS(cLBScreenExtraTableListEntry)
void cLBScreenExtraTableListEntry::InitClass(cClassRTIBase* rti, cLBScreenExtraTableListEntry*) {
  RTI_ADD_PROPERTY(rti, cLBScreenExtraTableListEntry, "ID", mID);
  RTI_ADD_PROPERTY(rti, cLBScreenExtraTableListEntry, "AllTimeLBID", mAllTimeLBID);
  RTI_ADD_PROPERTY(rti, cLBScreenExtraTableListEntry, "Texture", mTexture);
}

// Returns null when no texture name is configured or neither lookup finds a preloaded texture.
// AddExtraLBs leaves such entries out of the carousel.
Jy::Texture* cLBScreenExtraTableListEntry::GetTexture() const {
  if (mTexture.length == 0) return nullptr;
  const cGraphicsLib& library = GUI::gGUI.GetGraphicsLib();
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  cGUIJYTexture* texture = nullptr;
  if (holder != nullptr) {
    Jy::String path;
    // First try the name under the GUI parameter holder's graphics path.
    path.format("%n%n", holder->GetGFxPath(), mTexture);
    texture = library.GetPreloadedTextureByName(path);
  }
  // The library keeps its preloaded textures by the names the init
  // configuration gives, which are bare names in its graphics folder.
  if (texture == nullptr) texture = library.GetPreloadedTextureByName(mTexture);
  return texture != nullptr ? texture->texture() : nullptr;
}

// ---------------------------------------------------------------- dial

cLBScreenDialSwitch::cLBScreenDialSwitch() {
  // The dial moves left and right and uses the screen's own speeds. SetOptionNum lowers the
  // maximum speed while shrinking, and OnSizeChangeFinished restores it.
  mAxis = kAxisHorizontal;
  mButtonSpeed = kButtonSwitchSpeed;
  mScroller.maxSpeed = kScrollerMaxSpeed;
  mScroller.acceleration = kScrollerAcceleration;
  mScroller.deceleration = kScrollerDeceleration;
}

// Lays out one option per data source, each one area length wide, and places the dial. For
// example, with a width of 100 and three sources, the centres are 50, 150 and 250, the period is
// 300 and the arrival tolerance is 150.
void cLBScreenDialSwitch::InitOptions() {
  mOptions.removeAll();
  const float w = AreaLength();
  // Without an owner screen the dial has no options, and its period is zero.
  const std::int32_t count =
      mOwner != nullptr ? static_cast<std::int32_t>(mOwner->GetDataSources().size()) : 0;
  for (std::int32_t j = 0; j < count; ++j) {
    sOption& option = mOptions.add();
    option = sOption{(static_cast<float>(j) + 0.5f) * w, w, j};
  }
  mPeriod = static_cast<float>(count) * w;
  // One category cannot be dragged.
  mTouchLock = count < 2;
  mArrivalTolerance = 1.5f * w;
  // A valid initial option (a returning screen's category) places the dial on its centre.
  // Otherwise the dial goes to the first option; with no options, the position is left as it was.
  if (mInitialOption >= 0 && mInitialOption < count)
    mPosition = mOptions[mInitialOption].centre;
  else if (count > 0)
    mPosition = mOptions[0].centre;
  // The base starts a first activation on option 0 whatever we chose.
  if (mInitialOption >= 0 && mInitialOption < count) mFirstActivation = false;
  // The initial option is used once, so a later InitOptions starts on the first option unless
  // SetInitialOption is called again.
  mInitialOption = -1;
  // Both counts match the layout, so no size change is pending.
  mCurrentCount = mTargetCount = count;
}

cDialSwitchBaseComponent::sOptionInfo cLBScreenDialSwitch::GetOptionInfo(std::int32_t index) const {
  // Out-of-range indexes give a default-constructed info.
  if (index < 0 || index >= mOptions.count) return {};
  return {mOptions[index].centre, mOptions[index].width};
}

const cLBScreenDialSwitch::sOption* cLBScreenDialSwitch::OptionOf(const sVisibleOption& visible) const {
  return visible.index >= 0 && visible.index < mOptions.count ? &mOptions[visible.index] : nullptr;
}

// Places a newly visible copy of an option, shifted by the band offset, and lends it a panel.
// ActivateLB does nothing when the category already has one.
void cLBScreenDialSwitch::SetupVisibleOption(sVisibleOption& visible, float bandOffset) {
  const sOption* option = OptionOf(visible);
  if (option == nullptr) return;
  visible.size = option->width;
  visible.position = option->centre + bandOffset;
  if (mOwner != nullptr) mOwner->ActivateLB(option->category);
}

// Slides the option's panel and makes it the active category when the dial is near its centre. The
// slide position is pageRatio × relative / (2 × width) + 0.5. For example, with width 100 and
// ratio 1, relative 0 gives the rest position 0.5 and relative 100 gives 1.0.
void cLBScreenDialSwitch::UpdateVisibleOption(sVisibleOption& visible, float relativePosition,
                                              float dialPosition) {
  const sOption* option = OptionOf(visible);
  // A zero or NaN width is skipped, because it would divide by zero.
  if (option == nullptr || mOwner == nullptr || !(option->width > 0.0f)) return;
  mOwner->SetLBPosition(option->category, mPageRatio * relativePosition / (2.0f * option->width) + 0.5f);
  // The distance is folded back by one period only, so it handles the dial being up to two periods
  // away. For example, a period of 300 with the dial at 340 and the copy at 40 gives 300, then 0,
  // so the option becomes active.
  float d = std::fabs(dialPosition - visible.position);
  if (d >= mPeriod && mPeriod > 0.0f) d -= mPeriod;
  if (d < option->width / 2.0f) mOwner->SetActiveLB(option->category);
}

// Frees the category's panel only if no other visible copy shows the same option. Otherwise the
// panel would vanish while a wrapped copy still needs it.
void cLBScreenDialSwitch::DeactivateVisibleOption(std::int32_t visibleIndex) {
  if (visibleIndex < 0 || visibleIndex >= mVisible.count || mOwner == nullptr) return;
  const std::int32_t option = mVisible[visibleIndex].index;
  for (std::int32_t i = 0; i < mVisible.count; ++i)
    if (i != visibleIndex && mVisible[i].index == option) return;
  if (const sOption* shown = OptionOf(mVisible[visibleIndex])) mOwner->DeactivateLB(shown->category);
}

// Frees every shown panel from the last one backwards, since each removal shifts later entries
// down. The flag is ignored.
void cLBScreenDialSwitch::DeactivateVisibleOptions(bool) {
  if (mOwner == nullptr) return;
  while (mOwner->GetVisiblePanels().count > 0)
    mOwner->DeactivateLBByIndex(mOwner->GetVisiblePanels().count - 1);
}

void cLBScreenDialSwitch::OnScrollStarted() {
  if (mOwner != nullptr) mOwner->OnScrollStarted();
}

void cLBScreenDialSwitch::OnSwitchAnimStart() {
  // Slow moves stay silent. Negative velocity plays the page sound, and positive velocity plays
  // page-back.
  if (std::fabs(mScroller.velocity) <= kSoundSpeed) return;
  const cGUISFX::eSlot slot = mScroller.velocity < 0.0f ? cGUISFX::SlotPage : cGUISFX::SlotPageBack;
  gGUISFX.PlaySFX(gGUISFX.GetSlot(slot));
}

// Hands the user flag to the screen before forgetting the visible copies, because the screen's
// handler frees every panel but the active one.
void cLBScreenDialSwitch::OnScrollFinished() {
  mButtonStep = false;
  if (mOwner != nullptr) mOwner->OnScrollFinished(mUser);
  ForgetVisible();
  mState = kIdle;
}

// Changes the number of offered categories. Growing, keeping the count, or shrinking to none takes
// effect at once. When shrinking, the dial first scrolls back to the last kept option's centre if
// it is past it. For example, with centres 50, 150, 250 and the dial at 250, n = 2 gives d = 100,
// so the dial scrolls back to 150.
void cLBScreenDialSwitch::SetOptionNum(std::int32_t n) {
  // A negative count is treated as zero.
  if (n < 0) n = 0;
  mTargetCount = n;
  if (n >= mCurrentCount) {
    OnSizeChangeFinished(false);
    return;
  }
  // No category stays: the dial stays still and shows no panel.
  if (n == 0) {
    OnSizeChangeFinished(false);
    return;
  }
  const float c = mOptions[n - 1].centre;
  float d = mPosition - c;
  // The distance is folded by one period, so a dial that has wrapped is compared within the same
  // lap.
  if (mPeriod > 0.0f && d >= mPeriod) d -= mPeriod;
  if (d <= 0.0f) {
    OnSizeChangeFinished(true);
    return;
  }
  // The shrink is run as a button-style step at kShrinkSpeed, with a linked switch started
  // alongside. The state kSizeChange marks it so OnSizeChangeFinished can tell it from a user
  // scroll.
  mScroller.position = mPosition;
  mScroller.target = c;
  mScroller.velocity = -kShrinkSpeed;
  mScroller.maxSpeed = kShrinkSpeed;
  mButtonStep = true;
  if (mLinked != nullptr) mLinked->StartLinkedSwitch();
  OnScrollStarted();
  OnSwitchAnimStart();
  mState = kSizeChange;
}

// Applies the target count and rebuilds what depends on it. The period becomes the sum of the kept
// options' widths, every panel is freed, and the dial position is re-evaluated.
void cLBScreenDialSwitch::OnSizeChangeFinished(bool) {
  // Read before the state is reset: true only for a scroll that is neither idle nor the size
  // change itself.
  const bool moving = mState != kIdle && mState != kSizeChange;
  mCurrentCount = mTargetCount;
  float length = 0.0f;
  for (std::int32_t j = 0; j < mCurrentCount && j < mOptions.count; ++j) length += mOptions[j].width;
  mPeriod = length;
  DeactivateVisibleOptions(true);
  ForgetVisible();
  if (mState == kSizeChange) mState = kIdle;
  OnDialPositionChanged();
  // Undoes the lower limit SetOptionNum set for the shrink.
  mScroller.maxSpeed = kScrollerMaxSpeed;
  if (mOwner != nullptr) mOwner->SetIndicatorSize(mCurrentCount);
  // Outside a user or button scroll, nothing else would end the change. The screen's
  // scroll-finished step runs here to keep only the active panel, and the dial's visible record is
  // cleared again after it.
  if (!moving && mOwner != nullptr) {
    mOwner->OnScrollFinished(false);
    ForgetVisible();
  }
}

// ---------------------------------------------------------------- screen

cLBScreen::ScoreSyncStarter cLBScreen::SetScoreSyncStarter(ScoreSyncStarter starter) {
  const ScoreSyncStarter previous = sScoreSyncStarter;
  sScoreSyncStarter = starter;
  return previous;
}

// The default carousel class is named here; EnsureLBScreenClassesLinked makes sure the name can be
// created.
cLBScreen::cLBScreen() : mTableSwitchClass("cTableSwitchComponent"), mLBKeys(this) {}

// Detaches every source from its list box and from this screen, so a source that lives on holds no
// pointer into the destroyed screen.
cLBScreen::~cLBScreen() {
  RemoveKeyboardEventHandler(&mLBKeys);
  for (const Jy::SharedPointer<cBasicLeaderboardData>& source : mSources) {
    source->SetListBox(nullptr);
    source->SetOwnerScreen(nullptr);
  }
}

// Handles configuration structs that name no property. Leaderboard data objects become categories
// and extra-table entries become extra boards, in configuration order. Any other created object is
// destroyed. Entries over capacity are reported as data errors.
void cLBScreen::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  if (serializer == nullptr || !node.value.isStruct()) return;
  const cObjectPtr object = serializer->CreateObject(node);
  if (object.mObject == nullptr) return;
  if (object.mClass->IsInstanceOf(&cBasicLeaderboardData::s_ClassRTI)) {
    Jy::SharedPointer<cBasicLeaderboardData> source(static_cast<cBasicLeaderboardData*>(object.mObject));
    if (!AddDataSource(source))
      serializer->DataError(node.name, "more leaderboard categories than 16: left out");
    return;
  }
  if (object.mClass->IsInstanceOf(&cLBScreenExtraTableListEntry::s_ClassRTI)) {
    Jy::SharedPointer<cLBScreenExtraTableListEntry> entry(
        static_cast<cLBScreenExtraTableListEntry*>(object.mObject));
    if (!AddExtraTable(entry)) serializer->DataError(node.name, "more extra leaderboards than 4: left out");
    return;
  }
  // Anything else has no place on the screen.
  cObjectPtr unused = object;
  object.mClass->DestroyObject(unused);
}

// Null or over-capacity sources are refused. The owner screen is set before OnPostSerialize, so
// the source's post-serialize step already sees its screen.
bool cLBScreen::AddDataSource(const Jy::SharedPointer<cBasicLeaderboardData>& source) {
  if (!source || static_cast<std::int32_t>(mSources.size()) >= kMaxSources) return false;
  mSources.push_back(source);
  source->SetOwnerScreen(this);
  source->OnPostSerialize();
  return true;
}

// Returns the first entry with the id, or null.
const cLBScreenExtraTableListEntry* cLBScreen::FindExtraTable(std::int32_t id) const {
  for (const Jy::SharedPointer<cLBScreenExtraTableListEntry>& entry : mExtraTables)
    if (entry->mID == id) return entry.get();
  return nullptr;
}

bool cLBScreen::AddExtraTable(const Jy::SharedPointer<cLBScreenExtraTableListEntry>& entry) {
  if (!entry || static_cast<std::int32_t>(mExtraTables.size()) >= kMaxExtraTables) return false;
  mExtraTables.push_back(entry);
  return true;
}

// Carousel callback that appends one option per extra board with a loaded texture, after the
// carousel's own options.
void cLBScreen::AddExtraLBs(cTableSwitchComponent::tOptions& options) {
  for (const Jy::SharedPointer<cLBScreenExtraTableListEntry>& entry : mExtraTables) {
    Jy::Texture* texture = entry->GetTexture();
    if (texture == nullptr) continue;
    cTableSwitchComponent::sOption& option = options.add();
    option = cTableSwitchComponent::sOption{};
    option.tableId = entry->mID;
    option.texture = texture;
  }
}

// ---- set-up

void cLBScreen::OnInitialize(Jy::LoadRepository&) {
  // Builds every component from the screen's movie. Each optional part exists only when its node
  // is found. The carousel, dial and panel lists are created without auto-activation;
  // StartActivation and ActivateLB activate them.
  if (mType != 1) JY_FATAL("leaderboard screen: only the layout \"Type\" 1 exists");
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  GUI::cGUIComponentGroup& group = *mComponents;
  // An empty "TableSwitch" class name builds no carousel. StartActivation then keeps the table
  // context itself.
  if (mTableSwitchClass.length > 0) {
    const cObjectPtr object =
        InfoPaneParts::MakeComponent(mTableSwitchClass, group, movie, "Root.Leaderboards.TableSwitch",
                                     kTableSwitchId, &cBasicGUIComponent::s_ClassRTI);
    static_cast<GUI::cGUIComponent*>(object.mObject)->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
    mTableSwitch =
        static_cast<cTableSwitchInterface*>(object.GetInterface(&cTableSwitchInterface::s_ClassRTI).mObject);
    // When the switch is the carousel, its filter is fixed at 1 and AddExtraLBs adds the extra
    // boards.
    if (object.mClass->IsInstanceOf(&cTableSwitchComponent::s_ClassRTI)) {
      mCarousel = static_cast<cTableSwitchComponent*>(object.mObject);
      mCarousel->SetAutoChangeFilter(false);
      mCarousel->SetFilter(1);
      mCarousel->mExtraOptions =
          cTableSwitchComponent::tExtraOptions::create<cLBScreen, &cLBScreen::AddExtraLBs>(*this);
      mCarousel->mNavigation = true;
    }
  }
  mDial = new cLBScreenDialSwitch();
  group.AddComponent(mDial);
  mDial->SetNode(movie, Jy::PureString("Root.Leaderboards.CategorySwitch"));
  mDial->SetId(kDialId);
  mDial->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  mDial->SetOwner(this);
  // Copies "PageRatio" into the dial.
  mDial->SetPageRatio(mPageRatio);
  if (mScrollBarClass.length > 0) {
    mScrollBar = static_cast<cGUIScrollBar*>(
        InfoPaneParts::MakeComponent(mScrollBarClass, group, movie, "Root.Leaderboards.ScrollBar",
                                     kScrollBarId, &cGUIScrollBar::s_ClassRTI)
            .mObject);
    mScrollBar->SetPlayAnimOnDeactivate(false);
  }
  if (InfoPaneParts::NodeExists(movie, "Root.Leaderboards.FilterBtn"))
    new cMenuButtonComponent(&group, movie, Jy::PureString("Root.Leaderboards.FilterBtn"), kFilterButtonId,
                             kButtonDelay, nullptr, true);
  if (InfoPaneParts::NodeExists(movie, "Root.Leaderboards.Category"))
    mCategoryText =
        new cDynamicTextComponent(&group, movie, Jy::PureString("Root.Leaderboards.Category"), kCategoryId);
  if (InfoPaneParts::NodeExists(movie, "Root.Dashboard"))
    new cButtonSetButton(&group, movie, Jy::PureString("Root.Dashboard"), kDashboardId, kButtonDelay);
  // The filters offered, in order. PreviousFilter and the chooser step through this list, and
  // OnPostInitialize starts on filter 2.
  mFilterCount = 0;
  mFilters[mFilterCount++] = 0;
  mFilters[mFilterCount++] = 2;
  if (InfoPaneParts::NodeExists(movie, "Root.Leaderboards.FilterChooser")) {
    cGUIChooserBase::sDescriptor descriptor;
    descriptor.nextButton = 0;
    descriptor.prevButton = 3;
    // Stepping wraps through OnFilterStep. Each option shows the filter's string-table key and
    // carries the filter id as its data.
    descriptor.step = cGUIChooserBase::tStepFunction::create<cLBScreen, &cLBScreen::OnFilterStep>(*this);
    descriptor.noConfirmStep = false;
    mChooser = new cGUIChooser(&group, movie, Jy::PureString("Root.Leaderboards.FilterChooser"), descriptor,
                               kChooserId, kButtonDelay);
    for (std::int32_t i = 0; i < mFilterCount; ++i)
      mChooser->AddOption(KeyOfFilter(mFilters[i]), mFilters[i]);
  }
  if (mIndicatorClass.length > 0) {
    const cObjectPtr object =
        InfoPaneParts::MakeComponent(mIndicatorClass, group, movie, "Root.Leaderboards.Indicator",
                                     kIndicatorId, &cBasicGUIComponent::s_ClassRTI);
    mIndicator =
        static_cast<cIndicatorInterface*>(object.GetInterface(&cIndicatorInterface::s_ClassRTI).mObject);
    // A configured indicator class must expose the indicator interface.
    if (mIndicator == nullptr) JY_FATAL("leaderboard screen: the \"Indicator\" class offers no indicator");
  }
  const struct {
    const char* path;
    std::int32_t id;
  } arrows[] = {{"Root.Leaderboards.ArrowLeft", kArrowLeftId},
                {"Root.Leaderboards.ArrowRight", kArrowRightId},
                {"Root.Leaderboards.ArrowUp", kArrowUpId},
                {"Root.Leaderboards.ArrowDown", kArrowDownId}};
  for (const auto& arrow : arrows) {
    if (InfoPaneParts::NodeExists(movie, arrow.path))
      new cPressableGUIButton(&group, movie, Jy::PureString(arrow.path), arrow.id, kArrowDelay);
  }
  // Shared by every panel list. Wrapping, animated and cursorless, with kListUpButton and
  // kListDownButton as steps, which OnButtonEvent routes to the single shown panel.
  cGUIListBox::sDescriptor descriptor;
  descriptor.confirmButton = 0;
  descriptor.prevButton = kListUpButton;
  descriptor.nextButton = kListDownButton;
  descriptor.wrap = true;
  descriptor.animated = true;
  descriptor.highlightOnlyFocused = true;
  descriptor.noCursor = true;
  descriptor.topRowThreshold = 0.8f;
  descriptor.bottomRowThreshold = -1.0f;
  mPanels.clear();
  const bool tv = cPauseScreen::IsTVDevice();
  // Panels are found by the names Leaderboard01, Leaderboard02 and so on, up to kMaxPanels. The
  // first missing name ends the search, so the numbering must have no gaps. For example, k = 0
  // gives "Root.Leaderboards.Leaderboard01".
  for (std::int32_t k = 0; k < kMaxPanels; ++k) {
    const std::string path = "Root.Leaderboards.Leaderboard0" + std::to_string(k + 1);
    if (!InfoPaneParts::NodeExists(movie, path.c_str())) break;
    sLBComponent& panel = mPanels.emplace_back();
    panel.list = new cGUIListBox(&group, descriptor, Jy::SharedPointer<cGUIListBox::cHandlerInterface>(),
                                 movie, Jy::PureString(path.c_str()), kListIdBase + k);
    panel.list->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
    // The selector keeps the address of mScrollArea, so it sees the binding that SetupNodes makes
    // on that member.
    panel.list->InitSelector(LeaderboardListSelector(&mScrollArea));
    const std::string connect = path + ".FacebookOverlay.ConnectBtn";
    // TV devices get no connect button, and panel.connect stays null for them.
    if (!tv && InfoPaneParts::NodeExists(movie, connect.c_str()))
      panel.connect = new cMenuButtonComponent(&group, movie, Jy::PureString(connect.c_str()),
                                               kConnectIdBase + k, kButtonDelay, nullptr, false);
  }
  // Binds the panels' child nodes now that the lists exist.
  SetupLBs();
  mScreen->AutoRegisterTouchableComponents(true);
}

void cLBScreen::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  mLeaderboards.Set(movie, "Root.Leaderboards");
  mAnim.Set(movie, "Root.Anim");
  mScrollArea.Set(movie, "Root.Leaderboards.LBScrollArea");
  mCategoryClipArea.Set(movie, "Root.Leaderboards.CategoryNameClipArea");
  mFilterNode.Set(movie, "Root.Leaderboards.Filter");
  mIndicatorLine.Set(movie, "Root.Leaderboards.IndicatorLine");
}

// Binds each panel's node and its "Category", "Filter" and "FacebookOverlay" children. A child
// that is not found is unbound, so later calls skip it. The panel's slide target is bound to the
// list's model node, or to null when that node is not a model node. OnPostInitialize and
// OnOrientationChanged run this again.
void cLBScreen::SetupLBs() {
  for (std::size_t k = 0; k < mPanels.size(); ++k) {
    sLBComponent& panel = mPanels[k];
    const cGUIJYMovieNodeOwner& owner = panel.list->GetOwner();
    panel.panel = owner;
    const auto bind = [&](cGUIJYMovieNodeOwner& node, const char* name) {
      cGUIJYMovieNode* found = owner.IsValid() ? owner.FindNodeByName(Jy::PureString(name)) : nullptr;
      if (found != nullptr)
        node.Set(owner.GetMovie(), found);
      else
        node.Invalidate();
    };
    bind(panel.category, "Category");
    bind(panel.filter, "Filter");
    bind(panel.overlay, "FacebookOverlay");
    // The social overlay never shows on leaderboards: showing the panel
    // must not bring it back.
    if (panel.overlay.IsValid()) {
      panel.overlay.GetNode()->SetFlag(cGUIJYMovieNode::kFlagHiddenByConfig, true);
      panel.overlay.Hide();
    }
    if (k < static_cast<std::size_t>(kMaxPanels)) {
      mTargets[k].Bind(owner.IsValid() ? cGUIJYModelNode::AsModelNode(owner.GetNode()) : nullptr);
      panel.anim.SetTarget(&mTargets[k]);
    }
  }
}

// Computes the left and right slide transforms from the "dummy_list" spaces of the leaderboards
// model and gives them to every panel. A missing space stops the program. This runs on each
// StartActivation and again once the in animation has stopped.
void cLBScreen::SetupLBAnim() {
  cGUIJYModelNode* model =
      mLeaderboards.IsValid() ? cGUIJYModelNode::AsModelNode(mLeaderboards.GetNode()) : nullptr;
  const Jy::Fp::Transformable* main = model != nullptr ? model->FindSpaceByName("dummy_list") : nullptr;
  const Jy::Fp::Transformable* left = model != nullptr ? model->FindSpaceByName("dummy_list_left") : nullptr;
  const Jy::Fp::Transformable* right =
      model != nullptr ? model->FindSpaceByName("dummy_list_right") : nullptr;
  Jy::Matrix_float toLeft;
  Jy::Matrix_float toRight;
  if (!PageDial::SlideTransforms(main, right, left, toRight, toLeft))
    JY_FATAL(
        "leaderboard screen: \"Root.Leaderboards\" lacks \"dummy_list\", \"dummy_list_left\" or "
        "\"dummy_list_right\"");
  for (sLBComponent& panel : mPanels) panel.anim.Init(toLeft, toRight);
}

void cLBScreen::OnPostInitialize() {
  // Starts on the first category and on filter 2, with no table. The filter reaches the sources
  // before the base post-initialize runs.
  mActiveCategory = 0;
  mFilter = 2;
  mTableContextId = -1;
  mTableIndex = -1;
  for (const Jy::SharedPointer<cBasicLeaderboardData>& source : mSources) source->SetFilter(mFilter);
  cDelayedActivationScreen::OnPostInitialize();
  mAutoAdvance = kAutoAdvance;
  SetupLBs();
  // Keyboard navigation starts on the carousel, or on the filter button when there is no carousel.
  if (mNavigation != nullptr) {
    if (mTableSwitch != nullptr)
      mNavigation->mFirst = mTableSwitch->GetNavNode();
    else if (GUI::cGUIComponent* button = mComponents->FindComponent(kFilterButtonId) >= 0
                                              ? mComponents->GetComponent(kFilterButtonId)
                                              : nullptr)
      mNavigation->mFirst = &static_cast<cMenuButtonComponent*>(button)->GetNavNode();
  }
}

void cLBScreen::OnOrientationChanged(std::int32_t orientation) {
  cDelayedActivationScreen::OnOrientationChanged(orientation);
  SetupLBs();
}

// ---- activation

void cLBScreen::Activate(std::int32_t flags) {
  // A full activation forgets the table and every category's saved list position. A reactivation
  // keeps them, so returning restores the same table, category and rows.
  cDelayedActivationScreen::Activate(flags);
  if (flags == kReactivation) return;
  mTableContextId = -1;
  mTableIndex = -1;
  for (sListPosition& saved : mSaved) saved = sListPosition{};
}

// Resets the screen for showing. The key handler is removed before it is added, so it is never
// registered twice. Every panel is hidden at slide position 0 and freed. Each source is activated
// but disabled until ActivateLB lends it a panel.
void cLBScreen::StartActivation() {
  const bool returning = GetActivationFlags() == kReactivation;
  mScrolling = 0;
  RemoveKeyboardEventHandler(&mLBKeys);
  AddKeyboardEventHandler(&mLBKeys, false);
  ActivateButtonLayer();
  SetupLBAnim();
  WidgetAnim::Play(AnimOf(mAnim), "in");
  for (sLBComponent& panel : mPanels) {
    panel.panel.Hide();
    panel.anim.Seek(0.0f);
    panel.inUse = false;
    panel.overlay.Hide();
  }
  for (const Jy::SharedPointer<cBasicLeaderboardData>& source : mSources) {
    source->Activate(GetActivationFlags());
    source->Disable();
  }
  if (mIndicator != nullptr) {
    mIndicatorLine.Show();
    // The indicator is sized for every source; OnTableChanged then resizes it through the dial's
    // size change.
    mIndicator->SetSize(static_cast<std::int32_t>(mSources.size()));
  } else {
    mIndicatorLine.Hide();
  }
  // Pushes the current filter to the sources and sets the chooser to match.
  OnFilterChanged(false);
  // A returning screen uses the table it kept; a fresh one starts on the active game table. With a
  // carousel, the table goes to the carousel and the screen's own table context is cleared.
  const std::int32_t table = returning ? mTableContextId : gActiveTableID;
  if (mTableSwitch != nullptr) {
    mTableSwitch->SetSelectedTable(table);
    mTableContextId = -1;
    mComponents->ActivateComponent(kTableSwitchId);
  } else {
    mTableContextId = table;
  }
  // mActiveCategory is cleared after it is handed on, so the first SetActiveLB always writes the
  // category caption.
  mDial->SetInitialOption(returning ? mActiveCategory : -1);
  mActiveCategory = -1;
  mComponents->ActivateComponent(kDialId);
  mTableChangeDelay = 0;
  mTableIndex = gTableInfoHolder.FindTableInfoByContextID(mTableContextId);
  // Runs the table change at once rather than after a delay. This sets the dial's option count for
  // the table.
  OnTableChanged();
  if (mNavigation != nullptr) {
    mNavigation->Enable();
    mNavigation->ClearFocus();
  }
  mAutoAdvance = kAutoAdvance;
  if (sScoreSyncStarter != nullptr) sScoreSyncStarter();
  // Reports the start with category -1, since no category is active yet.
  cLeaderboardFilterChangedEvent(mTableContextId, mFilter, -1).Trigger();
}

// Activation finishes only once the in animation has stopped. The slide transforms are then taken
// again, and the shown panels are clipped.
bool cLBScreen::OnActivate(float) {
  if (!WidgetAnim::Stopped(AnimOf(mAnim))) return false;
  SetupLBAnim();
  for (const sLBComponent& panel : mPanels) {
    if (!panel.inUse) continue;
    if (panel.source) panel.source->UpdateClipArea();
    ClipCaptions(panel);
  }
  return true;
}

// Updates every source each frame and runs the delayed table change. For example, a delay of 3
// fires OnTableChanged on the third update, when the counter reads 1.
void cLBScreen::OnUpdate(float dt) {
  for (const Jy::SharedPointer<cBasicLeaderboardData>& source : mSources) source->Update();
  if (mTableChangeDelay > 0) {
    if (mTableChangeDelay == 1) OnTableChanged();
    --mTableChangeDelay;
  }
  // Auto-advance counts down only while the dial is idle, and only while the counter is above
  // -0.5. When it runs out, the dial steps to the next category if there are at least two, and the
  // delay restarts.
  if (mScrolling == 0 && mAutoAdvance > -0.5f) {
    mAutoAdvance -= dt;
    if (mAutoAdvance <= 0.0f) {
      if (mSources.size() >= 2) mDial->Next();
      mAutoAdvance = kAutoAdvance;
    }
  }
  // The indicator follows the dial only while it scrolls; OnScrollFinished sets its final place.
  if (mScrolling != 0 && mIndicator != nullptr)
    mIndicator->SetPosition(mDial->GetPosition(), mDial->GetPeriod());
}

// Reclips every shown panel each frame, so captions stay inside the clip area as panels slide.
void cLBScreen::OnPreRender() {
  for (const sLBComponent& panel : mPanels) {
    if (!panel.inUse) continue;
    if (panel.source) panel.source->UpdateClipArea();
    ClipCaptions(panel);
  }
}

// Both captions of a panel are bounded by the category clip area; without that area nothing is
// clipped.
void cLBScreen::ClipCaptions(const sLBComponent& panel) const {
  if (!mCategoryClipArea.IsValid()) return;
  if (panel.category.IsValid()) panel.category.SetWorldBorder(mCategoryClipArea, 0);
  if (panel.filter.IsValid()) panel.filter.SetWorldBorder(mCategoryClipArea, 0);
}

void cLBScreen::Deactivate(std::int32_t flags) {
  WidgetAnim::Play(AnimOf(mAnim), "out");
  if (flags != kReactivation) {
    // Leaving fully hands the active game table to the loading screen's skin activator and resets
    // auto-advance; a reactivation skips both.
    if (cLoadingScreen::SkinActivator activate = cLoadingScreen::GetSkinActivator()) activate(gActiveTableID);
    mAutoAdvance = kAutoAdvance;
  }
  cDelayedActivationScreen::Deactivate(flags);
}

// Deactivation waits for the out animation and for any component still processing.
bool cLBScreen::OnDeactivate(float) {
  return WidgetAnim::Stopped(AnimOf(mAnim)) && !mComponents->IsProcessing();
}

void cLBScreen::Deactivated() {
  RemoveKeyboardEventHandler(&mLBKeys);
  const cGUIJYMovie* movie = mScreen != nullptr ? mScreen->GetMovie().get() : nullptr;
  // While the movie stays shown, panels not in use are shown again. The loop below frees the
  // panels in use, which hides them.
  if (movie != nullptr && movie->IsShown()) {
    for (sLBComponent& panel : mPanels)
      if (!panel.inUse) panel.panel.Show();
  }
  // Panels are freed from the last visible entry backwards, since each removal shifts later
  // entries down.
  for (sLBComponent& panel : mPanels) panel.inUse = false;
  while (mVisiblePanels.count > 0) DeactivateLBByIndex(mVisiblePanels.count - 1);
  cDelayedActivationScreen::Deactivated();
}

// ---- panels

std::int32_t cLBScreen::VisibleIndexOf(std::int32_t category) const {
  for (std::int32_t i = 0; i < mVisiblePanels.count; ++i)
    if (mVisiblePanels[i].category == category) return i;
  return -1;
}

// Lends the first free panel to a category. Out-of-range categories and categories already shown
// are ignored. Running out of panels or visible slots stops the program. The source is bound to
// the list, enabled and activated without focus, and the saved rows are restored.
void cLBScreen::ActivateLB(std::int32_t category) {
  if (category < 0 || category >= static_cast<std::int32_t>(mSources.size())) return;
  if (VisibleIndexOf(category) >= 0) return;
  std::int32_t free = -1;
  for (std::size_t k = 0; k < mPanels.size(); ++k) {
    if (!mPanels[k].inUse) {
      free = static_cast<std::int32_t>(k);
      break;
    }
  }
  if (free < 0 || mVisiblePanels.count >= kMaxVisiblePanels)
    JY_FATAL("leaderboard screen: no free panel; the movie needs three \"Root.Leaderboards.Leaderboard0n\"");
  mVisiblePanels.add(sVisiblePanel{category, free});
  sLBComponent& panel = mPanels[static_cast<std::size_t>(free)];
  panel.inUse = true;
  panel.panel.Show();
  const Jy::SharedPointer<cBasicLeaderboardData>& source = mSources[static_cast<std::size_t>(category)];
  ShowText(panel.category, source->GetName());
  ShowText(panel.filter, source->HasFilters() ? Jy::PureUcs2(GetFilterName(mFilter)) : Jy::PureUcs2());
  panel.source = source;
  source->SetFBOverlay(panel.overlay, panel.connect);
  source->SetListBox(panel.list);
  panel.list->SetLBData(Jy::SharedPointer<cGUIListBox::cHandlerInterface>(source.get()));
  source->Enable();
  panel.list->Activate();
  panel.list->OnFocusLost();
  // The saved top row is kept within 0 and the size minus the visible rows, and the offset within
  // 0 and rows − 2. For example, top 40 and offset 5 with 30 entries and 8 rows give top 22 and
  // offset 5; with 5 entries, top becomes 0.
  const sListPosition& saved = mSaved[category];
  const std::int32_t rows = panel.list->GetVisibleRows();
  std::int32_t top = saved.top;
  const std::int32_t limit = source->GetDataSize() - rows;
  if (limit < top) top = limit;
  if (top < 0) top = 0;
  std::int32_t offset = saved.offset;
  if (offset > rows - 2) offset = rows - 2;
  if (offset < 0) offset = 0;
  panel.list->SetSelection(top, offset);
}

// Records the list's top row and cursor per category. Out-of-range categories are ignored, and
// full activations clear the record.
void cLBScreen::SavePosition(const sLBComponent& panel, std::int32_t category) {
  if (category < 0 || category >= kMaxSources) return;
  mSaved[category].top = panel.list->GetTop();
  mSaved[category].offset = panel.list->GetCursor();
}

// Frees one visible panel. The entry is copied first because it is removed at the end. The rows
// are saved, the list and source are unbound from each other, the source is disabled, and the
// panel is hidden.
void cLBScreen::DeactivateLBByIndex(std::int32_t visibleIndex) {
  if (visibleIndex < 0 || visibleIndex >= mVisiblePanels.count) return;
  const sVisiblePanel visible = mVisiblePanels[visibleIndex];
  sLBComponent& panel = mPanels[static_cast<std::size_t>(visible.panel)];
  SavePosition(panel, visible.category);
  panel.list->Deactivate();
  panel.list->SetLBData(Jy::SharedPointer<cGUIListBox::cHandlerInterface>());
  if (panel.source) {
    panel.source->SetListBox(nullptr);
    panel.source->Disable();
  }
  panel.source = Jy::SharedPointer<cBasicLeaderboardData>();
  panel.inUse = false;
  if (panel.connect != nullptr) panel.connect->Deactivate();
  panel.panel.Hide();
  mVisiblePanels.removeArrayAt(visibleIndex, 1);
}

void cLBScreen::DeactivateLB(std::int32_t category) { DeactivateLBByIndex(VisibleIndexOf(category)); }

// Moves a shown category's panel to a slide position; 0.5 is the rest position. The world matrix
// is recomputed at once, so the clipping right after it uses the new place.
void cLBScreen::SetLBPosition(std::int32_t category, float position) {
  const std::int32_t i = VisibleIndexOf(category);
  if (i < 0) return;
  sLBComponent& panel = mPanels[static_cast<std::size_t>(mVisiblePanels[i].panel)];
  panel.anim.Seek(position);
  panel.panel.InvalidateWorldMatrix();
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(panel.panel.GetNode()))
    node->ValidateWorldMatrix();
  ClipCaptions(panel);
}

// The caption changes only when the category does. An out-of-range category clears it.
void cLBScreen::SetActiveLB(std::int32_t category) {
  if (category == mActiveCategory) return;
  mActiveCategory = category;
  if (mCategoryText == nullptr) return;
  if (category >= 0 && category < static_cast<std::int32_t>(mSources.size()))
    mCategoryText->SetText(mSources[static_cast<std::size_t>(category)]->GetName());
  else
    mCategoryText->SetText(Jy::PureUcs2());
}

// Resizes the indicator and places it at the dial's current position within the period.
void cLBScreen::SetIndicatorSize(std::int32_t count) {
  if (mIndicator == nullptr) return;
  mIndicator->SetSize(count);
  mIndicator->SetPosition(mDial->GetPosition(), mDial->GetPeriod());
}

// Marks the scroll, unhooks the scroll bar and restarts auto-advance with the after-action delay.
// A single shown panel loses focus during the move.
void cLBScreen::OnScrollStarted() {
  mScrolling = 1;
  if (mScrollBar != nullptr) mScrollBar->SetTarget(nullptr);
  mAutoAdvance = kAutoAdvanceAfterAction;
  if (mVisiblePanels.count == 1)
    mPanels[static_cast<std::size_t>(mVisiblePanels[0].panel)].list->OnFocusLost();
}

// Ends a scroll. Every panel but the active category's is freed, in reverse order since removal
// shifts entries. The remaining panel is set back to rest, hooked to the scroll bar and focused.
void cLBScreen::OnScrollFinished(bool user) {
  mScrolling = 0;
  for (std::int32_t i = mVisiblePanels.count - 1; i >= 0; --i)
    if (mVisiblePanels[i].category != mActiveCategory) DeactivateLBByIndex(i);
  if (mVisiblePanels.count > 0) {
    sLBComponent& panel = mPanels[static_cast<std::size_t>(mVisiblePanels[0].panel)];
    SetLBPosition(mVisiblePanels[0].category, 0.5f);
    if (mScrollBar != nullptr) mScrollBar->SetTarget(panel.list->GetScrollBarTarget());
    panel.list->OnFocused();
  }
  // A filter missing from the offered list falls back to the last one.
  if (FilterIndex(mFilter) < 0 && mFilterCount > 0) mFilter = mFilters[mFilterCount - 1];
  UpdateFilter();
  if (mIndicator != nullptr) mIndicator->SetPosition(mDial->GetPosition(), mDial->GetPeriod());
  // Only a user-started scroll that lands on a new category is reported, and the dial's user flag
  // is cleared after it.
  if (user && mActiveCategory != mLastReportedCategory) {
    ReportFilterChange(mActiveCategory);
    mDial->SetUserFlag(false);
  }
}

void cLBScreen::ReportFilterChange(std::int32_t category) {
  mLastReportedCategory = category;
  cLeaderboardFilterChangedEvent(mTableContextId, mFilter, category).Trigger();
}

// Ignored during a scroll or with fewer than two sources. OnScrollStarted runs before the dial
// moves, and the user flag makes OnScrollFinished report the result.
void cLBScreen::SwitchCategoryLeft() {
  if (mScrolling != 0 || mSources.size() < 2) return;
  OnScrollStarted();
  mDial->SetUserFlag(true);
  mDial->Prev();
}

void cLBScreen::SwitchCategoryRight() {
  if (mScrolling != 0 || mSources.size() < 2) return;
  OnScrollStarted();
  mDial->SetUserFlag(true);
  mDial->Next();
}

// Steps every list in use; between scrolls that is the single active panel.
void cLBScreen::ScrollLeaderboardUp() {
  for (const sLBComponent& panel : mPanels)
    if (panel.inUse) panel.list->ScrollBar_OnPrev();
}

void cLBScreen::ScrollLeaderboardDown() {
  for (const sLBComponent& panel : mPanels)
    if (panel.inUse) panel.list->ScrollBar_OnNext();
}

// ---- tables

void cLBScreen::OnTableChanged() {
  for (const Jy::SharedPointer<cBasicLeaderboardData>& source : mSources)
    source->OnTableChanged(mTableContextId, mTableIndex);
  std::int32_t offered = 0;
  while (offered < static_cast<std::int32_t>(mSources.size()) &&
         mSources[static_cast<std::size_t>(offered)]->IsVisible())
    ++offered;
  mDial->SetOptionNum(offered);
  mAutoAdvance = kAutoAdvanceAfterAction;
  // The skin follows the table only when its index is listed in the table info holder; otherwise
  // -1 is given.
  if (cLoadingScreen::SkinActivator activate = cLoadingScreen::GetSkinActivator()) {
    // An extra board or no table shows the default look.
    const bool listed = mTableIndex >= 0 && mTableIndex < gTableInfoHolder.GetTableCount();
    const Jy::SharedPointer<cTableInfoBase> table =
        listed ? gTableInfoHolder.GetTableInfo(mTableIndex) : Jy::SharedPointer<cTableInfoBase>();
    activate(table ? table->contextId : -1);
  }
  // Reports only a table that differs from the last one reported.
  if (mTableContextId != mLastReportedTable) {
    mLastReportedTable = mTableContextId;
    cLeaderboardFilterChangedEvent(mTableContextId, mFilter, mActiveCategory).Trigger();
  }
}

// ---- filters

Jy::Ucs2 cLBScreen::GetFilterName(std::int32_t filter) {
  // Unknown filters give empty text instead of a string-table lookup.
  const Jy::PureString key = KeyOfFilter(filter);
  if (key.length == 0) return Jy::Ucs2();
  return InfoPaneParts::StringTableText(key);
}

std::int32_t cLBScreen::FilterIndex(std::int32_t filter) const {
  for (std::int32_t i = 0; i < mFilterCount; ++i)
    if (mFilters[i] == filter) return i;
  return -1;
}

// Chooser step through the offered filters, wrapping at both ends. For example, with two filters,
// 1 + 1 gives 0 and 0 − 1 gives 1. With no filters, it returns 0.
std::int32_t cLBScreen::OnFilterStep(std::int32_t current, std::int32_t step, cGUIChooserBase*) {
  if (mFilterCount <= 0) return 0;
  const std::int32_t next = current + step;
  if (next < 0) return mFilterCount - 1;
  if (next >= mFilterCount) return 0;
  return next;
}

bool cLBScreen::ActiveHasFilters() const {
  // With no valid active category the filter controls are treated as applicable.
  if (mActiveCategory < 0 || mActiveCategory >= static_cast<std::int32_t>(mSources.size())) return true;
  return mSources[static_cast<std::size_t>(mActiveCategory)]->HasFilters();
}

// Steps back through mFilters, wrapping to the last. A filter not in the list also goes to the
// last. For example, with mFilters {0, 2}: 2 becomes 0 and 0 becomes 2.
void cLBScreen::PreviousFilter() {
  const std::int32_t at = FilterIndex(mFilter);
  if (mFilterCount <= 0) return;
  mFilter = at <= 0 ? mFilters[mFilterCount - 1] : mFilters[at - 1];
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotSwitch));
  OnFilterChanged(false);
}

// Pushes the filter to every source and updates the captions. When the chooser made the change,
// the chooser is left as it is. A change is reported only when it differs from the last one
// reported and a table is known.
void cLBScreen::OnFilterChanged(bool fromChooser) {
  for (const Jy::SharedPointer<cBasicLeaderboardData>& source : mSources) source->SetFilter(mFilter);
  UpdateFilterText(fromChooser);
  mAutoAdvance = kAutoAdvanceAfterAction;
  if (mFilter != mLastReportedFilter && mTableContextId != -1) {
    mLastReportedFilter = mFilter;
    cLeaderboardFilterChangedEvent(mTableContextId, mFilter, mActiveCategory).Trigger();
  }
}

// The screen's filter caption and each shown panel's caption show the filter name only for
// categories that have filters.
void cLBScreen::UpdateFilterText(bool keepChooser) {
  if (mFilterNode.IsValid())
    ShowText(mFilterNode, ActiveHasFilters() ? Jy::PureUcs2(GetFilterName(mFilter)) : Jy::PureUcs2());
  // The shown panels' captions follow the filter too.
  for (const sVisiblePanel& visible : mVisiblePanels) {
    const sLBComponent& panel = mPanels[static_cast<std::size_t>(visible.panel)];
    if (panel.source)
      ShowText(panel.filter,
               panel.source->HasFilters() ? Jy::PureUcs2(GetFilterName(mFilter)) : Jy::PureUcs2());
  }
  if (!keepChooser && mChooser != nullptr) mChooser->SetSelectedByData(mFilter);
}

// Refreshes the captions and enables the filter button and chooser only when the active category
// has filters; parts not built are skipped.
void cLBScreen::UpdateFilter() {
  UpdateFilterText(false);
  const bool on = ActiveHasFilters();
  for (const std::int32_t id : {kFilterButtonId, kChooserId}) {
    if (mComponents->FindComponent(id) < 0) continue;
    GUI::cGUIComponent* component = mComponents->GetComponent(id);
    if (on)
      component->Enable();
    else
      component->Disable();
  }
}

// ---- input

void cLBScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  if (event == GUI::kEventActivated) {
    switch (componentId) {
      case kFilterButtonId:
        PreviousFilter();
        break;
      case kDashboardId:
        cPauseScreen::OpenDashboard();
        cOpenDashboardMenuEvent().Trigger();
        break;
      case kArrowLeftId:
        SwitchCategoryLeft();
        break;
      case kArrowRightId:
        SwitchCategoryRight();
        break;
      case kArrowUpId:
        ScrollLeaderboardUp();
        break;
      case kArrowDownId:
        ScrollLeaderboardDown();
        break;
      default:
        break;
    }
  } else if (event == GUI::kEventSelectionChanged) {
    mAutoAdvance = kAutoAdvanceAfterAction;
  } else if (event == GUI::kEventValueSet) {
    if (componentId == kChooserId && mChooser != nullptr) {
      const std::int32_t selected = mChooser->GetSelected();
      if (selected >= 0 && selected < mChooser->mOptions.count) {
        mFilter = mChooser->mOptions[selected].data;
        OnFilterChanged(true);
      }
    } else if (componentId == kTableSwitchId && mTableSwitch != nullptr) {
      const std::int32_t table = mTableSwitch->GetSelectedTable();
      if (table != -1 && table != mTableContextId) {
        mTableContextId = table;
        mTableIndex = gTableInfoHolder.FindTableInfoByContextID(table);
        mTableChangeDelay = kTableChangeDelay;
      }
    }
  }
  cDelayedActivationScreen::OnComponentEvent(event, componentId);
}

// Held buttons go straight to the base. The filter and category buttons are consumed even when
// they do nothing.
bool cLBScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.IsHeld()) return cDelayedActivationScreen::OnButtonEvent(event);
  switch (event.button) {
    case kPrevFilterButton:
      if (ActiveHasFilters() && mFilterCount >= 2) PreviousFilter();
      return true;
    case kPrevCategoryButton:
      SwitchCategoryLeft();
      return true;
    case kNextCategoryButton:
      SwitchCategoryRight();
      return true;
    case kListUpButton:
    case kListDownButton:
      // List steps reach a panel only when exactly one is shown and the dial is idle. Otherwise
      // false leaves the event for others.
      if (mScrolling != 0 || mVisiblePanels.count != 1) return false;
      return mPanels[static_cast<std::size_t>(mVisiblePanels[0].panel)].list->OnButtonEvent(event);
    default:
      return cDelayedActivationScreen::OnButtonEvent(event);
  }
}

bool cLBScreen::OnKeyEvent(GUI::sButtonEventData& event) {
  // While the screen's key handler has focus, keys 4 to 7 are replayed as the mapped buttons.
  if (mLBKeys.HasFocus() && event.button >= 4 && event.button <= 7) {
    GUI::sButtonEventData button = event;
    button.button = kKeyButtons[event.button - 4];
    return OnButtonEvent(button);
  }
  return cDelayedActivationScreen::OnKeyEvent(event);
}

// Ignored before activation and while inactive. With key focus, navigation focuses the dial, and a
// single idle panel takes focus. Otherwise navigation focus is cleared.
void cLBScreen::OnGainKeyboardFocus() {
  if (mScreen == nullptr || mScreen->GetState() == GUI::cGUIScreen::kPreActivation ||
      mScreen->GetState() == GUI::cGUIScreen::kInactive)
    return;
  if (mLBKeys.HasFocus()) {
    if (mNavigation != nullptr) mNavigation->SetFocused(&mDial->GetNavNode());
    if (mScrolling == 0 && mVisiblePanels.count == 1)
      mPanels[static_cast<std::size_t>(mVisiblePanels[0].panel)].list->OnFocused();
  } else if (mNavigation != nullptr) {
    mNavigation->ClearFocus();
  }
}
