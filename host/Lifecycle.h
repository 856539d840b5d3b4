#pragma once

namespace Host {

// Orientation codes the app knows from the phone: 0 landscape (right),
// 1 portrait, 2 landscape (left), 3 portrait upside down. A desktop window
// has no sides, so its shape decides: wider than high is landscape (0);
// anything else, a square included, is portrait (1).
inline constexpr int kOrientationLandscape = 0;
inline constexpr int kOrientationPortrait = 1;
int orientationForSize(int width, int height);

// What the app delegate hears of the application's life. The calls keep the
// phone's order: active -> willResignActive -> (didEnterBackground ->
// willEnterForeground ->) didBecomeActive; willTerminate comes once, last.
class LifecycleListener {
 public:
  virtual ~LifecycleListener() = default;
  virtual void willResignActive() {}
  virtual void didEnterBackground() {}
  virtual void willEnterForeground() {}
  virtual void didBecomeActive() {}
  virtual void willTerminate() {}
  // The drawable changed size (pixels), with the orientation code above.
  virtual void displayResized(int width, int height, int orientation) {
    (void)width;
    (void)height;
    (void)orientation;
  }
};

// A window-system happening, already stripped of the window system's types.
struct HostEvent {
  enum class Kind { focusLost, focusGained, minimized, restored, quit, resized };
  Kind kind = Kind::quit;
  int width = 0;  // resized only: the new drawable size in pixels
  int height = 0;
};

// Turns host events into life-cycle calls, in the phone's order whatever
// order the window system uses: a window minimised while focused first
// resigns active, focus gained while minimised first enters the foreground,
// repeats are dropped, nothing follows willTerminate, and a resize is
// reported only when the size really changes.
class LifecycleMapper {
 public:
  enum class State { inactive, active, background, terminated };

  // Starts inactive, as an application does before its first activation;
  // (width, height) is the drawable size the app was started with.
  LifecycleMapper(LifecycleListener& listener, int width, int height);

  void apply(const HostEvent& event);

  State state() const { return state_; }
  bool terminated() const { return state_ == State::terminated; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void resignActive();
  void enterForeground();

  LifecycleListener& listener_;
  State state_ = State::inactive;
  int width_;
  int height_;
};

}  // namespace Host
