#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Process.h"

// The message-box service. Every question, notice and "please wait" is a
// counted box record that names the presenter interface a GUI layer must
// offer to show it; the service queues it on one of five channels, shows at
// most one box per channel, lets a more urgent box push a shown one aside and
// records how the box ended in its result byte:
//
//     0-5  the chosen button's index
//     6    closed without a choice (by the program, refused, tapped away)
//     7    pushed aside; the box waits in its queue and comes back
//     8    closed by Back on a box that allows it
//     0xFF no result yet
//
//     PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box(new cGUIDefaultMsgBoxInstance);
//     cGUIMsgBoxHandler::Get()->OpenMsgBox(box.Get(), 1);
//     ... later: !box->IsOpen() and box->GetResult()

class cGUIMsgBoxHandlerInterface;
class cGUIMsgBoxLayer;
class cGUIJYMovieNodeOwner;

class cGUIMsgBoxInstance : public virtual PlatformLib::ReferenceCountedObject {
 public:
  static constexpr std::uint8_t noResult = 0xFF;
  static constexpr std::uint8_t resultClosed = 6;
  static constexpr std::uint8_t resultPushedAside = 7;
  static constexpr std::uint8_t resultBack = 8;
  static constexpr std::int32_t channelCount = 5;

  struct ByPriority {
    // Ascending: the most urgent (lowest value) first.
    static int compare(const cGUIMsgBoxInstance* a, const cGUIMsgBoxInstance* b) {
      return a->priority > b->priority ? 1 : (a->priority < b->priority ? -1 : 0);
    }
  };

  cGUIMsgBoxInstance();

  // Opens the box on its own channel; Close closes it wherever it is.
  virtual void Open();
  virtual void Close();
  // How the drawn layer lays the box out: its text into the message node,
  // then its buttons. A record that is not a standard box lays out nothing.
  virtual void SetupMsgBoxText(cGUIMsgBoxLayer* layer, const cGUIJYMovieNodeOwner& message, bool first);
  virtual void SetupMsgBoxButtons(cGUIMsgBoxLayer* layer, bool first);

  Jy::Ucs2 text;
  // A box with keep set is never pushed aside.
  std::uint8_t keep = 0;
  // Lower is more urgent.
  std::int8_t priority = 0;
  std::uint8_t channel = 1;
  // Raised whenever the text, buttons or progress change: a presenter that
  // sees a new value lays the box out again.
  std::int32_t changeCount = 0;
  // The creator's; nothing in the service depends on them.
  std::uint32_t flags = 0;
  // Back closes the box with result 8.
  bool backCloses = false;

  bool IsOpen() const { return mOpen; }
  bool WasShown() const { return mWasShown; }
  bool IsShown() const { return mShown; }
  std::uint8_t GetResult() const { return mResult; }
  // A presenter writes the choice as the box starts to close.
  void SetResult(std::uint8_t result) { mResult = result; }
  // The box has really ended (neither waiting nor pushed aside).
  bool IsCloseEventValid() const { return mResult != resultPushedAside && mResult != noResult; }
  cClassRTIBase* GetPresenterClass() const { return mPresenterClass; }

 protected:
  ~cGUIMsgBoxInstance() override = default;
  cClassRTIBase* mPresenterClass = nullptr;

 private:
  friend class cGUIMsgBoxHandlerInstance;
  bool mOpen = false;
  bool mWasShown = false;
  bool mShown = false;
  std::uint8_t mResult = noResult;
};

// The standard box: a text and up to two buttons, presented by a layer that
// offers cGUIDefaultMsgBoxHandlerInterface.
class cGUIDefaultMsgBoxInstance : public cGUIMsgBoxInstance {
 public:
  static constexpr std::int32_t maxButtons = 2;
  static constexpr std::int32_t maxKeyLength = 64;
  // Style of a button that stays disabled while its seconds count down.
  static constexpr std::uint8_t styleCountdown = 2;

  struct sButton {
    Jy::String textKey;
    Jy::String countdownKey;
    // The button code that chooses it; also picks the button's texture.
    std::int32_t id = 0;
    std::uint8_t style = 0;
    float countdownSeconds = 0.0f;
  };

  cGUIDefaultMsgBoxInstance();

  // The layer's standard text and buttons.
  void SetupMsgBoxText(cGUIMsgBoxLayer* layer, const cGUIJYMovieNodeOwner& message, bool first) override;
  void SetupMsgBoxButtons(cGUIMsgBoxLayer* layer, bool first) override;

  // Appends a button; beyond maxButtons the box has no room and the button
  // is not added (false).
  bool AddButton(const sButton& button);
  // A countdown button (style 2).
  bool AddButton(std::int32_t id, const Jy::PureString& textKey, const Jy::PureString& countdownKey,
                 float seconds);
  void RemoveButtons();
  std::int32_t GetButtonCount() const { return mButtonCount; }
  // The button at an index; an index outside is the fatal stop.
  const sButton& GetButton(std::int32_t index) const;

 protected:
  ~cGUIDefaultMsgBoxInstance() override = default;

 private:
  sButton mButtons[maxButtons];
  std::int32_t mButtonCount = 0;
};

// A standard box whose text is a list: each line an item behind a bullet.
class cGUIMsgBoxListInstance : public cGUIDefaultMsgBoxInstance {
 public:
  void SetupMsgBoxText(cGUIMsgBoxLayer* layer, const cGUIJYMovieNodeOwner& message, bool first) override;

 protected:
  ~cGUIMsgBoxListInstance() override = default;
};

// What a layer offers to present boxes. Presenter interfaces derive from it
// as their only base, so the view a layer hands out is also this interface.
class cGUIMsgBoxHandlerInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUIMsgBoxHandlerInterface)

 public:
  // A presenter that goes while it shows a box leaves that box ended: the
  // service never calls it again.
  virtual ~cGUIMsgBoxHandlerInterface();
  // Start showing the box.
  virtual void ActivateInstance(cGUIMsgBoxInstance* box) = 0;
  // Start hiding it.
  virtual void DeactivateInstance(cGUIMsgBoxInstance* box) = 0;
  // True until the presenter has finished hiding.
  virtual bool IsVisible() const = 0;
};

// The presenter of standard boxes.
class cGUIDefaultMsgBoxHandlerInterface : public cGUIMsgBoxHandlerInterface {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIDefaultMsgBoxHandlerInterface)
};

// The view a layer embeds: it forwards to the layer's ActivateInstance,
// DeactivateInstance and IsActive.
template <class L>
class tGUIDefaultMsgBoxHandlerInterface final : public cGUIDefaultMsgBoxHandlerInterface {
 public:
  explicit tGUIDefaultMsgBoxHandlerInterface(L* owner) : mOwner(owner) {}
  void ActivateInstance(cGUIMsgBoxInstance* box) override { mOwner->ActivateInstance(box); }
  void DeactivateInstance(cGUIMsgBoxInstance* box) override { mOwner->DeactivateInstance(box); }
  bool IsVisible() const override { return mOwner->IsActive(); }

 private:
  L* mOwner;
};

// One channel: a process that shows its boxes one at a time.
class cGUIMsgBoxHandlerInstance : public PlatformLib::Process {
 public:
  cGUIMsgBoxHandlerInstance();

  // Refused (result 6) unless the channel works. A null box, or one already
  // open, is ignored.
  void OpenMsgBox(cGUIMsgBoxInstance* box);
  void CloseMsgBox(cGUIMsgBoxInstance* box);

  // Ends every box of the channel without a choice (result 6) and forgets
  // them and the presenter, which is not called: the service is going.
  void Abandon();
  // The presenter is going: a box it shows ends as if it had finished hiding
  // (result 6 unless pushed aside), and the presenter is not called again.
  void ForgetPresenter(const cGUIMsgBoxHandlerInterface* presenter);

  cGUIMsgBoxInstance* GetCurrent() const { return mCurrent.Get(); }
  cGUIMsgBoxHandlerInterface* GetPresenter() const { return mPresenter; }
  std::int32_t GetQueueCount() const { return mQueue.count; }
  cGUIMsgBoxInstance* GetQueued(std::int32_t index) const;

 protected:
  ~cGUIMsgBoxHandlerInstance() override = default;
  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;
  bool OnStop(double dt) override;

 private:
  // The first layer of the GUI root that offers the box's presenter class.
  static cGUIMsgBoxHandlerInterface* FindPresenter(const cGUIMsgBoxInstance* box);
  void ActivateInstance(cGUIMsgBoxInstance* box, cGUIMsgBoxHandlerInterface* presenter);
  void DeactivateInstance();
  void Enqueue(cGUIMsgBoxInstance* box);
  std::int32_t QueueIndexOf(const cGUIMsgBoxInstance* box) const;
  void ShowFirstQueued();
  // The current box has left the screen.
  void EndShown();
  void Drop();

  Jy::DynamicArray<PlatformLib::PPtr<cGUIMsgBoxInstance>> mQueue;
  PlatformLib::PPtr<cGUIMsgBoxInstance> mCurrent;
  cGUIMsgBoxHandlerInterface* mPresenter = nullptr;
};

// The service: five channels, made on first use.
class cGUIMsgBoxHandler : public PlatformLib::Singleton<cGUIMsgBoxHandler> {
 public:
  cGUIMsgBoxHandler();
  ~cGUIMsgBoxHandler();
  cGUIMsgBoxHandler(const cGUIMsgBoxHandler&) = delete;
  cGUIMsgBoxHandler& operator=(const cGUIMsgBoxHandler&) = delete;

  // Ends the channels and forgets the service; the next Get makes it anew
  // (tests start each case from a fresh service).
  static void Destroy();
  // The service when it has been made, else null (no channel is made).
  static cGUIMsgBoxHandler* Peek() { return sInstance; }
  // Every channel forgets the presenter (nothing when there is no service).
  static void ForgetPresenter(const cGUIMsgBoxHandlerInterface* presenter);

  // A channel outside 0 to 4 refuses the box (result 6).
  void OpenMsgBox(cGUIMsgBoxInstance* box, std::int32_t channel);
  // Closes the box on every channel where it is current or queued.
  void CloseMsgBox(cGUIMsgBoxInstance* box);
  // Some channel has a current box.
  bool IsActive() const;
  // IsActive of the service when it exists.
  static bool IsAnyActive();
  cGUIMsgBoxHandlerInstance* GetChannel(std::int32_t channel) const;

 private:
  PlatformLib::PPtr<cGUIMsgBoxHandlerInstance> mChannels[cGUIMsgBoxInstance::channelCount];
};
