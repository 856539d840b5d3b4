#pragma once

#include <cstdint>

#include "jy/core/OutputStream.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "vornix/VXMap.h"
#include "vornix/VXStr.h"
#include "vornix/VXUcs2.h"

// A named service of the host that script objects and menus look up by name
// (for example the on-screen buttons, "OSBInterface"). A service class that is
// looked up by type also gives its name as `static VXStr InterfaceType()`.
class VXComponentInterface {
 public:
  virtual ~VXComponentInterface();
  // The name the service is registered under.
  virtual VXStr GetComponentInterfaceType() const = 0;
};

// The table-scripting framework's one link to the application that hosts it:
// the framework clock, localised texts by key, the control method and a few
// host switches, the score digit separator and the registry of component
// interfaces. The application derives its host from it and creates it once
// with CreateInterface. It is also an output stream that discards everything.
//
//     VXInterface::CreateInterface<MyHost>();
//     float now = VXInterface::m_Instance->GetTime();
//
// The registry and the separator cache are not guarded: the instance is made
// on the main thread and services register before a table loads.
class VXInterface : public Jy::OutputStream {
 public:
  static constexpr float kDefaultFrameRate = 60.0f;

  // The single instance, null until created.
  static VXInterface* m_Instance;

  // Creates a T as the instance when there is none, then initialises the
  // instance (again, when it already existed).
  template <class T>
  static void CreateInterface() {
    if (m_Instance == nullptr) m_Instance = new T();
    m_Instance->mSeparator = 0;  // the texts may have changed since
    m_Instance->Initialize();
  }
  // Deletes the instance; for the engine's shutdown and for tests.
  static void DestroyInterface();

  VXInterface();
  ~VXInterface() override;
  VXInterface(const VXInterface&) = delete;
  VXInterface& operator=(const VXInterface&) = delete;

  // Output stream: everything written is dropped.
  void close() override;
  std::int32_t writeRaw(const void* data, std::int32_t count) override;
  void writeSafe(const void* data, std::int32_t count) override;
  std::int32_t position() override;

  virtual void Initialize();
  // The clock: the engine uptime in seconds less an offset, so that SetTime
  // makes it continue from a given time.
  virtual void ResetTime();
  virtual void SetTime(float t);
  virtual float GetTime();
  // 0 thumbstick, 1 gyro, 2 another method (the default).
  virtual std::int32_t GetControlMethod();
  virtual bool IsLocalizationEnabled();
  virtual bool IsFreeViewEnabled();
  // Look the text up and drop it.
  virtual void RegisterString(const Jy::PureString& section, const Jy::PureString& key);
  virtual void RegisterStringU16(const Jy::PureString& section, const Jy::PureUcs2& key);
  // The localised text of a key; english asks for the English text.
  virtual VXUcs2 GetString(const Jy::PureString& section, const Jy::PureString& key, bool english) = 0;
  virtual VXUcs2 GetStringU16(const Jy::PureString& section, const Jy::PureUcs2& key, bool english) = 0;
  virtual VXUcs2 GetEngString(const Jy::PureString& section, const Jy::PureString& key) = 0;
  virtual VXUcs2 GetEngStringU16(const Jy::PureString& section, const Jy::PureUcs2& key) = 0;
  // The unit between groups of three score digits: the text of
  // "Score_Separator_Char" when it is exactly one unit, else ','. Looked up
  // once, and again after CreateInterface.
  virtual std::uint16_t GetScoreSeparatorChar();
  virtual void OnPlayerChange(std::int32_t player);

  // One entry per name: a later registration under a name replaces the
  // earlier. Unregistering removes the name's entry only while it still holds
  // that service, so a replaced service cannot take its successor with it.
  void RegisterComponentInterface(VXComponentInterface* service);
  void UnregisterComponentInterface(VXComponentInterface* service);
  // The service under the name, or null.
  VXComponentInterface* GetComponentInterface(const VXStr& name);
  template <class T>
  T* GetComponentInterface() {
    return static_cast<T*>(GetComponentInterface(T::InterfaceType()));
  }

  // Script objects scale per-frame tolerances by 60 / frame rate.
  float GetFrameRate() const { return mFrameRate; }
  void SetFrameRate(float rate) { mFrameRate = rate; }
  float GetTimeOffset() const { return mTimeOffset; }

 private:
  VXMap<VXStr, VXComponentInterface*> mComponentInterfaces;
  float mTimeOffset = 0.0f;
  float mFrameRate = kDefaultFrameRate;
  std::uint16_t mSeparator = 0;
};

class VXEngine;

// The text of a score: "0" for 0; with millions set, a whole number of
// millions prints as the count of millions, a blank and the localised word
// ("Million" for one, "Million_s" for more, asked in the section "Point2Str",
// in English unless the engine's localisation flag is set and the host
// enables localisation); the digits are grouped by threes with the host's
// separator. A null engine counts as one with the flag set. Needs the host
// instance; without one this is the fatal stop.
VXUcs2 Point2Str(VXEngine* engine, std::uint64_t score, bool millions);
// A signed score: a negative one as "-" and the text of its magnitude.
VXUcs2 SignedPoint2Str(VXEngine* engine, std::int64_t score, bool millions);
