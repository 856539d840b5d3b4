#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "menu/InGameUIInterface.h"
#include "menu/TableGUILayoutComponent.h"
#include "menu/hud/InGameGUIHandler.h"

class Table;
class PlayTable;
class cHudPlanes;
class cZaruvidMetaGame;

// The in-game HUD: the layer drawn over a running table while its pause
// screens are closed. It draws the table itself, then its own pieces on top:
// the dot-matrix display where the HUD layout puts it and the script's
// launch button; its handler runs the touch plunger, the notification
// window and touch play. The pause menu host holds it, activates it while
// the table plays and deactivates it while the pause screens are open.
//
//     hud.SetTable(&host, metaGame);     // the table it draws over
//     hud.Activate(0);
//     hud.Process(dt);                   // each frame, before the table steps
//     hud.PreRender();                   // the table's GPU data, the layout
//     hud.Render(planes);                // the table, then the HUD
class cInGameGUILayer2 : public cInGameUIInterface {
 public:
  // The launch button's own icon in the GUI package.
  static constexpr const char* kLaunchIcon = "gui_icon_launch.jyt";

  cInGameGUILayer2() = default;
  cInGameGUILayer2(const cInGameGUILayer2&) = delete;
  cInGameGUILayer2& operator=(const cInGameGUILayer2&) = delete;
  // The running table's host and meta game (null for none); a table set
  // while active lays out at once.
  void SetTable(Table* host, const cZaruvidMetaGame* metaGame);
  ~cInGameGUILayer2() override { removeFrom(); }

  // The host's loading steps: the HUD's icons from the GUI package are
  // queued with the table's textures, uploaded with the host, and given
  // back when it leaves.
  void addTo();
  void upload();
  void removeFrom();
  Table* GetTable() const { return mHost; }

  // ---- cInGameUIInterface
  void Activate(std::int32_t flags) override;
  void Deactivate(std::int32_t flags) override;
  bool IsActive() const override { return mActive; }
  void Show() override { mDrawHud = true; }
  void Hide() override { mDrawHud = false; }
  bool IsNotifyWindowRdy() const override { return mHandler.IsNotifyWindowRdy(); }
  bool IsNotifyCounterActive() const override { return mHandler.IsNotifyCounterActive(); }
  void SetNotify(const Jy::PureUcs2& text) override {
    mHandler.SetNotify(text, cInGameGUIHandler::kNotifyMessage);
  }
  void ResetNotify() override { mHandler.ResetNotify(); }
  void OnResetTable() override;
  // The HUD has no movie of its own.
  const cGUIJYMovieNodeOwner* GetMovieRoot() const override { return nullptr; }
  // The HUD draws the table itself.
  bool UseDefaultTableRender() const override { return false; }

  bool IsShown() const { return mDrawHud; }

  // The HUD's frame while active: notifications, launch button, plunger.
  void Process(float dt);
  // The table's scenes on the display's context, then this frame's layout.
  void PreRender();
  // The table into the main view, the viewport back to the whole display,
  // then the HUD's pieces with the planes.
  void Render(cHudPlanes& planes);

  // The display changed size: the layout fits the table to it.
  void OnResolutionChanged();

  const cTableGUILayoutComponent& GetLayout() const { return mLayout; }
  cTableGUILayoutComponent& GetLayout() { return mLayout; }
  cInGameGUIHandler& GetHandler() { return mHandler; }
  const cInGameGUIHandler& GetHandler() const { return mHandler; }

 private:
  void drawDotMatrix(cHudPlanes& planes);
  void drawLaunchButton(cHudPlanes& planes);
  void placeLaunchButton();

  Table* mHost = nullptr;
  const cZaruvidMetaGame* mMetaGame = nullptr;
  bool mActive = false;
  bool mDrawHud = true;
  bool mPostInitialized = false;
  cTableGUILayoutComponent mLayout;
  cInGameGUIHandler mHandler;
  // The launch button's own icon and its "not ok" look, from the GUI
  // package.
  cGUIJYTexture mLaunchIcon;
  cGUIJYTexture mNotOkIcon;
};
