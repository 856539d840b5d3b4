/*
 * Builds a book from a string table and shows it one page at a time through a page dial.
 * BookInfo::Create turns chapter and page keys into a flat page list. OnInitialize creates the
 * dial, the optional heading, indicator, scroll bar and arrows, and a fixed pool of page slots.
 * From activation on, the dial calls ActivatePage, DeactivatePage, SeekPage and SetActivePage;
 * OnScrollFinished keeps only the current page's slot in use. Buttons, keys, gestures and arrows
 * either turn the dial with Next/Prev or scroll the single shown page's text, and cBookImageHolder
 * fades the current chapter's illustration out and the new one in.
 */
#include "menu/screens/BookScreen.h"

#include <algorithm>
#include <string>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/GUIParamHolder.h"
#include "gui/components/Labels.h"
#include "gui/components/ScrollBar.h"
#include "gui/components/ScrollableText.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/screens/GUINavigationLayout.h"
#include "gui/screens/GUIScreen.h"
#include "jy/base/Fatal.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/Space.h"
#include "menu/infopane/InfoPaneDialSwitch.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/screens/BookPaneDialSwitch.h"
#include "menu/screens/SkinSelectorScreen.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/IndicatorHandler.h"
#include "menu/widgets/WidgetAnim.h"
#include "online/VELMORGameServer.h"
#include "platformlib/system/System.h"
#include "shell/Applet.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"
#include "telemetry/DownloadEvents.h"

namespace {

// A string longer than the capacity becomes empty, not truncated, so a prefix or title key one
// character too long is dropped entirely.
Jy::String withinCapacity(const Jy::PureString& text, std::int32_t capacity) {
  return text.length <= capacity ? Jy::String(text) : Jy::String();
}

// The chapter key in lower case with ".jyt": the chapter's illustration.
Jy::String imageFileOf(const Jy::PureString& chapterKey) {
  Jy::String file;
  file.format("%n.jyt", chapterKey);
  // Only ASCII A to Z are lowered; all other bytes are copied as they are. For example a chapter
  // key "HTP_GENERAL_03" becomes "htp_general_03.jyt".
  std::string lower(file.data, static_cast<std::size_t>(file.length));
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Jy::String(Jy::PureString(lower.data(), static_cast<std::int32_t>(lower.size())));
}

}  // namespace

// Rebuilds the page list from nothing: earlier pages are cleared and no page is current until the
// dial picks one.
void BookInfo::Create(const Jy::PureString& prefix, const Jy::PureString& title,
                      const Jy::PureString& bookKey, const StringTable& table, std::int16_t horizontal,
                      std::int16_t vertical, bool leftToRight) {
  pages.clear();
  currentPage = -1;
  imagePrefix = withinCapacity(prefix, kPrefixCapacity);
  titleKey = withinCapacity(title, kKeyCapacity);
  horizontalAlignment = horizontal;
  verticalAlignment = vertical;
  // Chapters are probed in order from 1, and the first chapter whose heading key is missing from
  // the table ends the book, so a gap ends it early. Chapter 3 of "HTP_GENERAL" gives
  // "HTP_GENERAL_03_HEAD"; chapters from 10 on have no leading zero, so chapter 12 gives
  // "HTP_GENERAL_12_HEAD".
  for (std::int32_t chapter = 1;; ++chapter) {
    Jy::String heading;
    heading.format("%n_%n%n_HEAD", bookKey, chapter < 10 ? Jy::PureString("0") : Jy::PureString(""), chapter);
    if (heading.length > kKeyCapacity || table.getIndex(heading) < 0) break;
    // Drops the five characters "_HEAD", so "HTP_GENERAL_03_HEAD" yields the chapter key
    // "HTP_GENERAL_03", shared by the page keys and the image name.
    const Jy::PureString chapterKey(heading.data, heading.length - 5);
    const Jy::String image = imageFileOf(chapterKey);
    bool fits = true;
    // Pages "HTP_GENERAL_03_1", "HTP_GENERAL_03_2", and so on are added until one is missing. A
    // chapter with no first page adds nothing, but later chapters are still probed.
    for (std::int32_t page = 1;; ++page) {
      Jy::String key;
      key.format("%n_%n", chapterKey, page);
      // A page key over capacity stops the whole book, not just this chapter, through the flag
      // checked after the inner loop.
      if (key.length > kKeyCapacity) {
        fits = false;
        break;
      }
      if (table.getIndex(key) < 0) break;
      pages.push_back(sPage{heading, key, image});
    }
    if (!fits) break;
  }
  // In right-to-left text the last page of the last chapter becomes index 0, so the book's page
  // order follows reading direction.
  if (!leftToRight && pages.size() >= 2) std::reverse(pages.begin(), pages.end());
}

// ---------------------------------------------------------------- the book screen

void EnsureBookScreensLinked() {
  EnsureBookPaneDialsLinked();
  EnsureSkinSelectorLinked();
}

namespace {

// A touch area counts as hit only when the value IntersectSegmentMin returns for the gesture ray
// is below this limit.
constexpr float kHitLimit = 1.5f;
// The animation time a page's slot is seeked to once the dial settles on it.
constexpr float kPageRest = 0.5f;

Jy::Ucs2 Narrow2Wide(const Jy::PureString& text) {
  Jy::Ucs2 wide;
  wide.set(text.data, text.length);
  return wide;
}

// An unbound owner yields null, which is passed on to the WidgetAnim helpers below.
cGameGUIJYAnim* AnimOf(const cGUIJYMovieNodeOwner& owner) {
  return owner.IsValid() ? owner.AsAnim() : nullptr;
}

bool Stopped(const cGUIJYMovieNodeOwner& owner) { return WidgetAnim::Stopped(AnimOf(owner)); }

void PlayNamed(const cGUIJYMovieNodeOwner& owner, const char* clip) { WidgetAnim::Play(AnimOf(owner), clip); }

// A touch area that is unbound or hidden never takes a gesture.
bool Hits(const cGUIJYMovieNodeOwner& area, const GUI::sGestureData& gesture) {
  if (!area.IsValid() || !area.IsVisible()) return false;
  return area.IntersectSegmentMin(
             Jy::Point3_float(gesture.rayOrigin[0], gesture.rayOrigin[1], gesture.rayOrigin[2]),
             Jy::Vector3_float(gesture.rayDirection[0], gesture.rayDirection[1], gesture.rayDirection[2])) <
         kHitLimit;
}

}  // namespace

RTI_DEFINE_CLASS(cBookScreen)
void cBookScreen::InitClass(cClassRTIBase* rti, cBookScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  // With MoveWholePage set, each slot gets its own heading, indicator and scroll bar. Otherwise
  // the screen uses one shared heading, indicator and scroll bar.
  RTI_ADD_PROPERTY(rti, cBookScreen, "MoveWholePage", mMoveWholePage);
  RTI_ADD_PROPERTY(rti, cBookScreen, "UseJYA", mUseJYA);
  RTI_ADD_PROPERTY(rti, cBookScreen, "UseOrientationForImageName", mUseOrientationForImageName);
  RTI_ADD_PROPERTY(rti, cBookScreen, "Indicator", mIndicatorClass);
  RTI_ADD_PROPERTY(rti, cBookScreen, "IndicatorMinSize", mIndicatorMinSize);
  RTI_ADD_PROPERTY(rti, cBookScreen, "ScrollBar", mScrollBarClass);
  RTI_ADD_PROPERTY(rti, cBookScreen, "DialSwitch", mDialClass);
  RTI_ADD_PROPERTY(rti, cBookScreen, "PageRatio", mPageRatio);
  RTI_ADD_PROPERTY(rti, cBookScreen, "PageRatioP", mPageRatioP);
}

// The dial class defaults to the plain page dial, and the data property can replace it with the
// subclass that drives a baked animation.
cBookScreen::cBookScreen() : mDialClass("cBookPaneDialSwitch"), mPageKeys(this) {
  // A book turns by its dial and arrows, not by focus moves.
  mUseAutoNav = false;
}

// The page key handler is added during activation, so it is removed here too in case the screen is
// destroyed while it is still registered.
cBookScreen::~cBookScreen() { RemoveKeyboardEventHandler(&mPageKeys); }

// Looks in the book's own table first, then in the global table. The static empty text keeps the
// returned reference valid when neither table exists.
const Jy::Ucs2& cBookScreen::Text(const Jy::PureString& key) const {
  static const Jy::Ucs2 none;
  if (mTable != nullptr) return mTable->getData(key);
  return StringTable::sInstance != nullptr ? StringTable::sInstance->getData(key) : none;
}

// With no table the book is left empty, so it has zero pages, and the title key handed to
// SetTitleKey is empty as well.
void cBookScreen::SetInfo(const Jy::PureString& imagePrefix, const Jy::PureString& bookKey,
                          const StringTable* table, const Jy::PureString& titleKey, std::int16_t horizontal,
                          std::int16_t vertical) {
  mTable = table;
  if (table != nullptr) {
    mInfo.Create(imagePrefix, titleKey, bookKey, *table, horizontal, vertical,
                 gApplet.IsTextFromLeftToRight());
  } else {
    mInfo = BookInfo();
  }
  SetTitleKey(mInfo.titleKey);
}

// Fills only a screen whose handler is a cBookScreen. Otherwise nothing changes and null is
// returned.
cBookScreen* cBookScreen::Fill(GUI::cGUIScreenCollection& screens, const Jy::PureString& screenName,
                               const Jy::PureString& imagePrefix, const Jy::PureString& bookKey,
                               const StringTable* table, const Jy::PureString& titleKey,
                               std::int16_t horizontal, std::int16_t vertical) {
  GUI::cGUIScreen* screen = screens.GetScreenByName(screenName);
  auto* book = screen != nullptr ? dynamic_cast<cBookScreen*>(screen->GetHandler()) : nullptr;
  if (book == nullptr) return nullptr;
  book->SetInfo(imagePrefix, bookKey, table, titleKey, horizontal, vertical);
  return book;
}

// The help book takes its images from the GUI's GFx path and its text from the global table under
// "HTP_GENERAL", with both alignments 2.
cBookScreen* cBookScreen::FillHowToPlay(GUI::cGUIScreenCollection& screens) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (holder == nullptr) return nullptr;
  return Fill(screens, Jy::PureString("HelpScreen"), holder->GetGFxPath(), Jy::PureString("HTP_GENERAL"),
              StringTable::sInstance, Jy::PureString("HOWTOPLAY"), 2, 2);
}

bool cBookScreen::ShowHowToPlay(GUI::cGUIScreenCollection& screens) {
  if (FillHowToPlay(screens) == nullptr) return false;
  screens.Activate(Jy::PureString("HelpScreen"), 0);
  return true;
}

// Builds the screen's components once. The dial is required, and its class must be named. The dial
// is kept from auto-activation because StartActivation must first give it a start page.
void cBookScreen::OnInitialize(Jy::LoadRepository&) {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  GUI::cGUIComponentGroup& group = *mComponents;
  if (!mMoveWholePage && InfoPaneParts::NodeExists(movie, "Root.BookPanel.Header"))
    mHeading = new cDynamicTextComponent(&group, movie, Jy::PureString("Root.BookPanel.Header"), kHeadingId);
  if (mDialClass.length == 0) JY_FATAL("book screen: no \"DialSwitch\" class");
  mDial = static_cast<cBookPaneDialSwitch*>(InfoPaneParts::MakeComponent(mDialClass, group, movie,
                                                                         "Root.BookPanel.Switch", kDialId,
                                                                         &cBookPaneDialSwitch::s_ClassRTI)
                                                .mObject);
  // Without this the dial would activate with the group, before a start page is set.
  mDial->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  mDial->SetOwner(this);
  mDial->SetPageRatios(mPageRatio, mPageRatioP);
  // The indicator must offer cIndicatorInterface. A class that builds but lacks the interface is
  // fatal rather than silently ignored.
  if (mIndicatorClass.length > 0 && !mMoveWholePage) {
    const cObjectPtr object =
        InfoPaneParts::MakeComponent(mIndicatorClass, group, movie, "Root.BookPanel.Indicator", kIndicatorId,
                                     &cBasicGUIComponent::s_ClassRTI);
    mIndicator =
        static_cast<cIndicatorInterface*>(object.GetInterface(&cIndicatorInterface::s_ClassRTI).mObject);
    if (mIndicator == nullptr) JY_FATAL("book screen: the \"Indicator\" class offers no indicator interface");
    mIndicator->SetSizeLimit(mIndicatorMinSize);
  }
  // In table guide mode no image holder is made, so OnSetActivePage returns early and no
  // illustration is shown.
  if (!mTableGuideMode)
    mImageHolder = new cBookImageHolder(&group, movie, Jy::PureString("Root"), kImageHolderId);
  if (mScrollBarClass.length > 0 && !mMoveWholePage) {
    mScrollBar = static_cast<cGUIScrollBar*>(
        InfoPaneParts::MakeComponent(mScrollBarClass, group, movie, "Root.BookPanel.ScrollBar", kScrollBarId,
                                     &cGUIScrollBar::s_ClassRTI)
            .mObject);
    mScrollBar->SetPlayAnimOnDeactivate(false);
  }
  const struct {
    const char* path;
    std::int32_t id;
    bool autoActivate;
  } arrows[] = {{"Root.BookPanel.ArrowLeft", kArrowLeftId, false},
                {"Root.BookPanel.ArrowRight", kArrowRightId, false},
                {"Root.BookPanel.ArrowUp", kArrowUpId, true},
                {"Root.BookPanel.ArrowDown", kArrowDownId, true}};
  // Left and right arrows stay inactive until StartActivation finds more than one page. Up and
  // down arrows activate with the group. Arrows whose node is absent are skipped.
  for (const auto& arrow : arrows) {
    if (!InfoPaneParts::NodeExists(movie, arrow.path)) continue;
    auto* button = new cPressableGUIButton(&group, movie, Jy::PureString(arrow.path), arrow.id, kArrowDelay);
    if (!arrow.autoActivate) button->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  }
  // Slots must exist before their nodes are bound, and both must exist before OnPostInitialize
  // initialises the slot texts.
  CreateSlots();
  BindSlotNodes();
  mScreen->AutoRegisterTouchableComponents(true);
}

void cBookScreen::CreateSlots() {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  GUI::cGUIComponentGroup& group = *mComponents;
  // Slot n uses "Root.BookPanel.Page" n+1, so slot 0 uses Page1. The text scrolls with buttons 4
  // (down) and 7 (up) at speed 2.
  for (std::int32_t n = 0; n < kSlotCount; ++n) {
    sBookPage& slot = mSlots[n];
    Jy::String pagePath;
    pagePath.format("Root.BookPanel.Page%n", n + 1);
    const auto below = [&](const char* name) {
      Jy::String path;
      path.format("%n.%n", pagePath, Jy::PureString(name));
      return path;
    };
    cScrollableTextComponent::sDescriptor descriptor;
    descriptor.downButton = 4;
    descriptor.upButton = 7;
    descriptor.buttonScrollSpeed = 2.0f;
    descriptor.externalAreas = true;
    slot.text = new cScrollableTextComponent(&group, movie, below("Text"), descriptor,
                                             group.GetCount() + kSlotIdBase);
    slot.text->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
    if (mMoveWholePage && mIndicatorClass.length > 0) {
      const Jy::String path = below("Indicator");
      const cObjectPtr object =
          InfoPaneParts::MakeComponent(mIndicatorClass, group, movie, path.data,
                                       group.GetCount() + kSlotIdBase, &cBasicGUIComponent::s_ClassRTI);
      static_cast<GUI::cGUIComponent*>(object.mObject)->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
      slot.indicator =
          static_cast<cIndicatorInterface*>(object.GetInterface(&cIndicatorInterface::s_ClassRTI).mObject);
      if (slot.indicator == nullptr)
        JY_FATAL("book screen: the \"Indicator\" class offers no indicator interface");
    }
    if (mMoveWholePage && mScrollBarClass.length > 0) {
      const Jy::String path = below("ScrollBar");
      slot.scrollBar = static_cast<cGUIScrollBar*>(
          InfoPaneParts::MakeComponent(mScrollBarClass, group, movie, path.data,
                                       group.GetCount() + kSlotIdBase, &cGUIScrollBar::s_ClassRTI)
              .mObject);
      slot.scrollBar->SetPlayAnimOnDeactivate(false);
      slot.scrollBar->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
      // In whole-page mode each slot's scroll bar follows its own text, not the shared one.
      slot.scrollBar->SetTarget(slot.text->GetScrollBarTarget());
    }
    // Every slot starts free. ActivatePage claims a free one and DeactivatePageByIndex frees it.
    slot.inUse = false;
  }
}

// Rebinds each slot to its page node and to that page's "Header", "Text.Text" and
// "ContentClipArea" children. Runs again on orientation change. A missing child invalidates the
// owner, so no binding from an earlier layout is kept.
void cBookScreen::BindSlotNodes() {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  for (std::int32_t n = 0; n < kSlotCount; ++n) {
    sBookPage& slot = mSlots[n];
    Jy::String pagePath;
    pagePath.format("Root.BookPanel.Page%n", n + 1);
    slot.page.Set(movie, pagePath);
    const auto bind = [&](cGUIJYMovieNodeOwner& owner, const char* name) {
      cGUIJYMovieNode* node = slot.page.IsValid() ? slot.page.FindNodeByName(Jy::PureString(name)) : nullptr;
      if (node != nullptr)
        owner.Set(movie, node);
      else
        owner.Invalidate();
    };
    bind(slot.heading, "Header");
    bind(slot.textNode, "Text.Text");
    bind(slot.clip, "ContentClipArea");
  }
}

void cBookScreen::InitSlotTexts() {
  for (sBookPage& slot : mSlots) {
    // A slot without its own clip area clips to the panel's shared ClipArea.
    slot.text->Init(slot.clip.IsValid() ? slot.clip : mClipArea, mArea);
    if (!mUseJYA) {
      // Without JYA, each slot's animation moves its page's model node. With JYA the dial drives
      // the baked animation instead, so no target is bound.
      slot.target.Bind(slot.page.IsValid() ? cGUIJYModelNode::AsModelNode(slot.page.GetNode()) : nullptr);
      slot.animation.SetTarget(&slot.target);
    }
  }
}

void cBookScreen::OnPostInitialize() {
  cDelayedActivationScreen::OnPostInitialize();
  // No scroll is in progress right after initialisation, so OnUpdate leaves the indicator alone.
  mMoving = false;
  InitSlotTexts();
}

void cBookScreen::OnOrientationChanged(std::int32_t orientation) {
  cDelayedActivationScreen::OnOrientationChanged(orientation);
  // The new layout's nodes are bound first and the texts re-initialised after, so the texts use
  // the new clip areas.
  BindSlotNodes();
  InitSlotTexts();
}

void cBookScreen::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  mBookPanel.Set(movie, "Root.BookPanel");
  mSelection.Set(movie, "Root.BookPanel.Selection");
  mAnim.Set(movie, "Root.Anim");
  mArea.Set(movie, "Root.BookPanel.Area");
  mClipArea.Set(movie, "Root.BookPanel.ClipArea");
  mIndicatorAnim.Set(movie, "Root.BookPanel.IndicatorAnim");
  mLeftTouchArea.Set(movie, "Root.BookPanel.LeftTouchArea.Area");
  mRightTouchArea.Set(movie, "Root.BookPanel.RightTouchArea.Area");
  // Cleared first so repeated setups don't add the same background pages twice.
  mBGPages.removeAll();
  // Collects "BGPage1", "BGPage2", and so on up to the first name that is missing. With no panel
  // node, none are collected.
  for (std::int32_t n = 1; mBookPanel.IsValid(); ++n) {
    Jy::EmbeddedString<32> name;
    name.format("BGPage%n", n);
    cGUIJYMovieNode* node = mBookPanel.FindNodeByName(name.view());
    if (node == nullptr) break;
    cGUIJYMovieNodeOwner& page = mBGPages.add();
    page = cGUIJYMovieNodeOwner();
    page.Set(movie, node);
  }
}

// Gives every slot animation the two end transforms. Each one combines the inverse of
// "dummy_list"'s world matrix with the world matrix of "dummy_list_right" or "dummy_list_left". A
// model lacking any of the three spaces is fatal.
void cBookScreen::SetupAnimations() {
  if (mUseJYA) return;
  cGUIJYModelNode* model =
      mBookPanel.IsValid() ? cGUIJYModelNode::AsModelNode(mBookPanel.GetNode()) : nullptr;
  const Jy::Fp::Transformable* main = model != nullptr ? model->FindSpaceByName("dummy_list") : nullptr;
  const Jy::Fp::Transformable* right =
      model != nullptr ? model->FindSpaceByName("dummy_list_right") : nullptr;
  const Jy::Fp::Transformable* left = model != nullptr ? model->FindSpaceByName("dummy_list_left") : nullptr;
  if (main == nullptr || right == nullptr || left == nullptr)
    JY_FATAL(
        "book screen: the book panel's model lacks \"dummy_list\", \"dummy_list_right\" or "
        "\"dummy_list_left\"");
  Jy::Matrix_float inverseMain;
  main->worldMatrix().getInverse(inverseMain);
  Jy::Matrix_float toRight;
  Jy::Matrix_float toLeft;
  Jy::multiply(&toRight, &inverseMain, &right->worldMatrix());
  Jy::multiply(&toLeft, &inverseMain, &left->worldMatrix());
  for (sBookPage& slot : mSlots) slot.animation.Init(toRight, toLeft);
}

void cBookScreen::Activate(std::int32_t flags) {
  cDelayedActivationScreen::Activate(flags);
  if (cTabletScreenLayerHandler* chrome = GetChrome()) {
    if (mInfo.titleKey.length > 0)
      chrome->SetTitle(Text(mInfo.titleKey), 0);
    else
      chrome->HideTitle(false);
  }
  // Sized on every activation because the book can be refilled between activations.
  if (mIndicator != nullptr) mIndicator->SetSize(GetPageCount());
}

void cBookScreen::StartActivation() {
  // The transforms are recomputed before the dial activates, since the dial seeks pages at once.
  SetupAnimations();
  for (sBookPage& slot : mSlots) {
    slot.page.Hide();
    // Every slot is hidden and reset to the start of its animation, so pages left from the last
    // visit don't show.
    if (!mUseJYA) slot.animation.Seek(0.0f);
  }
  const std::int32_t pages = GetPageCount();
  const auto showBackground = [&](bool shown) {
    for (const cGUIJYMovieNodeOwner& page : mBGPages) {
      if (shown)
        page.Show();
      else
        page.Hide();
    }
  };
  if (pages > 0) {
    // On reactivation the dial resumes the page last shown. Otherwise -1, which the dial treats as
    // out of range, so it rests on the first option.
    const std::int32_t start = GetActivationFlags() == kReactivation ? mInfo.currentPage : -1;
    // Reset so that SetActivePage, which ignores a page equal to the current one, reports the
    // start page when the dial sets it.
    mInfo.currentPage = -1;
    mDial->SetStartPage(start);
    mDial->Activate();
    // Background pages and the left and right arrows appear only when there is more than one page
    // to turn.
    showBackground(pages > 1);
    if (pages > 1) {
      mComponents->ActivateComponent(kArrowLeftId);
      mComponents->ActivateComponent(kArrowRightId);
    }
  } else {
    showBackground(false);
  }
  // Receives whatever page the dial's activation made current, or -1 if none.
  if (mIndicator != nullptr) mIndicator->SetSelected(mInfo.currentPage);
  ActivateButtonLayer();
  PlayScreenAnim("in");
  if (cGameGUIJYAnim* anim = AnimOf(mIndicatorAnim)) {
    // Clip 0 is held for a multi-page book and clip 1 for a single page, each at time 1.0.
    const std::int32_t clip = pages > 1 ? 0 : 1;
    WidgetAnim::Hold(anim, clip, 1.0f);
  }
  mSelection.Hide();
  // The page handler takes the keys when there is something to turn or to
  // scroll.
  bool pageKeys = pages > 1;
  // Relies on the dial's activation above having already activated the single page. That page's
  // text needs the keys only when it has something to scroll (range above 0).
  if (pages == 1 && mScrollBar != nullptr && mActivePages.count > 0) {
    const cScrollableTextComponent* text = mActivePages[0].slot->text;
    pageKeys = text->GetRange() > 0.0f;
  }
  mFocusNode = nullptr;
  if (pageKeys) {
    mFocusNode = &mDial->GetNavNode();
    RemoveKeyboardEventHandler(&mPageKeys);
    AddKeyboardEventHandler(&mPageKeys, true);
  } else {
    GetKeyboardHandler().SetFocused();
  }
  if (mUseAutoNav) {
    if (mUseBackButton)
      mFocusNode = &GetBackNode();
    else if (mUseHomeButton)
      mFocusNode = &GetHomeNode();
  }
  if (mNavigation != nullptr && mFocusNode != nullptr) mNavigation->SetFocused(mFocusNode);
}

void cBookScreen::PlayScreenAnim(const char* clip) const { PlayNamed(mAnim, clip); }

// Activation ends when the screen's "in" animation stops.
bool cBookScreen::OnActivate(float) { return Stopped(mAnim); }

void cBookScreen::OnUpdate(float) {
  // While the dial moves, the indicator follows its continuous position rather than a whole page.
  if (mMoving && mIndicator != nullptr && mDial != nullptr)
    mIndicator->SetPosition(mDial->GetPosition(), mDial->GetPeriod());
}

void cBookScreen::Deactivate(std::int32_t flags) {
  cDelayedActivationScreen::Deactivate(flags);
  PlayScreenAnim("out");
  mComponents->Deactivate();
}

// Deactivation waits both for the "out" animation and for every component, such as the image
// holder, to stop processing.
bool cBookScreen::OnDeactivate(float) { return Stopped(mAnim) && !mComponents->IsProcessing(); }

void cBookScreen::Deactivated() {
  RemoveKeyboardEventHandler(&mPageKeys);
  const cGUIJYMovie* movie = mScreen != nullptr ? mScreen->GetMovie().get() : nullptr;
  // Pages are removed from the last one back so that the indices still to be removed don't shift.
  // Free slots are shown again afterwards, while the movie is still shown.
  if (movie != nullptr && movie->IsShown()) {
    while (mActivePages.count > 0) DeactivatePageByIndex(mActivePages.count - 1);
    for (sBookPage& slot : mSlots) {
      if (!slot.inUse) slot.page.Show();
    }
  }
  // The list is cleared even when the movie is hidden and the slots were not released one by one.
  mActivePages.removeAll();
  cDelayedActivationScreen::Deactivated();
}

void cBookScreen::TriggerActivationEvent() const {
  cZaruvidOnEnterScreenWithParamEvent event(mScreen != nullptr ? mScreen->GetName() : Jy::PureString(),
                                            mInfo.titleKey);
  event.Trigger();
}

// ---- pages

cBookScreen::sActivePage* cBookScreen::FindActive(std::int32_t page) {
  // Linear search. The returned pointer is into mActivePages and becomes invalid once an entry is
  // added or removed.
  for (sActivePage& active : mActivePages) {
    if (active.page == page) return &active;
  }
  return nullptr;
}

Jy::Ucs2 cBookScreen::PageText(std::int32_t page) const {
  // An index outside the book, such as -1, gets the table's empty text, or a default empty text if
  // there is no table.
  if (page < 0 || page >= GetPageCount()) {
    const StringTable* table = mTable != nullptr ? mTable : StringTable::sInstance;
    return table != nullptr ? table->getEmptyText() : Jy::Ucs2();
  }
  const BookInfo::sPage& info = mInfo.pages[static_cast<std::size_t>(page)];
  const Jy::Ucs2& own = Text(info.textKey);
  const Jy::PureString firstKey = mInfo.pages.front().textKey;
  // A book whose first page key contains "ABOUT" gets extra text on its last page. Every other
  // page returns its own text.
  const bool about = firstKey.firstIndexOf(Jy::PureString("ABOUT")) >= 0;
  if (!about || page != GetPageCount() - 1) return own;
  PlatformLib::System& system = *PlatformLib::System::Get();
  BufferedUcs2 user;
  const std::uint64_t id = gVELMORGameServer.GetUserID();
  // A user ID of 0 shows the table's "NOT_AVAILABLE" text instead.
  if (id != 0)
    getUserIDString(id, user);
  else
    user.set(Text(Jy::PureString("NOT_AVAILABLE")));
  const Jy::Ucs2 version = Narrow2Wide(system.GetGameVersionCode());
  Jy::EmbeddedUcs2<kAboutLineCapacity> line;
  // The "USER_ID" text is used as a format string, filled with the game version code and then the
  // user string.
  line.format(Text(Jy::PureString("USER_ID")), static_cast<const Jy::PureUcs2&>(version),
              static_cast<const Jy::PureUcs2&>(user));
  Jy::String device;
  device.format("/\n%n", system.GetDeviceID());
  Jy::EmbeddedUcs2<kAboutLineCapacity> withDevice;
  withDevice.format(Jy::PureString("%n%n"), line.view(),
                    static_cast<const Jy::PureUcs2&>(Narrow2Wide(device)));
  Jy::EmbeddedUcs2<kAboutTextCapacity> text;
  // The result is the page's own text, a blank line, then the user line followed by "/", a line
  // break and the device ID.
  text.format(Jy::PureString("%n\n\n%n"), static_cast<const Jy::PureUcs2&>(own), withDevice.view());
  return Jy::Ucs2(text.view());
}

void cBookScreen::ActivatePage(std::int32_t page) {
  // A page that already has a slot is left as it is, so repeated calls from the dial are harmless.
  if (FindActive(page) != nullptr) return;
  std::int32_t index = -1;
  for (std::int32_t i = 0; i < kSlotCount; ++i) {
    if (!mSlots[i].inUse) {
      index = i;
      break;
    }
  }
  // The dial shows at most three pages at once.
  if (index < 0) return;
  // Table guide mode reports a page only when it differs from the last one reported, so pages that
  // come and go during one turn don't repeat the event.
  if (mTableGuideMode && page != mLastReportedPage) {
    mLastReportedPage = page;
    cTableGuidePageChangedEvent event(page);
    event.Trigger();
  }
  sBookPage& slot = mSlots[index];
  sActivePage& active = mActivePages.add();
  // The entry points into mSlots, which has a fixed size, so the pointer stays valid while entries
  // of mActivePages move.
  active = sActivePage{page, index, &slot};
  slot.inUse = true;
  slot.page.Show();
  // The text is activated before its content is set.
  slot.text->Activate();
  slot.text->SetText(PageText(page), mInfo.horizontalAlignment, mInfo.verticalAlignment);
  if (slot.scrollBar != nullptr) slot.scrollBar->Activate();
  if (slot.indicator != nullptr) {
    slot.indicator->SetSize(GetPageCount());
    slot.indicator->SetSelected(page);
    slot.indicator->Activate();
  }
  if (!slot.heading.IsValid()) return;
  // Without whole-page mode the shared screen heading shows the chapter, so the slot's own heading
  // is hidden.
  if (!mMoveWholePage) {
    slot.heading.Hide();
  } else if (page >= 0 && page < GetPageCount()) {
    slot.heading.SetScaleText(Text(mInfo.pages[static_cast<std::size_t>(page)].headingKey), 0.0f, 12.0f);
  }
}

void cBookScreen::DeactivatePage(std::int32_t page) {
  // Only the first entry holding the page is removed. A page that is not active is ignored.
  for (std::int32_t i = 0; i < mActivePages.count; ++i) {
    if (mActivePages[i].page == page) {
      DeactivatePageByIndex(i);
      return;
    }
  }
}

void cBookScreen::DeactivatePageByIndex(std::int32_t index) {
  if (index < 0 || index >= mActivePages.count) return;
  sBookPage& slot = *mActivePages[index].slot;
  slot.text->Deactivated();
  if (slot.scrollBar != nullptr) slot.scrollBar->Deactivated();
  if (slot.indicator != nullptr) slot.indicator->Deactivated();
  // Clearing the heading keeps a later page in this slot from briefly showing the old chapter
  // name.
  if (slot.heading.IsValid()) slot.heading.SetScaleText(Jy::PureUcs2(), 0.0f, 12.0f);
  slot.inUse = false;
  slot.page.Hide();
  // Later entries shift down by one, which is why callers removing in a loop either walk backwards
  // or leave the index where it is.
  mActivePages.removeArrayAt(index, 1);
}

void cBookScreen::SeekPage(std::int32_t page, float time) {
  sActivePage* active = FindActive(page);
  if (active == nullptr) return;
  sBookPage& slot = *active->slot;
  // The world matrix is invalidated and then revalidated at once, so the text's border is clipped
  // against the page's new position in the same frame.
  if (!mUseJYA) slot.animation.Seek(time);
  slot.page.InvalidateWorldMatrix();
  if (cGUIJYMovieNode* node = slot.page.GetNode()) node->ValidateWorldMatrix();
  if (slot.textNode.IsValid()) slot.textNode.SetWorldBorder(slot.clip.IsValid() ? slot.clip : mClipArea, 0);
}

bool cBookScreen::SetActivePage(std::int32_t page) {
  // Returns false when the page is already current, and nothing is refreshed.
  if (page == mInfo.currentPage) return false;
  mInfo.currentPage = page;
  if (!mMoveWholePage && mHeading != nullptr && page >= 0 && page < GetPageCount())
    mHeading->SetText(Text(mInfo.pages[static_cast<std::size_t>(page)].headingKey));
  OnSetActivePage(page);
  // While the dial moves, OnUpdate drives the indicator, so only a settled selection is set here.
  if (!mMoving && mIndicator != nullptr) mIndicator->SetSelected(page);
  return true;
}

void cBookScreen::OnSetActivePage(std::int32_t page) {
  if (mImageHolder == nullptr || page < 0 || page >= GetPageCount()) return;
  const Jy::PureString file = mInfo.pages[static_cast<std::size_t>(page)].imageFile;
  const std::int32_t orientation = GetOrientation();
  // For orientation 1 or 3 the ".jyt" suffix is swapped for "_p.jyt", so "htp_general_03.jyt"
  // becomes "htp_general_03_p.jyt". A name shorter than four characters keeps its own name.
  if (mUseOrientationForImageName && (orientation == 1 || orientation == 3) && file.length >= 4) {
    Jy::String portrait;
    portrait.format("%n_p.jyt", Jy::PureString(file.data, file.length - 4));
    mImageHolder->ChangeTexture(mInfo.imagePrefix, portrait);
    return;
  }
  mImageHolder->ChangeTexture(mInfo.imagePrefix, file);
}

void cBookScreen::OnScrollFinished() {
  mMoving = false;
  // The index advances only when a page is kept, because removal shifts the next entry into
  // position i.
  for (std::int32_t i = 0; i < mActivePages.count;) {
    if (mActivePages[i].page != mInfo.currentPage) {
      DeactivatePageByIndex(i);
    } else {
      ++i;
    }
  }
  sActivePage* current = FindActive(mInfo.currentPage);
  // The settled page is seeked to its rest time only when its slot animation is used. With JYA the
  // dial's baked animation places it.
  if (current != nullptr && !mUseJYA) SeekPage(current->page, kPageRest);
  // The shared scroll bar follows the text of the page the dial settled on.
  if (mScrollBar != nullptr && current != nullptr)
    mScrollBar->SetTarget(current->slot->text->GetScrollBarTarget());
  if (mIndicator != nullptr && mDial != nullptr)
    mIndicator->SetPosition(mDial->GetPosition(), mDial->GetPeriod());
}

// ---- input

bool cBookScreen::ToSinglePageText(GUI::sButtonEventData& event) {
  // Forwards scrolling only when the book is still and exactly one page is shown. Otherwise the
  // event is reported as not handled.
  if (mMoving || mActivePages.count != 1) return false;
  return mActivePages[0].slot->text->OnButtonEvent(event);
}

bool cBookScreen::TurnBy(std::int32_t direction) {
  if (GetPageCount() > 1 && mDial != nullptr) {
    if (direction > 0)
      mDial->Next();
    else
      mDial->Prev();
  }
  // Reports the event as handled even when a one-page book or a missing dial means nothing turns.
  return true;
}

void cBookScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  // Only event 0 is handled. Up and down scroll the text of every slot in use.
  if (event != 0) return;
  switch (componentId) {
    case kArrowLeftId:
      if (GetPageCount() > 1) mDial->Prev();
      break;
    case kArrowRightId:
      if (GetPageCount() > 1) mDial->Next();
      break;
    case kArrowUpId:
    case kArrowDownId:
      for (sBookPage& slot : mSlots) {
        if (!slot.inUse) continue;
        if (componentId == kArrowUpId)
          slot.text->ScrollBar_OnPrev();
        else
          slot.text->ScrollBar_OnNext();
      }
      break;
    default:
      break;
  }
}

bool cBookScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  const std::int32_t code = event.button;
  // Buttons 4 and 7 scroll the single page only when auto navigation is off.
  if ((code == 4 || code == 7) && !mUseAutoNav && !mMoving && mActivePages.count == 1)
    return ToSinglePageText(event);
  if ((code == 30 || code == 31) && !mMoving && mActivePages.count == 1) {
    GUI::sButtonEventData copy = event;
    // Button 30 is mapped to 7 and button 31 to 4, so both scroll the same text.
    copy.button = code == 30 ? 7 : 4;
    return ToSinglePageText(copy);
  }
  // A held button never turns a page, so holding one turns at most once.
  if (event.kind == GUI::sButtonEventData::kHeld) return false;
  // Button 29 always turns forward and 28 always turns back. Buttons 5 and 6 do the same only when
  // auto navigation is off.
  if (code == 29 || (code == 5 && !mUseAutoNav)) return TurnBy(1);
  if (code == 28 || (code == 6 && !mUseAutoNav)) return TurnBy(-1);
  return false;
}

bool cBookScreen::BaseHandlerHasFocus() {
  return static_cast<GUI::tGUIFocusableKeyboardEventHandler<cDelayedActivationScreen>&>(GetKeyboardHandler())
      .HasFocus();
}

bool cBookScreen::OnKeyEvent(GUI::sButtonEventData& event) {
  if (BaseHandlerHasFocus()) {
    // Left, right, up, down and confirm as the layer's buttons.
    static constexpr std::int32_t kKeyButtons[] = {6, 5, 7, 4, -1, 0};
    // Key 0 becomes button 6, key 1 button 5, key 2 button 7, key 3 button 4 and key 5 button 0.
    // Key 4 and keys outside 0 to 5 are not handled.
    if (event.button < 0 || event.button > 5 || kKeyButtons[event.button] < 0) return false;
    cLOMScreenLayer* layer = GetScreenLayer();
    if (layer == nullptr) return false;
    GUI::sButtonEventData button = event;
    button.button = kKeyButtons[event.button];
    return layer->OnButtonEvent(button);
  }
  // Without focus on either handler, keys go nowhere.
  if (!mPageKeys.HasFocus()) return false;
  if (event.button == 5 || event.button == 6) {
    if (event.kind == GUI::sButtonEventData::kHeld) return false;
    return TurnBy(event.button == 5 ? 1 : -1);
  }
  if (event.button == 4 || event.button == 7) return ToSinglePageText(event);
  // Any other key goes to the screen layer, but the event is still reported as not handled.
  if (cLOMScreenLayer* layer = GetScreenLayer()) layer->OnButtonEvent(event);
  return false;
}

void cBookScreen::OnGainKeyboardFocus() {
  // Focus changes are ignored while the screen deactivates or its movie is hidden.
  if (mScreen == nullptr || mScreen->GetState() == GUI::cGUIScreen::kDeactivation) return;
  const cGUIJYMovie* movie = mScreen->GetMovie().get();
  if (movie == nullptr || !movie->IsShown()) return;
  // With the page keys focused, navigation loses its focus and the selection highlight shows that
  // the book itself is focused.
  if (mPageKeys.HasFocus()) {
    if (mNavigation != nullptr) {
      mNavigation->mFirst = nullptr;
      mNavigation->OnFocusLost();
    }
    mSelection.Show();
    return;
  }
  if (!BaseHandlerHasFocus()) {
    if (mNavigation != nullptr) mNavigation->SetFocused(nullptr);
    return;
  }
  // Base focus returns navigation to the back or home button when auto navigation is on, and hides
  // the book's highlight.
  if (mUseAutoNav && mNavigation != nullptr) {
    if (mUseBackButton)
      mNavigation->SetFocused(&GetBackNode());
    else if (mUseHomeButton)
      mNavigation->SetFocused(&GetHomeNode());
  }
  mSelection.Hide();
}

void cBookScreen::OnGestureEvent(GUI::sGestureData& gesture) {
  if (gesture.IsTaken() || mDial == nullptr) return;
  // The left area is tested first, so a gesture hitting both areas only turns back.
  if (Hits(mLeftTouchArea, gesture)) {
    mDial->Prev();
    return;
  }
  if (Hits(mRightTouchArea, gesture)) mDial->Next();
}

// ---------------------------------------------------------------- the illustration

cBookImageHolder::cBookImageHolder(GUI::cGUIComponentGroup* group,
                                   const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path,
                                   std::int32_t id)
    : cBasicGUIComponent(group, movie, path, id) {}

cBookImageHolder::~cBookImageHolder() {
  // Both textures are released, the one shown and the one still loading.
  mShown.Destroy();
  mIncoming.Destroy();
}

void cBookImageHolder::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  mWindow.Set(movie, "Root.Window");
  mWindowAnim.Set(movie, "Root.WindowAnim");
  mAnim.Set(movie, "Root.Window.Anim");
  mPanel.Set(movie, "Root.Window.Panel");
  mViewPanel.Set(movie, "Root.Window.ViewPanel");
}

void cBookImageHolder::PostInitialize() {
  mState = kIdle;
  SetupNodes();
}

void cBookImageHolder::Activate() {
  SetFlags(kFlagActive | kFlagProcessing);
  // Clearing the path makes the next ChangeTexture load its image even when it names the same file
  // as before.
  mPath.set(Jy::PureString(""));
  if (cGameGUIJYAnim* anim = AnimOf(mWindowAnim)) WidgetAnim::Start(anim, 0);
  mState = kFadingIn;
  // The panel starts on its default texture until a chosen illustration has loaded.
  if (cGUIJYPlaneNode* plane = mPanel.IsValid() ? mPanel.AsPlane() : nullptr) plane->SetDefaultTexture(true);
  PlayNamed(mAnim, "in");
  mViewPanel.Hide();
}

// Starts a swap only for a new path. The old image fades out while the new one loads, and Update
// finishes the swap.
void cBookImageHolder::ChangeTexture(const Jy::PureString& prefix, const Jy::PureString& fileName) {
  Jy::String path;
  path.format("%n%n", prefix, fileName);
  if (path == mPath.view()) return;
  // An over-long path is logged and leaves everything unchanged, including the recorded path. The
  // same path will then be tried again on the next call.
  if (path.length > kPathCapacity) {
    JY_LOG(log_gui, Jy::logError, "book illustration path %n is too long: not shown", path);
    return;
  }
  mPath.set(path);
  mIncoming.Destroy();
  // The result is kept for Update's waiting state. A failed load still fades the old image out,
  // and the panel is left on its default texture.
  mIncomingValid = mIncoming.Create(path, true);
  if (mIncomingValid) {
    Jy::bitmapRepository.updateBitmapManagers();
    mIncoming.Upload();
  } else {
    JY_LOG(log_gui, Jy::logError, "book illustration %n cannot be loaded", path);
  }
  mState = kFadingOut;
  SetFlags(kFlagProcessing);
  PlayNamed(mAnim, "out");
}

// Moves from fading out to waiting, then to fading in, then to idle. The component stays
// processing while the window animation runs or the swap is not idle.
void cBookImageHolder::Update(float) {
  bool processing = !Stopped(mWindowAnim);
  cGUIJYPlaneNode* plane = mPanel.IsValid() ? mPanel.AsPlane() : nullptr;
  switch (mState) {
    case kFadingOut:
      // The old texture is released only after the "out" clip stops, so it is never dropped while
      // still visible.
      if (Stopped(mAnim)) {
        if (plane != nullptr) plane->SetDefaultTexture(true);
        mShown.Destroy();
        mState = kWaiting;
      }
      break;
    case kWaiting:
      // An illustration that cannot be loaded leaves the panel empty.
      if (!mIncomingValid) {
        mState = kIdle;
      } else if (mIncoming.IsLoaded()) {
        mShown.Create(mIncoming);
        mShown.Upload();
        if (plane != nullptr) plane->SetTexture(&mShown);
        PlayNamed(mAnim, "in");
        mState = kFadingIn;
      }
      break;
    case kFadingIn:
      if (Stopped(mAnim)) mState = kIdle;
      break;
    case kIdle:
      break;
  }
  if (mState != kIdle) processing = true;
  if (processing)
    SetFlags(kFlagProcessing);
  else
    ClearFlags(kFlagProcessing);
}

void cBookImageHolder::Deactivate() {
  ClearFlags(kFlagActive);
  SetFlags(kFlagProcessing);
  // Window clip 1 plays on deactivation, and the processing flag holds the screen's OnDeactivate
  // until Update sees it stop.
  if (cGameGUIJYAnim* anim = AnimOf(mWindowAnim)) WidgetAnim::Start(anim, 1);
}

void cBookImageHolder::Deactivated() {
  ClearFlags(kFlagActive | kFlagProcessing);
  const cGUIJYMovie* movie = mPanel.GetMovie().get();
  cGUIJYPlaneNode* plane = mPanel.IsValid() ? mPanel.AsPlane() : nullptr;
  // The panel is reset only while the movie is shown. The textures, path and state are reset
  // either way, so the next activation starts afresh.
  if (movie != nullptr && movie->IsShown() && plane != nullptr) plane->SetDefaultTexture(true);
  mShown.Destroy();
  mIncoming.Destroy();
  mIncomingValid = false;
  mPath.set(Jy::PureString(""));
  mState = kIdle;
}
