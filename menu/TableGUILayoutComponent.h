#pragma once

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "jy/render/Material.h"
#include "jy/render/Texture.h"
#include "table/Controller.h"
#include "table/TableHudLayout.h"

class Table;
class cZaruvidMetaGame;
class cInGameUIInterface;
namespace Jy {
class EffectMaterial;
namespace Fp {
class Model;
class Space;
}  // namespace Fp
}  // namespace Jy

// Places the in-game HUD's pieces around the running table: the table
// host's HUD layout (TableHudLayout::get with the profile's layout code and
// safe frame, the host's dot-matrix size class and position, and the facts
// of the game) turned into screen places every frame before the HUD draws:
// the dot-matrix display (where it goes, how large, which of the host's
// displays it shows: the model's plane "dotMatrix" draws that display's
// live texture, texel by texel from the corner the display fills), the
// icons' touch rectangles in the input controller, the launch button's
// anchor, the resume countdown digit and, in a multiplayer race, each
// player's progress arrow; and, with a large display and no race, the
// plane under the competition counter's text while the HUD counts.
//
//     layout.SetModel(hudModel);                // the HUD movie's model
//     layout.Activate(host, metaGame);
//     layout.UpdateLayout();                    // each frame, before drawing
//     scene.render(...);                        // "dotMatrix" shows the display
//     layout.Deactivated();
class cTableGUILayoutComponent {
 public:
  // The display's place: pixels from the top left of the screen, and the
  // size class (1 to 3) of the host's display it shows, one texel a pixel
  // at GUI scale 1.
  struct DotMatrixPlane {
    bool shown = false;
    std::int32_t sizeClass = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
  };
  // A node placed by setPos: hidden, or its origin in node units from the
  // display's centre (y up) with its scale on each screen axis.
  struct NodePlacement {
    bool shown = false;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
  };
  // A race arrow of one player colour.
  struct RaceArrow {
    NodePlacement place;
    std::int32_t renderPriority = 0;
  };
  // What a race reports of one player.
  struct RaceMember {
    std::int32_t colour = 0;
    std::int64_t score = 0;
    bool local = false;
  };

  static constexpr std::int32_t kRaceColours = 4;
  // The spaces of the HUD's model the layout places; the display's plane
  // and the countdown digit's must exist, the others are skipped when
  // missing.
  enum HudSpace : std::int32_t {
    kDotMatrix,
    kCounter,
    kDmBack,
    kMultiLine,
    kMultiText,
    kArrowRed,
    kArrowGreen,
    kArrowBlue,
    kArrowYellow,
    kTimesUp,
    kCamIcon,
    kPauseIcon,
    kLaunchAnchor,
    kSpaceCount
  };
  static constexpr const char* kSpaceNames[kSpaceCount] = {
      "dotMatrix",          "rectangle_counter",       "dmx_back",          "multi_bg_line",
      "plane_multi_text",   "multi_arrow_red",         "multi_arrow_green", "multi_arrow_blue",
      "multi_arrow_yellow", "dummy_times_up_position", "icon_cam",          "icon_pause",
      "dummy_icon_launch"};
  // Node units are 100 pixels.
  static constexpr float kPixelsPerUnit = 100.0f;
  // Icon side at HUD unit 256, in pixels.
  static constexpr std::int32_t kIconPixels = 74;
  // The local player's arrow is drawn larger.
  static constexpr float kLocalArrowScale = 1.33f;
  // The share of the distance to its target an arrow moves each frame.
  static constexpr float kRaceSmoothing = 0.1f;

  // Takes the running table's host (and the hot-seat meta game, or null)
  // fits its viewport and lays out at once.
  void Activate(Table& host, const cZaruvidMetaGame* metaGame);
  // Forgets the host: nothing is placed until the next activation; the
  // model's display plane and the table's display get their own materials
  // back.
  void Deactivated();
  // The HUD movie's model (null: none); its spaces are found at every
  // activation. A model without the display's plane or the countdown's is
  // refused with the fatal stop: it is the program's own data.
  void SetModel(Jy::Fp::Model* model);
  Jy::Fp::Space* GetSpace(HudSpace space) const { return mSpaces[space]; }
  // The copy of the display plane's material the table renders its display
  // into while active (null otherwise).
  Jy::EffectMaterial* GetDotMatrixMaterial() const;
  // Whether the table takes the copy: only a display the table's own model
  // does not show.
  bool IsDotMatrixMaterialGiven() const { return mDmGiven; }
  bool IsActive() const { return mHost != nullptr; }
  Table* GetHost() const { return mHost; }
  // The HUD asked whether its competition counter runs (null: none, the
  // counter never runs); the HUD that owns the layout sets itself.
  void SetCounterSource(const cInGameUIInterface* hud) { mCounterSource = hud; }

  // This frame's places from the host and the profile; nothing without a
  // host.
  void UpdateLayout();
  // The display's plane takes the texture the host's display shows now:
  // the table swaps its display's textures as it draws, so the HUD calls
  // this after the table's draw and before its own (the layout calls it
  // too).
  void ShowDisplayTexture();
  // The display changed size (and at activation): the host's table is
  // drawn over the whole display, in the active player's orientation.
  void OnResolutionChanged();
  // The table was reset: the race starts over.
  void OnReset();

  const TableHudLayoutData& GetLayoutData() const { return mData; }
  const DotMatrixPlane& GetDotMatrix() const { return mDotMatrix; }
  // The countdown digit shown (1 to 3), -1 none.
  std::int32_t GetShownCounter() const { return mShownCounter; }
  // The third icon's touch rectangle (the controller keeps the camera's and
  // the pause icon's).
  const Controller::Area& GetThirdIconArea() const { return mThirdIconArea; }
  float GetProgress(std::int32_t colour) const { return mProgress[colour]; }
  const RaceArrow& GetArrow(std::int32_t colour) const { return mArrows[colour]; }
  // The line the race's arrows run along, and the text plane: below the
  // line in a multiplayer-like race; without a race view, on a display of
  // size class 2 or 3, at the layout's text place while the competition
  // counter runs.
  const NodePlacement& GetRaceLine() const { return mRaceLine; }
  const NodePlacement& GetRaceText() const { return mRaceText; }
  // How many players' arrows the race line shows.
  std::int32_t ShownRaceArrows() const {
    std::int32_t shown = 0;
    for (const RaceArrow& arrow : mArrows) shown += arrow.place.shown ? 1 : 0;
    return shown;
  }

  // The HUD unit of a display: 256, or 512 when a side exceeds 1600 pixels.
  static std::int32_t HudUnit(std::int32_t width, std::int32_t height);
  // The side of an icon's touch rectangle, in pixels.
  static std::int32_t IconSize(std::int32_t unit) { return unit * kIconPixels / 256; }
  std::int32_t GetIconSize() const;
  // A node at screen pixel (x, y) on a display of width x height: hidden
  // for an x below the layout's sentinel.
  static NodePlacement setPos(std::int32_t x, std::int32_t y, std::int32_t unit, float scaleX, float scaleY,
                              std::int32_t displayWidth, std::int32_t displayHeight);
  // Where a race member is heading: score / limit for a score limit above
  // 0; without a goal (limit 0) its share of the leader's score; in a time
  // race (negative limit, its length) the elapsed share of the leader's
  // pace. 0 while the leader has no score, except in a score-limit race.
  static float RaceTarget(std::int64_t score, std::int64_t limit, float elapsed, std::int64_t leaderScore);
  // One frame of the race: each member's progress moves a tenth of the way
  // to its target, and its arrow is placed along the line from (bx, by);
  // the line itself (the model's, two HUD units long at scale 1) goes under
  // the arrows, as long as the display at the layout's scale dmScale.
  void StepRace(const RaceMember* members, std::int32_t count, std::int64_t limit, float elapsed,
                std::int64_t leaderScore, std::int32_t sizeClass, std::int32_t unit, float dmScale,
                std::int32_t bx, std::int32_t by, std::int32_t displayWidth, std::int32_t displayHeight);

 private:
  void UpdateMultiLayout(const TableHudLayout& layout, std::int32_t unit);
  void PlaceCounterText(const TableHudLayout& layout, std::int32_t unit);
  void WriteTouchAreas(std::int32_t unit);
  void FindSpaces();
  void ReleaseSpaces();
  void GiveDotMatrixMaterial(std::int32_t sizeClass);
  void TakeDotMatrixMaterial();
  // Writes this frame's places into the model's spaces.
  void PlaceSpaces(std::int32_t unit, bool operatorMenu);

  Jy::Fp::Model* mModel = nullptr;
  Jy::Fp::Space* mSpaces[kSpaceCount] = {};
  Jy::SharedPointer<Jy::Material> mDmMaterial;
  // The plane's own texture in the model, given back at deactivation.
  Jy::SharedPointer<Jy::Texture> mDmTextureRef;
  // The display the copy was given to (1 to 3), 0 none.
  std::int32_t mDmGivenTo = 0;
  bool mDmGiven = false;

  Table* mHost = nullptr;
  const cZaruvidMetaGame* mMetaGame = nullptr;
  const cInGameUIInterface* mCounterSource = nullptr;
  TableHudLayoutData mData;
  DotMatrixPlane mDotMatrix;
  std::int32_t mShownCounter = -1;
  Controller::Area mThirdIconArea{-1.0f, 0.0f, 0.0f, 0.0f};
  float mProgress[kRaceColours] = {};
  RaceArrow mArrows[kRaceColours];
  NodePlacement mRaceLine;
  NodePlacement mRaceText;
};
