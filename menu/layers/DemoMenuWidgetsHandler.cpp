/*
 * Sets up the widgets demo. CreateComponents makes the menu buttons, each with a script reference
 * to itself, plus the flat, back and simple buttons, the switch, the shortcut prompts and a plane
 * button. It also chains up and down navigation from the menu buttons through the switch to the
 * flat button. Activate runs the per-button script snippets from a config file. StartActivation
 * then hangs every widget under the panel's root space with Place, binds and activates the plane
 * button and loads the pad icon. It sets up the prompts, lays them out in a horizontal row and
 * hides unused movie widgets. Navigation comes last.
 */
#include "menu/layers/DemoMenuWidgetsHandler.h"

#include <cstdio>
#include <string>

#include "gui/GUI.h"
#include "gui/GUIConfigLoader.h"
#include "gui/GUILog.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/core/Config.h"
#include "jy/core/Log.h"
#include "jy/scene/Model.h"
#include "menu/widgets/FlatButtons.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "menu/widgets/ShortcutButton.h"

void EnsureDemoMenuWidgetsHandlerLinked() {}

namespace {

const char* const kScripts = "gui_demo_widgets_scripts.cfg";
// Holds one text key per prompt, in prompt order.
const char* const kPromptKeys[cDemoMenuWidgetsHandler::kPrompts] = {"MBOK", "MBCANCEL", "MPHOSTLIST_TL_1MIN"};
// The prompts' pad-button icon and its width in scene units.
const char* const kPadIcon = "gui_table_icon.jyt";
constexpr float kPadIconWidth = 0.5f;
constexpr float kFront = 0.5f;

// Hangs a model node below the space at (x, y), scaled.
void Place(cGUIJYMovieNode* node, Jy::Fp::Transformable* space, float x, float y, float scale) {
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(node);
  // A node that is not a model, or a missing space, leaves the node untouched.
  if (model == nullptr || space == nullptr) return;
  // Applies uniform scale on the diagonal and a translation of (x, y, kFront) relative to the
  // space.
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  m.m[0] = scale;
  m.m[5] = scale;
  m.m[10] = scale;
  m.m[12] = x;
  m.m[13] = y;
  // In front of the panel.
  m.m[14] = kFront;
  // The space and offset are set between invalidating and validating, so the world matrix is
  // recomputed from both before anything reads it.
  model->SetPositionSpace(space);
  model->InvalidateWorldMatrix();
  model->SetOffsetMatrix(m);
  model->ValidateWorldMatrix();
}

template <class T>
T* AddByClassName(GUI::cGUIComponentGroup& group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                  const char* path) {
  // The component is default-constructed and added to the group before it is bound to its node.
  auto* component = new T();
  group.AddComponent(component);
  component->SetNode(movie, Jy::PureString(path));
  return component;
}

}  // namespace

RTI_DEFINE_CLASS(cDemoMenuWidgetsHandler)
void cDemoMenuWidgetsHandler::InitClass(cClassRTIBase* rti, cDemoMenuWidgetsHandler*) {
  RTI_ADD_PARENT(rti, cBasicGUILayerHandler);
}

cDemoMenuWidgetsHandler::~cDemoMenuWidgetsHandler() {
  // Detaches the row's children before the members are destroyed, and releases the pad icon.
  mRow.RemoveAllChildren();
  mPadIcon.Destroy();
}

void cDemoMenuWidgetsHandler::CreateComponents(GUI::cGUIComponentGroup& group,
                                               Jy::SharedPointer<cGUIJYMovie> movie) {
  for (std::int32_t i = 0; i < kMenuButtons; ++i) {
    const std::string path = "Root.MenuButton" + std::to_string(i + 1);
    mMenuButtons[i] = new cMenuButtonComponent(&group, movie, Jy::PureString(path.c_str()), i,
                                               kDelayStep * static_cast<float>(i), nullptr, true);
    // Each button's script reference is what RunScripts passes as "this" to that button's snippet.
    mSelf[i] = gSQVM.CreateObjectRef(cObjectPtr(mMenuButtons[i], mMenuButtons[i]->GetClass()));
    if (i > 0) mNavigation.SetVLink(&mMenuButtons[i - 1]->GetNavNode(), &mMenuButtons[i]->GetNavNode());
  }
  mMetro = AddByClassName<cMETROButtonComponent>(group, movie, "Root.MetroButton");
  mBack = AddByClassName<cMETROBackButton>(group, movie, "Root.MetroBack");
  mSimple = AddByClassName<cSimpleGUIButtonComponent>(group, movie, "Root.SimpleButton");
  mSwitch = AddByClassName<cMenuSetSwitchComponent>(group, movie, "Root.Switch");
  mSwitch->AddOption(Jy::PureString("MBCANCEL"));
  mSwitch->AddOption(Jy::PureString("MBOK"));
  mSwitch->mNextButton = GUI::eButton::right;
  mSwitch->mPrevButton = GUI::eButton::left;
  // The chain goes on from the last menu button to the switch and then to the flat button; the
  // back and simple buttons are not linked.
  mNavigation.SetVLink(&mMenuButtons[kMenuButtons - 1]->GetNavNode(), &mSwitch->GetNavNode());
  mNavigation.SetVLink(&mSwitch->GetNavNode(), &mMetro->GetNavNode());
  mNavigation.mFirst = &mMenuButtons[0]->GetNavNode();
  // Makes a horizontal row whose children start at its left edge.
  mRow.mOrientation = 0;
  mRow.mPadding = kRowPadding;
  mRow.mHAlign = GUI::cGUILayoutLinear::kAlignStart;
  for (std::int32_t i = 0; i < kPrompts; ++i) {
    const std::string path = "Root.Prompt" + std::to_string(i + 1);
    // The prompts get ids kFirstPromptId + i, which is 20, 21 and 22.
    mPrompts[i] = new cGUIShortcutButton(&group, movie, Jy::PureString(path.c_str()), kFirstPromptId + i);
    mRow.AddChild(&mPrompts[i]->GetLayoutObject());
  }
  mPlaneButton = new cGUIJYPlaneButton(&group, kPlaneButtonId);
  // Bound to its spaces first: activated by the handler.
  mPlaneButton->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
}

void cDemoMenuWidgetsHandler::AddTouchableComponents(GUI::cGUIComponentGroup& group,
                                                     GUI::cGUITouchHandler& touch) {
  // The base class registers its touchables first; the plane button is then added here on its own.
  cBasicGUILayerHandler::AddTouchableComponents(group, touch);
  mPlaneButton->AddTo(&touch);
}

void cDemoMenuWidgetsHandler::RunScripts() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Without a param holder no snippet runs, and the buttons keep their state.
  if (holder == nullptr) return;
  // The game's loader when one is installed, else the default one.
  cGUIDefaultConfigLoader fallback;
  cGUIConfigLoader* loader = gGUIConfigLoader != nullptr ? gGUIConfigLoader : &fallback;
  Jy::String path;
  // Joins the config path and the scripts file name.
  path.format("%n%n", holder->GetConfigPath(), Jy::PureString(kScripts));
  Jy::Config* scripts = loader->LoadConfig(path, nullptr);
  if (scripts == nullptr) return;
  for (std::int32_t i = 0; i < kMenuButtons; ++i) {
    const std::string key = "MenuButton" + std::to_string(i + 1);
    const Jy::ConfigValue* text = scripts->findConfigValue(Jy::PureString(key.c_str()));
    // A missing key, or one that is not text, leaves that button unchanged.
    if (text == nullptr || !text->isText()) continue;
    cSQScript script;
    // Run is skipped when Create fails, and both failures produce the same log line.
    if (!script.Create(text->text()) || !script.Run(mSelf[i]))
      JY_LOG(log_gui_script, Jy::logError, "the widgets demo's snippet %n failed",
             Jy::PureString(key.c_str()));
  }
  // The config goes back to the same loader it came from, after every snippet has run. The
  // fallback is local, so this has to happen before returning.
  loader->ReleaseConfig(*scripts);
}

// Each activation runs the snippets again.
void cDemoMenuWidgetsHandler::Activate() { RunScripts(); }

void cDemoMenuWidgetsHandler::StartActivation() {
  // The movie is shown now: its spaces exist to place the widgets in.
  const cGUIJYMovieNodeOwner root = GetOwner()->GetMovieRoot();
  cGUIJYModelNode* panel = cGUIJYModelNode::AsModelNode(root.GetNode());
  // A null space turns every Place call below into a no-op.
  Jy::Fp::Transformable* space = panel != nullptr ? panel->GetRootSpace() : nullptr;
  // Example: the third button (i = 2) goes to x = -2.6, y = 3.2 - 2.4 = 0.8, at half scale.
  for (std::int32_t i = 0; i < kMenuButtons; ++i)
    Place(mMenuButtons[i]->GetOwner().GetNode(), space, kColumnX,
          kColumnTop - kColumnStep * static_cast<float>(i), kScale);
  const float top = kColumnTop;
  // The flat, back and simple buttons share the top line at x = 0, 1.2 and 2.4.
  Place(mMetro->GetOwner().GetNode(), space, 0.0f, top, kScale);
  Place(mBack->GetOwner().GetNode(), space, 1.2f, top, kScale);
  Place(mSimple->GetOwner().GetNode(), space, 2.4f, top, kScale);
  Place(mSwitch->GetOwner().GetNode(), space, kSwitchX, kSwitchY, 1.0f);
  cGUIJYMovieNode* planeNode = root.FindNodeByName(Jy::PureString("PlaneButtonModel"));
  Place(planeNode, space, kPlaneX, kPlaneY, kScale);
  // The plane button is bound and activated only when its model exists. Otherwise it stays
  // inactive, because auto-activation was cleared.
  if (cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(planeNode)) {
    if (Jy::Fp::Model* m = model->GetModel()) {
      mPlaneButton->BindToSpace(m->findSpaceByName(Jy::PureString("plane")),
                                m->findSpaceByName(Jy::PureString("highlight")),
                                m->findSpaceByName(Jy::PureString("touch")));
      mPlaneButton->Activate();
    }
  }
  // The prompts: set up, shown, then laid out in a row by their sizes.
  if (!mPadIcon.IsLoaded()) mPadIcon.Create(Jy::PureString(kPadIcon), true);
  for (std::int32_t i = 0; i < kPrompts; ++i) {
    mPrompts[i]->Setup(mPadIcon.IsLoaded() ? &mPadIcon : nullptr, Jy::PureString(kPromptKeys[i]),
                       kPadIconWidth, true);
    mPrompts[i]->Activate();
  }
  GUI::sGUILayoutMeasureParam spec;
  spec.x = {GUI::sGUILayoutMeasureParam::kAtMost, kRowWidth};
  // The prompts may take up to 100 hundredths in height.
  spec.y = {GUI::sGUILayoutMeasureParam::kAtMost, 100};
  mRow.OnMeasure(spec);
  // The row's own space: prompts with an icon keep to its line.
  cGUIJYModelNode* row = cGUIJYModelNode::AsModelNode(root.FindNodeByName(Jy::PureString("PromptRow")));
  // If the movie has no "PromptRow", the row is measured but never laid out.
  if (row != nullptr) {
    Place(row, space, 0.0f, kRowY, 1.0f);
    GUI::sGUILayoutRefPosition at;
    at.reference = row->GetRootSpace();
    // kRowLeft = -380 with kRowWidth = 760 means the row may span from -380 to 380, centred on the
    // row space.
    at.x = kRowLeft;
    at.y = 0;
    mRow.OnLayout(at, mRow.GetMeasuredSize());
  }
  // The movie's widgets this demo does not use stay out of sight.
  for (const char* unused : {"MetroMenuButton", "MenuSetButton"}) {
    if (cGUIJYMovieNode* node = root.FindNodeByName(Jy::PureString(unused))) {
      // The node is marked as hidden by config as well as made invisible.
      node->SetFlag(cGUIJYMovieNode::kFlagHiddenByConfig, true);
      node->SetVisibility(false);
    }
  }
  // Runs last, after every widget has been placed.
  mNavigation.OnActivate();
}

bool cDemoMenuWidgetsHandler::OnButtonEvent(GUI::sButtonEventData& event) {
  return mNavigation.OnButtonEvent(event);
}

void cDemoMenuWidgetsHandler::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  std::fprintf(stderr, "gui widgets demo: event %d component %d\n", static_cast<int>(event),
               static_cast<int>(componentId));
  std::fflush(stdout);
}

void cDemoMenuWidgetsHandler::Deactivated() { mNavigation.OnDeactivate(); }
