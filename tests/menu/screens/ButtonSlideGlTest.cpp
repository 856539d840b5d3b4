// The pause screen's buttons and shortcuts and the collection's root
// buttons on the generated GUI package slide in as one piece: while the
// face travels in from the left, the caption and the symbol keep their
// places on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "menu/widgets/ButtonSet.h"
#include "tests/menu/widgets/WidgetPage.h"
#include "tools/guipack/GuiPauseKit.h"

namespace {

struct SlideCase {
  const char* movie;
  const char* path;
  bool caption;
  bool icon;
  // Where the caption's rectangle and the symbol rest above the face's
  // centre (the kit's places).
  const char* captionArea;
  float captionY;
  float iconY;
};

class ButtonSlide : public WidgetTest::PageFixture, public ::testing::WithParamInterface<SlideCase> {
 protected:
  cGUIJYMovieNode* node(const std::string& path) const {
    return movie->GetRoot()->GetNode(Jy::PureString(path.c_str()));
  }
  // The world place (x 12, y 13) of a space of the button's model.
  float spaceAt(const cButtonSetButton& button, const char* name, int axis) const {
    const cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(button.GetOwner().GetNode());
    const Jy::Fp::Transformable* space = model->FindSpaceByName(Jy::PureString(name));
    return space != nullptr ? space->worldMatrix().m[axis] : NAN;
  }
  float faceX(const cButtonSetButton& button) const { return spaceAt(button, "quad", 12); }
  float captionX(const std::string& path) const {
    auto* text = dynamic_cast<cGUIJYTextNode*>(node(path + ".Caption"));
    if (text == nullptr || text->GetTextObject() == nullptr) return NAN;
    return text->GetTextObject()->GetRenderable().worldMatrix().m[12];
  }
  float iconAt(const std::string& path, int axis) const {
    const cGUIJYModelNode* icon = cGUIJYModelNode::AsModelNode(node(path + ".Icon"));
    const Jy::Fp::Transformable* root = icon != nullptr ? icon->GetRootSpace() : nullptr;
    return root != nullptr ? root->worldMatrix().m[axis] : NAN;
  }
  float iconX(const std::string& path) const { return iconAt(path, 12); }
};

TEST_P(ButtonSlide, TheCaptionAndTheSymbolTravelWithTheFace) {
  const SlideCase& c = GetParam();
  load(c.movie);
  auto* button = new cButtonSetButton(&group, movie, Jy::PureString(c.path), 1, 0.0f);
  start();
  // Where everything stands once the button has come in.
  struct Sample {
    float face, caption, icon;
  };
  std::vector<Sample> samples;
  for (int frame = 0; frame < 40; ++frame) {
    step();
    samples.push_back({faceX(*button), captionX(c.path), iconX(c.path)});
  }
  const Sample rest = samples.back();
  ASSERT_FALSE(std::isnan(rest.face));
  if (c.caption) {
    ASSERT_FALSE(std::isnan(rest.caption));
  }
  if (c.icon) {
    ASSERT_FALSE(std::isnan(rest.icon));
  }
  // The slide was seen: the face stood well left of its place.
  float travelled = 0.0f;
  for (const Sample& s : samples) travelled = std::max(travelled, std::fabs(s.face - rest.face));
  EXPECT_GT(travelled, 1.0f) << "the face never slid";
  // At rest the caption and the symbol stand in their own places on the
  // face, not pulled to its centre.
  const float faceY = spaceAt(*button, "quad", 13);
  if (c.caption) {
    EXPECT_NEAR(spaceAt(*button, c.captionArea, 13) - faceY, c.captionY, 1e-3f);
  }
  if (c.icon) {
    EXPECT_NEAR(iconAt(c.path, 13) - faceY, c.iconY, 1e-3f);
  }
  for (std::size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(i);
    const Sample& s = samples[i];
    // The text snaps to the pixel grid: within a hundredth of a unit.
    if (c.caption) {
      EXPECT_NEAR(s.caption - s.face, rest.caption - rest.face, 0.02f) << "the caption stayed behind";
    }
    if (c.icon) {
      EXPECT_NEAR(s.icon - s.face, rest.icon - rest.face, 0.02f) << "the symbol stayed behind";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ButtonSlide,
    ::testing::Values(
        SlideCase{"pause_screen.cfg", "Root.Shortcuts.Options", true, true, "CaptionArea",
                  GuiPack::kPauseRowCaptionY, GuiPack::kPauseRowIconY},
        SlideCase{"pause_screen.cfg", "Root.Buttons.Resume", true, false, "Area", 0.0f, 0.0f},
        SlideCase{"scripted_pause_screen.cfg", "Root.Shortcuts.Options", true, true, "CaptionArea",
                  GuiPack::kPauseRowCaptionY, GuiPack::kPauseRowIconY},
        SlideCase{"collection_screen.cfg", "Root.Buttons.Options", false, true, nullptr, 0.0f, 0.0f},
        SlideCase{"collection_screen.cfg", "Root.Buttons.FBButton", true, true, "CaptionArea",
                  GuiPack::kShortcutCaptionY, GuiPack::kShortcutIconY},
        SlideCase{"collection_group_screen.cfg", "Root.Buttons.Options", false, true, nullptr, 0.0f, 0.0f}));

}  // namespace
