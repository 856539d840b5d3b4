/*
 * Provides two script front ends that play a SampleBase. SampleInterface stops any kept sound
 * before each play and keeps the new handle when forceInstance is set or when looping, so stop and
 * the ended-sound restart can reach it. GrouppedSampleInterface instead records one request per
 * sound group in an array owned by its engine inside a process-wide map. That array is created at
 * Initialize, filled by play, scrubbed of destroyed objects by the destructor, and played and
 * emptied by HandleGroups, while CleanupGlobalMemory drops every engine's array.
 */
#include "rvn/sound/SampleInterface.h"

#include "rvn/sound/SoundTypes.h"

void SampleInterface::DescribeType(VXTypeBuilder<SampleInterface>& type) {
  type.Name("SampleInterface");
  type.Property<&SampleInterface::sample>("sample", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&SampleInterface::forceInstance>("forceInstance", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Slot<&SampleInterface::OnPlay>("play");
  type.Slot<&SampleInterface::OnStop>("stop");
  type.Slot<&SampleInterface::OnPlayLooped>("playLooped");
  type.Slot<&SampleInterface::OnPlayCheck>("playCheck");
  sPlayCheckResult = type.Signal<bool>("playCheckResult");
}

void SampleInterface::Reset() {
  OnStop();
  ResetProcess();
}

void SampleInterface::Process(float) {
  if (!mInstance.isEmpty() && !mInstance->voice.isPlaying()) OnPlayLooped();
}

void SampleInterface::OnStop() {
  if (!mInstance.isEmpty()) {
    mInstance->stop();
    mInstance.release();
  }
  // Processing is turned off on every stop, even when nothing was kept.
  DisableProcess();
}

void SampleInterface::OnPlay() {
  // Any kept sound is stopped before the new play. Without forceInstance, the new handle is
  // dropped on return, so a later stop cannot reach it.
  OnStop();
  if (sample == nullptr) return;
  SfxInstance played = sample->Play();
  if (forceInstance) mInstance = static_cast<SfxInstance&&>(played);
}

void SampleInterface::OnPlayLooped() {
  OnStop();
  // The handle is always kept here, but OnStop has just turned processing off. The ended-sound
  // restart in Process therefore runs only after something enables processing again.
  if (sample != nullptr) mInstance = sample->Play();
}

void SampleInterface::OnPlayCheck() {
  Raise<bool>(sPlayCheckResult, sample != nullptr && sample->CheckPlayability());
}

void GrouppedSampleInterface::DescribeType(VXTypeBuilder<GrouppedSampleInterface>& type) {
  type.Name("GrouppedSampleInterface");
  type.Property<&GrouppedSampleInterface::sample>("sample", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&GrouppedSampleInterface::soundGroup>("soundGroup", VX_PROVIDER(VXInt64PVP, INT64_MIN), 0);
  type.Property<&GrouppedSampleInterface::priority>("priority", VX_PROVIDER(VXInt64PVP, INT64_MIN), 0);
  type.Slot<&GrouppedSampleInterface::OnPlay>("play");
  type.Slot<&GrouppedSampleInterface::OnPlayCheck>("playCheck");
  sNotPlay = type.Signal<VXVoid>("notPlay");
  sPlayCheckResult = type.Signal<bool>("playCheckResult");
}

VXMap<VXEngine*, GrouppedSampleInterface::Requests>& GrouppedSampleInterface::Groups() {
  // A single function-local map serves every engine in the process, keyed by engine pointer; each
  // engine's array is added by Initialize.
  static VXMap<VXEngine*, Requests> groups;
  return groups;
}

GrouppedSampleInterface::Requests* GrouppedSampleInterface::GetRequests(VXEngine* engine) {
  const std::int32_t index = Groups().Find(engine);
  return index < 0 ? nullptr : &Groups().At(index).value;
}

void GrouppedSampleInterface::CleanupGlobalMemory() {
  VXMap<VXEngine*, Requests>& groups = Groups();
  // After this, GetRequests returns null for every engine until an Initialize adds that engine's
  // array again.
  for (std::int32_t i = 0; i < groups.Count(); ++i) groups.At(i).value.destroy();
  groups.RemoveAll();
}

GrouppedSampleInterface::~GrouppedSampleInterface() {
  Requests* requests = GetRequests(GetEngine());
  if (requests == nullptr) return;
  for (GrouppedSampleInterface*& entry : *requests) {
    // Every slot naming this object is cleared, then trailing nulls are trimmed, so [A, null,
    // this] becomes [A].
    if (entry == this) entry = nullptr;
  }
  // Once the table's objects are gone its array is empty again.
  while (requests->count > 0 && (*requests)[requests->count - 1] == nullptr)
    requests->removeAt(requests->count - 1);
}

void GrouppedSampleInterface::Initialize() {
  if (GetRequests(GetEngine()) == nullptr) Groups().Add(GetEngine(), Requests());
}

void GrouppedSampleInterface::OnPlay() {
  // Playability is checked when the request is made, not when HandleGroups plays it.
  if (sample == nullptr || !sample->CheckPlayability()) {
    Raise(sNotPlay);
    return;
  }
  if (soundGroup < 0 || soundGroup > kMaxGroup) {
    // The warning is logged once per object, and every later out-of-range play is ignored
    // silently.
    if (!mWarnedGroup) {
      mWarnedGroup = true;
      JY_LOG(soundScriptLog, Jy::logWarning, "%n: sound group %n is outside 0..1023; its plays are ignored",
             GetName(), soundGroup);
    }
    return;
  }
  Requests* requests = GetRequests(GetEngine());
  if (requests == nullptr) return;  // not initialised: no frame resolves it
  // A request for group 3 on an empty array grows it to four entries, with the first three null.
  const auto group = static_cast<std::int32_t>(soundGroup);
  while (requests->count <= group) requests->add(nullptr);
  GrouppedSampleInterface*& entry = (*requests)[group];
  // The strict comparison keeps the earliest of equal priorities: requests with 5, 5, then 7 leave
  // the third in place. A set priority beats the unset INT64_MIN.
  if (entry == nullptr || entry->priority < priority) entry = this;
}

void GrouppedSampleInterface::OnPlayCheck() {
  Raise<bool>(sPlayCheckResult, sample != nullptr && sample->CheckPlayability());
}

void GrouppedSampleInterface::HandleGroups(VXEngine* engine) {
  Requests* requests = GetRequests(engine);
  if (requests == nullptr) return;
  for (GrouppedSampleInterface* winner : *requests) {
    // Indices run upward, so lower groups play first, and Play may still refuse under the sample's
    // own rule.
    if (winner != nullptr && winner->sample != nullptr) winner->sample->Play();
  }
  // Because the array is emptied on every call, a request lasts for one resolution only.
  requests->removeAll();
}
