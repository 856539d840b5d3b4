#pragma once

#include <gtest/gtest.h>

#include "gui/GUI.h"
#include "gui/graphics/GUIOpaqueQuads.h"
#include "gui/graphics/GUIPlainQuads.h"
#include "gui/graphics/GraphicsLib.h"
#include "jy/scene/EffectMaterial.h"
#include "tests/gui/GuiGlFixture.h"

namespace GUITest {

// A fixture whose init configuration lists four panel models: each taken
// as uploaded, drawn from the first up (the higher priority first). The
// GUI's draw hooks are off again after each test.
class FourModelsFixture : public GuiGlFixture {
 protected:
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
