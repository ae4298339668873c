// The CDCL solver's implementation: propagation, conflict analysis, the decision heap and the
// learnt-clause database.
#include "sat_solver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace LevelTools {
namespace {

constexpr float kClauseDecay = 0.999f;
// Short restarts: measured faster than longer ones on both small proofs and large boards.
constexpr int64_t kRestartUnit = 32;
constexpr int64_t kStopPollConflicts = 256;
constexpr int64_t kStopPollDecisions = 4096;
constexpr uint32_t kFirstTernaryRoom = 8;

// The Luby sequence 1 1 2 1 1 2 4 ...: restart lengths that mix short and long runs.
int64_t Luby(int64_t index) {
    int64_t size = 1;
    int64_t sequence = 0;
    while (size < index + 1) {
        ++sequence;
        size = 2 * size + 1;
    }
    while (size - 1 != index) {
        size = (size - 1) >> 1;
        --sequence;
        index = index % size;
    }
    return int64_t{1} << sequence;
}

}  // namespace

SatSolver::Var SatSolver::NewVar() {
    Var v = NumVars();
    litValues.push_back(0);
    litValues.push_back(0);
    varInfo.push_back({0, kNoReason});
    savedPhases.push_back(-1);
    activity.push_back(0.0);
    heapIndex.push_back(-1);
    seen.push_back(0);
    model.push_back(false);
    lbdStamps.push_back(0);
    trail.push_back(0);
    watches.emplace_back();
    watches.emplace_back();
    // No activity is below a new variable's zero, so it stays where it joins the heap: at the end.
    heapIndex[v] = static_cast<int32_t>(heap.size());
    heap.push_back(v);
    return v;
}

void SatSolver::Reserve(int32_t vars) {
    auto count = static_cast<size_t>(vars);
    litValues.reserve(2 * count);
    varInfo.reserve(count);
    savedPhases.reserve(count);
    activity.reserve(count);
    heapIndex.reserve(count);
    heap.reserve(count);
    seen.reserve(count);
    model.reserve(count);
    lbdStamps.reserve(count + 1);
    trail.reserve(count);
    watches.reserve(2 * count);
}

void SatSolver::ReserveClauses(size_t count, size_t literals) {
    arena.reserve(arena.size() + count * kHeaderWords + literals);
    clauses.reserve(clauses.size() + count);
}

// A literal of the level encoding sits in up to eight original three-literal clauses (its colour
// bit's, on each side of up to four edges); making room for them at once spares the encoding of a
// big board most of its allocations.
inline void SatSolver::AddTernaryWatch(Lit l, const TernaryWatcher& watcher) {
    auto& list = watches[l].ternary;
    if (list.HasRoom()) {
        list.PushInRoom(watcher);
        return;
    }
    list.Push(watcher, watchPool, kFirstTernaryRoom);
}

// Most of the level encoding is three distinct open literals: those go straight to the store and
// the watch lists, sorted as the general path would sort them. False leaves the clause to it.
inline bool SatSolver::AddOpenTernary(Lit a, Lit b, Lit c) {
    if (a > b) {
        std::swap(a, b);
    }
    if (b > c) {
        std::swap(b, c);
    }
    if (a > b) {
        std::swap(a, b);
    }
    if (VarOf(a) == VarOf(b) || VarOf(b) == VarOf(c) || LitValue(a) != 0 || LitValue(b) != 0 ||
        LitValue(c) != 0) {
        return false;
    }
    const std::array<Lit, 3> lits = {a, b, c};
    uint32_t stored = StoreClause(lits, false, 0);
    clauses.push_back(stored);
    AddTernaryWatch(a, {b, c, stored});
    AddTernaryWatch(b, {a, c, stored});
    AddTernaryWatch(c, {a, b, stored});
    return true;
}

bool SatSolver::AddClause(std::span<const Lit> input) {
    if (unsatisfiable) {
        return false;
    }
    if (input.size() == 3 && AddOpenTernary(input[0], input[1], input[2])) {
        return true;
    }
    // Nearly every clause of a formula is short: those are sorted on the stack, as building a big
    // board's formula spent more on the general copy and sort than on storing the clauses.
    std::array<Lit, kShortClause> shortCopy;
    Lit* lits = shortCopy.data();
    size_t size = input.size();
    if (size <= kShortClause) {
        std::copy(input.begin(), input.end(), lits);
        for (size_t i = 1; i < size; ++i) {
            Lit l = lits[i];
            size_t j = i;
            for (; j > 0 && lits[j - 1] > l; --j) {
                lits[j] = lits[j - 1];
            }
            lits[j] = l;
        }
    } else {
        addScratch.assign(input.begin(), input.end());
        std::sort(addScratch.begin(), addScratch.end());
        lits = addScratch.data();
    }
    size = static_cast<size_t>(std::unique(lits, lits + size) - lits);
    size_t kept = 0;
    for (size_t i = 0; i < size; ++i) {
        bool tautology = i + 1 < size && lits[i + 1] == Not(lits[i]);
        if (tautology || LitValue(lits[i]) > 0) {
            return true;  // already satisfied at the root
        }
        if (LitValue(lits[i]) == 0) {
            lits[kept++] = lits[i];
        }
    }
    if (kept == 0) {
        unsatisfiable = true;
        return false;
    }
    if (kept == 1) {
        Enqueue(lits[0], kNoReason);
        if (Propagate() != kNoReason) {
            unsatisfiable = true;
        }
        return !unsatisfiable;
    }
    std::span<const Lit> stored(lits, kept);
    uint32_t c = StoreClause(stored, false, 0);
    clauses.push_back(c);
    if (kept == 3) {
        AddTernaryWatch(lits[0], {lits[1], lits[2], c});
        AddTernaryWatch(lits[1], {lits[0], lits[2], c});
        AddTernaryWatch(lits[2], {lits[0], lits[1], c});
        return true;
    }
    AttachClause(c);
    return true;
}

// Appended word by word into the room the encoder reserved: a big board stores some hundred
// thousand clauses, and general inserts or a zero-filling resize cost more than the stores.
uint32_t SatSolver::StoreClause(std::span<const Lit> lits, bool learnt, uint32_t lbd) {
    auto c = static_cast<uint32_t>(arena.size());
    arena.push_back(static_cast<uint32_t>(lits.size()));
    arena.push_back((learnt ? 1u : 0u) | (lbd << 2));
    arena.push_back(0);
    for (Lit l : lits) {
        arena.push_back(static_cast<uint32_t>(l));
    }
    return c;
}

void SatSolver::AttachClause(uint32_t c) {
    Lit* lits = ClauseLits(c);
    if (ClauseSize(c) == 2) {
        watches[lits[0]].binary.Push({lits[1], c}, watchPool);
        watches[lits[1]].binary.Push({lits[0], c}, watchPool);
        return;
    }
    watches[lits[0]].clauses.Push({c, lits[1]}, watchPool);
    watches[lits[1]].clauses.Push({c, lits[0]}, watchPool);
}

void SatSolver::RecordDepth(Var v, uint32_t reason) {
    int32_t depth = 0;
    if (reason != kNoReason) {
        const Lit* lits = ClauseLits(reason);
        for (uint32_t k = 0; k < ClauseSize(reason); ++k) {
            if (VarOf(lits[k]) != v) {
                depth = std::max(depth, depths[VarOf(lits[k])] + 1);
            }
        }
    }
    depths[v] = depth;
    rootDepth = std::max(rootDepth, depth);
}

bool SatSolver::AddFacts(std::span<const Lit> facts) {
    for (Lit l : facts) {
        if (LitValue(l) < 0) {
            unsatisfiable = true;
        } else if (LitValue(l) == 0) {
            Enqueue(l, kNoReason);
        }
    }
    return !unsatisfiable;
}

bool SatSolver::PropagateRoot(bool measureDepth) {
    if (unsatisfiable) {
        return false;
    }
    measuringDepth = measureDepth;
    if (measureDepth) {
        depths.assign(varInfo.size(), 0);
        rootDepth = 0;
    }
    unsatisfiable = Propagate() != kNoReason;
    measuringDepth = false;
    return !unsatisfiable;
}

bool SatSolver::ProbeConflicts(Lit l) {
    trailLimits.push_back(static_cast<int32_t>(trailSize));
    size_t first = trailSize;
    Enqueue(l, kNoReason);
    bool conflict = Propagate() != kNoReason;
    if (!conflict) {
        probeImplied.assign(trail.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                            trail.begin() + static_cast<std::ptrdiff_t>(trailSize));
    }
    CancelUntil(0);
    return conflict;
}

// A literal that an earlier probe implied, with the root as it was then, implies no more than
// that probe did, which went through: probing it cannot fail, so it is skipped. Each value fixed
// at the root starts a new stamp, as it may let such a literal fail after all.
int32_t SatSolver::ProbeRoot(std::span<const Lit> probes, int64_t propagationBudget) {
    if (unsatisfiable || DecisionLevel() != 0) {
        return 0;
    }
    if (Propagate() != kNoReason) {
        unsatisfiable = true;
        return 0;
    }
    const int64_t stopAt = stats.propagations + propagationBudget;
    const size_t fixedBefore = trailSize;
    std::vector<int8_t> phases = savedPhases;
    probeStamps.assign(litValues.size(), 0);
    uint32_t stamp = 1;
    for (Lit l : probes) {
        if (stats.propagations >= stopAt) {
            break;
        }
        if (LitValue(l) != 0 || probeStamps[l] == stamp) {
            continue;
        }
        if (!ProbeConflicts(l)) {
            for (Lit implied : probeImplied) {
                probeStamps[implied] = stamp;
            }
            continue;
        }
        Enqueue(Not(l), kNoReason);
        if (Propagate() != kNoReason) {
            unsatisfiable = true;
            break;
        }
        ++stamp;
    }
    savedPhases = std::move(phases);
    return static_cast<int32_t>(trailSize - fixedBefore);
}

// Returns the conflicting clause, or kNoReason when everything propagated cleanly. Each false
// literal wakes its binary, then its three-literal, then its longer clauses, each list in order.
// Everything is read and set through local pointers: setting a value is a char store, after which
// the compiler would otherwise reload every vector's own pointers.
template <bool kMeasureDepth>
uint32_t SatSolver::PropagateAll() {
    int8_t* values = litValues.data();
    VarInfo* info = varInfo.data();
    Lit* trailLits = trail.data();
    uint32_t* words = arena.data();
    LitWatches* lists = watches.data();
    const int32_t level = DecisionLevel();
    size_t head = propagateHead;
    size_t size = trailSize;
    int64_t propagated = 0;
    auto assign = [&](Lit l, uint32_t reason) {
        values[l] = 1;
        values[Not(l)] = -1;
        info[VarOf(l)] = {level, reason};
        trailLits[size++] = l;
        if constexpr (kMeasureDepth) {
            RecordDepth(VarOf(l), reason);
        }
    };
    uint32_t conflict = kNoReason;
    while (head < size) {
        Lit falseLit = Not(trailLits[head++]);
        ++propagated;
        LitWatches& watched = lists[falseLit];
        // The lists of a big board do not fit the cache: ask early for what the next literals
        // on the trail will read.
        if (head + 1 < size) {
            __builtin_prefetch(&lists[Not(trailLits[head + 1])]);
        }
        if (head < size) {
            __builtin_prefetch(lists[Not(trailLits[head])].ternary.begin());
        }
        for (const BinaryWatcher& bw : watched.binary) {
            int8_t value = values[bw.other];
            if (value == 0) {
                assign(bw.other, bw.clause);
            } else if (value < 0) {
                conflict = bw.clause;
                break;
            }
        }
        if (conflict != kNoReason) {
            break;
        }
        const TernaryWatcher* ternaryEnd = watched.ternary.end();
        for (const TernaryWatcher* tw = watched.ternary.begin(); tw != ternaryEnd; ++tw) {
            int8_t first = values[tw->first];
            int8_t second = values[tw->second];
            // Neither false: nothing to do, and so for most watchers; one test settles it.
            if ((first | second) >= 0) {
                continue;
            }
            int32_t sum = first + second;  // with one false: 0 the other true, -1 open, -2 false
            if (sum == 0) {
                continue;
            }
            if (sum < -1) {
                conflict = tw->clause;
                break;
            }
            assign(first == 0 ? tw->first : tw->second, tw->clause);
        }
        if (conflict != kNoReason) {
            break;
        }
        // Watches moved away go to other literals' lists, never this one: its storage stays put.
        auto& list = watched.clauses;
        Watcher* begin = list.begin();
        Watcher* end = list.end();
        Watcher* i = begin;
        Watcher* j = begin;
        while (i != end) {
            Watcher w = *i++;
            if (values[w.blocker] > 0) {
                *j++ = w;
                continue;
            }
            Lit* lits = reinterpret_cast<Lit*>(words + w.clause + kHeaderWords);
            if (lits[0] == falseLit) {
                std::swap(lits[0], lits[1]);
            }
            Lit first = lits[0];
            if (first != w.blocker && values[first] > 0) {
                *j++ = {w.clause, first};
                continue;
            }
            uint32_t clauseSize = words[w.clause];
            bool moved = false;
            for (uint32_t k = 2; k < clauseSize; ++k) {
                if (values[lits[k]] >= 0) {
                    lits[1] = lits[k];
                    lits[k] = falseLit;
                    lists[lits[1]].clauses.Push({w.clause, first}, watchPool);
                    moved = true;
                    break;
                }
            }
            if (moved) {
                continue;
            }
            *j++ = {w.clause, first};
            if (values[first] < 0) {
                conflict = w.clause;
                while (i != end) {
                    *j++ = *i++;
                }
            } else {
                assign(first, w.clause);
            }
        }
        list.Shrink(static_cast<uint32_t>(j - begin));
        if (conflict != kNoReason) {
            break;
        }
    }
    stats.propagations += propagated;
    trailSize = size;
    propagateHead = conflict != kNoReason ? size : head;
    return conflict;
}

// First-UIP analysis: `learnt` gets the asserting literal first, the highest other level second.
void SatSolver::Analyze(uint32_t conflict, std::vector<Lit>& learnt, int32_t& backtrackLevel) {
    learnt.assign(1, 0);
    int32_t pathCount = 0;
    Lit p = -1;
    size_t index = trailSize;
    do {
        if (IsLearnt(conflict)) {
            BumpClause(conflict);
        }
        const Lit* lits = ClauseLits(conflict);
        uint32_t size = ClauseSize(conflict);
        for (uint32_t k = 0; k < size; ++k) {
            Lit q = lits[k];
            Var v = VarOf(q);
            if ((p >= 0 && v == VarOf(p)) || seen[v] || varInfo[v].level == 0) {
                continue;
            }
            BumpVar(v);
            seen[v] = 1;
            if (varInfo[v].level >= DecisionLevel()) {
                ++pathCount;
            } else {
                learnt.push_back(q);
            }
        }
        while (!seen[VarOf(trail[--index])]) {
        }
        p = trail[index];
        conflict = varInfo[VarOf(p)].reason;
        seen[VarOf(p)] = 0;
        --pathCount;
    } while (pathCount > 0);
    learnt[0] = Not(p);

    analyzeToClear.assign(learnt.begin(), learnt.end());
    uint32_t abstractLevels = 0;
    for (size_t i = 1; i < learnt.size(); ++i) {
        abstractLevels |= AbstractLevel(VarOf(learnt[i]));
    }
    size_t kept = 1;
    for (size_t i = 1; i < learnt.size(); ++i) {
        Var v = VarOf(learnt[i]);
        if (varInfo[v].reason == kNoReason || !LitRedundant(learnt[i], abstractLevels)) {
            learnt[kept++] = learnt[i];
        }
    }
    learnt.resize(kept);

    backtrackLevel = 0;
    if (learnt.size() > 1) {
        size_t highest = 1;
        for (size_t i = 2; i < learnt.size(); ++i) {
            if (varInfo[VarOf(learnt[i])].level > varInfo[VarOf(learnt[highest])].level) {
                highest = i;
            }
        }
        std::swap(learnt[1], learnt[highest]);
        backtrackLevel = varInfo[VarOf(learnt[1])].level;
    }
    for (Lit l : analyzeToClear) {
        seen[VarOf(l)] = 0;
    }
}

// True when `l` is implied by other literals of the learnt clause, so it can be dropped.
bool SatSolver::LitRedundant(Lit l, uint32_t abstractLevels) {
    analyzeStack.assign(1, l);
    size_t top = analyzeToClear.size();
    while (!analyzeStack.empty()) {
        Lit q = analyzeStack.back();
        analyzeStack.pop_back();
        uint32_t c = varInfo[VarOf(q)].reason;
        const Lit* lits = ClauseLits(c);
        uint32_t size = ClauseSize(c);
        for (uint32_t k = 0; k < size; ++k) {
            Var v = VarOf(lits[k]);
            if (v == VarOf(q) || seen[v] || varInfo[v].level == 0) {
                continue;
            }
            if (varInfo[v].reason != kNoReason && (AbstractLevel(v) & abstractLevels) != 0) {
                seen[v] = 1;
                analyzeStack.push_back(lits[k]);
                analyzeToClear.push_back(lits[k]);
                continue;
            }
            for (size_t j = top; j < analyzeToClear.size(); ++j) {
                seen[VarOf(analyzeToClear[j])] = 0;
            }
            analyzeToClear.resize(top);
            return false;
        }
    }
    return true;
}

uint32_t SatSolver::ComputeLbd(std::span<const Lit> lits) {
    ++lbdStamp;
    uint32_t count = 0;
    for (Lit l : lits) {
        int32_t level = varInfo[VarOf(l)].level;
        if (lbdStamps[level] != lbdStamp) {
            lbdStamps[level] = lbdStamp;
            ++count;
        }
    }
    return count;
}

void SatSolver::CancelUntil(int32_t level) {
    if (DecisionLevel() <= level) {
        return;
    }
    lowestLevelSinceHook = std::min(lowestLevelSinceHook, level);
    // Local pointers for the same reason as in PropagateAll.
    int8_t* values = litValues.data();
    int8_t* phases = savedPhases.data();
    const int32_t* heapPositions = heapIndex.data();
    const Lit* kept = trail.data() + trailLimits[level];
    for (const Lit* l = trail.data() + trailSize; l-- != kept;) {
        Var v = VarOf(*l);
        phases[v] = values[PosLit(v)];
        values[PosLit(v)] = 0;
        values[NegLit(v)] = 0;
        if (heapPositions[v] < 0) {
            HeapInsert(v);
        }
    }
    trailSize = static_cast<size_t>(trailLimits[level]);
    trailLimits.resize(level);
    propagateHead = trailSize;
}

SatSolver::Lit SatSolver::PickBranchLit() {
    if (decisionHook) {
        int32_t lowest = lowestLevelSinceHook;
        lowestLevelSinceHook = DecisionLevel();
        Lit advised = decisionHook(lowest);
        if (advised >= 0 && Value(VarOf(advised)) == 0) {
            return advised;
        }
    }
    while (!heap.empty()) {
        Var v = HeapPop();
        if (Value(v) == 0) {
            return MakeLit(v, savedPhases[v] > 0);
        }
    }
    return -1;
}

// The main loop stays whole: its steps share the conflict counters and the limits' bookkeeping.
SatSolver::Result SatSolver::Solve(const Limits& limits) {
    if (unsatisfiable) {
        return Result::Unsatisfiable;
    }
    if (Propagate() != kNoReason) {
        unsatisfiable = true;
        return Result::Unsatisfiable;
    }
    int64_t conflictsThisCall = 0;
    int64_t decisionsThisCall = 0;
    int64_t restartIndex = 0;
    std::vector<Lit> learnt;
    while (true) {
        int64_t restartBudget = Luby(restartIndex++) * kRestartUnit;
        int64_t conflictsThisRestart = 0;
        while (true) {
            uint32_t conflict = Propagate();
            if (conflict != kNoReason) {
                // A conflict past the budget ends the call before it is counted or learnt from,
                // even one that would settle the search. One at the root is still remembered:
                // propagation has moved past it, so a later call would not meet it again.
                if (limits.maxConflicts >= 0 && conflictsThisCall >= limits.maxConflicts) {
                    unsatisfiable = unsatisfiable || DecisionLevel() == 0;
                    CancelUntil(0);
                    return Result::Unknown;
                }
                ++stats.conflicts;
                ++conflictsThisCall;
                ++conflictsThisRestart;
                if (DecisionLevel() == 0) {
                    unsatisfiable = true;
                    return Result::Unsatisfiable;
                }
                int32_t backtrackLevel = 0;
                Analyze(conflict, learnt, backtrackLevel);
                CancelUntil(backtrackLevel);
                if (learnt.size() == 1) {
                    Enqueue(learnt[0], kNoReason);
                } else {
                    uint32_t c = StoreClause(learnt, true, ComputeLbd(learnt));
                    learnts.push_back(c);
                    AttachClause(c);
                    BumpClause(c);
                    Enqueue(learnt[0], c);
                }
                varIncrement /= varDecay;
                clauseIncrement /= kClauseDecay;
                if (conflictsThisCall % kStopPollConflicts == 0 && limits.shouldStop &&
                    limits.shouldStop()) {
                    CancelUntil(0);
                    return Result::Unknown;
                }
                continue;
            }
            if (conflictsThisRestart >= restartBudget) {
                CancelUntil(0);
                ++stats.restarts;
                break;
            }
            if (stats.conflicts >= nextReduce) {
                nextReduce = stats.conflicts + 2000 + reduceStep;
                reduceStep += 300;
                ReduceLearnts();
            }
            Lit decision = PickBranchLit();
            if (decision < 0) {
                for (Var v = 0; v < NumVars(); ++v) {
                    model[v] = Value(v) > 0;
                }
                CancelUntil(0);
                return Result::Satisfiable;
            }
            ++stats.decisions;
            if (++decisionsThisCall % kStopPollDecisions == 0 && limits.shouldStop &&
                limits.shouldStop()) {
                CancelUntil(0);
                return Result::Unknown;
            }
            trailLimits.push_back(static_cast<int32_t>(trailSize));
            Enqueue(decision, kNoReason);
        }
    }
}

void SatSolver::ReduceLearnts() {
    // Worst first: many distinct levels, then little recent use.
    std::sort(learnts.begin(), learnts.end(), [this](uint32_t a, uint32_t b) {
        if (Lbd(a) != Lbd(b)) {
            return Lbd(a) > Lbd(b);
        }
        return ClauseActivity(a) < ClauseActivity(b);
    });
    size_t half = learnts.size() / 2;
    size_t kept = 0;
    for (size_t i = 0; i < learnts.size(); ++i) {
        uint32_t c = learnts[i];
        Lit first = ClauseLits(c)[0];
        bool locked = LitValue(first) > 0 && varInfo[VarOf(first)].reason == c;
        if (i < half && !locked && Lbd(c) > 2 && ClauseSize(c) > 2) {
            arena[c + 1] |= 2u;
            deletedWords += kHeaderWords + ClauseSize(c);
        } else {
            learnts[kept++] = c;
        }
    }
    learnts.resize(kept);
    for (LitWatches& lists : watches) {
        Watcher* live = std::remove_if(lists.clauses.begin(), lists.clauses.end(),
                                       [this](const Watcher& w) { return IsDeleted(w.clause); });
        lists.clauses.Shrink(static_cast<uint32_t>(live - lists.clauses.begin()));
    }
    if (deletedWords * 2 > arena.size()) {
        CollectGarbage();
    }
}

// Compacts the arena; each moved clause leaves its new offset in its old activity word.
void SatSolver::CollectGarbage() {
    std::vector<uint32_t> fresh;
    fresh.reserve(arena.size() - deletedWords);
    auto move = [&](std::vector<uint32_t>& refs) {
        for (uint32_t& c : refs) {
            auto to = static_cast<uint32_t>(fresh.size());
            fresh.insert(fresh.end(), arena.begin() + c,
                         arena.begin() + c + kHeaderWords + arena[c]);
            arena[c + 2] = to;
            c = to;
        }
    };
    move(clauses);
    move(learnts);
    for (LitWatches& lists : watches) {
        for (Watcher& w : lists.clauses) {
            w.clause = arena[w.clause + 2];
        }
        for (BinaryWatcher& w : lists.binary) {
            w.clause = arena[w.clause + 2];
        }
        for (TernaryWatcher& w : lists.ternary) {
            w.clause = arena[w.clause + 2];
        }
    }
    for (size_t i = 0; i < trailSize; ++i) {
        uint32_t& reason = varInfo[VarOf(trail[i])].reason;
        if (reason != kNoReason) {
            reason = arena[reason + 2];
        }
    }
    arena = std::move(fresh);
    deletedWords = 0;
    ++stats.collections;
}

void SatSolver::BumpVar(Var v) {
    activity[v] += varIncrement;
    if (activity[v] > 1e100) {
        for (double& a : activity) {
            a *= 1e-100;
        }
        varIncrement *= 1e-100;
    }
    if (heapIndex[v] >= 0) {
        HeapUp(heapIndex[v]);
    }
}

float SatSolver::ClauseActivity(uint32_t c) const {
    float value = 0;
    std::memcpy(&value, &arena[c + 2], sizeof value);
    return value;
}

void SatSolver::SetClauseActivity(uint32_t c, float value) {
    std::memcpy(&arena[c + 2], &value, sizeof value);
}

void SatSolver::BumpClause(uint32_t c) {
    float a = ClauseActivity(c) + clauseIncrement;
    SetClauseActivity(c, a);
    if (a > 1e20f) {
        for (uint32_t learntRef : learnts) {
            SetClauseActivity(learntRef, ClauseActivity(learntRef) * 1e-20f);
        }
        clauseIncrement *= 1e-20f;
    }
}

void SatSolver::HeapInsert(Var v) {
    heapIndex[v] = static_cast<int32_t>(heap.size());
    heap.push_back(v);
    HeapUp(heapIndex[v]);
}

void SatSolver::HeapUp(int32_t pos) {
    Var v = heap[pos];
    while (pos > 0) {
        int32_t parent = (pos - 1) >> 1;
        if (!HeapBefore(v, heap[parent])) {
            break;
        }
        heap[pos] = heap[parent];
        heapIndex[heap[pos]] = pos;
        pos = parent;
    }
    heap[pos] = v;
    heapIndex[v] = pos;
}

void SatSolver::HeapDown(int32_t pos) {
    Var v = heap[pos];
    auto size = static_cast<int32_t>(heap.size());
    while (true) {
        int32_t child = 2 * pos + 1;
        if (child >= size) {
            break;
        }
        if (child + 1 < size && HeapBefore(heap[child + 1], heap[child])) {
            ++child;
        }
        if (!HeapBefore(heap[child], v)) {
            break;
        }
        heap[pos] = heap[child];
        heapIndex[heap[pos]] = pos;
        pos = child;
    }
    heap[pos] = v;
    heapIndex[v] = pos;
}

SatSolver::Var SatSolver::HeapPop() {
    Var top = heap[0];
    heapIndex[top] = -1;
    Var last = heap.back();
    heap.pop_back();
    if (!heap.empty()) {
        heap[0] = last;
        heapIndex[last] = 0;
        HeapDown(0);
    }
    return top;
}

void AddExactlyOfFew(SatSolver& sat, std::span<const SatSolver::Lit> lits, int32_t count) {
    if (lits.size() > 16) {
        throw std::invalid_argument("AddExactlyOfFew: more than 16 literals");
    }
    auto k = static_cast<int32_t>(lits.size());
    if (k < count) {
        sat.AddClause(std::span<const SatSolver::Lit>());
        return;
    }
    for (uint32_t mask = 1; mask < (1u << k); ++mask) {
        auto size = static_cast<int32_t>(__builtin_popcount(mask));
        for (bool wantTrue : {false, true}) {
            if (size != (wantTrue ? k - count + 1 : count + 1)) {
                continue;
            }
            std::array<SatSolver::Lit, 16> clause{};
            size_t used = 0;
            for (int32_t i = 0; i < k; ++i) {
                if (mask & (1u << i)) {
                    clause[used++] = wantTrue ? lits[i] : SatSolver::Not(lits[i]);
                }
            }
            sat.AddClause(std::span<const SatSolver::Lit>(clause.data(), used));
        }
    }
}

}  // namespace LevelTools
