// Ad provider settings and orders as the server configuration gives them:
// the first line is the Wi-Fi order, every further line a provider's list
// split at ",". Nothing is enabled from a short or malformed list, orders
// stay bounded, and stepping through them never leaves the order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/ads/AdManagerService.h"
#include "fuzz/support/FuzzGuard.h"

namespace {

std::vector<Jy::String> splitList(std::string_view line) {
  std::vector<Jy::String> list;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    const std::string_view part =
        line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
    list.emplace_back(Jy::PureString(part.data(), static_cast<std::int32_t>(part.size())));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return list;
}

// Networks that always have an advertisement, so every check and show runs.
class EagerNetworks final : public cAdNetworks {
 public:
  bool Check(eAdProvider) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JyFuzz::guard([&] {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    EagerNetworks networks;
    IphoneAdManagerService service(&networks);
    std::size_t start = 0;
    bool first = true;
    while (start <= input.size()) {
      const std::size_t end = input.find('\n', start);
      const std::string_view line =
          input.substr(start, end == std::string_view::npos ? input.npos : end - start);
      if (first) {
        (void)service.setWifiAdOrder(Jy::PureString(line.data(), static_cast<std::int32_t>(line.size())));
        first = false;
      } else {
        (void)service.enableProvider(splitList(line));
      }
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    if (static_cast<std::int32_t>(service.GetWifiOrder().size()) > IphoneAdManagerService::kMaxOrderEntries) {
      std::abort();
    }
    service.setAdsEnabled(true);
    (void)service.isAdAvailable();
    for (int i = 0; i < IphoneAdManagerService::kMaxOrderEntries + 2; ++i) (void)service.showVideoAd();
    if (service.GetCurrentIndex() > static_cast<std::int32_t>(service.GetWifiOrder().size())) std::abort();
    service.Update();
    service.setAdsEnabled(false);
  });
  return 0;
}
