// Links the type registry once the static entries exist, as start-up does,
// so models and animations read in these tests find their kinds.

#include <gtest/gtest.h>

#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"

namespace {

class RegistryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Jy::TypeInfo::update();
    Jy::Log::update();
  }
};

const ::testing::Environment* const registry = ::testing::AddGlobalTestEnvironment(new RegistryEnvironment);

}  // namespace
