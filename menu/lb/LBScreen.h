#pragma once

#include <cstdint>
#include <vector>

#include "gui/ClassRTI.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/components/DialSwitch.h"
#include "gui/components/ListBox.h"
#include "gui/graphics/GUIModelAnimation.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "menu/lb/LeaderboardData.h"
#include "menu/screens/DelayedActivationScreen.h"

// Links the leaderboard screen's classes (see EnsureMenuLayerClassesLinked).
void EnsureLBScreenClassesLinked();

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

// An extra board the screen lists beside the tables.
class cLBScreenExtraTableListEntry : public Jy::VSharedObject {
  RTI_DECLARE_ROOT_CLASS(cLBScreenExtraTableListEntry)

 public:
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

  // The extra board entry of that id (-2 or less), or null.
  const cLBScreenExtraTableListEntry* FindExtraTable(std::int32_t id) const;
  void AddExtraTable(const Jy::SharedPointer<cLBScreenExtraTableListEntry>& entry);

 private:
  std::vector<sLBComponent> mComponents;
  std::vector<Jy::SharedPointer<cLBScreenExtraTableListEntry>> mExtraTables;
};
