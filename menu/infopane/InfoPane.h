#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/components/ScrollBar.h"
#include "gui/graphics/GUIModelAnimation.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Matrix.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/Texture.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/OrientedScreenHandler.h"
#include "menu/widgets/AnimatedPlane.h"
#include "platformlib/core/Event.h"

namespace Jy {
class Texture;
}

class cGUIJYModelNode;
class cIndicatorInterface;
class cInfoPaneLayer;
class cSimpleLabelComponent;

namespace InfoPaneParts {
// A component of a class named in data, bound to its node and added to the
// group; null for an empty name. The name is the program's own data: a
// class that cannot be made, or is not `required`, is a fatal stop naming
// it and the node.
cObjectPtr MakeComponent(const Jy::PureString& className, GUI::cGUIComponentGroup& group,
                         const Jy::SharedPointer<cGUIJYMovie>& movie, const char* path, std::int32_t id,
                         const cClassRTIBase* required);
// Whether the movie has a node at that path ("Root. ...").
bool NodeExists(const Jy::SharedPointer<cGUIJYMovie>& movie, const char* path);
// The path of a node under a pane's content root ("Root" when none is set).
std::string ContentPath(const Jy::PureString& root, const char* tail);
// The GUI string table's text of the key; its empty text for an empty key,
// nothing without a table.
Jy::Ucs2 StringTableText(const Jy::PureString& key);
// The GUI's preloaded texture of that name in its graphics folder; null
// when missing or for an empty name.
Jy::Texture* PreloadedTexture(const Jy::PureString& name);
// Offers an active component to auto-navigation, when it takes part.
void AddNavNode(GUI::cGUIComponent* component, tLOMAutoNavList& list);
// The rows "Row1", "Row2", … under the owner's node, until one is missing:
// for each row, its children named by `parts` in that order (a missing
// child is an unbound owner) appended to `out`. The number of rows.
std::int32_t BindRows(const cGUIJYMovieNodeOwner& owner, const char* const* parts, std::int32_t partCount,
                      std::vector<cGUIJYMovieNodeOwner>& out);
}  // namespace InfoPaneParts

// The icon of a table or table group on a plane: a context id shows that
// record's icon (a group its unlocked icon), -1 an explicit texture. It
// follows the table list's changes while active.
class cTableIconComponent : public cAnimatedPlaneComponent {
 public:
  cTableIconComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                      const Jy::PureString& path, std::int32_t id);
  ~cTableIconComponent() override;

  void Activate() override;
  // Forgets an explicit texture; a new id refreshes at once when active.
  void SetTableID(std::int32_t contextId);
  // Shows the texture (null: the plane's own) instead of a table's icon,
  // holding a count of it until it is replaced or the id is set.
  void SetTexture(Jy::Texture* texture);
  void OnTIHDataStampEvent();

  std::int32_t GetTableID() const { return mContextId; }
  Jy::Texture* GetExplicitTexture() const { return mTexture.get(); }

 private:
  void Refresh();
  void ReleaseTexture();

  std::int32_t mContextId = -1;
  // Counted: the one who handed it over may let it go while it is shown
  // here or waits to be shown again.
  Jy::SharedPointer<Jy::Texture> mTexture;
  PlatformLib::EventHandler<void()> mDataStamp;
};

// Moves a pane's root model node for the pane animation: the node sits on
// the layer's main dummy space and the animation sets its offset.
class cInfoPaneModelTarget final : public cGUIModelAnimationTarget {
 public:
  cInfoPaneModelTarget() = default;
  cInfoPaneModelTarget(const cInfoPaneModelTarget&) = delete;
  cInfoPaneModelTarget& operator=(const cInfoPaneModelTarget&) = delete;
  virtual ~cInfoPaneModelTarget() = default;
  void Bind(cGUIJYModelNode* node) { mNode = node; }
  cGUIJYModelNode* GetNode() const { return mNode; }
  void SetOffsetMatrix(const Jy::Matrix_float& offset) override;
  void ValidateWorldMatrix() override;

 private:
  cGUIJYModelNode* mNode = nullptr;
};

// Base of every pane handler of the info-pane layer. A pane tells the
// layer whether it has something to show (ProcessPane, IsDataValid), gives
// its header and panel name, and is shown in one of two ways: settled by
// itself (the pane animation seeks halfway, between its right and left
// places), or dial-driven while the layer's dial turns, until the dial
// rests on it (TouchActivationFinished).
//
//   Description = {
//     Handler = { Class = cDescriptionPane  Scrollable = 1 }
//     Movie = "info_description.cfg"
//   }
//
// Components of its own group: 128 scroll bar ("ScrollBar" class) on
// "Root.ScrollBar", 129 header on "Root.Header", 130 table icon on
// "Root.TableIcon", 131 indicator ("Indicator" class) on "Root.Indicator",
// 132 panel name on "Root.PaneBox.PanelName"; each only when its class is
// given or its node exists.
class cInfoPane : public cOrientedScreenHandler {
  RTI_DECLARE_ABSTRACT_CLASS(cInfoPane)

 public:
  enum eActivation : std::int32_t {
    kNeverActivated = -1,
    kSettling = 0,
    kSettled = 1,
    kDeactivating = 2,
    kDialDriven = 3,
  };
  // Screen activation modes: 2 is the dial's.
  static constexpr std::uint32_t kModeDial = 2;
  static constexpr std::int32_t kScrollBarId = 128;
  static constexpr std::int32_t kHeaderId = 129;
  static constexpr std::int32_t kTableIconId = 130;
  static constexpr std::int32_t kIndicatorId = 131;
  static constexpr std::int32_t kPanelNameId = 132;
  // The pane animation's halfway point: the main place.
  static constexpr float kRestPosition = 0.5f;

  cInfoPane();
  ~cInfoPane() override;

  void OnInitialize(Jy::LoadRepository& repository) override;
  // Panes shown by the layer or the dial: mode 2 leaves them dial-driven.
  void Activate(std::int32_t mode) override { ActivatePane(static_cast<std::uint32_t>(mode)); }
  void Deactivate(std::int32_t mode) override { DeActivatePane(static_cast<std::uint32_t>(mode)); }
  bool OnActivate(float dt) override;
  bool OnDeactivate(float dt) override;
  void Deactivated() override;
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  void OnGestureEvent(GUI::sGestureData&) override {}
  void SetupNodes() override;
  std::int32_t GetOrientation() const override;

  // What makes the pane's configuration unusable, read with the layer's
  // file; null when nothing does.
  virtual const char* ConfigurationError() const { return nullptr; }

  virtual void ProcessPane(bool online, std::int32_t contextId, std::int32_t tableIndex) = 0;
  virtual bool IsDataValid() const { return mDataValid; }
  virtual bool IsLoading() const { return mLoading; }
  // The pane has come to rest, shown.
  virtual void Activated();
  virtual bool OnKeyEvent(GUI::sButtonEventData&) { return false; }
  virtual void OnGainKeyboardFocus() {}
  virtual void OnLoseKeyboardFocus() {}
  virtual void OnFocusLost() {}
  virtual void OnFocused();
  virtual Jy::PureUcs2 GetHeaderText() const = 0;
  virtual Jy::PureUcs2 GetPanelNameText() const { return Jy::PureUcs2(mPanelName.data, mPanelName.length); }
  virtual bool HasIconOverride() const { return false; }
  virtual void GetActiveExternalNavNodes(tLOMAutoNavList&) {}

  void ActivatePane(std::uint32_t mode);
  void DeActivatePane(std::uint32_t mode);
  void TouchActivationFinished();
  void SetHeaderText(const Jy::PureUcs2& text);
  void SetPanelNameText(const Jy::PureUcs2& text);
  void SetScrollbarTarget(cGUIScrollBar::cScrollableInterface* target);
  void SetTableIcon(std::int32_t contextId);
  void SetTableIcon(Jy::Texture* texture);
  const cGUIJYMovieNodeOwner& GetContentClipArea() const;
  const cGUIJYMovieNodeOwner& GetHeaderClipArea() const;

  // Given by the layer when it adds the pane.
  void SetLayer(cInfoPaneLayer* layer, std::int32_t index) {
    mLayer = layer;
    mIndex = index;
  }
  cInfoPaneLayer* GetLayer() const { return mLayer; }
  std::int32_t GetIndex() const { return mIndex; }
  bool UsesJYA() const { return mUseJYA; }
  bool IsShown() const { return mShown; }
  std::int32_t GetActivationState() const { return mActivationState; }
  cGUIBasicModelAnimation& GetPaneAnimation() { return mPaneAnimation; }
  Jy::PureString GetContentRoot() const { return mContentRoot; }
  cTableIconComponent* GetTableIcon() const { return mTableIcon; }
  bool HasOwnHeader() const { return mHeader != nullptr; }

  // RTI properties.
  Jy::String mIndicatorClass;  // "Indicator"
  Jy::String mScrollBarClass;  // "ScrollBar"
  bool mUseJYA = false;        // "UseJYA"
  Jy::String mContentRoot;     // "ContentRoot"

 protected:
  cInfoPaneLayer* mLayer = nullptr;
  std::int32_t mIndex = -1;
  bool mDataValid = true;
  bool mLoading = false;
  bool mShown = false;
  std::int32_t mActivationState = kNeverActivated;

 private:
  void ShowMovie();
  // Puts the pane's root on the layer's main dummy space for the animation.
  void PlaceOnMainSpace();

  cGUIBasicModelAnimation mPaneAnimation;
  cInfoPaneModelTarget mTarget;
  cGUIJYMovieNodeOwner mContentClip;
  cGUIJYMovieNodeOwner mHeaderClip;
  cGUIJYMovieNodeOwner mListBoxClip;
  cGUIScrollBar* mScrollBar = nullptr;
  cIndicatorInterface* mIndicator = nullptr;
  cSimpleLabelComponent* mHeader = nullptr;
  cSimpleLabelComponent* mPanelNameLabel = nullptr;
  cTableIconComponent* mTableIcon = nullptr;
  Jy::Ucs2 mPanelName;
};
