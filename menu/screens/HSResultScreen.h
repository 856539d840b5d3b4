#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/screens/DelayedActivationScreen.h"

// One player of a finished hot-seat game.
struct sHotSeatPlayer {
  std::int32_t player = 0;
  std::int64_t score = 0;
};

// The end of a local hot-seat game: one row per player, best score first,
// with a gold, silver or bronze icon, the player's name, score and colour;
// Restart and Home. The pause-menu host fills the list and opens it.
//
//   HSResultScreen = { Handler = { Class = cHSResultScreen  Color1 = 0xD03030 ... }
//                      Movie = "hs_result_screen.cfg" }
//
// The rows go onto the spaces "dummy_pos01" to "dummy_pos07" of the panel
// model "Root.Panel": for orientations 1 and 3 by a table per player count,
// for 0 and 2 centred two slots apart.
class cHSResultScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cHSResultScreen)

 public:
  static constexpr std::int32_t kMaxPlayers = 4;
  // Component ids: the buttons, then the rows.
  enum : std::int32_t { kRestart = 0, kHome = 1, kFirstRow = 2 };
  static constexpr float kRowStagger = 0.05f;
  static constexpr std::int32_t kSlots = 7;
  static constexpr const char* kRankTextures[3] = {"gui_rank_gold.jyt", "gui_rank_silver.jyt",
                                                   "gui_rank_bronze.jyt"};

  cHSResultScreen();
  ~cHSResultScreen() override;

  // The finished game's players (in the host's order: highest player
  // number first); more than kMaxPlayers are cut.
  void SetPlayers(const sHotSeatPlayer* players, std::int32_t count);
  std::int32_t GetPlayerCount() const { return mCount; }
  const sHotSeatPlayer& GetPlayer(std::int32_t index) const { return mPlayers[index]; }
  // Where a row goes: its slot (1 to kSlots) and entry delay for the rank
  // (0-based) among count players in the orientation. False for a count
  // the landscape table lacks.
  static bool Placement(std::int32_t orientation, std::int32_t count, std::int32_t rank, std::int32_t& slot,
                        float& delay);

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void Deactivated() override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupNodes() override;

  // The row `index` + 2 for the player at `index` of the sorted list, on
  // the slot's space, entering after the delay.
  void SetPlayer(std::int32_t index, std::int32_t slot, float delay);

  const cGUIJYTexture& GetRankTexture(std::int32_t rank) const { return mRankTextures[rank]; }
  const cGUIJYMovieNodeOwner& GetPanel() const { return mPanel; }

  // Player 1 to 4's colour property; 0 for any other number.
  std::int32_t ColorOf(std::int32_t player) const;

  // Properties: the players' colours (0xRRGGBB; 0 keeps the row's own).
  std::int32_t mColor1 = 0;
  std::int32_t mColor2 = 0;
  std::int32_t mColor3 = 0;
  std::int32_t mColor4 = 0;

 private:
  void OnRestart();
  void OnHome();

  sHotSeatPlayer mPlayers[kMaxPlayers];
  std::int32_t mCount = 0;
  cGUIJYTexture mRankTextures[3];
  cGUIJYMovieNodeOwner mPanel;
  cGUIJYMovieNodeOwner mClipArea;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mButtonsAnim;
};
