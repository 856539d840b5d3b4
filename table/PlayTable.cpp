#include "table/PlayTable.h"

#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameplayEvents.h"
#include "vornix/VXTarget.h"

const OnlineConfigValue OnlineConfigValue::Unknown;

namespace {

using PlatformLib::GameServerParameterBase;

template <class P>
const P& As(const GameServerParameterBase& parameter) {
  return static_cast<const P&>(parameter);
}

}  // namespace

OnlineConfigValue PlayTable::GetOnlineConfigValue(const Jy::PureString& name) const {
  const GameServerParameterBase* parameter = PlatformLib::GameServerTelemetry::GetParameter(name);
  if (parameter == nullptr) return OnlineConfigValue::Unknown;
  switch (parameter->GetType()) {
    case GameServerParameterBase::kTypeInt:
      return OnlineConfigValue(As<PlatformLib::GameServerIntParameter>(*parameter).Get());
    case GameServerParameterBase::kTypeFloat:
      return OnlineConfigValue(As<PlatformLib::GameServerFloatParameter>(*parameter).Get());
    case GameServerParameterBase::kTypeText:
    case GameServerParameterBase::kTypeTextAlt: {
      const Jy::String& text = As<PlatformLib::GameServerStrParameter>(*parameter).Get();
      return OnlineConfigValue(VXStr(text.data, text.length));
    }
    case GameServerParameterBase::kTypeBool:
      return OnlineConfigValue(
          static_cast<std::int64_t>(As<PlatformLib::GameServerBoolParameter>(*parameter).Get() ? 1 : 0));
    default:
      return OnlineConfigValue::Unknown;
  }
}

void PlayTable::SendMetricEvent(const Jy::PureString& name, const Jy::PureString& text) {
  cRVNGameplayEvent("VornixEvent", &name, &text).Trigger();
}

void PlayTable::SendMetricEvent(VXTarget* target) {
  if (target == nullptr || !VXTarget::IsInstanceOf(target->GetDesc(), VXStr::Ref("MetricEventNG"))) return;
  static const char* const kParams[cRVNGameplayEvent::kMaxParams] = {"Parameter1", "Parameter2", "Parameter3",
                                                                     "Parameter4"};
  Jy::PureString texts[cRVNGameplayEvent::kMaxParams];
  const Jy::PureString* given[cRVNGameplayEvent::kMaxParams] = {};
  for (std::int32_t i = 0; i < cRVNGameplayEvent::kMaxParams; ++i) {
    const VXStr& value = target->GetProperty<VXStr>(VXStr::Ref(kParams[i]));
    // A parameter never set holds no text at all, unlike one set to "".
    if (value.kind == VXStr::kEmpty) break;
    texts[i] = value.view();
    given[i] = &texts[i];
  }
  const VXStr& eventName = target->GetProperty<VXStr>(VXStr::Ref("EventName"));
  cRVNGameplayEvent(eventName.view(), given[0], given[1], given[2], given[3]).Trigger();
}
