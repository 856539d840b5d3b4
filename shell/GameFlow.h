#pragma once

#include "jy/core/Time.h"
#include "jy/load/FlowManager.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlowObject.h"

// The one switch between the game's large states. Changing state hands the
// new object to the engine's game-state switch, which loads it on its loader
// thread while the current one keeps running, uploads its graphics on the
// main thread within a per-frame budget and then makes it current. Main
// thread only; the one instance is the global gameFlow.
class GameFlow final : public DisplayManager::ResolutionListener {
 public:
  // Upload budget per frame: 1/128 s, so a change never stalls a frame long.
  static constexpr Jy::SmallTime kUploadBudget{0x20000};

  GameFlow();
  ~GameFlow() override;
  GameFlow(const GameFlow&) = delete;
  GameFlow& operator=(const GameFlow&) = delete;

  // Registers the display manager's graphics context with the switch (and
  // this flow as the display's resolution listener); clears the quit flag.
  void initialize();
  // The same without touching the quit flag (after a resize).
  void reinitialize() override;

  // Starts loading the object; the game flow owns it from now on. Callers
  // that might overlap a running change ask isChanging() first.
  void changeTo(GameFlowObject* object);
  // Sets the quit flag and stops the change in progress (its object is
  // destroyed by the switch; the current one stays).
  void quit();
  bool isQuitting() const { return mQuit; }
  // Ends the game flow at the end of a run: stops a change under way, waits
  // for the loader, and removes and destroys the current state, while the
  // services the states use are still there (not at exit).
  void release();
  bool isChanging();

  // Steps the switch, then the current object. A change that completes
  // releases cached files and unused graphics resources once; a change that
  // fails goes to the installed failure hook (the running state stays), or
  // without one is a fatal stop.
  void process(float dt);
  void prerender();
  // The current object draws; without one the screen is cleared to white.
  void render();
  // The current object hears the pause first; `endsPlayPeriod` then raises
  // the session-end event, through the hook the start-up installs (the
  // events live above this layer).
  void onPauseRequest(bool endsPlayPeriod);
  // Installs the hook that raises the session-end event and returns the
  // previous one; null raises nothing.
  using PlayPeriodEndHook = void (*)();
  PlayPeriodEndHook setPlayPeriodEndHook(PlayPeriodEndHook hook);
  // Installs what a failed change does and returns the previous hook. Only
  // states that load recoverably (data from outside the program) fail a
  // change; the hook decides what the player sees next.
  using ChangeFailedHook = void (*)();
  ChangeFailedHook setChangeFailedHook(ChangeFailedHook hook);
  // With true, a change loads before the call that begins it returns and
  // completes within the next process() (the main thread waits for the
  // loader each time): headless runs then reach each state at the same
  // frame whatever the machine's speed, and no loading runs beside a frame.
  void setCompleteChangesAtOnce(bool atOnce) { mCompleteChangesAtOnce = atOnce; }
  bool completesChangesAtOnce() const { return mCompleteChangesAtOnce; }
  void onResolutionChanged() override;

  // Null until the first change completes.
  GameFlowObject* current() const;
  Jy::FlowManager& flowManager() { return mFlowManager; }

 private:
  // Takes the current state out of the switch and destroys it.
  void destroyCurrent();

  Jy::FlowManager mFlowManager;
  bool mQuit = false;
  PlayPeriodEndHook mPlayPeriodEndHook = nullptr;
  ChangeFailedHook mChangeFailedHook = nullptr;
  bool mCompleteChangesAtOnce = false;
};

extern GameFlow gameFlow;

// The process-wide frame counter the table reads; the engine's frame step
// advances it once per displayed frame.
extern std::int32_t frameCounter;

// Binds the main frame buffer, syncs the graphics context's cached states
// and clears colour and depth: what every frame's rendering starts with.
inline constexpr std::uint32_t kClearColourAndDepth = 3;
void clearMainFrameBuffer(const Jy::ColorRgba4u8& colour);
// The same in white: what is seen while nothing else is drawn.
void clearMainFrameBufferToWhite();
