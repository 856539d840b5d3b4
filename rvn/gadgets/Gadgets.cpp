/*
 * Builds the table host's background gadget from script entries, and keeps the shown entry and the
 * started parts in saved properties. Each entry checks its counts and registers with its manager.
 * On the first registration the manager creates the gadget; each entry then adds its geometry and
 * pictures and gets back its index. Script slots on the entries go through the manager, which
 * records part bits in BigyoStates and drives the gadget. After a load, the manager rewinds the
 * gadget and replays every recorded bit.
 */
#include "rvn/gadgets/Gadgets.h"

#include <cstdio>

#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "table/TableFactoryInterface.h"
#include "vornix/VXArrayPVP.h"

namespace {

// Framework versions above this one show the saved entry after a load;
// older ones leave the last entry replayed shown.
constexpr std::int32_t kShowSavedEntryVersion = 11;

}  // namespace

// ---------------------------------------------------------------- manager

void BigyoManager::DescribeType(VXTypeBuilder<BigyoManager>& type) {
  type.Name("BigyoManager");
  type.Property<&BigyoManager::VisibleObj>("VisibleObj", VX_PROVIDER(VXIntPVP, kNone), 3);
  type.Property<&BigyoManager::BigyoStates>("BigyoStates",
                                            VX_PROVIDER(VXIntArrayPVP, Jy::DynamicArray<std::int32_t>()), 3);
  type.Property<&BigyoManager::geometry_base>("geometry_base", VX_PROVIDER(VXStringPVP, ""));
}

BigyoManager::BigyoManager() = default;
// The host is gone before the objects (the running table shuts it down
// first), so nobody steps the gadget any more.
BigyoManager::~BigyoManager() = default;

void BigyoManager::RegisterBigyo(VXBigyo& entry) {
  if (mGadget == nullptr) {
    // The gadget is made once, and only this first registration hands it to the host; later
    // entries reuse it.
    DuplicateCheck(GetName());
    mGadget = std::make_unique<Bigyo>();
    const TableFactoryInterface* table = TableFactoryInterface::Of(GetEngine());
    if (table != nullptr && table->host != nullptr) table->host->add(*mGadget);
  }
  // The gadget chooses the index, and both arrays grow to cover it with null entries and zero
  // state words. So index 3 on an empty manager makes four slots, three of them null until other
  // entries fill them.
  const std::int32_t index = entry.Create(*mGadget);
  entry.mIndex = index;
  while (mEntries.count <= index) {
    mEntries.add(nullptr);
    BigyoStates.add(0);
  }
  mEntries[index] = &entry;
}

void BigyoManager::Show(std::int32_t index) {
  VisibleObj = index;
  // A negative index, kNone included, is stored but leaves the gadget untouched.
  if (mGadget != nullptr && index >= 0) mGadget->setVisibleGeometry(index);
}

void BigyoManager::Play(VXBigyo& entry, std::int32_t part) {
  const std::int32_t index = entry.GetIndex();
  // An unregistered entry (index -1) has no state word and is ignored.
  if (index < 0 || index >= BigyoStates.count) return;
  // Parts past 31 fold onto the same bit, for example part 33 sets bit 1. The shift is done
  // unsigned so that bit 31 does not overflow.
  BigyoStates[index] |= static_cast<std::int32_t>(std::uint32_t{1} << (part & 31));
  Show(index);
  if (mGadget != nullptr) mGadget->play(part);
}

void BigyoManager::Rewind(std::int32_t index) {
  if (index < 0 || index >= BigyoStates.count) return;
  // Only this entry's bits clear; VisibleObj stays, so a rewound entry can still be the one shown.
  BigyoStates[index] = 0;
  if (mGadget != nullptr) mGadget->reset(index);
}

void BigyoManager::Reset() {
  if (mGadget != nullptr) mGadget->reset();
  VisibleObj = kNone;
  // The words are zeroed but not removed, so their count still matches the entries.
  for (std::int32_t& word : BigyoStates) word = 0;
}

bool BigyoManager::PostLoad() {
  // Each Play below overwrites VisibleObj with the entry it replays, so the loaded value has to be
  // kept first.
  const std::int32_t kept = VisibleObj;
  // A loaded state of another table may hold more or fewer words: the
  // missing ones read 0, extra ones are dropped.
  const std::int32_t had = BigyoStates.count;
  BigyoStates.resize(mEntries.count);
  for (std::int32_t i = had; i < BigyoStates.count; ++i) BigyoStates[i] = 0;
  // The gadget is rewound before the replay so that each recorded part restarts from its first
  // picture.
  if (mGadget != nullptr) mGadget->reset();
  for (std::int32_t i = 0; i < mEntries.count; ++i) {
    if (mEntries[i] == nullptr) continue;
    const auto bits = static_cast<std::uint32_t>(BigyoStates[i]);
    for (std::int32_t k = 0; k < 32; ++k) {
      // Play sets the same bit it reads here, so the replay leaves BigyoStates unchanged; parts
      // replay entry by entry in ascending bit order.
      if ((bits >> k) & 1u) Play(*mEntries[i], k);
    }
  }
  if (GetEngine()->GetEngineVersion() > kShowSavedEntryVersion) {
    // An index naming no entry shows none.
    const bool named = kept >= 0 && kept < mEntries.count && mEntries[kept] != nullptr;
    VisibleObj = named ? kept : kNone;
    if (mGadget != nullptr) mGadget->setVisibleGeometry(named ? kept : -1);
  }
  return false;
}

void BigyoManager::DestroyGeometry() {
  // With the gadget and the entry pointers gone, a later RegisterBigyo would build a new gadget
  // and hand it to the host again.
  mGadget.reset();
  mEntries.removeAll();
}

// ---------------------------------------------------------------- entries

void VXBigyo::DescribeType(VXTypeBuilder<VXBigyo>& type) {
  type.Name("Bigyo");
  type.Property<&VXBigyo::bigyoManager>("bigyoManager", VX_PROVIDER(VXObjectPVPBigyoManager, nullptr));
  type.Property<&VXBigyo::Background_base>("Background_base", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&VXBigyo::Background_frames>("Background_frames", VX_PROVIDER(VXInt64PVP, kUnset));
  type.Property<&VXBigyo::Background_FPS>("Background_FPS",
                                          VX_PROVIDER(VXFloatPVP, std::numeric_limits<float>::lowest()));
  type.Property<&VXBigyo::Foreground_base>("Foreground_base", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&VXBigyo::Foreground_frames>("Foreground_frames", VX_PROVIDER(VXInt64PVP, kUnset));
  type.Property<&VXBigyo::Foreground_FPS>("Foreground_FPS",
                                          VX_PROVIDER(VXFloatPVP, std::numeric_limits<float>::lowest()));
  type.Property<&VXBigyo::Foreground_looped>("Foreground_looped", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&VXBigyo::Foreground_NumOfParts>("Foreground_NumOfParts", VX_PROVIDER(VXInt64PVP, kUnset));
  type.Slot<&VXBigyo::OnsetVisible>("setVisible");
  type.Slot<&VXBigyo::OnReSet>("ReSet");
  type.Slot<&VXBigyo::Onplay>("play");
}

void VXBigyo::AddToLoadRepository() {
  // A refused entry never registers and keeps index -1.
  if (bigyoManager == nullptr) {
    RefuseObject(this, "the gadget entry \"%n\" has no \"%n\"", VXStr::Ref("bigyoManager"));
    return;
  }
  // Counts from 0 through most inclusive pass; an unset picture count skips the check.
  const auto outside = [](std::int64_t count, std::int64_t most) { return count < 0 || count > most; };
  const std::int64_t frames[2] = {Background_frames, Foreground_frames};
  for (const std::int64_t count : frames) {
    if (count != kUnset && outside(count, kMaxFrames)) {
      RefuseObject(this, "the gadget entry \"%n\" has a picture count outside %n (four-digit names)",
                   VXStr::Ref("0 to 10000"));
      return;
    }
  }
  // The part count has no kUnset exception. PartCount takes the low 32 bits of INT64_MIN, which
  // are 0, so an unset count passes as zero parts.
  if (outside(PartCount(), kMaxParts)) {
    RefuseObject(this, "the gadget entry \"%n\" has a part count outside %n (two-digit names)",
                 VXStr::Ref("0 to 100"));
    return;
  }
  bigyoManager->RegisterBigyo(*this);
}

// Only reached from RegisterBigyo, so the manager is set; a Bigyo_Classic overrides this to use
// its own base.
std::int32_t VXBigyo::Create(Bigyo& gadget) { return CreateEntry(gadget, bigyoManager->geometry_base); }

std::int32_t VXBigyo::CreateEntry(Bigyo& gadget, const VXStr& base) {
  // The gadget leaves the pictures of a rate of 0 or below (or none)
  // standing.
  const std::int32_t index =
      gadget.addGeometry(base.view(), PartCount(), Background_FPS, Foreground_FPS, Foreground_looped);
  const auto addFrames = [&gadget](const VXStr& name, std::int64_t count, bool background) {
    // Both an unset count and a count of 0 add no pictures.
    if (count == kUnset) return;
    for (std::int64_t i = 0; i < count; ++i) {
      char digits[8];
      // Four zero-padded digits: picture 7 of base "fg_" becomes fg_0007.jyt.
      std::snprintf(digits, sizeof(digits), "%04d", static_cast<int>(i));
      Jy::String file;
      file.format("%n%n.jyt", name.view(), Jy::PureString(digits));
      if (background) {
        gadget.addBackground(file);
      } else {
        gadget.addForeground(file);
      }
    }
  };
  // Background pictures are added before foreground ones.
  addFrames(Background_base, Background_frames, true);
  addFrames(Foreground_base, Foreground_frames, false);
  return index;
}

void VXBigyo::OnsetVisible() {
  // An entry that never registered (index -1) cannot be shown.
  if (bigyoManager != nullptr && mIndex >= 0) bigyoManager->Show(mIndex);
}

void VXBigyo::OnReSet() {
  // Rewind bounds-checks the index, so an unregistered entry does nothing here.
  if (bigyoManager != nullptr) bigyoManager->Rewind(mIndex);
}

void VXBigyo::Onplay(const std::int64_t& part) {
  // An entry without parts has nothing to start.
  if (bigyoManager == nullptr || PartCount() <= 0) return;
  const std::int64_t last = PartCount() - 1;
  // The part is clamped to 0 through PartCount - 1: with 4 parts, play(-3) starts part 0 and
  // play(9) starts part 3.
  bigyoManager->Play(*this, static_cast<std::int32_t>(part < 0 ? 0 : (part > last ? last : part)));
}

void VXBigyoClassic::DescribeType(VXTypeBuilder<VXBigyoClassic>& type) {
  type.Name("Bigyo_Classic");
  type.Property<&VXBigyoClassic::geometry_base>("geometry_base", VX_PROVIDER(VXStringPVP, ""),
                                                VXPropertyDesc::kSaved);
}

std::int32_t VXBigyoClassic::Create(Bigyo& gadget) { return CreateEntry(gadget, geometry_base); }

void RegisterGadgetTypes() { VXRegisterTypes<BigyoManager, VXBigyo, VXBigyoClassic>(); }
