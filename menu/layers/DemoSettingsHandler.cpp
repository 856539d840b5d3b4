/*
 * Builds the GUI viewer's settings and collection pages as layer handlers. CreateComponents makes
 * each widget, either with new or by registered class name through MakeByName, and adds it to the
 * group under its component id. Component events come back through OnComponentEvent, which logs
 * them. On the settings page, a difficulty choice stores mWantedPage; Update then steers the idle
 * band to that page and copies the band's page to the page bar, the circle and the scroll bar's
 * target. On the collection page, a focus change recomputes the focused table id and swaps the
 * picture's texture.
 */
#include "menu/layers/DemoSettingsHandler.h"

#include <cstdio>
#include <string>

#include "gui/ClassRTI.h"
#include "jy/base/Fatal.h"
#include "jy/core/Ucs2.h"
#include "menu/widgets/AnimatedPlane.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/CollectionIcon.h"
#include "menu/widgets/IndicatorHandler.h"
#include "menu/widgets/Slider.h"
#include "menu/widgets/TableCollection.h"

namespace {

void LogEvent(std::int32_t event, std::int32_t componentId) {
  std::fprintf(stderr, "gui demo: event %d component %d\n", static_cast<int>(event),
               static_cast<int>(componentId));
  std::fflush(stdout);
}

// A component made by class name, as screens make them from their data,
// bound to its node.
template <class C>
C* MakeByName(const char* className, GUI::cGUIComponentGroup& group,
              const Jy::SharedPointer<cGUIJYMovie>& movie, const char* path, std::int32_t id,
              cIndicatorInterface** indicator = nullptr) {
  // A class that is not registered stops the program, so callers use the returned component
  // without a null check.
  cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(Jy::PureString(className));
  if (cls == nullptr) JY_FATAL("a demo page's widget class is not registered");
  const cObjectPtr object = cls->CreateObject();
  auto* component = static_cast<C*>(object.mObject);
  component->SetNode(movie, Jy::PureString(path));
  component->SetId(id);
  group.AddComponent(component);
  // The interface is looked up through the class's RTI, so *indicator can be null when the class
  // does not offer it. CreateComponents checks mPageBar and mCircle for that case.
  if (indicator != nullptr) {
    *indicator = static_cast<cIndicatorInterface*>(
        cls->GetInterface(object, &cIndicatorInterface::s_ClassRTI).mObject);
  }
  return component;
}

// The text a widget shows, so that a run can tell a localised caption from
// a missing one.
void LogText(const Jy::PureUcs2& text) {
  const Jy::String utf8 = Jy::toUtf8(text.data, text.length);
  // Prints exactly utf8.length bytes through the precision field instead of relying on a
  // terminator.
  std::fprintf(stderr, "gui demo shows: %.*s\n", static_cast<int>(utf8.length), utf8.data);
  std::fflush(stdout);
}

}  // namespace

// Has no body; calling it makes a caller reference this file, which holds the RTI class
// definitions below.
void EnsureDemoPageHandlersLinked() {}

// ---------------------------------------------------------------- settings

RTI_DEFINE_CLASS(cDemoSettingsHandler)
void cDemoSettingsHandler::InitClass(cClassRTIBase* rti, cDemoSettingsHandler*) {
  RTI_ADD_PARENT(rti, cBasicGUILayerHandler);
}

std::int32_t cDemoSettingsHandler::StepAvailable(std::int32_t selected, std::int32_t step,
                                                 cGUIChooserBase* chooser) {
  // Tries at most n steps and skips options whose data is below 0. With data {0,1,-1,2}, stepping
  // +1 from index 1 lands on index 2 (data -1) and goes on to return 3. The double modulo keeps
  // negative steps in range: index -1 with n 4 gives ((-1 % 4) + 4) % 4 = 3. If n is 0 the loop
  // never runs, so there is no modulo by zero, and selected is returned as it is.
  const std::int32_t n = chooser->mOptions.count;
  std::int32_t index = selected;
  for (std::int32_t tries = 0; tries < n; ++tries) {
    index += step;
    const std::int32_t wrapped = ((index % n) + n) % n;
    if (chooser->mOptions[wrapped].data >= 0) return wrapped;
  }
  return selected;
}

void cDemoSettingsHandler::CreateComponents(GUI::cGUIComponentGroup& group,
                                            Jy::SharedPointer<cGUIJYMovie> movie) {
  cGUIChooserBase::sDescriptor difficulty;
  difficulty.step =
      cGUIChooserBase::tStepFunction::create<cDemoSettingsHandler, &cDemoSettingsHandler::StepAvailable>(
          *this);
  // Each option's data is the band page it asks for. Hard's 2 matches index 2 of pages, which is
  // "DEMO_HARD". Expert's -1 is the one StepAvailable passes over.
  mChooser = new cGUIChooser(&group, movie, "Root.Rows.Chooser", difficulty, 0, 0.0f);
  mChooser->AddOption("DEMO_EASY", 0);
  mChooser->AddOption("DEMO_NORMAL", 1);
  mChooser->AddOption("DEMO_EXPERT", -1);
  mChooser->AddOption("DEMO_HARD", 2);
  mMetro = new cMETROChooser(&group, movie, "Root.Rows.MetroChooser", {}, 1, 0.05f);
  mMetro->AddOption("3", 3);
  mMetro->AddOption("5", 5);
  mTexture = new cGUITextureChooser(&group, movie, "Root.Rows.TextureChooser", {}, 2, 0.1f);
  mTexture->AddOption("gui_table_icon.jyt", 0);
  mTexture->AddOption("gui_button.jyt", 1);
  mTexture->AddOption("DEMO_PLAIN", 2);
  mBand = new cMETROTextSwitch(&group, movie, "Root.Rows.TextSwitch", 3);
  mLinkedBand = new cMETROTextSwitch(&group, movie, "Root.Rows.LinkedSwitch", 4);
  const char* pages[kPages] = {"DEMO_EASY", "DEMO_NORMAL", "DEMO_HARD", "DEMO_EXPERT"};
  const char* numbers[kPages] = {"1", "2", "3", "4"};
  // Both bands get kPages options with data i. The band shows key text, while the linked band
  // shows one UTF-8 byte, "1" to "4", as plain text.
  for (std::int32_t i = 0; i < kPages; ++i) {
    cMETROTextSwitch::sOption& page = mBand->mOptions.add(cMETROTextSwitch::sOption{});
    page.key.set(Jy::PureString(pages[i]));
    page.data = i;
    cMETROTextSwitch::sOption& number = mLinkedBand->mOptions.add(cMETROTextSwitch::sOption{});
    number.text.setAsUtf8(numbers[i], 1);
    number.data = i;
  }
  mBand->SetLinkedSwitch(mLinkedBand);
  mLinkedBand->SetLinkedSwitch(mBand);
  mSlider = new cGUISlider(&group, movie, "Root.Rows.Slider", {}, 5, 0.15f);
  mSlider->mCaptionKey.set(Jy::PureString("DEMO_VOLUME"));
  mSlider->SetValue(0.3f);
  mMenuSetSlider = MakeByName<cMenuSetSliderComponent>("cMenuSetSliderComponent", group, movie,
                                                       "Root.Rows.MenuSetSlider", 6);
  mMenuSetSlider->SetValue(0.6f);
  // The page bar and the circle are kept only through their indicator interfaces; the group holds
  // the components themselves.
  MakeByName<cIndicatorHandlerComponent>("cIndicatorHandlerComponent", group, movie, "Root.Rows.Pages", 7,
                                         &mPageBar);
  MakeByName<cCircleIndicatorHandlerComponent>("cCircleIndicatorHandlerComponent", group, movie,
                                               "Root.Rows.Circle", 8, &mCircle);
  mScrollBar = MakeByName<cMETROScrollBarComponent>("cMETROScrollBarComponent", group, movie,
                                                    "Root.Rows.ScrollBar", 9);
  mScrollBar->SetTarget(&mPagesTarget);
  // Either indicator may be null if its class lacks the interface. Both start on page 0 of kPages.
  for (cIndicatorInterface* indicator : {mPageBar, mCircle}) {
    if (indicator == nullptr) continue;
    indicator->SetSize(kPages);
    indicator->SetSelected(0);
  }
  // Only these five widgets join the arrow-key column; the bands, the indicators and the scroll
  // bar stay out of it. SetVLink joins each entry to the one below it, and mFirst makes the
  // chooser the start.
  GUI::cGUINavigationNode* column[] = {&mChooser->GetNavNode(), &mMetro->GetNavNode(),
                                       &mTexture->GetNavNode(), &mSlider->GetNavNode(),
                                       &mMenuSetSlider->GetNavNode()};
  for (std::size_t i = 1; i < std::size(column); ++i) mNavigation.SetVLink(column[i - 1], column[i]);
  mNavigation.mFirst = column[0];
}

void cDemoSettingsHandler::StartActivation() { mNavigation.OnActivate(); }

void cDemoSettingsHandler::Update(float) {
  // The band settles on the page the difficulty asks for once it rests.
  if (mWantedPage >= 0 && mBand->GetState() == cDialSwitchBaseComponent::kIdle &&
      mBand->GetReferenceOptionIndex() != mWantedPage)
    mBand->GoToIndex(mWantedPage);
  const std::int32_t page = mBand->GetReferenceOptionIndex();
  // mShownPage starts at -1, so the first valid page is always pushed to the indicators.
  if (page < 0 || page == mShownPage) return;
  mShownPage = page;
  if (mPageBar != nullptr) mPageBar->SetSelected(page);
  if (mCircle != nullptr) mCircle->SetSelected(page);
  // Maps the page to 0 through 1; for example, page 2 gives 2/3, about 0.667, and page 3 gives
  // 1.0.
  mPagesTarget.mPosition = static_cast<float>(page) / static_cast<float>(kPages - 1);
}

bool cDemoSettingsHandler::OnButtonEvent(GUI::sButtonEventData& event) {
  return mNavigation.OnButtonEvent(event);
}

void cDemoSettingsHandler::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  LogEvent(event, componentId);
  // The difficulty picks the band's page.
  if (componentId == 0 && event == GUI::kEventValueSet) {
    // The selected option's data becomes the wanted page. A data of -1 would switch off the
    // steering in Update.
    mWantedPage = mChooser->mOptions[mChooser->GetSelected()].data;
    LogText(mChooser->GetOptionName(mChooser->GetSelected()));
  }
}

// ---------------------------------------------------------------- collection

RTI_DEFINE_CLASS(cDemoCollectionHandler)
void cDemoCollectionHandler::InitClass(cClassRTIBase* rti, cDemoCollectionHandler*) {
  RTI_ADD_PARENT(rti, cBasicGUILayerHandler);
}

void cDemoCollectionHandler::CreateComponents(GUI::cGUIComponentGroup& group,
                                              Jy::SharedPointer<cGUIJYMovie> movie) {
  mGrid =
      MakeByName<cCTRTableCollectionComponent>("cCTRTableCollectionComponent", group, movie, "Root.Grid", 0);
  mPicture = new cAnimatedPlaneComponent(&group, movie, "Root.Picture", 1);
}

bool cDemoCollectionHandler::OnButtonEvent(GUI::sButtonEventData& event) {
  return mGrid->OnButtonEvent(event);
}

void cDemoCollectionHandler::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  LogEvent(event, componentId);
  if (componentId != 0 || event != GUI::kEventSelectionChanged) return;
  // The focused table's picture.
  const std::int32_t id = mGrid->GetFocusRow() * cCTRTableCollectionComponent::kColumns +
                          mGrid->GetFirstVisibleColumn() + mGrid->GetFocusColumn();
  const cCollectionIconComponent* icon = mGrid->GetIcon(id);
  // Where the focus stands on the band, so that a run can follow the pages.
  std::fprintf(stderr, "gui demo grid: first column %d focus %d,%d table %d\n",
               static_cast<int>(mGrid->GetFirstVisibleColumn()), static_cast<int>(mGrid->GetFocusRow()),
               static_cast<int>(mGrid->GetFocusColumn()),
               icon != nullptr ? static_cast<int>(icon->GetTableID()) : -1);
  // The picture the icon shows: the table's own, else the grid's default.
  mPicture->ChangeTexture(icon != nullptr ? icon->GetIconTexture().texture() : nullptr);
}
