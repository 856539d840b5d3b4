/*
 * Tests how cGUILayoutLinear measures and places its children, using cTestLayoutBox leaves. A leaf
 * wants a fixed width and height, shrinks or grows only as the measure spec allows, and records
 * its placement and how many times it was laid out. The fixture adds boxes to one shared layout,
 * keeping ownership in a vector of unique_ptr while the layout holds raw pointers. The leaf is
 * registered with RTI with Width, Height and Params properties so the config tests can build rows
 * of it from text through cConfigSerializer. Cases cover padding and fill-parent sizing, sharing
 * by weight, alignments including spread, refused settings, the cap on weighted children, odd
 * weights, and unresolved references.
 */
#include "gui/layout/GUILayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/ConfigSerializer.h"
#include "jy/core/Config.h"

using namespace GUI;

namespace {

// A leaf that wants a fixed size and records where it was put.
class cTestLayoutBox : public cGUILayoutObjectInterface {
  RTI_DECLARE_CLASS(cTestLayoutBox)

 public:
  cTestLayoutBox() = default;
  cTestLayoutBox(std::int32_t width, std::int32_t height) : mWidth(width), mHeight(height) {}
  // This box allocates its own cGUILayoutParam to carry the weight and owns it. The destructor and
  // SetParams delete it.
  cTestLayoutBox(std::int32_t width, std::int32_t height, float weight) : mWidth(width), mHeight(height) {
    mParams = new cGUILayoutParam;
    mParams->mWeight = weight;
  }
  ~cTestLayoutBox() override { delete mParams; }

  // Per axis, an exact spec replaces the wanted size and an at-most spec only caps it. For
  // example, a wanted 30 becomes 50 when exactly 50 is given, 20 when at most 20 is given, and
  // stays 30 when at most 50 is given. Any other mode keeps the wanted size.
  bool OnMeasure(const sGUILayoutMeasureParam& spec) override {
    for (std::int32_t axis = 0; axis < 2; ++axis) {
      const std::int32_t wanted = axis == 0 ? mWidth : mHeight;
      const sGUILayoutMeasureParam::sAxis& given = spec[axis];
      std::int32_t size = wanted;
      if (given.mode == sGUILayoutMeasureParam::kExactly) size = given.size;
      if (given.mode == sGUILayoutMeasureParam::kAtMost && given.size < wanted) size = given.size;
      mMeasuredSize[axis] = size;
    }
    return true;
  }
  // Records the placement and counts the call, so tests can check that a refused layout placed
  // nothing.
  bool OnLayout(const sGUILayoutRefPosition& position, const sGUILayoutSize& size) override {
    mPlaced = position;
    mPlacedSize = size;
    ++mLayouts;
    return true;
  }
  const cGUILayoutParam* GetParams() const override { return mParams; }
  // This is the RTI setter for the owned Params property. It frees any params the box already has
  // before taking the new pointer.
  void SetParams(cGUILayoutParam* params) {
    delete mParams;
    mParams = params;
  }
  cGUILayoutParam* GetOwnParams() const { return mParams; }

  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  cGUILayoutParam* mParams = nullptr;
  sGUILayoutRefPosition mPlaced;
  sGUILayoutSize mPlacedSize;
  int mLayouts = 0;
};

// InitClass registers the parent, the Width and Height properties (the names the config text
// uses), the owned Params object, and the layout interface that lets the serializer add the box as
// a child.
RTI_DEFINE_CLASS(cTestLayoutBox)
void cTestLayoutBox::InitClass(cClassRTIBase* rti, cTestLayoutBox*) {
  RTI_ADD_PARENT(rti, cGUILayoutObjectInterface);
  RTI_ADD_PROPERTY(rti, cTestLayoutBox, "Width", mWidth);
  RTI_ADD_PROPERTY(rti, cTestLayoutBox, "Height", mHeight);
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cTestLayoutBox, "Params", SetParams, GetOwnParams);
  RTI_ADD_INTERFACE(rti, cTestLayoutBox, cGUILayoutObjectInterface);
}

// Builds a measure spec from a mode and a size for each axis, x first.
sGUILayoutMeasureParam Spec(std::int32_t xMode, std::int32_t xSize, std::int32_t yMode, std::int32_t ySize) {
  sGUILayoutMeasureParam spec;
  spec.x.mode = xMode;
  spec.x.size = xSize;
  spec.y.mode = yMode;
  spec.y.size = ySize;
  return spec;
}

class GUILayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { cClassRTIRegistry::GetInstance()->Initialize(); }

  // A linear layout over boxes of the given main sizes (cross size 10).
  cTestLayoutBox& Add(std::int32_t width, std::int32_t height) {
    // unique_ptr keeps each box at the same address when the vector grows, so the pointer the
    // layout holds stays the same.
    boxes.push_back(std::make_unique<cTestLayoutBox>(width, height));
    layout.AddChild(boxes.back().get());
    return *boxes.back();
  }
  cTestLayoutBox& Add(std::int32_t width, std::int32_t height, float weight) {
    boxes.push_back(std::make_unique<cTestLayoutBox>(width, height, weight));
    layout.AddChild(boxes.back().get());
    return *boxes.back();
  }
  // Gives each box's placed x (axis 0) or y (axis 1), in the order the boxes were added.
  std::vector<std::int32_t> Positions(std::int32_t axis) const {
    std::vector<std::int32_t> out;
    for (const auto& box : boxes) out.push_back(axis == 0 ? box->mPlaced.x : box->mPlaced.y);
    return out;
  }

  cGUILayoutLinear layout;
  std::vector<std::unique_ptr<cTestLayoutBox>> boxes;
};

// Content needs 10 + 20 + 30 plus two gaps of 5, which is 70, and the width is the widest child,
// 30. With mode 0 and fill parent, the height grows to the given size but never below the content:
// 100 gives 100, 50 gives 70. Mode 2 (at most 100) reaches 100 only with fill parent, and mode 1
// (exactly 100) gives 100 either way.
TEST_F(GUILayoutTest, AColumnMeasuresItsChildrenAndPadding) {
  layout.mOrientation = 1;
  layout.mPadding = 5;
  Add(10, 10);
  Add(30, 20);
  Add(20, 30);
  struct Case {
    std::int32_t mode;
    std::int32_t size;
    bool fillParent;
    std::int32_t height;
  };
  const Case cases[] = {
      {0, 0, true, 70},    {0, 100, true, 100}, {0, 100, false, 70},  {0, 50, true, 70},
      {2, 100, true, 100}, {2, 100, false, 70}, {1, 100, false, 100},
  };
  for (const Case& c : cases) {
    layout.mFillParent = c.fillParent;
    ASSERT_TRUE(layout.OnMeasure(Spec(0, 0, c.mode, c.size)));
    EXPECT_EQ(layout.GetMeasuredSize().height, c.height) << c.mode << " " << c.size << " " << c.fillParent;
    EXPECT_EQ(layout.GetMeasuredSize().width, 30);
  }
}

TEST_F(GUILayoutTest, ContentThatDoesNotFitIsSharedByWeight) {
  struct Case {
    const char* name;
    float weights[3];
    std::int32_t mode;
    std::int32_t size;
    std::int32_t heights[3];
  };
  // 10 + 20 + 30 with two gaps of 5 needs 70.
  const Case cases[] = {
      // 50 in thirds of 16: the first needs 10 and leaves 40 to two halves.
      {"exactly 60, equal weights", {1, 1, 1}, 1, 60, {10, 20, 20}},
      {"at most 60, equal weights", {1, 1, 1}, 2, 60, {10, 20, 20}},
      // 12, 12, 25; then 40 over a weight of 3: 13 and 26.
      {"exactly 60, the last weighs double", {1, 1, 2}, 1, 60, {10, 13, 26}},
      {"exactly 70 is still shared", {1, 1, 1}, 1, 70, {10, 20, 30}},
      {"exactly 10: nothing left for anyone", {1, 1, 1}, 1, 10, {0, 0, 0}},
  };
  // Each case builds a fresh column so no children carry over from earlier cases. In every case
  // the column's own measured height equals the given size.
  for (const Case& c : cases) {
    cGUILayoutLinear column;
    column.mPadding = 5;
    cTestLayoutBox a(10, 10, c.weights[0]), b(10, 20, c.weights[1]), d(10, 30, c.weights[2]);
    for (cTestLayoutBox* box : {&a, &b, &d}) column.AddChild(box);
    ASSERT_TRUE(column.OnMeasure(Spec(0, 0, c.mode, c.size))) << c.name;
    EXPECT_EQ(column.GetMeasuredSize().height, c.size) << c.name;
    EXPECT_EQ(a.GetMeasuredSize().height, c.heights[0]) << c.name;
    EXPECT_EQ(b.GetMeasuredSize().height, c.heights[1]) << c.name;
    EXPECT_EQ(d.GetMeasuredSize().height, c.heights[2]) << c.name;
  }
}

// Alignment 0 is start, 1 centre, 2 spread and 3 end; the cross axis centres (30 - 10) / 2 = 10.
// Spread ignores padding: with two children 10 wide, the second ends flush at 1100.
TEST_F(GUILayoutTest, PlacingFollowsTheAlignments) {
  struct Case {
    const char* name;
    signed char hAlign;
    signed char vAlign;
    std::int32_t padding;
    std::vector<std::int32_t> widths;
    std::vector<std::int32_t> x;
    std::vector<std::int32_t> y;
  };
  // A row in a box 100 wide and 30 high at (1000, 2000); children 10 high.
  const Case cases[] = {
      {"start", 0, 0, 5, {10, 20}, {1000, 1015}, {2000, 2000}},
      {"centre of 35 starts at 32", 1, 1, 5, {10, 20}, {1032, 1047}, {2010, 2010}},
      {"end", 3, 3, 5, {10, 20}, {1065, 1080}, {2020, 2020}},
      {"spread two", 2, 0, 5, {10, 10}, {1000, 1090}, {2000, 2000}},
      {"spread three", 2, 0, 0, {10, 10, 10}, {1000, 1045, 1090}, {2000, 2000, 2000}},
      // 59 free: 19, then 20 and 20 (what the divisions leave goes to the later gaps).
      {"spread four", 2, 0, 0, {10, 10, 10, 11}, {1000, 1029, 1059, 1089}, {2000, 2000, 2000, 2000}},
      {"one spread child sits at the end", 2, 0, 0, {10}, {1090}, {2000}},
  };
  for (const Case& c : cases) {
    // The fixture layout is reused, so its children are replaced for each case; orientation 0
    // makes it a row.
    boxes.clear();
    layout.RemoveAllChildren();
    layout.mOrientation = 0;
    layout.mHAlign = c.hAlign;
    layout.mVAlign = c.vAlign;
    layout.mPadding = static_cast<signed char>(c.padding);
    for (std::int32_t width : c.widths) Add(width, 10);
    ASSERT_TRUE(layout.OnMeasure(Spec(0, 0, 0, 0))) << c.name;
    sGUILayoutRefPosition at;
    at.x = 1000;
    at.y = 2000;
    ASSERT_TRUE(layout.OnLayout(at, sGUILayoutSize{100, 30})) << c.name;
    EXPECT_EQ(Positions(0), c.x) << c.name;
    EXPECT_EQ(Positions(1), c.y) << c.name;
    // Every child is placed at the width it measured, whatever the alignment.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i]->mPlacedSize.width, c.widths[i]) << c.name;
    }
  }
}

// Spread over an empty row still reports success.
TEST_F(GUILayoutTest, SpreadWithoutChildrenPlacesNothing) {
  layout.mHAlign = cGUILayoutLinear::kAlignSpread;
  layout.mOrientation = 0;
  ASSERT_TRUE(layout.OnMeasure(Spec(0, 0, 0, 0)));
  EXPECT_TRUE(layout.OnLayout(sGUILayoutRefPosition(), sGUILayoutSize{100, 30}));
}

// Each case is refused: an orientation outside 0..1, a row alignment of 4, spread on the cross
// axis, a cross alignment of -1, or measure mode 3. The measured width stays 0 and the box is
// never laid out.
TEST_F(GUILayoutTest, LayoutsItCannotDoAreRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    signed char orientation, hAlign, vAlign;
    std::int32_t measureMode;
  };
  const Case cases[] = {
      {"orientation 2", 2, 1, 1, 0},          {"orientation -1", -1, 1, 1, 0},
      {"row alignment 4", 0, 4, 1, 0},        {"spread across a row", 0, 1, 2, 0},
      {"spread across a column", 1, 2, 1, 0}, {"cross alignment -1", 1, 1, -1, 0},
      {"measure mode 3", 1, 1, 1, 3},
  };
  for (const Case& c : cases) {
    boxes.clear();
    layout.RemoveAllChildren();
    cTestLayoutBox& box = Add(10, 10);
    layout.mOrientation = c.orientation;
    layout.mHAlign = c.hAlign;
    layout.mVAlign = c.vAlign;
    EXPECT_FALSE(layout.OnMeasure(Spec(c.measureMode, 50, c.measureMode, 50))) << c.name;
    EXPECT_EQ(layout.GetMeasuredSize().width, 0) << c.name;
    if (c.measureMode == 0) {
      EXPECT_FALSE(layout.OnLayout(sGUILayoutRefPosition(), sGUILayoutSize{50, 50})) << c.name;
    }
    EXPECT_EQ(box.mLayouts, 0) << c.name;
  }
}

TEST_F(GUILayoutTest, WeightedMeasuringNeedsParamsAndAtMost128Children) {
  layout.mPadding = 0;
  // Each child wants 2 but exactly 128 is given, so the space is shared among the 128 weighted
  // children.
  for (int i = 0; i < cGUILayoutLinear::kMaxWeightedChildren; ++i) Add(1, 2, 1.0f);
  EXPECT_TRUE(layout.OnMeasure(Spec(0, 0, 1, 128)));
  EXPECT_EQ(layout.GetMeasuredSize().height, 128);
  // One more child than shares can be kept for: refused, never overrun.
  Add(1, 2, 1.0f);
  // The 129th weighted child makes measuring fail, and the measured height keeps the 128 from the
  // previous call.
  EXPECT_FALSE(layout.OnMeasure(Spec(0, 0, 1, 129)));
  EXPECT_EQ(layout.GetMeasuredSize().height, 128);
  // Without a weight a child cannot take a share; it fits without one.
  boxes.clear();
  layout.RemoveAllChildren();
  Add(1, 20, 1.0f);
  Add(1, 20);
  // The two children want 40, but only the weighted one can give up space, so exactly 30 is
  // refused while 50 fits both.
  EXPECT_FALSE(layout.OnMeasure(Spec(0, 0, 1, 30)));
  EXPECT_TRUE(layout.OnMeasure(Spec(0, 0, 1, 50)));
}

TEST_F(GUILayoutTest, WeightsFromConfigurationNeverBreakTheArithmetic) {
  // Weights of zero, negative, huge and NaN each still measure successfully and give the exact
  // total of 30.
  for (float weight : {0.0f, -1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()}) {
    boxes.clear();
    layout.RemoveAllChildren();
    Add(1, 20, weight);
    Add(1, 20, 1.0f);
    EXPECT_TRUE(layout.OnMeasure(Spec(0, 0, 1, 30))) << weight;
    EXPECT_EQ(layout.GetMeasuredSize().height, 30) << weight;
  }
}

// Children from a file: inline and by reference, in file order; a reference
// that never resolves leaves a null child, and the layout is refused.
class GUILayoutConfigTest : public GUILayoutTest {
 protected:
  void Build(const char* text) {
    Jy::TextFileMessages messages;
    // ASSERT_TRUE in a void helper returns only from Build, which skips Create; the failure
    // message shows the loader's messages.
    ASSERT_TRUE(config.load(Jy::ConstString(text), messages)) << messages.messages.data;
    serializer.Create(config);
  }
  // A container owns no children: the test deletes every object it built.
  ~GUILayoutConfigTest() override {
    // Inline children are named by path, such as "Row:Objects:1", so they must be listed with Own
    // as well as the named objects.
    for (cObjectPtr object : owned) object.Delete();
  }
  void Own(const char* path) { owned.push_back(serializer.GetObject(path)); }

  Jy::Config config;
  cConfigSerializer serializer;
  std::vector<cObjectPtr> owned;
};

// Objects lists a reference to "Later" (defined further down, yet resolved), an inline box, and a
// reference to "Other". Children keep this file order.
TEST_F(GUILayoutConfigTest, ChildrenComeInlineOrByReference) {
  Build(
      "Row = {\n"
      "  Class = cGUILayoutLinear\n"
      "  Orientation = 0\n"
      "  Padding = 4\n"
      "  HAlign = 0\n"
      "  FillParent = 0\n"
      "  Params = { Class = cGUILayoutParam  Weight = 2.5 }\n"
      "  Objects = [ \"Later\" { Class = cTestLayoutBox  Width = 20  Height = 7 } \"Other\" ]\n"
      "}\n"
      "Later = { Class = cTestLayoutBox  Width = 10  Height = 5 }\n"
      "Other = { Class = cTestLayoutBox  Width = 30  Height = 9 }\n");
  Own("Row");
  Own("Row:Objects:1");
  Own("Later");
  Own("Other");
  auto* row = static_cast<cGUILayoutLinear*>(serializer.GetObject("Row").mObject);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->mOrientation, 0);
  EXPECT_EQ(row->mPadding, 4);
  EXPECT_FALSE(row->mFillParent);
  ASSERT_NE(row->GetParams(), nullptr);
  EXPECT_EQ(row->GetParams()->mWeight, 2.5f);
  ASSERT_EQ(row->GetChildCount(), 3);
  const char* expected[] = {"Later", "Row:Objects:1", "Other"};
  for (std::int32_t i = 0; i < 3; ++i) {
    // The cast goes through cTestLayoutBox to the interface, so the pointer compared is the
    // interface subobject that GetChild returns.
    EXPECT_EQ(static_cast<cGUILayoutObjectInterface*>(
                  static_cast<cTestLayoutBox*>(serializer.GetObject(expected[i]).mObject)),
              row->GetChild(i))
        << expected[i];
  }
  ASSERT_TRUE(row->OnMeasure(Spec(0, 200, 0, 0)));
  // Width is 10 + 20 + 30 plus two gaps of 4, which is 68, and height is the tallest child, 9.
  EXPECT_EQ(row->GetMeasuredSize().width, 68);
  EXPECT_EQ(row->GetMeasuredSize().height, 9);
  ASSERT_TRUE(row->OnLayout(sGUILayoutRefPosition(), row->GetMeasuredSize()));
  // Other starts after 10 + 4 + 20 + 4 = 38.
  EXPECT_EQ(static_cast<cTestLayoutBox*>(serializer.GetObject("Other").mObject)->mPlaced.x, 38);
}

TEST_F(GUILayoutConfigTest, AnUnresolvedChildLeavesTheLayoutRefused) {
  Build(
      "Column = {\n"
      "  Class = cGUILayoutLinear\n"
      "  Objects = [ \"Nowhere\" { Class = cTestLayoutBox  Width = 20  Height = 7 } ]\n"
      "}\n");
  Own("Column");
  Own("Column:Objects:1");
  auto* column = static_cast<cGUILayoutLinear*>(serializer.GetObject("Column").mObject);
  ASSERT_NE(column, nullptr);
  // The unresolved "Nowhere" still takes a slot, so the count is 2 and slot 0 is null.
  ASSERT_EQ(column->GetChildCount(), 2);
  EXPECT_EQ(column->GetChild(0), nullptr);
  EXPECT_FALSE(column->OnMeasure(Spec(0, 0, 0, 0)));
  EXPECT_FALSE(column->OnLayout(sGUILayoutRefPosition(), sGUILayoutSize{10, 10}));
  // The inline box is never laid out because the column refuses.
  EXPECT_EQ(static_cast<cTestLayoutBox*>(serializer.GetObject("Column:Objects:1").mObject)->mLayouts, 0);
}

}  // namespace
