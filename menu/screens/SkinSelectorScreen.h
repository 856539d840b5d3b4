#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/screens/DelayedActivationScreen.h"

class cCTRTableCollectionComponent;

// Links this file's class.
void EnsureSkinSelectorLinked();

// The choice of a base table's skin: the active table's skins as a grid of
// icons ("Root.Matrix"). The GUI takes the colours of the skin under the
// focus a few frames after it settles; a press on an available skin stores
// it for the base table and goes back, a press on an announced one shows
// the table's trailer. Leaving any other way puts the skin of the active
// table back.
//
//   SkinSelectorScreen = { Handler = cSkinSelectorScreen  Movie = "skin_selector_screen.cfg" }
//
// Main thread only.
class cSkinSelectorScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cSkinSelectorScreen)

 public:
  // Frames the focus must rest before its skin is shown.
  static constexpr std::int32_t kSelectionDelay = 5;
  static constexpr std::int32_t kGridId = 0;
  // Shows the trailer of a table (-1: the active one); installed by the
  // program.
  using TrailerHook = void (*)(std::int32_t contextId);
  static void SetTrailerHook(TrailerHook hook) { sTrailerHook = hook; }
  // The trailer through the installed hook; nothing without one.
  static void WatchTrailer(std::int32_t contextId) {
    if (sTrailerHook != nullptr) sTrailerHook(contextId);
  }

  cSkinSelectorScreen() = default;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void OnUpdate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  void SetupNodes() override;

  cCTRTableCollectionComponent* GetGrid() const { return mGrid; }
  std::int32_t GetCountdown() const { return mCountdown; }
  std::int32_t GetAnnouncedTable() const { return mAnnounced; }

 private:
  static void ActivateSkin(std::int32_t contextId);
  void OnSkinPressed(std::int32_t contextId);

  static inline TrailerHook sTrailerHook = nullptr;
  cCTRTableCollectionComponent* mGrid = nullptr;
  cGUIJYMovieNodeOwner mAnim;
  std::int32_t mCountdown = 0;
  std::int32_t mAnnounced = -1;
};
