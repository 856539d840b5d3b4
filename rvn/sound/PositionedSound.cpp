/*
 * Runs the table's single positioned-sound slot and the sounds that compete for it. A VoiceOver or
 * DirectPositionedSound Play first passes TryPlay, which requires the repeat interval from the
 * class's maxRepeat to have passed. If the slot is free, LastPlayed moves on, the sound is started
 * through sfxManager, and StartPlay takes the slot and raises startPlaying. If only the slot is
 * busy, the request joins the table's FIFO queue with its clock. CheckStack frees the slot when
 * the held voice has ended, raises stopPlaying and starts queued requests in order until one holds
 * the slot. PositionedPlay resolves a model node in the geometry pass and hands it to its sample's
 * PositionedPlay.
 */
#include "rvn/sound/PositionedSound.h"

#include "rvn/lights/LampProviders.h"
#include "rvn/sound/SoundTypes.h"
#include "table/TableFactoryInterface.h"
#include "vornix/VXEngine.h"

// This is a dynamic_cast, so an engine whose class does not derive from PositionedSoundTable gives
// null, and every caller below then does nothing.
PositionedSoundTable* PositionedSoundTable::Of(VXEngine* engine) {
  return dynamic_cast<PositionedSoundTable*>(engine);
}

bool PositionedSoundTable::GetNextDPS(DPSEntry& entry) {
  // Requests leave from the front, so they start in the order they were queued; removeAt(0) shifts
  // the rest up.
  if (mQueue.count == 0) return false;
  entry = mQueue[0];
  mQueue.removeAt(0);
  return true;
}

bool PositionedSoundTable::QueueDPS(DirectPositionedSoundBase* sound, float clock) {
  // With kQueueLength at 5, a sixth waiting request is refused and never plays.
  if (mQueue.count >= kQueueLength) return false;
  mQueue.add(DPSEntry{sound, clock});
  return true;
}

void DirectPositionedSoundBase::DescribeType(VXTypeBuilder<DirectPositionedSoundBase>& type) {
  type.Name("DirectPositionedSoundBase");
  // Playing is saved only from kPlayingSaveVersion on, and maxTimeOut defaults to 2 seconds. The
  // signal ids stored below are the ones every Raise in this file uses.
  type.Property<&DirectPositionedSoundBase::Playing>("Playing", VX_PROVIDER(VXBoolPVP, false),
                                                     VXPropertyDesc::kSaved, kPlayingSaveVersion);
  type.Property<&DirectPositionedSoundBase::maxTimeOut>("maxTimeOut", VX_PROVIDER(VXFloatPVP, 2.0f));
  sStartPlaying = type.Signal<VXVoid>("startPlaying");
  sStopPlaying = type.Signal<VXVoid>("stopPlaying");
}

void DirectPositionedSoundBase::Initialize() {
  // This reads the maxRepeat property that the concrete class declares (120 for VoiceOver, 0 for
  // DirectPositionedSound), so the repeat rule follows the subclass's value.
  mRepeat = GetProperty<float>(VXStr::Ref("maxRepeat"), VXStr::Ref("float"));
}

void DirectPositionedSoundBase::PostPostLoad() {
  if (!Playing) return;
  // stopPlaying is raised while Playing still reads true; the flag is cleared only after the
  // signal.
  Raise(sStopPlaying);
  Playing = false;
}

bool DirectPositionedSoundBase::CanPlay() {
  PositionedSoundTable* table = PositionedSoundTable::Of(GetEngine());
  if (table == nullptr) return false;
  // From kSlotVersion on, the slot is free only after CheckStack has cleared the current sound.
  // Older engines only look at the held voice, so a sound may start between its voice ending and
  // CheckStack clearing the slot.
  if (GetEngine()->GetEngineVersion() >= kSlotVersion) return table->GetCurrentDPS() == nullptr;
  const SfxInstance& held = table->GetDPSInstance();
  return held.isEmpty() || !held->voice.isPlaying();
}

bool DirectPositionedSoundBase::CheckPlayability() {
  // This applies the same tests as TryPlay without side effects. With mRepeat 120, LastPlayed 100
  // and clock 150, the gap of 50 is below 120, so it refuses.
  if (Clock() - LastPlayed < mRepeat) return false;
  return CanPlay();
}

bool DirectPositionedSoundBase::TryPlay() {
  const float clock = Clock();
  // A repeat refusal is final: only a busy slot leads to the queueing below.
  if (clock - LastPlayed < mRepeat) return false;
  if (CanPlay()) {
    LastPlayed = clock;
    return true;
  }
  PositionedSoundTable* table = PositionedSoundTable::Of(GetEngine());
  if (table != nullptr) table->QueueDPS(this, clock);  // a full queue drops it
  return false;
}

void DirectPositionedSoundBase::StartPlay(const SfxInstance& instance) {
  PositionedSoundTable* table = PositionedSoundTable::Of(GetEngine());
  // The slot is taken with whatever handle play returned, and CheckStack frees it once that handle
  // is empty or its voice has stopped. startPlaying is raised before Playing turns true.
  if (table != nullptr) table->SetCurrentDPS(this, instance);
  Raise(sStartPlaying);
  Playing = true;
}

void DirectPositionedSoundBase::CheckStack(VXEngine* engine) {
  PositionedSoundTable* table = PositionedSoundTable::Of(engine);
  if (table == nullptr) return;
  const SfxInstance& held = table->GetDPSInstance();
  // A voice that is still running keeps the slot and the whole queue waiting.
  if (!held.isEmpty() && held->voice.isPlaying()) return;
  if (DirectPositionedSoundBase* ended = table->GetCurrentDPS()) {
    table->ClearCurrentDPS();
    // Here Playing is cleared before stopPlaying is raised, the reverse of PostPostLoad.
    ended->Playing = false;
    ended->Raise(sStopPlaying);
  }
  DPSEntry next;
  // The loop runs until a request takes the slot (StartPlay sets the current sound) or the queue
  // is empty. A request queued at 10.0 with maxTimeOut 2.0 plays only while the clock is below
  // 12.0. Older requests, and those whose repeat interval has not passed, are dropped.
  while (table->GetCurrentDPS() == nullptr && table->GetNextDPS(next)) {
    if (engine->GetGameClock() < next.queued + next.sound->maxTimeOut) next.sound->Play();
  }
}

void VoiceOver::DescribeType(VXTypeBuilder<VoiceOver>& type) {
  type.Name("VoiceOver");
  type.Property<&VoiceOver::maxRepeat>("maxRepeat", VX_PROVIDER(VXFloatPVP, 120.0f), 0);
}

SfxInstance VoiceOver::Play() {
  if (!TryPlay()) return SfxInstance();
  // The sound plays at the sample's vol as an effect, and StartPlay follows once TryPlay has let
  // it through.
  SfxInstance instance = sfxManager.play(GetSfx(), vol, SfxManager::typeEffects, false);
  StartPlay(instance);
  return instance;
}

void DirectPositionedSound::DescribeType(VXTypeBuilder<DirectPositionedSound>& type) {
  type.Name("DirectPositionedSound");
  type.Property<&DirectPositionedSound::maxRepeat>("maxRepeat", VX_PROVIDER(VXFloatPVP, 0.0f), 0);
  type.Property<&DirectPositionedSound::volume_Chanel_FrontLeft>("volume_Chanel_FrontLeft",
                                                                 VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&DirectPositionedSound::volume_Chanel_FrontRight>("volume_Chanel_FrontRight",
                                                                  VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&DirectPositionedSound::volume_Chanel_FrontCenter>("volume_Chanel_FrontCenter",
                                                                   VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&DirectPositionedSound::volume_Chanel_LowFreqEmiter>("volume_Chanel_LowFreqEmiter",
                                                                     VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&DirectPositionedSound::volume_Chanel_RearLeft>("volume_Chanel_RearLeft",
                                                                VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&DirectPositionedSound::volume_Chanel_RearRight>("volume_Chanel_RearRight",
                                                                 VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&DirectPositionedSound::volume_Chanel_XtraLeft>("volume_Chanel_XtraLeft",
                                                                VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&DirectPositionedSound::volume_Chanel_XtraRight>("volume_Chanel_XtraRight",
                                                                 VX_PROVIDER(VXFloatPVP, 0.0f));
}

SfxInstance DirectPositionedSound::Play() {
  if (!TryPlay()) return SfxInstance();
  // The gains go in the order front left, front right, front centre, low-frequency, rear left,
  // rear right, extra left, extra right. The overall volume is fixed at 1.0, so vol is not used
  // here.
  const float gains[8] = {volume_Chanel_FrontLeft,     volume_Chanel_FrontRight, volume_Chanel_FrontCenter,
                          volume_Chanel_LowFreqEmiter, volume_Chanel_RearLeft,   volume_Chanel_RearRight,
                          volume_Chanel_XtraLeft,      volume_Chanel_XtraRight};
  SfxInstance instance = sfxManager.play(GetSfx(), 1.0f, SfxManager::typeEffects, false, gains);
  StartPlay(instance);
  return instance;
}

void PositionedPlay::DescribeType(VXTypeBuilder<PositionedPlay>& type) {
  type.Name("PositionedPlay");
  type.Property<&PositionedPlay::sample>("sample", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&PositionedPlay::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
  type.Slot<&PositionedPlay::OnPlay>("play");
}

void PositionedPlay::InitializeGeometry() {
  const TableFactoryInterface* table = TableFactoryInterface::Of(GetEngine());
  // A missing node stops the program for its own tables and refuses a
  // downloaded one.
  mNode = table != nullptr ? table->GetSpaceByName(geometry.view()) : nullptr;
}

void PositionedPlay::OnPlay() {
  if (sample == nullptr) {
    JY_LOG(soundScriptLog, Jy::logError, "%n: play without a sample", GetName());
    return;
  }
  // mNode may be null, in which case Sample::PositionedPlay plays at the origin. A SampleBase kind
  // without its own PositionedPlay returns an empty handle.
  sample->PositionedPlay(mNode);
}
