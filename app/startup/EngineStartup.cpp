#include "app/startup/EngineStartup.h"

#include "app/flow/GameFlow.h"
#include "app/platform/PlatformHelpers.h"
#include "app/shell/Applet.h"
#include "app/shell/DisplayManager.h"
#include "app/shell/StringBuffer.h"
#include "app/startup/InitAppObject.h"
#include "jy/core/Log.h"
#include "jy/core/Random.h"
#include "platformlib/process/ProcessManager.h"

namespace Jy {

std::int32_t simulationPasses(float frameTime, float& passTime) {
  if (frameTime > kMaxPassTime) {
    passTime = frameTime * 0.5f;
    return 2;
  }
  passTime = frameTime;
  return 1;
}

int initialize(int width, int height) {
  // Awaiting the telemetry: PlatformLib::InitTelemetry() comes first.
  gStringBufferHolder.Init();
  gApplet.Init();
  log.setLevel(logSilent);
  displayManager.initialize(width, height);
  // Awaiting the input services: a Jy::GamepadConfig with every flag but the
  // fifth set for Jy::Gamepad::initialize, then Jy::Gamepad::setupDefaultAll().
  // Awaiting the table-scripting host: VXInterface::CreateInterface<RVNInterface>().
  // Awaiting the GUI framework: gSQVM.Init(), then
  // cClassRTIRegistry::GetInstance()->Initialize().
  // Awaiting the sound manager: sfxManager.initialize(44, 6, 4).
  fastRandom.randomize();
  random.randomize();
  gameFlow.initialize();
  // Awaiting the content services: gLocalScores.Init().
  gameFlow.changeTo(InitAppObject::Create());
  gApplet.ShowCursor();
  return 0;
}

void step(float frameTime) {
  // Awaiting the telemetry: cMetricStat's OnUpdate(frameTime) comes first.
  float passTime = frameTime;
  const std::int32_t passes = simulationPasses(frameTime, passTime);
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    // Awaiting the input controller: controller.process(passTime) comes first.
    gameFlow.process(passTime);
    // Awaiting the GUI skin handler: guiSkinProcess(passTime).
    PlatformLib::gProcessManager.Update();
    // Awaiting the online user state: net.Update().
  }
  // Awaiting the content services: gVODHandler.Update(frameTime),
  // gTableInfoHolder.Update(); and the sound manager: its music-gain target
  // becomes isOtherAudioPlaying() ? 0 : 1 with a fade rate of 0.5 per second.

  Graphics* graphics = displayManager.mGraphics.get();
  if (graphics != nullptr) graphics->lock();
  displayManager.release();
  // Awaiting the GUI root: GUI::gGUI's frame time becomes frameTime.
  gameFlow.prerender();
  gameFlow.render();
  if (graphics != nullptr) graphics->unlock();

  // Awaiting the content services: process() of the four userProfileReaders,
  // userProfile.process(frameTime), enumerateTables_process(); and the sound
  // manager: sfxManager.process(frameTime).
  displayManager.setUseEnhancements(false, false);
}

}  // namespace Jy
