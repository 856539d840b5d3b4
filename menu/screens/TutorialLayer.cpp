#include "menu/screens/TutorialLayer.h"

#include "gui/GUI.h"
#include "jy/scene/Scene.h"

void EnsureTutorialLayerLinked() {}

RTI_DEFINE_LAYER_CLASS(cTutorialLayer)
void cTutorialLayer::InitClass(cClassRTIBase* rti, cTutorialLayer*) { RTI_ADD_PARENT(rti, cBasicGUILayer); }

cTutorialLayer::cTutorialLayer() : mTutorial(*this) { SetEmbeddedHandler(&mTutorial); }

cTutorialLayer::~cTutorialLayer() = default;

cTutorialLayer* cTutorialLayer::Find() {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(kLayerName);
  return dynamic_cast<cTutorialLayer*>(layer.get());
}

void cTutorialLayer::Activate(const Jy::PureString& name) {
  // A start while closing goes on where the run is; one while running is
  // no new start.
  if (GetState() == kInactive) mTutorial.SetParam(name);
  if (GetState() == kInactive || GetState() == kDeactivating) cBasicGUILayer::Activate();
}

void cTutorialLayer::Deactivate() { cBasicGUILayer::Deactivate(0); }

void cTutorialLayer::Process(float dt) {
  if (GetState() != kDeactivatingForRotation) {
    cBasicGUILayer::Process(dt);
    return;
  }
  // Taken down and started again at once: the handler keeps its step, the
  // screens stay away and no second enter event is raised.
  UpdateInput(dt);
  SetState(kReadyForRotation);
  mTutorial.OnOrientationChanged();
  Deactivated(false);
  mTutorial.SetParam(Jy::PureString());
  mTutorial.Activate();
  SetState(kWaiting);
}

void cTutorialLayer::SetRenderCamera(std::int32_t orientation) {
  Jy::Fp::Scene& scene = GetScene();
  const std::int32_t wanted = orientation == 1 || orientation == 3 ? 1 : 0;
  if (wanted < scene.cameras.count) {
    SetRenderCameraFrom(scene.cameras[wanted], orientation);
  } else {
    // A movie with one camera draws every orientation through it.
    cBasicGUILayer::SetRenderCamera(orientation);
  }
}
