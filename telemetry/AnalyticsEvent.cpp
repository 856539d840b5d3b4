/*
 * Keeps one process-wide analytics sink and a file sink that appends one escaped line per event.
 * The event type collects up to six parameters and hands them to whatever sink is installed when
 * Send runs. Events sent while no sink is installed are dropped.
 */
#include "telemetry/AnalyticsEvent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platformlib/system/System.h"

namespace {
cAnalyticsSink* gSink = nullptr;
}

// Returns the earlier sink so a caller can put it back.
cAnalyticsSink* SetAnalyticsSink(cAnalyticsSink* sink) { return std::exchange(gSink, sink); }

cAnalyticsSink* GetAnalyticsSink() { return gSink; }

cAnalyticsSink* InstallDefaultAnalyticsSink() {
  if (gSink != nullptr) return gSink;
  PlatformLib::System* system = PlatformLib::System::Get();
  if (system->GetCacheDirectory().length <= 0) return nullptr;
  // Made once and kept to the end of the run, as the package's session is.
  static cAnalyticsLogFileSink sink(system->GetExternalCacheFilePath("analytics.log").view());
  if (!sink.IsOpen()) return nullptr;
  gSink = &sink;
  return gSink;
}

cAnalyticsLogFileSink::cAnalyticsLogFileSink(const Jy::PureString& path) {
  if (path.length <= 0) return;
  // Copied to get the NUL terminator that open needs.
  const std::string terminated(path.data, static_cast<std::size_t>(path.length));
  // A name with a NUL inside would open some other file.
  if (terminated.find('\0') != std::string::npos) return;
  // The events name the player's device and account: owner-only, also a
  // log an earlier version left open to others.
  const int fd = ::open(terminated.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat info {};
  // A regular file readable or writable by group or others is narrowed to 0600; a failed fstat or
  // fchmod drops the file.
  if (::fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)) {
    ::close(fd);
    return;
  }
  // From here the FILE owns fd; when fdopen fails, fd is closed by hand.
  mFile = ::fdopen(fd, "ab");
  if (mFile == nullptr) ::close(fd);
}

cAnalyticsLogFileSink::~cAnalyticsLogFileSink() {
  if (mFile != nullptr) std::fclose(mFile);
}

void cAnalyticsLogFileSink::WriteEscaped(const Jy::PureString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (std::int32_t i = 0; i < text.length; ++i) {
    const auto byte = static_cast<unsigned char>(text.data[i]);
    // Bytes 0x20 to 0x7E pass through except the equals sign and backslash. Every other byte
    // becomes a backslash, x and its two hex digits, so a tab is written as x09 and an equals sign
    // as x3D after the backslash.
    if (byte >= 0x20 && byte < 0x7F && byte != '=' && byte != '\\') {
      std::fputc(byte, mFile);
    } else {
      const char escaped[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
      std::fwrite(escaped, 1, sizeof(escaped), mFile);
    }
  }
}

void cAnalyticsLogFileSink::LogEvent(const Jy::PureString& name) { LogEvent(name, nullptr, nullptr, 0); }

void cAnalyticsLogFileSink::LogEvent(const Jy::PureString& name, const Jy::PureString* keys,
                                     const Jy::PureString* values, std::int32_t count) {
  if (mFile == nullptr) return;
  // The lock keeps lines from events on different threads whole, and each line is flushed at once.
  Jy::MutexLock guard(mMutex);
  WriteEscaped(name);
  // With null keys or values, only the name is written.
  for (std::int32_t i = 0; keys != nullptr && values != nullptr && i < count; ++i) {
    std::fputc('\t', mFile);
    WriteEscaped(keys[i]);
    std::fputc('=', mFile);
    WriteEscaped(values[i]);
  }
  std::fputc('\n', mFile);
  std::fflush(mFile);
}

AppleAnalyticsEvent::AppleAnalyticsEvent(const Jy::PureString& name) { mName.set(name); }

bool AppleAnalyticsEvent::AddParamText(const Jy::PureString& key, const Jy::PureString& value) {
  if (mParamCount >= kMaxParams) return false;
  Param& param = mParams[mParamCount++];
  param.key.set(key);
  param.value.set(value);
  return true;
}

Jy::PureString AppleAnalyticsEvent::GetKey(std::int32_t index) const {
  // An index out of range gives an empty string.
  return index >= 0 && index < mParamCount ? mParams[index].key.view() : Jy::PureString();
}

Jy::PureString AppleAnalyticsEvent::GetValue(std::int32_t index) const {
  return index >= 0 && index < mParamCount ? mParams[index].value.view() : Jy::PureString();
}

void AppleAnalyticsEvent::Send() const {
  if (gSink == nullptr) return;
  // An event without parameters uses the name-only overload, which keeps count within the sinks' 1
  // to 6.
  if (mParamCount == 0) {
    gSink->LogEvent(mName.view());
    return;
  }
  Jy::PureString keys[kMaxParams];
  Jy::PureString values[kMaxParams];
  for (std::int32_t i = 0; i < mParamCount; ++i) {
    keys[i] = mParams[i].key.view();
    values[i] = mParams[i].value.view();
  }
  gSink->LogEvent(mName.view(), keys, values, mParamCount);
}
