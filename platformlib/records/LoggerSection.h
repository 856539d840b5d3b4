#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/records/CompositeProperties.h"
#include "platformlib/records/EnumProperty.h"
#include "platformlib/records/PairProperty.h"
#include "platformlib/records/ScalarProperties.h"
#include "platformlib/records/Section.h"

// Logging settings as a record: whether to keep a log file, the overall level
// and a detail level per channel ("name:Level" in config text). Nothing in the
// game reads them yet; the record keeps their stored forms.

namespace PlatformLib {

enum eLogLevel : std::int32_t {
  eLogLevelRelease = 0,
  eLogLevelTest = 1,
  eLogLevelDebug = 2,
};

enum eLogChanelLevel : std::int32_t {
  eLogChanelLevelOff = 0,
  eLogChanelLevelMinimal = 1,
  eLogChanelLevelMedium = 2,
  eLogChanelLevelFull = 3,
};

PL_ENUM_WRAPPER(EnumeLogLevel, eLogLevel, "eLogLevel")
PL_ENUM_WRAPPER(EnumeLogChanelLevel, eLogChanelLevel, "eLogChanelLevel")

using LogChannel = Pair<Jy::String, eLogChanelLevel>;
using LogChannelList = Jy::DynamicArray<LogChannel>;
using LogChannelProperty = PairProperty<StringProperty, EnumProperty<EnumeLogChanelLevel>>;

class LoggerSection : public SectionClass<LoggerSection> {
 public:
  // reset false leaves the flag and level at their defaults too, so a record
  // never holds undefined settings before a load.
  explicit LoggerSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);

  static void Describe(SectionDesc& desc);

  void SetUseLogFile(const bool& useLogFile) { mUseLogFile = useLogFile; }
  const bool* GetUseLogFile() const { return &mUseLogFile; }
  void SetLevel(const eLogLevel& level) { mLevel = level; }
  const eLogLevel* GetLevel() const { return &mLevel; }
  // Replaces the list by a copy of the given one.
  void SetChannels(const LogChannelList& channels) { mChannels = channels; }
  const LogChannelList* GetChannels() const { return &mChannels; }

  static bool m_LoggerSectionRegistered;

 private:
  bool mUseLogFile = true;
  eLogLevel mLevel = eLogLevelRelease;
  LogChannelList mChannels;
};

}  // namespace PlatformLib
