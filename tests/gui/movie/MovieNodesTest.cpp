// The node kinds over the widget kit's models: model-node placement, offsets,
// abstract models, transparent groups, "ParentRoot", animation nodes, and
// the surface nodes (spaces, materials, planes and their texture states,
// rectangles, clip corners).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "gui/GUILog.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using MovieTest::MovieFixture;
using MovieTest::must;

const char* kKit = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
  Clip = { Class = cGUIJYClipAreaNode  Rectangle = Area }
  Button = {
    Class = cGUIJYModelNode
    File = gui_button.jym
    PosDummy = Dummy01
    Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
    Inner = {
      Class = cGUIJYModelNode
      File = gui_icon.jym
      PosDummy = ParentRoot
      Link = { Class = cGUIDummyLinkNode  DummyName = ParentRoot }
    }
  }
  Icon = {
    Class = cGUIJYModelNode
    File = gui_icon.jym
    PosDummy = Dummy02
    Group = { Class = cGUIJYGroupNode  Picture = { Class = cGUIJYPlaneNode  Plane = icon  DefaultTextureName = gui_table_icon.jyt } }
  }
}
)";

Jy::Point3_float position(const Jy::Matrix_float& m) { return {m.m[12], m.m[13], m.m[14]}; }

void expectAt(const Jy::Point3_float& got, float x, float y, float z, const char* what) {
  EXPECT_NEAR(got.x, x, 1e-5f) << what;
  EXPECT_NEAR(got.y, y, 1e-5f) << what;
  EXPECT_NEAR(got.z, z, 1e-5f) << what;
}

class MovieNodesTest : public MovieFixture {
 protected:
  Jy::Fp::Space& rootOf(cGUIJYMovie& movie, const char* path) {
    return must(must(node<cGUIJYModelNode>(movie, path).GetModel()).root);
  }
  // The texture on surface 0 of a plane's material.
  static Jy::Texture* shown(cGUIJYPlaneNode& plane) {
    Jy::EffectMaterial& material = must(plane.GetMaterial(0));
    return material.parameters[material.findParameterIndexByName("textureSampler")].texture.get();
  }
  static float parameter(Jy::EffectMaterial& material, const char* name, int component) {
    float value = 0.0f;
    std::memcpy(&value, &material.parameters[material.getParameterIndexByName(name)].value[component], 4);
    return value;
  }
};

TEST_F(MovieNodesTest, AModelSitsOnItsDummyAndAnOffsetCountsOnlyOnceShown) {
  cGUIJYMovie& movie = load(kKit);
  auto& button = node<cGUIJYModelNode>(movie, "Root.Button");
  // An offset set before Show is dropped by Show.
  Jy::Matrix_float offset = Jy::Matrix_float::identity;
  offset.m[12] = 0.25f;
  button.SetOffsetMatrix(offset);
  movie.Show();
  const auto& dummy = GuiPack::kPanelDummies[0];
  expectAt(position(rootOf(movie, "Root.Button").worldMatrix()), dummy[0], dummy[1], dummy[2], "shown");
  EXPECT_FALSE(button.HasOffset());
  // After Show: offset x dummy, the offset in the dummy's frame.
  Jy::Fp::Space& panelRoot = rootOf(movie, "Root");
  ASSERT_TRUE(panelRoot.isInstanceOf(Jy::Fp::Transformable::staticTypeInfo()));
  auto& placed = static_cast<Jy::Fp::Transformable&>(panelRoot);
  Jy::Matrix_float turned = Jy::Matrix_float::identity;
  turned.rotateZ_float(1.5707964f);
  placed.setWorldMatrix(turned);
  button.SetOffsetMatrix(offset);
  movie.Process(0.0f);
  // The dummy (-1.5, 1.5) turned a quarter about z is (-1.5, -1.5); the
  // offset's x follows the turned x axis (now y).
  expectAt(position(rootOf(movie, "Root.Button").worldMatrix()), -dummy[1], dummy[0] + 0.25f, dummy[2],
           "offset");
  movie.Hide();
}

TEST_F(MovieNodesTest, AMissingPositionDummyKeepsTheRootAndChildrenStillFindTheirSpaces) {
  std::string description = kKit;
  description.replace(description.find("PosDummy = Dummy01"), 18, "PosDummy = Nowhere1");
  cGUIJYMovie& movie = load(description);
  movie.Show();
  auto& button = node<cGUIJYModelNode>(movie, "Root.Button");
  EXPECT_EQ(button.GetPositionDummy(), nullptr);
  expectAt(position(rootOf(movie, "Root.Button").worldMatrix()), 0, 0, 0, "unplaced");
  auto& area = node<cGUIJYRectangleAreaNode>(movie, "Root.Button.Area");
  EXPECT_NE(area.GetRectangle(), nullptr);
  EXPECT_FLOAT_EQ(area.GetWidth(), GuiPack::kWidgetSize);
  // Named again once shown, the dummy places it at once.
  button.SetPositionDummyName("Dummy02");
  const auto& dummy = GuiPack::kPanelDummies[1];
  expectAt(position(rootOf(movie, "Root.Button").worldMatrix()), dummy[0], dummy[1], dummy[2], "renamed");
  movie.Hide();
}

TEST_F(MovieNodesTest, ParentRootFromAGrandchildIsTheOutermostModelsRoot) {
  cGUIJYMovie& movie = load(kKit);
  movie.Show();
  auto& inner = node<cGUIJYModelNode>(movie, "Root.Button.Inner");
  Jy::Fp::Space& outermost = rootOf(movie, "Root");
  EXPECT_EQ(inner.FindSpaceByName("ParentRoot"), &outermost);
  EXPECT_EQ(node<cGUIJYModelNode>(movie, "Root.Button").FindSpaceByName("ParentRoot"), &outermost);
  EXPECT_EQ(node<cGUIDummyLinkNode>(movie, "Root.Button.Inner.Link").GetDummy(), &outermost);
  // Placed on the outermost root, not on its own parent's.
  expectAt(position(rootOf(movie, "Root.Button.Inner").worldMatrix()), 0, 0, 0, "inner");
  EXPECT_EQ(inner.FindSpaceByName("nothing"), nullptr);
  movie.Hide();
  EXPECT_EQ(node<cGUIDummyLinkNode>(movie, "Root.Button.Inner.Link").GetDummy(), nullptr);
}

TEST_F(MovieNodesTest, AnAbstractModelShowsItsChildrenOnlyAndGroupsAreTransparent) {
  std::string description = kKit;
  description.replace(description.find("File = gui_icon.jym\n    PosDummy = Dummy02"), 0,
                      "Abstract = 1\n    ");
  cGUIJYMovie& movie = load(description);
  movie.Show();
  auto& icon = node<cGUIJYModelNode>(movie, "Root.Icon");
  ASSERT_TRUE(icon.IsAbstract());
  Jy::Fp::Space& plane = must(must(icon.GetModel()).findSpaceByName("icon"));
  bool inScene = false;
  for (Jy::Fp::Space* drawn : scene.renderables) inScene = inScene || drawn == &plane;
  EXPECT_FALSE(inScene);
  Jy::Fp::Space& panel = must(must(node<cGUIJYModelNode>(movie, "Root").GetModel()).findSpaceByName("quad"));
  bool panelDrawn = false;
  for (Jy::Fp::Space* drawn : scene.renderables) panelDrawn = panelDrawn || drawn == &panel;
  EXPECT_TRUE(panelDrawn);
  // The plane inside the group inside the model binds the model's space.
  EXPECT_EQ(node<cGUIJYPlaneNode>(movie, "Root.Icon.Group.Picture").GetSpace(), &plane);
  movie.Hide();
  for (Jy::Fp::Space* drawn : scene.renderables) EXPECT_NE(drawn, &panel);
}

TEST_F(MovieNodesTest, AnInterfaceNodesChildrenUseTheModelItsOwnerGivesIt) {
  cGUIJYMovie& movie = load(R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Spare = { Class = cGUIJYModelNode  File = gui_button.jym }
  Outside = {
    Class = cGUIModelInterfaceNode
    Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
    Face = { Class = cGUIJYSpaceOwnerNode  SpaceName = quad }
  }
}
)");
  auto& outside = node<cGUIModelInterfaceNode>(movie, "Root.Outside");
  auto& area = node<cGUIJYRectangleAreaNode>(movie, "Root.Outside.Area");
  // Without a model of its owner its children find only the enclosing
  // model's spaces.
  movie.Show();
  Jy::Fp::Model& panel = must(node<cGUIJYModelNode>(movie, "Root").GetModel());
  EXPECT_EQ(area.GetRectangle(), panel.findSpaceByName("Area"));
  EXPECT_EQ(node<cGUIJYSpaceOwnerNode>(movie, "Root.Outside.Face").GetSpace(), panel.findSpaceByName("quad"));
  movie.Hide();
  // The owner's model (a button here): found there, not in the panel.
  const cGraphicsLib::sModelRef button = lib().GetModel(lib().FindModelNode("gui_button.jym"));
  Jy::Fp::Model& model = must(must(button.resource).GetModel());
  outside.SetExternalModel(&model);
  movie.Show();
  EXPECT_EQ(area.GetRectangle(), model.findSpaceByName("Area"));
  EXPECT_FLOAT_EQ(area.GetWidth(), GuiPack::kWidgetSize);
  EXPECT_EQ(node<cGUIJYSpaceOwnerNode>(movie, "Root.Outside.Face").GetSpace(), model.findSpaceByName("quad"));
  // Nothing of it enters the scene; it cannot be cloned.
  for (Jy::Fp::Space* drawn : scene.renderables) EXPECT_NE(drawn, model.findSpaceByName("quad"));
  EXPECT_EQ(outside.Clone(nullptr), nullptr);
  movie.Hide();
  lib().ReleaseModel(button);
}

TEST_F(MovieNodesTest, HidingAndShowingAgainTakesPooledModelsAndLoadsNothing) {
  cGUIJYMovie& movie = load(kKit);
  movie.Show();
  const std::int32_t textures = Jy::bitmapRepository.nTextures();
  std::int32_t resources = 0;
  for (std::int32_t i = 0; i < lib().GetModelNodeCount(); ++i)
    resources += lib().GetModelNode(i).resources.count;
  Jy::Fp::Model* shownModel = node<cGUIJYModelNode>(movie, "Root.Button").GetModel();
  movie.Hide();
  EXPECT_EQ(node<cGUIJYModelNode>(movie, "Root.Button").GetModel(), nullptr);
  movie.Show();
  EXPECT_EQ(node<cGUIJYModelNode>(movie, "Root.Button").GetModel(), shownModel);
  std::int32_t after = 0;
  for (std::int32_t i = 0; i < lib().GetModelNodeCount(); ++i) after += lib().GetModelNode(i).resources.count;
  EXPECT_EQ(after, resources);
  EXPECT_EQ(Jy::bitmapRepository.nTextures(), textures);
  movie.Hide();
}

TEST_F(MovieNodesTest, AnAnimationNodeLoopsItsClipOrTheWholeAnimationOrWaitsAtZero) {
  const float whole = 50.0f / 30.0f;
  struct Case {
    const char* entries;
    bool playing;
    float after;  // the time after 2 s
  };
  const Case cases[] = {
      {"AutoLoop = 1  ClipIndex = -1", true, 2.0f - whole},
      // "default": 1 s to 4/3 s, looped six times over.
      {"AutoLoop = 1  ClipIndex = 3", true, 1.0f + (2.0f - 6.0f / 3.0f)},
      {"ClipIndex = 3", false, 0.0f},
      // Twice as fast: 4 s into the whole animation.
      {"AutoLoop = 1  TimeCorrection = 2", true, 4.0f - 2.0f * whole},
  };
  for (const Case& c : cases) {
    const std::string description = std::string("Root = { Class = cGUIJYModelNode  File = gui_button.jym\n") +
                                    "  Anim = { Class = cGUIJYAnimNode  File = gui_button.jya  " + c.entries +
                                    " } }\n";
    cGUIJYMovie& movie = load(description);
    movie.Show();
    auto& anim = node<cGUIJYAnimNode>(movie, "Root.Anim");
    for (int i = 0; i < 20; ++i) movie.Process(0.1f);
    EXPECT_EQ(anim.GetPlayer().IsPlaying(), c.playing) << c.entries;
    EXPECT_NEAR(anim.GetPlayer().GetTime(), c.after, 1e-4f) << c.entries;
    // The pose follows: the quad's x slides in from -3 until frame 10.
    Jy::Fp::Space& quad = must(must(node<cGUIJYModelNode>(movie, "Root").GetModel()).findSpaceByName("quad"));
    const float frame = c.after * 30.0f;
    const float x =
        frame < 10.0f ? -3.0f + 0.3f * frame : (frame < 19.9f ? 3.0f * (frame - 10.0f) / 9.9f : 0.0f);
    EXPECT_NEAR(quad.worldMatrix().m[12], x, 1e-3f) << c.entries;
    movie.Hide();
    EXPECT_FALSE(anim.GetPlayer().IsPlaying());
    EXPECT_FALSE(anim.GetPlayer().IsLooping());
  }
}

// A button's symbol stands on its face's dummy: when the code that drives
// the button sets a clip between the movie's frames without playing it (a
// sliding button told to go, waiting for its delay before "out"), the face
// jumps to the clip's start and the symbol goes with it before the next
// frame is drawn, and stays with it while the clip waits and plays.
TEST_F(MovieNodesTest, WhatStandsOnAnAnimatedModelFollowsAClipSetWhileItWaits) {
  cGUIJYMovie& movie = load(R"(
Root = {
  Class = cGUIJYModelNode  File = gui_menu_button.jym
  Anim = { Class = cGUIJYAnimNode  File = gui_menu_button.jya }
  Icon = { Class = cGUIJYModelNode  File = gui_icon.jym  PosDummy = Dummy01 }
}
)");
  movie.Show();
  cGameGUIJYAnim& player = node<cGUIJYAnimNode>(movie, "Root.Anim").GetPlayer();
  Jy::Fp::Space& quad = must(must(node<cGUIJYModelNode>(movie, "Root").GetModel()).findSpaceByName("quad"));
  const auto icon = [&] { return rootOf(movie, "Root.Icon").worldMatrix().m[12]; };
  const std::int32_t in = player.FindClip(Jy::PureString("in")), out = player.FindClip(Jy::PureString("out"));
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  // Halfway in (5 of its 10 frames): face and symbol 1.5 units left of rest.
  player.ActivateClip(in);
  player.SetPlaying(true);
  movie.Process(5.0f / 30.0f);
  EXPECT_NEAR(quad.worldMatrix().m[12], -1.5f, 1e-3f);
  EXPECT_NEAR(icon(), -1.5f, 1e-3f);
  // Told to go: "out" set from its start (at rest), waiting.
  player.ActivateClip(out);
  player.SetPlaying(false);
  EXPECT_NEAR(quad.worldMatrix().m[12], 0.0f, 1e-3f);
  EXPECT_NEAR(icon(), 0.0f, 1e-3f) << "the symbol stays where the face was";
  for (int i = 0; i < 3; ++i) movie.Process(1.0f / 30.0f);
  EXPECT_NEAR(icon(), quad.worldMatrix().m[12], 1e-3f) << "while it waits";
  // Then it slides out, both together.
  player.SetPlaying(true);
  movie.Process(5.0f / 30.0f);
  EXPECT_GT(quad.worldMatrix().m[12], 1.0f);
  EXPECT_NEAR(icon(), quad.worldMatrix().m[12], 1e-3f) << "while it slides out";
  // Once hidden, a clip set on the player moves nothing that is gone.
  movie.Hide();
  player.ActivateClip(in);
  movie.Show();
  EXPECT_NEAR(icon(), quad.worldMatrix().m[12], 1e-3f) << "shown again";
  movie.Hide();
}

TEST_F(MovieNodesTest, APlaneShowsItsDefaultThenTheCurrentTextureOnceLoadedAndHideRestoresTheModels) {
  cGUIJYMovie& movie = load(kKit);
  auto& plane = node<cGUIJYPlaneNode>(movie, "Root.Icon.Group.Picture");
  movie.Show();
  cGUIJYTexture& fallback = must(plane.GetDefaultTexture());
  EXPECT_EQ(plane.GetTextureState(), cGUIJYPlaneNode::kStateDefault);
  EXPECT_EQ(shown(plane), fallback.texture());
  EXPECT_TRUE(plane.HasSurface(0));
  EXPECT_FALSE(plane.HasSurface(1));

  // A texture still on its way (a picture a producer fills in later): the
  // default stays until Process finds it there.
  Jy::SharedPointer<TextureObject> arriving(new TextureObject);
  cGUIJYTexture later;
  later.Set(arriving);
  plane.SetTexture(&later);
  EXPECT_EQ(plane.GetTextureState(), cGUIJYPlaneNode::kStateDefault);
  EXPECT_EQ(plane.GetCurrentTexture(), &later);
  movie.Process(0.1f);
  EXPECT_EQ(shown(plane), fallback.texture());
  Jy::Texture* picture = Jy::BitmapLoader::sloadTexture("gfx/gui_highlight.jyt", nullptr, nullptr);
  auto* plain = dynamic_cast<Jy::PlaneTexture*>(picture);
  ASSERT_NE(plain, nullptr);
  arriving->SetTexture(plain);
  movie.Process(0.1f);
  EXPECT_EQ(plane.GetTextureState(), cGUIJYPlaneNode::kStateCurrent);
  EXPECT_EQ(shown(plane), later.texture());

  // The default again; a second call without force changes nothing.
  plane.SetDefaultTexture(false);
  EXPECT_EQ(shown(plane), fallback.texture());
  cGUIJYTexture stray;
  ASSERT_TRUE(stray.Create("gui_panel.jyt", true));
  stray.SetPlane(plane.GetSpace(), 0);
  plane.SetDefaultTexture(false);
  EXPECT_EQ(shown(plane), stray.texture());
  plane.SetDefaultTexture(true);
  EXPECT_EQ(shown(plane), fallback.texture());

  // The model's own texture comes back with SetOriginalTexture and Hide.
  plane.SetOriginalTexture(false);
  EXPECT_EQ(plane.GetTextureState(), cGUIJYPlaneNode::kStateModel);
  Jy::Texture* modelTexture = shown(plane);
  EXPECT_NE(modelTexture, fallback.texture());
  EXPECT_NE(modelTexture, nullptr);
  plane.SetTexture(&later);
  Jy::EffectMaterial& material = must(plane.GetMaterial(0));
  const std::int32_t sampler = material.findParameterIndexByName("textureSampler");
  movie.Hide();
  EXPECT_EQ(material.parameters[sampler].texture.get(), modelTexture);
  EXPECT_EQ(plane.GetCurrentTexture(), nullptr);
  EXPECT_EQ(plane.GetTextureState(), cGUIJYPlaneNode::kStateModel);
  // A texture chosen while hidden goes on at the next Show.
  plane.SetTexture(&later);
  movie.Show();
  EXPECT_EQ(shown(plane), later.texture());
  movie.Hide();
}

TEST_F(MovieNodesTest, APlaneGoneBeforeTheUploadLeavesNoDefaultWaitingInTheLibrary) {
  files.put("cfg/early.cfg", std::string(kKit));
  {
    Jy::SharedPointer<cGUIJYMovie> early(new cGUIJYMovie(Jy::PureString("early.cfg")));
    early->Initialize(params->loads, &lib(), &scene);
  }
  const std::int32_t before = params->uploads.resourceCount();
  lib().Upload(params->uploads);
  EXPECT_EQ(params->uploads.resourceCount(), before);
  // One that stays is handed over.
  cGUIJYMovie& kept = load(kKit);
  (void)kept;
  EXPECT_EQ(params->uploads.resourceCount(), before + 1);
}

TEST_F(MovieNodesTest, APlaneWithoutADefaultFallsBackToTheModelsTexture) {
  cGUIJYMovie& movie = load(
      "Root = { Class = cGUIJYModelNode  File = gui_icon.jym  Plane = { Class = cGUIJYPlaneNode  Plane = "
      "icon } }\n");
  auto& plane = node<cGUIJYPlaneNode>(movie, "Root.Plane");
  movie.Show();
  Jy::Texture* own = shown(plane);
  EXPECT_EQ(plane.GetDefaultTexture()->texture(), own);
  cGUIJYTexture other;
  ASSERT_TRUE(other.Create("gui_highlight.jyt", true));
  plane.SetTexture(&other);
  EXPECT_EQ(shown(plane), other.texture());
  plane.SetDefaultTexture(false);
  EXPECT_EQ(plane.GetTextureState(), cGUIJYPlaneNode::kStateModel);
  EXPECT_EQ(shown(plane), own);
  movie.Hide();
}

const char* kSurfaces = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Owner = { Class = cGUIJYSpaceOwnerNode  SpaceName = quad  RenderPriority = 0  Hidden = 1 }
  Sparkle = { Class = cGUIJYSpaceOwnerNode  SpaceName = gui_particle_menu_select }
  Face = { Class = cGUIJYMaterialNode  Material = panel  RenderPriority = 0  Color = 0x3366CC  Saturation = 0.5 }
  Button = {
    Class = cGUIJYModelNode
    File = gui_button.jym
    PosDummy = Dummy01
    Plane = { Class = cGUIJYPlaneNode  Plane = quad  RenderPriority = 0  Hidden = 1 }
    Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
  }
  Clip = { Class = cGUIJYClipAreaNode  Rectangle = Area }
}
)";

TEST_F(MovieNodesTest, RenderPriorityZeroIsTheMaterialNodesOwnButTakesThePlanesMaterialPriority) {
  cGUIJYMovie& movie = load(kSurfaces);
  movie.Show();
  auto& face = node<cGUIJYMaterialNode>(movie, "Root.Face");
  Jy::EffectMaterial& panel = must(face.GetMaterial());
  EXPECT_EQ(panel.renderPriority, 0);
  // The GUI materials draw at priority 1: the plane takes it.
  auto& plane = node<cGUIJYPlaneNode>(movie, "Root.Button.Plane");
  EXPECT_EQ(plane.mRenderPriority, 1);
  EXPECT_EQ(must(plane.GetMaterial(0)).renderPriority, 1);
  // A particle space's material is its emitter's (the panel's).
  auto& sparkle = node<cGUIJYSpaceOwnerNode>(movie, "Root.Sparkle");
  EXPECT_EQ(must(sparkle.GetMaterial(0)).name, Jy::PureString("panel"));
  // Colour and saturation reach the material's parameters.
  EXPECT_FLOAT_EQ(parameter(panel, "color", 0), 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(parameter(panel, "color", 1), 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(parameter(panel, "color", 2), 0xCC / 255.0f);
  EXPECT_FLOAT_EQ(parameter(panel, "saturation", 0), 0.5f);
  EXPECT_FLOAT_EQ(parameter(panel, "textureSaturation", 0), 0.5f);
  // Hide puts the properties back on the materials.
  Jy::EffectMaterial& button = must(plane.GetMaterial(0));
  panel.renderPriority = 9;
  button.renderPriority = 9;
  movie.Hide();
  EXPECT_EQ(panel.renderPriority, 0);
  EXPECT_EQ(button.renderPriority, 1);
}

TEST_F(MovieNodesTest, AHiddenSpaceOwnerStaysOutOfItsParentsVisibilityButAHiddenPlaneDoesNot) {
  cGUIJYMovie& movie = load(kSurfaces);
  movie.Show();
  auto& owner = node<cGUIJYSpaceOwnerNode>(movie, "Root.Owner");
  auto& plane = node<cGUIJYPlaneNode>(movie, "Root.Button.Plane");
  Jy::Fp::Transformable& quad = must(owner.GetSpace());
  EXPECT_FALSE(quad.visible);
  EXPECT_FALSE(must(plane.GetSpace()).visible);
  node(movie, "Root").SetVisibility(true);
  EXPECT_FALSE(quad.visible);
  EXPECT_TRUE(must(plane.GetSpace()).visible);
  owner.SetVisibility(true);
  EXPECT_TRUE(quad.visible);
  EXPECT_NE(quad.dirtyFlags & Jy::Fp::Space::dirtyVisibility, 0u);
  // Invisible again after Hide.
  movie.Hide();
  EXPECT_FALSE(owner.IsVisible());
  EXPECT_FALSE(plane.IsVisible());
}

TEST_F(MovieNodesTest, ClipCornersLieFivePercentOutsideAndAreasMeasureInTheirOwnFrame) {
  cGUIJYMovie& movie = load(kSurfaces);
  movie.Show();
  auto& clip = node<cGUIJYClipAreaNode>(movie, "Root.Clip");
  const float half = GuiPack::kPanelSize / 2.0f;
  const float out = half + GuiPack::kPanelSize * 0.05f;
  const float corners[4][2] = {{-out, out}, {-half, half}, {half, -half}, {out, -out}};
  for (int i = 0; i < 4; ++i) {
    expectAt(clip.GetWorldCorner(i), corners[i][0], corners[i][1], 0.0f, "corner");
    expectAt(clip.GetLocalCorner(i), corners[i][0], corners[i][1], 0.0f, "local corner");
  }
  // Moved with its model: recomputed when the tree is validated.
  Jy::Fp::Space& panelRoot = rootOf(movie, "Root");
  ASSERT_TRUE(panelRoot.isInstanceOf(Jy::Fp::Transformable::staticTypeInfo()));
  Jy::Matrix_float moved = Jy::Matrix_float::identity;
  moved.m[12] = 1.0f;
  static_cast<Jy::Fp::Transformable&>(panelRoot).setWorldMatrix(moved);
  node(movie, "Root").InvalidateWorldMatrix();
  movie.Process(0.0f);
  expectAt(clip.GetWorldCorner(0), 1.0f - out, out, 0.0f, "moved corner");

  auto& area = node<cGUIJYRectangleAreaNode>(movie, "Root.Button.Area");
  const auto& dummy = GuiPack::kPanelDummies[0];
  const Jy::Point3_float point{dummy[0] + 1.0f + 0.5f, dummy[1] + 0.5f, dummy[2]};
  // t = 0: the point itself in the rectangle's frame.
  expectAt(area.GetDistance(point, Jy::Vector3_float{0, 0, -4}, 0.0f), 0.5f, 0.5f, 0.0f, "distance");
  // A ray down the view hits the button's plane at its depth.
  const Jy::Point3_float eye{dummy[0] + 1.0f, dummy[1], 5.0f};
  EXPECT_NEAR(area.IntersectSegmentMin(eye, Jy::Vector3_float{0, 0, -10}), (5.0f - dummy[2]) / 10.0f, 1e-5f);
  EXPECT_GE(area.IntersectSegmentMin(Jy::Point3_float{9, 9, 5}, Jy::Vector3_float{0, 0, -10}), 1.5f);
  movie.Hide();
  EXPECT_EQ(area.GetRectangle(), nullptr);
  EXPECT_GE(area.IntersectSegmentMin(eye, Jy::Vector3_float{0, 0, -10}), 1.5f);
}

TEST_F(MovieNodesTest, AMissingEngineObjectBindsNothingAndIsLoggedOnce) {
  cGUIJYMovie& movie = load(R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Owner = { Class = cGUIJYSpaceOwnerNode  SpaceName = nothing }
  Face = { Class = cGUIJYMaterialNode  Material = nothing  Color = 0xFF0000 }
  Plane = { Class = cGUIJYPlaneNode  Plane = Area }
  Area = { Class = cGUIJYRectangleAreaNode  Rectangle = quad }
  Anim = { Class = cGUIJYAnimNode  File = gui_button.jya  Target = gui_icon.jym  AutoLoop = 1 }
}
)");
  JyTest::LogCapture log(log_gui);
  for (int round = 0; round < 2; ++round) {
    movie.Show();
    EXPECT_EQ(node<cGUIJYSpaceOwnerNode>(movie, "Root.Owner").GetSpace(), nullptr);
    EXPECT_EQ(node<cGUIJYMaterialNode>(movie, "Root.Face").GetMaterial(), nullptr);
    // "Area" is a rectangle, no plane; "quad" a mesh, no rectangle.
    auto& plane = node<cGUIJYPlaneNode>(movie, "Root.Plane");
    EXPECT_EQ(plane.GetSpace(), nullptr);
    plane.SetTexture(nullptr);
    plane.SetDefaultTexture(true);
    EXPECT_EQ(node<cGUIJYRectangleAreaNode>(movie, "Root.Area").GetRectangle(), nullptr);
    // The target is no model of an enclosing node: nothing plays.
    EXPECT_FALSE(node<cGUIJYAnimNode>(movie, "Root.Anim").GetPlayer().IsPlaying());
    node(movie, "Root").SetVisibility(false);
    movie.Process(0.1f);
    movie.Hide();
  }
  int owner = 0;
  int face = 0;
  for (const std::string& message : log.messages) {
    owner += message.find("\"Owner\"") != std::string::npos;
    face += message.find("\"Face\"") != std::string::npos;
  }
  EXPECT_EQ(owner, 1);
  EXPECT_EQ(face, 1);
}

}  // namespace
