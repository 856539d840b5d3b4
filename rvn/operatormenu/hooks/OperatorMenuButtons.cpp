/*
 * Returns the buttons of the table's "OperatorMenu" singleton, or a static default-made instance
 * when there is no engine or that object is not OperatorMenuButtons.
 */
#include "rvn/operatormenu/hooks/OperatorMenuButtons.h"

#include "vornix/VXEngine.h"

const OperatorMenuButtons& OperatorMenuButtons::Of(VXEngine* engine) {
  static const OperatorMenuButtons kMadeWith;
  if (engine == nullptr) return kMadeWith;
  const auto* menu = dynamic_cast<const OperatorMenuButtons*>(
      engine->GetTypeManager().GetSingleton(VXStr::Ref("OperatorMenu")));
  return menu != nullptr ? *menu : kMadeWith;
}
