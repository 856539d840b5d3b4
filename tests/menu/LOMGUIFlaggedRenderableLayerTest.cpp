// The menu hosts' render passes reach every active layer that offers the
// flagged-renderable interface, in the GUI root's order, with the pass's
// flags.
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/GUILayer.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "tests/gui/GUITestParams.h"

namespace {

std::vector<std::string> drawn;

// A layer that draws in flagged passes only when it offers the interface.
class FlaggedLayer : public GUITest::PlainLayer, public cLOMGUIFlaggedRenderableLayerInterface {
  RTI_DECLARE_LAYER_CLASS(FlaggedLayer)

 public:
  FlaggedLayer() = default;
  FlaggedLayer(const char* name, std::int16_t priority, bool active) : mActive(active) {
    SetLayerName(name);
    mPriority = priority;
  }
  using GUI::cGUILayer::Render;
  void Render(std::int32_t flags) override {
    drawn.push_back(std::string(GetLayerName().data, GetLayerName().length) + ":" + std::to_string(flags));
  }
  bool IsActive() const override { return mActive; }

  bool mActive = true;
};

RTI_DEFINE_LAYER_CLASS(FlaggedLayer)
void FlaggedLayer::InitClass(cClassRTIBase* rti, FlaggedLayer*) {
  RTI_ADD_PARENT(rti, GUI::cGUILayer);
  RTI_ADD_INTERFACE(rti, FlaggedLayer, cLOMGUIFlaggedRenderableLayerInterface);
}

// The same layer without the interface.
class PlainLayer : public FlaggedLayer {
  RTI_DECLARE_LAYER_CLASS(PlainLayer)

 public:
  PlainLayer(const char* name, std::int16_t priority) : FlaggedLayer(name, priority, true) {}
  PlainLayer() = default;
};

RTI_DEFINE_LAYER_CLASS(PlainLayer)
void PlainLayer::InitClass(cClassRTIBase* rti, PlainLayer*) { RTI_ADD_PARENT(rti, GUI::cGUILayer); }

TEST(LOMGUIFlaggedRenderableLayer, RenderSpecificDrawsActiveOfferingLayersInOrder) {
  cClassRTIRegistry::GetInstance()->Initialize();
  drawn.clear();
  GUI::cGUI root;
  root.Initialize(new GUITest::TestParams);
  root.AddGUILayer(new FlaggedLayer("top", 9, true));
  root.AddGUILayer(new FlaggedLayer("off", 5, false));
  root.AddGUILayer(new PlainLayer("plain", 3));
  root.AddGUILayer(new FlaggedLayer("bottom", 1, true));
  root.Process(0.01f);
  root.RenderSpecific<cLOMGUIFlaggedRenderableLayerInterface>(0x84);
  EXPECT_EQ(drawn, (std::vector<std::string>{"bottom:132", "top:132"}));
}

}  // namespace
