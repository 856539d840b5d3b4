#pragma once

#include <gtest/gtest.h>

#include "gui/GUI.h"
#include "gui/graphics/GUIOpaqueQuads.h"
#include "gui/graphics/GUIPlainQuads.h"
#include "gui/graphics/GraphicsLib.h"
#include "jy/scene/EffectMaterial.h"
#include "tests/gui/GuiGlFixture.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GUITest {

// A fixture whose init configuration lists four panel models: each taken
// as uploaded, the fourth drawn first and the first last (the lower
// priority first). The GUI's draw hooks are off again after each test.
class FourModelsFixture : public GuiGlFixture {
 protected:
  // A 2 x 2 texture of four colours, one texel half see-through, and a
  // panel of the kit's effect showing it (whole.jym).
  void putFourColours() {
    files.put("gfx/four.jyt", JyTool::encodePlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, 1,
                                                     {250, 30, 60, 255, 20, 200, 90, 255, 70, 110, 240, 128,
                                                      255, 255, 255, 255}));
    files.put("gfx/whole.jym", JyTool::writeModel(JyTool::guiPanelModel(1.5f, 1.5f, "four.jyt")));
  }
  void takeModels() {
    for (int i = 0; i < 4; ++i) {
      const cGraphicsLib::sModelRef ref = GUI::gGUI.GetGraphicsLib().GetModel(i);
      ASSERT_NE(ref.resource, nullptr);
      ASSERT_TRUE(ref.resource->IsUploaded());
      models[i] = ref.resource->GetModel();
      material(i).renderPriority = 4 - i;
    }
  }
  void TearDown() override {
    UseOpaqueGUIQuads(false);
    UsePlainGUIQuads(false);
    GuiGlFixture::TearDown();
  }
  Jy::EffectMaterial& material(int i) {
    return static_cast<Jy::EffectMaterial&>(models[i]->getMaterialByName("panel"));
  }

  Jy::Fp::Model* models[4] = {};
};

}  // namespace GUITest
