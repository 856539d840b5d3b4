// Native objects seen by scripts the way the GUI binds its run-time classes:
// a class per native type (tagged with its descriptor) whose "_get" and "_set"
// members read and write native properties and whose methods are native
// closures carrying their property index as a free variable; instances are
// made without constructor and carry the object's address.

#include <cstring>
#include <string>
#include <vector>

#include "tests/sq/SqFixture.h"

namespace {

// Tests native Widget objects bound to script instances through a class whose tag is the
// descriptor address, so each native recovers both the object and its property table from `this`
// alone. SetUp must run createClass before objectRef or pushObject can use the class, and TearDown
// drops the class reference that createClass added. Property reads and writes go through `_get`
// and `_set`, which look the name up with find and switch on its kind. Method calls go through
// callFunction, which reads the bound property index and checks the argument count before touching
// the widget. Each test releases the instance references it took with objectRef.
struct Widget {
  int value = 0;
  float scale = 1.0f;
  bool visible = false;
  std::string caption;
  int added = 0;
  int methodCalls = 0;
};

// getProperty and setProperty tie each kind to one fixed Widget field (Int to value, Float to
// scale, Bool to visible, String to caption), so two properties of one kind would share a field.
enum class Kind { Int, Float, Bool, String, Method };

struct Property {
  const char* name;
  Kind kind;
  // Compared with the stack top minus one for `this` in callFunction.
  int params;  // methods only
};

// The descriptor that tags the script class.
struct Descriptor {
  const char* name;
  std::vector<Property> properties;
  // Filled by createClass with an added reference that TearDown releases.
  HSQOBJECT scriptClass;
};

// A method's position in this vector is the index bound into its closure, so reordering entries
// changes nothing for callers but must keep indices and entries together.
Descriptor gWidgetClass{"cWidget",
                        {{"Value", Kind::Int, 0},
                         {"Scale", Kind::Float, 0},
                         {"Visible", Kind::Bool, 0},
                         {"Caption", Kind::String, 0},
                         {"Add", Kind::Method, 1},
                         {"IsBig", Kind::Method, 0},
                         {"Describe", Kind::Method, 1}},
                        {}};

// Position 1 must be an instance with an object and a descriptor.
bool handle(HSQUIRRELVM v, Widget*& w, Descriptor*& d) {
  if (sq_gettype(v, 1) != OT_INSTANCE) return false;
  SQUserPointer up = nullptr, tag = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &up, nullptr)) || SQ_FAILED(sq_gettypetag(v, 1, &tag))) return false;
  // An instance made by a script with cWidget() carries the class tag but no user pointer, so it
  // is refused here and every native then fails.
  if (!up || !tag) return false;
  w = static_cast<Widget*>(up);
  d = static_cast<Descriptor*>(tag);
  return true;
}

// Linear exact-name search; a null result makes `_get` and `_set` decline, which scripts see as a
// missing index.
const Property* find(Descriptor* d, const char* name) {
  for (const Property& p : d->properties) {
    if (std::strcmp(p.name, name) == 0) return &p;
  }
  return nullptr;
}

SQInteger getProperty(HSQUIRRELVM v) {
  Widget* w;
  Descriptor* d;
  const SQChar* name = nullptr;
  // A negative return declines the access; the tests show the VM then reports the index as missing
  // or resolves the name from the root table.
  if (!handle(v, w, d) || sq_gettype(v, 2) != OT_STRING) return -1;
  sq_getstring(v, 2, &name);
  const Property* p = find(d, name);
  // Method entries have no field behind them, so they are declined like unknown names.
  if (!p || p->kind == Kind::Method) return -1;
  switch (p->kind) {
    case Kind::Int:
      sq_pushinteger(v, w->value);
      break;
    case Kind::Float:
      sq_pushfloat(v, w->scale);
      break;
    case Kind::Bool:
      sq_pushbool(v, w->visible);
      break;
    default:
      // The explicit size lets the caption hold any bytes, embedded zeros included.
      sq_pushstring(v, w->caption.data(), static_cast<SQInteger>(w->caption.size()));
      break;
  }
  return 1;
}

SQInteger setProperty(HSQUIRRELVM v) {
  Widget* w;
  Descriptor* d;
  const SQChar* name = nullptr;
  if (!handle(v, w, d) || sq_gettype(v, 2) != OT_STRING) return -1;
  sq_getstring(v, 2, &name);
  const Property* p = find(d, name);
  if (!p || p->kind == Kind::Method) return -1;
  switch (p->kind) {
    case Kind::Int: {
      SQInteger i = 0;
      // The `_set` type mask only guarantees a number, bool or string here, not one that matches
      // the property's kind.
      sq_getinteger(v, 3, &i);
      w->value = static_cast<int>(i);
      break;
    }
    case Kind::Float:
      // In the tests, `Scale = 2` passes an integer, which sq_getfloat converts to 2.0f.
      sq_getfloat(v, 3, &w->scale);
      break;
    case Kind::Bool: {
      SQBool b = SQFalse;
      sq_getbool(v, 3, &b);
      w->visible = b != 0;
      break;
    }
    default: {
      const SQChar* s = "";
      sq_getstring(v, 3, &s);
      w->caption = s;
      break;
    }
  }
  // Returning 0 pushes no value for the assignment.
  return 0;
}

SQInteger callFunction(HSQUIRRELVM v) {
  Widget* w;
  Descriptor* d;
  if (!handle(v, w, d)) return -1;
  // A native closure's free variables sit above its call arguments, so the bound index is read
  // from the top and popped before the argument count is checked.
  SQInteger index = -1;
  if (SQ_FAILED(sq_getinteger(v, -1, &index)) || index < 0 ||
      index >= static_cast<SQInteger>(d->properties.size()) ||
      d->properties[static_cast<size_t>(index)].kind != Kind::Method) {
    return -1;
  }
  sq_pop(v, 1);
  const Property& p = d->properties[static_cast<size_t>(index)];
  // Example: Add has params 1, so the stack must hold `this` and one argument (top 2). Add(1, 2)
  // gives top 3 and fails before methodCalls moves; no error text is set, so scripts see "(null)".
  if (sq_gettop(v) != 1 + p.params) return -1;
  ++w->methodCalls;
  // Methods are dispatched by name; a method that is neither Add nor IsBig takes the Describe path
  // below.
  if (std::strcmp(p.name, "Add") == 0) {
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    w->added += static_cast<int>(i);
    return 0;
  }
  if (std::strcmp(p.name, "IsBig") == 0) {
    sq_pushbool(v, w->value > 100);
    return 1;
  }
  // Method closures carry no type mask, so a non-string argument leaves s empty; Describe(5) with
  // value 150 would give "=150".
  const SQChar* s = "";
  sq_getstring(v, 2, &s);
  // With value 150, Describe("v") yields "v=150"; the length -1 measures the temporary up to its
  // zero byte.
  sq_pushstring(v, (std::string(s) + "=" + std::to_string(w->value)).c_str(), -1);
  return 1;
}

// Stores a native closure under a name in the object below the name.
void createFunction(HSQUIRRELVM v, SQFUNCTION f, const char* name, const char* mask) {
  // The target object must be at the top when this is called; after the name and closure are
  // pushed it sits at -3, and sq_newslot pops both, leaving it there.
  sq_pushstring(v, name, -1);
  sq_newclosure(v, f, 0);
  // The prefix accepts a table, class or instance as `this`; for `_set` the full mask
  // `t|y|xsn|b|s` also demands a string key and a number, bool or string value, and fixes the
  // argument count at three.
  std::string full = std::string("t|y|x") + mask;
  sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, full.c_str());
  sq_newslot(v, -3, SQFalse);
}

bool createClass(HSQUIRRELVM v, Descriptor& d) {
  // Saved so that failure can restore the stack and the return value can confirm it is balanced.
  const SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, d.name, -1);
  if (SQ_FAILED(sq_newclass(v, SQFalse))) {
    sq_settop(v, top);
    return false;
  }
  sq_getstackobj(v, -1, &d.scriptClass);
  // The extra reference keeps the class alive independently of its root-table slot.
  sq_addref(v, &d.scriptClass);
  // handle casts this tag back to a Descriptor, so it must stay valid for as long as instances
  // exist.
  sq_settypetag(v, -1, &d);
  // The root table is at -3; this pops the name and class, leaving the root table on the stack.
  sq_newslot(v, -3, SQFalse);
  // Pushed again so its slots can be filled above the root table.
  sq_pushobject(v, d.scriptClass);
  createFunction(v, setProperty, "_set", "sn|b|s");
  createFunction(v, getProperty, "_get", "s");
  for (size_t i = 0; i < d.properties.size(); ++i) {
    if (d.properties[i].kind != Kind::Method) continue;
    sq_pushstring(v, d.properties[i].name, -1);
    sq_pushinteger(v, static_cast<SQInteger>(i));
    // One free variable: the integer index pushed just above.
    sq_newclosure(v, callFunction, 1);
    sq_newslot(v, -3, SQFalse);
  }
  // Pops the class and the root table.
  sq_pop(v, 2);
  return sq_gettop(v) == top;
}

bool pushObject(HSQUIRRELVM v, Descriptor& d, Widget* w) {
  const SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushobject(v, d.scriptClass);
  // sq_createinstance makes the instance without running a constructor, leaving root table, class
  // and instance on the stack.
  if (SQ_FAILED(sq_createinstance(v, -1))) {
    sq_settop(v, top);
    return false;
  }
  // The two removals take out the class and then the root table, leaving only the instance.
  sq_remove(v, -2);
  sq_remove(v, -2);
  // A null w is accepted here; handle later refuses such an instance.
  if (SQ_FAILED(sq_setinstanceup(v, -1, w))) {
    sq_settop(v, top);
    return false;
  }
  return true;
}

class BindingTest : public SqTest::VmFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(createClass(v, gWidgetClass)); }
  void TearDown() override { sq_release(v, &gWidgetClass.scriptClass); }

  // A kept reference to a new instance of the widget.
  HSQOBJECT objectRef(Widget* w) {
    // Returns a null object if pushObject fails; otherwise the caller owns one reference and must
    // release it.
    HSQOBJECT o;
    sq_resetobject(&o);
    if (!pushObject(v, gWidgetClass, w)) return o;
    sq_getstackobj(v, -1, &o);
    sq_addref(v, &o);
    sq_pop(v, 1);
    return o;
  }

  // Runs a compiled script with `self` as "this" (the root table when null):
  // the result as text, or "error: ..." when the run fails.
  std::string run(const std::string& source, HSQOBJECT* self, bool* boolResult = nullptr) {
    // On success, compile leaves exactly one closure above this top.
    const SQInteger top = sq_gettop(v);
    compile(source);
    if (sq_gettop(v) != top + 1) return "compile error";
    if (self && !sq_isnull(*self))
      sq_pushobject(v, *self);
    else
      sq_pushroottable(v);
    std::string out;
    // One argument (`this`), keep the return value, and raise errors to the handler.
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue))) {
      out = "error: " + lastError();
    } else {
      out = text(-1);
      if (boolResult) {
        SQBool b = SQFalse;
        *boolResult = SQ_SUCCEEDED(sq_getbool(v, -1, &b)) && b;
      }
      // Pops the result; the pop below removes the compiled closure on both paths.
      sq_pop(v, 1);
    }
    sq_pop(v, 1);
    EXPECT_EQ(sq_gettop(v), top);
    return out;
  }
};

TEST_F(BindingTest, ClassIsReachableByNameAndTagged) {
  EXPECT_EQ(eval("return typeof cWidget"), "class");
  sq_pushobject(v, gWidgetClass.scriptClass);
  SQUserPointer tag = nullptr;
  sq_gettypetag(v, -1, &tag);
  EXPECT_EQ(tag, &gWidgetClass);
  sq_pop(v, 1);
}

TEST_F(BindingTest, ScriptReadsPropertiesOfThis) {
  Widget w;
  w.value = 17;
  w.scale = 0.5f;
  w.visible = true;
  w.caption = "MBOK";
  HSQOBJECT self = objectRef(&w);
  EXPECT_EQ(run("return Value", &self), "17");
  // 0.5 * 4 prints as "2".
  EXPECT_EQ(run("return this.Scale * 4", &self), "2");
  EXPECT_EQ(run("return Visible && Caption == \"MBOK\"", &self), "true");
  w.value = 18;  // the current value, not a copy
  EXPECT_EQ(run("return this.Value", &self), "18");
  sq_release(v, &self);
}

TEST_F(BindingTest, ScriptWritesPropertiesThroughSet) {
  Widget w;
  HSQOBJECT self = objectRef(&w);
  EXPECT_EQ(run("Caption = \"GO_ONLINE\"; Value = 5; this.Visible = true; Scale = 2; return null", &self),
            "null");
  EXPECT_EQ(w.caption, "GO_ONLINE");
  EXPECT_EQ(w.value, 5);
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(w.scale, 2.0f);
  // Each step runs `_get` then `_set`: 5 + 10 = 15, then ++ gives 16.
  EXPECT_EQ(run("Value += 10; Value++; return Value", &self), "16");
  EXPECT_EQ(w.value, 16);
  sq_release(v, &self);
}

TEST_F(BindingTest, SetRefusesValuesOutsideItsTypeMask) {
  Widget w;
  HSQOBJECT self = objectRef(&w);
  EXPECT_EQ(run("Caption = {}", &self),
            "error: parameter 2 has an invalid type 'table' ; expected: 'integer|float|bool|string'");
  EXPECT_EQ(run("Caption = null", &self),
            "error: parameter 2 has an invalid type 'null' ; expected: 'integer|float|bool|string'");
  EXPECT_EQ(w.caption, "");
  sq_release(v, &self);
}

TEST_F(BindingTest, UnknownMembersFailButGlobalsStayReachable) {
  Widget w;
  HSQOBJECT self = objectRef(&w);
  EXPECT_EQ(run("return Nope", &self), "error: the index 'Nope' does not exist");
  EXPECT_EQ(run("Nope = 1", &self), "error: the index 'Nope' does not exist");
  // The new-slot operator is refused on instances before `_set` is consulted.
  EXPECT_EQ(run("this.Nope <- 1", &self), "error: class instances do not support the new slot operator");
  // An unknown name falls back to the root table after "_get" declines it.
  EXPECT_EQ(run("print(\"p\" + Value); return typeof print", &self), "function");
  EXPECT_EQ(printed, "p0");
  // Reading a method as a value is no property read.
  EXPECT_EQ(run("return typeof Add", &self), "function");
  sq_release(v, &self);
}

TEST_F(BindingTest, MethodsRunWithTheRightNumberOfArguments) {
  Widget w;
  w.value = 150;
  HSQOBJECT self = objectRef(&w);
  // Adds 3 + 4 = 7, and IsBig is true because 150 > 100.
  EXPECT_EQ(run("Add(3); this.Add(4); return IsBig()", &self), "true");
  EXPECT_EQ(w.added, 7);
  EXPECT_EQ(run("return Describe(\"v\")", &self), "v=150");
  // Two Add calls, one IsBig call and one Describe call make 4.
  EXPECT_EQ(w.methodCalls, 4);
  sq_release(v, &self);
}

TEST_F(BindingTest, WrongArgumentCountIsAScriptErrorAndTheNativeIsNotReached) {
  Widget w;
  HSQOBJECT self = objectRef(&w);
  const int calls = w.methodCalls;
  // callFunction returns -1 without setting an error message, hence "(null)".
  EXPECT_EQ(run("Add(1, 2)", &self), "error: (null)");
  EXPECT_EQ(run("Add()", &self), "error: (null)");
  EXPECT_EQ(run("return IsBig(1)", &self), "error: (null)");
  EXPECT_EQ(w.methodCalls, calls);
  EXPECT_EQ(w.added, 0);
  // The VM is fine afterwards.
  EXPECT_EQ(run("Add(2); return IsBig()", &self), "false");
  EXPECT_EQ(w.added, 2);
  sq_release(v, &self);
}

TEST_F(BindingTest, TwoInstancesReachTheirOwnObjects) {
  Widget a, b;
  a.value = 1;
  b.value = 2;
  HSQOBJECT ra = objectRef(&a), rb = objectRef(&b);
  const std::string script = "Add(Value * 10); return Describe(\"x\")";
  // Widget a adds 1 * 10 = 10 and describes itself as "x=1"; b adds 20.
  EXPECT_EQ(run(script, &ra), "x=1");
  EXPECT_EQ(run(script, &rb), "x=2");
  EXPECT_EQ(a.added, 10);
  EXPECT_EQ(b.added, 20);
  sq_release(v, &ra);
  sq_release(v, &rb);
}

TEST_F(BindingTest, InstanceWithoutObjectFailsMemberAccess) {
  HSQOBJECT self = objectRef(nullptr);
  ASSERT_FALSE(sq_isnull(self));
  EXPECT_EQ(run("return Value", &self), "error: the index 'Value' does not exist");
  EXPECT_EQ(run("Add(1)", &self), "error: (null)");
  sq_release(v, &self);
}

TEST_F(BindingTest, NullThisRunsWithTheRootTable) {
  EXPECT_EQ(run("marker <- 5; return this == getroottable()", nullptr), "true");
  EXPECT_EQ(eval("return marker"), "5");
}

TEST_F(BindingTest, BooleanResultOnlyFromABool) {
  Widget w;
  w.value = 500;
  HSQOBJECT self = objectRef(&w);
  bool result = true;
  EXPECT_EQ(run("return 1", &self, &result), "1");
  EXPECT_FALSE(result);  // a number is not a bool
  EXPECT_EQ(run("return IsBig()", &self, &result), "true");
  EXPECT_TRUE(result);
  sq_release(v, &self);
}

TEST_F(BindingTest, InstancesPassedToScriptsAndBack) {
  Widget a, b;
  b.value = 9;
  HSQOBJECT ra = objectRef(&a), rb = objectRef(&b);
  sq_pushroottable(v);
  sq_pushstring(v, "other", -1);
  sq_pushobject(v, rb);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  // other.Value is 9, so a.value becomes 10.
  EXPECT_EQ(run("Value = ::other.Value + 1; return ::other instanceof cWidget", &ra), "true");
  EXPECT_EQ(a.value, 10);
  sq_release(v, &ra);
  sq_release(v, &rb);
}

TEST_F(BindingTest, ScriptsCanMakeInstancesOfTheClassButNotExtendIt) {
  // A script-made instance has no native object: members fail cleanly.
  EXPECT_EQ(eval("local w = cWidget(); return w.Value"), "error: the index 'Value' does not exist");
  // The class was already instantiated by the previous eval, so the VM refuses new members.
  EXPECT_EQ(eval("cWidget.Extra <- 1"), "error: trying to modify a class that has already been instantiated");
}

}  // namespace
