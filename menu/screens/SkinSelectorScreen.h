#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/screens/DelayedActivationScreen.h"

class cCollectionLayoutCreator;
class cTableCollectionComponent;

// Links this file's class.
void EnsureSkinSelectorLinked();

// The choice of a base table's skin: the active table's skins as the
// collection's grid of table icons ("Root.Matrix", laid out by the screen's
// layout reader), the active skin focused on entry. The GUI takes the
// colours of the skin under the focus a few frames after it settles; a
// press on an available skin stores it for the base table and goes back, a
// press on an announced one shows the table's trailer. Leaving any other
// way puts the skin of the active table back.
//
//   SkinSelectorScreen = { Handler = { Class = cSkinSelectorScreen  CLCConfig = "skin_layout.cfg" }
//                          Movie = "skin_selector_screen.cfg" }
//
// Main thread only.
class cSkinSelectorScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cSkinSelectorScreen)

 public:
  // Frames the focus must rest before its skin is shown.
  static constexpr std::int32_t kSelectionDelay = 5;
  static constexpr std::int32_t kGridId = 0;
  // Shown on the grid's cells that hold no skin: the collection's empty slot.
  static constexpr const char* kPlaceholderTexture = "gui_empty_cell.jyt";

  cSkinSelectorScreen() = default;
  ~cSkinSelectorScreen() override;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnUpload(Jy::UploadRepository& repository) override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void OnUpdate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  void SetupNodes() override;

  // "CLC": the grid's layout reader (owned); "CLCConfig": one of the
  // screen's own, read from the file.
  void SetCLC(cCollectionLayoutCreator* layout);
  cCollectionLayoutCreator* GetCLC() const { return mLayoutCreator; }
  void SetCLCConfig(const Jy::PureString& path);

  cTableCollectionComponent* GetGrid() const { return mGrid; }
  std::int32_t GetCountdown() const { return mCountdown; }
  std::int32_t GetAnnouncedTable() const { return mAnnounced; }

 private:
  static void ActivateSkin(std::int32_t contextId);
  void OnSkinPressed(std::int32_t iconIndex);
  void UpdateIcons() const;

  cTableCollectionComponent* mGrid = nullptr;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYTexture mPlaceholder;
  std::int32_t mCountdown = 0;
  std::int32_t mAnnounced = -1;
  cCollectionLayoutCreator* mLayoutCreator = nullptr;
};
