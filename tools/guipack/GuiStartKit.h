#pragma once

// What the start-up and the main menu show, in gui.jyp (GUI units):
//
//   gui_splash_screen.jym    the landscape splash: root "splash" with the
//                            logo quad "logo" (gui_splash.jyt,
//                            kSplashLogoWidth x kSplashLogoHeight) on a
//                            backdrop "backdrop" (gui_splash_back.jyt) and
//                            the orthographic camera "Cam_Splash";
//   gui_splash_screen_p.jym  the portrait splash: the same with the logo
//                            turned tall;
//   gui_splash_screen.jya,
//   gui_splash_screen_p.jya  three clips ("logo1", "logo2", "logo3", one
//                            second each at 30 frames a second) that lift
//                            the logo from below the centre to above it;
//   gui_menu_bg.jym          the main menu's background: root "menu_bg"
//                            with a backdrop quad "quad" (gui_menu_bg.jyt)
//                            behind everything, the camera "Cam_GUI" of the
//                            panel and the dummies "HomeDummy" and
//                            "BackDummy" in the top corners (scaled by
//                            kMenuChromeScale) and the title's rectangle
//                            "TitleArea" between them.

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr float kSplashLogoWidth = 4.0f;
inline constexpr float kSplashLogoHeight = 2.0f;
inline constexpr int kSplashClipFrames = 30;
inline constexpr int kSplashClips = 3;
// The chrome's Home and Back in the main menu's top corners, at this share
// of the menus' button size.
inline constexpr float kMenuChromeScale = 0.5f;
// The screen's title between Home and Back, at their height and clear of
// them: the rectangle "TitleArea" of both menus' backgrounds.
inline constexpr float kChromeTitleWidth = 5.4f;
inline constexpr float kChromeTitleHeight = 0.7f;
void addChromeTitleArea(JyTool::ModelFile& model, float y);

JyTool::ModelFile splashModel(bool portrait);
JyaWriter::Animation splashAnimation();
JyTool::ModelFile menuBackgroundModel(const char* texture);
// The textures of the start-up kit, 4 x 4 solid RGBA, by file name.
inline constexpr std::array<KitTexture, 3> kStartKitTextures = {{
    {"gui_splash.jyt", {240, 140, 20, 255}},
    {"gui_splash_back.jyt", {10, 10, 10, 255}},
    {"gui_menu_bg.jyt", {20, 70, 90, 255}},
}};

void addStartKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
