#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dmd/DotMatrixDevice.h"
#include "dmd/GameServices.h"
#include "jy/io/InputStream.h"
#include "jy/load/LoadRepository.h"
#include "platformlib/io/DataBuffer.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/runtime/VXTable.h"
#include "tests/dmd/DotMatrixTestSupport.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/DataBufferIOHandler.h"

namespace DotMatrixTest {

// The object's name without the "Table." of the skeleton.
inline std::string ShortName(const VXTarget* object) {
  const std::string name(object->GetName().data, static_cast<std::size_t>(object->GetName().length));
  return name.substr(name.rfind('.') + 1);
}

// A display interface that paints a bar of its priority's width in row 0
// and logs what the display layer asks of it. Display claims the display
// as its stopProcess says; "leaveOnStep" makes it leave the list in its
// next step, as an interface that ran empty.
class TestDMI : public VXTargetClass<TestDMI, DMInterfaceBase> {
 public:
  static inline std::vector<std::string> sLog;
  bool leaveOnStep = false;
  std::int32_t clears = 0;
  std::int32_t links = 0;

  static void DescribeType(VXTypeBuilder<TestDMI>& type) {
    type.Name("TestDMI");
    type.Property<&TestDMI::leaveOnStep>("leaveOnStep", VX_PROVIDER(VXBoolPVP, false), 0);
  }
  void DMInit(DotMatrix*) override { ++links; }
  void ProcessDMI() override {
    sLog.push_back("step " + Name());
    if (!leaveOnStep) return;
    Run = false;
    GetDotMatrix()->Remove(this);
  }
  bool Display(DotMatrix* layer) override {
    sLog.push_back("paint " + Name());
    std::uint8_t* row = layer->GetDevice()->presentBuffer();
    for (std::int32_t x = 0; x < Priority && x < DotMatrixDevice::kWidth; ++x) row[x] = 2;
    return stopProcess;
  }
  void DumpInterface() override { sLog.push_back("dump " + Name()); }
  void Clear() override { ++clears; }
  bool ClearIfNotVisible() override { return true; }
  std::string Name() const { return ShortName(this); }
};

inline void RegisterTestTypes() {
  RegisterDotMatrixTypes();
  VXRegisterTypes<TestDMI>();
}

using StockTest::Skeleton;

// A running table over its own device, started from a skeleton.
class Table {
 public:
  DotMatrixDevice device;
  std::unique_ptr<VXTable> table;

  Table(const std::string& skeleton, std::int32_t frameworkVersion = 10, std::int32_t debugVersion = 0) {
    RegisterTestTypes();
    device.setFolder("t/dotmatrix/");
    table = std::make_unique<VXTable>(10000, frameworkVersion, debugVersion, &device);
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    EXPECT_TRUE(table->LoadScriptText(stream));
    table->SetSaveVersion(44);
    table->AddToLoadRepository(Jy::PureString(""), Jy::PureString(""));
  }
  // The life cycle up to the first frame.
  void Start() {
    table->PreInitialize();
    table->InitializeGeometry();
    table->Initialize();
    table->PostInitialize();
    table->Reset();
  }
  template <class T = TestDMI>
  T* Find(const char* name) {
    return static_cast<T*>(table->FindObjectByShortID(VXStr::Ref(name)));
  }
  DotMatrix& Layer() { return *table->GetDotMatrix(); }
  std::vector<std::uint8_t> Save() {
    PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(4096));
    DataBufferIOHandler out(buffer);
    table->Save(out);
    const std::uint8_t* data = buffer->GetData();
    return std::vector<std::uint8_t>(data, data + out.GetPosition());
  }
  bool Load(const std::vector<std::uint8_t>& bytes) {
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return table->LoadState(in, true);
  }
  // The display list's names, highest priority first.
  std::string List() {
    std::string names;
    for (std::int32_t i = 0; i < Layer().GetInterfaceCount(); ++i) {
      if (!names.empty()) names += ",";
      names += ShortName(Layer().GetInterface(i));
    }
    return names;
  }
};

// Every test ends with an empty load repository, image store and game
// arena: fonts queued and never loaded go with the table.
class DotMatrixLayerTest : public DmdTest::DotMatrixTest {
 protected:
  void SetUp() override { TestDMI::sLog.clear(); }
  void TearDown() override {
    dotMatrixLoadRepository().removeAll();
    DmdTest::DotMatrixTest::TearDown();
  }
};

}  // namespace DotMatrixTest
