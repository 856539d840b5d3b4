#pragma once

#include "telemetry/AppEvents.h"
#include "telemetry/GameServerParameter.h"
#include "telemetry/MetricStat.h"

// Tells whether the frame statistics were flushed since it was armed: with
// the hour-long report window, only a flush makes the next frame raise the
// frame-rate report.
class FrameRateFlushProbe {
 public:
  FrameRateFlushProbe()
      : handler_(cFPSStatEvent::s_ClassRTI.mEvent,
                 Jy::Delegate<void(cObjectPtr)>::create<FrameRateFlushProbe, &FrameRateFlushProbe::OnReport>(
                     *this)) {
    // Fresh statistics, bound to this window on their first frame.
    cMetricStat::Destroy();
    Arm();
  }
  ~FrameRateFlushProbe() { cMetricStat::Destroy(); }
  FrameRateFlushProbe(const FrameRateFlushProbe&) = delete;
  FrameRateFlushProbe& operator=(const FrameRateFlushProbe&) = delete;

  // A frame counted, the reports forgotten.
  void Arm() {
    cMetricStat::Get()->OnUpdate(0.02f);
    reports_ = 0;
  }
  // One more frame: whether a report came since Arm (then armed again).
  bool Flushed() {
    cMetricStat::Get()->OnUpdate(0.02f);
    const bool flushed = reports_ > 0;
    reports_ = 0;
    return flushed;
  }

 private:
  void OnReport(cObjectPtr) { ++reports_; }

  PlatformLib::GameServerFloatParameter window_{"FPS_report_window_length", 1892,
                                                PlatformLib::GameServerParameterBase::kNoIndex, 3600.0f};
  tEventEmitterRTIClass::HandlerType handler_;
  int reports_ = 0;
};
