#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/GUIComponent.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/LOMGUILayer.h"

class cGUIJYPlaneButton;
class cInGameUIInterface;

void EnsureOpMenuModeLayerLinked();

// The touch icons of the table's operator menu: left, right, OK and cancel,
// drawn on spaces of the in-game HUD's model. A press sets the digital
// button bit the operator menu reads like a physical button. While the
// layer is active touch play is off and it swallows every key, so the menu
// is worked only through the table's own buttons.
//
// The table's game-flow object switches it with the operator-menu mode;
// the icons bind to the HUD model on the first frame the HUD is active
// (never while the pause screens are open) and again after a rotation.
class cOpMenuModeLayer : public cLOMGUILayer {
  RTI_DECLARE_LAYER_CLASS(cOpMenuModeLayer)

 public:
  // The button order in the group and their component ids.
  static constexpr std::int32_t kButtons = 4;
  static constexpr std::int32_t kLeft = 0;
  static constexpr std::int32_t kRight = 1;
  static constexpr std::int32_t kOk = 2;
  static constexpr std::int32_t kCancel = 3;
  static constexpr std::int32_t kButtonIds[kButtons] = {6, 5, 0, 2};
  // The controller's digital bits each position sets.
  static constexpr std::uint32_t kButtonBits[kButtons] = {0x40, 0x20, 0x01, 0x02};
  static constexpr std::int8_t kKeyHandlerId = 127;
  // The HUD model's spaces per position: icon, selection, touch area.
  static const char* const kSpaces[kButtons][3];

  cOpMenuModeLayer();
  ~cOpMenuModeLayer() override;

  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(float dt) override;
  bool IsActive() const override { return mActive; }
  bool HandleInput() const override { return true; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t orientation) override;
  void SetOwner(cLOMMenuObject*) override {}

  void Activate(std::uint32_t flags);
  void Deactivate(std::uint32_t flags);
  void OnComponentEvent(std::int32_t event, std::int32_t id);
  // Every key is the layer's while it is active.
  bool OnKeyEvent(GUI::sButtonEventData&) { return true; }

  bool IsBound() const { return mHudRoot.IsValid(); }
  cGUIJYPlaneButton* GetButton(std::int32_t index) const { return mButtons[index]; }
  // The picture the button at this position shows: the X/O switch exchanges
  // OK and cancel; the bits stay those of the position.
  const cGUIJYTexture* TextureFor(std::int32_t index) const;
  const cGUIJYTexture& GetOkTexture() const { return mOkTexture; }
  const cGUIJYTexture& GetCancelTexture() const { return mCancelTexture; }

 private:
  void Bind();
  void Unbind();
  static cInGameUIInterface* FindHud();

  cGUIJYMovieNodeOwner mHudRoot;
  GUI::cGUIComponentGroup mGroup;
  cGUIJYPlaneButton* mButtons[kButtons] = {};
  GUI::cGUITouchHandler mTouch;
  cGUIJYTexture mOkTexture;
  cGUIJYTexture mCancelTexture;
  GUI::tGUIKeyboardEventHandler<cOpMenuModeLayer> mKeys;
  bool mActive = false;
};
