/*
 * Turns the platform services' answers into the game's strings, fallbacks and log lines. Text
 * crosses between std::string and the engine's strings through two local converters. Every address
 * handed to the browser goes through openURL, which keeps only a shown form of the last one for
 * lastAddressAsked. Pings run as jobs: the worker writes the request's answer, and the main thread
 * turns it into a readable state when the job is handed back.
 */
#include "shell/PlatformHelpers.h"

#include <string>

#include "jy/io/FilenameNormalizer.h"
#include "platformlib/http/UrlPolicy.h"
#include "platformlib/system/PlatformServices.h"
#include "shell/AppLog.h"

namespace {

Jy::String toString(const std::string& text) {
  return Jy::String(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string toStd(const Jy::PureString& text) {
  // A null or empty engine string gives the empty std::string without reading its data.
  if (text.data == nullptr || text.length <= 0) return std::string();
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

}  // namespace

std::int32_t applePlatform = 0;
float mainScreenScale = 1.0f;

Jy::String getDocumentPath() { return toString(PlatformLib::platformServices().documentsPath()); }

Jy::String getLibraryPath() { return toString(PlatformLib::platformServices().libraryPath()); }

Jy::String getLibraryCachesPath() { return toString(PlatformLib::platformServices().cachesPath()); }

Jy::String getDeviceUID() {
  PlatformLib::PlatformServices& services = PlatformLib::platformServices();
  std::string text;
  // The identifier is looked for in order: the vendor identifier, then the setting kept under the
  // application's identifier, then a new one that is made and kept. An unreadable store at either
  // of the first two stages ends the search with the empty text instead of a new identity.
  switch (services.vendorIdentifier(text)) {
    case PlatformLib::StoredText::found:
      return toString(text);
    case PlatformLib::StoredText::unreadable:
      JY_LOG(log_app, Jy::logError, "The device's vendor identifier cannot be read");
      return Jy::String("");
    case PlatformLib::StoredText::absent:
      break;
  }
  const std::string key = services.bundleIdentifier();
  switch (services.readSetting(key, text)) {
    case PlatformLib::StoredText::found:
      return toString(text);
    case PlatformLib::StoredText::unreadable: {
      const Jy::String name = toString(key);
      JY_LOG(log_app, Jy::logError, "The device identifier kept under %n cannot be read", name);
      return Jy::String("");
    }
    case PlatformLib::StoredText::absent:
      break;
  }
  if (!services.createUuid(text)) {
    JY_LOG(log_app, Jy::logError, "No device identifier could be made");
    return Jy::String("");
  }
  // A new identifier that cannot be written is still answered, so this run has one. A later run
  // then finds nothing kept and makes another.
  if (!services.writeSetting(key, text)) {
    JY_LOG(log_app, Jy::logWarning, "The new device identifier could not be kept");
  }
  return toString(text);
}

Jy::String getDeviceType() { return toString(PlatformLib::platformServices().deviceModel()); }

Jy::String getGameVersionCode() { return toString(PlatformLib::platformServices().applicationVersion()); }

Jy::String GetScreenDiagonalSize() {
  Jy::String text;
  text.format("%n", PlatformLib::screenDiagonalInches(PlatformLib::platformServices().screen()));
  return text;
}

std::uint64_t GetTotalMemory() {
  PlatformLib::MemoryStatistics memory;
  if (!PlatformLib::platformServices().memoryStatistics(memory)) {
    JY_LOG(log_app, Jy::logError, "Failed to fetch vm statistics");
    return 1;
  }
  const std::uint64_t used = memory.usedBytes;
  const std::uint64_t free = memory.freeBytes;
  // The sum saturates instead of wrapping before the shift to MiB; with 3 GiB used and 1 GiB free
  // the total is 4096.
  const std::uint64_t total = used > UINT64_MAX - free ? UINT64_MAX : used + free;
  const std::uint64_t usedMiB = used >> 20;
  const std::uint64_t freeMiB = free >> 20;
  const std::uint64_t totalMiB = total >> 20;
  JY_LOG(log_app, Jy::logInfo, "used: %n free: %n total: %n", usedMiB, freeMiB, totalMiB);
  return totalMiB;
}

const char* languageCodeForTag(const Jy::PureString& tag) {
  struct Prefix {
    const char* prefix;
    const char* code;
  };
  static const Prefix kLanguages[] = {
      {"en", "eng"}, {"fr", "fr"}, {"de", "ger"}, {"it", "ita"}, {"es", "spa"},
  };
  // Only the first two characters are compared, so "fr-CA" gives "fr"; a tag shorter than two
  // characters yields null.
  if (tag.data == nullptr || tag.length < 2) return nullptr;
  for (const Prefix& language : kLanguages) {
    if (tag.data[0] == language.prefix[0] && tag.data[1] == language.prefix[1]) return language.code;
  }
  return nullptr;
}

const char* appleLanguage() {
  // Tags are tried in the user's order, and the first one the game speaks wins.
  for (const std::string& tag : PlatformLib::platformServices().preferredLanguages()) {
    if (const char* code =
            languageCodeForTag(Jy::PureString(tag.data(), static_cast<std::int32_t>(tag.size())))) {
      return code;
    }
  }
  return "eng";
}

bool isOtherAudioPlaying() { return PlatformLib::platformServices().otherAudioPlaying(); }

namespace {

struct AddressAsked {
  std::string address;
  bool opened = false;
};

AddressAsked& addressAsked() {
  static AddressAsked asked;
  return asked;
}

}  // namespace

bool openURL(const Jy::PureString& url) {
  const std::string address = toStd(url);
  // Links come from outside data: their user information may hold a
  // password, their query a one-time sign-in token or the device's
  // identifiers (the personal-data page), their fragment a token. Only the
  // scheme, host, port and path are logged or kept.
  std::string shown = PlatformLib::DescribeUrlPage(address);
  // The placeholder keeps the log and lastAddressAsked from holding an empty address when no page
  // form can be made.
  if (shown.empty()) shown = "an address that cannot be shown";
  const bool opened = PlatformLib::platformServices().openUrl(address);
  // Recorded whether or not the open succeeded, so lastAddressAsked reports refused addresses too.
  addressAsked().address = shown;
  addressAsked().opened = opened;
  if (opened) return true;
  JY_LOG(log_app, Jy::logWarning, "Cannot open %n",
         Jy::PureString(shown.data(), static_cast<std::int32_t>(shown.size())));
  return false;
}

std::string lastAddressAsked(bool& opened) {
  opened = addressAsked().opened;
  return addressAsked().address;
}

bool PlayYoutube(const Jy::PureString& url) { return openURL(url); }

Jy::String storeReviewAddress(const Jy::PureString& appId) {
  // The store's web page: a desktop has no store application for the phone's
  // own address scheme, and only web addresses reach the browser.
  Jy::String address;
  address.format("https://apps.apple.com/us/app/apple-store/id%n?mt=8", appId);
  return address;
}

bool rate() {
  const std::string appId = PlatformLib::platformServices().appStoreId();
  if (appId.empty()) {
    JY_LOG(log_app, Jy::logWarning, "No store id: nothing to rate");
    return false;
  }
  return openURL(storeReviewAddress(Jy::PureString(appId.data(), static_cast<std::int32_t>(appId.size()))));
}

void setSkipBackup(const Jy::PureString& path) {
  const Jy::FilenameNormalizer normalized(path);
  std::string error;
  if (PlatformLib::platformServices().excludeFromBackup(normalized.path(), error)) return;
  Jy::PureString name(normalized.path(), normalized.length());
  // Only the part after the last slash is logged; a path without a slash is shown whole.
  for (std::int32_t i = name.length - 1; i >= 0; --i) {
    if (name.data[i] == '/') {
      name = Jy::PureString(name.data + i + 1, name.length - i - 1);
      break;
    }
  }
  const Jy::String reason = toString(error);
  JY_LOG(log_app, Jy::logWarning, "Error excluding %n from backup %n", name, reason);
}

// ---------------------------------------------------------------- pings

cUrlPing::cUrlPing(const Jy::PureString& url)
    : Job(kJobName, kQueueName, CompletionDelegate()),
      mUrl(url),
      mServices(&PlatformLib::platformServices()) {
  // Keeps the request off the thread that calls Start, so it runs on the queue's worker.
  SetRunInline(false);
}

cUrlPing::~cUrlPing() = default;

// Runs on the worker; the release store pairs with the acquire load in OnFinished, so the main
// thread sees the answer.
void cUrlPing::OnRun() { mAnswered.store(mServices->pingUrl(toStd(mUrl)), std::memory_order_release); }

void cUrlPing::OnFinished() {
  // OnFinished runs when the job is handed back, so GetState leaves Running only at that point.
  mState.store(mAnswered.load(std::memory_order_acquire) ? Answered : NoAnswer, std::memory_order_release);
}

void cUrlPing::OnCanceled() { mState.store(NoAnswer, std::memory_order_release); }

PlatformLib::PPtr<cUrlPing> PingURL(const Jy::PureString& url) {
  // Start is called before the pointer is returned; the job manager holds the job, so dropping the
  // result does not end the request.
  PlatformLib::PPtr<cUrlPing> ping(new cUrlPing(url));
  ping->Start();
  return ping;
}
