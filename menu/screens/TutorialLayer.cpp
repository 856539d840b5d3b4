#include "menu/screens/TutorialLayer.h"

#include "content/OnlineConfig.h"
#include "gui/GUI.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "telemetry/SessionEvents.h"

void EnsureTutorialLayerLinked() {}

RTI_DEFINE_LAYER_CLASS(cTutorialLayer)
void cTutorialLayer::InitClass(cClassRTIBase* rti, cTutorialLayer*) { RTI_ADD_PARENT(rti, GUI::cGUILayer); }

cTutorialLayer::~cTutorialLayer() { DropBox(); }

cTutorialLayer* cTutorialLayer::Find() {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(kLayerName);
  return dynamic_cast<cTutorialLayer*>(layer.get());
}

void cTutorialLayer::Activate(const Jy::PureString& name) {
  if (mStep != 0) return;
  mName = name;
  mSkipped = false;
  mTotalTime = 0.0f;
  mStep = 1;
  ShowStep();
}

void cTutorialLayer::Deactivate() {
  DropBox();
  mStep = 0;
}

void cTutorialLayer::DropBox() {
  if (mBox.IsNull()) return;
  // The box may outlive the layer: it must not call back into it.
  mBox->Invalidate(true);
  mBox = PlatformLib::PPtr<cGUIMsgBoxProcess>();
}

void cTutorialLayer::ShowStep() {
  DropBox();
  Jy::String key;
  key.format("TUTORIAL_DESC_01_%n", static_cast<std::int64_t>(mStep));
  mBox = PlatformLib::PPtr<cGUIMsgBoxProcess>(new cGUIMsgBoxProcess(key, 0, 1, 0, nullptr));
  // Back on any box ends the tutorial.
  if (cGUIDefaultMsgBoxInstance* box = mBox->GetBox()) box->backCloses = true;
  mBox->AddFunction(mStep == kSteps ? "TUTORIAL_BUTTON_PLAY" : "TUTORIAL_BUTTON_GOTIT", 0,
                    cGUIMsgBoxProcess::Callback::create<cTutorialLayer, &cTutorialLayer::OnContinue>(*this),
                    0);
  if (mStep == 1 && cQRTOnlineConfigBase::IsEnabledTutorialSkipButton())
    mBox->AddFunction("TUTORIAL_BUTTON_SKIP", 1,
                      cGUIMsgBoxProcess::Callback::create<cTutorialLayer, &cTutorialLayer::OnSkip>(*this), 0);
}

void cTutorialLayer::OnContinue(cGUIMsgBoxProcess*) {
  mBox = PlatformLib::PPtr<cGUIMsgBoxProcess>();
  if (mStep >= kSteps) {
    cTutorialEndEvent(mTotalTime).Trigger();
    mStep = 0;
    return;
  }
  ++mStep;
  ShowStep();
}

void cTutorialLayer::OnSkip(cGUIMsgBoxProcess*) {
  mBox = PlatformLib::PPtr<cGUIMsgBoxProcess>();
  mSkipped = true;
  cTutorialSkippedEvent().Trigger();
  mStep = 0;
}

void cTutorialLayer::Process(float dt) {
  if (mStep == 0) return;
  mTotalTime += dt;
  // A box closed by the back action, with no button chosen, skips the rest.
  const cGUIDefaultMsgBoxInstance* box = mBox.IsNull() ? nullptr : mBox->GetBox();
  if (box != nullptr && box->GetResult() == cGUIMsgBoxInstance::resultBack) OnSkip(mBox.Get());
}
