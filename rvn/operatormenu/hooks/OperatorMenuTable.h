#pragma once

#include <cstdint>

class TableOperatorMenu;
class TableSettingsHandler;

// The running table as its operator menu and settings handler reach it: the
// host's operator-menu display and the places where the two objects install
// themselves. The table's reset is the engine's own.
class OperatorMenuTable {
 public:
  // 0 none, 1 and 2 the menu's display modes; any mode but 0 shows the
  // display large at its layout's place.
  virtual void SetOperatorMenuMode(std::int32_t mode) = 0;
  // 0 off to 3 large.
  virtual void SetOperatorMenuSize(std::int32_t size) = 0;
  // -1 the layout's place, 0 to 4 the corners and top centre.
  virtual void SetOperatorMenuPosition(std::int32_t position) = 0;
  // The first of each kind stays.
  virtual void SetOperatorMenu(TableOperatorMenu* menu) = 0;
  virtual void SetSettingsHandler(TableSettingsHandler* handler) = 0;

 protected:
  ~OperatorMenuTable() = default;
};
