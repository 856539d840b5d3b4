#include "app/startup/InitAppObject.h"

#include "app/flow/GameFlow.h"
#include "app/platform/PlatformHelpers.h"
#include "app/shell/Applet.h"
#include "app/shell/CommonHelpers.h"
#include "app/shell/StringTable.h"
#include "jy/core/Fatal.h"
#include "jy/io/FileSystem_General.h"
#include "menu/GUIStarterObject.h"

InitAppObject* InitAppObject::Create() { return new IphoneInitAppObject(); }

InitAppObject::InitAppObject() : mErrorHandler(*this) {}

InitAppObject::~InitAppObject() {
  // Never leave the file system pointing at a handler that is gone.
  if (Jy::fileSystem != nullptr && Jy::fileSystem->errorHandler == &mErrorHandler) {
    Jy::fileSystem->errorHandler = &Jy::nullInputStreamErrorHandler;
  }
}

std::int32_t InitAppObject::addTo(Jy::LoadRepository&) { return 0; }
void InitAppObject::initialize(Jy::UploadRepository&) {}
void InitAppObject::postInitialize() {}

void InitAppObject::destroy() {
  if (Jy::fileSystem != nullptr) Jy::fileSystem->errorHandler = &Jy::nullInputStreamErrorHandler;
}

const char* InitAppObject::StepName(std::int32_t step) {
  static const char* const names[StepCount] = {
      "PreInit",      "ObtainGameDataPath", "ApplyPatchData",    "InitGame",       "ApplyLanguageSettings",
      "InitPlatform", "LoadGameData",       "PreChangeGameFlow", "ChangeGameFlow",
  };
  return step >= 0 && step < StepCount ? names[step] : "?";
}

void InitAppObject::process(float) {
  if (mStep < 0 || mStep >= StepCount) JY_FATAL("start-up step index outside the steps");
  ++sStepsRun;
  switch (mStep) {
    case StepPreInit:
      PreInit();
      break;
    case StepObtainGameDataPath:
      ObtainGameDataPath();
      break;
    case StepApplyPatchData:
      ApplyPatchData();
      break;
    case StepInitGame:
      InitGame();
      break;
    case StepApplyLanguageSettings:
      ApplyLanguageSettings();
      break;
    case StepInitPlatform:
      InitPlatform();
      break;
    case StepLoadGameData:
      LoadGameData();
      break;
    case StepPreChangeGameFlow:
      PreChangeGameFlow();
      break;
    case StepChangeGameFlow:
      ChangeGameFlow();
      break;
    default:
      break;
  }
}

void InitAppObject::render() {
  displayManager.setMainFrameBuffer();
  if (displayManager.mGraphics != nullptr) displayManager.mGraphics->clear(0xFFFFFFFFu);
  if (displayManager.mGraphicsContext != nullptr) displayManager.mGraphicsContext->syncCachedStates();
  displayManager.calculatePostEffect();
}

void InitAppObject::PreInit() { SetStep(StepObtainGameDataPath); }

void InitAppObject::ObtainGameDataPath() {
  gApplet.mGameDataPath.set("", 0);
  SetStep(StepApplyPatchData);
}

void InitAppObject::ApplyPatchData() { SetStep(StepInitGame); }

void InitAppObject::InitGame() {
  // Read errors during start-up are absorbed, not fatal.
  if (Jy::fileSystem != nullptr) Jy::fileSystem->errorHandler = &mErrorHandler;
  // Awaiting the content services: gGameConfig.Init(); the applet's game
  // object's InitGameConfig(); and the telemetry's gMetricSystem.Init(),
  // gMetricSystem.SessionStart().
  SetStep(StepApplyLanguageSettings);
}

void InitAppObject::ApplyLanguage(const char* code) {
  gApplet.SetLanguage(Jy::PureString(code));
  if (gApplet.GetLanguage() == "ita") millionMeasureText.setAsUtf8("Mil", 3);
  StringTable::createInstance();
}

void InitAppObject::ApplyLanguageSettings() {
  ApplyLanguage("eng");
  SetStep(StepInitPlatform);
}

void InitAppObject::InitPlatform() {
  // Awaiting the input controller: controller's first player uses pad 0.
  SetStep(StepLoadGameData);
}

void InitAppObject::LoadGameData() {
  // In this order, awaiting the services named: sfxManager.addSearchPath(
  // game-data path + "sfx.jyp|"); the load repository's search paths (the
  // game-data path, then ""); a cLOMGUIParamHolder for GUI::gGUI.Initialize;
  // gGUISFX.Initialize(); guiSkinInitialize(); gVODHandler.Init();
  // initializeTableInfo(), refreshFsTableInfo(), gTableInfoHolder.Init();
  // gRankingSystem.Init(); userProfile.init() unless initialised; net.Init();
  // the applet's game object's OnGameDataLoaded().
  SetStep(StepPreChangeGameFlow);
}

void InitAppObject::PreChangeGameFlow() { SetStep(StepChangeGameFlow); }

void InitAppObject::ChangeGameFlow() {
  // Retried every frame until the switch is idle; the switch destroys this
  // object once the starter is current.
  if (gameFlow.isChanging()) return;
  gameFlow.changeTo(new cGUIStarterObject());
}

void IphoneInitAppObject::ObtainGameDataPath() { InitAppObject::ObtainGameDataPath(); }

void IphoneInitAppObject::ApplyLanguageSettings() {
  ApplyLanguage(appleLanguage());
  SetStep(StepInitPlatform);
  // Awaiting the telemetry states: StateLanguage() is set to the language
  // code here.
}
