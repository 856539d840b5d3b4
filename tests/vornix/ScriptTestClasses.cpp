/*
 * Describes and registers the script classes that the framework tests use. Each DescribeType gives
 * its type a script name and declares properties with their providers and defaults, slots,
 * signals, sizes or grouping. VX_REGISTER_TARGET then registers each class. The life-cycle
 * overrides, Relay and Ticker append "name:event" lines to one shared journal, so tests can check
 * the order of the framework's calls.
 */
#include "tests/vornix/ScriptTestClasses.h"

namespace ScriptTest {

// A function-local static is built on first use, so every caller finds it ready whatever the order
// of static initialisation.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

std::string NameOf(const VXTarget* object) {
  return std::string(object->GetName().data, static_cast<std::size_t>(object->GetName().length));
}

namespace {
void Note(const VXTarget* object, const char* event) { Journal().push_back(NameOf(object) + ":" + event); }
}  // namespace

void Timer::DescribeType(VXTypeBuilder<Timer>& type) {
  type.Name("Timer");
  type.Property<&Timer::interval>("interval", VX_PROVIDER(VXFloatPVP, 1.5f));
}
Timer::~Timer() { Note(this, "destroyed"); }
void Timer::PreInitialize() { Note(this, "pre"); }
void Timer::InitializeGeometry() { Note(this, "geometry"); }
void Timer::DestroyGeometry() { Note(this, "ungeometry"); }
void Timer::Initialize() { Note(this, "init"); }
void Timer::PostInitialize() { Note(this, "post"); }
void Timer::Reset() { Note(this, "reset"); }
void Timer::AutoDump() { Note(this, "dump"); }

void Relay::DescribeType(VXTypeBuilder<Relay>& type) {
  type.Name("Relay").InterfaceName("Relays").Implements<Greeter>();
  type.Property<&Relay::last>("last", VX_PROVIDER(VXInt64PVP, -1));
  type.PropertyFamily<&Relay::items>("item", 1, VX_PROVIDER(VXInt64PVP, 0));
  type.Slot<&Relay::In>("in");
  type.Slot<&Relay::Ping>("ping");
  type.SlotFamily<&Relay::SetItem>("set", 4, 1);
  // Raise needs these signal ids, which stay -1 until DescribeType has run.
  sOut = type.Signal<std::int64_t>("out");
  sEcho = type.Signal<std::int64_t>("echo");
  sLoop = type.Signal<VXVoid>("loop");
}
// Records the value, then raises echo before noting "in done", so the journal shows whether echo
// handlers ran inside this call.
void Relay::In(const std::int64_t& value) {
  last = value;
  Journal().push_back(NameOf(this) + ":in " + std::to_string(value));
  Raise(sEcho, value);
  Journal().push_back(NameOf(this) + ":in done");
}
// Counts calls in a static shared by all relays. Raising loop here lets a test connect loop back
// to ping and observe how often it runs.
void Relay::Ping() {
  ++sPings;
  Raise(sLoop);
}
void Relay::SetItem(std::int32_t port, const std::int64_t& value) { items[port] = value; }

void Case::DescribeType(VXTypeBuilder<Case>& type) {
  type.Name("Case").Sizes(2, 4, 8);
  type.PropertyFamily<&Case::value>("value", 0, VX_PROVIDER(VXInt64PVP, 0));
}
void CaseX::DescribeType(VXTypeBuilder<CaseX>& type) { type.Name("CaseX"); }
void StateSwitch::DescribeType(VXTypeBuilder<StateSwitch>& type) {
  type.Name("StateSwitchDMI_AND_Data_RefX").SizedName("StateSwitchX%nDMI_AND_Data_Ref").Sizes(2, 4);
}
void ArrayInt::DescribeType(VXTypeBuilder<ArrayInt>& type) { type.Name("ArrayINT").Sizes(8, 16, 32); }
void Mechanics8::DescribeType(VXTypeBuilder<Mechanics8>& type) { type.Name("MechanicsBase8"); }
void TimerX::DescribeType(VXTypeBuilder<TimerX>& type) { type.Name("TimerX"); }
void Sized::DescribeType(VXTypeBuilder<Sized>& type) {
  type.Name("Sized");
  // Sets the sizes directly on the descriptor: only 4 and 8 are given, and every other entry is
  // -1.
  type.Desc().SetMultiSizes(4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
}

void Paired::DescribeType(VXTypeBuilder<Paired>& type) {
  type.Name("Paired").Group("A", "B");
  type.Property<&Paired::p>("P", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&Paired::q>("Q", VX_PROVIDER(VXInt64PVP, 0));
  type.PropertyFamily<&Paired::a>("A", 0, VX_PROVIDER(VXInt64PVP, 0));
  type.PropertyFamily<&Paired::b>("B", 0, VX_PROVIDER(VXInt64PVP, 0));
}

// Not derived for its ports: it only reuses Paired's members.
void PairedMixed::DescribeType(VXTypeBuilder<PairedMixed>& type) {
  type.Name("PairedMixed").Group("A", "B");
  // Empties the properties held at this point, so only the four declared below remain, in the
  // order P, A, Q, B rather than Paired's.
  type.Desc().properties.removeAll();
  type.Property<&Paired::p>("P", VX_PROVIDER(VXInt64PVP, 0));
  type.PropertyFamily<&Paired::a>("A", 0, VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&Paired::q>("Q", VX_PROVIDER(VXInt64PVP, 0));
  type.PropertyFamily<&Paired::b>("B", 0, VX_PROVIDER(VXInt64PVP, 0));
}

void Animal::DescribeType(VXTypeBuilder<Animal>& type) { type.Name("Animal").BaseType(true); }
void Animal::AutoDump() { Note(this, "dump"); }
void Dog::DescribeType(VXTypeBuilder<Dog>& type) { type.Name("Dog").DumpOrder(1); }
void Cat::DescribeType(VXTypeBuilder<Cat>& type) { type.Name("Cat"); }
void Hidden::DescribeType(VXTypeBuilder<Hidden>& type) { type.Name("Hidden").Unlisted(); }

void Ticker::DescribeType(VXTypeBuilder<Ticker>& type) {
  type.Name("Ticker");
  // Changes only the default of processEnabled, to true.
  type.OverrideProvider("processEnabled", VX_PROVIDER(VXBoolPVP, true));
}
// Registers with the processing queue first, then enables processing only when processEnabled is
// set.
void Ticker::Initialize() {
  RegisterProcessable();
  if (processEnabled) EnableProcess();
}
// Each pass is counted and journalled as "tick", then runs the optional action with this ticker,
// letting a test act from inside processing.
void Ticker::Process(float) {
  ++passes;
  Note(this, "tick");
  if (action != nullptr) action(*this);
}

void Holder::DescribeType(VXTypeBuilder<Holder>& type) {
  type.Name("Holder");
  type.Property<&Holder::timer>("timer", VX_PROVIDER(VXObjectPVPTimer, nullptr));
  type.Property<&Holder::any>("any", VX_PROVIDER(VXObjectPVPVXTarget, nullptr));
  type.Property<&Holder::queueType>("queueType", VX_PROVIDER(VXQueueTypePVP, 0));
  type.Property<&Holder::values>("values", VX_PROVIDER(VXInt64ArrayPVP, Jy::DynamicArray<std::int64_t>()));
  type.Property<&Holder::label>("label", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&Holder::title>("title", VX_PROVIDER(VXUcs2PVP, nullptr));
  type.Property<&Holder::flag>("flag", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&Holder::speed>("speed", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&Holder::old>("old", VX_PROVIDER(VXFloatPVP, 0.0f), VXPropertyDesc::kSaved, 0, 40);
}

void Nine::DescribeType(VXTypeBuilder<Nine>& type) {
  type.Name("Nine").Sizes(9);
  type.PropertyFamily<&Nine::p>("p", 1, VX_PROVIDER(VXInt64PVP, 0));
}

// Registers every one of the eighteen classes described above.
VX_REGISTER_TARGET(Timer);
VX_REGISTER_TARGET(Relay);
VX_REGISTER_TARGET(Case);
VX_REGISTER_TARGET(CaseX);
VX_REGISTER_TARGET(StateSwitch);
VX_REGISTER_TARGET(ArrayInt);
VX_REGISTER_TARGET(Mechanics8);
VX_REGISTER_TARGET(TimerX);
VX_REGISTER_TARGET(Sized);
VX_REGISTER_TARGET(Paired);
VX_REGISTER_TARGET(PairedMixed);
VX_REGISTER_TARGET(Animal);
VX_REGISTER_TARGET(Dog);
VX_REGISTER_TARGET(Cat);
VX_REGISTER_TARGET(Hidden);
VX_REGISTER_TARGET(Ticker);
VX_REGISTER_TARGET(Holder);
VX_REGISTER_TARGET(Nine);

}  // namespace ScriptTest
