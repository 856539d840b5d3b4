#pragma once

#include <cstdint>

#include "rvn/operatormenu/GUIElements.h"
#include "rvn/operatormenu/hooks/OperatorMenuButtons.h"
#include "rvn/operatormenu/hooks/TableOperatorMenu.h"
#include "vornix/VXTargetClass.h"

class OperatorMenuTable;
class SampleBase;
class SettingsHandler;
class VXFont;

// The table's operator menu ("OperatorMenu", one per table): the service
// menu of a real machine on the table's dot-matrix display, the root of a
// tree of elements the script wires with "Childs" and "parent". It opens
// when the running table activates it (its first child takes the focus) and
// stays open while an element has the focus; each frame the focused element
// takes the frame's key and draws itself, and the menu plays its sounds. The
// "end" slot closes it and resets the table (the script connects
// "needAnExit", raised when the top level is left, to it).
//
//     table script:  menu = obj(n, "OperatorMenu"); menu.connect("Childs", top, "parent")
//     running table: menu->Activate(); ... while (menu->Process(dt)) ...
class OperatorMenu : public VXTargetClass<OperatorMenu, GUIParent>,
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

  // The 60 Hz tick and the blink half-cycle, in ticks.
  static constexpr float kTick = 1.0f / 60.0f;
  static constexpr std::int32_t kBlinkTicks = 22;

  // Ticks (60 Hz) without a key after which the focused element idles.
  std::int64_t IdleCount = kIdleCount;
  VXFont* font = nullptr;
  SampleBase* snd_enter = nullptr;
  SampleBase* snd_back = nullptr;
  SampleBase* snd_nav_left = nullptr;
  SampleBase* snd_nav_right = nullptr;
  SampleBase* snd_failed = nullptr;
  // Played by a setting when it confirms a save.
  SampleBase* snd_save = nullptr;

  static void DescribeType(VXTypeBuilder<OperatorMenu>& type);
  // The engine's menu, or null.
  static OperatorMenu* Of(VXEngine* engine);

  // Installs itself with the running table, finds the settings handler,
  // wires its tree ("Childs" with itself); the menu starts closed, not
  // forcing the factory settings.
  void Initialize() override;
  // Leaving the top level asks the script for the exit ("needAnExit").
  void FocusBack(GUIParent* leaving) override;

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
  void ResetBookings() override;
  // The element with the focus (null: none; the menu closes at its next
  // frame).
  GUIParent* GetCurrent() const { return mCurrent; }
  void SetCurrent(GUIParent* element) { mCurrent = element; }
  std::int32_t GetTicks() const { return mTicks; }
  // The font texts are laid out with; without one nothing is drawn (noted
  // in the log once).
  VXFont* Font();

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
  // The frame's key for the focused element, with its sound.
  void HandleInput();
  static void Play(SampleBase* sound);

  // The engine while the menu is open.
  VXEngine* mOpenTable = nullptr;
  bool mForceFactory = false;
  SettingsHandler* mSettingsHandler = nullptr;
  GUIParent* mCurrent = nullptr;
  std::int32_t mTicks = 0;
  float mTickRemainder = 0.0f;
  bool mNoFontNoted = false;
};

// "OperatorMenu", "SettingsHandler", the element, message, routing and
// tester classes.
void RegisterOperatorMenuTypes();
