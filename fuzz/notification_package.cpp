// The notification package comes from a download: its version text, its
// "Config.cfg" with the package records, and a picture. 0xFF bytes split the
// input into those parts in that order; the third is the package's
// "pic.jyt". Applying never reaches the fatal stop, and the records keep
// what the lookups answer consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/PushNotificationManager.h"
#include "fuzz/support/FuzzGuard.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

cJXPushNotificationManager* gManager = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gManager = new cJXPushNotificationManager;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && parts.size() < 3) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  parts.resize(3);
  AppTest::MemoryFileSystem files;
  files.files.emplace("p|version.txt", parts[0]);
  files.files.emplace("p|Config.cfg", parts[1]);
  files.files.emplace("p|pic.jyt", parts[2]);
  JyFuzz::mustNotStop([&] {
    gManager->ApplyPackage(files, "p|", (size & 1) != 0);
    for (const cJXPushNotificationManager::sPackageRecord& record : gManager->GetRecords()) {
      // The first record of an id and dialog type answers its lookups.
      if (record.id.length == 0) continue;
      const Jy::PureString key = gManager->GetTextKeyForNotification(record.id, record.dialogType);
      if (key.data == nullptr && key.length != 0) abort();
    }
  });
  return 0;
}
