/*
 * Links table objects to the host's online services through HostOf. OnlineConfig looks up its
 * named value once in Initialize, and OnGet replays that cached copy as one typed signal. The two
 * metric-event types hand their data to the host's SendMetricEvent. RVNMetricEventList supplies
 * the fixed labels that MetricEventNG's EventName property chooses from. When the engine is not a
 * VXTable or has no host, each path does nothing or yields OnlineConfigValue::Unknown.
 */
#include "rvn/system/OnlineValues.h"

#include "jy/core/String.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

PlayTable* HostOf(VXTarget& object) {
  auto* table = dynamic_cast<VXTable*>(object.GetEngine());
  return table != nullptr ? table->GetHost() : nullptr;
}

// --- OnlineConfig -------------------------------------------------------------

void OnlineConfig::DescribeType(VXTypeBuilder<OnlineConfig>& type) {
  type.Name("OnlineConfig").SaveVersions(19, 0xFFFFFFFF);
  type.Property<&OnlineConfig::TitleParameter>("TitleParameter", VX_PROVIDER(VXStringPVP, ""));
  type.Slot<&OnlineConfig::OnGet>("Get");
  sUndefined = type.Signal<VXVoid>("Undefined");
  sIntValue = type.Signal<std::int64_t>("IntValue");
  sFloatValue = type.Signal<float>("FloatValue");
  sStringValue = type.Signal<VXStr>("StringValue");
}

void OnlineConfig::Initialize() {
  // With no parameter name the cached fields keep their constructed values and the host is never
  // asked.
  if (TitleParameter.length == 0) return;
  PlayTable* host = HostOf(*this);
  const OnlineConfigValue value =
      host != nullptr ? host->GetOnlineConfigValue(TitleParameter.view()) : OnlineConfigValue::Unknown;
  mType = value.type;
  mInteger = value.integer;
  mFloat = value.number;
  mText = value.text;
}

void OnlineConfig::OnGet() {
  // Any type other than text, float or integer answers with Undefined.
  switch (mType) {
    case OnlineConfigValue::kText:
      Raise(sStringValue, mText);
      break;
    case OnlineConfigValue::kFloat:
      Raise(sFloatValue, mFloat);
      break;
    case OnlineConfigValue::kInteger:
      Raise(sIntValue, mInteger);
      break;
    default:
      Raise(sUndefined);
      break;
  }
}

// --- MetricEvent --------------------------------------------------------------

void VXMetricEvent::DescribeType(VXTypeBuilder<VXMetricEvent>& type) {
  type.Name("MetricEvent").SaveVersions(35, 0xFFFFFFFF);
  type.Property<&VXMetricEvent::EventName>("EventName", VX_PROVIDER(VXStringPVP, "VornixEvent"), 3);
  type.Property<&VXMetricEvent::Name>("Name", VX_PROVIDER(VXStringPVP, static_cast<const char*>(nullptr)),
                                      VXPropertyDesc::kSaved, 37);
  type.Slot<&VXMetricEvent::OnSend>("Send");
}

void VXMetricEvent::OnSend(const VXUcs2& text) {
  PlayTable* host = HostOf(*this);
  if (host == nullptr) return;
  VXStr utf8;
  // The UCS-2 text is copied into a VXStr for the host; EventName plays no part in the send.
  utf8.Set(text.view());
  host->SendMetricEvent(Name.view(), utf8.view());
}

// --- MetricEventNG ------------------------------------------------------------

VXStr RVNMetricEventList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"BallLaunch",   "BallSave",   "BallOut", "Tilt",
                                              "MissionStart", "MissionEnd", "Outlane", "Kickback"};
  // An index of kCount or more yields an empty VXStr, as GetLabel(8) does.
  return index < kCount ? VXStr::Ref(kLabels[index]) : VXStr();
}

void VXMetricEventV2::DescribeType(VXTypeBuilder<VXMetricEventV2>& type) {
  using M = VXMetricEventV2;
  type.Name("MetricEventNG").SaveVersions(37, 0xFFFFFFFF);
  // The default event is the first label.
  type.Property<&M::EventName>("EventName",
                               VX_PROVIDER(VXMetricEventListPVP, RVNMetricEventList::GetLabel(0)), 0);
  type.Property<&M::Parameter1>("Parameter1", VX_PROVIDER(VXStringPVP, static_cast<const char*>(nullptr)));
  type.Property<&M::Parameter2>("Parameter2", VX_PROVIDER(VXStringPVP, static_cast<const char*>(nullptr)));
  type.Property<&M::Parameter3>("Parameter3", VX_PROVIDER(VXStringPVP, static_cast<const char*>(nullptr)));
  type.Property<&M::Parameter4>("Parameter4", VX_PROVIDER(VXStringPVP, static_cast<const char*>(nullptr)));
  type.Slot<&M::SlotHandlerSend>("Send");
}

void VXMetricEventV2::SlotHandlerSend() {
  // The whole object is passed, not its separate fields.
  if (PlayTable* host = HostOf(*this)) host->SendMetricEvent(this);
}
