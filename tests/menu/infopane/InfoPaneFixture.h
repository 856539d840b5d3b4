#pragma once

// The info-pane layers of the generated GUI packages, loaded as the program
// loads its default layers, beside a bare "Screens" layer whose info-pane
// spot they wait for, with a table list of a few records and probe panes and
// dials whose data the tests set. Time is the GUI root's frames of a fixed
// step.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "content/FriendsLeaderboard.h"
#include "content/PreviewTableInfo.h"
#include "content/TableInfoHolder.h"
#include "content/VedezizAvedInfoHolder.h"
#include "gui/GUI.h"
#include "jy/render/BitmapRepository.h"
#include "menu/LOMLayerList.h"
#include "menu/infopane/DescriptionPane.h"
#include "menu/infopane/InfoPane.h"
#include "menu/infopane/InfoPaneDialSwitch.h"
#include "menu/infopane/InfoPaneLayer.h"
#include "menu/layers/LOMScreenLayer.h"
#include "online/TextureManager.h"
#include "shell/StringTable.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/support/ScopedServices.h"

namespace InfoPaneTest {

// A pane whose validity, loading, icon override and header the test sets;
// it counts its Activated calls.
class cProbeInfoPane : public cInfoPane {
  RTI_DECLARE_CLASS(cProbeInfoPane)

 public:
  void ProcessPane(bool, std::int32_t contextId, std::int32_t) override {
    mDataValid = valid;
    seenTable = contextId;
  }
  bool HasIconOverride() const override { return iconOverride; }
  Jy::PureUcs2 GetHeaderText() const override { return Jy::PureUcs2(header.data, header.length); }
  void Activated() override {
    ++activated;
    cInfoPane::Activated();
  }

  bool valid = true;
  bool iconOverride = false;
  std::int32_t seenTable = -2;
  std::int32_t activated = 0;
  Jy::Ucs2 header;
};

// The default dial with its scroller's speed and click flag in the test's
// hands.
class cProbeDefaultDial : public cInfoPaneDefaultDialSwitch {
  RTI_DECLARE_CLASS(cProbeDefaultDial)

 public:
  void SetSpeed(float speed) { mScroller.velocity = speed; }
  void SetClickPending(bool pending) { mClickPending = pending; }
  tVisibleOptions& Visible() { return mVisible; }
};

inline Jy::Ucs2 Wide(const std::string& text) {
  Jy::Ucs2 wide;
  wide.set(text.data(), static_cast<std::int32_t>(text.size()));
  return wide;
}

inline std::string Narrow(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text[i] & 0x7F);
  return out;
}

class Fixture : public MenuTest::PackageGlFixture {
 protected:
  static constexpr float kStep = 1.0f / 30.0f;

  Fixture() : MenuTest::PackageGlFixture(64) {}

  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    table.addData(Jy::PureString("INFOPANEL_DESCRIPTION"), Wide("Description"));
    table.addData(Jy::PureString("PKG_NAME"), Wide("Pack name"));
    table.addData(Jy::PureString("PKG_DESC"), Wide("Pack text"));
    table.sort();
    previousTable = StringTable::sInstance;
    StringTable::sInstance = &table;
    gTableInfoHolder.Destroy();
    AddTable(1, "First table", "About the first", 6, -1);
    AddTable(2, "Second table", "About the second", 6, -1);
    gActiveTableID = 1;
    screens = new cLOMScreenLayer;
    screens->SetLayerName(Jy::PureString("Screens"));
    GUI::gGUI.AddGUILayer(screens);
  }

  void TearDown() override {
    if (GUI::gGUI.IsInitialized()) GUI::gGUI.GetGraphicsLib().RemoveFrom();
    LOMLayerList::Destroy(layers);
    layers.removeAll();
    GUI::gGUI.RemoveGUILayer(Jy::PureString("Screens"));
    gTableInfoHolder.Destroy();
    for (cPreviewTableInfo* preview : previews) delete preview;
    previews.clear();
    gActiveTableID = -1;
    StringTable::sInstance = previousTable;
    scoreServices.Restore();
    MenuTest::PackageGlFixture::TearDown();
  }

  cTableInfoBase& AddTable(std::int32_t id, const char* name, const char* description, std::int8_t state,
                           std::int8_t group) {
    cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(id);
    record.hasTableInfo = true;
    record.tableInfo.name = Jy::String(name);
    record.tableInfo.description = Jy::String(description);
    record.state = state;
    record.groupId = group;
    return record;
  }

  // The layers of that file of the package, loaded and posted.
  void Load(const char* config) {
    LOMLayerList::AppendFromConfig(Jy::PureString(config), layers, true);
    LOMLayerList::Load(layers, holder->loads);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    LOMLayerList::Upload(layers, holder->uploads);
    GUI::gGUI.GetGraphicsLib().Upload();
    LOMLayerList::Post(layers);
  }
  cInfoPaneLayer* Layer(const char* name) {
    for (const Jy::SharedPointer<GUI::cGUILayer>& layer : layers) {
      if (layer->GetLayerName() == Jy::PureString(name)) return static_cast<cInfoPaneLayer*>(layer.get());
    }
    return nullptr;
  }
  static cProbeInfoPane* Probe(cInfoPaneLayer* layer, std::int32_t index) {
    return static_cast<cProbeInfoPane*>(cInfoPaneLayer::HandlerOf(layer->GetPanes()[index]));
  }

  // One frame: the update, then the movies move as drawing begins.
  static void Frame() {
    GUI::gGUI.Process(kStep);
    GUI::gGUI.PreRender();
  }
  void Frames(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) Frame();
  }
  // Frames until the condition holds; false when it never does.
  template <class F>
  bool Until(F condition, std::int32_t limit = 600) {
    for (std::int32_t i = 0; i < limit; ++i) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }
  // Shown and at rest.
  bool Show(cInfoPaneLayer* layer) {
    layer->Activate(0);
    return Until([&] { return layer->GetState() == cInfoPaneLayer::kIdle; });
  }
  // Idle time passes in frames; the layer's own clock is the frames'.
  void Idle(float seconds) { Frames(static_cast<std::int32_t>(seconds / kStep + 0.5f)); }

  StringTable table;
  StringTable* previousTable = nullptr;
  // The score panes bring the friends' lists, the king and the avatar cache
  // up: they go with the test.
  JyTest::ScopedServices<FriendsLBInfoHolder, VedezizAvedInfoHolder, TextureManager> scoreServices;
  cLOMScreenLayer* screens = nullptr;  // held by the GUI root
  GUI::tGUILayerList layers;
  std::vector<cPreviewTableInfo*> previews;
};

}  // namespace InfoPaneTest
