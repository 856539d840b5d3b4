// Text nodes over the widget kit with the build's DejaVu Sans font and the
// panel's GUI-effect material as the text material: properties and their
// defaults, the pooled text objects, static texts from the string table,
// text groups, priorities given back at Hide, and clones.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/GUILog.h"
#include "gui/font/GUIBasicFont.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GuideShapes.h"
#include "tests/gui/font/FontTestSupport.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/gui/movie/TextMovieFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using MovieTest::must;
using MovieTest::TextMovieFixture;

// Plain sets only the required keys, so it shows the defaults. Caption sets every property. Faded
// sets only Alpha, so its selection alpha can fall back. Title pulls the key "title" from the
// string table. Group splits the button's Area rectangle between two sub texts by their offset and
// size fractions.
const char* kTexts = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Button = {
    Class = cGUIJYModelNode
    File = gui_button.jym
    PosDummy = Dummy01
    Plain = { Class = cGUIJYDynamicTextNode  Rectangle = Area  Font = dejavu_sans.fnt }
    Caption = {
      Class = cGUIJYDynamicTextNode  Rectangle = Area  Font = dejavu_sans.fnt
      Color = 0xFF8000  SelectionColor = 0x0080FF  Alpha = 0.8  SelectionAlpha = 0.2
      RenderPriority = 7  FontSize = 12  VAlign = 1  HAlign = 6
    }
    Faded = { Class = cGUIJYDynamicTextNode  Rectangle = Area  Font = dejavu_sans.fnt  Alpha = 0.75 }
    Title = { Class = cGUIJYStaticTextNode  Rectangle = Area  Font = dejavu_sans.fnt  Text = title  ToUpperCase = 1 }
    Group = {
      Class = cGUIJYTextGroupNode  Rectangle = Area  Font = dejavu_sans.fnt
      Left = { Class = cGUIJYSubTextNode  OffsetX = 0  OffsetY = 0  SizeX = 0.5  SizeY = 1  Color = 0xFF0000  Alpha = 0.25 }
      Right = { Class = cGUIJYSubTextNode  OffsetX = 0.5  OffsetY = 0.5  SizeX = 0.5  SizeY = 0.5  Color = 0x00FF00 }
    }
  }
}
)";

// The default values checked here come from a node given only Class, Rectangle and Font.
TEST_F(TextMovieFixture, PropertiesTakeTheirDefaultsAndSelectionAlphaFallsBackToAlpha) {
  cGUIJYMovie& movie = load(kTexts);
  auto& plain = node<cGUIJYDynamicTextNode>(movie, "Root.Button.Plain");
  EXPECT_FLOAT_EQ(plain.mAlpha, 0.5f);
  EXPECT_FLOAT_EQ(plain.mSelectionAlpha, 0.5f);
  EXPECT_EQ(plain.mVAlign, 2);
  EXPECT_EQ(plain.mHAlign, 4);
  EXPECT_TRUE(plain.mCorrectPixels);
  EXPECT_EQ(plain.GetKind(), cGUIJYMovieNode::kKindText);
  // Faded has Alpha 0.75 and no SelectionAlpha, so the selection alpha copies it. Caption's
  // explicit 0.2 wins over its Alpha of 0.8.
  EXPECT_FLOAT_EQ(node<cGUIJYDynamicTextNode>(movie, "Root.Button.Faded").mSelectionAlpha, 0.75f);
  auto& caption = node<cGUIJYDynamicTextNode>(movie, "Root.Button.Caption");
  EXPECT_FLOAT_EQ(caption.mSelectionAlpha, 0.2f);
  // Color 0xFF8000 is read byte by byte over 255: 0xFF gives 1, 0x80 gives 128/255 and 0x00 gives
  // 0.
  const Jy::ColorRgb3f colour = caption.GetColor();
  EXPECT_FLOAT_EQ(colour.red, 1.0f);
  EXPECT_FLOAT_EQ(colour.green, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(colour.blue, 0.0f);
  // SelectionColor 0x0080FF has 0xFF as its last byte, so blue is 1.
  EXPECT_FLOAT_EQ(caption.GetSelectionColor().blue, 1.0f);
  // -1 is white.
  EXPECT_FLOAT_EQ(plain.GetColor().green, 1.0f);

  // Hidden: no text object; shown: one from the pool at the configured
  // colours, the font's own size for -1 and the given one otherwise.
  EXPECT_EQ(plain.GetTextObject(), nullptr);
  // Show is what takes text objects from the pool, so the null check above must come before it.
  movie.Show();
  cRenderableTextObject& text = must(plain.GetTextObject());
  expectColour(text, 1.0f, 1.0f, 1.0f, 0.5f, "plain");
  // Plain gives no FontSize and falls back to the font's own size. Caption's FontSize 12 is passed
  // to its object unchanged.
  EXPECT_FLOAT_EQ(text.GetFontSize(), must(plain.GetFont()).GetFontSize());
  EXPECT_FLOAT_EQ(must(caption.GetTextObject()).GetFontSize(), 12.0f);
  expectColour(must(caption.GetTextObject()), 1.0f, 128.0f / 255.0f, 0.0f, 0.8f, "caption");
  // The box is the button's area.
  EXPECT_FLOAT_EQ(text.GetBoxWidth(), must(plain.GetRectangle()).width);
  // A dynamic text starts empty, and in the scene.
  EXPECT_TRUE(text.IsTextSet());
  // No text has been given yet, so the layout has no lines even though a text counts as set.
  EXPECT_EQ(text.GetTextInfo().lineCount, 0);
}

TEST_F(TextMovieFixture, TextObjectsReturnToThePoolAtHideAndAreTakenAgainAtShow) {
  cGUIJYMovie& movie = load(kTexts);
  movie.Show();
  // The count is taken after the first Show so the second Show can be compared against it.
  const std::int32_t made = lib().GetTextObjectCount();
  // Four texts and two sub texts.
  EXPECT_EQ(made, 6);
  movie.Hide();
  // One node of each kind is checked: a dynamic text, a static text and a sub text.
  for (const char* path : {"Root.Button.Plain", "Root.Button.Title", "Root.Button.Group.Left"})
    EXPECT_EQ(node<cGUIJYTextNode>(movie, path).GetTextObject(), nullptr) << path;
  movie.Show();
  // An unchanged count means the second Show reused the pooled objects rather than making new
  // ones.
  EXPECT_EQ(lib().GetTextObjectCount(), made);
  movie.Hide();
}

// A movie its holder keeps past the GUI: the GUI's end hides it, so it
// holds no text object or model of the library that is gone.
TEST_F(TextMovieFixture, TheGuisEndHidesAMovieStillShown) {
  // The shared pointer keeps the movie alive after the fixture's own list lets go of it at the
  // clear below.
  Jy::SharedPointer<cGUIJYMovie> kept(&load(kTexts));
  kept->Show();
  ASSERT_NE(node<cGUIJYTextNode>(*kept, "Root.Button.Plain").GetTextObject(), nullptr);
  EXPECT_EQ(lib().GetShownMovieCount(), 1);
  movies.clear();
  // The GUI is destroyed while the movie is still shown, which is the case under test.
  GUI::gGUI.Destroy();
  EXPECT_FALSE(kept->IsShown());
  EXPECT_EQ(lib().GetShownMovieCount(), 0);
  for (const char* path : {"Root.Button.Plain", "Root.Button.Title", "Root.Button.Group.Left"})
    EXPECT_EQ(node<cGUIJYTextNode>(*kept, path).GetTextObject(), nullptr) << path;
  std::int32_t drawn = 0;
  // Every non-null renderable slot in the scene would be something still drawn, so zero means the
  // movie left nothing behind.
  for (const Jy::Fp::Space* space : scene.renderables) drawn += space != nullptr ? 1 : 0;
  EXPECT_EQ(drawn, 0);
  // The last reference is dropped here, inside the test body.
  kept = Jy::SharedPointer<cGUIJYMovie>();
}

TEST_F(TextMovieFixture, StaticTextsShowTheirKeysTextInUpperCaseCutAt256Characters) {
  // Layouts compared with a dynamic text given the expected text.
  struct Case {
    std::u16string table;
    std::u16string expected;
  };
  // The first case checks upper-casing of accented letters. The second checks that 300 characters
  // become 256 upper-case ones.
  const std::vector<Case> cases = {
      {u"menu \u00e9t\u00e9", u"MENU \u00c9T\u00c9"},
      {std::u16string(300, u'w'), std::u16string(256, u'W')},
  };
  for (const Case& c : cases) {
    // The string table is set before each load, so each case's fresh movie reads its own text for
    // the key "title".
    params->text = FontTest::ucs2(c.table);
    cGUIJYMovie& movie = load(kTexts);
    movie.Show();
    const cRenderableTextObject::sTextInfo got =
        must(node<cGUIJYStaticTextNode>(movie, "Root.Button.Title").GetTextObject()).GetTextInfo();
    // The owner binds to Plain in the movie just loaded, which shares Title's font and rectangle,
    // so equal layouts mean equal texts.
    cGUIJYMovieNodeOwner plain;
    plain.Set(movies.back(), "Root.Button.Plain");
    plain.SetScaleText(FontTest::ucs2(c.expected), -1.0f, 12.0f);
    const cRenderableTextObject::sTextInfo want = must(plain.AsText()).GetTextInfo();
    EXPECT_GT(got.lineCount, 0);
    // Line count, width and height together stand in for comparing the laid-out text itself.
    EXPECT_EQ(got.lineCount, want.lineCount);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
    // Lower case lays out narrower: the conversion took place.
    plain.SetScaleText(FontTest::ucs2(c.table), -1.0f, 12.0f);
    // Laying out the raw table text gives another width. For the second case, 300 'w' against 256
    // 'W' also differ, so the cut shows too.
    EXPECT_NE(must(plain.AsText()).GetTextInfo().width, want.width);
    movie.Hide();
  }
}

TEST_F(TextMovieFixture, TheConfiguredPriorityReturnsAtHide) {
  cGUIJYMovie& movie = load(kTexts);
  movie.Show();
  auto& caption = node<cGUIJYDynamicTextNode>(movie, "Root.Button.Caption");
  Jy::EffectMaterial& material = must(must(caption.GetTextObject()).GetMaterial());
  EXPECT_EQ(material.renderPriority, 7);
  // Without a configured priority the node reads the material's back.
  auto& plain = node<cGUIJYDynamicTextNode>(movie, "Root.Button.Plain");
  // Plain configures no RenderPriority, so the node stores the priority its material already had.
  EXPECT_EQ(plain.mRenderPriority, must(must(plain.GetTextObject()).GetMaterial()).renderPriority);
  cGUIJYMovieNodeOwner owner;
  owner.Set(movies.back(), "Root.Button.Caption");
  owner.SetRenderPriority(5);
  // The priority is offset from the configured one, 7 + 5 = 12, not set outright to 5.
  EXPECT_EQ(material.renderPriority, 12);
  // Hide puts the material back at the configured 7. The object goes back to the pool with this
  // same material.
  movie.Hide();
  // The pooled object keeps its material: it holds the configured value again.
  EXPECT_EQ(material.renderPriority, 7);
}

TEST_F(TextMovieFixture, ARectangleTheModelLacksShowsNoTextAndIsLoggedOnce) {
  // "Nothing" names no space in the button model. "quad" is a mesh rather than a rectangle.
  // Neither node can place a text.
  cGUIJYMovie& movie = load(R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_button.jym
  Lost = { Class = cGUIJYDynamicTextNode  Rectangle = Nothing  Font = dejavu_sans.fnt }
  Mesh = { Class = cGUIJYStaticTextNode  Rectangle = quad  Font = dejavu_sans.fnt  Text = title }
}
)");
  // Capture starts after the load, so only messages from Show and the calls below are counted.
  JyTest::LogCapture log(log_gui);
  for (int round = 0; round < 2; ++round) {
    movie.Show();
    for (const char* path : {"Root.Lost", "Root.Mesh"}) {
      auto& text = node<cGUIJYTextNode>(movie, path);
      EXPECT_TRUE(text.IsShown()) << path;
      EXPECT_EQ(text.GetTextObject(), nullptr) << path;
      cGUIJYMovieNodeOwner owner;
      owner.Set(movies.back(), &text);
      // Calls that would reach a text object must simply do nothing when there is none.
      owner.SetScaleText(FontTest::ucs2(u"x"), 0.0f, 12.0f);
      owner.SetSelectionTextColor(true);
      text.SetVisibility(false);
    }
    movie.Process(0.1f);
    movie.Hide();
  }
  int lost = 0;
  for (const std::string& message : log.messages)
    lost += message.find("finds no rectangle") != std::string::npos;
  // Two nodes over two rounds would give four messages if each Show logged; two means once per
  // node.
  EXPECT_EQ(lost, 2);
  // No object was ever taken from the pool for either node.
  EXPECT_EQ(lib().GetTextObjectCount(), 0);
}

TEST_F(TextMovieFixture, SubTextsMoveWithTheirGroupAndKeepTheirOwnColours) {
  cGUIJYMovie& movie = load(kTexts);
  movie.Show();
  // A zero-length Process is needed so the sub texts are placed before their positions are read.
  movie.Process(0.0f);
  auto& left = node<cGUIJYSubTextNode>(movie, "Root.Button.Group.Left");
  auto& right = node<cGUIJYSubTextNode>(movie, "Root.Button.Group.Right");
  cRenderableTextObject& l = must(left.GetTextObject());
  cRenderableTextObject& r = must(right.GetTextObject());
  expectColour(l, 1.0f, 0.0f, 0.0f, 0.25f, "left");
  // Right sets no Alpha and so takes the default 0.5.
  expectColour(r, 0.0f, 1.0f, 0.0f, 0.5f, "right");
  // Each box is its share of the rectangle.
  const float width = must(left.GetRectangle()).width;
  // Left's SizeX of 0.5 gives half the rectangle's width.
  EXPECT_FLOAT_EQ(l.GetBoxWidth(), width * 0.5f);
  EXPECT_FLOAT_EQ(r.GetBoxHeight(), must(right.GetRectangle()).length * 0.5f);
  const Jy::Point3_float l0 = placed(l);
  const Jy::Point3_float r0 = placed(r);
  // Right's OffsetX of 0.5 puts its origin half a width to the right of Left's, which sits at
  // offset 0.
  EXPECT_NEAR(r0.x - l0.x, width * 0.5f, 1e-4f);

  // The button moves by (1, -0.5): both follow at the next validation.
  Jy::Matrix_float offset = Jy::Matrix_float::identity;
  // Entries 12 and 13 are the translation x and y, the same entries placed reads back.
  offset.m[12] = 1.0f;
  offset.m[13] = -0.5f;
  node<cGUIJYModelNode>(movie, "Root.Button").SetOffsetMatrix(offset);
  // The new placement is applied only when the movie is processed again.
  movie.Process(0.0f);
  for (const auto& [was, text] : {std::pair{l0, &l}, std::pair{r0, &r}}) {
    const Jy::Point3_float now = placed(*text);
    EXPECT_NEAR(now.x - was.x, 1.0f, 1e-4f);
    EXPECT_NEAR(now.y - was.y, -0.5f, 1e-4f);
  }
  movie.Hide();
}

// The clone is built from the loaded movie and is not shown, so only node properties and parent
// links are compared.
TEST_F(TextMovieFixture, ClonesCopyTheirPropertiesButTheStaticMinimumSize) {
  cGUIJYMovie& movie = load(R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_button.jym
  Title = { Class = cGUIJYStaticTextNode  Rectangle = Area  Font = dejavu_sans.fnt  Text = title
            MinFontSize = 20  Color = 0x123456  Alpha = 0.3  MaterialIndex = 0  LineSpacing = 2  Large = 1 }
  Group = { Class = cGUIJYTextGroupNode  Rectangle = Area  Font = dejavu_sans.fnt
            Sub = { Class = cGUIJYSubTextNode  OffsetX = 0.25  OffsetY = 0.5  SizeX = 0.5  SizeY = 0.25  ToUpperCase = 1 } }
}
)");
  auto& title = node<cGUIJYStaticTextNode>(movie, "Root.Title");
  EXPECT_EQ(title.mMinFontSize, 20);
  Jy::SharedPointer<cGUIJYMovie> clone(movie.Clone());
  auto& copy = static_cast<cGUIJYStaticTextNode&>(must(must(clone->GetRoot()).GetNode("Root.Title")));
  // The clone does not carry MinFontSize 20 over and holds 12 instead, while the other properties
  // below are copied.
  EXPECT_EQ(copy.mMinFontSize, 12);
  EXPECT_EQ(copy.GetTextKey(), title.GetTextKey());
  EXPECT_EQ(copy.GetFontIndex(), title.GetFontIndex());
  // 0x123456 ends in the byte 0x56, which is the blue component.
  EXPECT_FLOAT_EQ(copy.GetColor().blue, 0x56 / 255.0f);
  EXPECT_FLOAT_EQ(copy.mAlpha, 0.3f);
  EXPECT_EQ(copy.mLineSpacing, 2);
  EXPECT_TRUE(copy.mLarge);
  EXPECT_EQ(copy.GetParent(), clone->GetRoot());
  auto& sub = static_cast<cGUIJYSubTextNode&>(must(must(clone->GetRoot()).GetNode("Root.Group.Sub")));
  // Parent links point into the clone's own tree, not back to the original movie.
  EXPECT_EQ(sub.GetParent(), must(clone->GetRoot()).GetNode("Root.Group"));
  EXPECT_FLOAT_EQ(sub.GetOffset().x, 0.25f);
  EXPECT_FLOAT_EQ(sub.GetSize().y, 0.25f);
  EXPECT_TRUE(sub.mUpperCase);
}

}  // namespace

namespace {

TEST_F(TextMovieFixture, SelectionColoursBlendFromTheDefaultAtZeroToTheSelectionAtOne) {
  cGUIJYMovie& movie = load(kTexts);
  movie.Show();
  cGUIJYMovieNodeOwner caption;
  caption.Set(movies.back(), "Root.Button.Caption");
  const cRenderableTextObject& text = must(caption.AsText());
  // Index 0 of the owner's materials is the text object's own material.
  EXPECT_EQ(caption.AsMaterial(0), text.GetMaterial());
  const float g = 128.0f / 255.0f;
  caption.SetSelectionTextColor(true);
  expectColour(text, 0.0f, g, 1.0f, 0.2f, "selected");
  // The first argument blends from the default colour at 0 to the selection colour at 1. The
  // second argument says whether alpha blends too.
  caption.AnimateSelectionColor(0.0f, true);
  expectColour(text, 1.0f, g, 0.0f, 0.8f, "blend 0");
  caption.AnimateSelectionColor(1.0f, true);
  expectColour(text, 0.0f, g, 1.0f, 0.2f, "blend 1");
  caption.SetDefaultTextColor(true);
  expectColour(text, 1.0f, g, 0.0f, 0.8f, "default");
  // Halfway; without alpha the alpha stays.
  caption.AnimateSelectionColor(0.5f, false);
  // At 0.5, red goes from 1 to 0 and gives 0.5, and blue goes from 0 to 1 and gives 0.5. Green is
  // g at both ends, and alpha stays at 0.8 because the flag is false.
  expectColour(text, 0.5f, g, 0.5f, 0.8f, "halfway");
  // Not clamped.
  caption.AnimateSelectionColor(2.0f, true);
  // At 2, red is 1 + 2 × (0 − 1) = −1, blue is 0 + 2 × 1 = 2, and alpha is 0.8 + 2 × (0.2 − 0.8) =
  // −0.4.
  expectColour(text, -1.0f, g, 2.0f, 0.8f - 2.0f * 0.6f, "beyond");
  movie.Hide();
}

}  // namespace
