#pragma once
// The key-value preference store: typed 32-bit int and float keys. A missing key reads 0, and a
// write is visible to the next read at once. When values reach the disk is the store's business.
#include <concepts>
#include <string>
#include <string_view>

namespace tw {

// A key the game declares with its one type. Neither converts to the other nor to a string, so
// reading or writing a key as the type it is not does not compile.
struct IntKey {
  const char* name;
};
struct FloatKey {
  const char* name;
};

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  // By name, for keys only known at run time (the scenario scripts' `pref` command, tests). The
  // reads take a view: the game reads a few keys every frame, and a read makes no string.
  virtual int GetInt(std::string_view key) const = 0;
  virtual float GetFloat(std::string_view key) const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  // Called by the engine at the end of every frame and at exit.
  virtual void Flush() {}
  // Called at moments the player does not feel a pause (a panel that stops play, the app going
  // to the background): the store may put its file in order now. Returns at once.
  virtual void AtQuietMoment() {}

  // By declared key. An int key takes an int only: a float is not cut to one without a word.
  int GetInt(IntKey key) const { return GetInt(std::string_view(key.name)); }
  float GetFloat(FloatKey key) const { return GetFloat(std::string_view(key.name)); }
  void SetInt(IntKey key, std::same_as<int> auto value) { SetInt(std::string(key.name), value); }
  void SetFloat(FloatKey key, float value) { SetFloat(std::string(key.name), value); }
  bool HasKey(IntKey key) const { return HasKey(std::string_view(key.name)); }
  bool HasKey(FloatKey key) const { return HasKey(std::string_view(key.name)); }
};

}  // namespace tw
