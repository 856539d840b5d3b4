/*
 * Answers the game's questions about the device through the installed PlatformServices: a device
 * identity kept in the secret store, system and screen texts, the preferred language, the user
 * name and file paths. The identity is read again on every call and made and stored once when
 * absent, and a change of its state is logged. The device texts are filled together by one
 * GetDeviceInfo call that each getter triggers when its own field is still empty.
 */
#include "platformlib/system/System.h"

#include <string>

#include "jy/core/Log.h"
#include "platformlib/core/Utilities.h"
#include "platformlib/system/PlatformServices.h"

namespace PlatformLib {

namespace {

Jy::Log systemLog(Jy::log, "system", Jy::logNotice);

Jy::String toString(const std::string& text) {
  return Jy::String(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())));
}

bool isEmpty(const Jy::String& text) { return text.data == nullptr || text.length == 0; }

// Joins the parts if they fit the result; the empty text otherwise.
Jy::EmbeddedString<1024> joinFitting(const Jy::PureString& a, const Jy::PureString& b,
                                     const Jy::PureString& c) {
  Jy::EmbeddedString<1024> result;
  const std::int64_t total = std::int64_t{a.length} + b.length + c.length;
  // Example: a 1000-character folder, "/" and a 30-character name exceed the 1024-character
  // capacity, so the path is logged and an empty text returned instead of a cut-off one.
  if (total > Jy::EmbeddedString<1024>::capacity()) {
    const std::int32_t limit = Jy::EmbeddedString<1024>::capacity();
    JY_LOG(systemLog, Jy::logError, "Path longer than %n characters refused: %n%n%n", limit, a, b, c);
    return result;
  }
  result.format("%n%n%n", a, b, c);
  return result;
}

}  // namespace

// The cache folder is taken from the documents path, so it needs services installed before a
// System is made.
System::System() : mCacheDirectory(toString(platformServices().documentsPath())) {}

System::~System() = default;

std::uint64_t System::GetDeviceID() {
  static Jy::String identifier;
  PlatformServices& services = platformServices();
  std::string text;
  // The previous state is kept so each problem is logged once, on its change, not on every call.
  const eDeviceIDState before = mDeviceIDState;
  switch (services.readSecret(kDeviceIDService, kDeviceIDAccount, text)) {
    case StoredText::found:
      // Only this code writes the item, always as a UUID: anything else is damage.
      mDeviceIDState = isUuidText(text) ? DeviceIDStored : DeviceIDUnreadable;
      break;
    case StoredText::unreadable:
      mDeviceIDState = DeviceIDUnreadable;
      break;
    case StoredText::absent:
      // An absent item gets a new UUID; if it cannot be stored it is still used, but only for this
      // run.
      if (!services.createUuid(text)) {
        mDeviceIDState = DeviceIDUnavailable;
      } else if (services.writeSecret(kDeviceIDService, kDeviceIDAccount, text)) {
        mDeviceIDState = DeviceIDCreated;
      } else {
        mDeviceIDState = DeviceIDNotKept;
      }
      break;
  }
  if (mDeviceIDState != before) {
    if (mDeviceIDState == DeviceIDUnreadable) {
      JY_LOG(systemLog, Jy::logError,
             "The device identity is stored but cannot be read; it is left as it is");
    } else if (mDeviceIDState == DeviceIDNotKept) {
      JY_LOG(systemLog, Jy::logError,
             "A new device identity could not be stored; it holds for this run only");
    } else if (mDeviceIDState == DeviceIDUnavailable) {
      JY_LOG(systemLog, Jy::logError, "No device identity could be made");
    }
  }
  // No usable identity gives 0 and clears the kept text.
  if (!HasDeviceID()) {
    identifier = Jy::String();
    return 0;
  }
  identifier = toString(text);
  return ParseHex(identifier);
}

Jy::String& System::GetDeviceID_str() {
  static Jy::String text;
  const std::uint64_t id = GetDeviceID();
  // The text is rebuilt on every call into one shared buffer, so an earlier returned reference
  // shows the newest value.
  text.format("%n", id);
  return text;
}

Jy::String System::GetUserName() {
  if (isEmpty(mLocalPlayerID)) return Jy::String("default");
  return mLocalPlayerID;
}

void System::GetDeviceInfo() {
  PlatformServices& services = platformServices();
  const Jy::String name = toString(services.osName());
  const Jy::String version = toString(services.osVersion());
  mOSVersion.format("%n %n", name, version);
  mDeviceName = toString(services.deviceModel());
  mDeviceDetailedInfo = mDeviceName;
  mGameVersionCode = toString(services.applicationVersion());
  mScreenDiagonal.format("%n", screenDiagonalInches(services.screen()));
}

Jy::String& System::GetOSVersion() {
  if (isEmpty(mOSVersion)) GetDeviceInfo();
  return mOSVersion;
}

Jy::String System::GetDeviceLanguage() {
  const std::vector<std::string> languages = platformServices().preferredLanguages();
  std::string language = languages.empty() ? std::string() : languages.front();
  // Drops an encoding or modifier suffix: "de_DE.UTF-8" gives "de_DE"; text without '.' or '@' is
  // kept whole.
  language = language.substr(0, language.find_first_of(".@"));
  // An empty tag or one longer than 16 characters falls back to "en".
  if (language.empty() || language.size() > 16) language = "en";
  return Jy::String(Jy::PureString(language.data(), static_cast<std::int32_t>(language.size())));
}

Jy::String& System::GetDeviceName() {
  if (isEmpty(mDeviceName)) GetDeviceInfo();
  return mDeviceName;
}

Jy::String& System::GetDeviceDetailedInfo() {
  if (isEmpty(mDeviceDetailedInfo)) GetDeviceInfo();
  return mDeviceDetailedInfo;
}

Jy::String& System::GetGameVersionCode() {
  if (isEmpty(mGameVersionCode)) GetDeviceInfo();
  return mGameVersionCode;
}

Jy::String& System::GetScreenDiagonalSizeInInches() {
  if (isEmpty(mScreenDiagonal)) GetDeviceInfo();
  return mScreenDiagonal;
}

Jy::EmbeddedString<1024> System::GetExternalCacheFilePath(const Jy::PureString& name) const {
  // Without a folder the path is the bare name.
  if (isEmpty(mCacheDirectory)) return joinFitting(name, Jy::PureString(""), Jy::PureString(""));
  return joinFitting(mCacheDirectory, Jy::PureString("/"), name);
}

Jy::EmbeddedString<1024> System::GetGameDataFilePath(const Jy::PureString& name) const {
  // Game data paths are relative to the working directory, as "./" followed by the name.
  return joinFitting(Jy::PureString("./"), name, Jy::PureString(""));
}

}  // namespace PlatformLib
