#include "rvn/operatormenu/SettingsHandler.h"

#include "rvn/operatormenu/hooks/OperatorMenuTable.h"
#include "vornix/VXEngine.h"

void SettingsHandler::DescribeType(VXTypeBuilder<SettingsHandler>& type) { type.Name("SettingsHandler"); }

void SettingsHandler::Initialize() {
  if (auto* table = dynamic_cast<OperatorMenuTable*>(GetEngine())) table->SetSettingsHandler(this);
}
