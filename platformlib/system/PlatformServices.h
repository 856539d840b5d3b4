#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the game asks of the device it runs on: its folders, its identity,
// the hardware and system texts, memory, the user's languages, and handing a
// web address to the desktop. The portable code reaches all of it through
// one installed PlatformServices object: the host installs its own at
// start-up (the Linux one), tests install theirs.

namespace PlatformLib {

// The answer of a read from one of the small text stores (secrets, settings).
enum class StoredText {
  found,       // the text was read
  absent,      // nothing is stored under the name
  unreadable,  // something is stored, but it could not be read or is damaged
};

// The screen in the phone's terms: its size in points, the scale from points
// to pixels, and whether it is a tablet-sized device.
struct ScreenMetrics {
  float widthPoints = 0.0f;
  float heightPoints = 0.0f;
  float scale = 1.0f;
  bool tablet = false;
};

// The screen's diagonal in inches, at the phone's pixel densities (132 dots
// per inch on a tablet, 163 otherwise, times the scale).
float screenDiagonalInches(const ScreenMetrics& screen);

// Memory of the machine in bytes: what is in use and what is free.
struct MemoryStatistics {
  std::uint64_t usedBytes = 0;
  std::uint64_t freeBytes = 0;
};

class PlatformServices {
 public:
  PlatformServices() = default;
  virtual ~PlatformServices() = default;
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  // The user's documents, library and cache folders, created when missing
  // (readable by the owner only). Empty when no folder can be named.
  virtual std::string documentsPath() = 0;
  virtual std::string libraryPath() = 0;
  virtual std::string cachesPath() = 0;

  // Hardware model, operating-system name and version, the application's
  // short version text, its reverse-domain identifier and its store id
  // (empty when it has none).
  virtual std::string deviceModel() = 0;
  virtual std::string osName() = 0;
  virtual std::string osVersion() = 0;
  virtual std::string applicationVersion() = 0;
  virtual std::string bundleIdentifier() = 0;
  virtual std::string appStoreId() = 0;

  virtual ScreenMetrics screen() = 0;
  // False when the system would not tell.
  virtual bool memoryStatistics(MemoryStatistics& out) = 0;
  // Language tags in the user's order of preference ("de_DE", "en"), most
  // preferred first; empty when the user named none.
  virtual std::vector<std::string> preferredLanguages() = 0;
  // Whether another program is playing sound the game should give way to.
  virtual bool otherAudioPlaying() = 0;

  // The secret store (the phone's keychain): one text per service and
  // account, kept across runs.
  virtual StoredText readSecret(const std::string& service, const std::string& account, std::string& out) = 0;
  virtual bool writeSecret(const std::string& service, const std::string& account,
                           const std::string& text) = 0;
  // The settings store (the phone's user defaults): one text per key.
  virtual StoredText readSetting(const std::string& key, std::string& out) = 0;
  virtual bool writeSetting(const std::string& key, const std::string& text) = 0;

  // The identifier this device has towards the application's maker, as
  // canonical UUID text: found; absent when the device has none to give;
  // unreadable when it has one that cannot be read now.
  virtual StoredText vendorIdentifier(std::string& out) = 0;
  // A new random UUID in the canonical upper-case form; false when the system
  // has no randomness to give.
  virtual bool createUuid(std::string& out) = 0;

  // Hands a web address to the desktop's browser without waiting for it.
  // False when the address is refused or nothing could be started.
  virtual bool openUrl(const std::string& url) = 0;
  // Sends a GET request and waits for the answer or the time-out, whichever
  // comes first; the answer itself is of no interest. False when no answer came.
  // Blocks the calling thread: never call it on the main thread.
  virtual bool pingUrl(const std::string& url) = 0;
  // Marks a downloaded file as not to be backed up; false with the reason.
  virtual bool excludeFromBackup(const std::string& path, std::string& error) = 0;
};

// The installed services; a call before any were installed is a program
// error (the fatal stop).
PlatformServices& platformServices();
// Installs services (null uninstalls) and returns the previous ones. Install
// on the main thread before other threads use them.
PlatformServices* installPlatformServices(PlatformServices* services);

// Installs services for the life of a scope.
class ScopedPlatformServices {
 public:
  explicit ScopedPlatformServices(PlatformServices& services)
      : previous_(installPlatformServices(&services)) {}
  ~ScopedPlatformServices() { installPlatformServices(previous_); }
  ScopedPlatformServices(const ScopedPlatformServices&) = delete;
  ScopedPlatformServices& operator=(const ScopedPlatformServices&) = delete;

 private:
  PlatformServices* previous_;
};

// True for canonical UUID text: 8-4-4-4-12 hexadecimal digits with "-"
// between the groups (either letter case).
bool isUuidText(const std::string& text);

}  // namespace PlatformLib
