#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "menu/sets/GUIMenuSet.h"
#include "platformlib/core/PPtr.h"

class cBasicGUIComponent;
class cZaruvidDownloadTableProcess;
class cTutorialProcess;

// The menu interface bound to one screen of class S: every operation goes
// to the screen. Each menu screen class has an RTI class of its own built on
// it (cMenuScreenInterface below) whose interface definition turns the
// interface object into its screen, so that options and scripts holding
// the interface reach the screen's script functions.
template <class S>
class tGUIMenuInterface : public cGUIMenuInterface {
 public:
  tGUIMenuInterface() = default;
  explicit tGUIMenuInterface(S* screen) : mScreen(screen) {}

  void SetDefaultFocused(cBasicGUIComponent* component) override {
    if (mScreen != nullptr) mScreen->SetDefaultFocused(component);
  }
  bool CheckOnline(cGUIMenuOption* option) override {
    return mScreen != nullptr && mScreen->CheckOnline(option);
  }
  bool CheckTable() override { return mScreen != nullptr && mScreen->CheckTable(); }
  void NavToScreen(const Jy::PureString& name, std::int32_t param) override {
    if (mScreen != nullptr) mScreen->NavToScreen(name, param);
  }
  void NavBack(std::int32_t param) override {
    if (mScreen != nullptr) mScreen->NavBack(param);
  }
  void StartGame(std::int32_t param) override {
    if (mScreen != nullptr) mScreen->StartGame(param);
  }
  void OpenEula() override {
    if (mScreen != nullptr) mScreen->OpenEula();
  }
  void OpenPrivacyPolicy() override {
    if (mScreen != nullptr) mScreen->OpenPrivacyPolicy();
  }
  void OpenCodeOfConduct() override {
    if (mScreen != nullptr) mScreen->OpenCodeOfConduct();
  }
  void ManagePersonalData() override {
    if (mScreen != nullptr) mScreen->ManagePersonalData();
  }
  bool BindScreen(GUI::cGUIScreenHandler* screen) override {
    mScreen = dynamic_cast<S*>(screen);
    return mScreen != nullptr;
  }

  S* GetScreen() const { return mScreen; }
  void SetScreen(S* screen) { mScreen = screen; }

  // The registration body of each interface class of the family: an
  // interface whose RTI base is cGUIMenuInterface and that leads to its
  // screen (with the screen's own class).
  static void InitInterfaceClass(cClassRTIBase* rti) {
    RTI_ADD_PARENT(rti, cGUIMenuInterface);
    rti->AddInterface(new cInterfaceDefinitionBase(&S::s_ClassRTI, &ScreenOf), false);
  }

  // The interface getter of the family: the screen as an object of its own
  // (most derived) class.
  static cObjectPtr ScreenOf(cObjectPtr object) {
    auto* self = static_cast<tGUIMenuInterface*>(static_cast<cGUIMenuInterface*>(object.mObject));
    if (self == nullptr || self->mScreen == nullptr) return cObjectPtr();
    return cObjectPtr(self->mScreen, self->mScreen->GetClass());
  }

 protected:
  S* mScreen = nullptr;
};

class cMenuScreen;

// "cMenuScreenInterface": the menu interface of cMenuScreen and of screens
// derived from it; an option naming "cMenuScreen" as its Target reaches the
// screen (with its own class, so a derived screen's functions too).
class cMenuScreenInterface : public tGUIMenuInterface<cMenuScreen> {
  RTI_DECLARE_CLASS(cMenuScreenInterface)

 public:
  cMenuScreenInterface() = default;
  explicit cMenuScreenInterface(cMenuScreen* screen) : tGUIMenuInterface<cMenuScreen>(screen) {}
};

// The data-driven menu screen: menu buttons, choosers and sliders found by
// name in its movie ("Root.Buttons.Menu01", "Menu02", ...; "Chooser01", ...;
// "Slider01", ...), a menu set that lays its lists out on them, and the
// script functions through which menu scripts navigate and start games.
//
//   Menu = { Handler = { Class = cMenuScreen  MenuSet = { Class = cGUIMenuSet ... } }
//            Movie = "menu.cfg" }
//
// A menu change (ActivateMenu) waits until the widgets of the old list have
// played out. Main thread only.
class cMenuScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cMenuScreen)

 public:
  static constexpr float kStagger = 0.05f;
  // Game types a table game accepts: local split screen to four-player
  // hot seat.
  static constexpr std::int32_t kFirstGameType = -1;
  static constexpr std::int32_t kLastGameType = 4;
  // The table record kind started: any startable one.
  static constexpr std::int32_t kStartableState = 4;

  cMenuScreen();
  ~cMenuScreen() override;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void SetupNodes() override;
  void StartActivation() override;
  void OnUpdate(float dt) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;

  // Asks for menu list n once the widgets of the shown one have played out;
  // a second request during that change-over only replaces the number.
  void ActivateMenu(std::int32_t n);
  // The widget's navigation node becomes the layout's default focus; with
  // "ForceDefaultFocused" (outside a layout done at once) it takes the
  // focus now.
  void SetDefaultFocused(cBasicGUIComponent* component);
  // Starts the platform sign-in when needed; whether a player is online.
  bool CheckOnline(cGUIMenuOption* option);
  // Whether the selected table exists and this program can play it
  // ("PATCH_REQUIRED" when it is too new).
  bool CheckTable();
  void NavToScreen(const Jy::PureString& name, std::int32_t n);
  void NavBack(std::int32_t n);
  // Remembers the game type and starts the table after the first-start
  // tutorial question (cTutorialProcess); a type outside -1..4 is refused
  // with a log and nothing starts. While an earlier start still waits on
  // the question only the type changes.
  void StartGame(std::int32_t type);
  // Starts the remembered game type on TableToStart().
  void StartGame();
  // "StartGame" of the scripts: StartGame(gameType).
  void ScriptStartGame(std::int32_t type) { StartGame(type); }
  void OpenEula();
  void OpenPrivacyPolicy();
  void OpenCodeOfConduct();
  void ManagePersonalData();

  // The personal-data dashboard, which the account layer above the menus
  // opens: installed at start-up; without it the action is refused with a
  // log.
  using tScreenAction = void (*)(cMenuScreen& screen);
  static tScreenAction sManagePersonalData;

  // ---- the menu scripts' functions
  // A book: the general one of "BookScreen", or with "TableGuide" the
  // running table's rule sheet on "TableGuide" (opened only when it has a
  // page). Anything but a cBookScreenOpenParams is refused with a log.
  void NavToBookScreen(cObjectPtr params);
  void NavToLegalResourcesScreen();
  // The server allows the tutorial and this is no television.
  bool IsTutorialEnabled() const;
  bool IsLegalScreenEnabled() const;
  // The controls tutorial over the menus, without Home and Back.
  void NavToTutorialScreen();
  // The general how-to-play book on "BookScreen".
  void NavToHTPScreen();
  void NavToControlScreen();
  // The skins of the menus' table (a group's first table, a skin's base
  // table): offered when it is a base table with a skin, on
  // "SkinSelectorScreen", which lists that table's skins.
  bool IsSkinSelectorEnabled() const;
  void NavToSkinSelector();
  bool IsCommSettingsEnabled() const { return true; }
  void NavToCommSettingsScreen();
  // The selected table's feature list in a list box ("CONTINUE"), when it
  // has one; the view event is raised either way.
  void TableFeatures(std::int32_t unused);
  // The contact-support mail (cSendFeedbackMailProcess).
  void FeedbackMail();
  // The selected table's trailer, or a message box when it has none.
  void WatchTrailer(std::int32_t unused);
  // Downloads the selected table's current package; "PATCH_REQUIRED" when
  // the table needs a newer program; nothing for no table.
  void UpdateTable(std::int32_t unused);
  // The same for a table the catalogue offers: the download process
  // started, or none.
  PlatformLib::PPtr<cZaruvidDownloadTableProcess> StartTableDownload();
  // The catalogue names a personal-data page.
  bool IsManagePersonalDataEnabled() const;
  // Inside a running table's pause menu.
  bool IsSideChangeDisabled(const Jy::PureString& unused) const;
  void StartSingleGame();
  // Removes the selected table's package (a process); nothing for no table.
  void DeleteTable();

  // The table StartGame plays: the one the menus are about.
  virtual std::int32_t TableToStart() const;

  cGUIMenuSet* GetMenuSet() const { return mMenuSet; }
  void SetMenuSet(cGUIMenuSet* set);
  cGUIMenuInterface* GetCustomInterface() const { return mCustomInterface; }
  cMenuScreenInterface& GetBuiltInInterface() { return mInterface; }
  const Jy::DynamicArray<cBasicGUIComponent*>& GetComponentList() const { return mComponentList; }
  std::int32_t GetPendingMenu() const { return mPendingMenu; }
  bool IsChangingMenu() const { return mPending != 0; }
  std::int32_t GetGameType() const { return mGameType; }
  // The tutorial question of the last start, while it runs; else null.
  cTutorialProcess* GetTutorialProcess() const;

  // "CustomInterface": an object of the named RTI class becomes the set's
  // interface, bound to this screen; a name of no interface class makes
  // nothing.
  void SetCustomInterface(const Jy::PureString& className);
  Jy::PureString GetNoText() const { return Jy::PureString(); }
  void SetForceSide(std::int32_t side) { mForceSide = side; }
  std::int32_t GetForceSide() const { return mForceSide; }

  bool mForceDefaultFocused = false;

 protected:
  // Creates the widgets of the movie's "Root.Buttons" nodes.
  void CreateComponents();
  // Whether a start first offers the controls tutorial.
  virtual bool AsksFirstStartTutorial() const { return true; }

  Jy::DynamicArray<cBasicGUIComponent*> mComponentList;
  cGUIJYMovieNodeOwner mAnim;
  bool mImmediateMenu = false;
  cGUIMenuSet* mMenuSet = nullptr;
  cMenuScreenInterface mInterface{this};
  cGUIMenuInterface* mCustomInterface = nullptr;
  std::int32_t mPendingMenu = -1;
  std::int32_t mPending = 0;
  std::int32_t mGameType = 0;
  // Stored and read back; it means nothing on this platform.
  std::int32_t mForceSide = 0;
  // Stopped with the screen, so that it never starts a game on a screen
  // that is gone.
  PlatformLib::PPtr<cTutorialProcess> mTutorial;
};
