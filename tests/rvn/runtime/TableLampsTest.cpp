// The running table binds its script's lamps to its host table: a lamp
// script lights the host's own lamp material, and a downloaded table whose
// lamp names a node its model lacks is refused instead of stopping.

#include <cstring>

#include <gtest/gtest.h>

#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Space.h"
#include "jy/scene/TransformableMesh.h"
#include "light/Light1.h"
#include "rvn/lights/Lamps.h"
#include "tests/rvn/runtime/HostedTable.h"

namespace {

float Amount(const Jy::EffectMaterial& material) {
  const std::int32_t index = material.findParameterIndexByName(Jy::PureString("amount"));
  EXPECT_GE(index, 0);
  float v = 0.0f;
  if (index >= 0) std::memcpy(&v, &material.parameters[index].value[0], 4);
  return v;
}

class TableLamps : public HostedTableTest::HostedTable {
 protected:
  // A lamp on the node, a steady effect and a controller over the lamp.
  bool BuildLamp(const char* node, bool downloaded) {
    return Build({{"lamp", "Light"}, {"steady", "Flash"}, {"ctrl", "LightController"}},
                 {std::string("lamp.geometry = \"") + node + "\"", "lamp.onTime = 0.0", "steady.onTime = 1.0",
                  "steady.offTime = 1.0", "steady.count = 0", "ctrl.prg = steady", "ctrl.lamplist = lamp"},
                 downloaded);
  }
};

TEST_F(TableLamps, ALampScriptLightsTheHostsOwnLamp) {
  ASSERT_TRUE(BuildLamp("lamp_a", false)) << LoadError();
  PlayTable& host = *table_->GetHost();
  auto* lamp = Find<VXLight>("lamp");
  ASSERT_NE(lamp, nullptr);
  Light1* light = lamp->GetLamp();
  ASSERT_NE(light, nullptr);
  // Bound to the host's node, its lamp material and its per-frame list.
  auto& node =
      static_cast<Jy::Fp::Transformable_Mesh&>(host.tableModel.getSpaceByName(Jy::PureString("lamp_a")));
  EXPECT_EQ(light->node, &node);
  ASSERT_NE(light->material, nullptr);
  EXPECT_EQ(node.mesh()->surface(0).material(), light->material);
  bool listed = false;
  for (Processable* processable : host.processables) listed = listed || processable == light;
  EXPECT_TRUE(listed);

  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FLOAT_EQ(Amount(*light->material), 0.0f) << "dark until a controller lights it";
  ASSERT_TRUE(StockTest::Call(Find<VXTarget>("ctrl"), "activate"));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FLOAT_EQ(Amount(*light->material), lamp->intensity);

  // Shutdown lets go of the host before it goes.
  table_->ShutdownTable();
  EXPECT_EQ(table_->GetAllLightController().GetHost(), nullptr);
}

TEST_F(TableLamps, ADownloadedTableWhoseLampNamesNoNodeIsRefused) {
  EXPECT_FALSE(BuildLamp("no_such_lamp", true));
  EXPECT_EQ(LoadError(), "a node the table needs is missing");
}

}  // namespace
