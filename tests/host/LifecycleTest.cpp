/*
 * Tests how window-system events become phone-style life-cycle calls. translateSdlEvent turns an
 * SDL event aimed at one window into a HostEvent, or into nothing. LifecycleMapper passes each
 * HostEvent through its state and reports calls to a listener, here a LifecycleRecorder that
 * writes each call as a word, so a whole sequence is compared at once. The mapper cases check that
 * resign comes before background and foreground before active, whatever order or repeats the
 * events arrive in, and that nothing follows terminate. The last test sends a desktop minimise
 * sequence through both parts together.
 */
#include "host/Lifecycle.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LifecycleRecorder.h"
#include "host/SdlEvents.h"

namespace {

using Kind = Host::HostEvent::Kind;
using Strings = std::vector<std::string>;

TEST(Orientation, WiderThanHighIsLandscapeEverythingElsePortrait) {
  // Strict comparison: 641x640 is landscape (0), while a square such as 640x640 counts as portrait
  // (1).
  EXPECT_EQ(Host::orientationForSize(1136, 640), 0);
  EXPECT_EQ(Host::orientationForSize(641, 640), 0);
  EXPECT_EQ(Host::orientationForSize(640, 1136), 1);
  EXPECT_EQ(Host::orientationForSize(640, 640), 1);
}

// One scenario: the events to apply in order, the recorded calls they must produce, and the
// mapper's state afterwards.
struct MapperCase {
  const char* name;
  std::vector<Host::HostEvent> events;
  Strings expected;
  Host::LifecycleMapper::State finalState;
};

TEST(LifecycleMapper, KeepsThePhonesOrderWhateverTheWindowSystemSends) {
  using State = Host::LifecycleMapper::State;
  // The empty cases show that a new mapper starts inactive. In "repeats are dropped" the run stops
  // after restored without regaining focus, so it ends inactive too, after foreground but before
  // active. The resize case starts from the 540x960 given to the mapper, so its first event is no
  // change and gives no call.
  const std::vector<MapperCase> cases = {
      {"plain focus round trip",
       {{Kind::focusGained}, {Kind::focusLost}, {Kind::focusGained}},
       {"active", "resign", "active"},
       State::active},
      {"minimise and restore the usual way",
       {{Kind::focusGained}, {Kind::focusLost}, {Kind::minimized}, {Kind::restored}, {Kind::focusGained}},
       {"active", "resign", "background", "foreground", "active"},
       State::active},
      {"minimised while focused resigns first",
       {{Kind::focusGained}, {Kind::minimized}},
       {"active", "resign", "background"},
       State::background},
      {"focus while minimised enters the foreground first",
       {{Kind::focusGained}, {Kind::minimized}, {Kind::focusGained}},
       {"active", "resign", "background", "foreground", "active"},
       State::active},
      {"repeats are dropped",
       {{Kind::focusGained},
        {Kind::focusGained},
        {Kind::focusLost},
        {Kind::focusLost},
        {Kind::minimized},
        {Kind::minimized},
        {Kind::restored},
        {Kind::restored}},
       {"active", "resign", "background", "foreground"},
       State::inactive},
      {"restore or focus loss before any activation do nothing",
       {{Kind::restored}, {Kind::focusLost}},
       {},
       State::inactive},
      {"nothing follows terminate",
       {{Kind::focusGained},
        {Kind::quit},
        {Kind::quit},
        {Kind::focusLost},
        {Kind::minimized},
        {Kind::resized, 10, 20}},
       {"active", "terminate"},
       State::terminated},
      {"terminate from the background",
       {{Kind::minimized}, {Kind::quit}},
       {"background", "terminate"},
       State::terminated},
      {"resizes only on a real change, with orientation",
       {{Kind::resized, 540, 960},
        {Kind::resized, 960, 540},
        {Kind::resized, 960, 540},
        {Kind::resized, 500, 500}},
       {"resize 960x540 o0", "resize 500x500 o1"},
       State::inactive},
      {"sizes that are no size are ignored",
       {{Kind::resized, 0, 0}, {Kind::resized, -5, 10}, {Kind::resized, 10, 0}, {Kind::resized, 16385, 10}},
       {},
       State::inactive},
  };
  for (const MapperCase& c : cases) {
    HostTest::LifecycleRecorder recorder;
    // The mapper starts from a known 540x960 size; only sizes that differ from it lead to a
    // displayResized call.
    Host::LifecycleMapper mapper(recorder, 540, 960);
    for (const Host::HostEvent& e : c.events) mapper.apply(e);
    EXPECT_EQ(recorder.calls, c.expected) << c.name;
    EXPECT_EQ(mapper.state(), c.finalState) << c.name;
  }
}

// Builds a zeroed SDL window event for the given window id. data1 and data2 carry the new width
// and height when the event is a resize.
SDL_Event windowEvent(std::uint8_t which, std::uint32_t windowId, int data1 = 0, int data2 = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = windowId;
  event.window.event = which;
  event.window.data1 = data1;
  event.window.data2 = data2;
  return event;
}

TEST(SdlEvents, WindowEventsMapToHostEvents) {
  struct Case {
    std::uint8_t sdl;
    Kind kind;
  };
  // HIDDEN counts as minimised, and both MAXIMIZED and SHOWN count as restored.
  const Case cases[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, Kind::focusLost}, {SDL_WINDOWEVENT_FOCUS_GAINED, Kind::focusGained},
      {SDL_WINDOWEVENT_MINIMIZED, Kind::minimized},  {SDL_WINDOWEVENT_HIDDEN, Kind::minimized},
      {SDL_WINDOWEVENT_RESTORED, Kind::restored},    {SDL_WINDOWEVENT_MAXIMIZED, Kind::restored},
      {SDL_WINDOWEVENT_SHOWN, Kind::restored},       {SDL_WINDOWEVENT_CLOSE, Kind::quit},
  };
  for (const Case& c : cases) {
    auto event = Host::translateSdlEvent(windowEvent(c.sdl, 7), 7);
    ASSERT_TRUE(event) << int(c.sdl);
    EXPECT_EQ(event->kind, c.kind) << int(c.sdl);
  }
  // Both SDL resize events carry the new size in data1 and data2, and both become one resized
  // event.
  for (std::uint8_t sdl : {SDL_WINDOWEVENT_RESIZED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
    auto event = Host::translateSdlEvent(windowEvent(sdl, 7, 800, 600), 7);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, Kind::resized);
    EXPECT_EQ(event->width, 800);
    EXPECT_EQ(event->height, 600);
  }
}

TEST(SdlEvents, OtherWindowsAndOtherEventsAreIgnored) {
  EXPECT_FALSE(Host::translateSdlEvent(windowEvent(SDL_WINDOWEVENT_CLOSE, 8), 7));
  // Window id 0 as the window to follow accepts events from every window; any other id drops
  // events from other windows.
  EXPECT_TRUE(Host::translateSdlEvent(windowEvent(SDL_WINDOWEVENT_CLOSE, 8), 0));
  EXPECT_FALSE(Host::translateSdlEvent(windowEvent(SDL_WINDOWEVENT_MOVED, 7, 10, 10), 7));
  EXPECT_FALSE(Host::translateSdlEvent(windowEvent(SDL_WINDOWEVENT_ENTER, 7), 7));
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  EXPECT_FALSE(Host::translateSdlEvent(key, 7));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // SDL_QUIT belongs to no window and still becomes quit.
  auto event = Host::translateSdlEvent(quit, 7);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->kind, Kind::quit);
}

TEST(SdlEvents, TheQuitKeyQuitsAsClosingTheWindowDoes) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = 7;
  key.key.keysym.scancode = Host::kQuitKey;
  auto event = Host::translateSdlEvent(key, 7);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->kind, Kind::quit);
  // A nonzero repeat marks an auto-repeat of a held key; only the first press quits.
  key.key.repeat = 1;
  EXPECT_FALSE(Host::translateSdlEvent(key, 7)) << "a held key's repeats";
  key.key.repeat = 0;
  key.key.windowID = 8;
  EXPECT_FALSE(Host::translateSdlEvent(key, 7)) << "another window's key";
  key.key.windowID = 7;
  // Releasing the key does nothing; only pressing it quits.
  key.type = SDL_KEYUP;
  EXPECT_FALSE(Host::translateSdlEvent(key, 7));
}

// The SDL events a desktop sends for minimise and restore, through the
// translation and the mapper together.
TEST(SdlEvents, DesktopMinimiseSequenceReachesTheListenerInOrder) {
  HostTest::LifecycleRecorder recorder;
  Host::LifecycleMapper mapper(recorder, 540, 960);
  const SDL_Event events[] = {
      windowEvent(SDL_WINDOWEVENT_SHOWN, 1),
      windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 1),
      windowEvent(SDL_WINDOWEVENT_MINIMIZED, 1),
      windowEvent(SDL_WINDOWEVENT_FOCUS_LOST, 1),
      windowEvent(SDL_WINDOWEVENT_RESTORED, 1),
      windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 1),
      windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1, 1024, 768),
      windowEvent(SDL_WINDOWEVENT_CLOSE, 1),
  };
  for (const SDL_Event& e : events) {
    // Events that translate to nothing are skipped. SHOWN arrives before activation and is dropped
    // by the mapper. MINIMIZED while focused gives resign then background, and the FOCUS_LOST that
    // follows it adds nothing.
    if (auto host = Host::translateSdlEvent(e, 1)) mapper.apply(*host);
  }
  EXPECT_EQ(recorder.calls, (Strings{"active", "resign", "background", "foreground", "active",
                                     "resize 1024x768 o0", "terminate"}));
}

}  // namespace
