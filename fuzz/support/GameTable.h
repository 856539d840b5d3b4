#pragma once

// The running table of the game's fuzz targets: every script class of the
// balls and the game registered, the skeleton parsed and initialised (a
// skeleton of the target's own that fails is a fault of the target).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "jy/io/InputStream.h"
#include "rvn/balls/BallTypes.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/tilt/NudgeManager.h"
#include "vornix/VXInterface.h"
#include "vornix/VXResource.h"
#include "vornix/stock/StockObjects.h"

namespace FuzzGame {

inline std::unique_ptr<VXTable> MakeTable(const char* skeleton,
                                          RVNMultiplayerMode mode = kMultiplayerSingle) {
  RegisterStockTypes();
  RegisterDotMatrixTypes();
  RegisterRuntimeTypes();
  RegisterTiltTypes();
  RegisterScoreBoardTypes();
  RegisterSensorTypes();
  RegisterBallsTypes();
  VXRegisterResourceTypes();
  auto table = std::make_unique<VXTable>(256, 43, 2, nullptr);
  table->SetMultiplayerMode(mode);
  Jy::MemoryInputStream stream(skeleton, static_cast<std::int32_t>(std::strlen(skeleton)));
  if (!table->LoadScriptText(stream) || !table->InitializeTable()) std::abort();
  return table;
}

// Calls the object's slot as a connection would.
inline void Call(VXTarget* object, const char* slot, std::int64_t value) {
  const std::int32_t i = object->FindSlot(VXStr::Ref(slot));
  if (i < 0) std::abort();
  object->GetSlot(static_cast<std::uint32_t>(i)).setter.Call(object, &value);
}

// A host whose string table is empty: every key shows as written (the
// game's score texts ask it).
class KeyHost : public VXInterface {
 public:
  VXUcs2 GetString(const Jy::PureString&, const Jy::PureString& key, bool) override {
    VXUcs2 text;
    text.Set(key.data, static_cast<std::uint32_t>(key.length));
    return text;
  }
  VXUcs2 GetStringU16(const Jy::PureString&, const Jy::PureUcs2& key, bool) override {
    return VXUcs2(key.data, key.length);
  }
  VXUcs2 GetEngString(const Jy::PureString& section, const Jy::PureString& key) override {
    return GetString(section, key, true);
  }
  VXUcs2 GetEngStringU16(const Jy::PureString& section, const Jy::PureUcs2& key) override {
    return GetStringU16(section, key, true);
  }
};

}  // namespace FuzzGame
