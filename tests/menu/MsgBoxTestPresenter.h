#pragma once

// A stand-in for the player in front of the standard message-box layer and
// the popup-screen layer: a GUI layer that offers both presenter
// interfaces, records the boxes it
// is handed and answers them. Hiding takes one call of FinishHiding, or is
// immediate when hidesAtOnce is set.
//
// One source file of each test program defines the layer's class with
// DEFINE_MSGBOX_TEST_PRESENTER().

#include <vector>

#include "gui/ClassRTI.h"
#include "gui/GUI.h"
#include "menu/GUIMsgBox.h"
#include "menu/layers/GUIPopupScreenLayer.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/gui/GUITestParams.h"

namespace MsgBoxTest {

class PresenterLayer : public GUITest::PlainLayer {
  RTI_DECLARE_LAYER_CLASS(PresenterLayer)

 public:
  // The popup boxes' view.
  class PopupView final : public cGUIPopupScreenLayerInterface {
   public:
    explicit PopupView(PresenterLayer* owner) : mOwner(owner) {}
    void ActivateInstance(cGUIMsgBoxInstance* box) override { mOwner->ActivateInstance(box); }
    void DeactivateInstance(cGUIMsgBoxInstance* box) override { mOwner->DeactivateInstance(box); }
    bool IsVisible() const override { return mOwner->IsActive(); }

   private:
    PresenterLayer* mOwner;
  };

  PresenterLayer() : mView(this), mPopupView(this) {}
  static cObjectPtr ViewOf(cObjectPtr object) {
    auto* self = static_cast<PresenterLayer*>(object.mObject);
    return cObjectPtr(&self->mView, &cGUIDefaultMsgBoxHandlerInterface::s_ClassRTI);
  }
  static cObjectPtr PopupViewOf(cObjectPtr object) {
    auto* self = static_cast<PresenterLayer*>(object.mObject);
    return cObjectPtr(&self->mPopupView, &cGUIPopupScreenLayerInterface::s_ClassRTI);
  }

  void ActivateInstance(cGUIMsgBoxInstance* box) {
    current = box;
    hiding = false;
    shownBoxes.push_back(box);
  }
  void DeactivateInstance(cGUIMsgBoxInstance* box) {
    if (box != current.Get()) return;
    hiding = true;
    if (hidesAtOnce) FinishHiding();
  }
  bool IsActive() const override { return !current.IsNull(); }
  // The out-animation has ended (only while hiding).
  void FinishHiding() {
    if (!hiding) return;
    current = nullptr;
    hiding = false;
  }
  // The player's choice: the result, and the box starts to hide.
  void Answer(std::uint8_t result) {
    cGUIMsgBoxInstance* box = current.Get();
    if (box == nullptr) return;
    box->SetResult(result);
    DeactivateInstance(box);
  }
  cGUIDefaultMsgBoxInstance* CurrentDefault() const {
    return dynamic_cast<cGUIDefaultMsgBoxInstance*>(current.Get());
  }

  PlatformLib::PPtr<cGUIMsgBoxInstance> current;
  std::vector<cGUIMsgBoxInstance*> shownBoxes;
  bool hiding = false;
  bool hidesAtOnce = true;
  tGUIDefaultMsgBoxHandlerInterface<PresenterLayer> mView;
  PopupView mPopupView;
};

// Posts a presenter in the GUI root for a test's lifetime and leaves the
// service and the process manager clean behind it.
class ScopedPresenter {
 public:
  explicit ScopedPresenter(bool post = true) {
    cClassRTIRegistry::GetInstance()->Initialize();
    layer = new PresenterLayer;
    held = Jy::SharedPointer<GUI::cGUILayer>(layer);
    Instance() = this;
    layer->SetLayerName("msgbox_test_presenter");
    if (post) Post();
    // As the real layer does: the service exists, and its channels work
    // after the next update.
    cGUIMsgBoxHandler::Get();
    Run(1);
  }
  ~ScopedPresenter() {
    Instance() = nullptr;
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    GUI::gGUI.RemoveGUILayer(layer);
    Settle();
  }
  void Post() { GUI::gGUI.AddGUILayer(layer); }
  // Steps the process manager until nothing is left in it (or a bound).
  static void Settle() {
    for (int i = 0;
         i < 50 &&
         PlatformLib::gProcessManager.GetActiveCount() + PlatformLib::gProcessManager.GetPendingCount() > 0;
         ++i) {
      PlatformLib::gProcessManager.Update();
    }
  }
  static void Run(int frames = 5) {
    for (int i = 0; i < frames; ++i) PlatformLib::gProcessManager.Update();
  }

  static ScopedPresenter*& Instance() {
    static ScopedPresenter* instance = nullptr;
    return instance;
  }

  PresenterLayer* layer;
  // The layer lives while the test holds it, in the GUI root or not.
  Jy::SharedPointer<GUI::cGUILayer> held;
};

// The boxes the service holds, channel by channel: the current box (while it
// is open and not pushed aside, when its queue entry stands for it), then the
// queued ones in order.
inline std::vector<cGUIMsgBoxInstance*> HeldBoxes() {
  std::vector<cGUIMsgBoxInstance*> held;
  cGUIMsgBoxHandler* service = cGUIMsgBoxHandler::Peek();
  if (service == nullptr) return held;
  for (std::int32_t c = 0; c < cGUIMsgBoxInstance::channelCount; ++c) {
    cGUIMsgBoxHandlerInstance* channel = service->GetChannel(c);
    cGUIMsgBoxInstance* current = channel->GetCurrent();
    if (current != nullptr && current->IsOpen() &&
        current->GetResult() != cGUIMsgBoxInstance::resultPushedAside)
      held.push_back(current);
    for (std::int32_t i = 0; i < channel->GetQueueCount(); ++i) held.push_back(channel->GetQueued(i));
  }
  return held;
}
inline std::int32_t HeldCount() { return static_cast<std::int32_t>(HeldBoxes().size()); }
// A standard box held at that index; null for another kind or no box.
inline cGUIDefaultMsgBoxInstance* Held(std::int32_t index) {
  const std::vector<cGUIMsgBoxInstance*> held = HeldBoxes();
  return index >= 0 && index < static_cast<std::int32_t>(held.size())
             ? dynamic_cast<cGUIDefaultMsgBoxInstance*>(held[static_cast<std::size_t>(index)])
             : nullptr;
}
// The player answers the box on screen; the service sees it end in the next
// update, which runs here with no time passing. False when that box is not
// the one on screen.
inline bool End(cGUIMsgBoxInstance* box, std::uint8_t result) {
  ScopedPresenter* presenter = ScopedPresenter::Instance();
  if (presenter == nullptr || box == nullptr || presenter->layer->current.Get() != box) return false;
  // The box's owner may drop it in that update.
  PlatformLib::PPtr<cGUIMsgBoxInstance> keep(box);
  presenter->layer->Answer(result);
  PlatformLib::gProcessManager.Update();
  return !box->IsOpen();
}

}  // namespace MsgBoxTest

#define DEFINE_MSGBOX_TEST_PRESENTER()                                                             \
  RTI_DEFINE_LAYER_CLASS(MsgBoxTest::PresenterLayer)                                               \
  void MsgBoxTest::PresenterLayer::InitClass(cClassRTIBase* rti, MsgBoxTest::PresenterLayer*) {    \
    RTI_ADD_PARENT(rti, GUI::cGUILayer);                                                           \
    rti->AddInterface(new cInterfaceDefinitionBase(&cGUIDefaultMsgBoxHandlerInterface::s_ClassRTI, \
                                                   &MsgBoxTest::PresenterLayer::ViewOf),           \
                      false);                                                                      \
    rti->AddInterface(new cInterfaceDefinitionBase(&cGUIPopupScreenLayerInterface::s_ClassRTI,     \
                                                   &MsgBoxTest::PresenterLayer::PopupViewOf),      \
                      false);                                                                      \
  }
