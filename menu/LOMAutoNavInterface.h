#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/base/Fatal.h"
#include "jy/containers/DynamicArray.h"
#include "jy/containers/EmbeddedArray.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"

namespace Jy::Fp {
class Camera;
class Transformable_MaxRectangle;
}
namespace GUI {
class cGUIComponent;
class cGUIScreenCollection;
}

class cLOMAutoNavInterfaceBase;

// The candidates of one directional move, or a group's members. Appends
// are bounded by the callers (AddTo checks the room).
inline constexpr std::int32_t kMaxNavCandidates = 256;
using tLOMAutoNavList = Jy::EmbeddedFenceArray<cLOMAutoNavInterfaceBase*, kMaxNavCandidates>;

// A component's place in directional focus navigation: where it lies on
// the screen and how big it is, so a move can pick the best neighbour in a
// direction without links drawn by hand. Directions are GUI vectors with y
// pointing up.
class cLOMAutoNavInterfaceBase {
  RTI_DECLARE_ROOT_CLASS(cLOMAutoNavInterfaceBase)

 public:
  // Half-extents are size x scale / this, not / 2, so boxes that touch do
  // not overlap.
  static constexpr float kHalfExtentDivisor = 2.1f;
  // Free space across the move up to which a candidate still lies in line.
  static constexpr float kInLineGap = 0.05f;
  // Scores closer than this are a tie, which the nearer one across wins.
  static constexpr float kScoreTie = 0.1f;

  cLOMAutoNavInterfaceBase() = default;
  virtual ~cLOMAutoNavInterfaceBase() = default;
  cLOMAutoNavInterfaceBase(const cLOMAutoNavInterfaceBase&) = delete;
  cLOMAutoNavInterfaceBase& operator=(const cLOMAutoNavInterfaceBase&) = delete;

  // The navigation node that takes the focus for this node.
  virtual GUI::cGUINavigationNode* GetNavNode();
  // Appends the node (or what it stands for) while the list has room.
  virtual void AddTo(tLOMAutoNavList& list);
  virtual void SetNavigationLayout(GUI::cGUINavigationLayout* layout);
  // The move from this node: the navigation node to focus, or null.
  virtual GUI::cGUINavigationNode* DoNavigation(const tLOMAutoNavList& candidates,
                                                const Jy::Point2_float& direction);
  // The best candidate in the direction, or null. With inLine set only
  // candidates at most kInLineGap off the line count; without wrapAllowed
  // candidates behind are skipped (with it the farthest behind wins).
  virtual cLOMAutoNavInterfaceBase* DoNavigation(const tLOMAutoNavList& candidates,
                                                 const Jy::Point2_float& direction, bool inLine,
                                                 bool wrapAllowed);
  virtual bool IsGroup() const { return false; }
  // A group's members; all of them, or without the inner focus.
  virtual void GetSubNodes(tLOMAutoNavList& list, bool all);
  // Sets a group's inner focus.
  virtual void SetFocused(GUI::cGUINavigationNode* node);
  virtual Jy::Matrix_float GetWorldMatrix();
  // Width and height of the node's area in its own units.
  virtual Jy::Point2_float GetSize();

  // The centre: the world matrix's translation.
  Jy::Point3_float GetCentre() {
    const Jy::Matrix_float m = GetWorldMatrix();
    return Jy::Point3_float(m.m[12], m.m[13], m.m[14]);
  }
  // Whether a move in the direction may wrap past the screen's edge.
  bool IsWrapAllowed(const Jy::Point2_float& direction) const;

  bool mNoHorizontalWrap = false;
  bool mNoVerticalWrap = false;
  bool mNoHorizontalWrapInGroup = false;
  bool mNoVerticalWrapInGroup = false;
};

// A node whose members keep an inner focus of their own: moves among them
// keep the screen's focus on the group.
class cLOMAutoNavInterfaceGroupBase : public cLOMAutoNavInterfaceBase {
  RTI_DECLARE_CLASS(cLOMAutoNavInterfaceGroupBase)

 public:
  using cLOMAutoNavInterfaceBase::DoNavigation;

  bool IsGroup() const override { return true; }
  GUI::cGUINavigationNode* DoNavigation(const tLOMAutoNavList& candidates,
                                        const Jy::Point2_float& direction) override;
  // The member holding the inner focus, to move from in the direction; null
  // when none.
  virtual cLOMAutoNavInterfaceBase* GetFocused(const Jy::Point2_float& direction);
};

// The interface of one component T, which supplies GetNavNode() (its focus
// node) and GetAreaWorldMatrix() / GetAreaSize() (its area node).
template <class T>
class tLOMAutoNavInterface : public cLOMAutoNavInterfaceBase {
 public:
  explicit tLOMAutoNavInterface(T* owner) : mOwner(owner) {}

  GUI::cGUINavigationNode* GetNavNode() override { return &mOwner->GetNavNode(); }
  void AddTo(tLOMAutoNavList& list) override {
    if (list.count < kMaxNavCandidates) list.add(this);
  }
  void SetNavigationLayout(GUI::cGUINavigationLayout* layout) override { mLayout = layout; }
  Jy::Matrix_float GetWorldMatrix() override { return mOwner->GetAreaWorldMatrix(); }
  Jy::Point2_float GetSize() override { return mOwner->GetAreaSize(); }

  GUI::cGUINavigationLayout* GetNavigationLayout() const { return mLayout; }

 private:
  T* mOwner;
  GUI::cGUINavigationLayout* mLayout = nullptr;
};

// The group interface of a component T that also supplies GetSubNodes,
// SetFocused and GetFocused for its members.
template <class T>
class tLOMAutoNavGroupInterface : public cLOMAutoNavInterfaceGroupBase {
 public:
  explicit tLOMAutoNavGroupInterface(T* owner) : mOwner(owner) {}

  GUI::cGUINavigationNode* GetNavNode() override { return &mOwner->GetNavNode(); }
  void AddTo(tLOMAutoNavList& list) override {
    if (list.count < kMaxNavCandidates) list.add(this);
  }
  void SetNavigationLayout(GUI::cGUINavigationLayout* layout) override { mLayout = layout; }
  Jy::Matrix_float GetWorldMatrix() override { return mOwner->GetAreaWorldMatrix(); }
  Jy::Point2_float GetSize() override { return mOwner->GetAreaSize(); }
  void GetSubNodes(tLOMAutoNavList& list, bool all) override { mOwner->GetSubNodes(list, all); }
  void SetFocused(GUI::cGUINavigationNode* node) override { mOwner->SetFocused(node); }
  cLOMAutoNavInterfaceBase* GetFocused(const Jy::Point2_float& direction) override {
    return mOwner->GetFocused(direction);
  }

  GUI::cGUINavigationLayout* GetNavigationLayout() const { return mLayout; }

 private:
  T* mOwner;
  GUI::cGUINavigationLayout* mLayout = nullptr;
};

// A group no component backs: a screen gathers several widgets under one
// navigation node and an inner layout of their own. Nothing it points at is
// owned.
class cLOMArtificalAutoNavGroupNode : public cLOMAutoNavInterfaceGroupBase {
  RTI_DECLARE_CLASS(cLOMArtificalAutoNavGroupNode)

 public:
  void Setup(GUI::cGUINavigationLayout* innerLayout, GUI::cGUINavigationNode* node,
             Jy::Fp::Transformable_MaxRectangle* rectangle,
             const Jy::DynamicArray<cLOMAutoNavInterfaceBase*>& members);

  GUI::cGUINavigationNode* GetNavNode() override { return mNode; }
  void AddTo(tLOMAutoNavList& list) override {
    if (list.count < kMaxNavCandidates) list.add(this);
  }
  void SetNavigationLayout(GUI::cGUINavigationLayout* layout) override;
  void GetSubNodes(tLOMAutoNavList& list, bool all) override;
  void SetFocused(GUI::cGUINavigationNode* node) override;
  cLOMAutoNavInterfaceBase* GetFocused(const Jy::Point2_float& direction) override;
  Jy::Matrix_float GetWorldMatrix() override;
  Jy::Point2_float GetSize() override;

  GUI::cGUINavigationLayout* GetInnerLayout() const { return mInnerLayout; }

 private:
  GUI::cGUINavigationLayout* mInnerLayout = nullptr;
  GUI::cGUINavigationNode* mNode = nullptr;
  Jy::Fp::Transformable_MaxRectangle* mRectangle = nullptr;
  Jy::DynamicArray<cLOMAutoNavInterfaceBase*> mMembers;
};

// One directional move over a screen's navigable parts: each part adds its
// nodes; the one whose navigation node has the focus becomes the node to
// move from, every other that can take the focus a candidate.
class cLOMAutoNavMove {
 public:
  explicit cLOMAutoNavMove(GUI::cGUINavigationNode* focused) : mFocused(focused) {}

  // The nodes the interface stands for (AddTo); with `candidates` false
  // they can only be the node to move from.
  void Add(cLOMAutoNavInterfaceBase* nav, bool candidates = true);
  // One node, already known to be the current one or a candidate.
  void AddCurrent(cLOMAutoNavInterfaceBase* nav) { mCurrent = nav; }
  void AddCandidate(cLOMAutoNavInterfaceBase* nav) {
    if (mCandidates.count < kMaxNavCandidates) mCandidates.add(nav);
  }
  // The node to focus, or null (the focus stays).
  GUI::cGUINavigationNode* Navigate(const Jy::Point2_float& direction);

  GUI::cGUINavigationNode* GetFocused() const { return mFocused; }
  cLOMAutoNavInterfaceBase* GetCurrent() const { return mCurrent; }
  const tLOMAutoNavList& GetCandidates() const { return mCandidates; }

  // The component's navigation interface, or null.
  static cLOMAutoNavInterfaceBase* Of(GUI::cGUIComponent* component);

 private:
  GUI::cGUINavigationNode* mFocused;
  cLOMAutoNavInterfaceBase* mCurrent = nullptr;
  tLOMAutoNavList mCandidates;
};

// The screen's extent in GUI units for the moves made while one lives.
// The GUI's camera shows the same units at any display size, so a screen
// that knows its camera measures the screen through it; without one, the
// display counts as 100 pixels per unit. A move scores nodes ahead against
// wrapping to the far side by this extent: measured too small, a wrap would
// win over a near node ahead.
class cLOMAutoNavScreenExtent {
 public:
  // The view an orthographic camera shows; nothing for another camera or
  // one without a usable view.
  explicit cLOMAutoNavScreenExtent(const Jy::Fp::Camera* camera);
  // The view of the camera that shows a screen collection (none without a
  // collection or its scene).
  explicit cLOMAutoNavScreenExtent(const GUI::cGUIScreenCollection* screens);
  ~cLOMAutoNavScreenExtent();
  cLOMAutoNavScreenExtent(const cLOMAutoNavScreenExtent&) = delete;
  cLOMAutoNavScreenExtent& operator=(const cLOMAutoNavScreenExtent&) = delete;

  // Whether the camera gave an extent.
  bool IsSet() const { return mSet; }
  const Jy::Point2_float& GetExtent() const { return mExtent; }
  // The extent moves use now: the innermost live one, else the display's.
  static Jy::Point2_float Current();

 private:
  Jy::Point2_float mExtent;
  bool mSet = false;
  const cLOMAutoNavScreenExtent* mOuter = nullptr;
};
