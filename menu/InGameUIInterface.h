#pragma once

#include <cstdint>

#include "jy/core/Ucs2.h"

class cGUIJYMovieNodeOwner;

// What the pause-menu host and the operator-menu overlay ask of the in-game
// HUD. The HUD lives above the menu framework; the host knows it only
// through this interface, so a pause menu without a HUD works too.
class cInGameUIInterface {
 public:
  virtual ~cInGameUIInterface() = default;

  virtual void Activate(std::int32_t flags) = 0;
  virtual void Deactivate(std::int32_t flags) = 0;
  virtual bool IsActive() const = 0;
  // Whether the HUD's own pieces are drawn after the table; the table is
  // drawn either way.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // No notification window is on screen.
  virtual bool IsNotifyWindowRdy() const = 0;
  // The friends' competition counter holds the notification window.
  virtual bool IsNotifyCounterActive() const = 0;
  // A short text in the notification window (closes by itself).
  virtual void SetNotify(const Jy::PureUcs2& text) = 0;
  virtual void ResetNotify() = 0;
  // The table was reset: the launch button goes until the script sends a
  // new state.
  virtual void OnResetTable() = 0;
  // The HUD movie's root; null when the HUD has no movie.
  virtual const cGUIJYMovieNodeOwner* GetMovieRoot() const = 0;
  // Whether the table's game-flow object draws the table itself.
  virtual bool UseDefaultTableRender() const = 0;
};
