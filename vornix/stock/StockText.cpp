/*
 * Implements the text lookups through the single host instance, keyed by the object's name and the
 * string-table key.
 */
#include "vornix/stock/StockText.h"

#include "vornix/VXEngine.h"
#include "vornix/VXInterface.h"

VXUcs2 VXLocalisedText(const VXTarget& object, const VXUcs2& key) {
  VXInterface* host = VXInterface::m_Instance;
  if (host == nullptr) return key;
  const VXEngine* engine = object.GetEngine();
  // Localisation needs an engine, its flag and the host setting, so an object without an engine is
  // never localised.
  const bool localised = engine != nullptr && engine->GetLocalizationFlag() && host->IsLocalizationEnabled();
  return host->GetStringU16(object.GetName().view(), key.view(), !localised);
}

void VXRegisterShownText(const VXTarget& object, const VXUcs2& key) {
  if (VXInterface::m_Instance != nullptr)
    VXInterface::m_Instance->RegisterStringU16(object.GetName().view(), key.view());
}
