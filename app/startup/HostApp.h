#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/startup/AppDelegate.h"
#include "host/Lifecycle.h"
#include "host/Options.h"
#include "host/Session.h"

// The Linux shell around the application delegate: the host's surface and
// display link stand for the phone's view and display link, the host's
// life-cycle calls for the application's. One delegate serves a window and
// an off-screen run alike.
class HostAppPlatform final : public cAppPlatform, public Host::LifecycleListener {
 public:
  explicit HostAppPlatform(Host::Session& session, bool tablet = false)
      : mSession(session), mTablet(tablet) {}

  void SetDelegate(AppDelegate* delegate) { mDelegate = delegate; }

  // cAppPlatform
  void GetDrawableSize(std::int32_t& width, std::int32_t& height) override;
  std::int32_t GetInterfaceOrientation() override;
  void CreateDisplayLink() override;
  void InvalidateDisplayLink() override;
  void Present() override;
  void DisableIdleTimer() override;
  // No desktop reports the pad idiom: a phone, unless the options ask for
  // the tablet.
  bool IsTablet() override { return mTablet; }

  // Host::LifecycleListener
  void willResignActive() override;
  void didEnterBackground() override;
  void willEnterForeground() override;
  void didBecomeActive() override;
  void willTerminate() override;
  void displayResized(int width, int height, int orientation) override;

 private:
  Host::Session& mSession;
  AppDelegate* mDelegate = nullptr;
  bool mTablet = false;
};

// What one run did, for the program's closing lines.
struct sRunSummary {
  std::uint64_t frames = 0;
  // Start-up steps run, and the name of the last one reached.
  std::int32_t startupSteps = 0;
  const char* lastStartupStep = "none";
  // "none", "start-up", "menu starter", "model viewer", "table" or "other".
  const char* gameState = "none";
  std::uint64_t starterFrames = 0;
  float lastFrameTime = 0.0f;
  bool headless = false;
  std::string screenshotPath;  // empty when none was written
  // The pictures --screenshot-at wrote, in frame order, and the frames it
  // asked for that the run ended before.
  std::vector<std::string> frameScreenshots;
  std::vector<std::uint64_t> screenshotFramesMissed;
  // The table played (--table): its game at the end of the run.
  bool table = false;
  // The played table's name.
  std::string tableName;
  std::uint64_t tableScore = 0;
  std::int32_t tableBallsLeft = 0;
  std::int32_t tablePlayers = 0;
  bool tableGameOver = false;
  bool tablePaused = false;
  // Nudges the table counted, and whether they tilted it.
  std::int32_t tableNudges = 0;
  // The seed of the table's generators: a replay can fix it ("seed N").
  std::uint32_t tableSeed = 0;
  bool tableTilted = false;
  // The table's statistics (its ranked bookkeeping values), one line each:
  // the name, the value since the last reset and the all-time value.
  std::vector<std::string> tableStatistics;
  // The result screen when it shows at the end of the run, one line each:
  // the game's score, every count-up value (counted so far of its target)
  // and every friends-list row (rank, name, score); empty when it does not
  // show.
  std::vector<std::string> resultScreen;
  // The leaderboard screen when it shows at the end of the run: its board,
  // filter and each row its list holds (position, rank, name, score).
  std::vector<std::string> leaderboardScreen;
  // The achievements the program asked the player's platform account
  // about, in the order asked, each "<id> unlocked" or "<id> locked".
  std::vector<std::string> trophies;
  Host::DisplayLink::EndReason endReason = Host::DisplayLink::EndReason::frameLimit;
  // The table list at the end of the run, one line a table in menu order;
  // empty when the program knows no table.
  std::vector<std::string> tableList;
  // The game-server connection at the end: its public state, and the
  // account it signed in with ("" and 0 without one).
  const char* gameServerState = "Disconnected";
  std::string gameServerAccount;
  std::uint64_t gameServerUserID = 0;
  // The game-server login the player's profile holds (0: none).
  std::uint64_t profileUserID = 0;
  // The server clock: whether it was measured, and its offset in seconds.
  bool clockSynchronised = false;
  double clockOffsetSeconds = 0.0;
  // The account's name on the game server ("" while none was taken).
  std::string gameServerUserName;
  // The last address handed to the browser, before its query; whether it
  // opened.
  std::string addressAsked;
  bool addressOpened = false;
  // The keys of texts no string table held and the textures that could not
  // be loaded or drawn during the run: how many distinct ones, and the first
  // ("" when none).
  std::int32_t missingTexts = 0;
  std::string firstMissingText;
  std::int32_t missingTextures = 0;
  std::string firstMissingTexture;
  // The controls tutorial's runs during the run, as its events told
  // telemetry: how many reached their end (and the seconds the last one
  // took), and how many the player skipped.
  std::int32_t tutorialsEnded = 0;
  float tutorialSeconds = 0.0f;
  std::int32_t tutorialsSkipped = 0;
};

// Seen after each frame's tick, with the frame's index as the trace counts
// it: what a test watches the running game through.
using FrameObserver = std::function<void(std::uint64_t frame)>;

// Opens the session the options ask for, launches the delegate and runs
// frames until the run ends. A headless run follows a virtual clock that
// moves by the options' frame times, one per frame. False with the reason in
// `error` when the surface cannot be made or the screenshot not written.
// Runs the engine once per process.
bool runApplication(const Host::Options& options, sRunSummary& summary, std::string& error,
                    const FrameObserver& afterFrame = {});

// Lets go of the display manager's graphics context and interface (and the
// game flow's hold on them); call with their GL context current, before the
// surface goes. Jy::initialize makes them anew.
void releaseDisplayGraphics();

// The name runApplication reports for the game flow's current state.
const char* currentGameStateName();

// The summary as a few lines of text.
std::string describeRun(const sRunSummary& summary);
