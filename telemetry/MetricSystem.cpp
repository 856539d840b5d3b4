/*
 * Turns configured listener groups into subscriptions that convert raised application events into
 * analytics events. MetricSystem loads the configuration from a file or from text, initialises the
 * listener classes, builds the root objects through cConfigSerializer, keeps only usable listeners
 * and calls PostSerialize on each one it keeps. A cMetricEventListener subscribes when "Event" is
 * set and gathers parameters from "ParamList", looking each property up on that event class. When
 * the event is raised, it reads every property of the raised object, formats it by type and format
 * into text, and sends one AppleAnalyticsEvent. All listeners share one text lookup.
 * cJXMetricEventListener instead subscribes to three advertising events in PostSerialize.
 */
#include "telemetry/MetricSystem.h"

#include <cstdint>
#include <utility>

#include "gui/ConfigSerializer.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/core/Utf8Util.h"
#include "telemetry/AppEvents.h"
#include "telemetry/GameplayEvents.h"

// The global instance; its destructor deletes the listeners that remain at static destruction.
MetricSystem gMetricSystem;

namespace {

Jy::Log metricLog(Jy::log, "metric", Jy::logInfo);

// Shared by every listener; while it is null, format-4 parameters produce empty text.
cMetricEventListener::TextLookup gTextLookup = nullptr;

// Type codes, matching the numbers documented for the configuration's "Type".
constexpr std::int8_t kTypeBool = 0;
constexpr std::int8_t kTypeInt = 1;
constexpr std::int8_t kTypeInt64 = 2;
constexpr std::int8_t kTypeFloat = 3;
constexpr std::int8_t kTypeString = 4;
constexpr std::int8_t kTypeUcs2 = 5;
constexpr std::int8_t kTypePureString = 6;

// Format codes, matching the configuration's "Format".
constexpr std::int8_t kFormatPlain = 0;
constexpr std::int8_t kFormatDoubling = 1;
constexpr std::int8_t kFormatEqual = 2;
constexpr std::int8_t kFormatText = 3;
constexpr std::int8_t kFormatStringKey = 4;

bool IsIntType(std::int8_t type) { return type == kTypeInt || type == kTypeInt64; }
bool IsTextType(std::int8_t type) {
  return type == kTypeString || type == kTypeUcs2 || type == kTypePureString;
}

// Whether a parameter's format fits its type.
bool FormatFitsType(std::int8_t type, std::int8_t format) {
  // Bool and float values only take the plain format.
  if (type == kTypeBool || type == kTypeFloat) return format == kFormatPlain;
  if (IsIntType(type)) return format == kFormatPlain || format == kFormatDoubling || format == kFormatEqual;
  if (IsTextType(type)) return format == kFormatText || format == kFormatStringKey;
  // Any other code, including the -1 that ReadCode gives for an out-of-range value, fits nothing.
  return false;
}

// A whole number, directly or through a named constant. Anything else, or a
// missing value, is a malformed configuration.
std::int32_t ReadInteger(cConfigSerializer& serializer, const Jy::ConfigValue* value, const char* what) {
  if (value == nullptr) {
    JY_LOG(metricLog, Jy::logError, "metric events: %n is missing", what);
    JY_FATAL("metric events configuration: a required number is missing");
  }
  // Resolved through the serializer, so a named constant yields its own value.
  const Jy::ConfigValue& resolved = serializer.GetValue(*value);
  if (!resolved.isText() || !resolved.text().isS32()) {
    JY_LOG(metricLog, Jy::logError, "metric events: %n is not a number", what);
    JY_FATAL("metric events configuration: malformed number");
  }
  return resolved.text().asS32();
}

// A type or format code; one outside a byte is no code (it must not wrap
// onto a valid one).
std::int8_t ReadCode(cConfigSerializer& serializer, const Jy::ConfigValue* value, const char* what) {
  const std::int32_t code = ReadInteger(serializer, value, what);
  // For example 300 gives -1 rather than wrapping to 44; -1 then fails FormatFitsType.
  return code >= INT8_MIN && code <= INT8_MAX ? static_cast<std::int8_t>(code) : std::int8_t{-1};
}

const Jy::Config* StructOf(const Jy::ConfigValue* value) {
  return value != nullptr && value->isStruct() ? value->structure : nullptr;
}

// The event class of that exact name, ready to be read: null for an unknown
// name and for a class that is no event class.
tEventEmitterRTIClass* FindEventClass(const Jy::PureString& name) {
  EnsureAppEventClassesLinked();
  tEventEmitterRTIClass* record =
      tEventEmitterRTIClass::AsEmitter(cClassRTIRegistry::GetInstance()->GetClass(name));
  // A listener may be configured before the registry is initialised; its
  // class's properties must exist when they are looked up.
  if (record != nullptr && !record->IsInitialized()) record->InitClass();
  return record;
}

}  // namespace

// cMetricEventListener ----------------------------------------------------------

RTI_DEFINE_CLASS(cMetricEventListenerBase)
void cMetricEventListenerBase::InitClass(cClassRTIBase*, cMetricEventListenerBase*) {}

RTI_DEFINE_CLASS_KIND(cMetricEventListener, tForwardingClassRTI<cMetricEventListener>)
void cMetricEventListener::InitClass(cClassRTIBase* rti, cMetricEventListener*) {
  RTI_ADD_PARENT(rti, cMetricEventListenerBase);
  // "Event" and "EventName" go through setters; "ConcatFirstParam" is stored into the field
  // directly.
  RTI_ADD_SETTER_PROPERTY(rti, cMetricEventListener, "Event", SetEventProperty);
  RTI_ADD_SETTER_PROPERTY(rti, cMetricEventListener, "EventName", SetEventName);
  RTI_ADD_PROPERTY(rti, cMetricEventListener, "ConcatFirstParam", mConcatFirstParam);
}

void cMetricEventListener::SetEventProperty(const Jy::PureString& className) {
  if (SetEvent(className)) return;
  JY_LOG(metricLog, Jy::logWarning, "metric events: %n is no event class", className);
  // InitFromConfig deletes an unusable listener instead of keeping it.
  mUsable = false;
}

void cMetricEventListener::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // Only "ParamList" is handled here, and only when a serializer is given.
  if (serializer == nullptr || node.name != "ParamList") return;
  const Jy::Config* params = StructOf(&node.value);
  // A "ParamList" that is not a group leaves params null, and the loop then does not run.
  for (std::int32_t i = 0; params != nullptr && i < params->nodes.count; ++i) {
    const Jy::ConfigNode& entry = params->nodes.items[i];
    const Jy::Config* param = StructOf(&entry.value);
    // An entry that is not a group is skipped without a message.
    if (param == nullptr) continue;
    const Jy::ConfigValue* property = param->findConfigValue("Property");
    if (property == nullptr || !property->isText())
      JY_FATAL("metric events configuration: parameter without Property");
    const std::int8_t type = ReadCode(*serializer, param->findConfigValue("Type"), "Type");
    const std::int8_t format = ReadCode(*serializer, param->findConfigValue("Format"), "Format");
    // Only the two range formats read "Low" and "High"; all other formats leave both at 0.
    const bool range = format == kFormatDoubling || format == kFormatEqual;
    std::int32_t low = 0;
    std::int32_t high = 0;
    if (range) {
      low = ReadInteger(*serializer, param->findConfigValue("Low"), "Low");
      high = ReadInteger(*serializer, param->findConfigValue("High"), "High");
    }
    // A range needs a positive width, the value must be formatable as its
    // type says, and a name must fit the package's keys.
    if (!FormatFitsType(type, format) || (range && high <= 0) || entry.name.length > 64) {
      JY_LOG(metricLog, Jy::logWarning, "metric events: unusable parameter %n", entry.name);
      // The loop goes on, so later bad parameters are logged as well.
      mUsable = false;
      continue;
    }
    // The property lookup uses the class set by "Event". Keys are applied in file order, so a
    // "ParamList" placed before "Event" gets null properties, which are sent empty.
    AddParam(entry.name, property->text(), type, format, low, high);
  }
}

cMetricEventListener::TextLookup cMetricEventListener::SetTextLookup(TextLookup lookup) {
  // Returns the previous lookup so the caller can put it back.
  return std::exchange(gTextLookup, lookup);
}

// The handler no longer calls into this object once it is destroyed.
cMetricEventListener::~cMetricEventListener() { mHandler.Unregister(); }

bool cMetricEventListener::SetEvent(const Jy::PureString& className) {
  tEventEmitterRTIClass* record = FindEventClass(className);
  if (record == nullptr) return false;
  mEventClass = record;
  mHandler.Register(
      record->mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<cMetricEventListener, &cMetricEventListener::OnEvent>(*this));
  return true;
}

cMetricEventListener::sEventParam& cMetricEventListener::AddParam(const Jy::PureString& name,
                                                                  const Jy::PureString& property,
                                                                  std::int8_t type, std::int8_t format,
                                                                  std::int32_t low, std::int32_t high) {
  sEventParam& param = mParams.add();
  param.name.set(name);
  // With no class or no such property, the parameter's value is always empty.
  param.property = mEventClass != nullptr ? mEventClass->GetProperty(property) : nullptr;
  param.type = type;
  param.format = format;
  param.low = low;
  param.high = high;
  return param;
}

void cMetricEventListener::OnEvent(cObjectPtr handle) {
  if (handle.mObject == nullptr) return;
  Jy::EmbeddedString<256> name(mEventName.view());
  std::int32_t first = 0;
  // With concatenation, parameter 0 fills the name and is not sent as a parameter; for example
  // "Level %n" with value "3" gives "Level 3".
  if (mConcatFirstParam && mParams.count > 0) {
    Jy::EmbeddedString<256> value;
    GetValueFrom(handle, mParams.items[0], value);
    name.format(mEventName.view(), value.view());
    first = 1;
  }
  AppleAnalyticsEvent event(name.view());
  for (std::int32_t i = first; i < mParams.count; ++i) {
    Jy::EmbeddedString<256> value;
    GetValueFrom(handle, mParams.items[i], value);
    event.AddParamText(mParams.items[i].name.view(), value.view());
  }
  event.Send();
}

void cMetricEventListener::GetValueFrom(cObjectPtr object, const sEventParam& param,
                                        Jy::EmbeddedString<256>& out) {
  // Cleared first, so each path that writes nothing leaves empty text.
  out.length = 0;
  if (param.property == nullptr || object.mObject == nullptr) return;
  cRTIProperty* property = param.property;
  // The value is read as the type the property really has; a configured
  // type of another family gives the empty text instead of a misread value.
  if (param.type == kTypeBool) {
    // Bool is written only in the plain format, as "TRUE" or "FALSE".
    if (auto* typed = AsRTIValueProperty<bool>(property); typed != nullptr && param.format == kFormatPlain)
      out.set(typed->GetProperty(object) ? "TRUE" : "FALSE");
  } else if (IsIntType(param.type)) {
    // An int property is tried before a long long one; either is widened to 64 bits for
    // formatting.
    if (auto* typed = AsRTIValueProperty<int>(property)) {
      FormatIntParam(param.format, typed->GetProperty(object), param.low, param.high, out);
    } else if (auto* wide = AsRTIValueProperty<long long>(property)) {
      FormatIntParam(param.format, wide->GetProperty(object), param.low, param.high, out);
    }
  } else if (param.type == kTypeFloat) {
    if (auto* typed = AsRTIValueProperty<float>(property))
      FormatFloatParam(param.format, typed->GetProperty(object), out);
  } else if (IsTextType(param.type)) {
    if (auto* text = AsRTIValueProperty<Jy::String>(property)) {
      FormatStringParam(param.format, text->GetProperty(object), out);
    } else if (auto* view = AsRTIValueProperty<Jy::PureString>(property)) {
      FormatStringParam(param.format, view->GetProperty(object), out);
    } else if (auto* wide = AsRTIValueProperty<Jy::Ucs2>(property)) {
      const Jy::Ucs2 units = wide->GetProperty(object);
      // A name whose UTF-8 form does not fit is sent empty, not cut.
      std::uint8_t utf8[256];
      const std::int32_t length = Jy::Utf8Util::encode(units.data, units.length, utf8, sizeof(utf8));
      // A length of 0 or less leaves the value empty.
      if (length > 0)
        FormatStringParam(param.format, Jy::PureString(reinterpret_cast<const char*>(utf8), length), out);
    }
  }
}

void cMetricEventListener::FormatIntParam(std::int8_t format, std::int64_t value, std::int32_t low,
                                          std::int32_t high, Jy::EmbeddedString<256>& out) {
  out.length = 0;
  // A range needs a positive width; without one the value is written plain.
  if ((format != kFormatDoubling && format != kFormatEqual) || high <= 0) {
    if (format == kFormatPlain || format == kFormatDoubling || format == kFormatEqual)
      out.format("%n", value);
    return;
  }
  std::int64_t lo = low;
  std::int64_t hi = high;
  // A value not above high keeps the configured "low - high", for example 0 and 100 with value 50
  // give "0 - 100".
  if (hi < value) {
    // Doubles upward from high until the value is reached. With high 100 and value 350, c goes
    // 100, 200, 400, which gives "200 - 400".
    if (format == kFormatDoubling) {
      std::int64_t c = high;
      lo = c;
      while (c < value) {
        lo = c;
        // Saturate rather than overflow for values near the top.
        if (c > INT64_MAX / 2) {
          c = INT64_MAX;
          break;
        }
        c *= 2;
      }
      hi = c;
    } else {
      // Steps of width high with an inclusive top. With high 100, value 350 gives k 3, "300 -
      // 400"; 400 also gives "300 - 400", and 401 gives "400 - 500".
      const std::int64_t k = (value - 1) / high;
      lo = k * high;
      hi = lo > INT64_MAX - high ? INT64_MAX : lo + high;
    }
  }
  out.format("%n - %n", lo, hi);
}

void cMetricEventListener::FormatFloatParam(std::int8_t format, float value, Jy::EmbeddedString<256>& out) {
  out.length = 0;
  // Any format other than plain gives empty text.
  if (format == kFormatPlain) out.format("%n", value);
}

void cMetricEventListener::FormatStringParam(std::int8_t format, const Jy::PureString& text,
                                             Jy::EmbeddedString<256>& out) {
  out.length = 0;
  if (format == kFormatText) {
    out.set(text);
  } else if (format == kFormatStringKey && gTextLookup != nullptr) {
    const Jy::String localised = gTextLookup(text);
    // A text that does not fit is dropped rather than cut mid-character.
    if (localised.length <= Jy::EmbeddedString<256>::capacity()) out.set(localised);
  }
}

// MetricSystem ----------------------------------------------------------------------

MetricSystem::~MetricSystem() { Clear(); }

bool MetricSystem::Init() {
  InstallDefaultAnalyticsSink();
  // A second start-up replaces the listeners instead of doubling them.
  Clear();
  Jy::Config config;
  Jy::TextFileMessages messages;
  // The earlier listeners were already cleared above, so a failed load leaves none.
  if (!config.eloadFromFile(kConfigPath, messages)) {
    JY_LOG(metricLog, Jy::logNotice, "metric events: no configuration (%n)", messages.messages);
    return false;
  }
  InitFromConfig(config);
  return true;
}

// Unlike Init this does not call Clear, so the listeners it builds are added to any that exist.
bool MetricSystem::InitFromText(const Jy::PureString& text, const Jy::PureString& fileName) {
  Jy::Config config;
  Jy::TextFileMessages messages;
  messages.fileName = fileName;
  if (!config.load(Jy::ConstString(text), messages)) {
    JY_LOG(metricLog, Jy::logWarning, "metric events: %n", messages.messages);
    return false;
  }
  InitFromConfig(config);
  return true;
}

void MetricSystem::InitFromConfig(Jy::Config& config) {
  // The listener classes must know their keys before the first group is read.
  for (cClassRTIBase* cls : {static_cast<cClassRTIBase*>(&cMetricEventListenerBase::s_ClassRTI),
                             static_cast<cClassRTIBase*>(&cMetricEventListener::s_ClassRTI),
                             static_cast<cClassRTIBase*>(&cCommonMetricEventListener::s_ClassRTI),
                             static_cast<cClassRTIBase*>(&cJXMetricEventListener::s_ClassRTI)}) {
    if (!cls->IsInitialized()) cls->InitClass();
  }
  cConfigSerializer serializer;
  serializer.Create(config, Jy::PureString("metric_events.cfg"));
  for (cObjectPtr root : serializer.GetRootObjects()) {
    if (root.mObject == nullptr) continue;
    // Root objects that are not listeners are deleted, not kept.
    if (!root.mClass->IsInstanceOf(&cMetricEventListenerBase::s_ClassRTI)) {
      JY_LOG(metricLog, Jy::logWarning, "metric events: %n is no listener", root.mClass->GetName());
      root.Delete();
      continue;
    }
    auto* listener = static_cast<cMetricEventListenerBase*>(root.mObject);
    // A listener that is unusable because of a bad "Event", a bad parameter or a missing class is
    // deleted here.
    if (!listener->IsUsable()) {
      root.Delete();
      continue;
    }
    // The metric system now owns the listener and deletes it in Clear.
    mListeners.add(listener);
    listener->PostSerialize();
  }
}

// A temporary event raised once and heard by whatever listeners are subscribed at that moment.
void MetricSystem::SessionStart() { cSessionBeginEvent().Trigger(); }

cMetricEventListenerBase* MetricSystem::GetListener(std::int32_t index) const {
  // An index out of range gives null.
  return index >= 0 && index < mListeners.count ? mListeners.items[index] : nullptr;
}

void MetricSystem::Clear() {
  // Deletes every listener, then empties the array so no pointer to a deleted listener stays
  // behind.
  for (std::int32_t i = 0; i < mListeners.count; ++i) delete mListeners.items[i];
  mListeners.removeAll();
}

// cJXMetricEventListener --------------------------------------------------------

RTI_DEFINE_CLASS(cJXMetricEventListener)
void cJXMetricEventListener::InitClass(cClassRTIBase* rti, cJXMetricEventListener*) {
  RTI_ADD_PARENT(rti, cMetricEventListenerBase);
}

cJXMetricEventListener::~cJXMetricEventListener() {
  // Unregisters all three handlers set up in PostSerialize.
  for (tEventEmitterRTIClass::HandlerType& handler : mHandlers) handler.Unregister();
}

void cJXMetricEventListener::PostSerialize() {
  using L = cJXMetricEventListener;
  // Slots 0 to 2 of mHandlers each hold one advertising-event subscription, and each handler does
  // nothing.
  mHandlers[0].Register(cAdAvailabilityEvent::s_ClassRTI.mEvent,
                        Jy::Delegate<void(cObjectPtr)>::create<L, &L::OnAdAvailabilityEvent>(*this));
  mHandlers[1].Register(cAdFinishedEvent::s_ClassRTI.mEvent,
                        Jy::Delegate<void(cObjectPtr)>::create<L, &L::OnAdFinishedEvent>(*this));
  mHandlers[2].Register(cAdStartedEvent::s_ClassRTI.mEvent,
                        Jy::Delegate<void(cObjectPtr)>::create<L, &L::OnAdStartedEvent>(*this));
}
