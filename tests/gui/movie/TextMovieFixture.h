#pragma once

// The kit's movies with the build's DejaVu Sans font and the panel's
// GUI-effect material as the text material declared (GUI_FONT_DIR names
// the built fonts).

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/font/RenderableTextObject.h"
#include "jy/scene/EffectMaterial.h"
#include "tests/gui/movie/MovieTestSupport.h"

namespace MovieTest {

// The built font as "fonts/dejavu_sans.fnt" of the fake file system.
inline void putKitFont(JyTest::FakeFileSystem& files) {
  std::ifstream font(GUI_FONT_DIR "/dejavu_sans.fnt", std::ios::binary);
  ASSERT_TRUE(font) << "the build makes " GUI_FONT_DIR "/dejavu_sans.fnt";
  files.put("fonts/dejavu_sans.fnt", std::vector<std::uint8_t>((std::istreambuf_iterator<char>(font)),
                                                               std::istreambuf_iterator<char>()));
}

// The GUI init configuration that declares the font and the text material.
inline std::string textInitConfig() {
  return "MaterialLib = [ { File = gui_panel.jym  TextMaterial = panel } ]\n"
         "Fonts = [ { Type = JY  File = dejavu_sans.fnt } ]\n";
}

// The kit's movies with a font and a text material declared.
class TextMovieFixture : public MovieFixture {
 protected:
  void SetUp() override {
    putKitFont(files);
    MovieFixture::SetUp();
  }
  std::string initConfig() const override { return textInitConfig(); }
  static float parameter(const cRenderableTextObject& text, const char* name, int component) {
    const Jy::EffectMaterial& material = must(text.GetMaterial());
    float value = 0.0f;
    std::memcpy(&value, &material.parameters[material.getParameterIndexByName(name)].value[component], 4);
    return value;
  }
  static void expectColour(const cRenderableTextObject& text, float r, float g, float b, float alpha,
                           const char* what) {
    EXPECT_FLOAT_EQ(parameter(text, "color", 0), r) << what;
    EXPECT_FLOAT_EQ(parameter(text, "color", 1), g) << what;
    EXPECT_FLOAT_EQ(parameter(text, "color", 2), b) << what;
    EXPECT_FLOAT_EQ(parameter(text, "alpha", 0), alpha) << what;
  }
  static Jy::Point3_float placed(cRenderableTextObject& text) {
    const Jy::Matrix_float& m = text.GetRenderable().worldMatrix();
    return {m.m[12], m.m[13], m.m[14]};
  }
};

}  // namespace MovieTest
