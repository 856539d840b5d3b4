/*
 * Collects the display layer's script classes and its object pools' cleanup functions into one
 * ordered table, and registers them. Each entry, built by one of the two helpers, carries either a
 * type descriptor or a cleanup, never both. RegisterDotMatrixTypes first registers the sound
 * types, then walks the table in order: it adds each type once to the type initializer and each
 * cleanup once to the global-memory holders. The buttons type comes last.
 */
#include "rvn/dotmatrix/DMING.h"
#include "rvn/dotmatrix/DMIRouting.h"
#include "rvn/dotmatrix/DMInterface.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/DotMatrixButtons.h"
#include "rvn/dotmatrix/DotMatrixClearer.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/dotmatrix/Event.h"
#include "rvn/dotmatrix/EventEmitters.h"
#include "rvn/dotmatrix/InitialsConsole.h"
#include "rvn/dotmatrix/RuntimeMessages.h"
#include "rvn/dotmatrix/ScriptMessages.h"
#include "rvn/dotmatrix/VXDotMatrixText.h"
#include "rvn/dotmatrix/VXFont.h"
#include "rvn/sound/SoundTypes.h"

namespace {

// A class entry: the class's static descriptor function and no cleanup.
template <class C>
constexpr DotMatrixRegistration Type(const char* name) {
  return {name, &C::GetDescStatic, nullptr};
}

// A pool entry: a cleanup only, with no type descriptor.
constexpr DotMatrixRegistration Pool(const char* name, VXGlobalMemoryHolderManager::CleanupFunction cleanup) {
  return {name, nullptr, cleanup};
}

// The display layer's classes and its pools' cleanups in one order.
const DotMatrixRegistration kRegistrations[] = {
    Type<Cast_DMI_AND_Data_Ref_VOID>("Cast_DMI_AND_Data_Ref_VOID"),
    Type<DMInterfaceBase>("DMInterfaceBase"),
    Type<DotmatrixMessageClip>("DotmatrixMessageClip"),
    Pool("VXDotMatrixTextPool", &VXDotMatrixTextPool::CleanupGlobalMemory),
    Type<VXFont>("VXFont"),
    Type<MessageBase>("MessageBase"),
    Type<DotmatrixAnimation>("DotmatrixAnimation"),
    Type<ScrolledMessage>("ScrolledMessage"),
    Type<Message>("Message"),
    Type<Event>("Event"),
    Type<TimerBase>("TimerBase"),
    Pool("VideoTimer", &VideoTimer::CleanupGlobalMemory),
    Type<VideoTimer>("VideoTimer"),
    Pool("SimpleTimer", &SimpleTimer::CleanupGlobalMemory),
    Type<SimpleTimer>("SimpleTimer"),
    Pool("EndlessTimer", &EndlessTimer::CleanupGlobalMemory),
    Type<EndlessTimer>("EndlessTimer"),
    Type<MsgBase>("MsgBase"),
    Pool("Msg", &Msg::CleanupGlobalMemory),
    Type<Msg>("Msg"),
    Pool("ScrolledMsg", &ScrolledMsg::CleanupGlobalMemory),
    Type<ScrolledMsg>("ScrolledMsg"),
    Type<DMInterface>("DMInterface"),
    Type<ReplicatorDMI_AND_Data_Ref>("ReplicatorDMI_AND_Data_Ref"),
    Type<CaseDMI_AND_Data_Ref>("CaseDMI_AND_Data_Ref"),
    Type<StateDiverterDMI_AND_Data_Ref>("StateDiverterDMI_AND_Data_Ref"),
    Type<GameModeSwitchDMI_AND_Data_Ref>("GameModeSwitchDMI_AND_Data_Ref"),
    Type<CircularRandomSwitchDMI_AND_DataRef>("CircularRandomSwitchDMI_AND_DataRef"),
    Type<ReportBoxDMI_AND_Data_Ref>("ReportBoxDMI_AND_Data_Ref"),
    Type<ReporterDMI_AND_Data_Ref>("ReporterDMI_AND_Data_Ref"),
    Type<StateSwitchDMI_AND_Data_Ref>("StateSwitchDMI_AND_Data_Ref"),
    Type<StateCaseDMI_AND_Data_Ref>("StateCaseDMI_AND_Data_Ref"),
    Type<DotMatrixClearer>("DotMatrixClearer"),
    Type<DotMatrix>("DotMatrix"),
    Type<ScoreingForwarder>("ScoreingForwarder"),
    Type<EventEmiter>("EventEmiter"),
    Type<EventEmiterInterface>("EventEmiterInterface"),
    Type<EventEmiterNG>("EventEmiterNG"),
    Type<DMING_Interface>("DMING_Interface"),
    Type<DMING>("DMING"),
    Type<ReplicatorDMING_Interface>("ReplicatorDMING_Interface"),
    Type<CaseDMING>("CaseDMING"),
    Type<StateCaseDMING>("StateCaseDMING"),
    Type<StateDiverterDMING>("StateDiverterDMING"),
    Type<GameModeSwitchDMING>("GameModeSwitchDMING"),
    Type<InitialsConsole>("InitialsConsole"),
    Type<DMING_Text>("DMING_Text"),
    Type<DMING_Animation>("DMING_Animation"),
    Type<DotmatrixAnimationManualController>("DotmatrixAnimationManualController"),
};

}  // namespace

// The same table as a read-only view, unchanged and in order; the array has static storage, so the
// view stays valid.
std::span<const DotMatrixRegistration> DotMatrixRegistrations() { return kRegistrations; }

void RegisterDotMatrixTypes() {
  RegisterSoundTypes();  // animations and events play samples
  VXGlobalMemoryHolderManager& holders = VXGlobalMemoryHolderManager::Get();
  for (const DotMatrixRegistration& entry : kRegistrations) {
    // AddOnce keeps a repeated call from adding a type twice.
    if (entry.type != nullptr) VXTypeInitializer::Get().AddOnce(entry.type);
    // The Contains check does the same for cleanups, which is why the function can run more than
    // once.
    if (entry.cleanup != nullptr && !holders.Contains(entry.cleanup)) holders.Register(entry.cleanup);
  }
  RegisterDotMatrixButtonsTypes();  // from its own file, after the layer's
}
