/*
 * Sets up sound samples and the objects that drive them. At load, each sample turns its file name
 * into a wave name, registers it with sfxManager and keeps the handle that every later play uses.
 * Before initialisation, the file's bare name becomes the sample's owner. Sample applies its
 * maxRepeat rule through Take before playing plainly or at a node's world position. VXSfxInstance
 * holds one running handle for scripts, and JukeBox asks the host PlayTable to change the music.
 */
#include "rvn/sound/SampleBase.h"

#include "jy/scene/Space.h"
#include "rvn/sound/SoundTypes.h"
#include "table/PlayTable.h"
#include "table/TableFactoryInterface.h"
#include "vornix/VXEngine.h"

void SampleBase::DescribeType(VXTypeBuilder<SampleBase>& type) {
  type.Name("SampleBase");
  type.Property<&SampleBase::LastPlayed>("LastPlayed", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&SampleBase::skipTest>("skipTest", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&SampleBase::sample>("sample", VX_PROVIDER(VXSamplePVP, ""), 0);
  type.Property<&SampleBase::vol>("vol", VX_PROVIDER(VXFloatPVP, 1.0f), 0);
  type.Slot<&SampleBase::OnPlayCheck>("playCheck");
  type.Slot<&SampleBase::OnPlay>("play");
  sPlayCheckResult = type.Signal<bool>("playCheckResult");
}

Jy::String SampleBase::WaveName(const Jy::PureString& text) {
  Jy::String name(text);
  // This looks for a "." anywhere in the text, so "hit" becomes "hit.xma", while "fx.v/hit" keeps
  // its name because the directory contains a dot.
  if (text.firstIndexOf(Jy::PureString(".")) < 0) name += Jy::PureString(".xma");
  return name;
}

Jy::PureString SampleBase::OwnerName(const Jy::PureString& text) {
  std::int32_t begin = 0;
  std::int32_t end = text.length;
  // For "sounds/fx/hit.wav", the last slash is at 9, so begin is 10; the last dot, at 13, gives
  // end 13 and the result "hit". The dot search stops at begin, so "a.b/c" yields "c", and empty
  // text yields empty.
  for (std::int32_t i = 0; i < text.length; ++i) {
    if (text[i] == '/' || text[i] == '\\') begin = i + 1;
  }
  for (std::int32_t i = text.length - 1; i >= begin; --i) {
    if (text[i] == '.') {
      end = i;
      break;
    }
  }
  return Jy::PureString(text.data + begin, end - begin);
}

void SampleBase::AddToLoadRepository() {
  const Jy::String name = WaveName(sample.view());
  // mSfx, the handle GetSfx passes to every play call, exists only after this load step.
  mSfx = sfxManager.addWave(name, 1, -1);
}

void SampleBase::PreInitialize() {
  const Jy::PureString owner = OwnerName(sample.view());
  GetEngine()->SetItemOwner(this, VXStr::Ref(owner), false);
}

float SampleBase::Clock() const { return GetEngine()->GetGameClock(); }

void SampleBase::OnPlayCheck() { Raise<bool>(sPlayCheckResult, CheckPlayability()); }

void Sample::DescribeType(VXTypeBuilder<Sample>& type) {
  type.Name("Sample");
  type.Property<&Sample::maxRepeat>("maxRepeat", VX_PROVIDER(VXFloatPVP, 0.0f), 0);
  type.Property<&Sample::efx>("efx", VX_PROVIDER(VXBoolPVP, true));
}

bool Sample::Take() {
  const float clock = Clock();
  // With maxRepeat 0.5 and LastPlayed 10.0, a play at clock 10.3 is refused, while one at 10.5
  // plays and sets LastPlayed to 10.5. After Reset, kLongAgo lets the first play through.
  if (clock - LastPlayed < maxRepeat) return false;
  LastPlayed = clock;
  return true;
}

SfxInstance Sample::Play() {
  if (!Take()) return SfxInstance();
  // efx picks the effect type over the physical-effect type, matching IsPhysicalSound.
  return sfxManager.play(GetSfx(), vol, efx ? SfxManager::typeEffects : SfxManager::typePhysicalEffects,
                         false);
}

SfxInstance Sample::PositionedPlay(Jy::Fp::Space* node) {
  if (!Take()) return SfxInstance();
  // worldMatrix brings a stale transform up to date first.
  const Jy::Point3_float position =
      node != nullptr ? node->worldMatrix().translation() : Jy::Point3_float{0.0f, 0.0f, 0.0f};
  return sfxManager.play(GetSfx(), vol, efx ? SfxManager::typeEffects : SfxManager::typePhysicalEffects,
                         false, position);
}

void VXSfxInstance::DescribeType(VXTypeBuilder<VXSfxInstance>& type) {
  type.Name("SfxInstance");
  type.Slot<&VXSfxInstance::OnSet>("set");
  type.Slot<&VXSfxInstance::OnStop>("stop");
  type.Signal<SfxInstance>("changed");
}

void VXSfxInstance::OnStop() {
  if (!mInstance.isEmpty()) mInstance->stop();
}

void JukeBox::DescribeType(VXTypeBuilder<JukeBox>& type) {
  type.Name("JukeBox");
  type.Property<&JukeBox::sample>("sample", VX_PROVIDER(VXObjectPVPSampleBase, nullptr));
  type.Slot<&JukeBox::OnPlay>("play");
  type.Slot<&JukeBox::OnRestore>("restore");
}

namespace {

PlayTable* HostOf(VXEngine* engine) {
  TableFactoryInterface* table = TableFactoryInterface::Of(engine);
  return table != nullptr ? table->host : nullptr;
}

}  // namespace

void JukeBox::OnPlay() {
  PlayTable* host = HostOf(GetEngine());
  // The host check comes first, so without a host a missing sample is not logged.
  if (host == nullptr) return;
  if (sample == nullptr) {
    JY_LOG(soundScriptLog, Jy::logError, "%n: play without a sample", GetName());
    return;
  }
  host->changeMusic(sample->GetSfx());
}

void JukeBox::OnRestore() {
  if (PlayTable* host = HostOf(GetEngine())) host->changeMusic(-1);
}
