#pragma once

#include <string>

#include <atomic>
#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Job.h"
#include "platformlib/system/PlatformServices.h"

// What the portable code needs of the device, in the game's own terms: its
// folders, identifiers, hardware and version texts, screen size, memory,
// language, and handing addresses to the browser. Each is a thin use of the
// installed platform services (host/services/PlatformServices.h); the
// constants, fallbacks and text forms are decided here.

// Non-zero on a phone, 0 on a tablet. The application delegate sets it once
// at launch from the platform (the Linux host is a phone unless run with
// --tablet).
extern std::int32_t applePlatform;
// The main screen's scale from points to pixels; 1.0 on the Linux host.
extern float mainScreenScale;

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
// The last address handed to the browser in this run, by its scheme, host,
// port and path only (its user information, query and fragment may carry a
// password or a token), and whether it opened; empty when none was.
std::string lastAddressAsked(bool& opened);
bool PlayYoutube(const Jy::PureString& url);
// Opens the application's page in the store for a review; false without a
// store id.
bool rate();
// The store page that rate() opens, for a store id.
Jy::String storeReviewAddress(const Jy::PureString& appId);

// Marks a downloaded file as not to be backed up; a failure is only logged.
void setSkipBackup(const Jy::PureString& path);

// One fire-and-forget GET request, as a job on the job manager's "Ping"
// queue: the request, which may wait up to its 10-second time-out, runs on
// that queue's worker thread and never on the caller's. The outcome comes
// back on the main thread when the job manager hands the job back (during
// the process manager's update). Nothing in the game waits for it; the state
// is there for tests and diagnostics.
class cUrlPing : public PlatformLib::Job {
 public:
  // Running until the job is handed back; a ping that was canceled (the job
  // manager was stopping) counts as unanswered.
  enum eState : std::int32_t { Running = 0, Answered = 1, NoAnswer = 2 };

  static constexpr const char* kJobName = "PingURL";
  static constexpr const char* kQueueName = "Ping";

  explicit cUrlPing(const Jy::PureString& url);

  eState GetState() const { return static_cast<eState>(mState.load(std::memory_order_acquire)); }
  const Jy::String& GetUrl() const { return mUrl; }

 protected:
  ~cUrlPing() override;

  void OnRun() override;
  void OnFinished() override;
  void OnCanceled() override;

 private:
  Jy::String mUrl;
  // Taken on the main thread when the ping is made: the worker never reads
  // which services are installed.
  PlatformLib::PlatformServices* mServices;
  std::atomic<bool> mAnswered{false};
  std::atomic<std::int32_t> mState{Running};
};

// Starts a ping of the address on the "Ping" queue and returns it; the caller
// may drop it, the job manager keeps it until it has been handed back.
PlatformLib::PPtr<cUrlPing> PingURL(const Jy::PureString& url);
