#pragma once
// Timed routines as C++20 coroutines. A routine is started by Component::StartRoutine and runs
// on the main thread; it suspends on one of the awaitables below and the engine resumes it in
// the frame phase that the awaitable names. Routines use game time only.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <new>
#include <utility>

#include "platform/engine/recycling_heap.h"

namespace tw {

class Component;

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

class Routine {
 public:
  struct promise_type {
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;              // game time, for WaitKind::Seconds
    long long frameRequested = 0;     // frame number at suspension, for NextFrame
    std::function<bool()> condition;  // for WaitKind::Until

    // A routine's frame comes from the recycling heap: the routines a new tile starts (a gate's
    // delayed start, a diamond's) reuse the frames of those that ended, instead of asking the
    // system for memory in the middle of a run.
    static void* operator new(std::size_t size) {
      if (recycling_heap::kUnderAddressSanitizer) return ::operator new(size);
      return recycling_heap::Allocate(size);
    }
    static void operator delete(void* frame) noexcept {
      if (recycling_heap::kUnderAddressSanitizer) return ::operator delete(frame);
      recycling_heap::Free(frame);
    }

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_{};
};

// co_await wait_seconds(1.5): resumes in the first frame whose game time has passed 1.5 s more.
struct wait_seconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await next_frame(): resumes in the routine phase of the next frame.
struct next_frame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await end_of_frame(): resumes after this frame has been drawn.
struct end_of_frame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::EndOfFrame; }
  void await_resume() const noexcept {}
};

// co_await until{[&]{ return op.done(); }}: resumes in the first routine phase where it holds.
// Capture only plain pointers and references: GCC 12 can destroy a temporary awaiter twice, which
// is harmless for those but frees a captured shared_ptr twice.
struct until {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = WaitKind::Until;
    h.promise().condition = std::move(condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace tw
