#pragma once

#include <cstdint>
#include <vector>

#include "gui/GUIJYTexture.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/graphics/GUIModelAnimation.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"
#include "menu/infopane/InfoPane.h"
#include "menu/screens/DelayedActivationScreen.h"

class StringTable;
class cBookPaneDialSwitch;
class cDynamicTextComponent;
class cGUIScrollBar;
class cIndicatorInterface;
class cScrollableTextComponent;

// Links the book, page dial and skin selector classes (see
// EnsureMenuLayerClassesLinked).
void EnsureBookScreensLinked();

// The book a book screen shows: pages in reading order, grouped in chapters
// that each have a heading and an illustration, all named by string-table
// keys built from the book key:
//
//     HTP_GENERAL_01_HEAD   the first chapter's heading (its illustration
//                           is htp_general_01.jyt)
//     HTP_GENERAL_01_1      its first page, HTP_GENERAL_01_2 the next ...
//     HTP_GENERAL_02_HEAD   the next chapter ...
//
// A missing heading ends the book, a missing page key its chapter. In a
// language written right to left the pages run the other way.
struct BookInfo {
  static constexpr std::int32_t kPrefixCapacity = 128;
  static constexpr std::int32_t kKeyCapacity = 64;

  struct sPage {
    Jy::String headingKey;
    Jy::String textKey;
    Jy::String imageFile;
  };

  Jy::String imagePrefix;
  std::vector<sPage> pages;
  std::int32_t currentPage = -1;
  std::int16_t horizontalAlignment = 0;
  std::int16_t verticalAlignment = 0;
  Jy::String titleKey;

  // Builds the book from the table. Names over their capacity are refused
  // rather than cut (a cut key or path names something else): a prefix or
  // title key that is too long is left empty, and a chapter or page key
  // that would be too long ends the book there.
  void Create(const Jy::PureString& prefix, const Jy::PureString& title, const Jy::PureString& bookKey,
              const StringTable& table, std::int16_t horizontal, std::int16_t vertical, bool leftToRight);

  std::int32_t GetPageCount() const { return static_cast<std::int32_t>(pages.size()); }
};

// The chapter illustration beside a book: the panel of "Root.Window" shows
// it, fading the old one out and the new one in through "Root.Window.Anim"
// while "Root.WindowAnim" brings the window in and out.
class cBookImageHolder : public cBasicGUIComponent {
 public:
  enum eState : std::int32_t { kIdle = 0, kFadingOut = 1, kWaiting = 2, kFadingIn = 3 };
  static constexpr std::int32_t kPathCapacity = 1024;

  cBookImageHolder(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                   const Jy::PureString& path, std::int32_t id);
  ~cBookImageHolder() override;

  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;

  // The illustration at prefix + fileName; the one shown already (or coming)
  // changes nothing.
  void ChangeTexture(const Jy::PureString& prefix, const Jy::PureString& fileName);

  eState GetState() const { return mState; }
  Jy::PureString GetPath() const { return mPath.view(); }
  const cGUIJYTexture& GetShownTexture() const { return mShown; }

 private:
  cGUIJYMovieNodeOwner mWindow;
  cGUIJYMovieNodeOwner mWindowAnim;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mPanel;
  cGUIJYMovieNodeOwner mViewPanel;
  cGUIJYTexture mShown;
  cGUIJYTexture mIncoming;
  bool mIncomingValid = false;
  Jy::EmbeddedString<kPathCapacity> mPath;
  eState mState = kIdle;
};

// A book: text pages of a string table, grouped in chapters with a heading
// and an illustration, turned sideways by the page dial (swipes and flicks,
// the arrows, taps on the side areas, the pad's and keyboard's left and
// right) and scrolled up and down. At most three pages are shown at once,
// each in one of three page slots ("Root.BookPanel.Page1" to "Page3"): the
// current one and those sliding in and out.
//
//   HelpScreen = { Handler = { Class = cBookScreen  Indicator = cIndicatorComponent }
//                  Movie = "book_screen.cfg" }
//
// A caller fills the book with SetInfo and then shows the screen; showing
// it with the activation flags 255 reopens it at the page left. Main thread
// only.
class cBookScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cBookScreen)

 public:
  enum eComponentIds : std::int32_t {
    kHeadingId = 0,
    kDialId = 1,
    kIndicatorId = 2,
    kScrollBarId = 3,
    kImageHolderId = 4,
    kArrowLeftId = 5,
    kArrowRightId = 6,
    kArrowUpId = 7,
    kArrowDownId = 8,
    kSlotIdBase = 64,
  };
  static constexpr std::int32_t kSlotCount = 3;
  static constexpr float kArrowDelay = -0.5f;
  // The about line and the page text with it.
  static constexpr std::int32_t kAboutLineCapacity = 256;
  static constexpr std::int32_t kAboutTextCapacity = 2048;

  struct sBookPage {
    cScrollableTextComponent* text = nullptr;
    cGUIScrollBar* scrollBar = nullptr;
    cIndicatorInterface* indicator = nullptr;
    cGUIJYMovieNodeOwner heading;
    cGUIJYMovieNodeOwner textNode;
    cGUIJYMovieNodeOwner page;
    cGUIJYMovieNodeOwner clip;
    cGUIBasicModelAnimation animation;
    cInfoPaneModelTarget target;
    bool inUse = false;
  };
  struct sActivePage {
    std::int32_t page = -1;
    std::int32_t slotIndex = -1;
    sBookPage* slot = nullptr;
  };

  cBookScreen();
  ~cBookScreen() override;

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
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void OnOrientationChanged(std::int32_t orientation) override;
  void SetupNodes() override;
  bool OnKeyEvent(GUI::sButtonEventData& event) override;
  void OnGainKeyboardFocus() override;
  void OnLoseKeyboardFocus() override {}
  void TriggerActivationEvent() const override;
  // The current page changed.
  virtual void OnSetActivePage(std::int32_t page);

  // The how-to-play entry of the menus: the screen "HelpScreen" of the
  // collection filled with the "HTP_GENERAL" book of the current string
  // table; null when the collection has no such book screen.
  static cBookScreen* FillHowToPlay(GUI::cGUIScreenCollection& screens);
  // The same, then shown; false when the collection has no such book screen.
  static bool ShowHowToPlay(GUI::cGUIScreenCollection& screens);
  // The book screen of that name in the collection, filled (SetInfo); null
  // when the collection has no book screen of the name.
  static cBookScreen* Fill(GUI::cGUIScreenCollection& screens, const Jy::PureString& screenName,
                           const Jy::PureString& imagePrefix, const Jy::PureString& bookKey,
                           const StringTable* table, const Jy::PureString& titleKey, std::int16_t horizontal,
                           std::int16_t vertical);

  // Builds the book from the table (kept for the page texts) and makes the
  // title key the screen's.
  void SetInfo(const Jy::PureString& imagePrefix, const Jy::PureString& bookKey, const StringTable* table,
               const Jy::PureString& titleKey, std::int16_t horizontal, std::int16_t vertical);

  // ---- what the page dial calls
  void ActivatePage(std::int32_t page);
  void DeactivatePage(std::int32_t page);
  void DeactivatePageByIndex(std::int32_t index);
  void SeekPage(std::int32_t page, float time);
  // False when the page is current already.
  bool SetActivePage(std::int32_t page);
  void OnScrollFinished();
  void SetMoving(bool moving) { mMoving = moving; }

  const BookInfo& GetInfo() const { return mInfo; }
  std::int32_t GetPageCount() const { return mInfo.GetPageCount(); }
  std::int32_t GetCurrentPage() const { return mInfo.currentPage; }
  bool IsMoving() const { return mMoving; }
  bool IsTableGuideMode() const { return mTableGuideMode; }
  std::int32_t GetLastReportedPage() const { return mLastReportedPage; }
  cBookPaneDialSwitch* GetDial() const { return mDial; }
  cGUIScrollBar* GetSharedScrollBar() const { return mScrollBar; }
  cIndicatorInterface* GetSharedIndicator() const { return mIndicator; }
  const cGUIJYMovieNodeOwner& GetClipArea() const { return mClipArea; }
  cBookImageHolder* GetImageHolder() const { return mImageHolder; }
  const Jy::DynamicArray<sActivePage>& GetActivePages() const { return mActivePages; }
  const sBookPage& GetSlot(std::int32_t i) const { return mSlots[i]; }
  GUI::tGUIFocusableKeyboardEventHandler<cBookScreen>& GetPageKeyboardHandler() { return mPageKeys; }
  // The page's text as the book shows it (with the about line where due).
  Jy::Ucs2 PageText(std::int32_t page) const;

  // Properties, in registration order.
  bool mMoveWholePage = false;
  bool mUseJYA = false;
  bool mUseOrientationForImageName = false;
  Jy::String mIndicatorClass;
  float mIndicatorMinSize = 0.34f;
  Jy::String mScrollBarClass;
  Jy::String mDialClass;
  float mPageRatio = 0.65f;
  float mPageRatioP = 0.75f;

 protected:
  // Set by the table guide, whose pages are reported as they are shown.
  bool mTableGuideMode = false;

 private:
  const Jy::Ucs2& Text(const Jy::PureString& key) const;
  sActivePage* FindActive(std::int32_t page);
  void CreateSlots();
  void BindSlotNodes();
  void InitSlotTexts();
  void SetupAnimations();
  bool BaseHandlerHasFocus();
  // Left, right and up/down of the single shown page.
  bool TurnBy(std::int32_t direction);
  bool ToSinglePageText(GUI::sButtonEventData& event);
  void PlayScreenAnim(const char* clip) const;

  BookInfo mInfo;
  const StringTable* mTable = nullptr;
  cBookPaneDialSwitch* mDial = nullptr;
  cIndicatorInterface* mIndicator = nullptr;
  cGUIScrollBar* mScrollBar = nullptr;
  cDynamicTextComponent* mHeading = nullptr;
  cBookImageHolder* mImageHolder = nullptr;
  sBookPage mSlots[kSlotCount];
  Jy::DynamicArray<sActivePage> mActivePages;
  cGUIJYMovieNodeOwner mBookPanel;
  cGUIJYMovieNodeOwner mSelection;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mClipArea;
  cGUIJYMovieNodeOwner mIndicatorAnim;
  cGUIJYMovieNodeOwner mLeftTouchArea;
  cGUIJYMovieNodeOwner mRightTouchArea;
  Jy::DynamicArray<cGUIJYMovieNodeOwner> mBGPages;
  bool mMoving = false;
  std::int32_t mLastReportedPage = -1;
  GUI::tGUIFocusableKeyboardEventHandler<cBookScreen> mPageKeys;
  GUI::cGUINavigationNode* mFocusNode = nullptr;
};
