/*
 * Fills the name tables of the two log enumerations and describes the Logger record's three
 * fields. Rows go in ascending value order, which is the order each field's value list gives.
 */
#include "platformlib/records/LoggerSection.h"

namespace PlatformLib {

EnumeLogLevel::EnumeLogLevelDescriptor::EnumeLogLevelDescriptor() {
  Add(eLogLevelRelease, "Release");
  Add(eLogLevelTest, "Test");
  Add(eLogLevelDebug, "Debug");
}

EnumeLogChanelLevel::EnumeLogChanelLevelDescriptor::EnumeLogChanelLevelDescriptor() {
  Add(eLogChanelLevelOff, "Off");
  Add(eLogChanelLevelMinimal, "Minimal");
  Add(eLogChanelLevelMedium, "Medium");
  Add(eLogChanelLevelFull, "Full");
}

LoggerSection::LoggerSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void LoggerSection::Describe(SectionDesc& desc) {
  desc.name = "Logger";
  desc.version = 1;
  // Each field is reached by its member offset and through its bound setter and getter; the
  // channel list gets no default here.
  desc.AddProperty<BoolProperty>("UseLogFile", PL_MEMBER_OFFSET(LoggerSection, mUseLogFile),
                                 &BoundSetter<LoggerSection, bool, &LoggerSection::SetUseLogFile>,
                                 &BoundGetter<LoggerSection, bool, &LoggerSection::GetUseLogFile>)
      .SetDefault(true);
  desc.AddProperty<EnumProperty<EnumeLogLevel>>(
          "Level", PL_MEMBER_OFFSET(LoggerSection, mLevel),
          &BoundSetter<LoggerSection, eLogLevel, &LoggerSection::SetLevel>,
          &BoundGetter<LoggerSection, eLogLevel, &LoggerSection::GetLevel>)
      .SetDefault(eLogLevelRelease);
  desc.AddProperty<ArrayProperty<LogChannelProperty>>(
      "Channels", PL_MEMBER_OFFSET(LoggerSection, mChannels),
      &BoundSetter<LoggerSection, LogChannelList, &LoggerSection::SetChannels>,
      &BoundGetter<LoggerSection, LogChannelList, &LoggerSection::GetChannels>);
}

// Initializing this static calls Register, so the class registers itself with no explicit call.
bool LoggerSection::m_LoggerSectionRegistered = LoggerSection::Register();

}  // namespace PlatformLib
