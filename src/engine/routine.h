// Timed routines as C++20 coroutines: a component starts one, it awaits game time, the end of the
// frame or a condition, and it stops with its component. Nested routines are awaited directly.
//
//   Engine::Routine FadeOut() {
//       co_await Engine::WaitForSeconds(0.5f);
//       co_await Engine::WaitForEndOfFrame();
//       co_await OtherRoutine();
//   }
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

class GameClock;
class RoutineScheduler;

enum class RoutineWait { None, NextFrame, Seconds, EndOfFrame, Until };

// Shared by every frame of one routine chain: what the innermost frame waits for.
struct RoutineContext {
    RoutineScheduler* scheduler = nullptr;
    std::coroutine_handle<> leaf;
    RoutineWait wait = RoutineWait::None;
    int64_t targetTick = 0;
    uint64_t suspendedFrame = 0;
    bool suspendedInEndOfFrame = false;
    std::function<bool()> predicate;
    bool finished = false;
};

class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle self) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineContext* context = nullptr;
        std::coroutine_handle<> parent;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // A routine that throws is logged and ends; the rest of the frame goes on.
        void unhandled_exception() noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // Destroying a suspended routine frees its frame and every nested frame.
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle); }

    // Awaiting a routine runs it as a step of the awaiting one.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().context = parent.promise().context;
            child.promise().parent = parent;
            return child;
        }
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() & noexcept { return {handle}; }
    NestedAwaiter operator co_await() && noexcept { return {handle}; }

  private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

namespace detail {
void Suspend(RoutineContext* context, std::coroutine_handle<> leaf, RoutineWait wait);
int64_t NowTicks(RoutineContext* context);
}  // namespace detail

// Resumes once at least `seconds` of scaled game time have passed (never before the next frame).
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes at the end of the current frame, after every update and due routine; awaited during the
// end of a frame, at the end of the next one.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h.promise().context, h, RoutineWait::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h.promise().context, h, RoutineWait::NextFrame);
    }
    void await_resume() const noexcept {}
};

// Resumes in the first later frame in which `predicate` holds; checked once per frame.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

using RoutineId = uint64_t;

// Runs the routines of one scene. Each routine has an owner key (the starting component); stopping
// an owner stops its routines at once.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const GameClock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs `routine` synchronously up to its first wait; returns 0 when it finished already.
    RoutineId Start(const void* owner, Routine routine);
    // Stops one routine; its frames are freed (deferred while it is the one running).
    void Stop(RoutineId id);
    void StopAllOf(const void* owner);
    void StopAll();
    bool IsRunning(RoutineId id) const;
    size_t Count() const;

    // Frame phases, called by the scene in order.
    void ResumeDue();
    void ResumeEndOfFrame();

    const GameClock& Clock() const { return clock; }

  private:
    struct Entry {
        RoutineId id = 0;
        const void* owner = nullptr;
        Routine routine;
        RoutineContext context;
        bool stopRequested = false;
        bool running = false;
    };

    bool IsDue(const Entry& entry) const;
    void RunStep(Entry& entry);
    void Collect();

    const GameClock& clock;
    std::vector<std::unique_ptr<Entry>> entries;
    RoutineId nextId = 1;
    int runningDepth = 0;
    bool inEndOfFrame = false;

    friend int64_t detail::NowTicks(RoutineContext*);
    friend void detail::Suspend(RoutineContext*, std::coroutine_handle<>, RoutineWait);
};

}  // namespace Engine
