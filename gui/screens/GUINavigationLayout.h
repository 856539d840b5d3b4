#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/core/Delegate.h"
#include "jy/core/Tuple.h"

namespace GUI {

struct sButtonEventData;
class cGUINavigationLayout;

// A place the focus can rest on: a component, or a whole nested graph.
// Its links to neighbours are set by the layout it belongs to.
class cGUINavigationNode {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUINavigationNode)

 public:
  cGUINavigationNode() = default;
  virtual ~cGUINavigationNode() = default;
  cGUINavigationNode(const cGUINavigationNode&) = delete;
  cGUINavigationNode& operator=(const cGUINavigationNode&) = delete;

  // May the focus rest here.
  virtual bool IsNavigationActive() const = 0;
  virtual bool IsFocused() const = 0;
  virtual bool OnButtonEvent(sButtonEventData& event) = 0;
  virtual void OnFocused() = 0;
  virtual void OnFocusLost() = 0;
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}

  cGUINavigationNode* GetUp() const { return mUp; }
  cGUINavigationNode* GetDown() const { return mDown; }
  cGUINavigationNode* GetLeft() const { return mLeft; }
  cGUINavigationNode* GetRight() const { return mRight; }
  cGUINavigationLayout* GetLayout() const { return mLayout; }
  // Asks the layout to focus this node; nothing outside a layout.
  void SetFocused();

  // -1: the default step sound.
  std::int32_t mStepSound = -1;

 private:
  cGUINavigationNode* mUp = nullptr;
  cGUINavigationNode* mDown = nullptr;
  cGUINavigationNode* mLeft = nullptr;
  cGUINavigationNode* mRight = nullptr;
  cGUINavigationLayout* mLayout = nullptr;

  friend class cGUINavigationLayout;
};

// A screen's focus graph over nodes it does not own. The direction buttons
// move the focus along the links, past nodes that cannot take it, with a
// step sound. The focus is shown only once a button was used (always on a
// television).
class cGUINavigationLayout {
 public:
  using Neighbour = cGUINavigationNode* (cGUINavigationNode::*)() const;
  // Replaces link-following: the node to move to from the focused one.
  using NavigationDelegate = Jy::Delegate<cGUINavigationNode*(cGUINavigationNode*, Jy::Point2_float)>;

  // The most links a move follows to reach a node that takes the focus.
  static constexpr std::int32_t kMaxLinks = 9;

  cGUINavigationLayout();
  cGUINavigationLayout(const cGUINavigationLayout&) = delete;
  cGUINavigationLayout& operator=(const cGUINavigationLayout&) = delete;

  void SetVLink(cGUINavigationNode* upper, cGUINavigationNode* lower);
  void SetHLink(cGUINavigationNode* left, cGUINavigationNode* right);
  // Membership unchanged.
  void SetVPath(cGUINavigationNode* upper, cGUINavigationNode* middle, cGUINavigationNode* lower);

  void SetFocused(cGUINavigationNode* node);
  // Makes the node belong to this layout without linking it (a node that
  // is reached by a navigation delegate rather than by links).
  void Join(cGUINavigationNode* node);
  // The node leaves this layout (and its focus when it held it).
  void Leave(cGUINavigationNode* node);
  // No node holds the focus until the next check gives it the default one.
  void ClearFocus() { MakeFocused(nullptr); }
  // Keeps the focus on a node that can take it (the argument is unused).
  void CheckFocusedObject(bool unused = false);
  void OnActivate();
  void OnDeactivate();
  // Shows or hides the focus.
  void Enable();
  void Disable();
  // The layout as a whole gains or loses the focus.
  void OnFocused();
  void OnFocusLost();
  bool OnButtonEvent(sButtonEventData& event);
  bool DoNavigation(Neighbour neighbour, Jy::Point2_float direction);

  cGUINavigationNode* GetFocused() const { return mFocused; }
  bool IsFocusVisible() const { return mFocusVisible; }
  void SetNavigationDelegate(const NavigationDelegate& navigation) { mNavigation = navigation; }

  // The default focus; written by whoever builds the graph.
  cGUINavigationNode* mFirst = nullptr;

 private:
  void MakeFocused(cGUINavigationNode* node);

  cGUINavigationNode* mFocused = nullptr;
  NavigationDelegate mNavigation;
  bool mFocusVisible = false;
};

// A node that holds a whole graph: the focus enters it as one node and
// moves inside it while its nested focus is shown.
class cGUIEmbeddedNavigationLayout : public cGUINavigationNode {
 public:
  bool IsNavigationActive() const override { return mLayout.IsFocusVisible(); }
  bool IsFocused() const override { return mFocused; }
  bool OnButtonEvent(sButtonEventData& event) override { return mLayout.OnButtonEvent(event); }
  void OnFocused() override;
  void OnFocusLost() override;
  void OnActivate() override { mLayout.OnActivate(); }
  void OnDeactivate() override;

  cGUINavigationLayout& GetNestedLayout() { return mLayout; }

 private:
  cGUINavigationLayout mLayout;
  bool mFocused = false;
};

}  // namespace GUI
