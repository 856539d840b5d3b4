#pragma once

#include <cstdint>

#include "rvn/operatormenu/GUIElements.h"
#include "vornix/VXUcs2.h"

// A notice over the whole display ("GUIMessage"): up to four centred lines,
// each of which may blink. It remembers the element that had the focus and
// gives the focus back to it: by itself once "MaxTime" seconds of game time
// have passed ("done"), or at the first key after "MinTime" ("cancel").
class GUIMessage : public VXTargetClass<GUIMessage, GUIElement> {
 public:
  static constexpr std::int32_t kLines = 4;
  // Rows between lines.
  static constexpr std::int32_t kLineHeight = 8;

  static inline std::int32_t sDone = -1;
  static inline std::int32_t sCancel = -1;

  VXStr Line1;
  bool blink_line_1 = false;
  VXStr Line2;
  bool blink_line_2 = false;
  VXStr Line3;
  bool blink_line_3 = false;
  VXStr Line4;
  bool blink_line_4 = false;
  float MinTime = 0.0f;
  float MaxTime = 2.0f;

  static void DescribeType(VXTypeBuilder<GUIMessage>& type);

  // Announces EntryName and the lines.
  void Initialize() override;
  void TakeFocus() override;
  bool Enter() override { return Key(); }
  bool Left() override { return Key(); }
  bool Right() override { return Key(); }
  bool Back() override { return Key(); }
  void Render(GUIDisplay& display) override;

 private:
  const VXStr& LineKey(std::int32_t k) const;
  bool LineBlinks(std::int32_t k) const;
  // Seconds of game time since the message took the focus.
  float Shown() const;
  // After MinTime any key closes with "cancel".
  bool Key();
  void Close(std::int32_t signal);

  GUIParent* mSavedFocus = nullptr;
  float mShownAt = 0.0f;
  std::int32_t mLineCount = 0;
};

// A yes/no question ("GUIQuestion"): two lines and the two answers, the
// false one on the left; left and right choose, enter answers, back answers
// the opposite of "Default". The answer is raised as "True" or "False" once
// the focus is back with the element that had it before.
class GUIQuestion : public VXTargetClass<GUIQuestion, GUIElement> {
 public:
  static inline std::int32_t sTrue = -1;
  static inline std::int32_t sFalse = -1;

  VXUcs2 Line1;
  VXUcs2 Line2;
  VXUcs2 TrueTxt;
  VXUcs2 FalseTxt;
  bool Default = true;

  static void DescribeType(VXTypeBuilder<GUIQuestion>& type);

  // Announces EntryName and the four texts.
  void Initialize() override;
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  // Gives the focus back and raises the answer.
  void End();

  bool GetAnswer() const { return mAnswer; }

 private:
  GUIParent* mSavedFocus = nullptr;
  bool mAnswer = true;
};

void RegisterGUIMessageTypes();
