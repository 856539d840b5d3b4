#pragma once

#include <cstdint>
#include <initializer_list>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"

// How the content processes (table downloads and deletion) ask the player:
// message boxes of the menus, which install their presenter at start-up.
// Without one nobody can be asked: a question counts as answered "no", and
// notices and progress go unseen.

class cContentBox : public PlatformLib::ReferenceCountedObject {
 public:
  // The result while the box shows.
  static constexpr std::int32_t kOpen = 255;
  // The result of a box that closed without a button.
  static constexpr std::int32_t kNoButton = -1;

  // The box has ended (a button, closed, or refused by the menus).
  virtual bool IsClosed() const = 0;
  // kOpen, the id of the chosen button, or kNoButton.
  virtual std::int32_t GetResult() const = 0;
  // Forgets what the buttons do and closes the box: at once, or a wait box
  // once it has shown for its minimum time.
  virtual void Invalidate(bool atOnce) = 0;
  // Progress boxes: the bar (0 to 1) and whether the player pressed cancel.
  virtual void SetProgress(float progress) { (void)progress; }
  virtual bool IsCancelPressed() const { return false; }
};

struct sContentBoxButton {
  const char* key;
  std::int32_t id;
};

class cContentBoxPresenter {
 public:
  virtual ~cContentBoxPresenter() = default;
  // A box with a text (a string-table key, else the text as it stands) and
  // up to two buttons, each a key with its result id.
  virtual PlatformLib::PPtr<cContentBox> Ask(const Jy::PureString& text, std::uint32_t flags,
                                             std::int8_t priority,
                                             std::initializer_list<sContentBoxButton> buttons) = 0;
  // A "please wait" box with a cancel button that does nothing but close it.
  virtual PlatformLib::PPtr<cContentBox> Wait(const Jy::PureString& textKey, float minimumSeconds,
                                              std::uint32_t flags, std::int8_t priority,
                                              const Jy::PureString& cancelKey) = 0;
  // A wait box with a progress bar and a cancel button.
  virtual PlatformLib::PPtr<cContentBox> Progress(const Jy::PureUcs2& text, float minimumSeconds,
                                                  std::int8_t priority, const Jy::PureString& cancelKey) = 0;
  // A notification's picture with its text in a popup; the picture is the
  // notification manager's record of that id and dialog type.
  virtual PlatformLib::PPtr<cContentBox> TexturedInform(const Jy::PureString& recordId, std::int32_t dialogType,
                                                        const Jy::PureString& textKey) = 0;
  // Some message box shows now.
  virtual bool IsShowingBox() const = 0;
};

// The installed presenter (null: none); the previous one is returned.
cContentBoxPresenter* SetContentBoxPresenter(cContentBoxPresenter* presenter);
cContentBoxPresenter* GetContentBoxPresenter();
