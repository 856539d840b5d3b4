// Drives the containers with byte-chosen operations and checks them against
// the standard library: the sort and every search on arbitrary keys (with a
// comparator that traps any comparison outside the sorted range), a growable
// array of owning strings against std::vector, and the compound array against
// std::string. Preconditions the containers leave to their callers (indexes,
// capacities) are kept here.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "jy/containers/CompoundArray.h"
#include "jy/containers/DynamicArray.h"
#include "jy/containers/PageArray.h"
#include "jy/containers/StaticArray.h"

namespace {

// Byte source over the input; reads past the end give 0, so an operation never runs short of
// arguments.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
};

void check(bool ok) {
  if (!ok) std::abort();
}

// Comparator that aborts unless both arguments lie at indexes first..last of base, catching any
// sort that reads outside its range.
struct Watched {
  const int* base;
  int first;
  int last;
  std::int32_t compare(const int& a, const int& b) const {
    check(&a - base >= first && &a - base <= last && &b - base >= first && &b - base <= last);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
};

void sortAndSearch(Reader& in) {
  // spread runs 1..64 and keys fall in 0..spread-1, so small spreads give many duplicates.
  const int spread = in.byte() % 64 + 1;
  std::vector<int> keys;
  while (in.more()) keys.push_back(in.byte() % spread);
  const int n = static_cast<int>(keys.size());
  std::vector<int> expected = keys;
  std::sort(expected.begin(), expected.end());
  // Sort a middle range with untouched guards on either side.
  std::vector<int> framed(static_cast<size_t>(n) + 4, 1000);
  // Guards: framed[0] and framed[n+2] are -1000, framed[1] and framed[n+3] are 1000, keys sit at
  // 2..n+1; for n = 3 the array has 7 items, and a sort touching a guard would move these
  // out-of-order values.
  framed[0] = framed[static_cast<size_t>(n) + 2] = -1000;
  std::copy(keys.begin(), keys.end(), framed.begin() + 2);
  Jy::StaticArray<int> view(framed.data(), static_cast<std::int32_t>(framed.size()));
  // Bounds are inclusive, 2..n+1; with n = 0 the range 2..1 is empty.
  view.quickSort(2, n + 1, Watched{framed.data(), 2, n + 1});
  check(std::equal(expected.begin(), expected.end(), framed.begin() + 2));
  check(framed[0] == -1000 && framed[1] == 1000 && framed[static_cast<size_t>(n) + 2] == -1000);

  Jy::StaticArray<int> sorted(expected.data(), n);
  // Keys -1 and spread are never stored, so misses below and above every value are tried.
  for (int key = -1; key <= spread; ++key) {
    const int lower =
        static_cast<int>(std::lower_bound(expected.begin(), expected.end(), key) - expected.begin());
    const bool present = lower < n && expected[static_cast<size_t>(lower)] == key;
    const std::int32_t lazy = sorted.lazyBinarySearch(key, Jy::DefaultFunctor());
    const std::int32_t first = sorted.binarySearchFirst(key, Jy::DefaultFunctor());
    check(present ? (lazy >= 0 && expected[static_cast<size_t>(lazy)] == key) : lazy == -1);
    // For a missing key binarySearchFirst may give -1 or any index not holding the key.
    check(present ? first == lower : (first == -1 || expected[static_cast<size_t>(first)] != key));
    if (n > 0) {
      const std::int32_t nf = sorted.lazyBinarySearch_nf(key, 0, n - 1);
      check(present ? (nf >= 0 && expected[static_cast<size_t>(nf)] == key) : nf == -1);
      const std::int32_t nearest =
          sorted.binarySearch_nearestGreaterOrEqual(key, 0, n - 1, Jy::DefaultFunctor());
      // For a missing key the nearest index must equal lower_bound, which is n when the key
      // exceeds every value.
      check(present ? expected[static_cast<size_t>(nearest)] == key : nearest == lower);
      if (present)
        check(expected[static_cast<size_t>(sorted.binarySearch(key, Jy::DefaultFunctor()))] == key);
    }
  }
}

void growableArray(Reader& in) {
  Jy::DynamicArray<std::string> array;
  std::vector<std::string> model;
  int serial = 0;
  while (in.more()) {
    const uint8_t op = in.byte() % 10;
    // count is taken before the operation, so every index below refers to the array as it was.
    const int count = array.count;
    switch (op) {
      case 0:
      case 1: {
        const std::string s = "element " + std::to_string(serial++);
        array.add(s);
        model.push_back(s);
        break;
      }
      case 2: {
        // at may equal count, which inserts at the end.
        const int at = in.byte() % (count + 1);
        const std::string s = "inserted " + std::to_string(serial++);
        array.addAt(at, s);
        model.insert(model.begin() + at, s);
        break;
      }
      case 3:
        if (count > 0) {
          const int at = in.byte() % count;
          array.removeAt(at);
          model.erase(model.begin() + at);
        }
        break;
      case 4:
        if (count > 0) {
          const int at = in.byte() % count;
          // n runs 0..count-at, so the removed span never passes the end.
          const int n = in.byte() % (count - at + 1);
          array.removeArrayAt(at, n);
          model.erase(model.begin() + at, model.begin() + at + n);
        }
        break;
      case 5: {
        const int n = in.byte() % 80;
        array.resize(n);
        model.resize(static_cast<size_t>(n));
        break;
      }
      case 6: {
        const int n = in.byte() % 80;
        array.resize_tight(n);
        model.resize(static_cast<size_t>(n));
        // resize_tight may shrink capacity, but never below the new count.
        check(array.capacity >= n);
        break;
      }
      case 7:
        array.reserve(in.byte() % 100);
        break;
      case 8: {
        if (count > 500) break;  // doubling: keep runs short
        Jy::DynamicArray<std::string> copy(array);
        check(copy == array);
        copy.addArray(array);
        array = copy;
        const std::vector<std::string> before = model;
        // The model appends a snapshot, since std::vector may not insert a range taken from
        // itself.
        model.insert(model.end(), before.begin(), before.end());
        break;
      }
      case 9:
        if (in.byte() & 1) {
          array.removeAll();
        } else {
          // removeAll and destroy must both leave the array empty; the checks below cover either.
          array.destroy();
        }
        model.clear();
        break;
    }
    // Count, capacity and every element are compared with the model after each operation.
    check(array.count == static_cast<std::int32_t>(model.size()));
    check(array.count <= array.capacity);
    for (size_t i = 0; i < model.size(); ++i) check(array.items[i] == model[i]);
  }
}

void compoundAndPaged(Reader& in) {
  using Small = Jy::CompoundArray<Jy::EmbeddedFenceArray<char, 16>, Jy::DynamicArray<char>>;
  Small compound;
  std::string model;
  Jy::PageArray<int, 2> paged;
  std::vector<int*> addresses;
  while (in.more()) {
    const int n = in.byte() % 24;
    std::string chunk;
    for (int i = 0; i < n; ++i) chunk.push_back(static_cast<char>(in.byte()));
    compound.addArray(chunk.data(), static_cast<std::int32_t>(chunk.size()));
    model += chunk;
    // Adds n % 5 items a round; each stores the count after its own add, so item i holds i + 1.
    for (int i = 0; i < n % 5; ++i) {
      int* p = paged.add();
      *p = paged.count;
      addresses.push_back(p);
    }
  }
  std::string out(static_cast<size_t>(compound.count()), '\0');
  compound.copyTo(out.data());
  check(out == model);
  for (size_t i = 0; i < addresses.size(); ++i) {
    // Items must keep their addresses while the page array grows.
    check(&paged[static_cast<std::int32_t>(i)] == addresses[i] && *addresses[i] == static_cast<int>(i) + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JyFuzz::guard([&] {
    if (size == 0) return;
    Reader in{data + 1, size - 1};
    // The first byte picks the test, and the rest of the input drives it.
    switch (data[0] % 3) {
      case 0:
        sortAndSearch(in);
        break;
      case 1:
        growableArray(in);
        break;
      default:
        compoundAndPaged(in);
        break;
    }
  });
  return 0;
}
