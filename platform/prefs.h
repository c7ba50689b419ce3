#pragma once
// The key-value preference store: typed 32-bit int and float keys. A missing key reads 0, and a
// write is visible to the next read at once. When values reach the disk is the store's business.
#include <string>

namespace tw {

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual int GetInt(const std::string& key) const = 0;
  virtual float GetFloat(const std::string& key) const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  // Called by the engine at the end of every frame and at exit.
  virtual void Flush() {}
};

}  // namespace tw
