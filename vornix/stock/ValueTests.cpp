/*
 * Supplies the localised limit for the string tests: Look fetches the host's text for a key, and
 * Choose picks that text or the raw limit by engine version.
 */
#include "vornix/stock/ValueTests.h"

#include <string>

#include "jy/core/String.h"
#include "jy/core/Utf8Util.h"
#include "vornix/VXEngine.h"
#include "vornix/VXInterface.h"

void LocalisedLimit::Look(VXTarget& object, const VXUcs2& key) {
  VXInterface* host = VXInterface::m_Instance;
  if (host == nullptr) {
    // No host to ask (a tool without one): the key stands for itself.
    text = key;
    return;
  }
  // The UTF-16 key is measured first, then encoded into a UTF-8 buffer of exactly that size for
  // the host.
  const std::int32_t size = Jy::Utf8Util::encodedSize(key.data, key.length);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  Jy::Utf8Util::encode(key.data, key.length, reinterpret_cast<std::uint8_t*>(utf8.data()), size);
  // English is requested if either the engine's localization flag or the host's localization is
  // off.
  const bool english = !object.GetEngine()->GetLocalizationFlag() || !host->IsLocalizationEnabled();
  text = host->GetString(object.GetName().view(), Jy::PureString(utf8.data(), size), english);
}

VXUcs2 LocalisedLimit::Choose(const VXTarget& object, const VXUcs2& limit) const {
  // Strictly above 17: version 17 still compares with the raw limit, version 18 with the looked-up
  // text.
  return object.GetEngine()->GetEngineVersion() > kLocalisedVersion ? text : limit;
}
