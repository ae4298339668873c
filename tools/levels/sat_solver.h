// A small incremental CDCL SAT solver: the search engine under the level solver.
// Watched literals (original three-literal clauses instead in the lists of all three literals),
// first-UIP learning with minimisation, activity-ordered decisions with saved phases unless a
// decision hook advises, Luby restarts and learnt-clause reduction. Clauses may be added between
// solves.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory_resource>
#include <span>
#include <type_traits>
#include <vector>

namespace LevelTools {

class SatSolver {
  public:
    using Var = int32_t;
    // A literal: 2 * var for the positive form, 2 * var + 1 for the negated one.
    using Lit = int32_t;

    static Lit PosLit(Var v) { return v * 2; }
    static Lit NegLit(Var v) { return v * 2 + 1; }
    static Lit MakeLit(Var v, bool value) { return value ? PosLit(v) : NegLit(v); }
    static Lit Not(Lit l) { return l ^ 1; }
    static Var VarOf(Lit l) { return l >> 1; }

    enum class Result { Satisfiable, Unsatisfiable, Unknown };

    struct Limits {
        // Conflicts allowed in this call; negative means no limit.
        int64_t maxConflicts = -1;
        // Polled now and then; returning true ends the call with Unknown.
        std::function<bool()> shouldStop;
    };

    struct Stats {
        int64_t decisions = 0;
        int64_t conflicts = 0;
        int64_t propagations = 0;
        int64_t restarts = 0;
        int64_t collections = 0;  // compactions of the clause store
    };

    Var NewVar();
    // Makes room for `vars` variables in all, so that building a big formula does not move the
    // per-variable arrays (the watch lists above all) again and again.
    void Reserve(int32_t vars);
    int32_t NumVars() const { return static_cast<int32_t>(varInfo.size()); }
    // Makes room for `count` more clauses with `literals` literals in all, for the same reason.
    void ReserveClauses(size_t count, size_t literals);

    // Makes room for `room` three-literal clauses holding `l` before they are added: a formula
    // that knows how many of those each literal gets touches less memory than the solver's own
    // first guess per list. Only a hint; a list outgrowing it grows as usual.
    void ReserveTernaryWatches(Lit l, uint32_t room) { watches[l].ternary.Reserve(room, watchPool); }

    // Adds a clause (only between solves). Returns false once the formula is known unsatisfiable.
    bool AddClause(std::span<const Lit> lits);
    bool AddClause(std::initializer_list<Lit> lits) {
        return AddClause(std::span<const Lit>(lits.begin(), lits.size()));
    }

    // Searches for an assignment satisfying every clause added so far.
    Result Solve(const Limits& limits);
    Result Solve() { return Solve(Limits()); }

    // Fixes literals at the root without propagating them yet (PropagateRoot or Solve does), so
    // a depth measurement counts implication chains from exactly these. False on a contradiction.
    bool AddFacts(std::span<const Lit> facts);
    // Propagates what the clauses force before any guess; false when that already conflicts.
    // With `measureDepth`, also records how long the longest chain of implications is.
    bool PropagateRoot(bool measureDepth);
    // The longest chain of implications found by the last PropagateRoot(true).
    int32_t RootDepth() const { return rootDepth; }
    // True when `v` has a value fixed at the root (before any guess).
    bool IsFixed(Var v) const { return Value(v) != 0 && varInfo[v].level == 0; }

    // Failed-literal probing at the root (after PropagateRoot): sets each open literal of `probes`
    // in turn and propagates; one that conflicts cannot hold, so its negation is fixed at the root
    // and propagated. Stops once `propagationBudget` propagations are spent (they count in the
    // stats). Saved phases stay as they were. Returns how many values it fixed; a contradiction
    // at the root makes the formula unsatisfiable, as AddClause's would.
    int32_t ProbeRoot(std::span<const Lit> probes, int64_t propagationBudget);
    // True once the formula is known to have no solution.
    bool IsUnsatisfiable() const { return unsatisfiable; }

    // The value of `v` in the assignment found by the last Satisfiable solve.
    bool ModelValue(Var v) const { return model[v]; }

    // How fast the activity of variables fades: each conflict scales the older bumps by it.
    // Smaller values follow the latest conflicts more closely.
    void SetVarDecay(double decay) { varDecay = decay; }

    // Branching advice: asked before each decision with `lowestLevel`, the lowest decision level
    // the search went back to since the previous call: every value set at or below it is as it
    // was then. Returns the literal to decide, or -1 to leave it to the activity order; advice on a
    // variable that already has a value is ignored.
    using DecisionHook = std::function<Lit(int32_t lowestLevel)>;
    void SetDecisionHook(DecisionHook hook) { decisionHook = std::move(hook); }
    // During a search (for a decision hook): 1 true, -1 false, 0 open; the level `v` was set at;
    // how much it took part in recent conflicts.
    int8_t Value(Var v) const { return litValues[PosLit(v)]; }
    int32_t Level(Var v) const { return varInfo[v].level; }
    double Activity(Var v) const { return activity[v]; }
    // The values set so far, in the order they were set, and the current decision level.
    std::span<const Lit> Trail() const { return {trail.data(), trailSize}; }
    int32_t DecisionLevel() const { return static_cast<int32_t>(trailLimits.size()); }

    // Counters summed over every solve of this solver.
    const Stats& GetStats() const { return stats; }

  private:
    struct Watcher {
        uint32_t clause;
        Lit blocker;
    };
    struct BinaryWatcher {
        Lit other;
        uint32_t clause;
    };
    // Original three-literal clauses sit in the lists of all three literals, holding the other two:
    // most of the level encoding is such clauses, and this way propagating them never reads the
    // clause itself nor moves a watch.
    struct TernaryWatcher {
        Lit first;
        Lit second;
        uint32_t clause;
    };

    static constexpr uint32_t kNoReason = UINT32_MAX;
    static constexpr uint32_t kHeaderWords = 3;
    static constexpr size_t kShortClause = 16;

    // Clause storage: [size, flags (learnt bit, deleted bit, lbd << 2), activity bits, lits...].
    uint32_t ClauseSize(uint32_t c) const { return arena[c]; }
    Lit* ClauseLits(uint32_t c) { return reinterpret_cast<Lit*>(&arena[c + kHeaderWords]); }
    bool IsLearnt(uint32_t c) const { return (arena[c + 1] & 1u) != 0; }
    bool IsDeleted(uint32_t c) const { return (arena[c + 1] & 2u) != 0; }
    uint32_t Lbd(uint32_t c) const { return arena[c + 1] >> 2; }
    float ClauseActivity(uint32_t c) const;
    void SetClauseActivity(uint32_t c, float value);

    int8_t LitValue(Lit l) const { return litValues[l]; }

    uint32_t StoreClause(std::span<const Lit> lits, bool learnt, uint32_t lbd);
    void AttachClause(uint32_t c);
    void AddTernaryWatch(Lit l, const TernaryWatcher& watcher);
    bool AddOpenTernary(Lit a, Lit b, Lit c);
    // Called for every implied literal: inline, with depth measuring kept out of the way.
    void Enqueue(Lit l, uint32_t reason) {
        Var v = VarOf(l);
        litValues[l] = 1;
        litValues[Not(l)] = -1;
        varInfo[v] = {DecisionLevel(), reason};
        trail[trailSize++] = l;
        if (measuringDepth) [[unlikely]] {
            RecordDepth(v, reason);
        }
    }
    void RecordDepth(Var v, uint32_t reason);
    uint32_t Propagate() { return measuringDepth ? PropagateAll<true>() : PropagateAll<false>(); }
    template <bool kMeasureDepth>
    uint32_t PropagateAll();
    // Sets `l` at a fresh level, propagates and goes back to the root: true on a conflict.
    // Otherwise `probeImplied` gets what it implied.
    bool ProbeConflicts(Lit l);
    void Analyze(uint32_t conflict, std::vector<Lit>& learnt, int32_t& backtrackLevel);
    bool LitRedundant(Lit l, uint32_t abstractLevels);
    uint32_t AbstractLevel(Var v) const { return 1u << (varInfo[v].level & 31); }
    uint32_t ComputeLbd(std::span<const Lit> lits);
    void CancelUntil(int32_t level);
    Lit PickBranchLit();
    void ReduceLearnts();
    void CollectGarbage();

    void BumpVar(Var v);
    void BumpClause(uint32_t c);
    void HeapInsert(Var v);
    void HeapUp(int32_t pos);
    void HeapDown(int32_t pos);
    Var HeapPop();
    bool HeapBefore(Var a, Var b) const { return activity[a] > activity[b]; }

    std::vector<uint32_t> arena;
    std::vector<uint32_t> clauses;
    std::vector<uint32_t> learnts;
    uint32_t deletedWords = 0;
    // A list of plain entries in memory from the solver's pool, with 32-bit counts: half the size
    // of a vector, so a literal's three lists take 48 bytes instead of 96. Propagation reads them
    // for every literal it sets false, and on a big board they are far from all in the cache.
    template <typename T>
    class PoolList {
      public:
        T* begin() { return items; }
        T* end() { return items + count; }
        const T* begin() const { return items; }
        const T* end() const { return items + count; }
        uint32_t size() const { return count; }
        bool empty() const { return count == 0; }
        void Reserve(uint32_t room, std::pmr::memory_resource& pool) {
            if (room > capacity) {
                Grow(room, pool);
            }
        }
        // A list's first block has room for `firstRoom` entries, each later one twice the last.
        void Push(const T& entry, std::pmr::memory_resource& pool, uint32_t firstRoom = 2) {
            if (count == capacity) {
                Grow(capacity == 0 ? firstRoom : 2 * capacity, pool);
            }
            items[count++] = entry;
        }
        // Push for a list known to have room: building a formula pushes some hundred thousand
        // entries, nearly all into room made before.
        bool HasRoom() const { return count < capacity; }
        void PushInRoom(const T& entry) { items[count++] = entry; }
        // Keeps the first `kept` entries.
        void Shrink(uint32_t kept) { count = kept; }

      private:
        // The old block stays with the pool, which frees nothing before the solver goes.
        void Grow(uint32_t room, std::pmr::memory_resource& pool) {
            static_assert(std::is_trivially_copyable_v<T>);
            T* fresh = static_cast<T*>(pool.allocate(room * sizeof(T), alignof(T)));
            if (count > 0) {
                std::memcpy(fresh, items, count * sizeof(T));
            }
            items = fresh;
            capacity = room;
        }
        T* items = nullptr;
        uint32_t count = 0;
        uint32_t capacity = 0;
    };
    // What the literal's falsity wakes; the three lists sit together, as each propagation reads
    // all three. They take their memory from one pool that is given back only with the solver:
    // a big board has hundreds of thousands of short lists, and allocating and freeing each on
    // its own cost a fifth of a small board's solve.
    struct LitWatches {
        PoolList<BinaryWatcher> binary;
        PoolList<TernaryWatcher> ternary;
        PoolList<Watcher> clauses;
    };
    std::pmr::monotonic_buffer_resource watchPool;
    std::vector<LitWatches> watches;

    std::vector<int8_t> litValues;  // per literal: 1 true, -1 false, 0 unassigned
    // Per variable the level it was set at and the clause that set it (kNoReason for a guess or
    // a fact): side by side, as setting a value writes both and analysing a conflict reads both.
    struct VarInfo {
        int32_t level;
        uint32_t reason;
    };
    std::vector<VarInfo> varInfo;
    std::vector<int8_t> savedPhases;
    // One slot per variable (each is set at most once); the first trailSize hold the values set.
    std::vector<Lit> trail;
    size_t trailSize = 0;
    std::vector<int32_t> trailLimits;
    size_t propagateHead = 0;

    std::vector<double> activity;
    double varIncrement = 1.0;
    double varDecay = 0.95;
    float clauseIncrement = 1.0f;
    std::vector<Var> heap;
    std::vector<int32_t> heapIndex;  // -1 when not in the heap

    std::vector<Lit> addScratch;  // AddClause's copy of its input
    // Per literal while probing: the stamp of the root state under which a probe implied it.
    std::vector<uint32_t> probeStamps;
    std::vector<Lit> probeImplied;
    std::vector<int8_t> seen;
    std::vector<Lit> analyzeStack;
    std::vector<Lit> analyzeToClear;
    std::vector<uint32_t> lbdStamps = {0};  // by decision level, 0..NumVars()
    uint32_t lbdStamp = 0;

    DecisionHook decisionHook;
    int32_t lowestLevelSinceHook = 0;

    std::vector<bool> model;
    std::vector<int32_t> depths;  // per var, while measuring: 1 + the deepest reason literal
    bool measuringDepth = false;
    int32_t rootDepth = 0;
    bool unsatisfiable = false;
    int64_t nextReduce = 2000;
    int64_t reduceStep = 300;
    Stats stats;
};

// Adds clauses saying that exactly `count` of `lits` hold: every subset of count + 1 holds one
// that is false, every subset of size - count + 1 one that is true. Meant for a handful of
// literals (the subsets grow fast; more than 16 throw std::invalid_argument); fewer literals than
// `count` make the formula unsatisfiable.
void AddExactlyOfFew(SatSolver& sat, std::span<const SatSolver::Lit> lits, int32_t count);

}  // namespace LevelTools
