#pragma once

#include <cstdint>
#include <cstdio>

#include "jy/core/Mutex.h"
#include "jy/core/String.h"

// The usage-analytics package's side of the game: it receives named events,
// each with up to six name/value texts. The game talks to it only through
// AppleAnalyticsEvent; where the events end up is the installed sink (on
// this platform a local log file, in tests a recorder).
class cAnalyticsSink {
 public:
  virtual ~cAnalyticsSink() = default;
  virtual void LogEvent(const Jy::PureString& name) = 0;
  // keys[i] goes with values[i]; count is 1 to 6.
  virtual void LogEvent(const Jy::PureString& name, const Jy::PureString* keys, const Jy::PureString* values,
                        std::int32_t count) = 0;
};

// Installs the sink (null: events go nowhere) and returns the previous one.
// The sink must outlive its installation.
cAnalyticsSink* SetAnalyticsSink(cAnalyticsSink* sink);
cAnalyticsSink* GetAnalyticsSink();

// Appends one line per event to a file: the name, then a tab and
// "key=value" for each parameter. Bytes outside printable 7-bit ASCII, and
// the tab, "=" and "\" that structure the line, are written as "\xHH", so a
// line always reads back as the texts that were sent.
class cAnalyticsLogFileSink final : public cAnalyticsSink {
 public:
  explicit cAnalyticsLogFileSink(const Jy::PureString& path);
  ~cAnalyticsLogFileSink() override;
  cAnalyticsLogFileSink(const cAnalyticsLogFileSink&) = delete;
  cAnalyticsLogFileSink& operator=(const cAnalyticsLogFileSink&) = delete;

  // False when the file could not be opened; events are then dropped.
  bool IsOpen() const { return mFile != nullptr; }
  void LogEvent(const Jy::PureString& name) override;
  void LogEvent(const Jy::PureString& name, const Jy::PureString* keys, const Jy::PureString* values,
                std::int32_t count) override;

 private:
  void WriteEscaped(const Jy::PureString& text);

  std::FILE* mFile = nullptr;
  Jy::Mutex mMutex;
};

// Installs, unless a sink is installed already, a log-file sink appending to
// "analytics.log" in the system's cache folder; it lives for the rest of the
// run. Returns the sink in place afterwards (null when there is no cache
// folder, or the file cannot be opened).
cAnalyticsSink* InstallDefaultAnalyticsSink();

// One analytics event, built on the stack and sent at once. Names and keys
// keep at most 64 bytes, values 256; parameters beyond the sixth are
// dropped.
class AppleAnalyticsEvent {
 public:
  static constexpr std::int32_t kNameCapacity = 64;
  static constexpr std::int32_t kKeyCapacity = 64;
  static constexpr std::int32_t kValueCapacity = 256;
  static constexpr std::int32_t kMaxParams = 6;

  explicit AppleAnalyticsEvent(const Jy::PureString& name);

  // Appends a parameter, the value written with "%n"; false (nothing added)
  // once six are there.
  template <class V>
  bool AddParam(const Jy::PureString& key, const V& value) {
    if (mParamCount >= kMaxParams) return false;
    Param& param = mParams[mParamCount++];
    param.key.set(key);
    param.value.format("%n", value);
    return true;
  }
  // The value taken as it is.
  bool AddParamText(const Jy::PureString& key, const Jy::PureString& value);

  // Hands the event to the sink: by name alone without parameters.
  void Send() const;

  Jy::PureString GetName() const { return mName.view(); }
  std::int32_t GetParamCount() const { return mParamCount; }
  Jy::PureString GetKey(std::int32_t index) const;
  Jy::PureString GetValue(std::int32_t index) const;

 private:
  struct Param {
    Jy::EmbeddedString<kKeyCapacity> key;
    Jy::EmbeddedString<kValueCapacity> value;
  };

  Jy::EmbeddedString<kNameCapacity> mName;
  Param mParams[kMaxParams];
  std::int32_t mParamCount = 0;
};
