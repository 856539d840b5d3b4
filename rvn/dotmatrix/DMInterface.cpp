/*
 * Implements the queued display interface: it holds animations and runtime messages, paints them,
 * retires those that end in ProcessDMI, and routes raised events by showing, forwarding or queuing
 * them. Pending end reports live in AnimEnd and MsgEnd, keyed by animation or message, and go out
 * when the item ends, is replaced or is cleared. mNesting counts running clear and forward chains;
 * while it is positive or the queue holds events, new events are forwarded or queued instead of
 * shown, and the queue is replayed afterwards. On enters the display list and Leave exits it.
 */
#include "rvn/dotmatrix/DMInterface.h"

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixMovie.h"
#include "jy/core/Log.h"
#include "rvn/dotmatrix/ScriptMessages.h"
#include "rvn/lights/LightControllers.h"
#include "rvn/sound/SampleBase.h"
#include "vornix/VXEngine.h"
#include "vornix/VXResource.h"

extern Jy::Log log_dotmatrix;

namespace {

// Linear search for the first equal entry; -1 when absent.
template <class T>
std::int32_t IndexIn(const Jy::DynamicArray<T>& list, const T& item) {
  for (std::int32_t i = 0; i < list.count; ++i) {
    if (list[i] == item) return i;
  }
  return -1;
}

// Removes the key when present; no effect otherwise.
void Forget(VXMap<DotmatrixAnimation*, bool>& map, DotmatrixAnimation* anim) {
  const std::int32_t at = map.Find(anim);
  if (at >= 0) map.RemoveAt(at);
}

// Removes and returns the entry stored under key, or a default entry when absent; callers test its
// event against null before reporting.
template <class M, class K>
DMIEventEntry Take(M& map, const K& key) {
  const std::int32_t at = map.Find(key);
  if (at < 0) return DMIEventEntry();
  DMIEventEntry entry = map.At(at).value;
  map.RemoveAt(at);
  return entry;
}

// Keys match when VXCompareStr reports them equal (0).
bool SameKey(const VXStr& a, const VXStr& b) { return VXCompareStr(a, b) == 0; }

}  // namespace

void DMInterface::DescribeType(VXTypeBuilder<DMInterface>& type) {
  using D = DMInterface;
  type.Name("DMInterface");
  // Providers are function statics because the builder keeps their addresses past this call.
  static VXArrayPVPEvent cleared;
  type.Property<&D::Cleared>("Cleared", &cleared);
  static VXArrayPVPDotmatrixAnimation anims;
  type.Property<&D::Anims>("Anims", &anims);
  static VXMsgBaseArrayPVP messages;
  type.Property<&D::Messages>("Messages", &messages);
  static VXMapPVPDotmatrixAnimationBool soundsPlayed;
  type.Property<&D::AnimSoundsPlayed>("AnimSoundsPlayed", &soundsPlayed);
  static VXMapPVPAnimEnd animEnd;
  type.Property<&D::AnimEnd>("AnimEnd", &animEnd);
  static VXMapPVPMsgEnd msgEnd;
  type.Property<&D::MsgEnd>("MsgEnd", &msgEnd);
  type.Property<&D::ClearIfNotVisibleFlag>("ClearIfNotVisible", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&D::usingEventQueue>("usingEventQueue", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&D::OnclearWithoutMessageQueue>("clearWithoutMessageQueue");
  type.Slot<&D::Onclear>("clear");
  // Stored so ProcessDMI can raise "finished" by index.
  sFinished = type.Signal<VXVoid>("finished");
}

void DMInterface::Initialize() {
  DMInterfaceBase::Initialize();
  // A freshly initialized interface runs no clear or forward chain.
  mNesting = 0;
  Cleared.removeAll();
  std::int32_t priority = 0;
  // With an owner the priority is relative, e.g. owner priority 10 and priorityDelta 5 give 15;
  // the sum is cut to 32 bits.
  if (Owner != nullptr) {
    priority = static_cast<std::int32_t>(Owner->priority + static_cast<std::int32_t>(priorityDelta));
  } else {
    // Without owner, a delta of 0 is replaced by the stored default 25, which then is the priority
    // itself.
    if (priorityDelta == 0) priorityDelta = kDefaultPriority;
    priority = static_cast<std::int32_t>(priorityDelta);
  }
  SetPriority(priority);
}

void DMInterface::DMInit(DotMatrix*) {
  Cleared.removeAll();
  // Detaches from every animation before emptying the list, so no animation keeps a link to this
  // interface.
  AnimsReset();
  Messages.removeAll();
  AnimSoundsPlayed.RemoveAll();
  AnimEnd.RemoveAll();
  MsgEnd.RemoveAll();
  Leave();
}

void DMInterface::PreLoad() {
  // Detaches from the animations in the list about to be replaced by the load; PostLoad
  // re-attaches to the restored ones.
  for (DotmatrixAnimation* anim : Anims) {
    if (anim != nullptr) anim->RemoveDMI(this);
  }
}

bool DMInterface::PostLoad() {
  DMInterfaceBase::PostLoad();
  for (DotmatrixAnimation* anim : Anims) {
    if (anim != nullptr) anim->AddDMI(this);
  }
  // True only with an engine whose HotseatSaveMode flag is set.
  return GetEngine() != nullptr && GetEngine()->CheckUserFlag(VXStr::Ref("HotseatSaveMode"));
}

std::int32_t DMInterface::GetState() {
  // Clearing (4) hides the content bits; otherwise animations give 1 and messages 2, so both give
  // 3 and an empty interface 0.
  if (mNesting > 0) return kStateClearing;
  return (Anims.count != 0 ? kStateAnims : 0) | (Messages.count != 0 ? kStateMessages : 0);
}

void DMInterface::DrawAnim(DotMatrix* layer, DotmatrixAnimation* anim) {
  DotMatrixMovie* movie = anim != nullptr ? anim->GetMovie() : nullptr;
  // Paints nothing unless the movie is playing and the layer has a device.
  if (movie == nullptr || !movie->isPlaying() || layer == nullptr || layer->GetDevice() == nullptr) return;
  const DotMatrixImage* image = movie->imageOnShow();
  if (image == nullptr) return;
  // The shown frame covers the whole device from the origin.
  layer->GetDevice()->drawImage(*image, 0, 0, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
}

bool DMInterface::Display(DotMatrix* layer) {
  for (DotmatrixAnimation* anim : Anims) {
    if (anim != nullptr && !anim->top) DrawAnim(layer, anim);
  }
  for (const VXPtr<MsgBase>& message : Messages) {
    if (message) message->Display(layer);
  }
  for (DotmatrixAnimation* anim : Anims) {
    if (anim != nullptr && anim->top) DrawAnim(layer, anim);
  }
  // The layer stops painting lower interfaces when this is true and takes this interface as the
  // visible one.
  return stopProcess;
}

void DMInterface::ProcessDMI() {
  // Ended animations are collected first and removed afterwards, so Anims is not changed while
  // being walked.
  mEndedAnims.removeAll();
  for (DotmatrixAnimation* anim : Anims) {
    if (anim == nullptr) continue;
    if (!anim->IsPlaying()) {
      mEndedAnims.add(anim);
      continue;
    }
    // ProcessOnInterface learns whether the sound already played; once it returns true, later
    // steps pass true.
    const bool played = AnimSoundsPlayed.Find(anim) >= 0;
    if (anim->ProcessOnInterface(played)) AnimSoundsPlayed.Add(anim, true);
  }
  for (DotmatrixAnimation* anim : mEndedAnims) {
    AnimsRemove(anim);
    // The end entry is taken out before reporting, so a report cannot see or repeat it.
    const DMIEventEntry entry = Take(AnimEnd, anim);
    Forget(AnimSoundsPlayed, anim);
    if (entry.event != nullptr) ProcessAnimEnd(entry, true);
  }

  mEndedMessages.removeAll();
  for (const VXPtr<MsgBase>& message : Messages) {
    // A saved state may hold an empty slot: it ends at once.
    if (message) message->First = false;
    if (!message || message->End()) mEndedMessages.add(message);
  }
  for (std::int32_t i = 0; i < mEndedMessages.count; ++i) {
    // Held by value so the message survives its removal from Messages during the report.
    const VXPtr<MsgBase> message = mEndedMessages[i];
    // RemoveMsg runs first, so the last ended message finds Messages empty and also reports
    // sLastMessageEnd.
    ProcessMsgEnd(RemoveMsg(message), true, true);
  }
  mEndedMessages.removeAll();

  if (Messages.count != 0 || Anims.count != 0) {
    // Still holding content keeps the interface in the display list.
    On();
    return;
  }
  // An interface already out of the list fires "finished" no second time.
  if (!Run) return;
  Leave();
  Raise(sFinished);
}

void DMInterface::AddMsg(const VXPtr<MsgBase>& message) {
  if (message.Get() == nullptr) return;
  // Marks the message as added in this step, so AddMsg calls later in the same step do not replace
  // it.
  message->First = true;
  for (std::int32_t i = 0; i < Messages.count;) {
    MsgBase* shown = Messages[i].Get();
    if (shown == nullptr) {
      ++i;
      continue;
    }
    // A message with the same key goes silently: its pending end entry is dropped unreported.
    if (SameKey(shown->Key, message->Key)) {
      const VXPtr<MsgBase> held = Messages[i];
      Messages.removeAt(i);
      Take(MsgEnd, held);
      continue;
    }
    if (!shown->First && !message->ReplaceOnly) {
      const VXPtr<MsgBase> held = Messages[i];
      // An older message is ended as not natural, so an event reporting only natural ends gets
      // sMsgCleared instead.
      ProcessMsgEnd(RemoveMsg(held), true, false);
      // The report may have changed the list: walk it again from the start.
      i = 0;
      continue;
    }
    ++i;
  }
  Messages.add(message);
}

DMIEventEntry DMInterface::RemoveMsg(const VXPtr<MsgBase>& message) {
  // Walks backwards so removeAt does not skip the entry after a removed one; every occurrence
  // goes.
  for (std::int32_t i = Messages.count - 1; i >= 0; --i) {
    if (Messages[i].Get() == message.Get()) Messages.removeAt(i);
  }
  return Take(MsgEnd, message);
}

void DMInterface::RegisterAnimation(DotmatrixAnimation* anim) {
  if (anim == nullptr) return;
  AnimsAdd(anim);
  DotMatrix* layer = GetDotMatrix();
  // Subtitles need a table that has them switched on and an animation that carries one.
  const bool subtitles =
      layer != nullptr && layer->GetTable() != nullptr && layer->GetTable()->GetSubtitles();
  if (anim->subtitle != nullptr && subtitles) AddMsg(anim->subtitle->GetMsg(anim, nullptr, VXUcs2()));
  // Dropping the played flag lets the animation's sound play again.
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
  // The list keeps one entry per animation even if it is added twice.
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
  // While nesting is positive, events raised by the reports below are forwarded or queued, not
  // shown.
  ++mNesting;
  // A pending queue keeps the last cleared entry of the chain that queued it.
  if (mEventQueue.count == 0) mLastCleared = DMIEventEntry();
  // Taken out whole first: the reports may add new ends, which stay.
  DMIAnimEndMap anims = AnimEnd;
  AnimEnd.RemoveAll();
  // Sorted so the reports go out in the map's order rather than insertion order.
  anims.Sort();
  for (std::int32_t i = 0; i < anims.Count(); ++i) ProcessAnimEnd(anims.At(i).value, false);
  DMIMsgEndMap messages = MsgEnd;
  MsgEnd.RemoveAll();
  messages.Sort();
  for (std::int32_t i = 0; i < messages.Count(); ++i) {
    // reportLast is false here; the chain's last message end is reported once, by EndChain.
    ProcessMsgEnd(messages.At(i).value, false, false);
    // Ends as the last message in sorted order, which EndChain reports as the chain's last message
    // end.
    mLastCleared = messages.At(i).value;
  }
  Messages.removeAll();
  AnimSoundsPlayed.RemoveAll();
  AnimsReset();
  Leave();
  // Copied because reports raised during EndChain may overwrite mLastCleared.
  const DMIEventEntry last = mLastCleared;
  // Only the outermost chain replays the queue.
  if (EndChain(last)) ProcessEventQueue();
}

bool DMInterface::EndChain(const DMIEventEntry& last) {
  // Inner chains only decrement; the outermost, reaching 0, empties Cleared and reports.
  if (--mNesting != 0) return false;
  Cleared.removeAll();
  // Skipped for events that report only natural ends.
  if (last.event != nullptr && !last.event->endReport_Only_NaturalDeath) {
    last.event->Report(Event::sLastMessageEnd, this, last.data);
  }
  return true;
}

// --- events ------------------------------------------------------------------

void DMInterface::CallEvent(const VXStr& name, const VXUcs2& data) {
  DotMatrix* layer = GetDotMatrix();
  Event* event = layer != nullptr ? layer->GetEvent(name) : nullptr;
  if (event == nullptr) return;
  // An event with a target is handled there instead of here.
  DMInterfaceBase* handler = event->target != nullptr ? event->target : this;
  handler->ProcessEvent(event, data);
}

void DMInterface::TopEvent(const VXStr& name, const VXUcs2& data) {
  // Starts from a cleared interface only when nothing is running or queued; otherwise the event
  // joins the running chain.
  if (mNesting == 0 && mEventQueue.count == 0) Clear();
  CallEvent(name, data);
}

void DMInterface::ProcessEvent(Event* event, const VXUcs2& data) {
  if (event == nullptr) return;
  // Busy: queued when usingEventQueue is on, otherwise passed over at once.
  if (mNesting > 0 || mEventQueue.count > 0) {
    if (usingEventQueue) {
      mEventQueue.add(DMIEventEntry(event, data));
    } else {
      ForwardEvent(event, data);
    }
    return;
  }
  DotMatrix* layer = GetDotMatrix();
  DMInterfaceBase* visible = layer != nullptr ? layer->GetVisible() : nullptr;
  // Equal priority also blocks: an OnlyShowIfAvailable event is forwarded when another visible
  // DMInterface with priority at least ours still holds animations or messages.
  if (event->OnlyShowIfAvailable && visible != nullptr && visible != this && visible->Priority >= Priority) {
    // Only a queued interface holds content.
    DMInterface* other = VXTarget::IsInstanceOf(visible->GetDesc(), VXStr::Ref("DMInterface"))
                             ? static_cast<DMInterface*>(visible)
                             : nullptr;
    if (other != nullptr && (other->Anims.count != 0 || other->Messages.count != 0)) {
      ForwardEvent(event, data);
      return;
    }
  }
  ShowEvent(event, data);
}

void DMInterface::ShowEvent(Event* event, const VXUcs2& raised) {
  // Showing an event starts a new chain, so earlier forwarded events may be forwarded again.
  Cleared.removeAll();
  On();
  VXUcs2 data = raised;
  // Only a positive score is added here; ForwardEvent adds any nonzero score.
  if (event->score > 0) {
    data = event->ScoreData(raised);
    DotMatrixTable* table = GetDotMatrix() != nullptr ? GetDotMatrix()->GetTable() : nullptr;
    if (table != nullptr) table->AddScore(event->score, event->ScoreNode(), true);
  }
  if (event->lamp != nullptr) event->lamp->Onactivate();
  if (event->sound != nullptr) event->sound->Play();
  if (event->animation != nullptr) {
    // An end entry is kept only when something listens for the animation end; an earlier entry for
    // the same animation is dropped unreported.
    if (event->IsConnected(Event::sAnimEnd)) {
      Take(AnimEnd, event->animation);
      AnimEnd.Add(event->animation, DMIEventEntry(event, data));
    }
    Play(event->animation);
  }
  if (event->msg != nullptr) {
    const VXPtr<MsgBase> message = event->msg->GetMsg(event->animation, event->messageClip, data);
    if (!message) {
      // Logged once per interface, however often a message yields nothing.
      if (!mLoggedNoMessage) {
        JY_LOG(log_dotmatrix, Jy::logWarning, "%n: the message of %n made no text; nothing shown", GetName(),
               event->GetName());
        mLoggedNoMessage = true;
      }
    } else {
      if (event->IsConnected(Event::sMsgEnd) || event->IsConnected(Event::sLastMessageEnd)) {
        // An earlier entry for the same message object is reported as ended by clearing before it
        // is replaced.
        const DMIEventEntry old = Take(MsgEnd, message);
        if (old.event != nullptr) ProcessMsgEnd(old, false, false);
        MsgEnd.Add(message, DMIEventEntry(event, data));
      }
      AddMsg(message);
    }
  }
  // sEmitted goes out after the content is in place.
  event->Report(Event::sEmitted, this, data);
}

bool DMInterface::ForwardEvent(Event* event, const VXUcs2& raised) {
  if (event == nullptr) return false;
  if (event->disableForward) {
    event->Raise(Event::sEventSkipped);
    return false;
  }
  // An empty Cleared means a new forward chain: stale queued events and the last cleared entry are
  // dropped.
  if (Cleared.count == 0) {
    mEventQueue.removeAll();
    mLastCleared = DMIEventEntry();
  }
  mLastForwarded = DMIEventEntry(event, raised);
  // An event forwarded already in this chain is skipped, so reports that raise it again cannot
  // loop.
  if (IndexIn(Cleared, event) >= 0) {
    event->Raise(Event::sEventSkipped);
    return false;
  }
  Cleared.add(event);
  // Events raised by the reports below are forwarded or queued, not shown.
  ++mNesting;
  event->Report(Event::sEmitted, this, raised);
  if (event->alwaysPlaySound) {
    if (event->sound != nullptr) event->sound->Play();
    if (event->animation != nullptr && event->animation->sound != nullptr) event->animation->sound->Play();
  }
  VXUcs2 data = raised;
  if (event->score != 0) {
    data = event->ScoreData(raised);
    DotMatrixTable* table = GetDotMatrix() != nullptr ? GetDotMatrix()->GetTable() : nullptr;
    if (table != nullptr) table->AddScore(event->score, event->ScoreNode(), true);
  }
  // The ends are reported at once and as natural; the message end does not report sLastMessageEnd
  // here.
  if (event->animation != nullptr) ProcessAnimEnd(DMIEventEntry(event, data), true);
  if (event->msg != nullptr) ProcessMsgEnd(DMIEventEntry(event, data), false, true);
  // Copied because reports may overwrite mLastForwarded.
  const DMIEventEntry last = mLastForwarded;
  EndChain(last);
  // Runs even inside an outer chain; replayed events then see nesting above 0 and are queued again
  // or forwarded.
  ProcessEventQueue();
  return true;
}

void DMInterface::ProcessEventQueue() {
  if (mEventQueue.count == 0) return;
  // Copied and emptied first, so events queued during the replay wait for the next replay.
  const Jy::DynamicArray<DMIEventEntry> waiting = mEventQueue;
  mEventQueue.removeAll();
  for (std::int32_t i = 0; i < waiting.count; ++i) ProcessEvent(waiting[i].event, waiting[i].data);
}

void DMInterface::ProcessAnimEnd(const DMIEventEntry& entry, bool natural) {
  Event* event = entry.event;
  if (event == nullptr) return;
  // Only a clear of an event that reports only natural ends gives sAnimCleared; e.g. natural false
  // with that flag set.
  const bool ended = natural || !event->endReport_Only_NaturalDeath;
  event->Report(ended ? Event::sAnimEnd : Event::sAnimCleared, this, entry.data);
}

void DMInterface::ProcessMsgEnd(const DMIEventEntry& entry, bool reportLast, bool natural) {
  Event* event = entry.event;
  if (event == nullptr) return;
  if (!natural && event->endReport_Only_NaturalDeath) {
    event->Report(Event::sMsgCleared, this, entry.data);
    return;
  }
  event->Report(Event::sMsgEnd, this, entry.data);
  // sLastMessageEnd only when asked and no message is left.
  if (reportLast && Messages.count == 0) event->Report(Event::sLastMessageEnd, this, entry.data);
}

void DMInterface::OnclearWithoutMessageQueue() {
  const bool queued = usingEventQueue;
  // Events raised during this clear are forwarded, not queued; the setting comes back afterwards.
  usingEventQueue = false;
  Clear();
  usingEventQueue = queued;
}

void DMInterface::Leave() {
  // Leaving twice has no effect.
  if (!Run) return;
  Run = false;
  if (GetDotMatrix() != nullptr) GetDotMatrix()->Remove(this);
}
