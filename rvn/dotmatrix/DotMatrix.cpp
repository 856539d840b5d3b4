/*
 * Implements the display layer, which owns the device and palette, a registry of events by name
 * and a priority-sorted list of interfaces, together with the interface base type. Each frame
 * Process steps every listed interface, clears the present buffer and paints; the first interface
 * whose Display returns true becomes the visible one, and the one it replaces is cleared when it
 * asks to be. Interfaces join the list through On and leave through Remove, and priority changes
 * re-sort it.
 */
#include "rvn/dotmatrix/DotMatrix.h"

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixPalette.h"
#include "rvn/dotmatrix/Event.h"
#include "rvn/dotmatrix/VXFont.h"
#include "vornix/VXEngine.h"
#include "vornix/VXResource.h"

// --- DotMatrix -------------------------------------------------------------

DotMatrix* DotMatrix::Find(VXEngine* engine) {
  if (engine == nullptr) return nullptr;
  return static_cast<DotMatrix*>(engine->GetTypeManager().GetSingleton(VXStr::Ref("DotMatrix")));
}

void DotMatrix::SetDMD(DotMatrixDevice* device) {
  mDevice = device;
  // Without a device the palette is null and SetDMDPalette then does nothing.
  mPalette = device != nullptr ? device->createPalette() : nullptr;
  SetDMDPalette(0);
  // The size is the device constant even when no device is set.
  mWidth = DotMatrixDevice::kWidth;
  mHeight = DotMatrixDevice::kHeight;
}

void DotMatrix::SetDMDPalette(std::int32_t n) {
  if (mDevice == nullptr || mPalette == nullptr) return;
  mPalette->selectStandard(n);
  mDevice->setPalette(mPalette);
}

void DotMatrix::SetSubtitles(bool on) {
  if (mTable != nullptr) mTable->SetSubtitles(on);
}

void DotMatrix::LinkInterface(DMInterfaceBase* interface) { interface->DMInit(this); }

void DotMatrix::SetPriority(DMInterfaceBase* interface, std::int32_t priority) {
  interface->Priority = priority;
  // Sorts whether or not the interface is listed, unlike DMInterfaceBase::SetPriority.
  Sort();
}

std::int32_t DMInterfacePriorityOrder::compare(const DMInterfaceBase* a, const DMInterfaceBase* b) {
  // Higher priority sorts first: 30 comes before 20.
  return a->Priority > b->Priority ? -1 : (a->Priority < b->Priority ? 1 : 0);
}

void DotMatrix::RegisterEvent(Event* event) {
  // Registering under a taken name replaces the earlier event, so GetEvent answers the latest.
  if (event != nullptr) mEvents.Replace(event->GetName(), event);
}

Event* DotMatrix::GetEvent(const VXStr& name) {
  const std::int32_t at = mEvents.Find(name);
  return at >= 0 ? mEvents.At(at).value : nullptr;
}

void DotMatrix::Insert(DMInterfaceBase* interface) { mInterfaces.Add(interface); }

void DotMatrix::Remove(DMInterfaceBase* interface) { mInterfaces.Remove(interface); }

bool DotMatrix::Contains(const DMInterfaceBase* interface) const {
  return mInterfaces.IndexOf(const_cast<DMInterfaceBase*>(interface)) >= 0;
}

void DotMatrix::Process() {
  // By position over the live list: an interface leaving during its own
  // step moves the next into its place, which then waits for the next frame.
  for (std::int32_t i = 0; i < mInterfaces.Count(); ++i) mInterfaces[i]->ProcessDMI();
  // Cleared after the steps and before painting, so only this frame's images show.
  if (mDevice != nullptr) mDevice->clearPresentBuffer(0);
  DisplayInterfaces();
}

void DotMatrix::DisplayInterfaces() {
  mDelayed.removeAll();
  // From kDelayedOrderVersion on, delayed interfaces paint in reverse list order: with A (30) and
  // B (20), B paints before A; older engines paint A first.
  const bool lowestDelayedFirst =
      GetEngine() != nullptr && GetEngine()->GetEngineVersion() >= kDelayedOrderVersion;
  DMInterfaceBase* candidate = nullptr;
  // By position: a painting interface may leave the list.
  for (std::int32_t i = 0; i < mInterfaces.Count(); ++i) {
    DMInterfaceBase* interface = mInterfaces[i];
    // Delayed interfaces paint after the rest, but only those met before an interface stops the
    // pass are collected.
    if (interface->delayedPaint) {
      if (lowestDelayedFirst) {
        mDelayed.addAt(0, interface);
      } else {
        mDelayed.add(interface);
      }
      continue;
    }
    if (interface->Display(this)) {
      candidate = interface;
      break;
    }
  }
  for (std::int32_t i = 0; i < mDelayed.count; ++i) {
    // A delayed interface returning true takes over as candidate even when the first pass found
    // one.
    if (mDelayed[i]->Display(this)) {
      candidate = mDelayed[i];
      break;
    }
  }
  // Nothing claiming the display, or the same interface again, leaves the visible one unchanged.
  if (candidate == nullptr || candidate == mVisible) return;
  // The replaced interface is cleared before the switch when its ClearIfNotVisible answers true.
  if (mVisible != nullptr && mVisible->ClearIfNotVisible()) mVisible->Clear();
  mVisible = candidate;
}

void DotMatrix::Dump() {
  for (std::int32_t i = 0; i < mInterfaces.Count(); ++i) mInterfaces[i]->DumpInterface();
}

VXDotMatrixTextRef DotMatrix::Text(VXFont* font, const VXUcs2& units) {
  // The text comes from the shared pool; a null font gives empty text.
  VXDotMatrixTextRef result(VXDotMatrixTextPool::Get().Acquire());
  if (font != nullptr) {
    font->GetText(result, units);
  } else {
    result->SetEmpty();
  }
  return result;
}

// --- DMInterfaceBase ---------------------------------------------------------

void DMInterfaceBase::DescribeType(VXTypeBuilder<DMInterfaceBase>& type) {
  type.Name("DMInterfaceBase");
  type.Property<&DMInterfaceBase::Priority, &DMInterfaceBase::SetPriority>("Priority",
                                                                           VX_PROVIDER(VXIntPVP, 0));
  type.Property<&DMInterfaceBase::Run>("Run", VX_PROVIDER(VXBoolPVP, false));
  static VXObjectPVPResourceOwnerBase owner;
  type.Property<&DMInterfaceBase::Owner>("Owner", &owner, 0);
  type.Property<&DMInterfaceBase::priorityDelta>("priorityDelta", VX_PROVIDER(VXInt64PVP, 0), 0);
  type.Property<&DMInterfaceBase::userClearAllowed>("userClearAllowed", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&DMInterfaceBase::stopProcess>("stopProcess", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&DMInterfaceBase::delayedPaint>("delayedPaint", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Slot<&DMInterfaceBase::OnsetPriority>("setPriority");
}

void DMInterfaceBase::OnsetPriority(const std::int64_t& priority) {
  // The 64-bit slot value is cut to 32 bits.
  SetPriority(static_cast<std::int32_t>(priority));
}

void DMInterfaceBase::Initialize() {
  // The layer is found first so SetPriority can sort it.
  mDotMatrix = DotMatrix::Find(GetEngine());
  SetPriority(Priority);
  SetPostLoadOrder(kPostLoadOrder);
}

void DMInterfaceBase::SetPriority(const std::int32_t& priority) {
  Priority = priority;
  // Re-sorts only a running interface that found a layer.
  if (Run && mDotMatrix != nullptr) mDotMatrix->Sort();
}

void DMInterfaceBase::On() {
  // Entering twice inserts once.
  if (Run) return;
  Run = true;
  if (mDotMatrix != nullptr) mDotMatrix->Insert(this);
}

bool DMInterfaceBase::PostLoad() {
  // After a load, list membership is made to match Run; the result is false in every case.
  if (mDotMatrix == nullptr) return false;
  mDotMatrix->Sort();
  const bool listed = mDotMatrix->Contains(this);
  if (Run && !listed) mDotMatrix->Insert(this);
  if (!Run && listed) mDotMatrix->Remove(this);
  return false;
}
