#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"

// The standard message box record and the service that keeps the open ones.
// Nothing is drawn yet: the service keeps a queryable list of open boxes, and
// whoever stands for the user ends a box with a result.
//
// Results are one byte: 0 to 5 a button's id, 6 closed without a choice, 7
// pushed aside by a more urgent box, 8 failed; 0xFF while there is none
// (the box still shows).

class cGUIDefaultMsgBoxInstance : public virtual PlatformLib::ReferenceCountedObject {
 public:
  static constexpr std::int32_t maxButtons = 2;
  static constexpr std::uint8_t noResult = 0xFF;
  static constexpr std::uint8_t resultClosed = 6;
  static constexpr std::uint8_t resultPushedAside = 7;
  static constexpr std::uint8_t resultFailed = 8;

  struct sButton {
    Jy::String textKey;
    std::int32_t id = 0;
    // 2: a countdown button, disabled until its seconds have run out.
    std::uint8_t style = 0;
    Jy::String countdownKey;
    float countdownSeconds = 0.0f;
  };

  std::uint32_t flags = 0;
  std::int8_t priority = 0;
  std::uint8_t keep = 0;
  Jy::Ucs2 text;
  // Raised whenever a shown box must be laid out again.
  std::int32_t changeCount = 0;

  // Appends a button; beyond maxButtons the box has no room and the button
  // is not added (false).
  bool AddButton(const sButton& button);
  void RemoveButtons();
  std::int32_t GetButtonCount() const { return mButtons.count; }
  // The button at an index; an index outside is the fatal stop.
  const sButton& GetButton(std::int32_t index) const;

  bool IsOpen() const { return mOpen; }
  std::uint8_t GetResult() const { return mResult; }
  // A popup writes its result as it starts to close; the service reads it
  // when the box ends.
  void SetResult(std::uint8_t result) { mResult = result; }
  // The box has really ended with a result.
  bool IsCloseEventValid() const { return !mOpen && mResult != noResult; }

 private:
  friend class cGUIMsgBoxHandler;
  Jy::DynamicArray<sButton> mButtons;
  bool mOpen = false;
  std::uint8_t mResult = noResult;
};

class cGUIMsgBoxHandler {
 public:
  struct sOpenBox {
    PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box;
    std::int32_t channel = 0;
  };

  // Opens a box on a channel: it joins the open list with no result. A null
  // box, or one already open, is ignored (false).
  bool OpenMsgBox(cGUIDefaultMsgBoxInstance* box, std::int32_t channel);
  // Ends an open box with a result (the user's choice); false when it is
  // not open.
  bool EndMsgBox(cGUIDefaultMsgBoxInstance* box, std::uint8_t result);
  // Closes an open box without a choice (result 6).
  bool CloseMsgBox(cGUIDefaultMsgBoxInstance* box);

  std::int32_t GetOpenCount() const { return mOpen.count; }
  // The open box at an index (in opening order); null outside.
  cGUIDefaultMsgBoxInstance* GetOpenBox(std::int32_t index) const;
  std::int32_t GetOpenChannel(std::int32_t index) const;
  // Closes every open box (result 6).
  void CloseAll();

 private:
  std::int32_t IndexOf(const cGUIDefaultMsgBoxInstance* box) const;
  Jy::DynamicArray<sOpenBox> mOpen;
};

extern cGUIMsgBoxHandler gGUIMsgBoxHandler;
