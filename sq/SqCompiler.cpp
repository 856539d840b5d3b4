/*
 * Compiles source text in a single pass straight to stack-machine instructions, without building a
 * syntax tree. For each function being compiled, a FuncState holds its prototype, locals, captured
 * outers, open loops and the compile-time stack depth. A nested function body pushes a new
 * FuncState and then returns to its parent. Expressions produce an Exp that says where a value
 * lives, and discharge emits the load only when the value itself is needed, so the same Exp can
 * become a store, increment or call instead. The first error is recorded in the CompileError,
 * after which every parser step returns false and compile returns a null object.
 */
#include "sq/SqCompiler.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "sq/SqFunction.h"
#include "sq/SqLexer.h"

namespace Sq {

namespace {

// slot is the stack slot that holds the value. captured is set when a nested function refers to
// the local, so leaving its scope emits ClosePop instead of PopN.
struct LocalVar {
  std::string name;
  int32_t slot;
  bool captured;
};

// Caches one resolved name. Its position in outers matches its position in the prototype's
// _outers.
struct OuterVar {
  std::string name;
  OuterInfo info;
};

struct Loop {
  int32_t depth;  // stack depth that break and continue return to
  // Indexes of Jmp instructions, patched by closeLoop once the loop's exit and continue target are
  // known.
  std::vector<size_t> breaks;
  std::vector<size_t> continues;
};

struct FuncState {
  FuncState* parent = nullptr;
  SQObjectPtr protoObj;
  SQFunctionProto* proto = nullptr;
  std::vector<LocalVar> locals;
  std::vector<OuterVar> outers;
  std::vector<Loop> loops;
  int32_t depth = 0;  // stack slots in use: this, parameters, locals, temporaries
  // Text to constant index, so each distinct string is stored once per function.
  std::unordered_map<std::string, int32_t> stringConstants;
};

// Where the value of an expression is.
enum class EK {
  Value,   // pushed
  Local,   // local slot `index`
  Outer,   // outer `index`
  Member,  // object and key pushed
  Env,     // member `index` (a constant) of "this", or of the root table
};

// index is a slot for Local, an outer index for Outer, and a constant index for Env. Value and
// Member don't use it.
struct Exp {
  EK kind = EK::Value;
  int32_t index = 0;
};

// Net stack change of one instruction, used by emit to track depth and _maxstack. For a call, a
// counts the receiver plus the arguments. f(x, y) pushes the callee, this, x and y (+4), and Call
// 3 removes 3, leaving one result.
int stackEffect(Op op, int32_t a, uint8_t b) {
  switch (op) {
    case Op::LoadNull:
    case Op::LoadTrue:
    case Op::LoadFalse:
    case Op::LoadInt:
    case Op::LoadConst:
    case Op::LoadRoot:
    case Op::LoadLocal:
    case Op::GetOuter:
    case Op::GetEnv:
    case Op::Dup:
    case Op::IncLocal:
    case Op::IncOuter:
    case Op::IncEnv:
    case Op::NewTable:
    case Op::Closure:
      return 1;
    case Op::Dup2:
      return 2;
    case Op::StoreLocal:
    case Op::SetOuter:
    case Op::SetEnv:
    case Op::PrepCall:
    case Op::Neg:
    case Op::Not:
    case Op::BitNot:
    case Op::TypeOf:
    case Op::Jmp:
    case Op::ReturnNull:
      return 0;
    case Op::NewClass:
      // With a base (b set), the base value is replaced by the new class. Without one, the class
      // is pushed.
      return b ? 0 : 1;
    case Op::Set:
    case Op::NewSlot:
    case Op::NewMember:
      // Set and NewSlot reduce object, key and value to one value. NewMember leaves only the table
      // or class under the key and value.
      return -2;
    case Op::Call:
    case Op::PopN:
    case Op::ClosePop:
      return -a;
    default:
      return -1;  // binary operators, Get, Delete, IncMember, Pop, Jz, AndJ, OrJ, Return
  }
}

class Compiler {
 public:
  Compiler(std::string_view source, std::string_view sourceName, CompileError& error)
      : _lex(source), _sourceName(Sq::makeString(sourceName)), _error(error) {}

  // main takes any number of arguments. The first advance loads the first token before any
  // statement is parsed.
  SQObjectPtr run() {
    auto main = newFunction(nullptr, "main");
    main->proto->_varparams = true;
    _fs = main.get();
    if (!advance()) return {};
    while (_tok != TK_EOF) {
      if (!statement()) return {};
    }
    emit(Op::ReturnNull);
    if (!finish(*main)) return {};
    return main->protoObj;
  }

 private:
  // ------------------------------------------------------------ tokens

  bool advance() {
    // _lastLine becomes the line of the token being consumed, and instructions emitted afterwards
    // are tagged with it.
    _lastLine = _lex.line();
    if (!_lex.next()) {
      _error.message = _lex.error();
      _error.line = _lex.errorLine();
      _error.column = _lex.errorColumn();
      _failed = true;
      return false;
    }
    _tok = _lex.token();
    // emit only sets _tooComplex, so checking it at every token stops the parse soon after a
    // function passes its limits.
    if (_tooComplex) return fail("expression too complex");
    return true;
  }

  bool fail(const std::string& message) {
    // Only the first error is kept. Later failures from callers unwinding leave the message and
    // position untouched.
    if (_failed) return false;
    _failed = true;
    _error.message = message;
    _error.line = _lex.line();
    _error.column = _lex.column();
    return false;
  }

  bool expect(int tok) {
    if (_tok != tok) {
      if (tok == TK_IDENTIFIER) return fail("expected 'identifier'");
      return fail("expected '" + tokenText(tok) + "'");
    }
    return advance();
  }

  bool identifier(std::string& name) {
    if (_tok != TK_IDENTIFIER) return fail("expected 'identifier'");
    name = _lex.text();
    return advance();
  }

  // A line break before the current token ends a statement, as does EOF, '}' or ';'.
  bool endOfStatement() const { return _lex.newlineBefore() || _tok == TK_EOF || _tok == '}' || _tok == ';'; }

  bool optionalSemicolon() {
    if (_tok == ';') return advance();
    if (!endOfStatement()) return fail("end of statement expected (; or lf)");
    return true;
  }

  // Counts nesting on every path the parser can recurse through.
  struct Nest {
    // Counts recursion depth and is decremented by the destructor on every exit, including
    // failures. ok() fails once the depth passes kMaxCompileNesting.
    explicit Nest(Compiler& compiler) : owner(compiler) { ++owner._nesting; }
    ~Nest() { --owner._nesting; }
    bool ok() const { return owner._nesting <= kMaxCompileNesting || owner.fail("script nesting too deep"); }
    Compiler& owner;
  };

  // ------------------------------------------------------------ emission

  size_t emit(Op op, int32_t a = 0, uint8_t b = 0) {
    SQFunctionProto* p = _fs->proto;
    p->_code.push_back(Instr{op, b, a});
    p->_lines.push_back(_lastLine);
    _fs->depth += stackEffect(op, a, b);
    if (_fs->depth > p->_maxstack) p->_maxstack = _fs->depth;
    // Exceeding the slot or code-size limit sets a flag instead of failing here, because emit has
    // no result to return.
    if (_fs->depth > kMaxFunctionSlots || p->_code.size() > kMaxFunctionCode) _tooComplex = true;
    return p->_code.size() - 1;
  }

  size_t here() const { return _fs->proto->_code.size(); }

  // Offsets are relative to the instruction after the jump. A jump at 10 patched when here() is 15
  // gets a = 4.
  void patch(size_t jump) { _fs->proto->_code[jump].a = static_cast<int32_t>(here() - (jump + 1)); }

  void jumpTo(size_t target) {
    size_t j = emit(Op::Jmp);
    // A backward jump gets a negative offset. A jump emitted at 12 to target 3 gets a = 3 - 13 =
    // -10.
    _fs->proto->_code[j].a = static_cast<int32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(j + 1));
  }

  // Unlike constant(), this reuses the index of an earlier identical string.
  int32_t stringConstant(const std::string& s) {
    auto it = _fs->stringConstants.find(s);
    if (it != _fs->stringConstants.end()) return it->second;
    auto k = static_cast<int32_t>(_fs->proto->_constants.size());
    _fs->proto->_constants.push_back(Sq::makeString(s));
    _fs->stringConstants.emplace(s, k);
    return k;
  }

  int32_t constant(SQObjectPtr value) {
    auto k = static_cast<int32_t>(_fs->proto->_constants.size());
    _fs->proto->_constants.push_back(std::move(value));
    return k;
  }

  void loadInteger(SQInteger v) {
    // Values that fit 32 bits become an immediate operand. For example, 5000000000 goes into the
    // constant table instead.
    if (v >= INT32_MIN && v <= INT32_MAX)
      emit(Op::LoadInt, static_cast<int32_t>(v));
    else
      emit(Op::LoadConst, constant(SQObjectPtr::integer(v)));
  }

  // Member pops object and key and pushes the value (Get, -1 overall). After discharge the value
  // is always on top of the stack.
  void discharge(Exp& e) {
    switch (e.kind) {
      case EK::Value:
        break;
      case EK::Local:
        emit(Op::LoadLocal, e.index);
        break;
      case EK::Outer:
        emit(Op::GetOuter, e.index);
        break;
      case EK::Member:
        emit(Op::Get);
        break;
      case EK::Env:
        emit(Op::GetEnv, e.index);
        break;
    }
    e.kind = EK::Value;
  }

  // ------------------------------------------------------------ scopes and names

  std::unique_ptr<FuncState> newFunction(FuncState* parent, const std::string& name) {
    auto f = std::make_unique<FuncState>();
    f->parent = parent;
    auto* proto = new SQFunctionProto();
    f->protoObj = SQObjectPtr(OT_FUNCPROTO, proto);
    f->proto = proto;
    proto->_name = Sq::makeString(name);
    proto->_sourcename = _sourceName;
    // Slot 0 always holds the receiver, named "this", so depth starts at 1.
    f->locals.push_back(LocalVar{"this", 0, false});
    f->depth = 1;
    proto->_maxstack = 1;
    return f;
  }

  bool finish(FuncState& f) {
    if (_failed) return false;
    if (_tooComplex) return fail("expression too complex");
    // Guarantees the receiver is counted even for main, whose parameter count is never set.
    f.proto->_nparams = f.proto->_nparams < 1 ? 1 : f.proto->_nparams;
    return true;
  }

  // The local takes the slot of the value pushed just before, so initialising a local emits no
  // store.
  void declareLocal(const std::string& name) { _fs->locals.push_back(LocalVar{name, _fs->depth - 1, false}); }

  static int32_t findLocal(const FuncState* f, const std::string& name) {
    // Searching from the end lets the latest declaration of a name shadow earlier ones.
    for (size_t i = f->locals.size(); i-- > 0;) {
      if (f->locals[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
  }

  // Searches the parent's locals, then recurses through further enclosing functions. For example,
  // a name local to the grandparent becomes outer {false, i} here, where i is the parent's own
  // outer index for that name.
  static int32_t resolveOuter(FuncState* f, const std::string& name) {
    if (!f->parent) return -1;
    for (size_t i = 0; i < f->outers.size(); ++i) {
      if (f->outers[i].name == name) return static_cast<int32_t>(i);
    }
    OuterInfo info{};
    int32_t local = findLocal(f->parent, name);
    if (local >= 0) {
      LocalVar& lv = f->parent->locals[static_cast<size_t>(local)];
      lv.captured = true;
      // Marks the parent's local so its scope exit closes it with ClosePop.
      info = OuterInfo{true, lv.slot};
    } else {
      int32_t up = resolveOuter(f->parent, name);
      if (up < 0) return -1;
      info = OuterInfo{false, up};
    }
    f->outers.push_back(OuterVar{name, info});
    f->proto->_outers.push_back(info);
    return static_cast<int32_t>(f->outers.size() - 1);
  }

  struct Scope {
    size_t locals;
    int32_t depth;
  };

  Scope beginScope() const { return Scope{_fs->locals.size(), _fs->depth}; }

  void endScope(const Scope& s) {
    auto n = static_cast<int32_t>(_fs->locals.size() - s.locals);
    bool captured = false;
    for (size_t i = s.locals; i < _fs->locals.size(); ++i) captured |= _fs->locals[i].captured;
    // emit's stack effect lowers depth by n here. ClosePop is used if any local in the scope was
    // captured.
    if (n > 0) emit(captured ? Op::ClosePop : Op::PopN, n);
    _fs->locals.resize(s.locals);
  }

  // Leaves the scopes above `depth` for a jump; the code after the jump
  // still sees them, so the compile-time depth is kept.
  void unwindTo(int32_t depth) {
    // Always emits ClosePop, since a jump may leave scopes whose locals are captured. Adding n
    // back restores the depth counted for the code that follows in the block.
    int32_t n = _fs->depth - depth;
    if (n > 0) {
      emit(Op::ClosePop, n);
      _fs->depth += n;
    }
  }

  // ------------------------------------------------------------ statements

  bool statement() {
    Nest nest(*this);
    if (!nest.ok()) return false;
    switch (_tok) {
      case ';':
        return advance();
      // A block opens its own scope, so its locals are popped when '}' is reached.
      case '{': {
        if (!advance()) return false;
        Scope s = beginScope();
        while (_tok != '}') {
          if (_tok == TK_EOF) return fail("expected '}'");
          if (!statement()) return false;
        }
        endScope(s);
        return advance();
      }
      case TK_IF:
        return ifStatement();
      case TK_WHILE:
        return whileStatement();
      case TK_DO:
        return doWhileStatement();
      case TK_FOR:
        return forStatement();
      case TK_RETURN: {
        if (!advance()) return false;
        // A return followed by a line break returns null. The next line is not taken as its value.
        if (!endOfStatement()) {
          if (!expressionValue()) return false;
          emit(Op::Return);
        } else {
          emit(Op::ReturnNull);
        }
        return optionalSemicolon();
      }
      case TK_BREAK:
      case TK_CONTINUE: {
        bool isBreak = _tok == TK_BREAK;
        if (_fs->loops.empty()) {
          return fail(isBreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
        }
        if (!advance()) return false;
        // Pops everything pushed since the loop began, so the jump target sees the depth the loop
        // started with.
        unwindTo(_fs->loops.back().depth);
        size_t j = emit(Op::Jmp);
        (isBreak ? _fs->loops.back().breaks : _fs->loops.back().continues).push_back(j);
        return optionalSemicolon();
      }
      case TK_LOCAL:
        return localStatement();
      case TK_FUNCTION:
        return functionStatement();
      case TK_CLASS:
        return classStatement();
      case TK_FOREACH:
      case TK_SWITCH:
      case TK_TRY:
      case TK_CATCH:
      case TK_THROW:
      case TK_ENUM:
      case TK_CONST:
      case TK_YIELD:
      case TK_RESUME:
      case TK_CASE:
      case TK_DEFAULT:
        // These keywords are rejected outright, even though the lexer knows them.
        return fail("'" + tokenText(_tok) + "' is not supported");
      default:
        if (!expressionList()) return false;
        return optionalSemicolon();
    }
  }

  // Comma-separated expressions evaluated for their effect.
  bool expressionList() {
    for (;;) {
      if (!expressionValue()) return false;
      // Each expression's value is popped, so an expression statement leaves depth unchanged.
      emit(Op::Pop);
      if (_tok != ',') return true;
      if (!advance()) return false;
    }
  }

  bool scopedStatement() {
    Scope s = beginScope();
    if (!statement()) return false;
    endScope(s);
    return true;
  }

  bool condition() {
    if (!expect('(')) return false;
    if (!expressionValue()) return false;
    return expect(')');
  }

  bool ifStatement() {
    if (!advance() || !condition()) return false;
    // Jz consumes the condition, so both branches start at the same depth.
    size_t jElse = emit(Op::Jz);
    if (!scopedStatement()) return false;
    if (_tok == TK_ELSE) {
      size_t jEnd = emit(Op::Jmp);
      patch(jElse);
      if (!advance() || !scopedStatement()) return false;
      patch(jEnd);
    } else {
      patch(jElse);
    }
    return true;
  }

  void closeLoop(size_t continueTarget) {
    Loop& loop = _fs->loops.back();
    for (size_t j : loop.breaks) patch(j);
    for (size_t j : loop.continues) {
      _fs->proto->_code[j].a =
          static_cast<int32_t>(static_cast<int64_t>(continueTarget) - static_cast<int64_t>(j + 1));
    }
    _fs->loops.pop_back();
  }

  bool whileStatement() {
    if (!advance()) return false;
    size_t start = here();
    if (!condition()) return false;
    size_t jEnd = emit(Op::Jz);
    // The loop records its depth after Jz has popped the condition, so break and continue unwind
    // to the body's starting depth.
    _fs->loops.push_back(Loop{_fs->depth, {}, {}});
    if (!scopedStatement()) return false;
    jumpTo(start);
    patch(jEnd);
    closeLoop(start);
    return true;
  }

  bool doWhileStatement() {
    if (!advance()) return false;
    size_t start = here();
    _fs->loops.push_back(Loop{_fs->depth, {}, {}});
    if (!scopedStatement()) return false;
    if (!expect(TK_WHILE)) return false;
    // continue in a do-while jumps to the condition, not to the top of the body.
    size_t cond = here();
    if (!condition()) return false;
    size_t jEnd = emit(Op::Jz);
    jumpTo(start);
    patch(jEnd);
    closeLoop(cond);
    if (_tok == ';') return advance();
    return true;
  }

  bool forStatement() {
    if (!advance() || !expect('(')) return false;
    Scope s = beginScope();
    // Init locals belong to scope s, which stays open through the condition, step and body.
    if (_tok == TK_LOCAL) {
      bool isFunction = false;
      if (!localDeclarations(isFunction)) return false;
    } else if (_tok != ';') {
      if (!expressionList()) return false;
    }
    if (!expect(';')) return false;

    size_t condStart = here();
    bool hasCond = _tok != ';';
    size_t jEnd = 0;
    if (hasCond) {
      if (!expressionValue()) return false;
      jEnd = emit(Op::Jz);
    }
    if (!expect(';')) return false;

    // The step is compiled here but runs after the body: cut it out and
    // append it later (its jumps are relative, so it moves unchanged).
    size_t stepStart = here();
    if (_tok != ')') {
      if (!expressionList()) return false;
    }
    if (!expect(')')) return false;
    SQFunctionProto* p = _fs->proto;
    // The step's net stack effect is zero because expressionList pops each value, so removing and
    // re-appending it leaves depth and _maxstack correct.
    std::vector<Instr> stepCode(p->_code.begin() + static_cast<std::ptrdiff_t>(stepStart), p->_code.end());
    std::vector<int32_t> stepLines(p->_lines.begin() + static_cast<std::ptrdiff_t>(stepStart),
                                   p->_lines.end());
    p->_code.resize(stepStart);
    p->_lines.resize(stepStart);

    _fs->loops.push_back(Loop{_fs->depth, {}, {}});
    if (!scopedStatement()) return false;
    // continue targets the re-appended step, which then jumps back to the condition.
    size_t stepAt = here();
    p->_code.insert(p->_code.end(), stepCode.begin(), stepCode.end());
    p->_lines.insert(p->_lines.end(), stepLines.begin(), stepLines.end());
    jumpTo(condStart);
    if (hasCond) patch(jEnd);
    closeLoop(stepAt);
    // The init scope ends after closeLoop, so breaks and the Jz exit land before the PopN that
    // removes the init locals.
    endScope(s);
    return true;
  }

  // "local ..." up to its end; `isFunction` tells a local function, which
  // needs no ';' after its body.
  bool localDeclarations(bool& isFunction) {
    isFunction = false;
    if (!advance()) return false;  // 'local'
    if (_tok == TK_FUNCTION) {
      isFunction = true;
      if (!advance()) return false;
      std::string name;
      if (!identifier(name)) return false;
      emit(Op::LoadNull);
      declareLocal(name);  // visible inside its own body, for recursion
      int32_t slot = _fs->depth - 1;
      if (!functionBody(name)) return false;
      // StoreLocal keeps the closure on the stack after writing it to the slot, so it is popped
      // here.
      emit(Op::StoreLocal, slot);
      emit(Op::Pop);
      return true;
    }
    for (;;) {
      std::string name;
      if (!identifier(name)) return false;
      if (_tok == '=') {
        if (!advance() || !expressionValue()) return false;
      } else {
        // A name is declared only after its initializer, so in "local x = x" the right side refers
        // to an outer or environment x.
        emit(Op::LoadNull);
      }
      declareLocal(name);
      if (_tok != ',') return true;
      if (!advance()) return false;
    }
  }

  bool localStatement() {
    bool isFunction = false;
    if (!localDeclarations(isFunction)) return false;
    return isFunction || optionalSemicolon();
  }

  bool functionStatement() {
    if (!advance()) return false;
    std::string name;
    if (!identifier(name)) return false;
    // "function f() {...}" adds f as a new slot of the current "this", and the result of NewSlot
    // is popped.
    emit(Op::LoadLocal, 0);
    emit(Op::LoadConst, stringConstant(name));
    if (!functionBody(name)) return false;
    emit(Op::NewSlot);
    emit(Op::Pop);
    return true;
  }

  bool classStatement() {
    if (!advance()) return false;
    std::string name;
    if (!identifier(name)) return false;
    emit(Op::LoadLocal, 0);
    emit(Op::LoadConst, stringConstant(name));
    if (!classBody()) return false;
    emit(Op::NewSlot);
    emit(Op::Pop);
    return true;
  }

  // Parameters and body of a function; leaves the closure pushed.
  bool functionBody(const std::string& name) {
    if (!expect('(')) return false;
    auto child = newFunction(_fs, name);
    FuncState* parent = _fs;
    _fs = child.get();
    int32_t nparams = 1;
    while (_tok != ')') {
      if (_tok == TK_VARPARAMS) return fail("variable arguments are not supported");
      std::string param;
      if (!identifier(param)) return false;
      if (_tok == '=') return fail("default parameters are not supported");
      // Parameters take slots 1, 2, ... with no code emitted, because the caller has already
      // pushed the arguments.
      _fs->locals.push_back(LocalVar{param, _fs->depth, false});
      ++_fs->depth;
      ++nparams;
      if (_fs->depth > _fs->proto->_maxstack) _fs->proto->_maxstack = _fs->depth;
      if (_fs->depth > kMaxFunctionSlots) return fail("too many parameters");
      if (_tok == ',') {
        if (!advance()) return false;
      } else if (_tok != ')') {
        return fail("expected ')' or ','");
      }
    }
    if (!advance()) return false;
    // The count includes the receiver, so function f(a, b) gets 3.
    _fs->proto->_nparams = nparams;
    if (!statement()) return false;
    emit(Op::ReturnNull);
    if (!finish(*child)) return false;
    _fs = parent;
    auto index = static_cast<int32_t>(_fs->proto->_functions.size());
    // The child prototype is owned through the parent's _functions. Closure refers to it by index.
    _fs->proto->_functions.push_back(child->protoObj);
    emit(Op::Closure, index);
    return true;
  }

  // "{ members }" after 'class' (and its name); leaves the class pushed.
  bool classBody() {
    bool hasBase = false;
    if (_tok == TK_EXTENDS) {
      if (!advance()) return false;
      Exp base;
      // Only a postfix expression can follow extends, so "extends a.b" works but a binary
      // expression does not.
      if (!postfix(base)) return false;
      discharge(base);
      hasBase = true;
    }
    if (!expect('{')) return false;
    emit(Op::NewClass, 0, hasBase ? 1 : 0);
    while (_tok != '}') {
      bool isStatic = false;
      if (_tok == TK_STATIC) {
        isStatic = true;
        if (!advance()) return false;
      }
      if (!member(true)) return false;
      // NewMember's b operand carries the static flag. Members may be separated by ';', ',' or
      // nothing.
      emit(Op::NewMember, 0, isStatic ? 1 : 0);
      if (_tok == ';' || _tok == ',') {
        if (!advance()) return false;
      }
    }
    return advance();
  }

  // One "key = value" entry of a table or class body: pushes key and value.
  bool member(bool inClass) {
    switch (_tok) {
      case TK_FUNCTION: {
        if (!advance()) return false;
        std::string name;
        if (!identifier(name)) return false;
        emit(Op::LoadConst, stringConstant(name));
        return functionBody(name);
      }
      case TK_CONSTRUCTOR:
        // In a table, constructor is not a member name, so it falls through to the error.
        if (!inClass) break;
        if (!advance()) return false;
        emit(Op::LoadConst, stringConstant("constructor"));
        return functionBody("constructor");
      case '[':
        // "[expr] = expr" pushes a computed key followed by the value.
        if (!advance() || !expressionValue() || !expect(']') || !expect('=')) return false;
        return expressionValue();
      case TK_IDENTIFIER: {
        std::string name = _lex.text();
        if (!advance()) return false;
        emit(Op::LoadConst, stringConstant(name));
        if (!expect('=')) return false;
        return expressionValue();
      }
      case TK_EOF:
        return fail("expected '}'");
      default:
        break;
    }
    return fail("expected a member declaration");
  }

  bool tableConstructor() {
    if (!advance()) return false;  // '{'
    emit(Op::NewTable);
    while (_tok != '}') {
      if (!member(false)) return false;
      // Table members never set the static flag, and commas between them are optional.
      emit(Op::NewMember);
      if (_tok == ',') {
        if (!advance()) return false;
      }
    }
    return advance();
  }

  // ------------------------------------------------------------ expressions

  bool expressionValue() {
    Exp e;
    if (!expression(e)) return false;
    discharge(e);
    return true;
  }

  bool expression(Exp& e) {
    Nest nest(*this);
    if (!nest.ok()) return false;
    // Assignment and '?' are checked only after the whole binary expression. Their right sides go
    // back through expressionValue, so "a = b = c" nests to the right.
    if (!binary(e, 1)) return false;
    switch (_tok) {
      case '=':
      case TK_NEWSLOT:
      case TK_PLUSEQ:
      case TK_MINUSEQ:
      case TK_MULEQ:
      case TK_DIVEQ:
      case TK_MODEQ:
        return assignment(e);
      case '?': {
        discharge(e);
        if (!advance()) return false;
        size_t jElse = emit(Op::Jz);
        // The else branch is compiled from the depth before the then value was counted, so the two
        // branches together count as one pushed value.
        int32_t depth = _fs->depth;
        if (!expressionValue() || !expect(':')) return false;
        size_t jEnd = emit(Op::Jmp);
        patch(jElse);
        _fs->depth = depth;
        if (!expressionValue()) return false;
        patch(jEnd);
        e.kind = EK::Value;
        return true;
      }
      default:
        return true;
    }
  }

  static Op compoundOp(int tok) {
    switch (tok) {
      case TK_PLUSEQ:
        return Op::Add;
      case TK_MINUSEQ:
        return Op::Sub;
      case TK_MULEQ:
        return Op::Mul;
      case TK_DIVEQ:
        return Op::Div;
      default:
        return Op::Mod;
    }
  }

  bool assignment(Exp& e) {
    const int op = _tok;
    if (e.kind == EK::Value) return fail("can't assign expression");
    // Locals and outers are plain variables, so the slot-creating '<-' is refused for them.
    if (op == TK_NEWSLOT && (e.kind == EK::Local || e.kind == EK::Outer)) {
      return fail("can't 'create' a local slot");
    }
    if (!advance()) return false;
    switch (e.kind) {
      case EK::Local:
        // A compound operator loads the old value, computes with the right side, then stores.
        // StoreLocal leaves the result as the expression's value.
        if (op != '=') emit(Op::LoadLocal, e.index);
        if (!expressionValue()) return false;
        if (op != '=') emit(compoundOp(op));
        emit(Op::StoreLocal, e.index);
        break;
      case EK::Outer:
        if (op != '=') emit(Op::GetOuter, e.index);
        if (!expressionValue()) return false;
        if (op != '=') emit(compoundOp(op));
        emit(Op::SetOuter, e.index);
        break;
      case EK::Member:
        if (op == '=' || op == TK_NEWSLOT) {
          if (!expressionValue()) return false;
          emit(op == '=' ? Op::Set : Op::NewSlot);
        } else {
          // Dup2 copies object and key, so Get reads the old value while the originals stay below
          // for Set.
          emit(Op::Dup2);
          emit(Op::Get);
          if (!expressionValue()) return false;
          emit(compoundOp(op));
          emit(Op::Set);
        }
        break;
      case EK::Env:
        if (op == TK_NEWSLOT) {
          // "name <- v" on an unresolved name creates the slot in the current "this", not through
          // SetEnv.
          emit(Op::LoadLocal, 0);
          emit(Op::LoadConst, e.index);
          if (!expressionValue()) return false;
          emit(Op::NewSlot);
        } else {
          if (op != '=') emit(Op::GetEnv, e.index);
          if (!expressionValue()) return false;
          if (op != '=') emit(compoundOp(op));
          emit(Op::SetEnv, e.index);
        }
        break;
      case EK::Value:
        break;
    }
    e.kind = EK::Value;
    return true;
  }

  // A higher number binds tighter. 0 marks a token that is not a binary operator and ends binary's
  // loop.
  static int precedence(int tok) {
    switch (tok) {
      case TK_OR:
        return 1;
      case TK_AND:
        return 2;
      case '|':
        return 3;
      case '^':
        return 4;
      case '&':
        return 5;
      case TK_EQ:
      case TK_NE:
      case TK_3WAYSCMP:
        return 6;
      case '<':
      case '>':
      case TK_LE:
      case TK_GE:
      case TK_INSTANCEOF:
      case TK_IN:
        return 7;
      case TK_SHIFTL:
      case TK_SHIFTR:
      case TK_USHIFTR:
        return 8;
      case '+':
      case '-':
        return 9;
      case '*':
      case '/':
      case '%':
        return 10;
      default:
        return 0;
    }
  }

  static Op binaryOp(int tok) {
    switch (tok) {
      case '|':
        return Op::BitOr;
      case '^':
        return Op::BitXor;
      case '&':
        return Op::BitAnd;
      case TK_EQ:
        return Op::Eq;
      case TK_NE:
        return Op::Ne;
      case TK_3WAYSCMP:
        return Op::Cmp3;
      case '<':
        return Op::Lt;
      case '>':
        return Op::Gt;
      case TK_LE:
        return Op::Le;
      case TK_GE:
        return Op::Ge;
      case TK_INSTANCEOF:
        return Op::InstanceOf;
      case TK_IN:
        return Op::In;
      case TK_SHIFTL:
        return Op::Shl;
      case TK_SHIFTR:
        return Op::Shr;
      case TK_USHIFTR:
        return Op::UShr;
      case '+':
        return Op::Add;
      case '-':
        return Op::Sub;
      case '*':
        return Op::Mul;
      case '/':
        return Op::Div;
      default:
        return Op::Mod;
    }
  }

  bool binary(Exp& e, int minPrecedence) {
    if (!unary(e)) return false;
    for (;;) {
      const int p = precedence(_tok);
      // Operators weaker than the caller's minimum are left for an outer call.
      if (p == 0 || p < minPrecedence) return true;
      const int op = _tok;
      discharge(e);
      if (!advance()) return false;
      Exp rhs;
      if (op == TK_AND || op == TK_OR) {
        // stackEffect counts AndJ/OrJ as popping the left operand, so depth balances once the
        // right operand pushes its value. The jump is patched to land just after the right
        // operand.
        size_t j = emit(op == TK_AND ? Op::AndJ : Op::OrJ);
        if (!binary(rhs, p + 1)) return false;
        discharge(rhs);
        patch(j);
      } else {
        // Parsing the right side at p + 1 makes operators of equal precedence associate left. In
        // "a - b - c", (a - b) is emitted before c is read.
        if (!binary(rhs, p + 1)) return false;
        discharge(rhs);
        emit(binaryOp(op));
      }
      e.kind = EK::Value;
    }
  }

  bool increment(Exp& e, uint8_t flags) {
    switch (e.kind) {
      case EK::Local:
        emit(Op::IncLocal, e.index, flags);
        break;
      case EK::Outer:
        emit(Op::IncOuter, e.index, flags);
        break;
      case EK::Env:
        emit(Op::IncEnv, e.index, flags);
        break;
      case EK::Member:
        // The object and key already pushed by postfix form the target, so no operand is needed.
        emit(Op::IncMember, 0, flags);
        break;
      case EK::Value:
        return fail("can't '++' or '--' an expression");
    }
    e.kind = EK::Value;
    return true;
  }

  bool unary(Exp& e) {
    Nest nest(*this);
    if (!nest.ok()) return false;
    Op op = Op::Neg;
    switch (_tok) {
      case '-':
        op = Op::Neg;
        break;
      case '!':
        op = Op::Not;
        break;
      case '~':
        op = Op::BitNot;
        break;
      case TK_TYPEOF:
        op = Op::TypeOf;
        break;
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        // Prefix forms carry no kIncPost flag, while postfix ones add it in postfix().
        const uint8_t flags = _tok == TK_MINUSMINUS ? kIncDown : 0;
        if (!advance() || !postfix(e)) return false;
        return increment(e, flags);
      }
      case TK_DELETE:
        if (!advance() || !postfix(e)) return false;
        if (e.kind != EK::Member) return fail("can't delete an expression");
        emit(Op::Delete);
        e.kind = EK::Value;
        return true;
      case TK_CLONE:
      case TK_RESUME:
        return fail("'" + tokenText(_tok) + "' is not supported");
      default:
        return postfix(e);
    }
    // A unary operator applies to the next unary operand only, so "-a * b" emits Neg before the
    // multiplication.
    if (!advance() || !unary(e)) return false;
    discharge(e);
    emit(op);
    return true;
  }

  bool postfix(Exp& e) {
    if (!primary(e)) return false;
    for (;;) {
      switch (_tok) {
        case '.': {
          discharge(e);
          if (!advance()) return false;
          std::string name;
          if (_tok == TK_CONSTRUCTOR) {
            name = "constructor";
            if (!advance()) return false;
          } else if (!identifier(name)) {
            return false;
          }
          emit(Op::LoadConst, stringConstant(name));
          e.kind = EK::Member;
          break;
        }
        case '[':
          discharge(e);
          if (!advance() || !expressionValue() || !expect(']')) return false;
          e.kind = EK::Member;
          break;
        case '(': {
          switch (e.kind) {
            case EK::Member:
              // For a method call, PrepCall works on the pushed object and key, leaving depth
              // unchanged.
              emit(Op::PrepCall);
              break;
            default:
              discharge(e);
              emit(Op::LoadLocal, 0);  // plain calls pass the caller's "this"
              break;
          }
          if (!advance()) return false;
          // Starts at 1 for the receiver, so f(x, y) emits Call 3.
          int32_t nargs = 1;
          while (_tok != ')') {
            if (!expressionValue()) return false;
            ++nargs;
            if (_tok == ',') {
              if (!advance()) return false;
            } else if (_tok != ')') {
              return fail("expected ')' or ','");
            }
          }
          if (!advance()) return false;
          emit(Op::Call, nargs);
          e.kind = EK::Value;
          break;
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
          // "a" followed by "++b" on the next line stays two statements instead of a postfix
          // increment.
          if (_lex.newlineBefore()) return true;
          const uint8_t flags = static_cast<uint8_t>(kIncPost | (_tok == TK_MINUSMINUS ? kIncDown : 0));
          if (!increment(e, flags)) return false;
          return advance();
        }
        default:
          return true;
      }
    }
  }

  bool primary(Exp& e) {
    e.kind = EK::Value;
    switch (_tok) {
      case TK_IDENTIFIER: {
        const std::string name = _lex.text();
        // Resolution order is local of this function, then a variable of an enclosing function,
        // then a member looked up at run time through GetEnv.
        int32_t local = findLocal(_fs, name);
        if (local >= 0) {
          e.kind = EK::Local;
          e.index = _fs->locals[static_cast<size_t>(local)].slot;
        } else {
          int32_t outer = resolveOuter(_fs, name);
          if (outer >= 0) {
            e.kind = EK::Outer;
            e.index = outer;
          } else {
            e.kind = EK::Env;
            e.index = stringConstant(name);
          }
        }
        return advance();
      }
      case TK_THIS:
        emit(Op::LoadLocal, 0);
        return advance();
      case TK_DOUBLE_COLON: {
        if (!advance()) return false;
        std::string name;
        if (!identifier(name)) return false;
        emit(Op::LoadRoot);
        // "::name" reads the name from the root table as a member, so it can also be assigned or
        // called.
        emit(Op::LoadConst, stringConstant(name));
        e.kind = EK::Member;
        return true;
      }
      case TK_INTEGER:
        loadInteger(_lex.integer());
        return advance();
      case TK_FLOAT:
        emit(Op::LoadConst, constant(SQObjectPtr::real(_lex.real())));
        return advance();
      case TK_STRING_LITERAL:
        emit(Op::LoadConst, stringConstant(_lex.text()));
        return advance();
      case TK_NULL:
        emit(Op::LoadNull);
        return advance();
      case TK_TRUE:
        emit(Op::LoadTrue);
        return advance();
      case TK_FALSE:
        emit(Op::LoadFalse);
        return advance();
      case TK___LINE__:
        loadInteger(_lex.line());
        return advance();
      case TK___FILE__:
        // constant() adds a fresh copy of the source name on each use.
        emit(Op::LoadConst, constant(_sourceName));
        return advance();
      case '(':
        if (!advance() || !expressionValue()) return false;
        return expect(')');
      case '{':
        return tableConstructor();
      case TK_FUNCTION:
        if (!advance()) return false;
        return functionBody("unnamed");
      case TK_CLASS:
        if (!advance()) return false;
        return classBody();
      case TK_BASE:
        return fail("'base' is not supported");
      case TK_EOF:
        return fail("expression expected");
      default:
        return fail("expression expected");
    }
  }

  Lexer _lex;
  SQObjectPtr _sourceName;
  CompileError& _error;
  FuncState* _fs = nullptr;
  int _tok = TK_EOF;
  int _lastLine = 1;
  int _nesting = 0;
  bool _failed = false;
  bool _tooComplex = false;
};

}  // namespace

// On failure the result is a null object, and error holds the message, line and column.
SQObjectPtr compile(std::string_view source, std::string_view sourceName, CompileError& error) {
  Compiler c(source, sourceName, error);
  return c.run();
}

}  // namespace Sq
