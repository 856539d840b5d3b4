#pragma once

#include <cstdint>
#include <vector>

#include "content/FriendsLeaderboard.h"
#include "gui/ClassRTI.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/components/DialSwitch.h"
#include "gui/components/ListBox.h"
#include "gui/graphics/GUIModelAnimation.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "menu/screens/DelayedActivationScreen.h"

// Links the leaderboard screen's classes (see EnsureMenuLayerClassesLinked).
void EnsureLBScreenClassesLinked();

// A boolean of a leaderboard data handler set from configuration: the text
// is read as a signed 32-bit number, not 0 is true; 0 or text that is no
// number is false (no data error: older configs write words there).
template <class Host>
class tLBBoolRTIProperty final : public tRTIPropertyBase<bool> {
 public:
  using Setter = void (Host::*)(bool);
  using Getter = bool (Host::*)() const;

  tLBBoolRTIProperty(const Jy::PureString& name, Setter setter, Getter getter)
      : tRTIPropertyBase<bool>(name, 0), mSetter(setter), mGetter(getter) {}

  void SetProperty(cObjectPtr object, const bool& value) const override {
    (static_cast<Host*>(object.mObject)->*mSetter)(value);
  }
  bool GetProperty(cObjectPtr object) const override {
    return (static_cast<Host*>(object.mObject)->*mGetter)();
  }
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override {
    if (object.mObject == nullptr) return false;
    bool isText = false;
    const Jy::PureString text = RTIConfigText(node, serializer, isText);
    if (!isText) return false;
    SetProperty(object, text.isS32() && text.asS32() != 0);
    return true;
  }

 private:
  Setter mSetter;
  Getter mGetter;
};

// The base of the leaderboard screen's list data: a board's rows for a list
// box, the rows shown by components of the class the config names.
class cBasicLeaderboardData : public cGUIListBox::cHandlerInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cBasicLeaderboardData)

 public:
  // The board's rows as they stand (the friends cache, no refresh asked).
  virtual void Load() = 0;
  const std::vector<FriendsLBInfoHolder::sFriendLBEntry>& GetEntries() const { return mEntries; }
  std::int32_t GetDataSize() const override { return static_cast<std::int32_t>(mEntries.size()); }

 protected:
  std::vector<FriendsLBInfoHolder::sFriendLBEntry> mEntries;
};

// One board's friends: a table's leaderboard, the super score or the
// wizard score.
class cOnlineHighscoreData : public cBasicLeaderboardData {
  RTI_DECLARE_CLASS(cOnlineHighscoreData)

 public:
  void Load() override;
  std::int32_t Initialize(GUI::cGUIComponentGroup*, GUI::cGUITouchHandler*, cGUIJYMovieNodeOwner*) override {
    return 0;
  }
  std::int32_t OnMovieChanged(GUI::cGUIComponentGroup*, GUI::cGUITouchHandler*,
                              cGUIJYMovieNodeOwner*) override {
    return 0;
  }
  void SetupRow(GUI::cGUIComponentGroup*, std::int32_t, std::int32_t, bool) override {}
  void SetFocused(GUI::cGUIComponentGroup*, std::int32_t, std::int32_t) override {}

  void SetSuperscore(bool value) { mSuperscore = value; }
  bool GetSuperscore() const { return mSuperscore; }
  void SetWizardscore(bool value) { mWizardscore = value; }
  bool GetWizardscore() const { return mWizardscore; }

  Jy::String mDataRow;
  Jy::String mNameKey;
  std::int32_t mType = 0;
  std::int32_t mLBID = -1;

 private:
  bool mSuperscore = false;
  bool mWizardscore = false;
};

// The super league's board (the super-score leaderboard's friends).
class cSuperLeagueData : public cOnlineHighscoreData {
  RTI_DECLARE_CLASS(cSuperLeagueData)

 public:
  cSuperLeagueData();
};

// The screen's choice of board.
class cLBScreenDialSwitch : public cDialSwitchComponent {
  RTI_DECLARE_CLASS(cLBScreenDialSwitch)

 public:
  void InitOptions() override { mPeriod = static_cast<float>(GetOptionNum()); }
  void DeactivateVisibleOptions(bool) override {}
  void DeactivateVisibleOption(std::int32_t) override {}
  void SetupVisibleOption(sVisibleOption&, float) override {}
  void UpdateVisibleOption(sVisibleOption&, float, float) override {}
  std::int32_t GetOptionNum() const override { return mOptions; }
  sOptionInfo GetOptionInfo(std::int32_t index) const override {
    return {static_cast<float>(index) + 0.5f, 1.0f};
  }

  std::int32_t mOptions = 1;
};

class cBasicLeaderboardDataRow;
using tLBRowTouchNode = tBasicTouchNode<cBasicLeaderboardDataRow, false>;

// The touch side of a leaderboard row: its node goes to the touch handler;
// touch enter and leave mean nothing to a row by itself.
template <class Node>
class tLBRowTouchComponent : public tBasicTouchComponent<Node> {
 public:
  using tBasicTouchComponent<Node>::tBasicTouchComponent;
  void OnTouchEnter(std::int32_t) override {}
  void OnTouchLeave(std::int32_t) override {}
};

// The base of the rows of a leaderboard list.
class cBasicLeaderboardDataRow : public tLBRowTouchComponent<tLBRowTouchNode> {
  RTI_DECLARE_ABSTRACT_CLASS(cBasicLeaderboardDataRow)

 public:
  void Activate() override { SetFlags(kFlagActive); }
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override { ClearFlags(kFlagActive); }
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
  // Shows an entry (null: the row is empty).
  virtual void SetEntry(const FriendsLBInfoHolder::sFriendLBEntry* entry, bool highlighted) = 0;
};

// A row of rank, name and score texts.
class cBasicLeaderboardDataDefaultRow : public cBasicLeaderboardDataRow {
  RTI_DECLARE_CLASS(cBasicLeaderboardDataDefaultRow)

 public:
  void SetupNodes() override;
  void SetEntry(const FriendsLBInfoHolder::sFriendLBEntry* entry, bool highlighted) override;

 protected:
  cGUIJYMovieNodeOwner mRank;
  cGUIJYMovieNodeOwner mName;
  cGUIJYMovieNodeOwner mScore;
};

// A default row that keeps the player's online id text.
class cPSOnlineLBDataRow : public cBasicLeaderboardDataDefaultRow {
  RTI_DECLARE_CLASS(cPSOnlineLBDataRow)

 public:
  ~cPSOnlineLBDataRow() override;
  void SetEntry(const FriendsLBInfoHolder::sFriendLBEntry* entry, bool highlighted) override;
  const char* GetOnlineIdText() const { return mOnlineIdText; }

 private:
  char* mOnlineIdText = nullptr;
};

// An extra board the screen lists beside the tables.
class cLBScreenExtraTableListEntry {
  RTI_DECLARE_ROOT_CLASS(cLBScreenExtraTableListEntry)

 public:
  virtual ~cLBScreenExtraTableListEntry() = default;
  std::int32_t mID = -1;
  std::int32_t mAllTimeLBID = -1;
  Jy::String mTexture;
};

// The leaderboard screen "LBScreen": the friends of the boards its data
// handlers name. The result screen opens it and comes back to it.
class cLBScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cLBScreen)

 public:
  // One leaderboard component of the screen. Copies hold their own
  // references on the nodes and the shared object.
  struct sLBComponent {
    sLBComponent() = default;
    sLBComponent(const sLBComponent& other) { *this = other; }
    sLBComponent& operator=(const sLBComponent& other) {
      if (this == &other) return *this;
      owner = other.owner;
      anim.CopyFrom(other.anim);
      for (int i = 0; i < 4; ++i) nodes[i] = other.nodes[i];
      value = other.value;
      shared = other.shared;
      user = other.user;
      return *this;
    }

    std::uintptr_t owner = 0;
    cGUIBasicModelAnimation anim;
    cGUIJYMovieNodeOwner nodes[4];
    std::int32_t value = 0;
    Jy::SharedPointer<Jy::VSharedObject> shared;
    std::uintptr_t user = 0;
  };

  cLBScreen();
  ~cLBScreen() override;

  void StartActivation() override;

  std::vector<sLBComponent>& GetComponents() { return mComponents; }

 private:
  std::vector<sLBComponent> mComponents;
};
