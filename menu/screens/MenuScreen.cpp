/*
 * A menu screen handler that builds buttons, choosers and sliders from numbered movie nodes and
 * drives them through an owned menu set. The set talks back through either the built-in interface
 * or a custom one created by class name. Switching menus takes two steps: ActivateMenu deactivates
 * the components, and OnUpdate waits until they stop processing before the set activates the
 * pending menu. The screen also exposes functions to menu scripts for navigation, starting a game
 * (possibly through a first-start tutorial process), opening catalogue links, and deleting or
 * downloading the active table, most of which work on gActiveTableID.
 */
#include "menu/screens/MenuScreen.h"

#include "content/DeleteTableProcess.h"
#include "content/DownloadTableProcess.h"
#include "content/OnlineConfig.h"
#include "content/TableInfoHolder.h"
#include "content/VODHandler.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/GUIParamHolder.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/screens/GUINavigationLayout.h"
#include "menu/EULAView.h"
#include "menu/FeedbackMail.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/screens/BookScreen.h"
#include "menu/screens/BookScreenOpenParams.h"
#include "menu/screens/TutorialLayer.h"
#include "menu/screens/TutorialProcess.h"
#include "menu/sets/GUIMenuOptions.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "menu/widgets/Slider.h"
#include "online/OnlinePlayer.h"
#include "shell/Applet.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"

RTI_DEFINE_CLASS(cMenuScreenInterface)
void cMenuScreenInterface::InitClass(cClassRTIBase* rti, cMenuScreenInterface*) {
  // The interface class gets its registration from the template shared by menu interfaces.
  tGUIMenuInterface<cMenuScreen>::InitInterfaceClass(rti);
}

namespace {

// The focus node of a menu widget; null for a widget that takes no focus.
GUI::cGUINavigationNode* NavNodeOf(cBasicGUIComponent* component) {
  // Buttons and choosers focus through a cBasicNavComponent and sliders through their own node,
  // and any other component gets null.
  if (auto* nav = dynamic_cast<cBasicNavComponent*>(component)) return &nav->GetNavNode();
  if (auto* slider = dynamic_cast<cGUISlider*>(component)) return &slider->GetNavNode();
  return nullptr;
}

bool MovieHas(const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path) {
  // A null movie or root counts as not having the node, which ends the component loops in
  // CreateComponents.
  return movie.get() != nullptr && movie->GetRoot() != nullptr && movie->GetRoot()->GetNode(path) != nullptr;
}

}  // namespace

RTI_DEFINE_CLASS(cMenuScreen)
void cMenuScreen::InitClass(cClassRTIBase* rti, cMenuScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  // The menu set is an owned object, and SetMenuSet deletes the one it replaces.
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cMenuScreen, "MenuSet", SetMenuSet, GetMenuSet);
  RTI_ADD_PROPERTY(rti, cMenuScreen, "ForceDefaultFocused", mForceDefaultFocused);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cMenuScreen, "CustomInterface", SetCustomInterface, GetNoText);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cMenuScreen, "ForceSide", SetForceSide, GetForceSide);
  // The menu scripts' functions, in the order menus know them.
  RTI_ADD_FUNCTION(rti, cMenuScreen, "NavToScreen", NavToScreen);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "NavToBookScreen", NavToBookScreen);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "NavToLegalResourcesScreen", NavToLegalResourcesScreen);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "IsTutorialEnabled", IsTutorialEnabled);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "IsLegalScreenEnabled", IsLegalScreenEnabled);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "NavToTutorialScreen", NavToTutorialScreen);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "NavToHTPScreen", NavToHTPScreen);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "NavToControlScreen", NavToControlScreen);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "IsSkinSelectorEnabled", IsSkinSelectorEnabled);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "NavToSkinSelector", NavToSkinSelector);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "IsCommSettingsEnabled", IsCommSettingsEnabled);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "NavToCommSettingsScreen", NavToCommSettingsScreen);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "FeedbackMail", FeedbackMail);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "TableFeatures", TableFeatures);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "WatchTrailer", WatchTrailer);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "StartGame", ScriptStartGame);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "UpdateTable", UpdateTable);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "OpenPrivacyPolicy", OpenPrivacyPolicy);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "IsManagePersonalDataEnabled", IsManagePersonalDataEnabled);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "ManagePersonalData", ManagePersonalData);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "IsSideChangeDisabled", IsSideChangeDisabled);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "StartSingleGame", StartSingleGame);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "DeleteTable", DeleteTable);
  // These two names are aliases: "StartOfflineGame" runs the same function as "StartSingleGame",
  // and "StartLocalMultiGame" the same as "StartGame".
  RTI_ADD_FUNCTION(rti, cMenuScreen, "StartOfflineGame", StartSingleGame);
  RTI_ADD_FUNCTION(rti, cMenuScreen, "StartLocalMultiGame", ScriptStartGame);
}

cMenuScreen::cMenuScreen() = default;

cMenuScreen::~cMenuScreen() {
  // The tutorial's callback is bound to this screen, so a running tutorial is abandoned before the
  // screen goes away.
  if (cTutorialProcess* tutorial = GetTutorialProcess()) tutorial->Abandon();
  // The set's interface may be mInterface or mCustomInterface, so the link is cut before either is
  // destroyed.
  if (mMenuSet != nullptr) mMenuSet->SetMenuInterface(nullptr);
  delete mMenuSet;
  delete mCustomInterface;
}

void cMenuScreen::SetMenuSet(cGUIMenuSet* set) {
  // Passing the current set again must return early, or the set would be deleted and then kept.
  if (set == mMenuSet) return;
  delete mMenuSet;
  mMenuSet = set;
}

void cMenuScreen::SetCustomInterface(const Jy::PureString& className) {
  cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(className);
  // An unknown or abstract class, or one that is not a menu interface, leaves the current
  // interface in place.
  if (cls == nullptr || cls->IsAbstract() || !cls->IsInstanceOf(&cGUIMenuInterface::s_ClassRTI)) {
    JY_LOG(log_gui_config, Jy::logWarning, "menu screen: CustomInterface \"%n\" is no menu interface class",
           className);
    return;
  }
  cObjectPtr created = cls->CreateObject();
  auto* custom = static_cast<cGUIMenuInterface*>(created.mObject);
  // An object that cannot bind to this screen is deleted and never installed.
  if (custom == nullptr || !custom->BindScreen(this)) {
    JY_LOG(log_gui_config, Jy::logWarning, "menu screen: CustomInterface \"%n\" cannot serve this screen",
           className);
    created.Delete();
    return;
  }
  delete mCustomInterface;
  mCustomInterface = custom;
}

void cMenuScreen::CreateComponents() {
  if (mScreen == nullptr || mComponents == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  Jy::EmbeddedString<cGUIJYMovie::kPathCapacity> path;
  // Numbering starts at 1 and stops at the first missing node: with Menu01 and Menu02 present, two
  // buttons get ids 0 and 1 and delays 0 and kStagger.
  for (std::int32_t i = 1;; ++i) {
    path.format("Root.Buttons.Menu0%n", i);
    if (!MovieHas(movie, path.view())) break;
    mComponentList.add(new cMenuButtonComponent(mComponents, movie, path.view(), i - 1,
                                                static_cast<float>(i - 1) * kStagger, nullptr, true));
  }
  for (std::int32_t j = 1;; ++j) {
    path.format("Root.Buttons.Chooser0%n", j);
    if (!MovieHas(movie, path.view())) break;
    cGUIChooserBase::sDescriptor descriptor;
    descriptor.nextButton = 5;
    descriptor.prevButton = 6;
    // Chooser ids continue from the list's count, so after two buttons the first chooser gets id
    // 2.
    auto* chooser = new cGUIChooser(mComponents, movie, path.view(), descriptor, mComponentList.count,
                                    static_cast<float>(j - 1) * kStagger);
    // The menu set activates it when an option takes it.
    chooser->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
    mComponentList.add(chooser);
  }
  for (std::int32_t k = 1;; ++k) {
    path.format("Root.Buttons.Slider0%n", k);
    if (!MovieHas(movie, path.view())) break;
    cGUISlider::sDescriptor descriptor;
    descriptor.stepUpButton = 5;
    descriptor.stepDownButton = 6;
    descriptor.step = 0.01f;
    descriptor.endMargin = 0.0f;
    descriptor.touchFilter = 1;
    descriptor.reverse = 0;
    // Slider ids likewise follow the buttons and choosers already in the list.
    auto* slider = new cGUISlider(mComponents, movie, path.view(), descriptor, mComponentList.count,
                                  static_cast<float>(k - 1) * kStagger);
    slider->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
    mComponentList.add(slider);
  }
}

void cMenuScreen::OnInitialize(Jy::LoadRepository&) {
  // An interface the set already holds is kept, and only a set without one gets this screen's
  // interface.
  if (mMenuSet != nullptr && mMenuSet->GetMenuInterface() == nullptr) {
    mMenuSet->SetMenuInterface(mCustomInterface != nullptr ? mCustomInterface
                                                           : static_cast<cGUIMenuInterface*>(&mInterface));
  }
  CreateComponents();
  if (mScreen != nullptr) mScreen->AutoRegisterTouchableComponents(true);
}

void cMenuScreen::SetupNodes() {
  if (mScreen == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  cGUIJYMovieNode* anim = movie.get() != nullptr && movie->GetRoot() != nullptr
                              ? movie->GetRoot()->GetNode(Jy::PureString("Root.Anim"))
                              : nullptr;
  // A screen without its own in animation simply does not play one.
  if (anim != nullptr) {
    mAnim.Set(movie, anim);
  } else {
    mAnim.Invalidate();
  }
}

void cMenuScreen::StartActivation() {
  ActivateButtonLayer();
  StartInClip(mAnim);
  // mImmediateMenu stays true during this first activation, so SetDefaultFocused does not force
  // focus then.
  mImmediateMenu = true;
  if (mMenuSet != nullptr) mMenuSet->ActivateMenu(0, GetOrientation(), mComponentList);
  mImmediateMenu = false;
  // Requests left from an earlier showing are dropped, and any focus is cleared.
  mPendingMenu = -1;
  mPending = 0;
  if (mNavigation != nullptr) mNavigation->ClearFocus();
}

void cMenuScreen::ActivateMenu(std::int32_t n) {
  // A later request before the switch replaces the menu number, and mPending stops the components
  // from being deactivated twice.
  mPendingMenu = n;
  if (mPending != 0) return;
  if (mComponents != nullptr) mComponents->Deactivate();
  mPending = 1;
}

void cMenuScreen::OnUpdate(float) {
  if (mPending == 0) return;
  if (mComponents != nullptr) {
    // The switch waits while the components are still processing their deactivation.
    if (mComponents->IsProcessing()) return;
    mComponents->Deactivated();
    mComponents->Activate();
  }
  // The most recently requested menu is the one activated.
  if (mMenuSet != nullptr) mMenuSet->ActivateMenu(mPendingMenu, GetOrientation(), mComponentList);
  mPending = 0;
}

void cMenuScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  if (mMenuSet != nullptr) mMenuSet->OnEvent(componentId, event);
}

void cMenuScreen::SetDefaultFocused(cBasicGUIComponent* component) {
  if (mNavigation == nullptr) return;
  GUI::cGUINavigationNode* node = NavNodeOf(component);
  // mFirst is always updated, but focus moves at once only when forcing is on and the screen is
  // not in its first activation.
  mNavigation->mFirst = node;
  if (!mForceDefaultFocused || mImmediateMenu) {
    mNavigation->CheckFocusedObject();
    return;
  }
  mNavigation->ClearFocus();
  mNavigation->SetFocused(node);
}

bool cMenuScreen::CheckOnline(cGUIMenuOption*) {
  cOnlinePlayer* player = cOnlinePlayer::Get();
  // Reports true only when a player object exists and ForceSignInIfNeeded returns true.
  return player != nullptr && player->ForceSignInIfNeeded();
}

bool cMenuScreen::CheckTable() {
  Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  if (record.get() == nullptr) return false;
  // The active skin's record replaces the table's, so the version check uses the skin's app
  // version.
  if (Jy::SharedPointer<cTableInfoBase> skin = record->GetActiveSkin(); skin.get() != nullptr) record = skin;
  return CheckTableVersion(record->tableInfo.appVersion);
}

void cMenuScreen::NavToScreen(const Jy::PureString& name, std::int32_t n) {
  // The int argument is passed on to NavForward as an unsigned value.
  if (mCollection != nullptr) mCollection->NavForward(name, static_cast<std::uint32_t>(n), 0);
}

void cMenuScreen::NavBack(std::int32_t) { OnDefaultBack(); }

void cMenuScreen::StartGame(std::int32_t type) {
  // Types outside kFirstGameType to kLastGameType are logged and ignored, and mGameType keeps its
  // old value.
  if (type < kFirstGameType || type > kLastGameType) {
    JY_LOG(log_gui, Jy::logWarning, "menu screen: game type %n is none a table plays; nothing starts", type);
    return;
  }
  mGameType = type;
  if (!AsksFirstStartTutorial()) {
    StartGame();
    return;
  }
  // The waiting question starts the game with the type given last.
  if (GetTutorialProcess() != nullptr) return;
  mTutorial = PlatformLib::PPtr<cTutorialProcess>(
      new cTutorialProcess(cTutorialProcess::StartGame::create<cMenuScreen, &cMenuScreen::StartGame>(*this)));
}

cTutorialProcess* cMenuScreen::GetTutorialProcess() const {
  cTutorialProcess* tutorial = mTutorial.Get();
  if (tutorial == nullptr) return nullptr;
  const PlatformLib::eProcessState state = tutorial->GetState();
  // A finished or stopped process counts as none, so StartGame can create a new one.
  if (state == PlatformLib::eProcessState::Finished || state == PlatformLib::eProcessState::Stopped)
    return nullptr;
  return tutorial;
}

void cMenuScreen::StartGame() {
  const std::int32_t table = TableToStart();
  // TableToStart returns gActiveTableID here, so -1 means no active table is set.
  if (table == -1) {
    JY_LOG(log_gui, Jy::logWarning, "menu screen: no table to start");
    return;
  }
  // The table played is the menus' table: they come back to its screen.
  gActiveTableID = table;
  // kStartableState and false are passed to ChangeToGame unchanged for every game started here.
  ChangeToGame(table, mGameType, kStartableState, false);
}

std::int32_t cMenuScreen::TableToStart() const { return gActiveTableID; }

namespace {

void OpenCatalogueLink(const Jy::String& link, const char* what) {
  // An empty link is logged with the catalogue key it came from, and nothing opens.
  if (link.length == 0) {
    JY_LOG(log_gui, Jy::logWarning, "menu screen: the catalogue gives no %n link", Jy::PureString(what));
    return;
  }
  openLink(link);
}

}  // namespace

// No personal-data action is set until the program installs one.
cMenuScreen::tScreenAction cMenuScreen::sManagePersonalData = nullptr;

void cMenuScreen::OpenEula() {
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  // Offline the agreement's own view is shown instead of the page.
  if ((player == nullptr || !player->IsInternetAvailable()) && EULAView::Open()) return;
  OpenCatalogueLink(gVODHandler.GetEula().eulaLink, "EulaLink");
}

void cMenuScreen::OpenPrivacyPolicy() {
  OpenCatalogueLink(gVODHandler.GetEula().privacyPolicyLink, "PrivacyPolicyLink");
}

void cMenuScreen::OpenCodeOfConduct() {
  OpenCatalogueLink(gVODHandler.GetEula().codeOfConductLink, "CodeOfConductLink");
}

void cMenuScreen::ManagePersonalData() {
  if (sManagePersonalData == nullptr) {
    JY_LOG(log_gui, Jy::logWarning, "menu screen: this program opens no personal-data dashboard");
    return;
  }
  sManagePersonalData(*this);
}

// ---------------------------------------------------------------- script functions

void cMenuScreen::NavToBookScreen(cObjectPtr object) {
  // Any other object type is refused, because the cast below depends on it.
  if (object.mObject == nullptr || !object.IsInstanceOf(&cBookScreenOpenParams::s_ClassRTI)) {
    JY_LOG(log_gui, Jy::logWarning, "menu screen: NavToBookScreen needs a cBookScreenOpenParams; no book");
    return;
  }
  if (mCollection == nullptr) return;
  const auto& params = *static_cast<const cBookScreenOpenParams*>(object.mObject);
  // A general book is filled from the GUI's GFx path, and navigation happens only when the fill
  // succeeds.
  if (!params.mTableGuide) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    const Jy::String path = holder != nullptr ? holder->GetGFxPath() : Jy::String();
    if (cBookScreen::Fill(*mCollection, Jy::PureString("BookScreen"), path, params.GetPrefix(),
                          StringTable::sInstance, params.GetTitle(), params.mHAlign,
                          params.mVAlign) != nullptr)
      mCollection->NavForward(Jy::PureString("BookScreen"), 0, 0);
    return;
  }
  // The rule sheet's keys name the running table: "%n_RULES" of "abc" is
  // ABC_RULES.
  const Jy::SharedPointer<cTableInfoBase> record =
      gTableInfoHolder.FindTableInfoPtrByContextID(GetPlayTableID());
  const Jy::PureString shortName = record.get() != nullptr ? record->GetShortName() : Jy::PureString();
  Jy::EmbeddedString<BookInfo::kKeyCapacity> prefix;
  prefix.format(params.GetPrefix(), shortName);
  for (std::int32_t i = 0; i < prefix.length; ++i) {
    if (prefix.data[i] >= 'a' && prefix.data[i] <= 'z')
      prefix.data[i] = static_cast<char>(prefix.data[i] - 'a' + 'A');
  }
  const cBookScreen* guide =
      cBookScreen::Fill(*mCollection, Jy::PureString("TableGuide"), Jy::PureString(), prefix.view(),
                        StringTable::sInstance, params.GetTitle(), params.mHAlign, params.mVAlign);
  // Navigation happens only when the guide has pages, so a table with no rule keys shows nothing.
  if (guide != nullptr && guide->GetPageCount() > 0)
    mCollection->NavForward(Jy::PureString("TableGuide"), 0, 0);
}

void cMenuScreen::NavToLegalResourcesScreen() { NavToScreen(Jy::PureString("LegalResourcesScreen"), 0); }

bool cMenuScreen::IsTutorialEnabled() const {
  // Both tutorial and legal screens are hidden on TV devices.
  return cQRTOnlineConfigBase::IsTutorialEnabled() && !gApplet.IsTVDevice();
}

bool cMenuScreen::IsLegalScreenEnabled() const { return !gApplet.IsTVDevice(); }

void cMenuScreen::NavToTutorialScreen() {
  // The home and back buttons are hidden before the tutorial layer takes over, and nothing else
  // happens if no layer is found.
  HideHomeButton();
  HideBackButton();
  if (cTutorialLayer* layer = cTutorialLayer::Find()) layer->Activate(Jy::PureString("Button"));
}

void cMenuScreen::NavToHTPScreen() {
  if (mCollection == nullptr) return;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  const Jy::String path = holder != nullptr ? holder->GetGFxPath() : Jy::String();
  // The "How to play" book uses fixed key prefix and title strings.
  if (cBookScreen::Fill(*mCollection, Jy::PureString("BookScreen"), path, Jy::PureString("HTP_GENERAL"),
                        StringTable::sInstance, Jy::PureString("HOWTOPLAY"), 2, 2) != nullptr)
    mCollection->NavForward(Jy::PureString("BookScreen"), 0, 0);
}

void cMenuScreen::NavToControlScreen() { NavToScreen(Jy::PureString("ControlsScreen"), 0); }

namespace {

// The table whose skins the menus offer: the active table, a group's first
// table, a skin's base table; -1 when that is no base table with a skin.
std::int32_t SkinnedTable() {
  // For example, if the active table is a skin whose base table has three skins, the parent step
  // returns the base table's id, while a base table with no skins returns -1.
  Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  if (record.get() != nullptr && record->IsGroup())
    record = gTableInfoHolder.FindTableInfoPtrByContextID(
        gTableInfoHolder.GetFirstTableContextIDFromThisGroup(record->groupId));
  if (record.get() != nullptr && !record->IsBaseTable() && record->parent != nullptr)
    record = gTableInfoHolder.FindTableInfoPtrByContextID(record->parent->contextId);
  if (record.get() == nullptr || !record->IsBaseTable() || record->skins.count == 0) return -1;
  return record->contextId;
}

}  // namespace

bool cMenuScreen::IsSkinSelectorEnabled() const { return SkinnedTable() != -1; }

void cMenuScreen::NavToSkinSelector() {
  const std::int32_t table = SkinnedTable();
  if (table == -1) return;
  // The skin selector reads gActiveTableID, so it is pointed at the base table first.
  gActiveTableID = table;
  NavToScreen(Jy::PureString("SkinSelectorScreen"), 0);
}

void cMenuScreen::NavToCommSettingsScreen() {
  NavToScreen(Jy::PureString("CommunicationsSettingsScreen"), 0);
}

void cMenuScreen::TableFeatures(std::int32_t) {
  const Jy::SharedPointer<cTableInfoBase> record =
      gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  const Jy::PureString features = record.get() != nullptr ? record->GetFeatures() : Jy::PureString();
  // A message box appears only when the table has feature text, but the view event is sent in
  // every case.
  if (features.length > 0) {
    auto* box = new cGUIMsgBoxProcess(features, 1, 0, 0, new cGUIMsgBoxListInstance());
    box->AddFunction("CONTINUE", 0, {}, 0);
  }
  cZaruvidViewTableFeaturesEvent(gActiveTableID).Trigger();
}

void cMenuScreen::FeedbackMail() { new cSendFeedbackMailProcess(); }

// The argument is ignored, and -1 is always passed on.
void cMenuScreen::WatchTrailer(std::int32_t) { cDelayedActivationScreen::WatchTrailer(-1); }

bool cMenuScreen::IsManagePersonalDataEnabled() const { return gVODHandler.GetManageDataURL().length > 0; }

bool cMenuScreen::IsSideChangeDisabled(const Jy::PureString&) const { return IsPauseMenu(); }

// Starts game type 0, which goes through the same range check and tutorial path as every other
// type.
void cMenuScreen::StartSingleGame() { StartGame(0); }

void cMenuScreen::DeleteTable() {
  // An unknown table is logged, and no delete process is created.
  if (gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID).get() == nullptr) {
    JY_LOG(log_gui, Jy::logWarning, "menu screen: no table %n to delete", gActiveTableID);
    return;
  }
  new cDeleteTableProcess(gActiveTableID);
}

void cMenuScreen::UpdateTable(std::int32_t) { StartTableDownload(); }

PlatformLib::PPtr<cZaruvidDownloadTableProcess> cMenuScreen::StartTableDownload() {
  Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  // An empty pointer means no download starts, either because there is no record or because the
  // version check fails.
  if (record.get() == nullptr) return PlatformLib::PPtr<cZaruvidDownloadTableProcess>();
  if (Jy::SharedPointer<cTableInfoBase> skin = record->GetActiveSkin(); skin.get() != nullptr) record = skin;
  if (!CheckTableVersion(record->tableInfo.appVersion))
    return PlatformLib::PPtr<cZaruvidDownloadTableProcess>();
  cZaruvidDownloadTableProcess::sParams params;
  // When a skin is active, its record's context id is downloaded, not the base table's.
  params.contextId = record->contextId;
  return cZaruvidDownloadTableProcess::Create(params);
}
