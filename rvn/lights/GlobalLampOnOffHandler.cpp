/*
 * Drives each registered lamp list through a controller of its own, keyed by the list's name, and
 * records a state per list. SetState maps -1, 0, 1 and 2 to Release, Off, On and Blink. A list
 * must be added with AddHandler before any state call; an unknown list is logged and ignored.
 * Before a save the states are copied into the State map, and after a load they are replayed
 * through SetState.
 */
#include "rvn/lights/GlobalLampOnOffHandler.h"

#include "jy/core/Log.h"
#include "light/LightController.h"
#include "rvn/lights/LampFx.h"
#include "rvn/lights/Lamps.h"
#include "rvn/lights/LightControllers.h"

extern Jy::Log vornixLog;

void GlobalLampOnOffHandler::DescribeType(VXTypeBuilder<GlobalLampOnOffHandler>& type) {
  type.Name("GlobalLampOnOffHandler");
  type.Property<&GlobalLampOnOffHandler::State>(
      "State", VX_PROVIDER(VXStateMapPVP, (VXMap<VXStr, std::int32_t>())), 3);
  type.Property<&GlobalLampOnOffHandler::OnFx>("OnFx", VX_PROVIDER(VXObjectPVPLampFx, nullptr));
  type.Property<&GlobalLampOnOffHandler::OffFx>("OffFx", VX_PROVIDER(VXObjectPVPLampFx, nullptr));
  type.Property<&GlobalLampOnOffHandler::BlinkFx>("BlinkFx", VX_PROVIDER(VXObjectPVPLampFx, nullptr));
  type.Property<&GlobalLampOnOffHandler::priority>("priority", VX_PROVIDER(VXInt64PVP, 7));
}

void GlobalLampOnOffHandler::AddHandler(LampListBase* list) {
  if (list == nullptr) return;
  // The controller is asked for the list's first lamp at this handler's priority, which is 7
  // unless set.
  SimpleLightController* controller = VXLightControllerBase::GetController(
      this, list->GetLamp(0), static_cast<std::int32_t>(priority), GetName());
  if (controller == nullptr) {
    JY_LOG(vornixLog, Jy::logWarning, "%n: %n has no lamp to drive; not registered", GetName(),
           list->GetName());
    return;
  }
  // An entry starts at state 0 without any effect applied; the controller is first switched by
  // Switch or Release.
  mHandlers.Add(list->GetName(), LHEntry{controller, 0});
}

GlobalLampOnOffHandler::LHEntry* GlobalLampOnOffHandler::Find(LampListBase* list) {
  const std::int32_t index = list != nullptr ? mHandlers.Find(list->GetName()) : -1;
  if (index < 0) {
    JY_LOG(vornixLog, Jy::logWarning, "%n: %n was never registered; ignored", GetName(),
           list != nullptr ? list->GetName() : VXStr::Ref("None"));
    return nullptr;
  }
  return &mHandlers.At(index).value;
}

std::int32_t GlobalLampOnOffHandler::Switch(LampListBase* list, std::int32_t state, LampFx* effect) {
  LHEntry* entry = Find(list);
  if (entry == nullptr) return state;
  // A repeated state does nothing, so a repeated call never restarts the running effect.
  if (entry->state == state) return state;
  entry->state = state;
  if (effect == nullptr) {
    // Recorded; the lamp shows the table's other controllers.
    JY_LOG(vornixLog, Jy::logWarning, "%n: no effect for state %n; the lamp stays released", GetName(),
           state);
    entry->controller->setEnabled(false);
    return state;
  }
  entry->controller->setEnabled(true);
  effect->Apply(entry->controller, true);
  return state;
}

std::int32_t GlobalLampOnOffHandler::Release(LampListBase* list) {
  LHEntry* entry = Find(list);
  // An entry already released has nothing to disable.
  if (entry == nullptr || entry->state == -1) return -1;
  entry->state = -1;
  entry->controller->setEnabled(false);
  return -1;
}

void GlobalLampOnOffHandler::SetState(LampListBase* list, std::int32_t state) {
  switch (state) {
    case -1:
      Release(list);
      break;
    case 0:
      Off(list);
      break;
    case 1:
      On(list);
      break;
    case 2:
      Blink(list);
      break;
    // Any other state value is ignored.
    default:
      break;
  }
}

void GlobalLampOnOffHandler::Reset() {
  for (std::int32_t i = 0; i < mHandlers.Count(); ++i) {
    LHEntry& entry = mHandlers.At(i).value;
    entry.controller->setEnabled(false);
    // State 0 is recorded without applying an effect, so a later Switch to 0 returns early and the
    // lamp stays released.
    entry.state = 0;
  }
}

void GlobalLampOnOffHandler::PreSave() {
  State.RemoveAll();
  // State is rebuilt from scratch on every save, so it holds only registered lists.
  for (std::int32_t i = 0; i < mHandlers.Count(); ++i)
    State.Add(mHandlers.At(i).key, mHandlers.At(i).value.state);
}

bool GlobalLampOnOffHandler::PostLoad() {
  for (std::int32_t i = 0; i < State.Count(); ++i) {
    const VXMapEntry<VXStr, std::int32_t>& saved = State.At(i);
    // Saved names without a handler are dropped.
    if (mHandlers.Find(saved.key) < 0) continue;
    VXTarget* object = GetEngine()->FindObjectByShortID(saved.key);
    // The key is tried as a short ID first, then as a full ID.
    if (object == nullptr) object = GetEngine()->FindObjectByID(saved.key);
    if (object == nullptr || !VXTarget::IsInstanceOf(object->GetDesc(), VXStr::Ref("LampListBase"))) continue;
    SetState(static_cast<LampListBase*>(object), saved.value);
  }
  // The map is emptied once replayed; PreSave fills it again before the next save.
  State.RemoveAll();
  return false;
}
