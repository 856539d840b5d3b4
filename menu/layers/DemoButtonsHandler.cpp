/*
 * Builds a column of kButtons menu buttons on the layer's movie and lets the arrow keys move the
 * focus through them. CreateComponents makes the buttons, adds each one's layout object to a
 * vertical linear layout and links neighbours for navigation. StartActivation runs once the movie
 * is shown. It measures the column, places it against the panel's dummy space, sets the captions
 * and then turns the navigation on. Button events go to the navigation layout, and Deactivated
 * turns it off again.
 */
#include "menu/layers/DemoButtonsHandler.h"

#include <cstdio>
#include <string>

#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "menu/widgets/ButtonSet.h"

void EnsureDemoButtonsHandlerLinked() {}

RTI_DEFINE_CLASS(cDemoButtonsHandler)
void cDemoButtonsHandler::InitClass(cClassRTIBase* rti, cDemoButtonsHandler*) {
  RTI_ADD_PARENT(rti, cBasicGUILayerHandler);
}

void cDemoButtonsHandler::CreateComponents(GUI::cGUIComponentGroup& group,
                                           Jy::SharedPointer<cGUIJYMovie> movie) {
  mColumn.mOrientation = 1;
  mColumn.mPadding = kPadding;
  // Each button starts kDelayStep later than the one before it: the fourth (i = 3) is
  // "Root.Button4", with id 3 and a delay of 0.15 s.
  for (std::int32_t i = 0; i < kButtons; ++i) {
    const std::string path = "Root.Button" + std::to_string(i + 1);
    mButtons[i] = new cButtonSetButton(&group, movie, Jy::PureString(path.c_str()), i, kDelayStep * i);
    mColumn.AddChild(&mButtons[i]->GetLayoutObject());
    // Each button is linked below its predecessor, so eight buttons make seven links and the first
    // has no button above it.
    if (i > 0) mNavigation.SetVLink(&mButtons[i - 1]->GetNavNode(), &mButtons[i]->GetNavNode());
  }
  mNavigation.mFirst = &mButtons[0]->GetNavNode();
}

void cDemoButtonsHandler::StartActivation() {
  // The movie is shown now: its spaces exist to place the buttons in. The
  // column hangs from the panel's first dummy, which lies in front of the
  // panel, and fills the camera's height (y from 4 down to -4) centred
  // across (layout units are hundredths, y down).
  const cGUIJYMovieNodeOwner root = GetOwner()->GetMovieRoot();
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(root.GetNode());
  // If the root is not a model or has no "Dummy01", the reference stays null and the position
  // keeps its default values.
  Jy::Fp::Transformable* dummy = model != nullptr ? model->FindSpaceByName("Dummy01") : nullptr;
  GUI::sGUILayoutMeasureParam spec;
  // The width may shrink to what the buttons need, but the height is fixed at kColumnHeight.
  spec.x = {GUI::sGUILayoutMeasureParam::kAtMost, kColumnHeight};
  spec.y = {GUI::sGUILayoutMeasureParam::kExactly, kColumnHeight};
  mColumn.OnMeasure(spec);
  GUI::sGUILayoutRefPosition at;
  at.reference = dummy;
  if (dummy != nullptr) {
    const Jy::Matrix_float& place = dummy->worldMatrix();
    // Example: a dummy at world x 1.5 and a measured width of 300 give -150 - 150 = -300. A dummy
    // at world y 0.5 gives 50 - 400 = -350.
    at.x = static_cast<std::int32_t>(-place.m[12] * 100.0f) - mColumn.GetMeasuredSize().width / 2;
    at.y = static_cast<std::int32_t>(place.m[13] * 100.0f) - kColumnHeight / 2;
  }
  // Uses the size measured above, so OnMeasure has to run before this call.
  mColumn.OnLayout(at, mColumn.GetMeasuredSize());
  for (std::int32_t i = 0; i < kButtons; ++i) {
    const std::string caption = "Button " + std::to_string(i + 1);
    Jy::Ucs2 text;
    text.set(caption.c_str(), static_cast<std::int32_t>(caption.size()));
    mButtons[i]->SetText(text);
  }
  // Runs last, after every button has been placed and captioned.
  mNavigation.OnActivate();
}

bool cDemoButtonsHandler::OnButtonEvent(GUI::sButtonEventData& event) {
  return mNavigation.OnButtonEvent(event);
}

void cDemoButtonsHandler::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  std::fprintf(stderr, "gui demo: event %d component %d\n", static_cast<int>(event),
               static_cast<int>(componentId));
  std::fflush(stdout);
}

void cDemoButtonsHandler::Deactivated() { mNavigation.OnDeactivate(); }
