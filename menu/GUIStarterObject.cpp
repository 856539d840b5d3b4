#include "menu/GUIStarterObject.h"

#include "gui/GUI.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"

std::int32_t cGUIStarterObject::addTo(Jy::LoadRepository&) { return 0; }
void cGUIStarterObject::initialize(Jy::UploadRepository&) {}

void cGUIStarterObject::postInitialize() {
  mPostInitialized = true;
  sCurrent = this;
}

void cGUIStarterObject::destroy() {
  if (sCurrent == this) sCurrent = nullptr;
}

void cGUIStarterObject::process(float dt) {
  ++mFrames;
  mRunTime += dt;
  GUI::gGUI.Process(dt);
}

void cGUIStarterObject::prerender() { GUI::gGUI.PreRender(); }

void cGUIStarterObject::onResolutionChanged() { GUI::gGUI.OnResolutionChanged(); }

void cGUIStarterObject::render() {
  clearMainFrameBuffer(Jy::ColorRgba4u8{
      static_cast<std::uint8_t>(kClearColour >> 16), static_cast<std::uint8_t>(kClearColour >> 8),
      static_cast<std::uint8_t>(kClearColour), static_cast<std::uint8_t>(kClearColour >> 24)});
}

GameFlowObject* MakeMainMenuFlowObject() { return new cGUIStarterObject(); }
