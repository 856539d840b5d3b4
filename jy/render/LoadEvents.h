#pragma once

#include <atomic>
#include <cstdint>

namespace Jy {

// Told about each texture a load makes, and carrier of the request to stop:
// whoever loads on behalf of a listener checks the flag between items.
// It lives with the texture registry, which reports to it; the load library
// above builds its listeners on it.
class LoadEvents {
 public:
  LoadEvents() = default;
  LoadEvents(const LoadEvents&) = delete;
  LoadEvents& operator=(const LoadEvents&) = delete;
  virtual ~LoadEvents() = default;

  virtual void onTextureLoadBegin(std::int32_t) {}
  virtual void onTextureLoadFinished(std::int32_t) {}

  // Written by the main thread, read by the loading thread; a read that
  // misses a fresh write only delays the stop to the next check.
  bool stopRequested() const { return stopRequest_.load(std::memory_order_relaxed); }
  void setStopRequest(bool stop) { stopRequest_.store(stop, std::memory_order_relaxed); }

 private:
  std::atomic<bool> stopRequest_{false};
};

}  // namespace Jy
