#include "rvn/dotmatrix/DMInterface.h"

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixMovie.h"
#include "rvn/dotmatrix/ScriptMessages.h"
#include "vornix/VXEngine.h"
#include "vornix/VXResource.h"

namespace {

template <class T>
std::int32_t IndexIn(const Jy::DynamicArray<T>& list, const T& item) {
  for (std::int32_t i = 0; i < list.count; ++i) {
    if (list[i] == item) return i;
  }
  return -1;
}

void Forget(VXMap<DotmatrixAnimation*, bool>& map, DotmatrixAnimation* anim) {
  const std::int32_t at = map.Find(anim);
  if (at >= 0) map.RemoveAt(at);
}

bool SameKey(const VXStr& a, const VXStr& b) { return VXCompareStr(a, b) == 0; }

}  // namespace

void DMInterface::DescribeType(VXTypeBuilder<DMInterface>& type) {
  using D = DMInterface;
  type.Name("DMInterface");
  static VXArrayPVPDotmatrixAnimation anims;
  type.Property<&D::Anims>("Anims", &anims);
  static VXMsgBaseArrayPVP messages;
  type.Property<&D::Messages>("Messages", &messages);
  static VXMapPVPAnimSoundsPlayed soundsPlayed;
  type.Property<&D::AnimSoundsPlayed>("AnimSoundsPlayed", &soundsPlayed);
  type.Property<&D::ClearIfNotVisibleFlag>("ClearIfNotVisible", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&D::usingEventQueue>("usingEventQueue", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&D::OnclearWithoutMessageQueue>("clearWithoutMessageQueue");
  type.Slot<&D::Onclear>("clear");
  sFinished = type.Signal<VXVoid>("finished");
}

void DMInterface::Initialize() {
  DMInterfaceBase::Initialize();
  mNesting = 0;
  std::int32_t priority = 0;
  if (Owner != nullptr) {
    priority = static_cast<std::int32_t>(Owner->priority + static_cast<std::int32_t>(priorityDelta));
  } else {
    if (priorityDelta == 0) priorityDelta = kDefaultPriority;
    priority = static_cast<std::int32_t>(priorityDelta);
  }
  SetPriority(priority);
}

void DMInterface::DMInit(DotMatrix*) {
  AnimsReset();
  Messages.removeAll();
  AnimSoundsPlayed.RemoveAll();
  Leave();
}

void DMInterface::PreLoad() {
  for (DotmatrixAnimation* anim : Anims) {
    if (anim != nullptr) anim->RemoveDMI(this);
  }
}

bool DMInterface::PostLoad() {
  DMInterfaceBase::PostLoad();
  for (DotmatrixAnimation* anim : Anims) {
    if (anim != nullptr) anim->AddDMI(this);
  }
  return GetEngine() != nullptr && GetEngine()->CheckUserFlag(VXStr::Ref("HotseatSaveMode"));
}

std::int32_t DMInterface::GetState() {
  if (mNesting > 0) return kStateClearing;
  return (Anims.count != 0 ? kStateAnims : 0) | (Messages.count != 0 ? kStateMessages : 0);
}

void DMInterface::DrawAnim(DotMatrix* layer, DotmatrixAnimation* anim) {
  DotMatrixMovie* movie = anim != nullptr ? anim->GetMovie() : nullptr;
  if (movie == nullptr || !movie->isPlaying() || layer == nullptr || layer->GetDevice() == nullptr) return;
  const DotMatrixImage* image = movie->imageOnShow();
  if (image == nullptr) return;
  layer->GetDevice()->drawImage(*image, 0, 0, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
}

bool DMInterface::Display(DotMatrix* layer) {
  for (DotmatrixAnimation* anim : Anims) {
    if (anim != nullptr && !anim->top) DrawAnim(layer, anim);
  }
  for (const VXPtr<MsgBase>& message : Messages) message->Display(layer);
  for (DotmatrixAnimation* anim : Anims) {
    if (anim != nullptr && anim->top) DrawAnim(layer, anim);
  }
  return stopProcess;
}

void DMInterface::ProcessDMI() {
  mEndedAnims.removeAll();
  for (DotmatrixAnimation* anim : Anims) {
    if (anim == nullptr) continue;
    if (!anim->IsPlaying()) {
      mEndedAnims.add(anim);
      continue;
    }
    const bool played = AnimSoundsPlayed.Find(anim) >= 0;
    if (anim->ProcessOnInterface(played)) AnimSoundsPlayed.Add(anim, true);
  }
  for (DotmatrixAnimation* anim : mEndedAnims) {
    AnimsRemove(anim);
    Forget(AnimSoundsPlayed, anim);
  }

  mEndedMessages.removeAll();
  for (const VXPtr<MsgBase>& message : Messages) {
    message->First = false;
    if (message->End()) mEndedMessages.add(message);
  }
  for (const VXPtr<MsgBase>& message : mEndedMessages) RemoveMsg(message);
  mEndedMessages.removeAll();

  if (Messages.count != 0 || Anims.count != 0) {
    On();
    return;
  }
  if (!Run) return;
  Leave();
  Raise(sFinished);
}

void DMInterface::AddMsg(const VXPtr<MsgBase>& message) {
  if (message.Get() == nullptr) return;
  message->First = true;
  for (std::int32_t i = 0; i < Messages.count;) {
    MsgBase* shown = Messages[i].Get();
    if (SameKey(shown->Key, message->Key) || (!shown->First && !message->ReplaceOnly)) {
      Messages.removeAt(i);
      continue;
    }
    ++i;
  }
  Messages.add(message);
}

void DMInterface::RemoveMsg(const VXPtr<MsgBase>& message) {
  for (std::int32_t i = Messages.count - 1; i >= 0; --i) {
    if (Messages[i].Get() == message.Get()) Messages.removeAt(i);
  }
}

void DMInterface::RegisterAnimation(DotmatrixAnimation* anim) {
  if (anim == nullptr) return;
  AnimsAdd(anim);
  DotMatrix* layer = GetDotMatrix();
  const bool subtitles = layer != nullptr && layer->GetTable() != nullptr && layer->GetTable()->GetSubtitles();
  if (anim->subtitle != nullptr && subtitles) AddMsg(anim->subtitle->GetMsg(anim, nullptr, VXUcs2()));
  Forget(AnimSoundsPlayed, anim);
}

void DMInterface::Play(DotmatrixAnimation* anim) {
  if (anim == nullptr) return;
  RegisterAnimation(anim);
  anim->PlayFrom(0);
}

void DMInterface::AnimsReset() {
  for (DotmatrixAnimation* anim : Anims) {
    if (anim != nullptr) anim->RemoveDMI(this);
  }
  Anims.removeAll();
}

void DMInterface::AnimsAdd(DotmatrixAnimation* anim) {
  if (anim == nullptr) return;
  if (IndexIn(Anims, anim) < 0) Anims.add(anim);
  anim->AddDMI(this);
}

void DMInterface::AnimsRemove(DotmatrixAnimation* anim) {
  if (anim == nullptr) return;
  const std::int32_t at = IndexIn(Anims, anim);
  if (at >= 0) Anims.removeAt(at);
  anim->RemoveDMI(this);
}

void DMInterface::Clear() {
  ++mNesting;
  Messages.removeAll();
  AnimSoundsPlayed.RemoveAll();
  AnimsReset();
  Leave();
  --mNesting;
}

void DMInterface::OnclearWithoutMessageQueue() {
  const bool queued = usingEventQueue;
  usingEventQueue = false;
  Clear();
  usingEventQueue = queued;
}

void DMInterface::Leave() {
  if (!Run) return;
  Run = false;
  if (GetDotMatrix() != nullptr) GetDotMatrix()->Remove(this);
}
