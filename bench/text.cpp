// UTF-8 <-> UTF-16 conversion against iconv, and interning names against a
// std::unordered_set<std::string> behind a mutex.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "jy/core/IString.h"
#include "jy/core/Ucs2.h"
#include "jy/core/Utf8Util.h"

namespace {

// About 4 KiB of mixed text: ASCII, Latin-1 and CJK, all within U+FFFF.
std::string sampleUtf8() {
  // Repeats the phrase until the string holds at least 4096 bytes, so it ends on a whole phrase
  // and no multi-byte character is cut.
  std::string s;
  while (s.size() < 4096)
    s += "Score: 1250000 \xC3\xA9\xC3\xA0\xC3\xBC Extra ball! \xE4\xB8\xAD\xE6\x96\x87 ";
  return s;
}

void Utf8ToUtf16_Ucs2Set(benchmark::State& state) {
  const std::string text = sampleUtf8();
  for (auto _ : state) {
    Jy::Ucs2 u;
    // A fresh Ucs2 per iteration, so each pass converts into a new object.
    benchmark::DoNotOptimize(u.set(text.data(), static_cast<std::int32_t>(text.size())));
    benchmark::DoNotOptimize(u.data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf8ToUtf16_Ucs2Set);

void Utf8ToUtf16_Iconv(benchmark::State& state) {
  std::string text = sampleUtf8();
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  // Each UTF-8 byte yields at most one UTF-16 unit (é: 2 bytes to 2, CJK: 3 to 2), so twice the
  // input fits.
  std::vector<char> out(text.size() * 2 + 16);
  for (auto _ : state) {
    // iconv advances both pointers and decrements both counts, so all four are reset before every
    // pass.
    char* in = text.data();
    size_t inLeft = text.size();
    char* o = out.data();
    size_t outLeft = out.size();
    benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &o, &outLeft));
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf8ToUtf16_Iconv);

void Utf16ToUtf8_Encode(benchmark::State& state) {
  const std::string text = sampleUtf8();
  Jy::Ucs2 u;
  // Converted once outside the loop so only the encoding back to UTF-8 is timed.
  u.set(text.data(), static_cast<std::int32_t>(text.size()));
  // The text came from UTF-8 of this length, so encoding it back needs text.size() bytes; 16 more
  // is slack.
  std::vector<std::uint8_t> out(text.size() + 16);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Jy::Utf8Util::encode(u.data, u.length, out.data(), static_cast<std::int32_t>(out.size())));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf16ToUtf8_Encode);

void Utf16ToUtf8_Iconv(benchmark::State& state) {
  const std::string text = sampleUtf8();
  Jy::Ucs2 u;
  u.set(text.data(), static_cast<std::int32_t>(text.size()));
  std::vector<std::uint16_t> units(u.data, u.data + u.length);
  iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
  std::vector<char> out(text.size() + 16);
  for (auto _ : state) {
    char* in = reinterpret_cast<char*>(units.data());
    // iconv counts input in bytes, two per UTF-16 unit.
    size_t inLeft = units.size() * 2;
    char* o = out.data();
    size_t outLeft = out.size();
    benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &o, &outLeft));
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  // Counted in UTF-8 bytes, as the other three conversions are, so their rates compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf16ToUtf8_Iconv);

std::vector<std::string> names() {
  std::vector<std::string> list;
  // Multiples of 7919 give 1000 distinct names, such as node_15838.jym for i = 2.
  for (int i = 0; i < 1000; ++i) list.push_back("models/table/node_" + std::to_string(i * 7919) + ".jym");
  return list;
}

// Names already interned (the common case: resources share names).
void Intern_IString(benchmark::State& state) {
  const std::vector<std::string> list = names();
  std::vector<Jy::IString> anchors;
  // These handles keep every name interned for the whole run, so each lookup in the loop finds an
  // existing entry.
  for (const auto& n : list) anchors.emplace_back(Jy::PureString(n.c_str()));
  for (auto _ : state) {
    for (const auto& n : list) {
      Jy::IString h;
      h.set(n.data(), static_cast<std::int32_t>(n.size()));
      benchmark::DoNotOptimize(h.chars);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(Intern_IString);

void Intern_UnorderedSetMutex(benchmark::State& state) {
  const std::vector<std::string> list = names();
  std::unordered_set<std::string> set;
  std::mutex mutex;
  // Filled beforehand so each insert in the loop finds the name already present, matching the
  // interned case.
  for (const auto& n : list) set.insert(n);
  for (auto _ : state) {
    for (const auto& n : list) {
      // One lock per name, as each separate intern call would take.
      std::lock_guard<std::mutex> lock(mutex);
      const auto it = set.insert(n).first;
      benchmark::DoNotOptimize(it->data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(Intern_UnorderedSetMutex);

}  // namespace
