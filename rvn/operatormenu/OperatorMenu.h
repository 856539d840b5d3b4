#pragma once

#include <cstdint>

#include "rvn/operatormenu/OperatorMenuButtons.h"
#include "rvn/operatormenu/TableOperatorMenu.h"
#include "vornix/VXTargetClass.h"

class OperatorMenuTable;
class SettingsHandler;

// The table's operator menu ("OperatorMenu", one per table): the service
// menu of a real machine on the table's dot-matrix display. It opens when
// the running table activates it and stays open while an element of its
// tree has the focus; the "end" slot closes it and resets the table (the
// script connects "needAnExit" to it). The element tree, drawing and sounds
// come with the menu's element classes: until then nothing takes the focus,
// so an opened menu closes again in its next frame, and with no setting on
// the table it counts as set up at the factory.
//
//     table script:  menu = obj(n, "OperatorMenu")
//     running table: menu->Activate(); ... while (menu->Process(dt)) ...
class OperatorMenu : public VXTargetClass<OperatorMenu, VXTarget>,
                     public OperatorMenuButtons,
                     public TableOperatorMenu {
 public:
  static constexpr std::int64_t kIdleCount = 240;
  // The display's menu modes and the size and places the slots choose.
  static constexpr std::int32_t kModeOpen = 1;
  static constexpr std::int32_t kSizeOff = 0;
  static constexpr std::int32_t kSizeLarge = 3;
  static constexpr std::int32_t kPositionCentre = -1;

  static inline std::int32_t sNeedAnExit = -1;

  // Ticks (60 Hz) without a key after which the focused element idles
  // (kept for the menu's elements).
  std::int64_t IdleCount = kIdleCount;

  static void DescribeType(VXTypeBuilder<OperatorMenu>& type);

  // Installs itself with the running table, finds the settings handler;
  // the menu starts closed, not forcing the factory settings.
  void Initialize() override;

  bool IsFactorySettings() const override;
  bool IsOpen() const override { return mOpenTable != nullptr; }
  bool IsForcingFactorySettings() const override { return mForceFactory; }
  void Activate() override;
  void End() override { Onend(); }
  bool Process(float dt) override;

  // Every setting applies its factory value (rule tweaks in force, a
  // competition game) until the menu opens.
  void SetForceFactory() { mForceFactory = true; }
  SettingsHandler* GetSettingsHandler() const { return mSettingsHandler; }

  // Slots.
  void Onend();
  void OnDMD_OperatorMenuMode(const bool& on);
  void OnDMD_size_OFF() { Size(kSizeOff); }
  void OnDMD_size_Small() { Size(1); }
  void OnDMD_size_Medium() { Size(2); }
  void OnDMD_size_Large() { Size(kSizeLarge); }
  void OnDMD_Position_Center() { Position(kPositionCentre); }
  void OnDMD_Position_topLeft() { Position(0); }
  void OnDMD_Position_topCenter() { Position(1); }
  void OnDMD_Position_topRight() { Position(2); }
  void OnDMD_Position_bottomLeft() { Position(3); }
  void OnDMD_Position_bottomRight() { Position(4); }

 private:
  OperatorMenuTable* OpenTable() const;
  void Size(std::int32_t size);
  void Position(std::int32_t position);

  // The engine while the menu is open.
  VXEngine* mOpenTable = nullptr;
  bool mForceFactory = false;
  SettingsHandler* mSettingsHandler = nullptr;
};

// "OperatorMenu", then "SettingsHandler".
void RegisterOperatorMenuTypes();
