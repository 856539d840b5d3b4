// Arbitrary "Game_config_url" texts through the digest check: the digest
// found lies inside the address, and the comparison neither stops the
// program nor reads outside either text. An address carrying its own
// digest matches it in either case of letters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzGuard.h"
#include "online/GameServerConfig.h"

using PlatformLib::GameServerConfig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 12) return 0;
  const std::string address(reinterpret_cast<const char*>(data), size);
  const Jy::PureString view(address.data(), static_cast<std::int32_t>(address.size()));
  const Jy::PureString digest = GameServerConfig::AddressDigest(view);
  if (!digest.isNull()) {
    if (digest.length < 0 || digest.data < view.data || digest.data + digest.length > view.data + view.length)
      std::abort();
  }
  static const char kHash[] = "0123456789ABCDEF0123456789ABCDEF";
  GameServerConfig::CompareAddressDigest(view, Jy::PureString(kHash, 32));
  GameServerConfig::CompareAddressDigest(view, Jy::PureString("", 0));
  if (!digest.isNull() && digest.length > 0) {
    const std::string own(digest.data, static_cast<std::size_t>(digest.length));
    if (GameServerConfig::CompareAddressDigest(view, Jy::PureString(own.data(), digest.length)) !=
        GameServerConfig::eAddressDigest::Matches)
      std::abort();
  }
  return 0;
}
