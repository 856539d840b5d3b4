/*
 * Stands in for the platform services. The constructor installs it and keeps whatever was
 * installed before, and the destructor puts that back, so fakes must end in the reverse order they
 * were made. Each override answers from a public field the test sets. Some overrides also count
 * their calls or record their arguments, so a test can check what the code under test asked for.
 * Secret and setting reads share one lookup that checks the unreadable list before the map, so a
 * listed key reads as unreadable even when it is stored.
 */
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jy/core/SimpleSyncEvent.h"
#include "platformlib/system/PlatformServices.h"

namespace AppTest {

// Platform services whose every answer the test sets, installed for the
// test's scope. Stores are maps; an entry of `unreadable...` reads as damaged.
class FakePlatformServices final : public PlatformLib::PlatformServices {
 public:
  std::string documents = "/fake/Documents";
  std::string library = "/fake/Library";
  std::string caches = "/fake/Caches";
  std::string model = "TestPhone1,1";
  std::string systemName = "TestOS";
  std::string systemVersion = "9.3";
  std::string version = "2.5";
  std::string bundle = "test.pinball";
  std::string storeId;
  PlatformLib::ScreenMetrics metrics;
  bool memoryAnswers = true;
  PlatformLib::MemoryStatistics memory;
  std::vector<std::string> languages;
  bool otherAudio = false;
  std::map<std::string, std::string> secrets;  // "service/account" -> text
  std::map<std::string, std::string> settingsStore;
  // Keys use the same "service/account" form as secrets; writes still go to the map, but reads of
  // a listed key never reach it.
  std::vector<std::string> unreadableSecrets;
  std::vector<std::string> unreadableSettings;
  bool secretWritesFail = false;
  // Only a found answer hands out `vendor`; absent or unreadable answers give empty text.
  PlatformLib::StoredText vendorAnswer = PlatformLib::StoredText::absent;
  std::string vendor;
  std::vector<std::string> uuids;  // handed out in order; then creation fails
  std::vector<std::string> opened;
  bool openAnswer = true;
  std::vector<std::string> backupExcluded;
  std::string backupError;  // non-empty: exclusion fails with it
  // Pings signal `pingEntered` and wait for `releasePings` when set, so a
  // test can see one running.
  Jy::SimpleSyncEvent* pingEntered = nullptr;
  Jy::SimpleSyncEvent* releasePings = nullptr;
  std::thread::id pingThread;
  // Atomic so a test may read it from a thread other than the one that pings.
  std::atomic<int> pings{0};
  bool pingAnswer = true;
  int createdUuids = 0;
  int secretReads = 0;
  int secretWrites = 0;
  int deviceQueries = 0;

  // installPlatformServices hands back the services it replaced, and they are kept for the
  // destructor.
  FakePlatformServices() : previous_(PlatformLib::installPlatformServices(this)) {}
  ~FakePlatformServices() override { PlatformLib::installPlatformServices(previous_); }

  std::string documentsPath() override { return documents; }
  std::string libraryPath() override { return library; }
  std::string cachesPath() override { return caches; }
  std::string deviceModel() override {
    // The three device-description answers share this counter, so a test sees the total of all
    // three queries.
    ++deviceQueries;
    return model;
  }
  std::string osName() override {
    ++deviceQueries;
    return systemName;
  }
  std::string osVersion() override {
    ++deviceQueries;
    return systemVersion;
  }
  std::string applicationVersion() override { return version; }
  std::string bundleIdentifier() override { return bundle; }
  std::string appStoreId() override { return storeId; }
  PlatformLib::ScreenMetrics screen() override { return metrics; }
  bool memoryStatistics(PlatformLib::MemoryStatistics& out) override {
    // Copied even when memoryAnswers is false, so a refused answer still fills `out`.
    out = memory;
    return memoryAnswers;
  }
  std::vector<std::string> preferredLanguages() override { return languages; }
  bool otherAudioPlaying() override { return otherAudio; }

  PlatformLib::StoredText readSecret(const std::string& service, const std::string& account,
                                     std::string& out) override {
    ++secretReads;
    // Service "app" and account "token" look up "app/token".
    return read(secrets, unreadableSecrets, service + "/" + account, out);
  }
  bool writeSecret(const std::string& service, const std::string& account, const std::string& text) override {
    ++secretWrites;
    // A failed write is still counted and leaves the map unchanged.
    if (secretWritesFail) return false;
    secrets[service + "/" + account] = text;
    return true;
  }
  PlatformLib::StoredText readSetting(const std::string& key, std::string& out) override {
    return read(settingsStore, unreadableSettings, key, out);
  }
  bool writeSetting(const std::string& key, const std::string& text) override {
    // Setting writes have no failure switch and always succeed.
    settingsStore[key] = text;
    return true;
  }
  PlatformLib::StoredText vendorIdentifier(std::string& out) override {
    out = vendorAnswer == PlatformLib::StoredText::found ? vendor : std::string();
    return vendorAnswer;
  }
  bool createUuid(std::string& out) override {
    // createdUuids counts only the ids handed out. With two ids, the third call returns false,
    // leaves `out` untouched and keeps the count at 2.
    if (createdUuids >= static_cast<int>(uuids.size())) return false;
    out = uuids[static_cast<std::size_t>(createdUuids++)];
    return true;
  }
  bool openUrl(const std::string& url) override {
    // Every URL is recorded, even when openAnswer is false.
    opened.push_back(url);
    return openAnswer;
  }
  bool pingUrl(const std::string&) override {
    // Set before pingEntered is signalled, so a test woken by that signal finds it already
    // written.
    pingThread = std::this_thread::get_id();
    if (pingEntered != nullptr) pingEntered->signal();
    if (releasePings != nullptr) releasePings->wait();
    // Counted only after the release, so a ping held at the wait does not show in `pings` yet.
    ++pings;
    return pingAnswer;
  }
  bool excludeFromBackup(const std::string& path, std::string& error) override {
    backupExcluded.push_back(path);
    // The path is recorded and the error copied whether or not it is empty; the call succeeds
    // exactly when backupError is empty.
    error = backupError;
    return backupError.empty();
  }

 private:
  static PlatformLib::StoredText read(const std::map<std::string, std::string>& store,
                                      const std::vector<std::string>& unreadable, const std::string& key,
                                      std::string& out) {
    // Cleared first, so unreadable and absent answers both leave `out` empty.
    out.clear();
    for (const std::string& bad : unreadable) {
      if (bad == key) return PlatformLib::StoredText::unreadable;
    }
    const auto it = store.find(key);
    if (it == store.end()) return PlatformLib::StoredText::absent;
    out = it->second;
    return PlatformLib::StoredText::found;
  }

  PlatformLib::PlatformServices* previous_;
};

}  // namespace AppTest
