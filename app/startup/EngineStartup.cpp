#include "app/startup/EngineStartup.h"

#include "app/flow/GuiSkin.h"
#include "app/online/Net.h"
#include "app/startup/InitAppObject.h"
#include "app/startup/LayerHooks.h"
#include "content/LocalScores.h"
#include "content/TableInfo.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "gui/ClassRTI.h"
#include "gui/SQVM.h"
#include "jy/core/Log.h"
#include "jy/core/Random.h"
#include "jy/input/Gamepad.h"
#include "platformlib/process/ProcessManager.h"
#include "rvn/RVNInterface.h"
#include "rvn/TableScriptTypes.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringBuffer.h"
#include "sound/SfxManager.h"
#include "table/Controller.h"
#include "telemetry/GameServerTelemetryService.h"
#include "telemetry/MetricStat.h"
#include "telemetry/TelemetryStates.h"

namespace Jy {

namespace {

// Music gives way to another program's sound, fading at this rate.
constexpr float kMusicFadePerSecond = 0.5f;

}  // namespace

std::int32_t simulationPasses(float frameTime, float& passTime) {
  if (frameTime > kMaxPassTime) {
    passTime = frameTime * 0.5f;
    return 2;
  }
  passTime = frameTime;
  return 1;
}

int initialize(int width, int height) {
  installLayerHooks();
  PlatformLib::InitTelemetry();
  // The queue that sends every event starts once the job manager works.
  PlatformLib::GameServerTelemetryService::GetProgramService();
  gStringBufferHolder.Init();
  gApplet.Init();
  log.setLevel(logSilent);
  displayManager.initialize(width, height);
  GamepadConfig padConfig;
  for (std::int32_t i = 0; i < GamepadConfig::switchCount; ++i) padConfig.switches[i] = i == 4 ? 0 : 1;
  Gamepad::initialize(padConfig);
  Gamepad::setupDefaultAll();
  VXInterface::CreateInterface<RVNInterface>();
  // Before any table is read: its script names these classes.
  RegisterTableScriptTypes();
  gSQVM.Init();
  // After the VM: every class gets its script class.
  cClassRTIRegistry::GetInstance()->Initialize();
  // Once per process, even when the engine is started again (tests do). The
  // start-up hands the profile's volumes over: the profile sits above sound.
  if (!sfxManager.isInitialized()) {
    sfxManager.initialize(
        44, 6, 4, {userProfile.sfxVolume(), userProfile.physicalSfxVolume(), userProfile.musicVolume()});
  }
  fastRandom.randomize();
  random.randomize();
  gameFlow.initialize();
  gLocalScores.Init();
  gameFlow.changeTo(InitAppObject::Create());
  gApplet.ShowCursor();
  return 0;
}

void step(float frameTime) {
  // Once per displayed frame, whatever the number of passes.
  ++frameCounter;
  cMetricStat::Get()->OnUpdate(frameTime);
  float passTime = frameTime;
  const std::int32_t passes = simulationPasses(frameTime, passTime);
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    controller.process(passTime);
    gameFlow.process(passTime);
    guiSkinProcess(passTime);
    // Measures its own time: the second pass gives the processes only the
    // time between the two calls.
    PlatformLib::gProcessManager.Update();
    net.Update();
  }
  gVODHandler.Update(frameTime);
  gTableInfoHolder.Update();
  sfxManager.musicFadeTarget = isOtherAudioPlaying() ? 0.0f : 1.0f;
  sfxManager.musicFadeSpeed = kMusicFadePerSecond;

  Graphics* graphics = displayManager.mGraphics.get();
  if (graphics != nullptr) graphics->lock();
  displayManager.release();
  gameFlow.prerender();
  gameFlow.render();
  if (graphics != nullptr) graphics->unlock();

  userProfileReaders.process();
  userProfile.process(frameTime);
  enumerateTables_process();
  sfxManager.process(frameTime);
  displayManager.setUseEnhancements(false, false);
}

}  // namespace Jy
