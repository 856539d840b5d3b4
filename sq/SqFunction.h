#pragma once

// Compiled functions (prototypes with their byte code), script closures,
// captured variables (outers) and native closures.

#include <cstdint>
#include <vector>

#include "sq/SqObject.h"

namespace Sq {

// A stack machine: operands live above the frame's locals. "[a, b] -> [c]"
// reads the top of the stack, top last.
enum class Op : uint8_t {
  LoadNull,    // -> [null]
  LoadTrue,    // -> [true]
  LoadFalse,   // -> [false]
  LoadInt,     // -> [a]
  LoadConst,   // -> [constant a]
  LoadRoot,    // -> [root table]
  LoadLocal,   // -> [local a]
  StoreLocal,  // [v] -> [v], local a = v
  GetOuter,    // -> [outer a]
  SetOuter,    // [v] -> [v], outer a = v
  GetEnv,      // -> [this.k] (k = constant a), falling back to the root table
  SetEnv,      // [v] -> [v], this.k = v
  Get,         // [o, k] -> [o.k]
  Set,         // [o, k, v] -> [v]
  NewSlot,     // [o, k, v] -> [v]
  NewMember,   // [o, k, v] -> [o] (table and class bodies; b = 1 static)
  Delete,      // [o, k] -> [old value]
  PrepCall,    // [o, k] -> [o.k, o]
  Call,        // [f, this, args...] -> [result], a = argument count with this
  Pop,         // [v] ->
  PopN,        // a values ->
  ClosePop,    // closes outers of the top a values, then pops them
  Dup,         // [v] -> [v, v]
  Dup2,        // [a, b] -> [a, b, a, b]
  Add,         // binary operators from here to In: [a, b] -> [a op b]
  Sub,
  Mul,
  Div,
  Mod,
  BitAnd,
  BitOr,
  BitXor,
  Shl,
  Shr,
  UShr,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Cmp3,
  InstanceOf,
  In,
  Neg,  // unary operators to TypeOf: [a] -> [op a]
  Not,
  BitNot,
  TypeOf,
  Jmp,        // ip += a
  Jz,         // [c] ->, jump when c is false
  AndJ,       // [c] -> [c] and jump when false, else [c] ->
  OrJ,        // [c] -> [c] and jump when true, else [c] ->
  IncLocal,   // -> [result], local a += 1 or -1 (b: kIncPost, kIncDown)
  IncOuter,   // the same on outer a
  IncEnv,     // the same on this.k (k = constant a)
  IncMember,  // [o, k] -> [result]
  NewTable,   // -> [table]
  NewClass,   // [base]? -> [class], b = 1 with base
  Closure,    // -> [closure of function a]
  Return,     // [v] -> returns v
  ReturnNull,
};

inline constexpr uint8_t kIncPost = 1;
inline constexpr uint8_t kIncDown = 2;

struct Instr {
  Op op;
  uint8_t b;
  int32_t a;
};

struct OuterInfo {
  bool fromLocal;  // a local slot of the enclosing function, else one of its outers
  int32_t index;
};

}  // namespace Sq

struct SQFunctionProto final : SQRefCounted {
  std::vector<Sq::Instr> _code;
  std::vector<int32_t> _lines;  // source line of each instruction
  std::vector<SQObjectPtr> _constants;
  std::vector<SQObjectPtr> _functions;  // nested prototypes
  std::vector<Sq::OuterInfo> _outers;
  SQObjectPtr _name;
  SQObjectPtr _sourcename;
  int32_t _nparams = 1;  // with "this"
  bool _varparams = false;
  int32_t _maxstack = 1;

  int32_t lineAt(size_t ip) const { return ip < _lines.size() ? _lines[ip] : -1; }
};

// A variable captured by a nested function. While its function runs it
// names a stack slot; when the slot's scope ends it keeps the value itself.
struct SQOuter final : SQCollectable {
  SQOuter(Sq::Chain& chain, SQInteger stackIndex) : SQCollectable(chain), _index(stackIndex) {}
  void finalize() override {
    SQObjectPtr v = std::move(_value);
    _value.null();
    _open = false;
  }

  SQInteger _index;
  bool _open = true;
  SQObjectPtr _value;
};

struct SQClosure final : SQCollectable {
  SQClosure(Sq::Chain& chain, SQFunctionProto* proto) : SQCollectable(chain), _proto(OT_FUNCPROTO, proto) {}
  SQFunctionProto* proto() const { return Sq::as<SQFunctionProto>(_proto); }
  void finalize() override {
    auto outers = std::move(_outers);
    _outers.clear();
  }

  SQObjectPtr _proto;
  std::vector<SQObjectPtr> _outers;
};

struct SQNativeClosure final : SQCollectable {
  SQNativeClosure(Sq::Chain& chain, SQFUNCTION fn) : SQCollectable(chain), _function(fn) {}
  void finalize() override {
    auto outers = std::move(_outers);
    _outers.clear();
  }

  SQFUNCTION _function;
  std::vector<SQObjectPtr> _outers;   // pushed after the arguments on every call
  SQInteger _nparamscheck = 0;        // 0 none, n exactly n, -n at least n
  std::vector<SQInteger> _typecheck;  // type bits per parameter, -1 any
  SQObjectPtr _name;
};
