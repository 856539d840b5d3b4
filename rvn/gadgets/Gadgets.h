#pragma once

// Frame-animated background gadgets from the table script. A "BigyoManager"
// owns one gadget of the table host and remembers which entry is shown and
// which parts were started, so that a saved state plays them again; each
// "Bigyo" is one entry (its picture sequences, rates and looping) on the
// manager's nodes, each "Bigyo_Classic" one on nodes of its own.
//
//     [BigyoManager]gm  geometry_base = "base"       nodes base_00, base_01, ...
//     [Bigyo]intro      bigyoManager = gm, Foreground_base = "fg_",
//                       Foreground_frames = 4, Foreground_FPS = 10.0,
//                       Foreground_NumOfParts = 4       pictures fg_0000.jyt ...
//     intro.play(2)     shows the entry and starts part 2

#include <cstdint>
#include <limits>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "table/Bigyo.h"
#include "vornix/VXObjectPVP.h"

class VXBigyo;

class BigyoManager : public VXTargetClass<BigyoManager, VXTarget> {
 public:
  static constexpr std::int32_t kNone = INT32_MIN;

  std::int32_t VisibleObj = kNone;
  // Per entry, bit k set once part k (mod 32) was started since the entry
  // was last rewound.
  Jy::DynamicArray<std::int32_t> BigyoStates;
  VXStr geometry_base;

  static void DescribeType(VXTypeBuilder<BigyoManager>& type);
  BigyoManager();
  ~BigyoManager() override;

  // Every entry rewound and hidden, the materials' own textures back.
  void Reset() override;
  // Plays the started parts again from their first picture and shows the
  // entry that was shown.
  bool PostLoad() override;
  void DestroyGeometry() override;

  // Gives the entry its index in the gadget (made and handed to the host
  // with the first entry).
  void RegisterBigyo(VXBigyo& entry);
  // Notes the part, shows the entry and starts the part where it stands.
  void Play(VXBigyo& entry, std::int32_t part);
  void Show(std::int32_t index);
  void Rewind(std::int32_t index);

  // Null before the first entry registers.
  Bigyo* GetGadget() const { return mGadget.get(); }
  std::int32_t EntryCount() const { return mEntries.count; }

 private:
  Jy::DynamicArray<VXBigyo*> mEntries;
  std::unique_ptr<Bigyo> mGadget;
};

class VXObjectPVPBigyoManager : public VXObjectPVP<BigyoManager> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("BigyoManager"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(BigyoManager,True)"); }
};

class VXBigyo : public VXTargetClass<VXBigyo, VXTarget> {
 public:
  static constexpr std::int64_t kUnset = INT64_MIN;
  // Picture names carry four digits, part nodes two.
  static constexpr std::int64_t kMaxFrames = 10000;
  static constexpr std::int64_t kMaxParts = Bigyo::maxPlanes;

  BigyoManager* bigyoManager = nullptr;
  VXStr Background_base;
  std::int64_t Background_frames = kUnset;
  float Background_FPS = std::numeric_limits<float>::lowest();
  VXStr Foreground_base;
  std::int64_t Foreground_frames = kUnset;
  float Foreground_FPS = std::numeric_limits<float>::lowest();
  bool Foreground_looped = true;
  std::int64_t Foreground_NumOfParts = kUnset;

  static void DescribeType(VXTypeBuilder<VXBigyo>& type);
  // Registers with the manager; an entry without one, or with picture or
  // part counts its names cannot hold, refuses the table.
  void AddToLoadRepository() override;
  // Makes the entry in the gadget, with its pictures; its index.
  virtual std::int32_t Create(Bigyo& gadget);

  // -1 until registered.
  std::int32_t GetIndex() const { return mIndex; }
  // The parts the entry has (the low 32 bits of the count).
  std::int32_t PartCount() const { return static_cast<std::int32_t>(Foreground_NumOfParts); }

  void OnsetVisible();
  void OnReSet();
  void Onplay(const std::int64_t& part);

 protected:
  // The entry on the nodes base_00, base_01, ...
  std::int32_t CreateEntry(Bigyo& gadget, const VXStr& base);

 private:
  friend class BigyoManager;
  std::int32_t mIndex = -1;
};

class VXBigyoClassic : public VXTargetClass<VXBigyoClassic, VXBigyo> {
 public:
  VXStr geometry_base;

  static void DescribeType(VXTypeBuilder<VXBigyoClassic>& type);
  // On its own nodes.
  std::int32_t Create(Bigyo& gadget) override;
};

// "BigyoManager", "Bigyo", "Bigyo_Classic".
void RegisterGadgetTypes();
