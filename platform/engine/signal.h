#pragma once
// A moment one component announces and others act on: the listeners are connected by the
// scene's wiring and called in the order they were connected. The component that raises it
// needs to know nothing of who listens.
#include <deque>
#include <functional>
#include <utility>

namespace tw {

template <class... Args>
class Signal {
 public:
  using Listener = std::function<void(Args...)>;

  void Connect(Listener listener) { listeners_.push_back(std::move(listener)); }

  // A listener that connects another one must not pull itself from under its own call: a deque
  // keeps its elements in place as it grows. The walk is by index, so the newcomer runs last in
  // the same raise.
  void Raise(Args... args) const {
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i](args...);
  }

  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::deque<Listener> listeners_;
};

}  // namespace tw
