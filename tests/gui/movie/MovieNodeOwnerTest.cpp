// The movie node owner over the widget kit: binding and lookups, typed
// access that refuses other kinds, visibility, render priorities, clip
// borders, segment hits and text colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/GUILog.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GuideShapes.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/LogCapture.h"

namespace {

using MovieTest::MovieFixture;
using MovieTest::must;

// The kit the tests load. A panel model carries a space owner with priority 3, a clip area, a data
// node with a Tooltip key, a button model placed at Dummy01 with a material face (priority 2), an
// area and a clip, and an icon model at Dummy02 whose group holds a plane (priority 4). The
// priorities, the clip's corners and the Tooltip key are what the tests below check.
const char* kKit = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Owner = { Class = cGUIJYSpaceOwnerNode  SpaceName = quad  RenderPriority = 3 }
  Clip = { Class = cGUIJYClipAreaNode  Rectangle = Area }
  Data = { Class = cGUIJYDataNode  Tooltip = tip_key }
  Button = {
    Class = cGUIJYModelNode
    File = gui_button.jym
    PosDummy = Dummy01
    Face = { Class = cGUIJYMaterialNode  Material = button  RenderPriority = 2 }
    Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
    Anim = { Class = cGUIJYAnimNode  File = gui_button.jya }
  }
  Icon = {
    Class = cGUIJYModelNode
    File = gui_icon.jym
    PosDummy = Dummy02
    Group = { Class = cGUIJYGroupNode  Picture = { Class = cGUIJYPlaneNode  Plane = icon  RenderPriority = 4 } }
  }
}
)";

// Binds owners to paths in the movie that load() made last and reads material parameters as
// floats.
class MovieNodeOwnerTest : public MovieFixture {
 protected:
  // The owner keeps a reference to the movie it is set on. The referenceCount check in the first
  // test shows Invalidate giving that reference back.
  cGUIJYMovieNodeOwner bind(const char* path) {
    cGUIJYMovieNodeOwner owner;
    owner.Set(movies.back(), Jy::PureString(path));
    return owner;
  }
  // Looks the parameter up by name and copies the four bytes of one component into a float. The
  // stored bits are read as a float whatever the element type of value is.
  static float parameter(const Jy::EffectMaterial& material, const char* name, int component) {
    float value = 0.0f;
    std::memcpy(&value, &material.parameters[material.getParameterIndexByName(name)].value[component], 4);
    return value;
  }
  // Compares all four components and names the parameter and index on failure, so a wrong ramp
  // shows which slot differs.
  static void expectRamp(const Jy::EffectMaterial& material, const char* name, const float (&want)[4]) {
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(parameter(material, name, k), want[k]) << name << " " << k;
  }
};

// Lookups on the root owner start below it, so "Button.Area" finds Root.Button.Area and "Root"
// itself finds nothing.
TEST_F(MovieNodeOwnerTest, RootBindsTheRootAndLookupsStartAtItsChildren) {
  cGUIJYMovie& movie = load(kKit);
  cGUIJYMovieNodeOwner root = bind("Root");
  ASSERT_TRUE(root.IsValid());
  EXPECT_EQ(root.GetNode(), movie.GetRoot());
  EXPECT_EQ(root.FindNodeByName("Root"), nullptr);
  EXPECT_EQ(root.FindNodeByName("Button.Area"), &node(movie, "Root.Button.Area"));
  EXPECT_EQ(root.FindNodeByName("Icon.Group.Picture"), &node(movie, "Root.Icon.Group.Picture"));
  EXPECT_EQ(root.FindNodeByName("Button.Missing"), nullptr);
  EXPECT_EQ(root.GetNodeByName("Button"), &node(movie, "Root.Button"));
  // A required node that is missing stops, naming the file and the path.
  try {
    // While the guard lives, a fatal stop is thrown as FatalStopped and caught below. Reaching
    // ADD_FAILURE means GetNodeByName returned instead of stopping.
    JyTest::ScopedFatalThrow guard;
    root.GetNodeByName("Button.Missing");
    ADD_FAILURE() << "no stop";
  } catch (const JyTest::FatalStopped& stop) {
    EXPECT_NE(stop.reason.find("cfg/movie.cfg"), std::string::npos) << stop.reason;
    EXPECT_NE(stop.reason.find("Button.Missing"), std::string::npos) << stop.reason;
  }
  // A path that matches nothing binds nothing; Invalidate lets the movie go.
  EXPECT_FALSE(bind("Root.Nothing").IsValid());
  // The root owner holds one reference; after Invalidate the count must be exactly one lower.
  const std::int32_t references = movies.back()->referenceCount;
  root.Invalidate();
  EXPECT_FALSE(root.IsValid());
  EXPECT_EQ(movies.back()->referenceCount, references - 1);
}

TEST_F(MovieNodeOwnerTest, TypedAccessServesItsKindsAndGivesNullForOthers) {
  cGUIJYMovie& movie = load(kKit);
  movie.Show();
  struct Case {
    const char* path;
    bool model, anim, plane, space, area, data, material;
  };
  // One row per node kind, marking which accessors return an object. The plane also serves as
  // space and material, the owner space as material, the area as space. Clip and group serve none,
  // and the kit has no text node, so AsText is null throughout.
  const Case cases[] = {
      {"Root.Button", true, false, false, false, false, false, false},
      {"Root.Button.Anim", false, true, false, false, false, false, false},
      {"Root.Icon.Group.Picture", false, false, true, true, false, false, true},
      {"Root.Owner", false, false, false, true, false, false, true},
      {"Root.Button.Area", false, false, false, true, true, false, false},
      {"Root.Data", false, false, false, false, false, true, false},
      {"Root.Button.Face", false, false, false, false, false, false, true},
      {"Root.Clip", false, false, false, false, false, false, false},
      {"Root.Icon.Group", false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const cGUIJYMovieNodeOwner owner = bind(c.path);
    ASSERT_TRUE(owner.IsValid()) << c.path;
    EXPECT_EQ(owner.AsModel() != nullptr, c.model) << c.path;
    EXPECT_EQ(owner.AsAnim() != nullptr, c.anim) << c.path;
    EXPECT_EQ(owner.AsPlane() != nullptr, c.plane) << c.path;
    EXPECT_EQ(owner.AsSpace() != nullptr, c.space) << c.path;
    EXPECT_EQ(owner.AsArea() != nullptr, c.area) << c.path;
    EXPECT_EQ(owner.AsData() != nullptr, c.data) << c.path;
    EXPECT_EQ(owner.AsMaterial(0) != nullptr, c.material) << c.path;
    EXPECT_EQ(owner.AsText(), nullptr) << c.path;
  }
  // The data node hands out its own config, in which the Tooltip key is present.
  const Jy::Config& data = must(bind("Root.Data").AsData());
  EXPECT_NE(data.findConfigValue("Tooltip"), nullptr);
  // Hidden: the engine objects are gone.
  movie.Hide();
  EXPECT_EQ(bind("Root.Button").AsModel(), nullptr);
  EXPECT_EQ(bind("Root.Owner").AsSpace(), nullptr);
}

// The owner's Show and Hide set the node's own flag, but its IsVisible is true only while the
// movie is shown as well: after button.Show() the node is visible and the owner still answers
// false.
TEST_F(MovieNodeOwnerTest, ShowAndHideSetVisibilityAndIsVisibleNeedsAShownMovie) {
  cGUIJYMovie& movie = load(kKit);
  const cGUIJYMovieNodeOwner button = bind("Root.Button");
  button.Hide();
  EXPECT_FALSE(node(movie, "Root.Button").IsVisible());
  EXPECT_FALSE(button.IsVisible());
  button.Show();
  EXPECT_TRUE(node(movie, "Root.Button").IsVisible());
  EXPECT_FALSE(button.IsVisible());
  movie.Show();
  EXPECT_TRUE(button.IsVisible());
  movie.Hide();
  EXPECT_FALSE(button.IsVisible());
}

// SetRenderPriority(5) adds 5 to each material's own priority across the subtree: 4 becomes 9, 3
// becomes 8, 2 becomes 7. Restore brings back 4, 3 and 2.
TEST_F(MovieNodeOwnerTest, RenderPriorityRisesOverTheSubtreeAndIsRestored) {
  cGUIJYMovie& movie = load(kKit);
  movie.Show();
  Jy::EffectMaterial& picture = must(bind("Root.Icon.Group.Picture").AsMaterial(0));
  Jy::EffectMaterial& owner = must(bind("Root.Owner").AsMaterial(0));
  Jy::EffectMaterial& face = must(bind("Root.Button.Face").AsMaterial(0));
  EXPECT_EQ(picture.renderPriority, 4);
  const cGUIJYMovieNodeOwner root = bind("Root");
  root.SetRenderPriority(5);
  EXPECT_EQ(picture.renderPriority, 9);
  EXPECT_EQ(owner.renderPriority, 8);
  EXPECT_EQ(face.renderPriority, 7);
  root.RestoreRenderPriority();
  EXPECT_EQ(picture.renderPriority, 4);
  EXPECT_EQ(owner.renderPriority, 3);
  EXPECT_EQ(face.renderPriority, 2);
  movie.Hide();
}

TEST_F(MovieNodeOwnerTest, BordersWriteTheFadeRampsAndZeroWidthFadesAreSteep) {
  cGUIJYMovie& movie = load(kKit);
  movie.Show();
  Jy::EffectMaterial& material = must(bind("Root.Owner").AsMaterial(0));
  struct Case {
    float a, b, c, d;
    float want[4];
  };
  // With s = 1/(b-a) and t = 1/(c-d), the expected ramp is {1 + a·s, s, t, 1 + d·t}. For -2, -1,
  // 1, 2: s = 1 and t = -1, giving {-1, 1, -1, -1}. A zero-width fade takes a slope of ±10000
  // instead. Its sign follows the order of the left and right edges: a = -1 with c = 2 gives s =
  // 10000, so 1 + a·s = 1 - 10000.
  const Case cases[] = {
      // Rises over -2..-1, falls over 1..2.
      {-2.0f, -1.0f, 1.0f, 2.0f, {1.0f + -2.0f * 1.0f, 1.0f, -1.0f, 1.0f + 2.0f * -1.0f}},
      // No fade on the left, none on the right, right of the left.
      {-1.0f, -1.0f, 2.0f, 2.0f, {1.0f - 10000.0f, 10000.0f, -10000.0f, 1.0f - 20000.0f}},
      // Both the other way round.
      {1.0f, 1.0f, -2.0f, -2.0f, {1.0f - 10000.0f, -10000.0f, 10000.0f, 1.0f - 20000.0f}},
  };
  for (const Case& c : cases) {
    // The same value goes in both coordinates of each corner, so the horizontal and vertical ramps
    // must come out equal.
    cGUIJYMovieNodeOwner::SetBorder(&material, {c.a, c.a}, {c.b, c.b}, {c.c, c.c}, {c.d, c.d});
    expectRamp(material, "fadeHorizontal", c.want);
    expectRamp(material, "fadeVertical", c.want);
  }
}

TEST_F(MovieNodeOwnerTest, AWorldBorderReachesTheMaterialsInTheirOwnFrameAndSkipsMissingSurfaces) {
  cGUIJYMovie& movie = load(kKit);
  movie.Show();
  movie.Process(0.0f);
  const cGUIJYMovieNodeOwner clip = bind("Root.Clip");
  Jy::EffectMaterial& picture = must(bind("Root.Icon.Group.Picture").AsMaterial(0));
  // The plane's ramp before any world border, to show that a call on a surface it lacks writes
  // nothing.
  const float untouched[4] = {
      parameter(picture, "fadeHorizontal", 0), parameter(picture, "fadeHorizontal", 1),
      parameter(picture, "fadeHorizontal", 2), parameter(picture, "fadeHorizontal", 3)};
  // The plane has one surface: index 3 leaves it alone.
  bind("Root.Icon.Group.Picture").SetWorldBorder(clip, 3);
  expectRamp(picture, "fadeHorizontal", untouched);
  // Through the icon's model (surface 0): the clip's corners in the
  // plane's frame, which lies at the panel's second dummy.
  bind("Root.Icon").SetWorldBorder(clip, 3);
  const auto& area = node<cGUIJYClipAreaNode>(movie, "Root.Clip");
  // Corners are shifted by the second dummy's x into the plane's frame; the expected ramp then
  // uses the same formula as the border table.
  const float dx = GuiPack::kPanelDummies[1][0];
  const float a = area.GetWorldCorner(0).x - dx;
  const float b = area.GetWorldCorner(1).x - dx;
  const float c = area.GetWorldCorner(2).x - dx;
  const float d = area.GetWorldCorner(3).x - dx;
  const float want[4] = {1.0f + a / (b - a), 1.0f / (b - a), 1.0f / (c - d), 1.0f + d / (c - d)};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(parameter(picture, "fadeHorizontal", k), want[k], 1e-3f) << k;
  movie.Hide();
}

TEST_F(MovieNodeOwnerTest, SegmentsHitAreasAndPlanesAndOtherKindsDoNothingLoggedOnce) {
  cGUIJYMovie& movie = load(kKit);
  movie.Show();
  movie.Process(0.0f);
  const auto& dummy = GuiPack::kPanelDummies[0];
  const float far = 2.0f * GuiPack::kCameraDistance;
  // The eye stands over the button's centre at the camera distance. With the segment {0,0,-far},
  // the fraction at the area's depth is (distance - depth) / far.
  const Jy::Point3_float eye{dummy[0], dummy[1], GuiPack::kCameraDistance};
  EXPECT_NEAR(bind("Root.Button.Area").IntersectSegmentMin(eye, {0, 0, -far}),
              (GuiPack::kCameraDistance - dummy[2]) / far, 1e-5f);
  const auto& icon = GuiPack::kPanelDummies[1];
  EXPECT_LT(bind("Root.Icon.Group.Picture").IntersectSegmentMin({icon[0], icon[1], 10.0f}, {0, 0, -far}),
            1.5f);
  // A point at the panel's corner lies off the icon's plane, so the result must reach the 1.5 the
  // tests read as a miss.
  EXPECT_GE(bind("Root.Icon.Group.Picture").IntersectSegmentMin({3.9f, -3.9f, 10.0f}, {0, 0, -far}), 1.5f);

  // The data node serves none of these three calls. Over two rounds, six refused calls may leave
  // between one and three "does not serve" messages, so repeats on the same owner log nothing new.
  JyTest::LogCapture log(log_gui);
  const cGUIJYMovieNodeOwner data = bind("Root.Data");
  for (int round = 0; round < 2; ++round) {
    EXPECT_GE(data.IntersectSegmentMin(eye, {0, 0, -far}), 1.5f);
    data.SetWorldMatrix(Jy::Matrix_float::identity);
    data.SetDefaultTextColor(true);
  }
  int refused = 0;
  for (const std::string& message : log.messages)
    refused += message.find("does not serve") != std::string::npos;
  EXPECT_LE(refused, 3);
  EXPECT_GE(refused, 1);
  movie.Hide();
}

}  // namespace
