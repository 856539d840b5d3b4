#pragma once

#include <cstdint>

#include "table/TableHudLayout.h"

class Table;
class cZaruvidMetaGame;

// Places the in-game HUD's pieces around the running table: the table
// host's HUD layout (TableHudLayout::get with the profile's layout code and
// safe frame, the host's dot-matrix size class and position, and the facts
// of the game) turned into screen places every frame before the HUD draws.
// The HUD's one piece so far is the dot-matrix display: where it goes, how
// large, and which of the host's displays it shows.
//
//     layout.Activate(host, metaGame);
//     layout.UpdateLayout();                    // each frame, before drawing
//     if (layout.GetDotMatrix().shown) draw(layout.GetDotMatrix());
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

  // Takes the running table's host (and the hot-seat meta game, or null)
  // fits its viewport and lays out at once.
  void Activate(Table& host, const cZaruvidMetaGame* metaGame);
  // Forgets the host: nothing is placed until the next activation.
  void Deactivated();
  bool IsActive() const { return mHost != nullptr; }
  Table* GetHost() const { return mHost; }

  // This frame's places from the host and the profile; nothing without a
  // host.
  void UpdateLayout();
  // The display changed size (and at activation): the host's table is
  // drawn over the whole display, in the active player's orientation.
  void OnResolutionChanged();

  const TableHudLayoutData& GetLayoutData() const { return mData; }
  const DotMatrixPlane& GetDotMatrix() const { return mDotMatrix; }

 private:
  Table* mHost = nullptr;
  const cZaruvidMetaGame* mMetaGame = nullptr;
  TableHudLayoutData mData;
  DotMatrixPlane mDotMatrix;
};
