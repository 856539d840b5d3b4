#pragma once

#include <cstdint>

#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "rvn/runtime/VXTable.h"
#include "vornix/VXTargetClass.h"

// A named debug key of the script: registered with the running table under
// its controller sequence and, when its Key begins with a space or a digit,
// under its Key (upper-cased). A press fires "pressed", then "released"
// when that is connected, while the key's processing is enabled.
class DebugKeys : public VXTargetClass<DebugKeys, VXProcessableTarget<kProcessDebugKeys>>,
                  public DebugKeysBase {
 public:
  VXStr Key;
  VXStr xbox36_key_sequence_ABXYUDLR;

  static inline std::int32_t sPressed = -1;
  static inline std::int32_t sReleased = -1;

  static void DescribeType(VXTypeBuilder<DebugKeys>& type);

  void Initialize() override;
  void Process(float) override {}
  void Press() override;
};

// The script's development aids: the debug pause, god mode, the game speed,
// the operator menu and one in-memory save slot of the whole table.
class TableDebugInterface : public VXTargetClass<TableDebugInterface, VXTarget> {
 public:
  // The save slot's size.
  static constexpr std::int32_t kSlotBytes = 1 << 20;

  static inline std::int32_t sSaveTheBall = -1;
  static inline std::int32_t sNotSaveTheBall = -1;

  static void DescribeType(VXTypeBuilder<TableDebugInterface>& type);
  void Initialize() override;

  void Ondump() {}
  void Onom();
  void OnsetPause(const bool& on);
  void OnsetGodMode(const bool& on);
  void OnpauseToggle();
  void OntoggleGodMode();
  void OnsetSpeed(const float& scale);
  // A state that does not fit the slot keeps the previous slot.
  void OndebugSave();
  // Nothing before a save; a refused slot leaves the table as it was.
  void OndebugLoad();
  void OnOMG(const std::int64_t&) {}
  void OnreloadGL() {}
  void OnreloadGLAndLoadLastSave() {}

  const PlatformLib::PPtr<PlatformLib::DataBuffer>& GetHeldState() const { return mHeld; }

 private:
  PlatformLib::PPtr<PlatformLib::DataBuffer> mHeld;
  VXTable* mTable = nullptr;
};
