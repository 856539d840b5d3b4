#pragma once

#include <cstdint>

#include "menu/TableGUILayoutComponent.h"

class Table;
class cHudPlanes;
class cZaruvidMetaGame;

// The in-game HUD: the layer drawn over a running table while its pause
// screens are closed. It draws the table itself, then its own pieces on top
// (so far the dot-matrix display, where the HUD layout puts it). The pause
// menu host holds it, activates it while the table plays and deactivates it
// while the pause screens are open.
//
//     hud.SetTable(&host, metaGame);     // the table it draws over
//     hud.Activate(0);
//     hud.PreRender();                   // each frame: the table's GPU data, the layout
//     hud.Render(planes);                // the table, then the HUD
class cInGameGUILayer2 {
 public:
  // The running table's host and meta game (null for none); a table set
  // while active lays out at once.
  void SetTable(Table* host, const cZaruvidMetaGame* metaGame);
  Table* GetTable() const { return mHost; }

  void Activate(std::int32_t flags);
  void Deactivate(std::int32_t flags);
  bool IsActive() const { return mActive; }
  // Whether the HUD's pieces are drawn after the table; the table is drawn
  // either way.
  void Show() { mDrawHud = true; }
  void Hide() { mDrawHud = false; }
  bool IsShown() const { return mDrawHud; }
  // The HUD draws the table itself.
  bool UseDefaultTableRender() const { return false; }

  // The table's scenes on the display's context, then this frame's layout.
  void PreRender();
  // The table into the main view, the viewport back to the whole display,
  // then the HUD's pieces with the planes.
  void Render(cHudPlanes& planes);

  // The display changed size: the layout fits the table to it.
  void OnResolutionChanged() { mLayout.OnResolutionChanged(); }

  const cTableGUILayoutComponent& GetLayout() const { return mLayout; }

 private:
  void drawDotMatrix(cHudPlanes& planes);

  Table* mHost = nullptr;
  const cZaruvidMetaGame* mMetaGame = nullptr;
  bool mActive = false;
  bool mDrawHud = true;
  cTableGUILayoutComponent mLayout;
};
