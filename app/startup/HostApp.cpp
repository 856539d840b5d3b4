#include "app/startup/HostApp.h"

#include <SDL.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "app/flow/GameFlowObject_Table.h"
#include "app/flow/GuiViewer.h"
#include "app/flow/HotSeatMetaGame.h"
#include "app/flow/ModelViewer.h"
#include "app/online/GameCenterDashboard.h"
#include "app/startup/InitAppObject.h"
#include "app/startup/InputReplay.h"
#include "app/startup/OutputFiles.h"
#include "content/Downloaders.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "gui/graphics/GUIDrawCut.h"
#include "gui/graphics/GUIOpaqueQuads.h"
#include "gui/graphics/GUIPlainQuads.h"
#include "host/DrawGate.h"
#include "host/GlSurface.h"
#include "host/NetworkType.h"
#include "host/QuitSignal.h"
#include "host/WindowSurface.h"
#include "host/audio/AudioOutputs.h"
#include "host/input/InputFeed.h"
#include "jy/audio/XAudio.h"
#include "jy/core/EngineClock.h"
#include "jy/core/Utf8Util.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/GlView.h"
#include "menu/GUIMainMenuObject.h"
#include "menu/GUIStarterObject.h"
#include "menu/HeldTablePicture.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/lb/LBScreen.h"
#include "menu/lb/LeaderboardData.h"
#include "menu/result/SingleResultLBDesc.h"
#include "menu/screens/SingleResultScreen.h"
#include "online/AchievementHandler.h"
#include "online/GameServer.h"
#include "online/GameServerTime.h"
#include "platformlib/net/TCPChannel.h"
#include "platformlib/process/JobManager.h"
#include "platformlib/process/Online.h"
#include "platformlib/system/PlatformServices.h"
#include "rvn/balls/BallManager.h"
#include "rvn/runtime/VXTable.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringTable.h"
#include "table/PlayTable.h"
#include "telemetry/GameServerTelemetryService.h"
#include "telemetry/SessionEvents.h"

void HostAppPlatform::GetDrawableSize(std::int32_t& width, std::int32_t& height) {
  width = mSession.surface ? mSession.surface->drawableWidth() : 0;
  height = mSession.surface ? mSession.surface->drawableHeight() : 0;
}

std::int32_t HostAppPlatform::GetInterfaceOrientation() {
  std::int32_t width = 0;
  std::int32_t height = 0;
  GetDrawableSize(width, height);
  return Host::orientationForSize(width, height);
}

void HostAppPlatform::CreateDisplayLink() {
  if (mSession.displayLink) mSession.displayLink->resume();
}

void HostAppPlatform::InvalidateDisplayLink() {
  if (mSession.displayLink) mSession.displayLink->pause();
}

void HostAppPlatform::Present() {
  if (mSession.surface) mSession.surface->present();
}

void HostAppPlatform::DisableIdleTimer() {
  // A desktop's screen saver stands for the phone's idle timer.
  if (mSession.surface && !mSession.surface->headless()) SDL_DisableScreenSaver();
}

void HostAppPlatform::willResignActive() {
  if (mDelegate) mDelegate->applicationWillResignActive();
}
void HostAppPlatform::didEnterBackground() {
  if (mDelegate) mDelegate->applicationDidEnterBackground();
}
void HostAppPlatform::willEnterForeground() {
  if (mDelegate) mDelegate->applicationWillEnterForeground();
}
void HostAppPlatform::didBecomeActive() {
  if (mDelegate) mDelegate->applicationDidBecomeActive();
}
void HostAppPlatform::willTerminate() {
  if (mDelegate) mDelegate->applicationWillTerminate();
}
void HostAppPlatform::displayResized(int, int, int) {
  // The view follows its window first: the display learns the new size and
  // raises its resized flag, which the next tick acts on.
  if (mSession.surface) mSession.surface->layoutSubviews();
  if (mDelegate) mDelegate->didRotate();
}

void releaseDisplayGraphics() {
  // The GUI's graphics leave the context before it goes.
  GUI::gGUI.Destroy();
  gameFlow.flowManager().removeAllGraphicsContexts();
  displayManager.removeFrom();
  displayManager.mGraphics.reset();
  displayManager.mGraphicsContext.reset();
}

const char* currentGameStateName() {
  GameFlowObject* object = gameFlow.current();
  if (object == nullptr) return "none";
  if (dynamic_cast<InitAppObject*>(object) != nullptr) return "start-up";
  if (dynamic_cast<cGUIStarterObject*>(object) != nullptr) return "menu starter";
  if (dynamic_cast<cGUISplashObjectP1*>(object) != nullptr ||
      dynamic_cast<cGUISplashObjectP2*>(object) != nullptr)
    return "splash";
  if (dynamic_cast<cGUIMainMenuGameFlowObject*>(object) != nullptr) return "main menu";
  if (dynamic_cast<ModelViewerObject*>(object) != nullptr) return "model viewer";
  if (dynamic_cast<GuiViewerObject*>(object) != nullptr) return "GUI viewer";
  if (dynamic_cast<GameFlowObject_Table*>(object) != nullptr) return "table";
  return "other";
}

namespace {

// The setting that turns the opaque drawing of GUI quads off ("off").
constexpr const char* kOpaqueGuiQuadsSetting = "render.opaque_gui_quads";
// The setting that keeps every GUI quad on the kit's whole effect ("off").
constexpr const char* kPlainGuiQuadsSetting = "render.plain_gui_quads";
// The setting that draws the menus' surfaces whole, hidden parts included
// ("off").
constexpr const char* kGuiDrawCutSetting = "render.gui_draw_cut";
// The setting that draws the held table under the pause and result screens
// every frame ("off").
constexpr const char* kHeldTablePictureSetting = "render.held_table_picture";
// Whether a drawing setting is stored as "off"; unset means on.
bool settingIsOff(const char* name) {
  std::string value;
  return PlatformLib::platformServices().readSetting(name, value) == PlatformLib::StoredText::found &&
         value == "off";
}

// How long a headless run waits, at most, for a download to end.
constexpr std::int32_t kHeadlessTransferMilliseconds = 60000;
// How long a headless run's frame waits, at most, for an awaited answer
// of the game server or a worker's job.
constexpr double kHeadlessAnswerSeconds = 20.0;

// A change that failed to load (only outside data fails recoverably: the
// model file given to the viewer) ends the run with an error instead of
// stopping the program.
Host::DisplayLink* runningDisplayLink = nullptr;
bool changeFailed = false;

void endRunOnFailedChange() {
  changeFailed = true;
  if (runningDisplayLink != nullptr) runningDisplayLink->stop();
}

// A table refused while it initialises does not run: the run ends.
bool tableRefused() {
  const GameFlowObject_Table* table = GameFlowObject_Table::m_Instance;
  return table != nullptr && table == gameFlow.current() && table->GetLoadError().length > 0;
}

std::string Utf8(const std::u16string& text) {
  const auto* units = reinterpret_cast<const std::uint16_t*>(text.data());
  const auto count = static_cast<std::int32_t>(text.size());
  std::string out(static_cast<std::size_t>(Jy::Utf8Util::encodedSize(units, count)), '\0');
  Jy::Utf8Util::encode(units, count, reinterpret_cast<std::uint8_t*>(out.data()),
                       static_cast<std::int32_t>(out.size()));
  return out;
}

// The game of the played table, for the closing lines.
void summariseTable(sRunSummary& summary) {
  const GameFlowObject_Table* state = GameFlowObject_Table::m_Instance;
  const VXTable* table = state != nullptr && state == gameFlow.current() ? state->GetTable(0) : nullptr;
  if (table == nullptr || table->GetHost() == nullptr) return;
  summary.table = true;
  summary.tableName.assign(state->GetInfo().name.data,
                           static_cast<std::size_t>(state->GetInfo().name.length));
  summary.tableScore = table->GetScore();
  summary.tableGameOver = table->IsGameOver();
  summary.tablePaused = table->GetHost()->screen != nullptr && table->GetHost()->screen->tablePaused();
  summary.tableNudges = table->GetNudgeCount();
  summary.tableSeed = state->GetSeed();
  summary.tableTilted = table->IsTilted();
  if (const BallManager* manager = BallManagerOf(table)) {
    summary.tableBallsLeft = manager->BallsLeft;
    summary.tablePlayers = manager->Players;
  }
  for (std::int32_t i = 0; i < table->GetStatsNum(); ++i) {
    summary.tableStatistics.push_back(Utf8(table->GetStatName(i)) + ": " +
                                      Utf8(table->GetStatValue(i, false)) + " (all-time " +
                                      Utf8(table->GetStatValue(i, true)) + ")");
  }
}

// The result screen, when it shows, for the closing lines.
void summariseResultScreen(sRunSummary& summary) {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(Jy::PureString("Screens"));
  auto* screens = dynamic_cast<cLOMScreenLayer*>(layer.get());
  GUI::cGUIScreen* screen = screens != nullptr && screens->IsActive()
                                ? screens->GetScreenByName(Jy::PureString("ResultScreen"))
                                : nullptr;
  auto* result = screen != nullptr && screen->IsActive()
                     ? dynamic_cast<cSingleResultScreen*>(screen->GetHandler())
                     : nullptr;
  if (result == nullptr) return;
  char line[256];
  const std::int64_t score = result->GetProcess() ? result->GetProcess()->GetScoreCounter().gameScore : -1;
  std::snprintf(line, sizeof line, "score %lld", static_cast<long long>(score));
  summary.resultScreen.emplace_back(line);
  cResultEventHandler& events = result->GetEvents();
  for (std::int32_t i = 0; i < events.EventCount(); ++i) {
    const cResultEventHandler::sEvent& event = events.GetEvent(i);
    if (event.kind != cResultEventHandler::kScoreCount) continue;
    std::snprintf(line, sizeof line, "counted %lld of %lld", static_cast<long long>(event.current),
                  static_cast<long long>(event.target));
    summary.resultScreen.emplace_back(line);
  }
  if (const SingleResultLBDesc* rows = result->GetList().get()) {
    for (std::int32_t i = 0; i < rows->GetCount(); ++i) {
      const SingleResultLBDesc::Entry& entry = rows->GetEntry(i);
      const std::u16string name(reinterpret_cast<const char16_t*>(entry.name.text),
                                static_cast<std::size_t>(entry.name.count));
      std::snprintf(line, sizeof line, "row %d: %d %s %lld%s", i, entry.rank, Utf8(name).c_str(),
                    static_cast<long long>(entry.score),
                    i == rows->GetHighlightedRow() ? ", the player" : "");
      summary.resultScreen.emplace_back(line);
    }
  }
}

// The leaderboard screen's shown board, when the screen shows, for the
// closing lines.
void summariseLeaderboardScreen(sRunSummary& summary) {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(Jy::PureString("Screens"));
  auto* screens = dynamic_cast<cLOMScreenLayer*>(layer.get());
  GUI::cGUIScreen* screen = screens != nullptr && screens->IsActive()
                                ? screens->GetScreenByName(Jy::PureString("LBScreen"))
                                : nullptr;
  auto* lb =
      screen != nullptr && screen->IsActive() ? dynamic_cast<cLBScreen*>(screen->GetHandler()) : nullptr;
  if (lb == nullptr) return;
  const std::int32_t category = lb->GetActiveCategory();
  const auto& sources = lb->GetDataSources();
  if (category < 0 || category >= static_cast<std::int32_t>(sources.size())) return;
  auto* online = dynamic_cast<cOnlineHighscoreData*>(sources[static_cast<std::size_t>(category)].get());
  const cZaruvidScoreboardViewerBase* viewer = online != nullptr ? online->GetViewer() : nullptr;
  if (viewer == nullptr) return;
  char line[256];
  std::snprintf(line, sizeof line, "board %d, filter %d%s", online->GetScoreboardID(), online->GetFilter(),
                viewer->IsLoading() ? ", loading" : "");
  summary.leaderboardScreen.emplace_back(line);
  // Where the active category's list stands in its rows.
  for (std::int32_t i = 0; i < lb->GetVisiblePanels().count; ++i) {
    const cLBScreen::sVisiblePanel& visible = lb->GetVisiblePanels()[i];
    if (visible.category != category || visible.panel < 0 ||
        visible.panel >= static_cast<std::int32_t>(lb->GetPanels().size()))
      continue;
    const cGUIListBox* list = lb->GetPanels()[static_cast<std::size_t>(visible.panel)].list;
    if (list == nullptr) continue;
    std::snprintf(line, sizeof line, "list: top %d, cursor %d of %d", list->GetTop(), list->GetCursor(),
                  online->GetDataSize());
    summary.leaderboardScreen.emplace_back(line);
  }
  // The rows the viewer holds; a page holds at most this many.
  constexpr std::int32_t kMaxRows = 100;
  for (std::int32_t position = 1; position <= kMaxRows; ++position) {
    const PlatformLib::ScoreboardEntry* entry = viewer->GetEntry(position);
    if (entry == nullptr) break;
    const std::string name = entry->name.length > 0
                                 ? std::string(entry->name.data, static_cast<std::size_t>(entry->name.length))
                                 : std::string();
    std::snprintf(line, sizeof line, "row %d: %d %s %lld%s", position, entry->rank, name.c_str(),
                  static_cast<long long>(entry->score),
                  position == viewer->GetUserRank() ? ", the player" : "");
    summary.leaderboardScreen.emplace_back(line);
  }
}

// What the player's account told of the achievements asked about so far.
void summariseTrophies(sRunSummary& summary) {
  const cZaruvidAchievementHandler* handler = PlatformLib::Singleton<cZaruvidAchievementHandler>::Find();
  if (handler == nullptr) return;
  for (std::int32_t i = 0; i < handler->GetCount(); ++i) {
    const cZaruvidAchievementHandler::sAchiInfo& info = handler->GetAt(i);
    summary.trophies.push_back(std::to_string(info.id) + (info.unlocked ? " unlocked" : " locked"));
  }
}

// The tables the program knows, in menu order, for the closing lines.
void summariseTableList(sRunSummary& summary) {
  for (std::int32_t i = 0; i < gTableInfoHolder.GetTableCount(); ++i) {
    const Jy::String line = gTableInfoHolder.GetTableInfo(i)->Describe();
    summary.tableList.emplace_back(line.data, static_cast<std::size_t>(line.length));
  }
}

// The texts and textures the run asked for and did not get, so that a gap
// shows at once.
void summariseMissing(sRunSummary& summary) {
  const Jy::NameTally& texts = StringTable::missingTexts();
  const Jy::NameTally& textures = Jy::bitmapRepository.missingTextures();
  // A name from outside data stays on its one line.
  const auto printable = [](const Jy::String& name) {
    std::string out(name.data != nullptr ? name.data : "", static_cast<std::size_t>(name.length));
    for (char& c : out) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
  };
  summary.missingTexts = texts.count();
  summary.firstMissingText = printable(texts.first());
  summary.missingTextures = textures.count();
  summary.firstMissingTexture = printable(textures.first());
}

// "pinball: missing KIND N", naming the first one when there is one.
std::string missingLine(const char* kind, std::int32_t count, const std::string& first) {
  std::string line = "pinball: missing " + std::string(kind) + " " + std::to_string(count);
  if (count > 0) line += " (first: " + first + ")";
  return line + "\n";
}

// The tutorial's events while a run lasts, for its closing lines.
struct TutorialTally {
  std::int32_t ended = 0;
  float seconds = 0.0f;
  std::int32_t skipped = 0;
  void OnEnded(cObjectPtr event) {
    ++ended;
    seconds = static_cast<cTutorialEndEvent*>(event.mObject)->GetSeconds();
  }
  void OnSkipped(cObjectPtr) { ++skipped; }
  tEventEmitterRTIClass::HandlerType endHandler{
      cTutorialEndEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<TutorialTally, &TutorialTally::OnEnded>(*this)};
  tEventEmitterRTIClass::HandlerType skipHandler{
      cTutorialSkippedEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<TutorialTally, &TutorialTally::OnSkipped>(*this)};
};

}  // namespace

// The game-server connection, for the closing lines.
void summariseGameServer(sRunSummary& summary) {
  const PlatformLib::GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
  summary.gameServerState = PlatformLib::GetConnectionStateName(connection.GetState()).data;
  if (connection.GetState() == PlatformLib::eGameServerConnectionState::SignedIn) {
    const Jy::PureString type = PlatformLib::GetAuthTypeName(connection.GetAuthType());
    summary.gameServerAccount.assign(type.data, static_cast<std::size_t>(type.length));
    summary.gameServerUserID = connection.GetUserID();
  }
  summary.profileUserID = userProfile.gameServer.GetUserID();
  const Jy::String& name = connection.GetUserName();
  if (name.length > 0) summary.gameServerUserName.assign(name.data, static_cast<std::size_t>(name.length));
  summary.addressAsked = lastAddressAsked(summary.addressOpened);
  const PlatformLib::GameServerTime* clock = PlatformLib::GameServerTime::Get();
  summary.clockSynchronised = clock->IsSynchronised();
  summary.clockOffsetSeconds = clock->GetOffset().GetSeconds();
}

bool runApplication(const Host::Options& requested, sRunSummary& summary, std::string& error,
                    const FrameObserver& afterFrame) {
  summary = sRunSummary{};
  // A run that fails before it starts still says how it would have run.
  summary.headless = requested.headless;
  TutorialTally tutorials;
  Host::Options options = requested;
  // The missing texts and textures are this run's.
  StringTable::missingTexts().clear();
  Jy::bitmapRepository.missingTextures().clear();
  // A model to show that cannot even be opened ends the run before it starts.
  if (!options.viewModelPath.empty()) {
    std::FILE* model = std::fopen(options.viewModelPath.c_str(), "rb");
    if (model == nullptr) {
      error = "cannot read the model " + options.viewModelPath;
      return false;
    }
    std::fclose(model);
  }
  // The files the run writes at its end, before it starts.
  for (const auto& [option, path] :
       {std::pair<const char*, const std::string*>{"--screenshot", &options.screenshotPath},
        {"--record", &options.recordPath}}) {
    std::string why;
    if (!path->empty() && !canWriteFile(*path, why)) {
      error = std::string(option) + ": cannot write " + *path + ": " + why;
      return false;
    }
  }
  // Recorded play: read (or made ready to write) before anything runs.
  InputReplay replay;
  if (!replay.open(options.inputPath, options.recordPath, options.tracePath, error)) return false;
  // A headless replay runs as long as its recording needs unless --frames
  // says otherwise.
  if (options.headless && !options.frameLimitGiven && !options.inputPath.empty()) {
    // A recording that names no length and holds no input runs the default
    // frames; a picture asked for beyond them would silently never be kept.
    if (replay.runFrames() > 0) options.frames = replay.runFrames();
    if (!options.screenshotFrames.empty() && options.screenshotFrames.back() >= options.frames) {
      error = "--screenshot-at: frame " + std::to_string(options.screenshotFrames.back()) + " is past the " +
              std::to_string(options.frames) + " frames the recording " + options.inputPath +
              " runs (the first is 0); --frames N runs longer";
      return false;
    }
  }
  Host::Session session;
  if (!Host::openSession(options, session, error)) return false;
  // The trace hashes every presented picture (of those drawn, when only
  // some are: each frame then asks for its own).
  if (replay.tracing() && !options.drawOnlyShots)
    session.surface->setCapture(Host::GlSurface::Capture::everyPresent);
  Host::DrawGate drawGate;
  // Whether the last picture presented was rasterised: one that was not
  // cannot stand for the run's last frame.
  bool lastPresentDrawn = true;
  summary.headless = options.headless;
  ModelViewerObject::SetRequestedModel(options.viewModelPath);
  GuiViewerObject::SetRequestedLayers(options.viewGuiLayers);
  GameFlowObject_Table::SetRequestedTable(options.tablePath);

  // A headless run keeps its own time: the clock moves by the frame time
  // just before each frame, and the process is taken to have run for a
  // second before launch (so the first frame is a long one, as on a phone).
  std::optional<Jy::ScopedVirtualClock> clock;
  if (options.headless) clock.emplace(Jy::BigTime::fromSeconds(1));

  // The online state and the internet check read the machine's network.
  static Host::NetworkTypeReader networkReader;
  PlatformLib::Online::SetNetworkTypeSource(&networkReader);

  // In a window the mouse and touch screen stand for the phone's screen, the
  // keyboard and game controllers for its controllers.
  Host::InputFeed inputFeed;
  auto* windowLink = dynamic_cast<Host::WindowDisplayLink*>(session.displayLink.get());
  auto* window = dynamic_cast<Host::WindowSurface*>(session.surface.get());
  if (windowLink != nullptr && window != nullptr) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window->window(), &width, &height);
    inputFeed.setWindowSize(width, height);
    // Touches land on the letterboxed picture as the window shows it.
    inputFeed.setPictureShape(window->shapeWidth(), window->shapeHeight());
    inputFeed.attach();
    // Without controllers the keyboard and mouse still play.
    if (!inputFeed.openDevices())
      std::fprintf(stderr, "pinball: game controllers unavailable: %s\n", SDL_GetError());
    // The debug key as the settings name it; an unknown name keeps F2.
    std::string debugKey;
    if (PlatformLib::platformServices().readSetting(Host::InputFeed::kDebugKeySetting, debugKey) ==
            PlatformLib::StoredText::found &&
        !inputFeed.setDebugKey(debugKey.c_str()))
      std::fprintf(stderr, "pinball: the debug key \"%s\" is no key; F2 stays\n", debugKey.c_str());
    windowLink->setEventObserver([&inputFeed](const SDL_Event& event) { inputFeed.handle(event); });
  }

  // GUI quads that cover what lies beneath them are drawn without blending:
  // the same pixels for less work. "off" blends every quad, to compare.
  UseOpaqueGUIQuads(!settingIsOff(kOpaqueGuiQuadsSetting));
  // GUI quads at the kit effect's defaults draw with its plain technique:
  // the same pixels for less work. "off" draws the whole effect, to compare.
  UsePlainGUIQuads(!settingIsOff(kPlainGuiQuadsSetting));
  // The menus leave out what a later opaque quad hides (the backdrop under
  // the panels): the same pixels again. "off" draws it, to compare.
  cGUIDrawCut::SetEnabled(!settingIsOff(kGuiDrawCutSetting));
  // The held table under the pause and result screens is drawn once and
  // its picture shown again while its view stays: the same pixels again.
  // "off" draws it every frame, to compare.
  cHeldTablePicture::SetEnabled(!settingIsOff(kHeldTablePictureSetting));

  // The surface is the window the graphics context draws in.
  Jy::gWindow = session.surface.get();
  // The sound manager's start-up opens the output through this hook.
  Host::AudioOutputs audioOutputs(options.headless);
  Jy::Xbox360_::XAudio::OutputFactory* previousOutputs =
      Jy::Xbox360_::XAudio::setOutputFactory(&audioOutputs);

  HostAppPlatform platform(session, options.tablet);
  AppDelegate delegate(platform);
  platform.SetDelegate(&delegate);
  // A notification named on the command line starts the run as one that
  // launches the game would.
  sPushPayload launchNotification;
  if (!options.notification.empty()) {
    launchNotification.hasAps = true;
    launchNotification.command =
        Jy::PureString(options.notification.data(), static_cast<std::int32_t>(options.notification.size()));
    launchNotification.identifier = "command-line";
  }
  delegate.didFinishLaunching(options.notification.empty() ? nullptr : &launchNotification);

  // The first picture --screenshot-at could not write; the run goes on and
  // fails at its end.
  std::string frameShotError;
  const std::vector<std::uint32_t>& frameTimes = options.frameTimesMicroseconds;
  std::size_t nextFrameTime = 0;
  auto tick = [&](std::uint64_t frame) {
    if (clock) {
      std::uint32_t us = Host::kDefaultFrameTimeMicroseconds;
      if (!frameTimes.empty()) {
        us = frameTimes[nextFrameTime];
        nextFrameTime = (nextFrameTime + 1) % frameTimes.size();
      }
      clock->advanceMicroseconds(us);
    }
    replay.beginFrame(frame);
    const bool drawn = Host::frameDrawn(options, frame, options.frames);
    drawGate.setOpen(drawn);
    if (options.drawOnlyShots && replay.tracing())
      session.surface->setCapture(drawn ? Host::GlSurface::Capture::nextPresent : Host::GlSurface::Capture::off);
    Host::keepFrameIfAsked(session, frame);
    const std::uint64_t presents = session.surface->presentCount();
    delegate.tick();
    if (session.surface->presentCount() != presents) lastPresentDrawn = drawn;
    replay.endFrame(frame, replay.tracing() ? &session.surface->lastFrame() : nullptr, drawn);
    std::string shot, shotError;
    if (session.surface->presentCount() == presents) {
      // The frame showed nothing of its own: a picture kept now would be an
      // earlier frame's.
      if (frameShotError.empty() && Host::screenshotAskedAt(options, frame))
        frameShotError = "frame " + std::to_string(frame) + " presented no picture for --screenshot-at";
    } else if (!Host::writeFrameIfAsked(session, frame, shot, shotError)) {
      if (frameShotError.empty()) frameShotError = shotError;
    } else if (!shot.empty()) {
      summary.frameScreenshots.push_back(shot);
    }
    if (afterFrame) afterFrame(frame);
    if (tableRefused()) endRunOnFailedChange();
    // The menus' QUIT ends the run as closing the window does.
    if (gameFlow.isQuitting()) Host::requestQuit();
  };
  changeFailed = false;
  runningDisplayLink = session.displayLink.get();
  GameFlow::ChangeFailedHook previousFailedHook = gameFlow.setChangeFailedHook(endRunOnFailedChange);
  // Headless runs reach each game state at a fixed frame, however long the
  // loads take on the machine.
  gameFlow.setCompleteChangesAtOnce(options.headless);
  // So do downloads: a table's transfer ends within the frame that first
  // moves it on, rather than after however many frames the machine ran
  // meanwhile; a transfer that has not ended within the bound goes on as in
  // a windowed run.
  const std::int32_t previousTransferBound =
      cDownloaderBase::SetCompleteTransfersWithin(options.headless ? kHeadlessTransferMilliseconds : 0);
  // And a headless run, replayed or not, meets each answer of the game
  // server on the same frame: the frame whose step awaits one (or makes
  // the connection) waits for it in real time instead of running on while
  // it crosses the loopback. Jobs on worker threads likewise: each is
  // handed back on the frame after its start, however busy the machine.
  // Without input the frames run as fast as the machine allows, so a run
  // of a few hundred frames otherwise ended before or after a refused
  // connection was noticed, as the load had it.
  const double headlessWaitBound = options.headless ? kHeadlessAnswerSeconds : 0.0;
  const double previousHandBackBound = PlatformLib::JobManager::GetHandBackBound();
  PlatformLib::JobManager::SetHandBackWithin(headlessWaitBound);
  const double previousAnswerBound = PlatformLib::GetAnswerWaitBound();
  PlatformLib::SetAnswerWaitBound(headlessWaitBound);
  gameFlow.flowManager().loaderDelayMilliseconds = options.loaderDelayMilliseconds;
  summary.endReason = session.displayLink->run(tick, platform);
  gameFlow.setChangeFailedHook(previousFailedHook);
  gameFlow.setCompleteChangesAtOnce(false);
  cDownloaderBase::SetCompleteTransfersWithin(previousTransferBound);
  PlatformLib::SetAnswerWaitBound(previousAnswerBound);
  PlatformLib::JobManager::SetHandBackWithin(previousHandBackBound);
  gameFlow.flowManager().loaderDelayMilliseconds = 0;
  runningDisplayLink = nullptr;
  if (windowLink != nullptr) windowLink->setEventObserver(nullptr);

  summary.frames = delegate.GetTickCount();
  summary.lastFrameTime = delegate.GetLastFrameTime();
  summary.startupSteps = InitAppObject::StepsRunInProcess();
  summary.gameState = tableRefused() ? "table, not loaded" : currentGameStateName();
  if (auto* init = dynamic_cast<InitAppObject*>(gameFlow.current())) {
    summary.lastStartupStep = InitAppObject::StepName(init->GetStep());
  } else if (summary.startupSteps > 0) {
    summary.lastStartupStep = InitAppObject::StepName(InitAppObject::StepChangeGameFlow);
  }
  if (cGUIStarterObject* starter = cGUIStarterObject::Current())
    summary.starterFrames = starter->GetFrameCount();
  summariseTable(summary);
  summariseResultScreen(summary);
  summariseLeaderboardScreen(summary);
  summariseTrophies(summary);
  summariseTableList(summary);
  summariseGameServer(summary);
  // A table still open is left now, so that its exit is among what
  // telemetry saves and sends.
  if (GameFlowObject_Table::m_Instance != nullptr) GameFlowObject_Table::m_Instance->ReportExit();
  // What telemetry holds is saved (and sent, while the server is there).
  PlatformLib::GameServerTelemetryService::GetProgramService()->StopAtExit();

  drawGate.setOpen(true);
  bool written = false;
  if (!options.screenshotPath.empty() && !lastPresentDrawn) {
    // The run ended before the frame --draw-only-shots drew for it.
    error = "the run ended at frame " + std::to_string(delegate.GetTickCount()) + " before its last frame " +
            std::to_string(options.frames - 1) + ", and --draw-only-shots drew no picture for " +
            options.screenshotPath;
  } else {
    written = Host::finishSession(session, error);
  }
  if (!frameShotError.empty()) {
    if (written) error = frameShotError;
    written = false;
  }
  std::string replayError;
  if (!replay.finish(replayError)) {
    if (written) error = replayError;
    written = false;
  }
  // The graphics objects go while their GL context is still current.
  session.surface->makeCurrent();
  gGameCenterDashboard.Shutdown();
  gameFlow.release();
  // What the table wrote into the profile at its shutdown is saved now, and
  // a save still running is finished: the save countdown no longer runs. A
  // profile never read is left alone.
  userProfile.FinishSaves();
  releaseDisplayGraphics();
  Jy::gWindow = nullptr;
  Jy::Xbox360_::XAudio::shutdown();
  Jy::Xbox360_::XAudio::setOutputFactory(previousOutputs);
  // The closing lines of a failed run say what it missed and which frames
  // it never reached, as a finished one does.
  summariseMissing(summary);
  summary.tutorialsEnded = tutorials.ended;
  summary.tutorialSeconds = tutorials.seconds;
  summary.tutorialsSkipped = tutorials.skipped;
  for (std::uint64_t frame : options.screenshotFrames) {
    if (frame >= summary.frames) summary.screenshotFramesMissed.push_back(frame);
  }
  if (changeFailed) {
    if (!options.tablePath.empty()) {
      error = "cannot play the table " + options.tablePath + ": " +
              (GameFlowObject_Table::LastLoadError().empty() ? std::string("its files do not load")
                                                             : GameFlowObject_Table::LastLoadError());
    } else {
      error = options.viewModelPath.empty() ? std::string("a game-state change failed to load")
                                            : "cannot load the model " + options.viewModelPath;
    }
    return false;
  }
  if (!written) return false;
  summary.screenshotPath = options.screenshotPath;
  return true;
}

std::string describeRun(const sRunSummary& summary) {
  char line[256];
  std::string text;
  std::snprintf(line, sizeof line, "pinball: %s run of %llu frames (last frame %.4f s)\n",
                summary.headless ? "headless" : "windowed", static_cast<unsigned long long>(summary.frames),
                static_cast<double>(summary.lastFrameTime));
  text += line;
  std::snprintf(line, sizeof line, "pinball: start-up steps run: %d, last reached: %s\n",
                summary.startupSteps, summary.lastStartupStep);
  text += line;
  std::snprintf(line, sizeof line, "pinball: game state: %s (menu starter frames: %llu)\n", summary.gameState,
                static_cast<unsigned long long>(summary.starterFrames));
  text += line;
  if (summary.table) {
    text += "pinball: table: \"" + summary.tableName + "\"\n";
    std::snprintf(line, sizeof line, "pinball: table: score %llu, balls left %d, players %d%s%s\n",
                  static_cast<unsigned long long>(summary.tableScore), summary.tableBallsLeft,
                  summary.tablePlayers, summary.tableGameOver ? ", game over" : "",
                  summary.tablePaused ? ", paused" : "");
    text += line;
    std::snprintf(line, sizeof line, "pinball: table: nudges %d%s\n", summary.tableNudges,
                  summary.tableTilted ? ", tilted" : "");
    text += line;
    std::snprintf(line, sizeof line, "pinball: table: seed %u\n", static_cast<unsigned>(summary.tableSeed));
    text += line;
    for (const std::string& statistic : summary.tableStatistics)
      text += "pinball: table: " + statistic + "\n";
  }
  for (const std::string& result : summary.resultScreen) text += "pinball: result screen: " + result + "\n";
  for (const std::string& row : summary.leaderboardScreen)
    text += "pinball: leaderboard screen: " + row + "\n";
  if (!summary.trophies.empty()) {
    text += "pinball: trophies:";
    for (std::size_t i = 0; i < summary.trophies.size(); ++i)
      text += (i == 0 ? " " : ", ") + summary.trophies[i];
    text += "\n";
  }
  if (!summary.tableList.empty()) {
    std::snprintf(line, sizeof line, "pinball: table list: %zu tables\n", summary.tableList.size());
    text += line;
    for (const std::string& table : summary.tableList) text += "pinball: table list: " + table + "\n";
  }
  if (summary.gameServerAccount.empty()) {
    std::snprintf(line, sizeof line, "pinball: game server: %s, no account\n", summary.gameServerState);
  } else {
    std::snprintf(line, sizeof line, "pinball: game server: %s, account %s %llu\n", summary.gameServerState,
                  summary.gameServerAccount.c_str(),
                  static_cast<unsigned long long>(summary.gameServerUserID));
  }
  text += line;
  if (summary.profileUserID != 0) {
    std::snprintf(line, sizeof line, "pinball: game server: profile login %llu\n",
                  static_cast<unsigned long long>(summary.profileUserID));
    text += line;
  }
  if (!summary.gameServerUserName.empty())
    text += "pinball: game server: user name " + summary.gameServerUserName + "\n";
  if (!summary.addressAsked.empty())
    text += "pinball: browser asked to open " + summary.addressAsked +
            (summary.addressOpened ? ", opened\n" : ", not opened\n");
  std::snprintf(line, sizeof line, "pinball: server clock: %s, offset %.3f s\n",
                summary.clockSynchronised ? "synchronised" : "not synchronised", summary.clockOffsetSeconds);
  text += line;
  text += missingLine("texts", summary.missingTexts, summary.firstMissingText);
  text += missingLine("textures", summary.missingTextures, summary.firstMissingTexture);
  if (summary.tutorialsEnded > 0 || summary.tutorialsSkipped > 0) {
    std::snprintf(line, sizeof line, "pinball: tutorial: ended %d (last after %.1f s), skipped %d\n",
                  summary.tutorialsEnded, static_cast<double>(summary.tutorialSeconds),
                  summary.tutorialsSkipped);
    text += line;
  }
  for (const std::string& path : summary.frameScreenshots) text += "pinball: screenshot: " + path + "\n";
  if (!summary.screenshotPath.empty()) text += "pinball: screenshot: " + summary.screenshotPath + "\n";
  for (std::uint64_t frame : summary.screenshotFramesMissed) {
    std::snprintf(line, sizeof line, "pinball: no screenshot of frame %llu: the run ended before it\n",
                  static_cast<unsigned long long>(frame));
    text += line;
  }
  return text;
}
