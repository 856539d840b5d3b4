#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Config.h"
#include "jy/core/String.h"
#include "telemetry/AnalyticsEvent.h"
#include "telemetry/EventEmitterRTIClass.h"

// The analytics bridge: which application events go to the usage-analytics
// package, under which name and with which parameters, comes from the metric
// events configuration ("game_cfg.jyp|metric_events.cfg"), not from code.
// Each top-level group of that file is one listener:
//
//   BannerShown = {
//     Class = "cMetricEventListener"
//     Event = "cBannerShowedUpEvent"        # the event class listened to
//     EventName = "Banner shown"            # the analytics name
//     ConcatFirstParam = 0                  # 1: parameter 0 fills "%n" in the name
//     ParamList = {
//       ID = { Property = "BannerID" Type = 6 Format = 3 }
//     }
//   }
//
// "Type" names the value type of the event property (0 bool, 1 int, 2 64-bit
// int, 3 float, 4 and 6 text, 5 UTF-16 text; a property whose values are of
// another family is sent empty) and "Format" how it becomes
// text: 0 as it is, 1 the doubling range and 2 the equal range between "Low"
// and "High" that holds it ("200 - 400"), 3 a text cut to 256 bytes, 4 a
// string-table key replaced by its localised text. Top-level texts are named
// constants that "Type" and "Format" may use.

//
// The file is read by the configuration serializer: templates, includes and
// named constants work as in every object configuration, and each group's
// keys are applied in file order ("Event" before "ParamList").

class cConfigSerializer;

// Every top-level object of the file is one of these.
class cMetricEventListenerBase {
  RTI_DECLARE_ROOT_CLASS(cMetricEventListenerBase)

 public:
  cMetricEventListenerBase() = default;
  virtual ~cMetricEventListenerBase() = default;
  // Called once the listener's configuration is read (listeners subscribe
  // in SetEvent, so the base has nothing to do).
  virtual void PostSerialize() {}
  // False when its group broke a limit: the metric system drops it.
  virtual bool IsUsable() const { return true; }
};

class cMetricEventListener final : public cMetricEventListenerBase {
  RTI_DECLARE_CLASS_KIND(cMetricEventListener, tForwardingClassRTI<cMetricEventListener>)

 public:
  struct sEventParam {
    Jy::EmbeddedString<64> name;
    cRTIProperty* property = nullptr;  // null: sent empty
    std::int8_t type = 0;
    std::int8_t format = 0;
    std::int32_t low = 0;
    std::int32_t high = 0;
  };

  // Localised text of a string-table key, for format 4; installed by the
  // application (null: such parameters are empty).
  using TextLookup = Jy::String (*)(const Jy::PureString& key);
  static TextLookup SetTextLookup(TextLookup lookup);

  cMetricEventListener() = default;
  ~cMetricEventListener() override;
  cMetricEventListener(const cMetricEventListener&) = delete;
  cMetricEventListener& operator=(const cMetricEventListener&) = delete;

  // Subscribes to the named event class; false (nothing subscribed) when no
  // event class has that name.
  bool SetEvent(const Jy::PureString& className);
  void SetEventName(const Jy::PureString& name) { mEventName.set(name); }
  void SetConcatFirstParam(bool concat) { mConcatFirstParam = concat; }
  // The configuration's "Event": an unknown class makes the group unusable.
  void SetEventProperty(const Jy::PureString& className);
  // The configuration's "ParamList" (other keys are ignored). A parameter
  // without "Property", "Type" or "Format", or a range without "Low" and
  // "High", is a configuration error; one whose format does not fit its type
  // or whose range is empty makes the group unusable.
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);
  // A group without "Event" would hear nothing: it is not kept either.
  bool IsUsable() const override { return mUsable && mEventClass != nullptr; }
  // Looks the property up on the subscribed class (no class, or no such
  // property: it is sent empty).
  sEventParam& AddParam(const Jy::PureString& name, const Jy::PureString& property, std::int8_t type,
                        std::int8_t format, std::int32_t low, std::int32_t high);

  const tEventEmitterRTIClass* GetEventClass() const { return mEventClass; }
  Jy::PureString GetEventName() const { return mEventName.view(); }
  std::int32_t GetParamCount() const { return mParams.count; }

  // Builds and sends one analytics event for a raised object.
  void OnEvent(cObjectPtr handle);

  // The value text of one parameter for an object.
  static void GetValueFrom(cObjectPtr object, const sEventParam& param, Jy::EmbeddedString<256>& out);
  static void FormatIntParam(std::int8_t format, std::int64_t value, std::int32_t low, std::int32_t high,
                             Jy::EmbeddedString<256>& out);
  static void FormatFloatParam(std::int8_t format, float value, Jy::EmbeddedString<256>& out);
  static void FormatStringParam(std::int8_t format, const Jy::PureString& text, Jy::EmbeddedString<256>& out);

 private:
  Jy::EmbeddedString<64> mEventName;
  bool mConcatFirstParam = false;
  bool mUsable = true;
  Jy::DynamicArray<sEventParam> mParams;
  tEventEmitterRTIClass* mEventClass = nullptr;
  tEventEmitterRTIClass::HandlerType mHandler;
};

// The product's own listener: it hears the advertising events and does
// nothing with them.
class cJXMetricEventListener final : public cMetricEventListenerBase {
  RTI_DECLARE_CLASS(cJXMetricEventListener)

 public:
  cJXMetricEventListener() = default;
  ~cJXMetricEventListener() override;
  cJXMetricEventListener(const cJXMetricEventListener&) = delete;
  cJXMetricEventListener& operator=(const cJXMetricEventListener&) = delete;

  void PostSerialize() override;
  void OnAdAvailabilityEvent(cObjectPtr) {}
  void OnAdFinishedEvent(cObjectPtr) {}
  void OnAdStartedEvent(cObjectPtr) {}

 private:
  tEventEmitterRTIClass::HandlerType mHandlers[3];
};

class MetricSystem {
 public:
  static constexpr const char* kConfigPath = "game_cfg.jyp|metric_events.cfg";

  MetricSystem() = default;
  ~MetricSystem();
  MetricSystem(const MetricSystem&) = delete;
  MetricSystem& operator=(const MetricSystem&) = delete;

  // Builds the listeners of the configuration file through the engine's file
  // system, and starts the analytics log when no sink is installed. Without
  // the file the game runs without listeners (false). Listeners built before
  // are replaced.
  bool Init();
  // The same from a configuration text (file name for the messages).
  bool InitFromText(const Jy::PureString& text, const Jy::PureString& fileName);
  // The same from a parsed tree. A malformed listener group or an unknown
  // class is a fatal configuration error; a group that breaks a limit is
  // dropped.
  void InitFromConfig(Jy::Config& config);

  // Raises the session-begin event, which the listeners just built hear.
  void SessionStart();

  // Ad-hoc metric events of table code and menus: these reach the package
  // only through configured listeners, so the call itself has no effect.
  template <class... V>
  void AddMetricEvent(const Jy::PureString& name, const V&...) {
    (void)name;
  }

  std::int32_t GetListenerCount() const { return mListeners.count; }
  cMetricEventListenerBase* GetListener(std::int32_t index) const;
  // Destroys every listener (tests, and a reload).
  void Clear();

 private:
  Jy::DynamicArray<cMetricEventListenerBase*> mListeners;
};

extern MetricSystem gMetricSystem;
