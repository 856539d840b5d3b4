#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/GUIComponent.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Delegate.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "menu/LOMGUILayer.h"

namespace Jy::Fp {
class Scene;
}

class cGUIAreaLayoutComponent;
class cGUIShortcutButton;

// Links the button layer's registration into a program that names it only
// in data.
void EnsureButtonLayerLinked();

// The row of up to four shortcut prompts ("accept", "back", ...) that the
// current menu screen shows over the menus. The screen hands the layer its
// set and activates it; the layer lays the prompts out in a row inside
// "Root.ButtonSet.Area", frames them with "Root.ButtonBackground", plays
// "Root.Anim" in and out, forwards presses to the set's delegate and, when
// the screen changes the set while it is shown, rebuilds the row after the
// prompts have gone out.
//
//   ButtonLayer = {
//     Class = cButtonLayer  Priority = 40
//     Movie = "button_row.cfg"
//     Buttons = [ { Button = 0  Texture = "pad_x.jyt"  Size = 0.5 } ... ]
//   }
//
// Main thread, except Initialize (loader thread).
class cButtonLayer : public cLOMGUILayer {
  RTI_DECLARE_LAYER_CLASS(cButtonLayer)

 public:
  static constexpr std::int32_t kSlots = 8;
  static constexpr std::int32_t kButtons = 4;
  static constexpr std::int32_t kAreaId = 128;

  // What a screen shows in the row: up to four entries, each naming the
  // slot whose icon and icon size it uses.
  class cButtonSet {
   public:
    static constexpr std::int32_t kMaxEntries = kButtons;
    static constexpr std::int32_t kCaptionCapacity = 64;
    // (event code, slot id of the entry pressed).
    using Delegate = Jy::Delegate<void(std::int32_t, std::int32_t)>;

    struct sEntry {
      std::int8_t slot = 0;
      bool touchable = true;
      bool noTexture = false;
      std::int32_t captionLength = 0;
      char caption[kCaptionCapacity] = {};

      Jy::PureString Caption() const { return Jy::PureString(caption, captionLength); }
    };

    // Appends an entry. A fifth entry is dropped and a caption longer than
    // 64 bytes is cut at the last whole UTF-8 character that fits (both
    // logged); a slot outside 0..7 is refused. False when nothing was
    // added.
    bool Add(std::int32_t slot, const Jy::PureString& caption, bool touchable = true, bool noTexture = false);
    void Clear() { mCount = 0; }
    std::int32_t GetCount() const { return mCount; }
    const sEntry& GetEntry(std::int32_t index) const { return mEntries[index]; }
    void SetDelegate(const Delegate& delegate) { mDelegate = delegate; }
    const Delegate& GetDelegate() const { return mDelegate; }

    // The longest prefix of at most `capacity` bytes that ends on a
    // character boundary.
    static std::int32_t CutLength(const Jy::PureString& text, std::int32_t capacity);

   private:
    sEntry mEntries[kMaxEntries];
    std::int32_t mCount = 0;
    Delegate mDelegate;
  };

  enum eState : std::int32_t {
    kOff = 0,
    kWaitingForOrientation = 1,
    kShowing = 2,
    kShown = 3,
    kRebuilding = 4,
    kActiveWithoutMovie = 5,
    kHidden = 6,
    kHiding = 7,
  };

  cButtonLayer();
  ~cButtonLayer() override;

  // "Buttons": the eight slots' icons and sizes.
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository& repository) override;
  void PostInitialize() override;
  void Process(float dt) override;
  // Off but waiting for a turn to end stays active, so that the GUI's
  // ChangeOrientation reaches the layer and shows the kept set again.
  bool IsActive() const override { return mState != kOff || mOrientationChange; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override { return !mSupportOrientationChange || mState == kOff; }
  void BeReadyForOrientationChangeNow() override;
  void ChangeOrientation(std::int32_t orientation) override;
  void SetOwner(cLOMMenuObject*) override {}

  // The set becomes the current one (not owned; it must outlive its use).
  // With "UseDynamicArea" the row goes into `area` when it is bound, else
  // into "Root.ButtonSet.Area". A different set while shown rebuilds the
  // row once the prompts have gone out.
  void ChangeButtons(cButtonSet* set, const cGUIJYMovieNodeOwner* area);
  void Activate(std::int32_t flags);
  void Deactivate(std::int32_t flags);

  std::int32_t GetState() const { return mState; }
  const cButtonSet* GetButtonSet() const { return mSet; }
  // The row as shown: its entries' slots and captions.
  const cButtonSet& GetShownSet() const { return mShown; }
  cGUIShortcutButton* GetButton(std::int32_t index) const;
  const Jy::SharedPointer<cGUIJYMovie>& GetMovie() const { return mMovie; }
  // Half the laid-out row's width and height in scene units (what the
  // background's border surrounds).
  float GetRowHalfWidth() const { return mRowHalfWidth; }
  float GetRowHalfHeight() const { return mRowHalfHeight; }
  const cGUIJYTexture* GetSlotTexture(std::int32_t slot) const { return mSlotTextures[slot]; }
  float GetSlotSize(std::int32_t slot) const { return mSlotSizes[slot]; }

  void SetLandscapeMovie(const Jy::PureString& name);
  void SetPortraitMovie(const Jy::PureString& name);
  void SetMovieName(const Jy::PureString& name);

  // RTI properties.
  bool mSupportOrientationChange = false;
  bool mUseDynamicArea = false;
  std::int8_t mPadding = 15;

 private:
  void SetupNodes();
  void SetupButtons();
  void OnOrientationChanged();
  void FinishButtons();
  void HideMovie();
  void OnButtonsEvent(std::int32_t code, std::int32_t index);
  bool ShownSetDiffers(const cButtonSet& set) const;
  bool AnimStopped() const;
  void PlayAnim(const char* clip);
  void DeleteSlots();

  Jy::Fp::Scene* mGUIScene = nullptr;
  Jy::SharedPointer<cGUIJYMovie> mMovie;
  Jy::SharedPointer<cGUIJYMovie> mLandscape;
  Jy::SharedPointer<cGUIJYMovie> mPortrait;
  GUI::cGUIComponentGroup mButtons;
  GUI::cGUITouchHandler mTouch;
  cButtonSet* mSet = nullptr;
  cGUIJYTexture* mSlotTextures[kSlots] = {};
  float mSlotSizes[kSlots] = {};
  std::uint8_t mOrientation = 0;
  bool mOrientationChange = false;
  std::int32_t mState = kOff;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mBackground;
  cGUIJYMovieNodeOwner mArea;
  cButtonSet mShown;
  cGUIShortcutButton* mRow[kButtons] = {};
  cGUIAreaLayoutComponent* mAreaComponent = nullptr;
  float mRowHalfWidth = 0.0f;
  float mRowHalfHeight = 0.0f;
};
