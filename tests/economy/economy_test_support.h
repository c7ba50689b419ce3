#pragma once
// An engine with an analytics stand-in that records every event together with the store's
// values at the moment it was sent, so a test can tell that an event follows the stored keys.
#include <map>
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "tests/run/run_test_support.h"

namespace tw::testing {

class RecordingAnalytics : public Analytics {
 public:
  struct Sent {
    std::string name, parameter;
    int value;
    std::map<std::string, int> store;  // the watched int keys when the event was sent
  };
  RecordingAnalytics(const PrefStore& prefs, std::vector<IntKey> watched)
      : prefs_(prefs), watched_(std::move(watched)) {}
  void LogEvent(const std::string& name, const std::string& parameter, int value) override {
    Sent s{name, parameter, value, {}};
    for (IntKey key : watched_) s.store[key.name] = prefs_.GetInt(key);
    sent.push_back(std::move(s));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Sent& s : sent) names.push_back(s.name);
    return names;
  }
  std::vector<Sent> sent;

 private:
  const PrefStore& prefs_;
  std::vector<IntKey> watched_;
};

}  // namespace tw::testing
