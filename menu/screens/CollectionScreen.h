#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"
#include "menu/layers/ButtonLayer.h"
#include "menu/screens/DelayedActivationScreen.h"

class cAnimatedButtonLayout;
class cCollectionLayoutCreator;
class cGUIMsgBoxProcess;
class cTableCollectionComponent;

// Links the collection screens and their widgets into a program that names
// them only in data.
void EnsureCollectionScreenClassesLinked();

// The root screen of the main menu: the table collection grid ("Root.Matrix")
// with the main menu's root buttons around it (options, trophies,
// leaderboards, help, the platform's dashboard, tournaments, exit, the two
// social pages and the support mail). Focusing an icon makes its table the
// active one five updates later: its GUI skin, its name spoken and its info
// pane beside the screen. Pressing the focused icon again opens the table's
// "TableScreen", a group's own "CollectionGroupScreen", or the trailer of a
// table announced but not available yet.
//
//   CollectionScreen = { Handler = { Class = cCollectionScreen  CLCConfig = "collection_layout.cfg" }
//                        Movie = "collection_screen.cfg" }
//
// The social pages' addresses are the settings items kFacebookSetting and
// kTwitterSetting; an empty or missing one opens nothing. Main thread only.
class cCollectionScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cCollectionScreen)

 public:
  // Component ids.
  enum : std::int32_t {
    kOptions = 1,
    kTrophy = 2,
    kLeaderboards = 3,
    kHelp = 4,
    kExit = 5,
    kDashBoard = 6,
    kTournament = 7,
    kFacebook = 9,
    kTwitter = 10,
    kFeedback = 11,
    kGrid = 14,
    kTutorial = 16,
    kLayout = 19,
  };
  static constexpr float kDelayStep = 0.05f;
  // Updates a new focus rests before its table becomes the active one.
  static constexpr std::int32_t kSelectionCountdown = 5;
  static constexpr const char* kPlaceholderTexture = "gui_empty_cell.jyt";
  static constexpr const char* kFacebookSetting = "menu.facebook_address";
  static constexpr const char* kTwitterSetting = "menu.twitter_address";

  cCollectionScreen();
  ~cCollectionScreen() override;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnUpload(Jy::UploadRepository& repository) override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void OnUpdate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void Deactivated() override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  void SetupNodes() override;

  void SigninCB_Leaderboard(bool ok);
  void SigninCB_Achievements(bool ok);
  void SigninCB_Tournament(bool ok);
  void OnExit_Yes(cGUIMsgBoxProcess* box);

  // "CLCConfig": a layout reader of the screen's own, read from the file.
  void SetCLCConfig(const Jy::PureString& path);
  void SetCLC(cCollectionLayoutCreator* layout);
  cCollectionLayoutCreator* GetCLC() const { return mLayoutCreator; }

  cTableCollectionComponent* GetGrid() const { return mGrid; }
  cAnimatedButtonLayout* GetButtonLayout() const { return mButtonLayout; }
  std::int32_t GetCountdown() const { return mCountdown; }
  std::int32_t GetAnnounced() const { return mAnnounced; }
  std::int32_t GetRememberedGroup() const { return mRememberedGroup; }
  bool IsGroupRequested() const { return mOpenGroup; }
  bool IsTableRequested() const { return mOpenTable; }
  const cGUIJYTexture& GetPlaceholder() const { return mPlaceholder; }

  // Properties, in registration order.
  bool mUseLayout = true;
  std::int8_t mPadding = 0;
  std::int8_t mHAlign = 1;

 protected:
  // The group screen's differences: its grid and layout ids, no group
  // icons, no remembered group.
  explicit cCollectionScreen(bool groupScreen);
  void Navigate(const char* screen) const;
  void OnIconPressed(std::int32_t index);
  void ApplySelection();

  const bool mGroupScreen;
  cTableCollectionComponent* mGrid = nullptr;
  cCollectionLayoutCreator* mLayoutCreator = nullptr;
  cAnimatedButtonLayout* mButtonLayout = nullptr;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mAnimRight;
  cGUIJYTexture mPlaceholder;
  std::int32_t mCountdown = 0;
  std::int32_t mAnnounced = -1;
  std::int32_t mRememberedGroup = -1;
  bool mOpenGroup = false;
  bool mOpenTable = false;
  // Stays empty: the button layer shows no shortcuts over this screen.
  cButtonLayer::cButtonSet mShortcuts;
};

// The tables of one table group as their own matrix, opened from the
// collection's group icon with the group in gActiveGroupID: the same root
// buttons and selection, no group icons, and it starts on the group's first
// table.
//
//   CollectionGroupScreen = { Handler = { Class = cCollectionGroupScreen  CLCConfig = "collection_layout.cfg"
//   }
//                             Movie = "collection_group_screen.cfg" }
class cCollectionGroupScreen : public cCollectionScreen {
  RTI_DECLARE_CLASS(cCollectionGroupScreen)

 public:
  static constexpr std::int32_t kGroupGrid = 15;
  static constexpr std::int32_t kGroupLayout = 16;
  cCollectionGroupScreen();
};
