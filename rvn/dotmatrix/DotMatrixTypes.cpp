#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/dotmatrix/RuntimeMessages.h"
#include "rvn/dotmatrix/ScriptMessages.h"
#include "rvn/dotmatrix/VXDotMatrixText.h"
#include "rvn/dotmatrix/VXFont.h"
#include "rvn/sound/SoundTypes.h"
#include "vornix/VXGlobalMemoryHolderManager.h"

namespace {

template <class C>
void RegisterType() {
  VXTypeInitializer::Get().AddOnce(&C::GetDescStatic);
}

void RegisterCleanup(VXGlobalMemoryHolderManager::CleanupFunction cleanup) {
  VXGlobalMemoryHolderManager& holders = VXGlobalMemoryHolderManager::Get();
  if (!holders.Contains(cleanup)) holders.Register(cleanup);
}

}  // namespace

// The display layer's classes and its pools' cleanups in one order; the
// classes of the messages, animations, events and second-generation
// interfaces take their places in it as they come.
void RegisterDotMatrixTypes() {
  RegisterSoundTypes();  // animations and events play samples
  RegisterType<DMInterfaceBase>();
  RegisterType<DotmatrixMessageClip>();
  RegisterCleanup(&VXDotMatrixTextPool::CleanupGlobalMemory);
  RegisterType<VXFont>();
  RegisterType<MessageBase>();
  RegisterType<DotmatrixAnimation>();
  RegisterType<ScrolledMessage>();
  RegisterType<Message>();
  RegisterType<TimerBase>();
  RegisterCleanup(&VideoTimer::CleanupGlobalMemory);
  RegisterType<VideoTimer>();
  RegisterCleanup(&SimpleTimer::CleanupGlobalMemory);
  RegisterType<SimpleTimer>();
  RegisterCleanup(&EndlessTimer::CleanupGlobalMemory);
  RegisterType<EndlessTimer>();
  RegisterType<MsgBase>();
  RegisterCleanup(&Msg::CleanupGlobalMemory);
  RegisterType<Msg>();
  RegisterCleanup(&ScrolledMsg::CleanupGlobalMemory);
  RegisterType<ScrolledMsg>();
  RegisterType<DotMatrix>();
  RegisterType<DotmatrixAnimationManualController>();
}
