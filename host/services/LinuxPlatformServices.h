#pragma once

#include <map>
#include <string>

#include "platformlib/system/PlatformServices.h"

namespace Host {

using PlatformLib::MemoryStatistics;
using PlatformLib::PlatformServices;
using PlatformLib::ScreenMetrics;
using PlatformLib::StoredText;

// True when text is an http or https address the desktop may be given: the
// scheme in either case, then "://", a host, no control characters or
// spaces, at most kMaxUrlLength bytes.
inline constexpr std::size_t kMaxUrlLength = 4096;
bool isWebAddress(const std::string& text);

// The executable a program name stands for: a name with a "/" as it is,
// any other looked up in the folders of the PATH list (the usual folders
// when null); empty when there is none.
std::string findProgram(const std::string& program, const char* pathList);

// The application's reverse-domain identifier and version on this platform.
inline constexpr const char* kBundleIdentifier = "local.pinball";
inline constexpr const char* kApplicationVersion = "1.0";

struct LinuxPlatformSettings {
  // The folder of the game's data, in place of $XDG_DATA_HOME/pinball (which
  // falls back to ~/.local/share/pinball), and of its caches, in place of
  // $XDG_CACHE_HOME/pinball (~/.cache/pinball). Tests point both at a
  // temporary folder.
  std::string dataRoot;
  std::string cacheRoot;
  // Reads an environment variable; std::getenv when null. Tests give a table.
  const char* (*getEnvironment)(const char* name) = nullptr;
  // The program that opens a web address; looked up on PATH unless it holds a "/".
  std::string urlOpener = "xdg-open";
  std::string applicationVersion = kApplicationVersion;
  std::string bundleIdentifier = kBundleIdentifier;
  std::string appStoreId;
  // A desktop has no fixed screen: the window's size in phone points, as the
  // host's window reports it (setScreen), starting from the default window.
  ScreenMetrics screen{540.0f, 960.0f, 1.0f, false};
  // How long pingUrl waits for an answer.
  long pingTimeoutSeconds = 10;
};

// The services on a Linux desktop:
// - folders: <data>/Documents, <data>/Library and <cache>, made with mode 0700;
// - the secret and settings stores: one file per item under <data>/keychain
//   and <data>/defaults, mode 0600, replaced atomically (a temporary file in
//   the same folder, flushed, then renamed over the old one);
// - the vendor identifier: a UUID made once and kept in the settings store;
// - hardware and system texts from uname, memory from sysinfo;
// - languages from LANGUAGE, then the first set of LC_ALL, LC_MESSAGES, LANG;
// - web addresses go to xdg-open (only http and https, only when a display
//   exists, started with an argument vector, no shell); pings through libcurl.
class LinuxPlatformServices final : public PlatformServices {
 public:
  // Largest item the text stores read back; anything bigger is damage.
  static constexpr long kMaxStoredTextBytes = 65536;

  LinuxPlatformServices();
  explicit LinuxPlatformServices(LinuxPlatformSettings settings);
  ~LinuxPlatformServices() override;

  void setScreen(const ScreenMetrics& metrics) { settings_.screen = metrics; }
  const LinuxPlatformSettings& settings() const { return settings_; }

  // The two roots as resolved from the settings and the environment; empty
  // when neither names a folder.
  std::string dataRoot() const;
  std::string cacheRoot() const;

  std::string documentsPath() override;
  std::string libraryPath() override;
  std::string cachesPath() override;
  std::string deviceModel() override;
  std::string osName() override;
  std::string osVersion() override;
  std::string applicationVersion() override { return settings_.applicationVersion; }
  std::string bundleIdentifier() override { return settings_.bundleIdentifier; }
  std::string appStoreId() override { return settings_.appStoreId; }
  ScreenMetrics screen() override { return settings_.screen; }
  bool memoryStatistics(MemoryStatistics& out) override;
  std::vector<std::string> preferredLanguages() override;
  // A desktop's sound server mixes every program: nobody asks the game to
  // give way, so this is always false.
  bool otherAudioPlaying() override { return false; }
  StoredText readSecret(const std::string& service, const std::string& account, std::string& out) override;
  bool writeSecret(const std::string& service, const std::string& account, const std::string& text) override;
  // An override of the command line comes first; otherwise the store.
  StoredText readSetting(const std::string& key, std::string& out) override;
  // A setting for this run only: read before the store, never written.
  void overrideSetting(const std::string& key, const std::string& text) { overrides_[key] = text; }
  bool writeSetting(const std::string& key, const std::string& text) override;
  // Made on first use and kept in the settings store; unreadable when the
  // kept one is damaged (it is never replaced behind the user's back) or a new
  // one cannot be kept.
  StoredText vendorIdentifier(std::string& out) override;
  bool createUuid(std::string& out) override;
  bool openUrl(const std::string& url) override;
  bool pingUrl(const std::string& url) override;
  bool excludeFromBackup(const std::string& path, std::string& error) override;

  // True when DISPLAY or WAYLAND_DISPLAY names a display.
  bool displayAvailable() const;

 private:
  const char* environment(const char* name) const;
  std::string home() const;

  LinuxPlatformSettings settings_;
  std::map<std::string, std::string> overrides_;
};

// Item names of the text stores: letters, digits, ".", "_" and "-", not
// beginning with "." and at most 128 bytes, so a name can never leave its folder.
bool isStoreName(const std::string& name);

// Reads a whole small file kept by the owner: absent when there is no file,
// unreadable when it cannot be opened or read, is no regular file or is
// larger than maxBytes.
StoredText readOwnerFile(const std::string& path, long maxBytes, std::string& out);
// Replaces the file atomically with mode 0600: written to a temporary file in
// the same folder, flushed, renamed over the old one. The folder is created
// (mode 0700) when missing. False, leaving any old file as it was, on failure.
bool writeOwnerFileAtomically(const std::string& path, const std::string& text);
// Creates the folder and its missing parents with mode 0700; true when it exists.
bool makeFolders(const std::string& path);

}  // namespace Host
