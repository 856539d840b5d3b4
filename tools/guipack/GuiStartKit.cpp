/*
 * Builds the start-up kit: landscape and portrait splash models with a timed logo animation, the
 * main menu's background with its corner dummies and title rectangle, and their solid textures.
 * addStartKitFiles writes each model and texture entry once, except that both splash orientations
 * share one animation.
 */
#include "tools/guipack/GuiStartKit.h"
#include "tools/guipack/GuiArt.h"

#include <string>
#include <utility>

#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

JyTool::ModelFile splashModel(bool portrait) {
  // Portrait swaps the logo's sides, 4 x 2 becoming 2 x 4.
  const float w = portrait ? kSplashLogoHeight : kSplashLogoWidth;
  const float h = portrait ? kSplashLogoWidth : kSplashLogoHeight;
  // Four times the camera extent on a side; at z -1 it stays behind the logo at 0.
  const float backdrop = 4.0f * kCameraExtent;
  JyTool::ModelFile m =
      quadsModel("splash", {{"backdrop", "splash_back", "gui_splash_back.jyt", backdrop, backdrop, -1.0f},
                            {"logo", "splash_logo", portrait ? kSplashPortraitTexture : "gui_splash.jyt", w, h, 0.0f}});
  addCamera(m, "Cam_Splash");
  return m;
}

JyaWriter::Animation splashAnimation() {
  JyaWriter::Animation a;
  // Three clips of 30 frames give 90 frames at 30 a second.
  a.length = static_cast<float>(kSplashClipFrames * kSplashClips);
  a.rate = 30;
  const char* names[kSplashClips] = {"logo1", "logo2", "logo3"};
  std::vector<JyaWriter::TimeValue> y;
  for (int i = 0; i < kSplashClips; ++i) {
    const float from = static_cast<float>(i * kSplashClipFrames);
    const float to = from + static_cast<float>(kSplashClipFrames);
    a.clips.push_back({names[i], from, to});
    y.push_back({from, -1.0f});
    // Each clip keys -1 at its start and 1 just before its end, so clip 1 runs 30 to 59.9 and the
    // next clip's -1 at 60 lies on a different frame.
    y.push_back({to - 0.1f, 1.0f});
  }
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "logo", 1, JyaWriter::linearFloat(y)));
  return a;
}

JyTool::ModelFile menuBackgroundModel(const char* texture) {
  const float backdrop = 4.0f * kCameraExtent;
  // Nothing greys or clips the backdrop: the plain effect draws its screenful.
  JyTool::ModelFile m = quadsModel("menu_bg", {{"quad", "menu_bg", texture, backdrop, backdrop, -2.0f}}, true);
  addCamera(m, "Cam_GUI");
  // Home and Back at half the menus' size in the top corners, above the
  // screens' panels and the info pane.
  const float corner = kCameraExtent - kMenuChromeScale * kWidgetSize / 2.0f - 0.05f;
  for (const auto& [name, x] : {std::pair{"HomeDummy", -corner}, std::pair{"BackDummy", corner}}) {
    JyTool::Matrix& at = JyTool::addChild(m.root, JyTool::Node{}, name).local;
    at = JyTool::translation(x, corner, 0.5f);
    // Setting only the diagonal scales the dummy while keeping the translation written just above.
    at[0] = at[5] = at[10] = kMenuChromeScale;
  }
  addChromeTitleArea(m, corner);
  return m;
}

void addChromeTitleArea(JyTool::ModelFile& model, float y) {
  JyTool::addChild(model.root, JyTool::Node::rectangle(kChromeTitleHeight, kChromeTitleWidth), "TitleArea").local =
      JyTool::translation(0.0f, y, 0.5f);
}

void addStartKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_splash_screen.jym", JyTool::writeModel(splashModel(false))});
  files.push_back({"gui_splash_screen_p.jym", JyTool::writeModel(splashModel(true))});
  files.push_back({"gui_splash_screen.jya", JyaWriter::write(splashAnimation())});
  // Both orientations share the same clips, since the motion does not depend on the logo's shape.
  files.push_back({"gui_splash_screen_p.jya", JyaWriter::write(splashAnimation())});
  files.push_back({"gui_menu_bg.jym", JyTool::writeModel(menuBackgroundModel("gui_menu_bg.jyt"))});
  const KitTexture& logo = kStartKitTextures[0];
  // The one logo texture is painted twice, once per orientation.
  files.push_back({logo.file, splashLogo(logo, false)});
  files.push_back({kSplashPortraitTexture, splashLogo(logo, true)});
  const KitTexture& back = kStartKitTextures[1];
  files.push_back({back.file, paintedTexture(back, ArtStyle::flat)});
  files.push_back({kStartKitTextures[2].file, menuBackdrop(kStartKitTextures[2])});
}

}  // namespace GuiPack
