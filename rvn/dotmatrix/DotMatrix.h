#pragma once

#include <cstdint>
#include <span>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "rvn/dotmatrix/VXDotMatrixText.h"
#include "vornix/VXEngine.h"
#include "vornix/VXGlobalMemoryHolderManager.h"
#include "vornix/VXMap.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"
#include "vornix/stock/StateHolder.h"

namespace Jy::Fp {
class Space;
}

class DotMatrixDevice;
class DotMatrixPalette;
class DMInterfaceBase;
class DotmatrixAnimation;
class Event;
class VXFont;
class VXResourceOwnerBase;

// What the display layer needs of the running table, which installs itself
// when it creates the layer: its subtitles switch and the language of the
// display's texts.
class DotMatrixTable {
 public:
  virtual void SetSubtitles(bool on) = 0;
  virtual bool GetSubtitles() const = 0;
  // The string tables' "LANG_LANG" entry, in the table's display language.
  virtual Jy::String GetDMLanguage() = 0;
  // The device class: 5 Android, 6 phone, 7 tablet, 9 handheld console.
  virtual std::int32_t GetPlatform() const = 0;
  // The host table's operator-menu mode: 0 off, 2 initials entry.
  virtual void SetOperatorMenuMode(std::int32_t mode) = 0;
  // Points through the table's score board: the added points as display
  // text, empty when nothing was added (or the table has no score board).
  virtual VXUcs2 AddScore(std::int64_t points, Jy::Fp::Space* node, bool convertMillion) = 0;
  // The table model's node of that name: null when there is none, or the
  // fatal stop when it is required; null without a table model.
  virtual Jy::Fp::Space* FindScoreNode(const Jy::PureString& name, bool required) = 0;

 protected:
  ~DotMatrixTable() = default;
};

// The display list's order: higher priorities first.
struct DMInterfacePriorityOrder {
  static std::int32_t compare(const DMInterfaceBase* a, const DMInterfaceBase* b);
};

// The display layer of a table ("DotMatrix", one per table): binds the
// table's device, keeps the running display interfaces by priority and
// every frame lets them step and paint until one claims the display.
//
//     layer->SetDMD(&device);          // before resources are added
//     layer->LinkInterface(interface); // each interface, at initialisation
//     layer->Process();                // each frame
class DotMatrix : public VXTargetClass<DotMatrix, VXTarget> {
 public:
  static constexpr std::int32_t kPaletteCount = 8;
  // From this framework version on, delayed interfaces paint lowest
  // priority first, so that the highest ends on top.
  static constexpr std::int32_t kDelayedOrderVersion = 10;

  static void DescribeType(VXTypeBuilder<DotMatrix>& type) { type.Name("DotMatrix"); }
  // The engine's display layer (its first "DotMatrix"), or null.
  static DotMatrix* Find(VXEngine* engine);

  void SetTable(DotMatrixTable* table) { mTable = table; }
  DotMatrixTable* GetTable() const { return mTable; }

  // Binds the device, makes its palette, selects standard palette 0.
  void SetDMD(DotMatrixDevice* device);
  // n clamped to 0..7.
  void SetDMDPalette(std::int32_t n);
  // Into the running table's switch; nothing without a table.
  void SetSubtitles(bool on);
  void LinkInterface(DMInterfaceBase* interface);
  void EnablePriorityCheck() {}
  void SetPriority(DMInterfaceBase* interface, std::int32_t priority);

  // Steps every running interface, clears the buffer, arbitrates.
  void Process();
  // Paints the interfaces from the highest priority down until one claims
  // the display, then the delayed ones above it; a new claimant becomes the
  // visible interface (the old one cleared when it asks for that).
  void DisplayInterfaces();
  void Dump();
  void Reset() override { mVisible = nullptr; }

  // Prepares the text with the font; the one way texts are prepared.
  static VXDotMatrixTextRef Text(VXFont* font, const VXUcs2& units);

  // The events by name; a later event of the same name replaces the entry.
  void RegisterEvent(Event* event);
  Event* GetEvent(const VXStr& name);

  // The display list: equal priorities keep the order in which they came.
  void Insert(DMInterfaceBase* interface);
  void Remove(DMInterfaceBase* interface);
  bool Contains(const DMInterfaceBase* interface) const;
  void Sort() { mInterfaces.Resort(); }
  std::int32_t GetInterfaceCount() const { return mInterfaces.Count(); }
  DMInterfaceBase* GetInterface(std::int32_t i) const { return mInterfaces[i]; }

  DotMatrixDevice* GetDevice() const { return mDevice; }
  DotMatrixPalette* GetPalette() const { return mPalette; }
  DMInterfaceBase* GetVisible() const { return mVisible; }
  std::int32_t GetWidth() const { return mWidth; }
  std::int32_t GetHeight() const { return mHeight; }

 private:
  DotMatrixDevice* mDevice = nullptr;
  DotMatrixPalette* mPalette = nullptr;
  VXSortedArray<DMInterfaceBase*, DMInterfacePriorityOrder> mInterfaces;
  Jy::DynamicArray<DMInterfaceBase*> mDelayed;
  DMInterfaceBase* mVisible = nullptr;
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  DotMatrixTable* mTable = nullptr;
  VXMap<VXStr, Event*> mEvents;
};

// The base of every display interface ("DMInterfaceBase"): its priority in
// the display list, whether it runs, and how it paints. The base paints
// nothing and claims nothing.
class DMInterfaceBase : public VXTargetClass<DMInterfaceBase, StateHolder> {
 public:
  // Keeps post-load work after that of objects with smaller keys.
  static constexpr std::uint8_t kPostLoadOrder = 42;

  std::int32_t Priority = 0;
  bool Run = false;
  VXResourceOwnerBase* Owner = nullptr;
  std::int64_t priorityDelta = 0;
  bool userClearAllowed = false;
  bool stopProcess = true;
  bool delayedPaint = false;

  static void DescribeType(VXTypeBuilder<DMInterfaceBase>& type);

  virtual void OnsetPriority(const std::int64_t& priority);
  virtual void DMInit(DotMatrix*) {}
  // True claims the display.
  virtual bool Display(DotMatrix*) { return false; }
  virtual void ProcessDMI() {}
  virtual void ProcessEvent(Event*, const VXUcs2&) {}
  virtual void AnimsReset() {}
  virtual void AnimsAdd(DotmatrixAnimation*) {}
  virtual void AnimsRemove(DotmatrixAnimation*) {}
  virtual void Clear() {}
  virtual bool IsEmpty() { return false; }
  virtual bool ClearIfNotVisible() { return false; }
  virtual void DumpInterface() {}

  // Finds the display layer and applies the priority.
  void Initialize() override;
  // Re-sorts the list, then matches list membership to Run.
  bool PostLoad() override;

  // Re-sorts the list when running.
  void SetPriority(const std::int32_t& priority);
  // Enters the display list unless already running.
  void On();

  DotMatrix* GetDotMatrix() const { return mDotMatrix; }

 private:
  DotMatrix* mDotMatrix = nullptr;
};

class VXObjectPVPDMInterfaceBase : public VXObjectPVP<DMInterfaceBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("DMInterfaceBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(DMInterfaceBase,True)"); }
};

// One entry of the display layer's registration: a script class, or the
// cleanup of a runtime object pool, under the class's name.
struct DotMatrixRegistration {
  const char* name;
  VXTypeInitializer::Function type;
  VXGlobalMemoryHolderManager::CleanupFunction cleanup;
};

// The display layer's registrations in their order.
std::span<const DotMatrixRegistration> DotMatrixRegistrations();

// Lists the display layer's script classes, and its pools' cleanups with the
// global-memory holders, in registration order. Safe to call more than once.
void RegisterDotMatrixTypes();
