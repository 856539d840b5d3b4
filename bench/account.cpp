/*
 * Times two jobs of the online account code, each beside a standard-library version in the same
 * run. The first turns board and achievement numbers into identifier strings with
 * GameCenter::convertLB and convertACH. The second reads an account profile text back with
 * Host::parseAccountProfile. Inputs are built once per benchmark, outside the timed loop. Each
 * benchmark reports items or bytes per iteration, so the rates of each pair can be compared
 * directly.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/online/GameCenter.h"
#include "app/online/GameCenterCatalogue.h"
#include "host/account/AccountProfile.h"

namespace {

// Board and achievement numbers as the game asks for them: catalogue ones
// and plain ones mixed.
std::vector<std::int64_t> numbers() {
  std::vector<std::int64_t> list;
  // Each catalogue entry adds its board number and board + 2. In the std version board + 2 falls
  // in the board + 1 to board + 3 range that maps to achievement codes, so both std maps get hits.
  for (const sGameCenterCatalogueTable& table : kGameCenterCatalogue) {
    list.push_back(table.board);
    list.push_back(table.board + 2);
  }
  // 260, -260, -30 and 978836 match fixed entries of the std boards map, while 12345, -7 and
  // 4000000 miss it and take the snprintf path.
  for (std::int64_t n : {260, -260, -30, 12345, -7, 978836, 4000000}) list.push_back(n);
  return list;
}

void BM_ConvertIdentifiers_Ours(benchmark::State& state) {
  const std::vector<std::int64_t> list = numbers();
  for (auto _ : state) {
    for (std::int64_t n : list) {
      Jy::String lb = GameCenter::convertLB(n);
      Jy::String ach = GameCenter::convertACH(n);
      benchmark::DoNotOptimize(lb.data);
      benchmark::DoNotOptimize(ach.data);
    }
  }
  // Two conversions per number, so 20 numbers over 1000 iterations count as 40000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()) * 2);
}

// The same names from hash maps and snprintf into std::string.
void BM_ConvertIdentifiers_Std(benchmark::State& state) {
  const std::vector<std::int64_t> list = numbers();
  // Some negative keys map to the same word as a positive one, for example 260 and -260 both give
  // "260".
  std::unordered_map<std::int64_t, std::string> boards{{260, "260"},      {-260, "260"},
                                                       {978836, "ProScore"}, {978876, "TeamScore"},
                                                       {-30, "230"},      {-28, "240"},
                                                       {-26, "220"}};
  std::unordered_map<std::int64_t, std::string> achievements;
  for (const sGameCenterCatalogueTable& table : kGameCenterCatalogue) {
    boards[table.board] = table.word;
    // For a board of 100 this adds keys 101, 102 and 103 with its code followed by _1, _2 and _3.
    for (int i = 1; i <= 3; ++i) achievements[table.board + i] = std::string(table.code) + "_" + std::to_string(i);
  }
  // 64 bytes holds "JX_ACH_" plus a sign and the 19 digits of any long long, with room to spare.
  char buffer[64];
  for (auto _ : state) {
    for (std::int64_t n : list) {
      std::string lb;
      if (auto it = boards.find(n); it != boards.end()) {
        lb = "JX_LB_" + it->second;
      } else {
        std::snprintf(buffer, sizeof buffer, "JX_LB_%lld", static_cast<long long>(n));
        lb = buffer;
      }
      std::string ach;
      if (auto it = achievements.find(n); it != achievements.end()) {
        ach = "JX_ACH_" + it->second;
      } else {
        std::snprintf(buffer, sizeof buffer, "JX_ACH_%lld", static_cast<long long>(n));
        ach = buffer;
      }
      benchmark::DoNotOptimize(lb.data());
      benchmark::DoNotOptimize(ach.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()) * 2);
}

std::string profileText() {
  Host::AccountProfile profile;
  profile.playerId = "G:123456789";
  // The second field runs 0..100 and wraps, so i = 101 gives 0 again.
  for (int i = 0; i < 200; ++i) profile.achievements.push_back({"JX_ACH_" + std::to_string(i), i % 101});
  for (int i = 0; i < 100; ++i) profile.friends.push_back("G:" + std::to_string(1000 + i));
  return Host::formatAccountProfile(profile);
}

void BM_ReadProfile_Ours(benchmark::State& state) {
  const std::string text = profileText();
  for (auto _ : state) {
    Host::AccountProfile profile;
    std::string reason;
    // A fresh profile each iteration means every parse starts from an empty object. The result is
    // kept only so the call is not optimised away.
    benchmark::DoNotOptimize(Host::parseAccountProfile(text, profile, reason));
  }
  // Bytes processed is the whole profile text per iteration, the same figure as the stream version
  // below.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Only splitting the same text into words with the standard streams, no checks.
void BM_ReadProfile_StdStreams(benchmark::State& state) {
  const std::string text = profileText();
  for (auto _ : state) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> words;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string word;
      while (fields >> word) words.push_back(word);
    }
    // The words are discarded. Only the splitting cost is measured.
    benchmark::DoNotOptimize(words.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_ConvertIdentifiers_Ours);
BENCHMARK(BM_ConvertIdentifiers_Std);
BENCHMARK(BM_ReadProfile_Ours);
BENCHMARK(BM_ReadProfile_StdStreams);

}  // namespace
