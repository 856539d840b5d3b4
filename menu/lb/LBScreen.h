#pragma once

#include <cstdint>
#include <vector>

#include "gui/ClassRTI.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/components/DialSwitch.h"
#include "gui/components/ListBox.h"
#include "gui/graphics/GUIModelAnimation.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "menu/infopane/InfoPane.h"
#include "menu/lb/LeaderboardData.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "menu/widgets/TableSwitch.h"

class cGUIChooserBase;
class cGUIScrollBar;
class cIndicatorInterface;
class cLBScreen;
class cMenuButtonComponent;
class cDynamicTextComponent;

// Links the leaderboard screen's classes (see EnsureMenuLayerClassesLinked).
void EnsureLBScreenClassesLinked();

// The leaderboard screen's category dial: one option per category, one
// dial width each; the panels of the categories near the dial slide with
// it, and a smaller count of categories shrinks it, turning back first
// when the dial stands on a category that goes.
class cLBScreenDialSwitch : public cDialSwitchBaseComponent {
  RTI_DECLARE_CLASS(cLBScreenDialSwitch)

 public:
  struct sOption {
    float centre = 0.0f;
    float width = 0.0f;
    std::int32_t category = -1;
  };
  static constexpr float kButtonSwitchSpeed = 25.0f;
  static constexpr float kScrollerMaxSpeed = 15.0f;
  static constexpr float kScrollerAcceleration = 50.0f;
  static constexpr float kScrollerDeceleration = 50.0f;
  // The turn back of a shrink.
  static constexpr float kShrinkSpeed = 40.0f;
  // Above this speed a turn plays the page sound.
  static constexpr float kSoundSpeed = 20.0f;

  cLBScreenDialSwitch();

  void OnScrollStarted() override;
  void OnSwitchAnimStart() override;
  void OnScrollFinished() override;
  void OnSizeChangeFinished(bool animated) override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool reset) override;
  void DeactivateVisibleOption(std::int32_t visibleIndex) override;
  void SetupVisibleOption(sVisibleOption& option, float bandOffset) override;
  void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) override;
  std::int32_t GetOptionNum() const override { return mCurrentCount; }
  sOptionInfo GetOptionInfo(std::int32_t index) const override;

  // Shows the first n categories; fewer than now turns back to the last
  // one that stays (or shrinks at once when the dial stands on one).
  void SetOptionNum(std::int32_t n);

  void SetOwner(cLBScreen* owner) { mOwner = owner; }
  void SetPageRatio(float ratio) { mPageRatio = ratio; }
  void SetInitialOption(std::int32_t option) { mInitialOption = option; }
  void SetUserFlag(bool user) { mUser = user; }
  bool IsUserTurn() const { return mUser; }
  std::int32_t GetTargetCount() const { return mTargetCount; }
  std::int32_t GetCurrentCount() const { return mCurrentCount; }
  const Jy::DynamicArray<sOption>& GetOptions() const { return mOptions; }

 private:
  const sOption* OptionOf(const sVisibleOption& visible) const;
  void ForgetVisible() { mVisible.removeAll(); }

  cLBScreen* mOwner = nullptr;
  Jy::DynamicArray<sOption> mOptions;
  std::int32_t mInitialOption = -1;
  std::int32_t mCurrentCount = 0;
  std::int32_t mTargetCount = 0;
  float mPageRatio = 0.8f;
  // The turn was the player's (reported once it ends).
  bool mUser = false;
};

// An extra board the screen lists beside the tables, with an icon of the
// GUI's preloaded textures.
class cLBScreenExtraTableListEntry : public Jy::VSharedObject {
  RTI_DECLARE_ROOT_CLASS(cLBScreenExtraTableListEntry)

 public:
  // The GUI's graphics path followed by "Texture" among the preloaded
  // textures; null when missing.
  Jy::Texture* GetTexture() const;

  // Pseudo table context id: -2 or less.
  std::int32_t mID = -1;
  std::int32_t mAllTimeLBID = -1;
  Jy::String mTexture;
};

class cLBScreen;
// The screen's descriptor: every configuration child of the screen object
// (a data source, an extra board) reaches the screen's SerializeCustom.
using tLBScreenClass = tForwardingClassRTI<cLBScreen>;

// The leaderboard screen "LBScreen": a carousel of tables (and extra
// boards) at the top, a dial of categories below it (each a data source
// shown in a panel with a list of rows), one filter for all of them
// (overall or friends). It turns to the next category by itself after 20 s
// untouched, and 120 s after the player's last action. The data sources
// and extra boards are children of the screen's configuration:
//
//   LBScreen = { Handler = { Class = cLBScreen  ScrollBar = cGUIScrollBar
//                  AllTime = { Class = cOnlineHighscoreData  Type = 0  NameKey = "LB_ALLTIME" ... }
//                  Daily = { Class = cLBScreenExtraTableListEntry  ID = -2  AllTimeLBID = 5  Texture =
//                  "x.jyt" } }
//                Movie = "lb_screen.cfg" }
class cLBScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS_KIND(cLBScreen, tLBScreenClass)

 public:
  enum eComponentIds : std::int32_t {
    kTableSwitchId = 0,
    kDialId = 1,
    kScrollBarId = 2,
    kChooserId = 3,
    kIndicatorId = 4,
    kCategoryId = 5,
    kFilterButtonId = 6,
    kDashboardId = 7,
    kArrowLeftId = 8,
    kArrowRightId = 9,
    kArrowUpId = 10,
    kArrowDownId = 11,
    kListIdBase = 128,
    kConnectIdBase = 256,
  };
  static constexpr std::int32_t kMaxSources = 16;
  static constexpr std::int32_t kMaxExtraTables = 4;
  static constexpr std::int32_t kMaxVisiblePanels = 3;
  static constexpr std::int32_t kMaxPanels = 9;
  static constexpr std::int32_t kMaxFilters = 5;
  // Screen updates between the carousel's last change and the new boards.
  static constexpr std::int32_t kTableChangeDelay = 45;
  static constexpr float kAutoAdvance = 20.0f;
  static constexpr float kAutoAdvanceAfterAction = 120.0f;
  // Captions shrink to this size at the least.
  static constexpr float kMinTextSize = 12.0f;
  // Button codes: previous filter, previous and next category, list up and
  // down.
  static constexpr std::int32_t kPrevFilterButton = 3;
  static constexpr std::int32_t kPrevCategoryButton = 28;
  static constexpr std::int32_t kNextCategoryButton = 29;
  static constexpr std::int32_t kListUpButton = 30;
  static constexpr std::int32_t kListDownButton = 31;

  // One category panel: its list box, its slide between the left and right
  // places, its nodes, its connect button and the source it shows. Copies
  // hold their own references on the nodes and the source.
  struct sLBComponent {
    sLBComponent() = default;
    sLBComponent(const sLBComponent& other) { *this = other; }
    sLBComponent& operator=(const sLBComponent& other) {
      if (this == &other) return *this;
      list = other.list;
      anim.CopyFrom(other.anim);
      panel = other.panel;
      category = other.category;
      filter = other.filter;
      overlay = other.overlay;
      connect = other.connect;
      source = other.source;
      inUse = other.inUse;
      return *this;
    }

    cGUIListBox* list = nullptr;
    cGUIBasicModelAnimation anim;
    cGUIJYMovieNodeOwner panel;
    cGUIJYMovieNodeOwner category;
    cGUIJYMovieNodeOwner filter;
    cGUIJYMovieNodeOwner overlay;
    cMenuButtonComponent* connect = nullptr;
    Jy::SharedPointer<cBasicLeaderboardData> source;
    bool inUse = false;
  };
  struct sVisiblePanel {
    std::int32_t category = -1;
    std::int32_t panel = -1;
  };
  struct sListPosition {
    std::int32_t top = 0;
    std::int32_t offset = 0;
  };
  // The process that carries the platform's scores over to the game
  // server lives above the menus; the layer that makes it installs this.
  using ScoreSyncStarter = void (*)();
  static ScoreSyncStarter SetScoreSyncStarter(ScoreSyncStarter starter);

  cLBScreen();
  ~cLBScreen() override;

  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void OnUpdate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void Deactivated() override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnPreRender() override;
  void OnOrientationChanged(std::int32_t orientation) override;
  void SetupNodes() override;
  bool OnKeyEvent(GUI::sButtonEventData& event) override;
  void OnGainKeyboardFocus() override;
  void OnLoseKeyboardFocus() override {}

  // ---- what the dial calls
  void OnScrollStarted();
  void OnScrollFinished(bool user);
  void ActivateLB(std::int32_t category);
  void DeactivateLB(std::int32_t category);
  void DeactivateLBByIndex(std::int32_t visibleIndex);
  void SetLBPosition(std::int32_t category, float position);
  void SetActiveLB(std::int32_t category);
  void SetIndicatorSize(std::int32_t count);
  // ---- what the carousel calls: the extra boards as options
  void AddExtraLBs(cTableSwitchComponent::tOptions& options);

  void SwitchCategoryLeft();
  void SwitchCategoryRight();
  void ScrollLeaderboardUp();
  void ScrollLeaderboardDown();
  void OnTableChanged();
  void OnFilterChanged(bool fromChooser);
  void UpdateFilter();
  void UpdateFilterText(bool keepChooser);
  static Jy::Ucs2 GetFilterName(std::int32_t filter);
  std::int32_t OnFilterStep(std::int32_t current, std::int32_t step, cGUIChooserBase* chooser);

  // The extra board entry of that id (-2 or less), or null.
  const cLBScreenExtraTableListEntry* FindExtraTable(std::int32_t id) const;
  // False (nothing kept) past the screen's four extra boards.
  bool AddExtraTable(const Jy::SharedPointer<cLBScreenExtraTableListEntry>& entry);
  // False (nothing kept) past the screen's sixteen categories.
  bool AddDataSource(const Jy::SharedPointer<cBasicLeaderboardData>& source);

  std::vector<sLBComponent>& GetComponents() { return mPanels; }
  const std::vector<sLBComponent>& GetPanels() const { return mPanels; }
  const Jy::DynamicArray<sVisiblePanel>& GetVisiblePanels() const { return mVisiblePanels; }
  const std::vector<Jy::SharedPointer<cBasicLeaderboardData>>& GetDataSources() const { return mSources; }
  std::int32_t GetExtraTableCount() const { return static_cast<std::int32_t>(mExtraTables.size()); }
  cLBScreenDialSwitch* GetDial() const { return mDial; }
  cTableSwitchInterface* GetTableSwitch() const { return mTableSwitch; }
  cGUIChooserBase* GetChooser() const { return mChooser; }
  std::int32_t GetTableContextId() const { return mTableContextId; }
  std::int32_t GetTableIndex() const { return mTableIndex; }
  std::int32_t GetTableChangeDelay() const { return mTableChangeDelay; }
  std::int32_t GetActiveCategory() const { return mActiveCategory; }
  std::int32_t GetFilter() const { return mFilter; }
  float GetAutoAdvanceTimer() const { return mAutoAdvance; }
  bool IsScrolling() const { return mScrolling != 0; }
  const sListPosition& GetSavedPosition(std::int32_t category) const { return mSaved[category]; }
  GUI::tGUIFocusableKeyboardEventHandler<cLBScreen>& GetLBKeyboardHandler() { return mLBKeys; }

  // Properties, in registration order.
  std::int32_t mType = 1;
  Jy::String mIndicatorClass;
  Jy::String mScrollBarClass;
  Jy::String mTableSwitchClass;
  float mPageRatio = 0.8f;

 private:
  void SetupLBs();
  void SetupLBAnim();
  void ClipCaptions(const sLBComponent& panel) const;
  void ReportFilterChange(std::int32_t category);
  std::int32_t VisibleIndexOf(std::int32_t category) const;
  bool ActiveHasFilters() const;
  std::int32_t FilterIndex(std::int32_t filter) const;
  void PreviousFilter();
  void SavePosition(const sLBComponent& panel, std::int32_t category);

  cGUIJYMovieNodeOwner mLeaderboards;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mScrollArea;
  cGUIJYMovieNodeOwner mCategoryClipArea;
  cGUIJYMovieNodeOwner mFilterNode;
  cGUIJYMovieNodeOwner mIndicatorLine;
  cTableSwitchInterface* mTableSwitch = nullptr;
  cTableSwitchComponent* mCarousel = nullptr;
  std::int32_t mTableContextId = -1;
  std::int32_t mTableIndex = -1;
  std::int32_t mTableChangeDelay = 0;
  std::int32_t mLastReportedTable = -1;
  std::int32_t mActiveCategory = -1;
  std::int32_t mLastReportedCategory = -1;
  std::int32_t mFilter = 2;
  std::int32_t mLastReportedFilter = -1;
  std::int32_t mFilters[kMaxFilters] = {};
  std::int32_t mFilterCount = 0;
  cIndicatorInterface* mIndicator = nullptr;
  cGUIScrollBar* mScrollBar = nullptr;
  cLBScreenDialSwitch* mDial = nullptr;
  cGUIChooserBase* mChooser = nullptr;
  cDynamicTextComponent* mCategoryText = nullptr;
  std::vector<sLBComponent> mPanels;
  cInfoPaneModelTarget mTargets[kMaxPanels];
  Jy::DynamicArray<sVisiblePanel> mVisiblePanels;
  std::vector<Jy::SharedPointer<cBasicLeaderboardData>> mSources;
  sListPosition mSaved[kMaxSources];
  std::vector<Jy::SharedPointer<cLBScreenExtraTableListEntry>> mExtraTables;
  std::int32_t mScrolling = 0;
  float mAutoAdvance = kAutoAdvance;
  GUI::tGUIFocusableKeyboardEventHandler<cLBScreen> mLBKeys;
};
