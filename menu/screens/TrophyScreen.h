#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "menu/widgets/TableSwitch.h"

class cDynamicTextComponent;
class cGUIAreaLayoutComponent;
class cTrophyIconComponent;

// Links the trophy screen's registrations.
void EnsureTrophyScreenClassesLinked();

// The trophies of one table (or one social trophy group) as a row of up to
// five icons on "Root.TrophyPanel.Trophy01".."Trophy05", the selected
// one's name and description below ("TrophyName", "TrophyDesc"), and
// "NoTrophyText" for a table without any. One trophy shows on the second
// slot, two on the fourth and fifth. A table change plays the shown icons
// out, changes the menu skin to the table's and plays the new ones in;
// a quick run of changes rebuilds once the choice has rested for 45
// frames. The shown icons are centred along "Root.TrophyPanel.Area"
// ("UseLayout"); the carousel "Root.TrophyPanel.TableSwitch" chooses the
// table or social trophy group. Leaving restores the active table's skin. Main thread only.
//
//   TrophyScreen = { Handler = { Class = cTrophyScreen  UseAnimatedChange = 0 }  Movie = "trophy_screen.cfg"
//   }
class cTrophyScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cTrophyScreen)

 public:
  enum : std::int32_t {
    kFirstIcon = 0,
    kIconCount = 5,
    kArea = 5,
    kTableSwitch = 6,
    kName = 7,
    kDescription = 8,
    kBack = 9,
  };
  // Change states.
  enum eChange : std::int32_t { kIconsIn = 0, kIdle = 1, kIconsOut = 2, kRebuild = 3 };
  static constexpr std::int32_t kSettleFrames = 45;

  cTrophyScreen();
  ~cTrophyScreen() override;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnUpload(Jy::UploadRepository&) override {}
  void OnPostInitialize() override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void OnUpdate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupNodes() override;
  // With "UseAutoNav" the row of shown icons is one group among the
  // screen's navigable parts.
  void AddArtificalNavNodes(tLOMAutoNavList& list) override;

  // Moves the focus between the table switch and the icon row; `toggle`
  // also flips which of them the paging buttons first send the focus to.
  void OnSwitchFocus(bool toggle);
  // The social trophy groups, listed after the tables.
  void AddSocialTrophiesOption(cTableSwitchComponent::tOptions& options);

  // The table switch chose a table (or a social trophy group): -1 or the
  // shown one change nothing; otherwise the icons change once the choice
  // has rested (at once with "UseAnimatedChange").
  void SelectTable(std::int32_t contextId);

  std::int32_t GetTableId() const { return mTableId; }
  std::int32_t GetTableIndex() const { return mTableIndex; }
  std::int32_t GetChangeState() const { return mChangeState; }
  std::int32_t GetSettle() const { return mSettle; }
  cTrophyIconComponent* GetIcon(std::int32_t index) const;
  cTrophyIconComponent* GetSelectedIcon() const { return mSelected; }
  const Jy::DynamicArray<cTrophyIconComponent*>& GetShownIcons() const { return mShown; }
  cDynamicTextComponent* GetNameText() const { return mNameText; }
  cDynamicTextComponent* GetDescriptionText() const { return mDescText; }
  bool ShowsNoTrophyText() const;
  // How many times the icons were set up for a table.
  std::int32_t GetRebuildCount() const { return mRebuilds; }
  // Null without a switch (an empty "TableSwitch").
  cTableSwitchInterface* GetTableSwitch() const { return mTableSwitch; }
  // The switch when it is a carousel, else null.
  cTableSwitchComponent* GetCarousel() const { return mCarousel; }
  // Null without "UseLayout" or an "Area" node.
  cGUIAreaLayoutComponent* GetAreaLayout() const { return mAreaLayout; }
  bool IsFocusOnIcons() const { return mFocusOnIcons; }
  // The icon row as one navigation node and its layout of the icons.
  GUI::cGUIEmbeddedNavigationLayout& GetIconRow() { return mIconRow; }
  const cLOMArtificalAutoNavGroupNode& GetIconGroup() const { return mIconGroup; }
  bool GetFocusToggle() const { return mFocusToggle; }

  // Properties, in registration order.
  bool mUseLayout = true;
  bool mUseFocusToSwitch = true;
  bool mUseAnimatedChange = false;
  Jy::String mTableSwitchClass{"cTableSwitchComponent"};

 private:
  void OnTableChanged();
  void ProcessTableChange();
  void ActivateTableTrophies();
  void UpdateSelectedTrophyInfo();
  void Select(cTrophyIconComponent* icon);
  // Without "UseAutoNav": below the row the chrome's Back, then Home, side
  // by side as well.
  void ChainBackAndHome();
  // With it: the group of the shown icons over the row's area.
  void SetupIconGroup();
  // The paging buttons: to the icon row with the focus on it, else turn
  // the switch.
  void Step(GUI::sButtonEventData& event, bool next);
  // The menu skin of the table at the list index (-1: none).
  static void ActivateSkinOfIndex(std::int32_t index);

  std::int32_t mTableId = -1;
  std::int32_t mTableIndex = -1;
  std::int32_t mInfoState = 0;
  cTrophyIconComponent* mSelected = nullptr;
  std::int32_t mChangeState = kRebuild;
  std::int32_t mSettle = 0;
  std::int32_t mRebuilds = 0;
  bool mFocusOnIcons = false;
  bool mFocusToggle = false;
  cTableSwitchInterface* mTableSwitch = nullptr;
  cTableSwitchComponent* mCarousel = nullptr;
  cGUIAreaLayoutComponent* mAreaLayout = nullptr;
  cTrophyIconComponent* mIcons[kIconCount] = {};
  Jy::DynamicArray<cTrophyIconComponent*> mShown;
  cDynamicTextComponent* mNameText = nullptr;
  cDynamicTextComponent* mDescText = nullptr;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mNoTrophyText;
  cGUIJYMovieNodeOwner mArea;
  GUI::cGUIEmbeddedNavigationLayout mIconRow;
  cLOMArtificalAutoNavGroupNode mIconGroup;
};
