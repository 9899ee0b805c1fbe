#pragma once
// The broadphase's pairs, kept in place of Bullet's hashed pair cache.
//
// Pairs lie in one array in the order Bullet's own cache would keep them (a new
// pair goes at the end, a removed one takes the last pair into its place), so
// everything that walks them sees the same order as before. What differs is the
// look-up, an open-addressed table keyed by the two proxies' numbers that holds
// the key beside the index (one cache miss a look-up instead of three), and a
// batch removal: a crowd switching its weapon volumes off together ends a
// hundred thousand pairs in one frame, and one walk of the array that drops
// every pair the filters no longer let through costs a fraction of as many
// look-ups.
#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace platform {

class PairStore final : public btOverlappingPairCache {
  public:
    PairStore();

    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    btBroadphasePair* getOverlappingPairArrayPtr() override { return pairs_.size() ? &pairs_[0] : nullptr; }
    const btBroadphasePair* getOverlappingPairArrayPtr() const override {
        return pairs_.size() ? &pairs_[0] : nullptr;
    }
    btBroadphasePairArray& getOverlappingPairArray() override { return pairs_; }
    int getNumOverlappingPairs() const override { return pairs_.size(); }

    void cleanOverlappingPair(btBroadphasePair& pair, btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    bool needsBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    btOverlapFilterCallback* getOverlapFilterCallback() override { return filter_; }
    void setOverlapFilterCallback(btOverlapFilterCallback* callback) override { filter_ = callback; }

    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher) override;
    btBroadphasePair* findPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    bool hasDeferredRemoval() override { return false; }
    void setInternalGhostPairCallback(btOverlappingPairCallback* callback) override { ghost_ = callback; }
    void sortOverlappingPairs(btDispatcher* dispatcher) override;

    // Drops every pair that the filter no longer lets through, in one walk; the
    // survivors keep their order.
    void removeFilteredPairs(btDispatcher* dispatcher);

  private:
    struct Entry {
        std::uint64_t key = 0;
        std::int32_t index = -1; // -1: empty
    };

    static std::uint64_t keyOf(const btBroadphasePair& pair);
    std::size_t home(std::uint64_t key) const;
    std::int32_t find(std::uint64_t key) const;
    void insert(std::uint64_t key, std::int32_t index);
    void erase(std::uint64_t key);
    void reindex(std::uint64_t key, std::int32_t index);
    void rebuild(std::size_t slots);

    btBroadphasePairArray pairs_;
    std::vector<Entry> table_; // a power of two, at most half full
    int shift_ = 0;            // 64 - log2(table size)
    btOverlapFilterCallback* filter_ = nullptr;
    btOverlappingPairCallback* ghost_ = nullptr;
};

} // namespace platform
