#include "app/startup/InitAppObject.h"

#include "app/flow/GameFlowObject_Table.h"
#include "app/flow/GuiSkin.h"
#include "app/flow/GuiViewer.h"
#include "app/flow/ModelViewer.h"
#include "app/online/AppleRankingSystemHandler.h"
#include "app/online/Net.h"
#include "content/ContentBoxes.h"
#include "content/Downloaders.h"
#include "content/GameConfig.h"
#include "content/LOMGame.h"
#include "content/TableInfo.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "gui/GUI.h"
#include "jy/base/Fatal.h"
#include "menu/ActiveTableEventSource.h"
#include "menu/ContentBoxPresenter.h"
#include "menu/GUISFX.h"
#include "menu/GUIStarterObject.h"
#include "menu/GUIUserPrompt.h"
#include "menu/LOMGUIParamHolder.h"
#include "shell/Applet.h"
#include "shell/CommonHelpers.h"
#include "shell/GameFlow.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringTable.h"
#include "sound/SfxManager.h"
#include "table/Controller.h"
#include "telemetry/AppEvents.h"
#include "telemetry/MetricSystem.h"
#include "telemetry/TelemetryStates.h"

// Last: Config.h (through the telemetry) names parameters after its global.
#include "jy/io/FileSystem_General.h"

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
  clearMainFrameBufferToWhite();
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
  gGameConfig.Init();
  if (cAppletGame* game = gApplet.GetGame()) game->InitGameConfig();
  // The events read the table list and the running game from here on.
  GameFlowObject_Table::InstallTelemetrySources();
  gMetricSystem.Init();
  cMetricEventListener::SetTextLookup(&localisedUtf8);
  gMetricSystem.SessionStart();
  // The online processes ask the player through message boxes.
  SetUserPromptPresenter(&gGUIUserPromptPresenter);
  // So do downloads and the deletion of tables.
  SetContentBoxPresenter(&gGUIContentBoxPresenter);
  // Screen events about the active table read its record.
  cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource(&GetMenuActiveTable);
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
  controller.gamepadIndex = 0;
  SetStep(StepLoadGameData);
}

void InitAppObject::LoadGameData() {
  Jy::String soundPath;
  soundPath.format("%n%n", gApplet.mGameDataPath, Jy::PureString("sfx.jyp|"));
  sfxManager.addSearchPath(soundPath);
  sfxManager.setDataRoot(gApplet.mGameDataPath);
  Jy::LoadRepository& repository = gameFlow.flowManager().loadRepository();
  repository.addSearchPath(gApplet.mGameDataPath);
  repository.addSearchPath(Jy::PureString("", 0));
  // The GUI root owns its parameter holder.
  GUI::gGUI.Initialize(new cLOMGUIParamHolder());
  gGUISFX.Initialize();
  guiSkinInitialize();
  // Where the packages and tables are downloaded from: settings, none by
  // default.
  gDownloadSettings.ReadSettings();
  gVODHandler.Init();
  initializeTableInfo();
  refreshFsTableInfo();
  gTableInfoHolder.Init();
  // The player record is reset before the platform bridge starts: the
  // desktop's account answers the sign-in at once, and a reset after it
  // would leave the signed-in player offline for the whole run.
  net.Init();
  gRankingSystem.Init();
  if (!userProfile.IsInitialised()) userProfile.init();
  if (cAppletGame* game = gApplet.GetGame()) game->OnGameDataLoaded();
  SetStep(StepPreChangeGameFlow);
}

void InitAppObject::PreChangeGameFlow() { SetStep(StepChangeGameFlow); }

void InitAppObject::ChangeGameFlow() {
  // Retried every frame until the switch is idle; the switch destroys this
  // object once the starter is current.
  if (gameFlow.isChanging()) return;
  // The menus start the tables the player picks.
  GameFlowObject_Table::InstallMenuFactory();
  GameFlowObject* next = nullptr;
  if (!GameFlowObject_Table::RequestedTable().empty()) {
    // The table reads its scores, storage and settings from the profile as
    // it loads; without a splash to show, the profile's load does not wait
    // its frames.
    if (!userProfile.IsLoaded() && !userProfile.FinishLoad()) return;
    next = GameFlowObject_Table::CreateForFolder(GameFlowObject_Table::RequestedTable());
  } else if (!ModelViewerObject::RequestedModel().empty()) {
    next = new ModelViewerObject(ModelViewerObject::RequestedModel());
  } else if (!GuiViewerObject::RequestedLayers().empty()) {
    next = new GuiViewerObject(GuiViewerObject::RequestedLayers());
  } else {
    next = new cGUIStarterObject();
  }
  // A run without menus ends its start-up here; otherwise the main menu
  // says so when it first shows. The table list is final from here on.
  if (dynamic_cast<cGUIStarterObject*>(next) == nullptr) {
    if (cAppletGame* game = gApplet.GetGame()) game->OnStartupFinished();
  }
  gameFlow.changeTo(next);
}

void IphoneInitAppObject::ApplyLanguageSettings() {
  const char* language = appleLanguage();
  // Japanese texts break lines by their own rules; the flag stays set.
  if (Jy::PureString(language) == "jap") GUI::gGUI.GetTextCreator().SetJapanese(true);
  ApplyLanguage(language);
  SetStep(StepInitPlatform);
  PlatformLib::GameServerTelemetryStates::StateLanguage()->Set(Jy::String(gApplet.GetLanguage()));
}
