/*
 * Carries each box from its channel to a GUI layer that can show it. Open asks the service, which
 * is made on first use, for the channel the caller names; the channel shows the box at once when
 * no box is current and some layer offers the box's presenter class, and otherwise queues it by
 * priority. A newcomer at least as urgent as the current box pushes that box aside, and it goes
 * back into the queue with result 7. Each frame a channel waits while its presenter is visible,
 * then ends the shown box and shows the head of the queue.
 */
#include "menu/GUIMsgBox.h"

#include "gui/GUI.h"
#include "jy/base/Fatal.h"
#include "menu/layers/GUIMsgBoxLayer.h"
#include "platformlib/process/ProcessManager.h"

RTI_DEFINE_ABSTRACT_CLASS(cGUIMsgBoxHandlerInterface)
void cGUIMsgBoxHandlerInterface::InitClass(cClassRTIBase*, cGUIMsgBoxHandlerInterface*) {}

// Every channel whose current presenter is this one ends its box now, so no channel calls a
// presenter that has gone.
cGUIMsgBoxHandlerInterface::~cGUIMsgBoxHandlerInterface() { cGUIMsgBoxHandler::ForgetPresenter(this); }

RTI_DEFINE_ABSTRACT_CLASS(cGUIDefaultMsgBoxHandlerInterface)
void cGUIDefaultMsgBoxHandlerInterface::InitClass(cClassRTIBase* rti, cGUIDefaultMsgBoxHandlerInterface*) {
  RTI_ADD_PARENT(rti, cGUIMsgBoxHandlerInterface);
}

// Box records ---------------------------------------------------------------

cGUIMsgBoxInstance::cGUIMsgBoxInstance() = default;

// The channel is the box's own channel field; a value outside 0 to 4 is refused with result 6.
void cGUIMsgBoxInstance::Open() { cGUIMsgBoxHandler::Get()->OpenMsgBox(this, channel); }

void cGUIMsgBoxInstance::Close() { cGUIMsgBoxHandler::Get()->CloseMsgBox(this); }

void cGUIMsgBoxInstance::SetupMsgBoxText(cGUIMsgBoxLayer*, const cGUIJYMovieNodeOwner&, bool) {}

void cGUIMsgBoxInstance::SetupMsgBoxButtons(cGUIMsgBoxLayer*, bool) {}

cGUIDefaultMsgBoxInstance::cGUIDefaultMsgBoxInstance() {
  // The base record leaves the class null, and FindPresenter answers null for it, so such a box
  // never leaves the queue.
  mPresenterClass = &cGUIDefaultMsgBoxHandlerInterface::s_ClassRTI;
}

void cGUIDefaultMsgBoxInstance::SetupMsgBoxText(cGUIMsgBoxLayer* layer, const cGUIJYMovieNodeOwner&, bool) {
  if (layer != nullptr) layer->SetupMsgBoxText(this);
}

void cGUIMsgBoxListInstance::SetupMsgBoxText(cGUIMsgBoxLayer* layer, const cGUIJYMovieNodeOwner&, bool) {
  if (layer != nullptr) layer->ShowListMessage(text);
}

void cGUIDefaultMsgBoxInstance::SetupMsgBoxButtons(cGUIMsgBoxLayer* layer, bool) {
  // The flag means nothing to the standard layout.
  if (layer != nullptr) layer->SetupMsgBoxButtons(this, false);
}

// At two buttons this returns false and leaves the existing buttons as they are.
bool cGUIDefaultMsgBoxInstance::AddButton(const sButton& button) {
  if (mButtonCount >= maxButtons) return false;
  mButtons[mButtonCount++] = button;
  return true;
}

// For example, AddButton(3, key, waitKey, 5.0f) adds a style-2 button that stays disabled for 5
// seconds, or returns false if the box already has two buttons.
bool cGUIDefaultMsgBoxInstance::AddButton(std::int32_t id, const Jy::PureString& textKey,
                                          const Jy::PureString& countdownKey, float seconds) {
  sButton button;
  button.id = id;
  button.textKey = Jy::String(textKey);
  button.countdownKey = Jy::String(countdownKey);
  button.style = styleCountdown;
  button.countdownSeconds = seconds;
  return AddButton(button);
}

void cGUIDefaultMsgBoxInstance::RemoveButtons() {
  // Every slot is reset, not only the used ones, so no old key stays behind the count.
  for (sButton& button : mButtons) button = sButton();
  mButtonCount = 0;
}

const cGUIDefaultMsgBoxInstance::sButton& cGUIDefaultMsgBoxInstance::GetButton(std::int32_t index) const {
  if (index < 0 || index >= mButtonCount) JY_FATAL("cGUIDefaultMsgBoxInstance: button index out of range");
  return mButtons[index];
}

// A channel -----------------------------------------------------------------

cGUIMsgBoxHandlerInstance::cGUIMsgBoxHandlerInstance() : Process("cGUIMsgBoxHandlerInstance", true) {}

// Unlike GetButton, an index outside the queue answers null instead of stopping.
cGUIMsgBoxInstance* cGUIMsgBoxHandlerInstance::GetQueued(std::int32_t index) const {
  return index >= 0 && index < mQueue.count ? mQueue[index].Get() : nullptr;
}

std::int32_t cGUIMsgBoxHandlerInstance::QueueIndexOf(const cGUIMsgBoxInstance* box) const {
  for (std::int32_t i = 0; i < mQueue.count; ++i) {
    if (mQueue[i].Get() == box) return i;
  }
  return -1;
}

void cGUIMsgBoxHandlerInstance::Enqueue(cGUIMsgBoxInstance* box) {
  // Sorted insertion after every box at least as urgent: equally urgent
  // boxes keep their opening order.
  std::int32_t at = mQueue.count;
  while (at > 0 && cGUIMsgBoxInstance::ByPriority::compare(mQueue[at - 1].Get(), box) > 0) --at;
  // For example, with queued priorities [0, 2, 2], a box of priority 1 is inserted at index 1, and
  // a box of priority 2 goes to the end.
  mQueue.addAt(at, PlatformLib::PPtr<cGUIMsgBoxInstance>(box));
}

void cGUIMsgBoxHandlerInstance::OpenMsgBox(cGUIMsgBoxInstance* box) {
  if (box == nullptr) return;
  // Shown or queued already: a second entry would show it twice.
  if (box->mOpen || mCurrent.Get() == box || QueueIndexOf(box) >= 0) return;
  // A channel that has not started, or is stopping, refuses the box with result 6 and does not
  // mark it open.
  if (GetState() != PlatformLib::eProcessState::Work) {
    box->mResult = cGUIMsgBoxInstance::resultClosed;
    return;
  }
  // The box counts as open while it waits for a presenter, so repeated opens are ignored.
  box->mOpen = true;
  if (mCurrent.IsNull()) {
    // Without a presenter the box waits in the queue until a layer that
    // offers one is in the GUI root.
    if (cGUIMsgBoxHandlerInterface* presenter = FindPresenter(box)) {
      ActivateInstance(box, presenter);
    } else {
      Enqueue(box);
    }
    return;
  }
  Enqueue(box);
  cGUIMsgBoxInstance* current = mCurrent.Get();
  // The head may be the newcomer or an earlier, more urgent box. Equal priority also pushes aside:
  // a current box of priority 1 yields to a newcomer of priority 1, but a current box of priority
  // 0 stays before one of priority 2.
  if (current->priority >= mQueue[0]->priority && current->mResult == cGUIMsgBoxInstance::noResult &&
      current->keep == 0) {
    current->mResult = cGUIMsgBoxInstance::resultPushedAside;
    DeactivateInstance();
  }
}

cGUIMsgBoxHandlerInterface* cGUIMsgBoxHandlerInstance::FindPresenter(const cGUIMsgBoxInstance* box) {
  cClassRTIBase* wanted = box->GetPresenterClass();
  if (wanted == nullptr) return nullptr;
  const GUI::tGUILayerList& layers = GUI::gGUI.GetLayers();
  for (std::int32_t i = 0; i < layers.count; ++i) {
    GUI::cGUILayer* layer = layers[i].get();
    if (layer == nullptr) continue;
    // Layers are asked in list order, and the first that offers the class wins.
    const cObjectPtr found = cObjectPtr(layer, layer->GetClass()).GetInterface(wanted);
    if (found.mObject != nullptr) return static_cast<cGUIMsgBoxHandlerInterface*>(found.mObject);
  }
  return nullptr;
}

void cGUIMsgBoxHandlerInstance::ActivateInstance(cGUIMsgBoxInstance* box,
                                                 cGUIMsgBoxHandlerInterface* presenter) {
  mCurrent = box;
  mPresenter = presenter;
  // A box that comes back after being pushed aside starts again with no result.
  box->mResult = cGUIMsgBoxInstance::noResult;
  box->mShown = true;
  box->mWasShown = true;
  presenter->ActivateInstance(box);
}

// The box stays current until OnWork sees the presenter finish hiding; only then is the next box
// shown.
void cGUIMsgBoxHandlerInstance::DeactivateInstance() {
  cGUIMsgBoxInstance* box = mCurrent.Get();
  if (box == nullptr) return;
  if (box->mResult == cGUIMsgBoxInstance::resultPushedAside) {
    Enqueue(box);
  } else {
    box->mOpen = false;
  }
  if (mPresenter != nullptr) mPresenter->DeactivateInstance(box);
}

void cGUIMsgBoxHandlerInstance::ShowFirstQueued() {
  if (mQueue.count == 0) return;
  // Only the head is tried, so while it has no presenter, every box behind it waits too.
  cGUIMsgBoxHandlerInterface* presenter = FindPresenter(mQueue[0].Get());
  if (presenter == nullptr) return;
  // The local pointer holds the box between its removal from the queue and mCurrent taking it.
  PlatformLib::PPtr<cGUIMsgBoxInstance> first = mQueue[0];
  mQueue.removeAt(0);
  ActivateInstance(first.Get(), presenter);
}

void cGUIMsgBoxHandlerInstance::Drop() {
  mCurrent = nullptr;
  mPresenter = nullptr;
}

void cGUIMsgBoxHandlerInstance::EndShown() {
  cGUIMsgBoxInstance* box = mCurrent.Get();
  if (box == nullptr) return;
  // A pushed-aside box stays open because it sits in the queue again; a box the presenter gave no
  // result ends with 6.
  if (box->mResult != cGUIMsgBoxInstance::resultPushedAside) {
    box->mOpen = false;
    if (box->mResult == cGUIMsgBoxInstance::noResult) box->mResult = cGUIMsgBoxInstance::resultClosed;
  }
  box->mShown = false;
  Drop();
}

// Returns false every frame, so the channel never finishes its work.
bool cGUIMsgBoxHandlerInstance::OnWork(double) {
  if (!mCurrent.IsNull()) {
    if (mPresenter != nullptr && mPresenter->IsVisible()) return false;
    EndShown();
  }
  ShowFirstQueued();
  return false;
}

void cGUIMsgBoxHandlerInstance::ForgetPresenter(const cGUIMsgBoxHandlerInterface* presenter) {
  if (presenter == nullptr || mPresenter != presenter) return;
  EndShown();
}

// The local pointer keeps the box alive while the queue drops its entry. A chosen button (0 to 5)
// or Back (8) is kept; result 6 stops DeactivateInstance from queueing the box again.
void cGUIMsgBoxHandlerInstance::CloseMsgBox(cGUIMsgBoxInstance* box) {
  if (box == nullptr) return;
  PlatformLib::PPtr<cGUIMsgBoxInstance> keep(box);
  box->mOpen = false;
  if (box->mResult == cGUIMsgBoxInstance::noResult || box->mResult == cGUIMsgBoxInstance::resultPushedAside)
    box->mResult = cGUIMsgBoxInstance::resultClosed;
  const std::int32_t at = QueueIndexOf(box);
  if (at >= 0) mQueue.removeAt(at);
  if (mCurrent.Get() == box) DeactivateInstance();
}

bool cGUIMsgBoxHandlerInstance::OnCancel(double dt) { return OnStop(dt); }

// Unlike DeactivateInstance, the box ends at once and the presenter is called only after the
// channel has dropped it; queued boxes stay as they are.
bool cGUIMsgBoxHandlerInstance::OnStop(double) {
  if (!mCurrent.IsNull()) {
    // The owner waits for the box to end: it ends here, and the presenter
    // is asked to take it off the screen.
    PlatformLib::PPtr<cGUIMsgBoxInstance> box = mCurrent;
    cGUIMsgBoxHandlerInterface* presenter = mPresenter;
    box->mResult = cGUIMsgBoxInstance::resultClosed;
    box->mOpen = false;
    box->mShown = false;
    Drop();
    if (presenter != nullptr) presenter->DeactivateInstance(box.Get());
  }
  return true;
}

void cGUIMsgBoxHandlerInstance::Abandon() {
  auto end = [](cGUIMsgBoxInstance* box) {
    box->mOpen = false;
    box->mShown = false;
    if (box->mResult == cGUIMsgBoxInstance::noResult || box->mResult == cGUIMsgBoxInstance::resultPushedAside)
      box->mResult = cGUIMsgBoxInstance::resultClosed;
  };
  // Queued boxes end as well, including those pushed aside, and the presenter is not called.
  if (!mCurrent.IsNull()) end(mCurrent.Get());
  for (std::int32_t i = 0; i < mQueue.count; ++i) end(mQueue[i].Get());
  mQueue.resize(0);
  Drop();
}

// The service ---------------------------------------------------------------

cGUIMsgBoxHandler::cGUIMsgBoxHandler() {
  for (auto& channel : mChannels) channel = new cGUIMsgBoxHandlerInstance;
}

cGUIMsgBoxHandler::~cGUIMsgBoxHandler() {
  for (auto& channel : mChannels) {
    // Boxes get their final result before the channel is unregistered.
    channel->Abandon();
    channel->Unregister();
    channel = nullptr;
  }
  // Clearing the instance lets the next Get make a fresh service.
  if (sInstance == this) sInstance = nullptr;
}

void cGUIMsgBoxHandler::Destroy() { delete sInstance; }

// This works through the instance, so a presenter that goes after Destroy changes nothing.
void cGUIMsgBoxHandler::ForgetPresenter(const cGUIMsgBoxHandlerInterface* presenter) {
  if (sInstance == nullptr) return;
  for (auto& channel : sInstance->mChannels) {
    if (!channel.IsNull()) channel->ForgetPresenter(presenter);
  }
}

cGUIMsgBoxHandlerInstance* cGUIMsgBoxHandler::GetChannel(std::int32_t channel) const {
  return channel >= 0 && channel < cGUIMsgBoxInstance::channelCount ? mChannels[channel].Get() : nullptr;
}

void cGUIMsgBoxHandler::OpenMsgBox(cGUIMsgBoxInstance* box, std::int32_t channel) {
  if (box == nullptr) return;
  cGUIMsgBoxHandlerInstance* target = GetChannel(channel);
  if (target == nullptr) {
    // A box already open on another channel keeps its state.
    if (!box->IsOpen()) box->SetResult(cGUIMsgBoxInstance::resultClosed);
    return;
  }
  target->OpenMsgBox(box);
}

void cGUIMsgBoxHandler::CloseMsgBox(cGUIMsgBoxInstance* box) {
  if (box == nullptr) return;
  PlatformLib::PPtr<cGUIMsgBoxInstance> keep(box);
  // Every channel is searched, because a box may be opened on a channel other than its own field.
  for (auto& channel : mChannels) channel->CloseMsgBox(box);
}

bool cGUIMsgBoxHandler::IsActive() const {
  for (const auto& channel : mChannels) {
    // Boxes that are only queued do not count.
    if (channel->GetCurrent() != nullptr) return true;
  }
  return false;
}

bool cGUIMsgBoxHandler::IsAnyActive() { return sInstance != nullptr && sInstance->IsActive(); }
