// The functions every script can call: print, error, type, getroottable and
// assert in the root table, and the default delegates of numbers, strings and
// tables (x.tostring(), s.len(), t.rawin(k), ...).

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "sq/SqVm.h"
#include "sq/squirrel.h"

namespace Sq {

namespace {

// Argument i of the running native call, counted from 1 at the stack base. Argument 1 is the
// receiver, so a script's first argument is argument 2.
const SQObjectPtr& arg(HSQUIRRELVM v, SQInteger i) { return v->at(v->_stackbase + i - 1); }

// Pushes one value and returns 1, the number of values the native function hands back. Functions
// that return 0 push nothing.
SQInteger pushResult(HSQUIRRELVM v, SQObjectPtr o) {
  v->push(o);
  return 1;
}

SQInteger base_print(HSQUIRRELVM v) {
  std::string text = toText(arg(v, 2));
  // The text is passed as a "%s" argument, so a '%' inside it is printed as it is. With no print
  // function set, nothing is written.
  if (v->_printfunc) v->_printfunc(v, "%s", text.c_str());
  return 0;
}

SQInteger base_error(HSQUIRRELVM v) {
  std::string text = toText(arg(v, 2));
  if (v->_errorfunc) v->_errorfunc(v, "%s", text.c_str());
  return 0;
}

SQInteger base_type(HSQUIRRELVM v) { return pushResult(v, makeString(typeName(arg(v, 2)._type))); }

SQInteger base_getroottable(HSQUIRRELVM v) { return pushResult(v, v->_roottable); }

SQInteger base_assert(HSQUIRRELVM v) {
  // When isFalse holds for the argument, the call raises a script error. Any other value returns
  // no result.
  if (isFalse(arg(v, 2))) return sq_throwerror(v, "assertion failed");
  return 0;
}

// Reads a number from the start of a text as strtol and strtod would (at
// least one character must be used), in the C locale.
bool textToNumber(std::string_view s, SQObjectPtr& out) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  std::string_view rest = s.substr(i);
  // Any '.' after the leading whitespace selects the floating path, even one after the number. "12
  // x.5" reads as 12.0, while "1e5" has no '.' and reads as the integer 1.
  const bool isFloat = rest.find('.') != std::string_view::npos;
  if (isFloat) {
    std::string_view body = rest;
    // from_chars accepts no leading '+', so it is dropped here. A '-' is left for from_chars to
    // read.
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    double d = 0;
    auto r = std::from_chars(body.data(), body.data() + body.size(), d);
    if (r.ptr == body.data()) return false;
    // On out-of-range input from_chars leaves d unchanged, so a value is set here.
    if (r.ec == std::errc::result_out_of_range) d = std::numeric_limits<double>::infinity();
    // A finite double beyond SQFloat's range becomes an infinity of the same sign before the
    // narrowing cast.
    if (std::fabs(d) > std::numeric_limits<SQFloat>::max() && !std::isinf(d)) {
      d = d > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    }
    out = SQObjectPtr::real(static_cast<SQFloat>(d));
    return true;
  }
  bool negative = false;
  size_t j = 0;
  if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) negative = rest[j++] == '-';
  size_t digits = 0;
  uint64_t value = 0;
  bool overflow = false;
  // Digits are still consumed after an overflow, but value stops growing.
  while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') {
    uint64_t d = static_cast<uint64_t>(rest[j] - '0');
    // value * 10 + d would exceed UINT64_MAX exactly when value > (UINT64_MAX - d) / 10.
    if (value > (UINT64_MAX - d) / 10)
      overflow = true;
    else
      value = value * 10 + d;
    ++j;
    ++digits;
  }
  // A bare sign or a text with no leading digit fails. Text after the digits is ignored, so
  // "42abc" gives 42.
  if (digits == 0) return false;
  // Saturate like strtol.
  SQInteger result;
  if (negative) {
    // A negative magnitude may reach 2^63. "-9223372036854775808" gives 0 - 2^63 as uint64, which
    // is 2^63 and casts to INT64_MIN, and anything larger saturates there.
    result = (overflow || value > uint64_t{1} << 63) ? INT64_MIN : static_cast<SQInteger>(0 - value);
  } else {
    result =
        (overflow || value > static_cast<uint64_t>(INT64_MAX)) ? INT64_MAX : static_cast<SQInteger>(value);
  }
  out = SQObjectPtr::integer(result);
  return true;
}

SQInteger default_tointeger(HSQUIRRELVM v) {
  const SQObjectPtr& self = arg(v, 1);
  switch (self._type) {
    case OT_INTEGER:
    case OT_FLOAT:
      return pushResult(v, SQObjectPtr::integer(toInteger(self)));
    case OT_BOOL:
      // A bool keeps its value in nInteger, and any nonzero value counts as 1.
      return pushResult(v, SQObjectPtr::integer(self._unVal.nInteger ? 1 : 0));
    case OT_STRING: {
      SQObjectPtr n;
      // Charges the VM one unit per 256 characters before parsing. A 1000-character string charges
      // 3.
      v->charge(as<SQString>(self)->_len / 256);
      if (!textToNumber(as<SQString>(self)->view(), n)) return sq_throwerror(v, "cannot convert the string");
      return pushResult(v, SQObjectPtr::integer(toInteger(n)));
    }
    default:
      return sq_throwerror(v, "cannot convert");
  }
}

SQInteger default_tofloat(HSQUIRRELVM v) {
  const SQObjectPtr& self = arg(v, 1);
  switch (self._type) {
    case OT_INTEGER:
    case OT_FLOAT:
      return pushResult(v, SQObjectPtr::real(toFloat(self)));
    case OT_BOOL:
      return pushResult(v, SQObjectPtr::real(self._unVal.nInteger ? 1.0f : 0.0f));
    case OT_STRING: {
      SQObjectPtr n;
      v->charge(as<SQString>(self)->_len / 256);
      if (!textToNumber(as<SQString>(self)->view(), n)) return sq_throwerror(v, "cannot convert the string");
      return pushResult(v, SQObjectPtr::real(toFloat(n)));
    }
    default:
      return sq_throwerror(v, "cannot convert");
  }
}

SQInteger default_tostring(HSQUIRRELVM v) {
  const SQObjectPtr& self = arg(v, 1);
  // A string comes back as the same object, without conversion.
  if (self._type == OT_STRING) return pushResult(v, self);
  return pushResult(v, makeString(toText(self)));
}

SQInteger number_tochar(HSQUIRRELVM v) {
  // The integer is narrowed to a single char, so 65 gives "A".
  const char c = static_cast<char>(toInteger(arg(v, 1)));
  return pushResult(v, makeString(std::string_view(&c, 1)));
}

SQInteger string_len(HSQUIRRELVM v) {
  return pushResult(v, SQObjectPtr::integer(as<SQString>(arg(v, 1))->_len));
}

// Resolves a slice bound: negative counts from the end.
bool sliceBound(SQInteger len, SQInteger& i) {
  // A negative bound counts back from the end. With len 5, -2 becomes 3, 5 is accepted as an end,
  // and 6 or -6 fail.
  if (i < 0) i += len;
  return i >= 0 && i <= len;
}

SQInteger string_slice(HSQUIRRELVM v) {
  const SQString* s = as<SQString>(arg(v, 1));
  SQInteger start = toInteger(arg(v, 2));
  // With only a start given, the slice runs to the end of the string.
  SQInteger end = sq_gettop(v) > 2 ? toInteger(arg(v, 3)) : s->_len;
  // "hello".slice(1, -1) resolves to start 1 and end 4 and gives "ell". A start after the end is
  // refused.
  if (!sliceBound(s->_len, start) || !sliceBound(s->_len, end) || start > end) {
    return sq_throwerror(v, "slice out of range");
  }
  v->charge((end - start) / 256);
  return pushResult(
      v, makeString(s->view().substr(static_cast<size_t>(start), static_cast<size_t>(end - start))));
}

SQInteger string_find(HSQUIRRELVM v) {
  const SQString* s = as<SQString>(arg(v, 1));
  const SQString* what = as<SQString>(arg(v, 2));
  SQInteger start = sq_gettop(v) > 2 ? toInteger(arg(v, 3)) : 0;
  // A start equal to the length is allowed, and from there only an empty needle can match.
  if (start < 0 || start > s->_len) return sq_throwerror(v, "invalid start index");
  v->charge(s->_len / 256 + what->_len / 256);
  size_t at = s->view().find(what->view(), static_cast<size_t>(start));
  // No match pushes null. Otherwise the byte offset of the first match at or after start is
  // pushed.
  if (at == std::string_view::npos) return pushResult(v, SQObjectPtr());
  return pushResult(v, SQObjectPtr::integer(static_cast<SQInteger>(at)));
}

template <bool Upper>
SQInteger string_case(HSQUIRRELVM v) {
  std::string text(as<SQString>(arg(v, 1))->view());
  v->charge(static_cast<SQInteger>(text.size() / 256));
  for (char& c : text) {
    // ASCII only, whatever the process locale says.
    if (Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!Upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return pushResult(v, makeString(text));
}

SQInteger table_len(HSQUIRRELVM v) {
  return pushResult(v, SQObjectPtr::integer(as<SQTable>(arg(v, 1))->size()));
}

SQInteger table_rawget(HSQUIRRELVM v) {
  SQObjectPtr out;
  if (!as<SQTable>(arg(v, 1))->get(arg(v, 2), out)) {
    // A missing key raises an index error and does not return null.
    v->raiseIndex(arg(v, 2));
    return SQ_ERROR;
  }
  return pushResult(v, out);
}

SQInteger table_rawset(HSQUIRRELVM v) {
  // A null key is refused before the table is touched. On success the table itself is returned.
  if (arg(v, 2)._type == OT_NULL) return sq_throwerror(v, "null cannot be used as index");
  SQObjectPtr self = arg(v, 1);
  as<SQTable>(self)->newSlot(arg(v, 2), arg(v, 3));
  return pushResult(v, self);
}

SQInteger table_rawin(HSQUIRRELVM v) {
  return pushResult(v, SQObjectPtr::boolean(as<SQTable>(arg(v, 1))->contains(arg(v, 2))));
}

SQInteger table_rawdelete(HSQUIRRELVM v) {
  SQObjectPtr old;
  // old starts out default-constructed. What is pushed for an absent key depends on what remove
  // writes.
  as<SQTable>(arg(v, 1))->remove(arg(v, 2), old);
  return pushResult(v, old);
}

// nparams and mask go to sq_setparamscheck. nparams includes the receiver, and a negative count
// means at least that many arguments.
struct Entry {
  const char* name;
  SQFUNCTION fn;
  SQInteger nparams;
  const char* mask;
};

// For each entry, the table, name and closure are pushed, and the closure gets its checks and
// name. sq_newslot then adds the slot to the table at -3, and the final pop removes the table,
// leaving the stack as it was.
void registerIn(HSQUIRRELVM v, const SQObjectPtr& table, const Entry* entries, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Entry& e = entries[i];
    v->push(table);
    sq_pushstring(v, e.name, -1);
    sq_newclosure(v, e.fn, 0);
    sq_setparamscheck(v, e.nparams, e.mask);
    sq_setnativeclosurename(v, -1, e.name);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
  }
}

// A mask of '.' accepts any value, and every root function counts the receiver as one parameter.
constexpr Entry kRoot[] = {
    {"print", base_print, 2, ".."},   {"error", base_error, 2, ".."},
    {"type", base_type, 2, ".."},     {"getroottable", base_getroottable, 1, "."},
    {"assert", base_assert, 2, ".."},
};

// "n|b" lets tointeger and tofloat accept a number or a bool receiver.
constexpr Entry kNumber[] = {
    {"tointeger", default_tointeger, 1, "n|b"},
    {"tofloat", default_tofloat, 1, "n|b"},
    {"tostring", default_tostring, 1, "."},
    {"tochar", number_tochar, 1, "n"},
};

// slice and find take -2, so the third argument is optional, and their masks check each argument
// given.
constexpr Entry kString[] = {
    {"len", string_len, 1, "s"},
    {"tointeger", default_tointeger, 1, "s"},
    {"tofloat", default_tofloat, 1, "s"},
    {"tostring", default_tostring, 1, "s"},
    {"slice", string_slice, -2, "snn"},
    {"find", string_find, -2, "ssn"},
    {"tolower", string_case<false>, 1, "s"},
    {"toupper", string_case<true>, 1, "s"},
};

constexpr Entry kTable[] = {
    {"len", table_len, 1, "t"},
    {"rawget", table_rawget, 2, "t."},
    {"rawset", table_rawset, 3, "t.."},
    {"rawin", table_rawin, 2, "t."},
    {"rawdelete", table_rawdelete, 2, "t."},
};

}  // namespace

// Fills the root table and the number, string and table delegates, each from its own entry list.
void registerBaseLibrary(SQVM* v) {
  registerIn(v, v->_roottable, kRoot, std::size(kRoot));
  registerIn(v, v->_numberDelegate, kNumber, std::size(kNumber));
  registerIn(v, v->_stringDelegate, kString, std::size(kString));
  registerIn(v, v->_tableDelegate, kTable, std::size(kTable));
}

}  // namespace Sq
