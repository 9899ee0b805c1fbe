/*
 * Stores the broadphase's overlapping pairs in a dense array, with a hash table that maps the two
 * proxies' numbers to an array index. Adding, finding and removing first put the two proxies in
 * order, so either argument order reaches the same key. Array and table must change together: an
 * append inserts an index, a removal erases one and repoints the pair moved into the gap, and a
 * sort or batch removal rebuilds the table. A returned pair pointer holds only until the array
 * next grows, shrinks or is reordered.
 */
#include "platform/PairStore.h"

#include <bit>
#include <utility>

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btDispatcher.h>

namespace platform {
namespace {

constexpr std::size_t kFirstSlots = 64;

// A pair's first party is the proxy with the smaller number, as in Bullet's own cache.
void order(btBroadphaseProxy*& proxy0, btBroadphaseProxy*& proxy1) {
    if (proxy0->m_uniqueId > proxy1->m_uniqueId) {
        std::swap(proxy0, proxy1);
    }
}

std::uint64_t keyOf(const btBroadphaseProxy* proxy0, const btBroadphaseProxy* proxy1) {
    // The inner cast to 32 bits stops a negative number from spreading its sign over the other
    // half. Numbers 3 and 5 give 0x0000000300000005.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(proxy0->m_uniqueId)) << 32) |
           static_cast<std::uint32_t>(proxy1->m_uniqueId);
}

bool contains(const btBroadphasePair& pair, const btBroadphaseProxy* proxy) {
    return pair.m_pProxy0 == proxy || pair.m_pProxy1 == proxy;
}

} // namespace

PairStore::PairStore() {
    rebuild(kFirstSlots);
}

std::uint64_t PairStore::keyOf(const btBroadphasePair& pair) {
    return platform::keyOf(pair.m_pProxy0, pair.m_pProxy1);
}

std::size_t PairStore::home(std::uint64_t key) const {
    // The product's high bits are the best mixed, and the shift keeps just enough of them to index
    // the table: 64 slots give a shift of 58 and homes 0 to 63.
    return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> shift_);
}

std::int32_t PairStore::find(std::uint64_t key) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        const Entry& e = table_[i];
        // An empty slot ends the probe and its -1 doubles as "not found". Nothing else stops a
        // miss, so the table must never fill up.
        if (e.index < 0 || e.key == key) {
            return e.index;
        }
    }
}

void PairStore::insert(std::uint64_t key, std::int32_t index) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    while (table_[i].index >= 0) {
        i = (i + 1) & mask;
    }
    table_[i] = Entry{key, index};
}

void PairStore::reindex(std::uint64_t key, std::int32_t index) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    // The key must be present or this never ends. The index test keeps an empty slot's default key
    // of 0 from passing for a match.
    while (table_[i].key != key || table_[i].index < 0) {
        i = (i + 1) & mask;
    }
    table_[i].index = index;
}

// Linear probing without tombstones: the entries after the hole that may sit in it
// move back, so every run stays unbroken from each entry's home slot.
void PairStore::erase(std::uint64_t key) {
    const std::size_t mask = table_.size() - 1;
    std::size_t hole = home(key);
    while (table_[hole].key != key || table_[hole].index < 0) {
        hole = (hole + 1) & mask;
    }
    for (std::size_t next = (hole + 1) & mask; table_[next].index >= 0; next = (next + 1) & mask) {
        const std::size_t wanted = home(table_[next].key);
        // It may move into the hole unless its home lies after the hole, up to where it sits.
        const bool stays =
            hole <= next ? (hole < wanted && wanted <= next) : (hole < wanted || wanted <= next);
        // With the hole at slot 62 of 64 and an entry wrapped round to slot 1, homes 63, 0 and 1
        // stay. Home 62 moves, since its look-up would stop at the hole.
        if (!stays) {
            table_[hole] = table_[next];
            hole = next;
        }
    }
    table_[hole] = Entry{};
}

void PairStore::rebuild(std::size_t slots) {
    table_.assign(slots, Entry{});
    // The slot count must be a power of two, both for this logarithm and for the masks that wrap
    // the probes.
    shift_ = 64 - std::countr_zero(slots);
    for (int i = 0; i < pairs_.size(); ++i) {
        insert(keyOf(pairs_[i]), i);
    }
}

bool PairStore::needsBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    if (filter_) {
        return filter_->needBroadphaseCollision(proxy0, proxy1);
    }
    return (proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) != 0 &&
           (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) != 0;
}

btBroadphasePair* PairStore::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    if (!needsBroadphaseCollision(proxy0, proxy1)) {
        return nullptr;
    }
    order(proxy0, proxy1);
    const std::uint64_t key = platform::keyOf(proxy0, proxy1);
    if (const std::int32_t index = find(key); index >= 0) {
        return &pairs_[index];
    }
    if (ghost_) {
        ghost_->addOverlappingPair(proxy0, proxy1);
    }
    const std::int32_t index = pairs_.size();
    btBroadphasePair* pair = new (&pairs_.expandNonInitializing()) btBroadphasePair(*proxy0, *proxy1);
    pair->m_algorithm = nullptr;
    pair->m_internalTmpValue = 0;
    // The new pair is already in the array, so a rebuild indexes it too and a separate insert
    // would enter it twice. The 33rd pair takes 64 slots to 128.
    if (static_cast<std::size_t>(pairs_.size()) * 2 > table_.size()) {
        rebuild(table_.size() * 2);
    } else {
        insert(key, index);
    }
    return pair;
}

void* PairStore::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                       btDispatcher* dispatcher) {
    order(proxy0, proxy1);
    const std::uint64_t key = platform::keyOf(proxy0, proxy1);
    const std::int32_t index = find(key);
    if (index < 0) {
        return nullptr;
    }
    cleanOverlappingPair(pairs_[index], dispatcher);
    void* userData = pairs_[index].m_internalInfo1;
    erase(key);
    if (ghost_) {
        ghost_->removeOverlappingPair(proxy0, proxy1, dispatcher);
    }
    const std::int32_t last = pairs_.size() - 1;
    if (index != last) {
        pairs_[index] = pairs_[last];
        // The moved pair's entry still holds its old position, which is about to be popped.
        reindex(keyOf(pairs_[index]), index);
    }
    pairs_.pop_back();
    return userData;
}

void PairStore::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    for (int i = 0; i < pairs_.size();) {
        if (contains(pairs_[i], proxy)) {
            // Removal puts the last pair at position i, so i stays and that pair is examined next.
            removeOverlappingPair(pairs_[i].m_pProxy0, pairs_[i].m_pProxy1, dispatcher);
        } else {
            ++i;
        }
    }
}

void PairStore::cleanOverlappingPair(btBroadphasePair& pair, btDispatcher* dispatcher) {
    if (pair.m_algorithm && dispatcher) {
        // The destructor must come before the free: a dispatcher with its own pool may recognise
        // the memory by the record just destroyed. Clearing the pointer makes a second call
        // harmless.
        pair.m_algorithm->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
}

void PairStore::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    for (int i = 0; i < pairs_.size(); ++i) {
        if (contains(pairs_[i], proxy)) {
            cleanOverlappingPair(pairs_[i], dispatcher);
        }
    }
}

void PairStore::processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher) {
    for (int i = 0; i < pairs_.size();) {
        btBroadphasePair& pair = pairs_[i];
        if (callback->processOverlap(pair)) {
            removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
        } else {
            ++i;
        }
    }
}

btBroadphasePair* PairStore::findPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    order(proxy0, proxy1);
    const std::int32_t index = find(platform::keyOf(proxy0, proxy1));
    return index >= 0 ? &pairs_[index] : nullptr;
}

// As Bullet's cache does: the pairs start afresh, in the order of their proxies' addresses.
void PairStore::sortOverlappingPairs(btDispatcher* dispatcher) {
    for (int i = 0; i < pairs_.size(); ++i) {
        cleanOverlappingPair(pairs_[i], dispatcher);
    }
    pairs_.quickSort(btBroadphasePairSortPredicate());
    rebuild(table_.size());
}

void PairStore::removeFilteredPairs(btDispatcher* dispatcher) {
    int kept = 0;
    for (int i = 0; i < pairs_.size(); ++i) {
        btBroadphasePair& pair = pairs_[i];
        if (needsBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1)) {
            if (kept != i) {
                // Survivors slide down over dropped pairs: if B of A, B, C, D is refused, C goes
                // to 1 and D to 2. The table is stale until the rebuild, so nothing may look up a
                // pair during the walk.
                pairs_[kept] = pair;
            }
            ++kept;
            continue;
        }
        cleanOverlappingPair(pair, dispatcher);
        if (ghost_) {
            ghost_->removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
        }
    }
    // With nothing dropped, no pair has moved and the table still matches.
    if (kept == pairs_.size()) {
        return;
    }
    pairs_.resize(kept);
    rebuild(table_.size());
}

} // namespace platform
