#pragma once

#include <atomic>
#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Thread.h"

// What the portable code needs of the device, in the game's own terms: its
// folders, identifiers, hardware and version texts, screen size, memory,
// language, and handing addresses to the browser. Each is a thin use of the
// installed platform services (host/services/PlatformServices.h); the
// constants, fallbacks and text forms are decided here.

// The user's documents, library and caches folders.
Jy::String getDocumentPath();
Jy::String getLibraryPath();
Jy::String getLibraryCachesPath();

// The device's identifier towards the maker (vendor identifier, else one
// made once and kept in the settings under the application's identifier).
// The empty text when a kept identifier cannot be read: a damaged store is
// reported, never silently replaced by a new identity.
Jy::String getDeviceUID();

// Hardware model text, the application's short version text.
Jy::String getDeviceType();
Jy::String getGameVersionCode();

// The screen diagonal in inches as text ("%n" of a float): 163 points per
// inch (132 on a tablet), both scaled by the screen's scale.
Jy::String GetScreenDiagonalSize();

// Megabytes of memory, used and free together; 1 when the system would not
// tell (so the device counts as limited). Computed in 64 bits: machines with
// 4 GiB or more must not wrap to a small number.
std::uint64_t GetTotalMemory();

// The game's language code for the user's first preferred language that the
// game speaks: "eng", "fr", "ger", "ita" or "spa"; "eng" when none is.
const char* appleLanguage();
// The game's language code for one language tag, or null for a language the
// game does not speak.
const char* languageCodeForTag(const Jy::PureString& tag);

// Whether another program plays sound the music should give way to.
bool isOtherAudioPlaying();

// Hands the address to the browser; false (logged) when it was refused or
// nothing could open it.
bool openURL(const Jy::PureString& url);
bool PlayYoutube(const Jy::PureString& url);
// Opens the application's page in the store for a review; false without a
// store id.
bool rate();
// The store page that rate() opens, for a store id.
Jy::String storeReviewAddress(const Jy::PureString& appId);

// Marks a downloaded file as not to be backed up; a failure is only logged.
void setSkipBackup(const Jy::PureString& path);

// One fire-and-forget GET request. It runs on a thread of its own, never on
// the caller's: the request may take up to its 10-second time-out. The
// outcome is of no interest to the game; it can be polled for tests and
// diagnostics.
class cUrlPing {
 public:
  enum eState : std::int32_t { Running = 0, Answered = 1, NoAnswer = 2 };

  eState GetState() const { return static_cast<eState>(mState.load(std::memory_order_acquire)); }
  bool IsFinished() const { return GetState() != Running; }
  const Jy::String& GetUrl() const { return mUrl; }

 private:
  friend class cUrlPinger;
  static void Run(void* ping);

  Jy::String mUrl;
  std::atomic<std::int32_t> mState{Running};
  Jy::Thread mThread;
};

// Starts a ping of the address and returns it (owned by the pinger, valid
// until the next PingURL or ReapFinishedPings after it finished); null when
// no thread could be started.
const cUrlPing* PingURL(const Jy::PureString& url);
// Joins and frees the pings that have finished; answers how many are still running.
std::int32_t ReapFinishedPings();
