// Directional focus moves between boxes on a 10.24 x 7.68 unit screen:
// the row with and without wrap, the screen measured through the camera, the in-line preference, the tie rule, the
// own-box rule, entering and leaving a group, and the abstract base.
#include "menu/LOMAutoNavInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/GUI.h"
#include "jy/scene/Camera.h"
#include "jy/scene/GuideShapes.h"
#include "shell/DisplayManager.h"
#include "tests/support/FatalCatcher.h"

namespace {

class TestNavNode : public GUI::cGUINavigationNode {
 public:
  bool IsNavigationActive() const override { return true; }
  bool IsFocused() const override { return mFocused; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  void OnFocused() override { mFocused = true; }
  void OnFocusLost() override { mFocused = false; }

 private:
  bool mFocused = false;
};

// A box at (x, y) of the given size, scaled by the matrix's diagonal.
class Box : public cLOMAutoNavInterfaceBase {
 public:
  Box(float x, float y, float w, float h, float scale = 1.0f) : mSize(w, h) {
    mMatrix.m[0] = scale;
    mMatrix.m[5] = scale;
    mMatrix.m[12] = x;
    mMatrix.m[13] = y;
  }
  GUI::cGUINavigationNode* GetNavNode() override { return &mNode; }
  void AddTo(tLOMAutoNavList& list) override {
    if (list.count < kMaxNavCandidates) list.add(this);
  }
  void SetNavigationLayout(GUI::cGUINavigationLayout* layout) override { layout->Join(&mNode); }
  Jy::Matrix_float GetWorldMatrix() override { return mMatrix; }
  Jy::Point2_float GetSize() override { return mSize; }

  TestNavNode mNode;

 private:
  Jy::Matrix_float mMatrix = Jy::Matrix_float::identity;
  Jy::Point2_float mSize;
};

const Jy::Point2_float kRight(1.0f, 0.0f), kLeft(-1.0f, 0.0f), kUp(0.0f, 1.0f), kDown(0.0f, -1.0f);

class AutoNavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GUI::gGUI.GetParamHolder(), nullptr);
    mWidth = displayManager.mWidth;
    mHeight = displayManager.mHeight;
    displayManager.mWidth = 1024;
    displayManager.mHeight = 768;
  }
  void TearDown() override {
    displayManager.mWidth = mWidth;
    displayManager.mHeight = mHeight;
  }

  Box& add(float x, float y, float w = 1.0f, float h = 0.5f) {
    mBoxes.push_back(std::make_unique<Box>(x, y, w, h));
    return *mBoxes.back();
  }
  // Every box but the one moving.
  tLOMAutoNavList others(const cLOMAutoNavInterfaceBase& from) {
    tLOMAutoNavList list;
    for (auto& box : mBoxes)
      if (box.get() != &from) box->AddTo(list);
    return list;
  }

  std::vector<std::unique_ptr<Box>> mBoxes;

 private:
  std::int32_t mWidth = 0, mHeight = 0;
};

TEST_F(AutoNavTest, ARowPicksTheNearestAheadAndWrapsToTheFarthestBehind) {
  Box& left = add(-3.0f, 0.0f);
  Box& middle = add(0.0f, 0.0f);
  Box& right = add(3.0f, 0.0f);
  EXPECT_EQ(left.DoNavigation(others(left), kRight), &middle.mNode);
  EXPECT_EQ(right.DoNavigation(others(right), kLeft), &middle.mNode);
  // Left from the left end wraps to the far right one, not the middle.
  EXPECT_EQ(left.DoNavigation(others(left), kLeft), &right.mNode);
  EXPECT_EQ(middle.DoNavigation(others(middle), kUp), nullptr);

  left.mNoHorizontalWrap = true;
  EXPECT_EQ(left.DoNavigation(others(left), kLeft), nullptr);
  EXPECT_EQ(left.DoNavigation(others(left), kRight), &middle.mNode);
  // The vertical flag does not stop horizontal wraps.
  right.mNoVerticalWrap = true;
  EXPECT_EQ(right.DoNavigation(others(right), kRight), &left.mNode);
}

TEST_F(AutoNavTest, TheCamerasViewMeasuresTheScreenSoANearNodeAheadBeatsAWrap) {
  // A small display counted as 100 pixels a unit is narrower than the row
  // the camera shows on it: the wrap to the far end outscores the near node
  // ahead.
  displayManager.mWidth = 180;
  displayManager.mHeight = 320;
  Box& first = add(-2.0f, 0.0f, 0.5f, 0.5f);
  Box& second = add(-1.0f, 0.0f, 0.5f, 0.5f);
  add(0.0f, 0.0f, 0.5f, 0.5f);
  add(1.0f, 0.0f, 0.5f, 0.5f);
  Box& last = add(2.0f, 0.0f, 0.5f, 0.5f);
  EXPECT_EQ(second.DoNavigation(others(second), kLeft), &last.mNode);

  Jy::Fp::OrthoCamera camera;
  camera.orthoFrustum.set(-2.25f, 2.25f, -4.0f, 4.0f, 1.0f, 100.0f);
  {
    const cLOMAutoNavScreenExtent extent(&camera);
    ASSERT_TRUE(extent.IsSet());
    EXPECT_NEAR(extent.GetExtent().x, 4.5f, 1e-4f);
    EXPECT_NEAR(extent.GetExtent().y, 8.0f, 1e-4f);
    EXPECT_EQ(second.DoNavigation(others(second), kLeft), &first.mNode);
    // From the end of the row the move still wraps to the far end.
    EXPECT_EQ(first.DoNavigation(others(first), kLeft), &last.mNode);
  }
  // The extent lasts as long as its scope.
  EXPECT_EQ(second.DoNavigation(others(second), kLeft), &last.mNode);

  // No camera, or one with no single view in the GUI's plane: no extent.
  const cLOMAutoNavScreenExtent none(static_cast<const Jy::Fp::Camera*>(nullptr));
  EXPECT_FALSE(none.IsSet());
  const cLOMAutoNavScreenExtent noScreens(static_cast<const GUI::cGUIScreenCollection*>(nullptr));
  EXPECT_FALSE(noScreens.IsSet());
  Jy::Fp::PerspectiveCamera perspective;
  const cLOMAutoNavScreenExtent deep(&perspective);
  EXPECT_FALSE(deep.IsSet());
  EXPECT_EQ(second.DoNavigation(others(second), kLeft), &last.mNode);
}

struct OffLineCase {
  float inLineX, inLineY;  // NaN: no in-line candidate
  float offX, offY;
  bool expectOff;
};

TEST_F(AutoNavTest, ACandidateOffTheLineIsChosenOnlyWithoutAnInLineOne) {
  // Own box: width 1, height 0.5 at the origin; hy = 0.5 / 2.1. A candidate
  // of the same size is in line while the free space across is <= 0.05.
  const float half = 0.5f / 2.1f;
  const OffLineCase cases[] = {
      // Nearer but 0.1 off the line loses to a farther one in line.
      {4.0f, 0.0f, 2.0f, 2 * half + 0.1f, false},
      // Only 0.04 off: in line as well, and the nearer wins.
      {4.0f, 0.0f, 2.0f, 2 * half + 0.04f, true},
      // No in-line candidate at all: the one off the line is taken.
      {NAN, NAN, 2.0f, 2 * half + 0.5f, true},
  };
  for (const OffLineCase& c : cases) {
    mBoxes.clear();
    Box& from = add(0.0f, 0.0f);
    Box* inLine = std::isnan(c.inLineX) ? nullptr : &add(c.inLineX, c.inLineY);
    Box& off = add(c.offX, c.offY);
    GUI::cGUINavigationNode* got = from.DoNavigation(others(from), kRight);
    EXPECT_EQ(got, c.expectOff ? &off.mNode : &inLine->mNode) << c.offY;
  }
}

TEST_F(AutoNavTest, WithinATieTheNearerAcrossWinsOtherwiseTheScore) {
  // Both in line (tall boxes), the upper one 0.05 units nearer: a tie,
  // which the one closer across (the lower) wins whichever comes first.
  for (const bool upperFirst : {true, false}) {
    mBoxes.clear();
    Box& from = add(0.0f, 0.0f, 1.0f, 2.0f);
    Box* upper = nullptr;
    Box* lower = nullptr;
    if (upperFirst) upper = &add(2.95f, 0.5f, 1.0f, 2.0f);
    lower = &add(3.0f, 0.2f, 1.0f, 2.0f);
    if (!upperFirst) upper = &add(2.95f, 0.5f, 1.0f, 2.0f);
    EXPECT_EQ(from.DoNavigation(others(from), kRight), &lower->mNode) << upperFirst;
    // Alone, the upper one is taken.
    EXPECT_EQ(lower->DoNavigation(others(*lower), kLeft), &from.mNode);
    EXPECT_NE(upper, nullptr);
  }
  // 0.5 nearer: no tie, the score wins even farther across.
  mBoxes.clear();
  Box& from = add(0.0f, 0.0f, 1.0f, 2.0f);
  Box& nearer = add(2.5f, 0.5f, 1.0f, 2.0f);
  add(3.0f, 0.2f, 1.0f, 2.0f);
  EXPECT_EQ(from.DoNavigation(others(from), kRight), &nearer.mNode);
}

TEST_F(AutoNavTest, ACentreInsideTheOwnBoxAlongTheMoveIsNeverChosen) {
  // Own half width 4 / 2.1 = 1.9: the box at 1.5 lies inside it.
  Box& wide = add(0.0f, 0.0f, 4.0f, 0.5f);
  add(1.5f, 0.0f);
  EXPECT_EQ(wide.DoNavigation(others(wide), kRight), nullptr);
  Box& beyond = add(2.5f, 0.0f);
  EXPECT_EQ(wide.DoNavigation(others(wide), kRight), &beyond.mNode);
  // The scale of the world matrix widens the box too.
  mBoxes.clear();
  mBoxes.push_back(std::make_unique<Box>(0.0f, 0.0f, 1.0f, 0.5f, 4.0f));
  Box& scaled = *mBoxes.back();
  add(1.5f, 0.0f);
  EXPECT_EQ(scaled.DoNavigation(others(scaled), kRight), nullptr);
}

// A grid of members behind one node: a 2 x 2 block of boxes, the group's
// area the rectangle around them.
class GroupFixture : public AutoNavTest {
 protected:
  void SetUp() override {
    AutoNavTest::SetUp();
    for (const float y : {1.0f, 0.0f})
      for (const float x : {-0.75f, 0.75f}) mMembers.push_back(std::make_unique<Box>(x, y, 1.0f, 0.5f));
    Jy::DynamicArray<cLOMAutoNavInterfaceBase*> members;
    for (auto& m : mMembers) members.add(m.get());
    mRectangle.width = 3.0f;
    mRectangle.length = 2.0f;
    mGroup.Setup(&mInner, &mGroupNode, &mRectangle, members);
    mGroup.SetNavigationLayout(&mOuter);
  }
  Box& member(int row, int column) { return *mMembers[static_cast<std::size_t>(row * 2 + column)]; }
  tLOMAutoNavList outer(const cLOMAutoNavInterfaceBase& from) {
    tLOMAutoNavList list = others(from);
    if (&from != &mGroup) mGroup.AddTo(list);
    return list;
  }

  std::vector<std::unique_ptr<Box>> mMembers;
  Jy::Fp::Transformable_MaxRectangle mRectangle;
  GUI::cGUINavigationLayout mInner, mOuter;
  TestNavNode mGroupNode;
  cLOMArtificalAutoNavGroupNode mGroup;
};

TEST_F(GroupFixture, EnteringAGroupFocusesTheNearestMemberAndItsBottomRowLeavesIt) {
  // The group's centre sits at the origin (the rectangle), the members
  // around it; a button above the right column and one below the block.
  mRectangle.worldMatrix();
  Box& above = add(0.75f, 3.0f);
  Box& below = add(0.0f, -3.0f);
  EXPECT_EQ(mGroupNode.GetLayout(), &mOuter);
  EXPECT_EQ(member(0, 0).mNode.GetLayout(), &mInner);

  // Down from the button: the group gets the screen's focus, its inner
  // focus the icon right below the button.
  EXPECT_EQ(above.DoNavigation(outer(above), kDown), &mGroupNode);
  EXPECT_EQ(mInner.GetFocused(), &member(0, 1).mNode);
  EXPECT_EQ(mGroup.GetFocused(kDown), &member(0, 1));

  // Down inside: the screen's focus stays on the group.
  EXPECT_EQ(mGroup.DoNavigation(outer(mGroup), kDown), &mGroupNode);
  EXPECT_EQ(mInner.GetFocused(), &member(1, 1).mNode);
  // Left inside the bottom row.
  EXPECT_EQ(mGroup.DoNavigation(outer(mGroup), kLeft), &mGroupNode);
  EXPECT_EQ(mInner.GetFocused(), &member(1, 0).mNode);

  // Down from the bottom row leaves the group for the button below.
  EXPECT_EQ(mGroup.DoNavigation(outer(mGroup), kDown), &below.mNode);
  EXPECT_EQ(mInner.GetFocused(), &member(1, 0).mNode);

  // Members skip the focused one unless all are asked for.
  tLOMAutoNavList sub;
  mGroup.GetSubNodes(sub, false);
  EXPECT_EQ(sub.count, 3);
  sub.removeAll();
  mGroup.GetSubNodes(sub, true);
  EXPECT_EQ(sub.count, 4);
}

TEST_F(GroupFixture, WithoutAnInnerFocusTheGroupMovesAsOneBoxAndSetupReplacesTheNode) {
  Box& right = add(4.0f, 0.0f);
  EXPECT_EQ(mGroup.GetFocused(kRight), nullptr);
  EXPECT_EQ(mGroup.DoNavigation(outer(mGroup), kRight), &right.mNode);
  // With no-wrap inside, the top row's right member does not wrap to its
  // left one; the move goes out instead.
  mGroup.mNoHorizontalWrapInGroup = true;
  mInner.SetFocused(&member(1, 1).mNode);
  mBoxes.clear();
  EXPECT_EQ(mGroup.DoNavigation(outer(mGroup), kRight), nullptr);
  EXPECT_EQ(mInner.GetFocused(), &member(1, 1).mNode) << "no move inside and nowhere outside";
  // Without the flag the move wraps inside the row.
  mGroup.mNoHorizontalWrapInGroup = false;
  EXPECT_EQ(mGroup.DoNavigation(outer(mGroup), kRight), &mGroupNode);
  EXPECT_EQ(mInner.GetFocused(), &member(1, 0).mNode);

  TestNavNode other;
  Jy::DynamicArray<cLOMAutoNavInterfaceBase*> none;
  mGroup.Setup(&mInner, &other, &mRectangle, none);
  EXPECT_EQ(mGroupNode.GetLayout(), nullptr);
  tLOMAutoNavList sub;
  mGroup.GetSubNodes(sub, true);
  EXPECT_EQ(sub.count, 0);
}

TEST_F(GroupFixture, AFullOuterListDropsTheLastCandidateForTheInnerWinner) {
  // From the top-left member moving right: the inner winner lies 1.5
  // ahead, the last outer candidate only 1.25, the others far away.
  mInner.SetFocused(&member(0, 0).mNode);
  tLOMAutoNavList list;
  for (int i = 0; i < kMaxNavCandidates - 1; ++i)
    add(6.0f + 0.001f * static_cast<float>(i), 1.0f).AddTo(list);
  Box& nearest = add(0.5f, 1.0f);
  nearest.AddTo(list);
  ASSERT_EQ(list.count, kMaxNavCandidates);
  add(9.0f, 1.0f).AddTo(list);
  EXPECT_EQ(list.count, kMaxNavCandidates) << "a full list takes no more";
  // With the inner winner in front the last outer one has no room.
  EXPECT_EQ(mGroup.DoNavigation(list, kRight), &mGroupNode);
  EXPECT_EQ(mInner.GetFocused(), &member(0, 1).mNode);
  // One short of full, it fits and wins.
  mInner.SetFocused(&member(0, 0).mNode);
  list.removeArrayAt(0, 1);
  EXPECT_EQ(mGroup.DoNavigation(list, kRight), &nearest.mNode);
  EXPECT_EQ(mInner.GetFocused(), &member(0, 0).mNode);
}

TEST(AutoNavBase, TheBareInterfaceStopsOnEveryAbstractOperation) {
  cObjectPtr bare = cLOMAutoNavInterfaceBase::s_ClassRTI.CreateObject();
  ASSERT_NE(bare.mObject, nullptr);
  auto* base = static_cast<cLOMAutoNavInterfaceBase*>(bare.mObject);
  tLOMAutoNavList list;
  EXPECT_FALSE(base->IsGroup());
  EXPECT_FATAL(base->GetNavNode());
  EXPECT_FATAL(base->AddTo(list));
  EXPECT_FATAL(base->SetNavigationLayout(nullptr));
  EXPECT_FATAL(base->GetSubNodes(list, true));
  EXPECT_FATAL(base->SetFocused(nullptr));
  EXPECT_FATAL(base->GetWorldMatrix());
  EXPECT_FATAL(base->GetSize());
  cLOMAutoNavInterfaceBase::s_ClassRTI.DestroyObject(bare);
  cLOMAutoNavInterfaceGroupBase group;
  EXPECT_TRUE(group.IsGroup());
  EXPECT_FATAL(group.GetFocused(kUp));
}

}  // namespace
