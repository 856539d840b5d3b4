#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/base/Fatal.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"

class cLOMAutoNavInterfaceBase;

// The candidates of one directional move; it never holds more than
// kMaxNavCandidates entries.
using tLOMAutoNavList = Jy::DynamicArray<cLOMAutoNavInterfaceBase*>;
inline constexpr std::int32_t kMaxNavCandidates = 256;

// A component's place in directional focus navigation: where it lies on
// the screen and how big it is, so a move can pick the nearest neighbour in
// a direction without links drawn by hand.
class cLOMAutoNavInterfaceBase {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cLOMAutoNavInterfaceBase)

 public:
  cLOMAutoNavInterfaceBase() = default;
  virtual ~cLOMAutoNavInterfaceBase() = default;
  cLOMAutoNavInterfaceBase(const cLOMAutoNavInterfaceBase&) = delete;
  cLOMAutoNavInterfaceBase& operator=(const cLOMAutoNavInterfaceBase&) = delete;

  virtual GUI::cGUINavigationNode* GetNavNode() = 0;
  // Appends itself (a group: its members) while the list has room.
  virtual void AddTo(tLOMAutoNavList& list) = 0;
  virtual void SetNavigationLayout(GUI::cGUINavigationLayout* layout) = 0;
  // The candidate nearest this one in the direction (x right, y up),
  // among those whose centre lies ahead of this one's; null when none does.
  virtual GUI::cGUINavigationNode* DoNavigation(const tLOMAutoNavList& candidates,
                                                const Jy::Point2_float& direction);
  virtual GUI::cGUINavigationNode* DoNavigation(const tLOMAutoNavList& candidates,
                                                const Jy::Point2_float& direction,
                                                const Jy::Point3_float& from);
  virtual bool IsGroup() const { return false; }
  virtual void GetSubNodes(tLOMAutoNavList& list) { (void)list; }
  virtual void SetFocused(GUI::cGUINavigationNode* node) { (void)node; }
  virtual Jy::Matrix_float GetWorldMatrix() = 0;
  // Width and height in scene units.
  virtual Jy::Point2_float GetSize() = 0;

  // The centre: the world matrix's translation.
  Jy::Point3_float GetCentre() {
    const Jy::Matrix_float m = GetWorldMatrix();
    return Jy::Point3_float(m.m[12], m.m[13], m.m[14]);
  }
};

// The interface of one component C, which supplies GetNavNode() (its focus
// node) and GetAreaWorldMatrix() / GetAreaSize() (its "Area" node).
template <class C>
class tLOMAutoNavInterface : public cLOMAutoNavInterfaceBase {
 public:
  explicit tLOMAutoNavInterface(C* owner) : mOwner(owner) {}

  GUI::cGUINavigationNode* GetNavNode() override { return &mOwner->GetNavNode(); }
  void AddTo(tLOMAutoNavList& list) override {
    if (list.count < kMaxNavCandidates) list.add(this);
  }
  void SetNavigationLayout(GUI::cGUINavigationLayout* layout) override { mLayout = layout; }
  void GetSubNodes(tLOMAutoNavList&) override { JY_FATAL("a single navigation node has no sub-nodes"); }
  void SetFocused(GUI::cGUINavigationNode*) override {
    JY_FATAL("a single navigation node focuses no sub-node");
  }
  Jy::Matrix_float GetWorldMatrix() override { return mOwner->GetAreaWorldMatrix(); }
  Jy::Point2_float GetSize() override { return mOwner->GetAreaSize(); }

  GUI::cGUINavigationLayout* GetNavigationLayout() const { return mLayout; }

 private:
  C* mOwner;
  GUI::cGUINavigationLayout* mLayout = nullptr;
};
