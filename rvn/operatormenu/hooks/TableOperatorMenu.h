#pragma once

#include <cstdint>

#include <string>

// The table script's operator menu as the running table reaches it: whether
// its settings still hold their factory values, whether it is open, and how
// it opens and ends. The menu installs it while it initialises; a table
// without one counts as set up at the factory.
class TableOperatorMenu {
 public:
  // Every setting other than a free one holds its factory value.
  virtual bool IsFactorySettings() const = 0;
  // The menu is open (it has an element on show).
  virtual bool IsOpen() const = 0;
  // The menu forces the factory settings for this game.
  virtual bool IsForcingFactorySettings() const = 0;
  // Opens the menu on its first page.
  virtual void Activate() = 0;
  // What the menu's "end" slot does: drops the pending element, resets the
  // table and marks the menu closed.
  virtual void End() = 0;
  // One frame while open, in place of the plain controller interfaces;
  // answers whether the menu is still open.
  virtual bool Process(float dt) = 0;
  // The bookkeeping values since the last reset start again.
  virtual void ResetBookings() = 0;

 protected:
  ~TableOperatorMenu() = default;
};

// The operator menu's settings handler as the running table reaches it:
// the restart hook and the bookkeeping statistics the menus read. The
// handler installs it while it initialises.
class TableSettingsHandler {
 public:
  // A new game on the same table.
  virtual void OnRestart() = 0;
  // Every setting hands its value to the script (each table reset).
  virtual void ApplyAllSettings() = 0;
  virtual std::int32_t GetStatsNum() const = 0;
  // The ranked booking's looked-up name; empty for a number outside 0 to
  // GetStatsNum() - 1.
  virtual std::u16string GetStatName(std::int32_t i) const = 0;
  // Its value text (and unit) since the last bookkeeping reset, or
  // all-time; empty outside the range.
  virtual std::u16string GetStatValue(std::int32_t i, bool allTime) const = 0;

 protected:
  ~TableSettingsHandler() = default;
};
