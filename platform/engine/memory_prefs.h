/*
 * Keeps ints and floats in one map, where a key holds a single value of the type last set. Reading
 * a missing key, or one that holds the other type, gives 0. Flush and AtQuietMoment only count
 * their calls.
 */
#pragma once
// A preference store that lives in memory only: for tests, benchmarks and the replay of a
// recorded run.
#include <map>
#include <string>
#include <variant>

#include "platform/prefs.h"

namespace tw {

class MemoryPrefStore : public PrefStore {
 public:
  using PrefStore::GetFloat;
  using PrefStore::GetInt;
  using PrefStore::HasKey;
  using PrefStore::SetFloat;
  using PrefStore::SetInt;
  int GetInt(std::string_view key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // After SetInt("a", 2) and SetFloat("a", 2.5f) only the float is left: GetInt("a") gives 0,
    // yet HasKey("a") is true.
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return 0;
  }
  float GetFloat(std::string_view key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return 0;
  }
  void SetInt(const std::string& key, int value) override { values_[key] = value; }
  void SetFloat(const std::string& key, float value) override { values_[key] = value; }
  bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
  void Clear() { values_.clear(); }
  void Flush() override { ++flushes; }
  void AtQuietMoment() override { ++quietMoments; }
  int flushes = 0;
  int quietMoments = 0;

 private:
  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, std::variant<int, float>, std::less<>> values_;
};

}  // namespace tw
