/*
 * Captures analytics events sent while it is the installed sink, so tests can compare each event's
 * name, which LogEvent form was used and its key/value text. Construction installs it and stores
 * the sink it displaced, and destruction reinstates that one. Nested recorders must therefore end
 * in reverse order of creation.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "telemetry/AnalyticsEvent.h"

// Installs itself as the analytics sink for its lifetime and keeps what it
// was handed.
class AnalyticsRecorder : public cAnalyticsSink {
 public:
  struct Event {
    std::string name;
    bool withDictionary = false;
    std::vector<std::pair<std::string, std::string>> params;
  };

  AnalyticsRecorder() : previous_(SetAnalyticsSink(this)) {}
  ~AnalyticsRecorder() override { SetAnalyticsSink(previous_); }
  AnalyticsRecorder(const AnalyticsRecorder&) = delete;
  AnalyticsRecorder& operator=(const AnalyticsRecorder&) = delete;

  void LogEvent(const Jy::PureString& name) override { events.push_back({Text(name), false, {}}); }
  void LogEvent(const Jy::PureString& name, const Jy::PureString* keys, const Jy::PureString* values,
                std::int32_t count) override {
    Event event{Text(name), true, {}};
    for (std::int32_t i = 0; i < count; ++i) event.params.emplace_back(Text(keys[i]), Text(values[i]));
    events.push_back(event);
  }

  static std::string Text(const Jy::PureString& text) {
    // Copies exactly length bytes from data, reading a null data pointer as an empty buffer.
    return std::string(text.data != nullptr ? text.data : "", static_cast<std::size_t>(text.length));
  }

  std::vector<Event> events;

 private:
  cAnalyticsSink* previous_;
};
