#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/lights/AllLightController.h"
#include "vornix/VXEngine.h"

class DotMatrixDevice;
class DataBufferIOHandler;
namespace Jy {
class InputStream;
}

// The running table's script engine: the table script's objects with the
// table's own display layer, the switches the table settings set and the
// table's fixed per-frame order.
//
//     VXTable table(10000, frameworkVersion, debugVersion, &device);
//     table.LoadScriptText(stream);
//     table.AddToLoadRepository("", "");  // binds the device first
//     table.PreInitialize(); ... table.PostInitialize(); table.Reset();
//     table.ProcessCoreVX(dt);            // every frame
class VXTable : public VXEngine, public DotMatrixTable {
 public:
  // The key of the display's language code in the string tables.
  static constexpr const char* kLanguageKey = "LANG_LANG";

  VXTable(std::int32_t capacity, std::int32_t frameworkVersion, std::int32_t debugVersion,
          DotMatrixDevice* device);

  // Reads the script, then adds the display layer "DotMatrix". False when
  // the skeleton is refused (nothing is added then).
  bool LoadScriptText(Jy::InputStream& stream);
  bool LoadScriptBinary(Jy::InputStream& stream);

  // Binds the device to the display layer before the objects add theirs.
  void AddToLoadRepository(const Jy::PureString& path, const Jy::PureString& name) override;
  // The objects' Initialize, then every display interface is linked.
  void Initialize() override;
  // The lamps' reset (every lamp handler and light controller, the All
  // controller), then every object's.
  void Reset() override;
  // One frame: the clock moves on by dt, the processing queues run in the
  // table's order, then the display layer.
  void ProcessCoreVX(float dt);
  // Loads a stored state and repaints the display from it.
  bool LoadState(DataBufferIOHandler& handler, bool restoreClock);
  void Dump() override;

  void SetSubtitles(bool on) override { mSubtitles = on; }
  bool GetSubtitles() const override { return mSubtitles; }
  // The English entry unless the table's display localisation is on and
  // the host has localised texts; the 8-bit form.
  Jy::String GetDMLanguage() override;

  DotMatrix* GetDotMatrix() const { return mDotMatrix; }
  DotMatrixDevice* GetDevice() const { return mDevice; }
  AllLightController& GetAllLightController() { return mLights; }

 private:
  bool AddDotMatrix(bool parsed);

  DotMatrixDevice* mDevice;
  DotMatrix* mDotMatrix = nullptr;
  bool mSubtitles = false;
  AllLightController mLights{*this, nullptr};
  bool mLightsStarted = false;
};
