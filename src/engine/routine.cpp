// Routine frames, their waits and the scheduler that resumes them phase by phase.
#include "engine/routine.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "engine/clock.h"
#include "engine/log.h"

namespace Engine {

// Runs when a frame reaches its end and picks what runs next by returning a handle. A nested frame
// hands control straight to the frame that awaited it, within the same step. Otherwise the no-op
// handle makes the resume() call in RunStep return.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle self) noexcept {
    promise_type& promise = self.promise();
    // A nested frame that threw has already set finished, so its parent stays suspended and is
    // freed with the entry instead of going on.
    if (promise.parent && promise.context && !promise.context->finished) {
        return promise.parent;
    }
    // Only the outermost frame, which has no parent, ends the chain by finishing normally; a
    // nested one merely completes a step of it.
    if (promise.context && !promise.parent) {
        promise.context->finished = true;
    }
    return std::noop_coroutine();
}

// Called while the exception is being handled, so the bare rethrow recovers its type for logging.
// The frame then still goes through FinalAwaiter, which sees finished set.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown exception");
    }
    // Stop the whole chain: the awaiting frames must not go on as if this step had succeeded.
    if (context) {
        context->finished = true;
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) {
            handle.destroy();
        }
        // Emptying the source leaves one owner for the frame, so it is destroyed once.
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle) {
        handle.destroy();
    }
}

namespace detail {

// Records the innermost frame as the leaf, so the next step resumes exactly there and not at the
// outer frame. The frame stamp lets IsDue hold the routine back until a later frame.
void Suspend(RoutineContext* context, std::coroutine_handle<> leaf, RoutineWait wait) {
    context->leaf = leaf;
    context->wait = wait;
    context->predicate = nullptr;
    if (context->scheduler) {
        context->suspendedFrame = context->scheduler->Clock().FrameCount();
        context->suspendedInEndOfFrame = context->scheduler->inEndOfFrame;
    }
}

int64_t NowTicks(RoutineContext* context) {
    return context->scheduler ? context->scheduler->Clock().Ticks() : 0;
}

}  // namespace detail

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineContext* context = h.promise().context;
    detail::Suspend(context, h, RoutineWait::Seconds);
    // With now at 1000 and a wait of 500 ticks the target is 1500. The limit is tested by
    // subtraction because the sum itself could overflow.
    int64_t now = detail::NowTicks(context);
    int64_t wait = GameClock::SecondsToTicks(seconds);
    // A wait too long for the clock never ends rather than wrapping round to "now".
    context->targetTick = wait > INT64_MAX - now ? INT64_MAX : now + wait;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineContext* context = h.promise().context;
    detail::Suspend(context, h, RoutineWait::Until);
    // Must follow Suspend, which clears the predicate.
    context->predicate = std::move(predicate);
}

RoutineScheduler::RoutineScheduler(const GameClock& gameClock) : clock(gameClock) {}

RoutineScheduler::~RoutineScheduler() {
    entries.clear();
}

RoutineId RoutineScheduler::Start(const void* owner, Routine routine) {
    if (!routine.Valid()) {
        return 0;
    }
    auto entry = std::make_unique<Entry>();
    entry->id = nextId++;
    entry->owner = owner;
    entry->routine = std::move(routine);
    entry->context.scheduler = this;
    entry->context.leaf = entry->routine.handle;
    // The context has to be attached before the first step, since awaiters reach it through the
    // promise. Entries live on the heap, so this pointer stays good when the vector grows.
    entry->routine.handle.promise().context = &entry->context;
    Entry& ref = *entry;
    // Listed before it runs, so the routine can already be found and stopped during its first
    // step.
    entries.push_back(std::move(entry));
    RunStep(ref);
    // Id and result are copied out first because Collect may free the entry.
    RoutineId id = ref.id;
    bool finished = ref.context.finished;
    if (runningDepth == 0) {
        Collect();
    }
    return finished ? 0 : id;
}

void RoutineScheduler::RunStep(Entry& entry) {
    entry.running = true;
    // Cleared so that an old wait can't make the routine due again; the next await sets a new one.
    entry.context.wait = RoutineWait::None;
    ++runningDepth;
    entry.context.leaf.resume();
    --runningDepth;
    entry.running = false;
}

// Only marks the entry. When called from inside a running routine the depth is above zero, and the
// outermost Start or resume phase collects it later.
void RoutineScheduler::Stop(RoutineId id) {
    for (auto& entry : entries) {
        if (entry->id == id) {
            entry->stopRequested = true;
        }
    }
    if (runningDepth == 0) {
        Collect();
    }
}

void RoutineScheduler::StopAllOf(const void* owner) {
    for (auto& entry : entries) {
        if (entry->owner == owner) {
            entry->stopRequested = true;
        }
    }
    if (runningDepth == 0) {
        Collect();
    }
}

void RoutineScheduler::StopAll() {
    for (auto& entry : entries) {
        entry->stopRequested = true;
    }
    if (runningDepth == 0) {
        Collect();
    }
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    return std::any_of(entries.begin(), entries.end(), [id](const auto& e) {
        return e->id == id && !e->stopRequested && !e->context.finished;
    });
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](const auto& e) {
        return !e->stopRequested && !e->context.finished;
    }));
}

// A routine suspended in frame 10 is due in frame 11 at the earliest, even for a wait of zero
// seconds. End-of-frame waits are left to ResumeEndOfFrame.
bool RoutineScheduler::IsDue(const Entry& entry) const {
    const RoutineContext& c = entry.context;
    bool laterFrame = clock.FrameCount() > c.suspendedFrame;
    switch (c.wait) {
        case RoutineWait::NextFrame:
            return laterFrame;
        case RoutineWait::Seconds:
            return laterFrame && clock.Ticks() >= c.targetTick;
        case RoutineWait::Until:
            // The order matters: the predicate is not called in the frame that suspended the
            // routine.
            return laterFrame && c.predicate && c.predicate();
        case RoutineWait::EndOfFrame:
        case RoutineWait::None:
            return false;
    }
    return false;
}

void RoutineScheduler::ResumeDue() {
    // Routines started during this phase wait for the next frame: walk only those present now.
    std::vector<Entry*> snapshot;
    snapshot.reserve(entries.size());
    for (auto& entry : entries) {
        snapshot.push_back(entry.get());
    }
    // Predicates and routines may stop or start routines: nothing is freed until the walk ends.
    ++runningDepth;
    for (Entry* entry : snapshot) {
        // Tested at each turn, not when the snapshot is taken, because an earlier routine in the
        // walk may have stopped this one.
        if (!entry->stopRequested && !entry->context.finished && IsDue(*entry)) {
            RunStep(*entry);
        }
    }
    --runningDepth;
    Collect();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Suspend copies this flag into the context, marking waits that began during this phase.
    inEndOfFrame = true;
    std::vector<Entry*> snapshot;
    for (auto& entry : entries) {
        const RoutineContext& c = entry->context;
        // A wait begun during the updates of frame 7 ends at the end of frame 7; one begun in that
        // frame's end phase is passed over until frame 8.
        bool waitsForThisFrame =
            c.wait == RoutineWait::EndOfFrame &&
            !(c.suspendedInEndOfFrame && c.suspendedFrame == clock.FrameCount());
        if (waitsForThisFrame) {
            snapshot.push_back(entry.get());
        }
    }
    ++runningDepth;
    for (Entry* entry : snapshot) {
        if (!entry->stopRequested && !entry->context.finished) {
            RunStep(*entry);
        }
    }
    --runningDepth;
    inEndOfFrame = false;
    Collect();
}

// Erasing an entry destroys its coroutine frames. The remaining entries keep their order, so
// routines go on resuming in the order they were started.
void RoutineScheduler::Collect() {
    // Destroying a frame while it runs is undefined, so stopped entries wait until nothing runs.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const std::unique_ptr<Entry>& e) {
                                     return !e->running &&
                                            (e->stopRequested || e->context.finished);
                                 }),
                  entries.end());
}

}  // namespace Engine
