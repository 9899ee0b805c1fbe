// The pair store stands in for Bullet's hashed pair cache: whatever the broadphase
// asks of it, it must keep the same pairs in the same order, since the dispatcher,
// the broadphase's clean-up and the event collection all walk that array.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include "platform/PairStore.h"

namespace {

struct Proxies {
    std::vector<std::unique_ptr<btBroadphaseProxy>> all;
    explicit Proxies(int count) {
        for (int i = 0; i < count; ++i) {
            auto proxy =
                std::make_unique<btBroadphaseProxy>(btVector3(0, 0, 0), btVector3(1, 1, 1), nullptr, 1, 1);
            // Numbers out of step with the addresses, as after proxies were re-added.
            proxy->m_uniqueId = (i * 37) % count;
            all.push_back(std::move(proxy));
        }
    }
    btBroadphaseProxy* operator[](int i) const { return all[static_cast<std::size_t>(i)].get(); }
};

std::vector<std::pair<int, int>> contents(btOverlappingPairCache& cache) {
    std::vector<std::pair<int, int>> out;
    const btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        out.emplace_back(pairs[i].m_pProxy0->m_uniqueId, pairs[i].m_pProxy1->m_uniqueId);
    }
    return out;
}

// Random adds (many of pairs already there), removals (some of pairs that are not)
// and a proxy's removal, applied to both; past the first few thousand pairs the
// store's table has grown several times.
TEST(PairStore, KeepsTheSamePairsInTheSameOrderAsBulletsOwnCache) {
    constexpr int kProxies = 300;
    Proxies proxies(kProxies);
    btHashedOverlappingPairCache bullet;
    platform::PairStore store;
    std::uint64_t seed = 7;
    auto next = [&seed](int below) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(below));
    };
    for (int op = 0; op < 40000; ++op) {
        const int roll = next(100);
        const int i = next(kProxies);
        int j = next(kProxies);
        if (i == j) {
            j = (j + 1) % kProxies;
        }
        if (roll < 60) {
            btBroadphasePair* x = bullet.addOverlappingPair(proxies[i], proxies[j]);
            btBroadphasePair* y = store.addOverlappingPair(proxies[i], proxies[j]);
            ASSERT_EQ(x->m_pProxy0, y->m_pProxy0);
            ASSERT_EQ(x->m_pProxy1, y->m_pProxy1);
        } else if (roll < 99) {
            bullet.removeOverlappingPair(proxies[i], proxies[j], nullptr);
            store.removeOverlappingPair(proxies[j], proxies[i], nullptr);
        } else {
            bullet.removeOverlappingPairsContainingProxy(proxies[i], nullptr);
            store.removeOverlappingPairsContainingProxy(proxies[i], nullptr);
        }
        ASSERT_EQ(bullet.getNumOverlappingPairs(), store.getNumOverlappingPairs()) << "operation " << op;
        if (op % 97 == 0) {
            ASSERT_EQ(contents(bullet), contents(store)) << "operation " << op;
            const bool present = bullet.findPair(proxies[i], proxies[j]) != nullptr;
            ASSERT_EQ(present, store.findPair(proxies[j], proxies[i]) != nullptr) << "operation " << op;
        }
    }
    EXPECT_GT(store.getNumOverlappingPairs(), 5000);
    EXPECT_EQ(contents(bullet), contents(store));
}

// A proxy switched off loses every pair in one walk; the rest keep their order
// and can still be found and removed one at a time.
TEST(PairStore, DropsEveryPairTheFilterNoLongerLetsThroughAndKeepsTheRest) {
    constexpr int kProxies = 120;
    Proxies proxies(kProxies);
    platform::PairStore store;
    for (int i = 0; i < kProxies; ++i) {
        for (int j = i + 1; j < kProxies; j += 1 + i % 3) {
            store.addOverlappingPair(proxies[i], proxies[j]);
        }
    }
    const std::vector<std::pair<int, int>> before = contents(store);
    std::set<int> off;
    for (int i = 0; i < kProxies; i += 4) {
        proxies[i]->m_collisionFilterMask = 0;
        off.insert(proxies[i]->m_uniqueId);
    }
    store.removeFilteredPairs(nullptr);
    std::vector<std::pair<int, int>> expected;
    std::copy_if(before.begin(), before.end(), std::back_inserter(expected),
                 [&](const auto& p) { return !off.contains(p.first) && !off.contains(p.second); });
    ASSERT_LT(expected.size(), before.size());
    EXPECT_EQ(contents(store), expected);
    for (int i = 0; i < kProxies; ++i) {
        for (int j = 0; j < kProxies; ++j) {
            const bool kept = i != j && store.findPair(proxies[i], proxies[j]) != nullptr;
            const bool wanted =
                std::find(expected.begin(), expected.end(),
                          std::pair(std::min(proxies[i]->m_uniqueId, proxies[j]->m_uniqueId),
                                    std::max(proxies[i]->m_uniqueId, proxies[j]->m_uniqueId))) !=
                expected.end();
            ASSERT_EQ(kept, wanted) << i << " " << j;
        }
    }
    for (const auto& [a, b] : expected) {
        const auto proxyOf = [&](int id) -> btBroadphaseProxy* {
            return std::find_if(proxies.all.begin(), proxies.all.end(),
                                [id](const auto& p) { return p->m_uniqueId == id; })
                ->get();
        };
        store.removeOverlappingPair(proxyOf(b), proxyOf(a), nullptr);
    }
    EXPECT_EQ(store.getNumOverlappingPairs(), 0);
}

} // namespace
