#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "jy/core/String.h"
#include "menu/hud/HudClip.h"
#include "rvn/runtime/OnScreenButtons.h"

// The on-screen launch button a table script offers (for example while a
// ball waits in the shooter lane): it comes in and goes out with its clip,
// shows the script's custom icon or the "not ok" icon, keeps flipper and
// nudge touches off its rectangle, and while a finger holds it presses the
// launch input of the first player at full strength.
//
//     button.SetRect(x, y, size, size, displayWidth, displayHeight);
//     button.Activate();
//     button.SetGLState(state);       // what the script asked; visible only
//     button.Update(dt);              // each frame
class cInGamePlaneButton {
 public:
  enum AnimState : std::uint8_t { kIdle = 0, kShowing = 1, kShown = 2, kHiding = 3 };
  // Clip indices: in, out.
  static constexpr std::int32_t kClipIn = 0;
  static constexpr std::int32_t kClipOut = 1;
  static constexpr float kClipLength = 0.2f;
  // The icon shown for a disabled look without an icon of its own.
  static constexpr const char* kNotOkIcon = "gui_icon_not_ok.jyt";
  // Where the table keeps its custom icons, below its data path.
  static constexpr const char* kCustomIconFormat = "%nmeta/custom_icons/%n";

  explicit cInGamePlaneButton(std::int32_t componentId) : mComponentId(componentId) {}
  ~cInGamePlaneButton();
  cInGamePlaneButton(const cInGamePlaneButton&) = delete;
  cInGamePlaneButton& operator=(const cInGamePlaneButton&) = delete;

  // Idle, hidden, the shown look enabled.
  void PostInitialize();
  void Activate();
  // Goes out with its clip; the blank area goes at once.
  void Deactivate();
  // Gone at once: out, hidden, touch let go.
  void Deactivated();
  bool IsActive() const { return mActive; }
  bool IsBusy() const { return mBusy; }
  bool IsVisible() const { return mVisible; }

  // The script's state, applied now when active.
  void SetGLState(const OSBState& state);
  void Update(float dt);

  // The button's rectangle in display pixels (from the top left) on a
  // display of the given size; the blank area follows while active.
  void SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
               std::int32_t displayWidth, std::int32_t displayHeight);
  // The running table's data path, where its custom icons are.
  void SetDataPath(const Jy::PureString& path) { mDataPath = path; }
  // The "not ok" icon as the HUD loaded it from the GUI package (null:
  // none); not owned.
  void SetNotOkTexture(Jy::Texture* texture) { mNotOkTexture = texture; }

  AnimState GetAnimState() const { return mAnimState; }
  const OSBState& GetShownState() const { return mShownState; }
  const OSBState& GetTargetState() const { return mTargetState; }
  const cHudClip& GetClip() const { return mAnim; }
  bool IsPressed() const { return mPressed; }
  std::int32_t GetTouchId() const { return mTouchId; }
  // The icon file the button shows; empty for the button's own icon.
  const Jy::String& GetIconPath() const { return mIconPath; }
  // The texture of that icon; null for the button's own icon.
  Jy::Texture* GetIconTexture() const;
  std::int32_t GetX() const { return mX; }
  std::int32_t GetY() const { return mY; }
  std::int32_t GetWidth() const { return mWidth; }
  std::int32_t GetHeight() const { return mHeight; }

  // Icon names come from the table script: a name that could leave the
  // custom-icon folder (holding '/', '\', "..", or '|', the package
  // separator) is refused.
  static bool IsSafeIconName(const Jy::PureString& name);
  // The icon for the look: the movie's own (empty), the "not ok" icon, or
  // the table's custom icon; false for a refused name (logged), which
  // keeps the button's own icon.
  static bool IconPathFor(bool enabled, const Jy::PureString& name, const Jy::PureString& dataPath,
                          Jy::String& path);

 private:
  void OnGLStateChanged();
  void ApplyGLState();
  void ProcessAnimState();
  void SetBlock();
  void SetupBlankArea();
  void RemoveBlankArea();
  void ChangeIconTexture(bool enabled, const Jy::PureString& name);
  bool IsOver(float x, float y) const;
  void TrackTouch();
  void ReleaseTouch();

  std::int32_t mComponentId;
  bool mActive = false;
  bool mBusy = false;
  bool mVisible = false;
  OSBState mShownState;
  OSBState mTargetState;
  cHudClip mAnim{kClipLength};
  AnimState mAnimState = kIdle;
  bool mPressed = false;
  std::int32_t mTouchId = -1;
  std::int32_t mX = 0;
  std::int32_t mY = 0;
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  std::int32_t mDisplayWidth = 0;
  std::int32_t mDisplayHeight = 0;
  Jy::String mDataPath;
  Jy::String mIconPath;
  cGUIJYTexture mIcon;
  Jy::Texture* mNotOkTexture = nullptr;
};
