// Pooled nodes: kept by the thread that frees them, handed on when it ends, never given out twice.
#include "platform/base/node_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Node : platform::PooledNew<Node, 64> {
    std::unique_ptr<Node> next;
    int value = 0;
    int spare[5] = {};
};

// A node type of its own for each test, so that no test sees another's kept nodes.
template <int Tag> struct Tagged : platform::PooledNew<Tagged<Tag>, 64> {
    int value = 0;
    int spare[7] = {};
};

TEST(NodePool, NodesInUseAreNeverGivenOutAgainAndKeepTheirValues) {
    // Rounds of making and freeing in different orders and amounts (more than the 64 a thread keeps).
    std::vector<std::unique_ptr<Node>> live;
    int made = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 50 + round * 20; ++i) {
            live.push_back(std::make_unique<Node>());
            live.back()->value = ++made;
        }
        // Every other one freed, from the middle outwards.
        std::vector<std::unique_ptr<Node>> kept;
        for (size_t i = 0; i < live.size(); ++i)
            if ((i + static_cast<size_t>(round)) % 2 == 0) kept.push_back(std::move(live[i]));
        live = std::move(kept);
        std::set<const Node*> addresses;
        for (const auto& n : live)
            EXPECT_TRUE(addresses.insert(n.get()).second) << "a node given out twice in round " << round;
    }
    // Each surviving node still holds the value it was made with: none was written over by the pool.
    std::vector<int> values;
    for (const auto& n : live)
        values.push_back(n->value);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(std::set<int>(values.begin(), values.end()).size(), values.size());
}

TEST(NodePool, AChainFreedWholeIsMadeAgainFromTheSameNodes) {
    // A layout's chain dropped and the next one made: the second chain reuses the first one's nodes.
    std::set<const void*> first;
    {
        std::unique_ptr<Tagged<1>> nodes[40];
        for (auto& n : nodes) {
            n = std::make_unique<Tagged<1>>();
            first.insert(n.get());
        }
    }
    std::unique_ptr<Tagged<1>> again[40];
    int reused = 0;
    for (auto& n : again) {
        n = std::make_unique<Tagged<1>>();
        reused += first.count(n.get()) ? 1 : 0;
        EXPECT_EQ(n->value, 0) << "a reused node is made afresh";
    }
    EXPECT_EQ(reused, 40);
}

TEST(NodePool, AThreadThatEndsHandsItsNodesToTheNextThreadShortOfThem) {
    std::set<const void*> freedThere;
    std::thread([&] {
        std::vector<std::unique_ptr<Tagged<2>>> nodes;
        for (int i = 0; i < 30; ++i)
            nodes.push_back(std::make_unique<Tagged<2>>());
        for (const auto& n : nodes)
            freedThere.insert(n.get());
    }).join();
    // This thread keeps none of its own: it takes the ended thread's, and nothing is lost (the leak check
    // of the sanitizer build runs at the end of this binary).
    int reused = 0;
    std::vector<std::unique_ptr<Tagged<2>>> here;
    for (int i = 0; i < 30; ++i) {
        here.push_back(std::make_unique<Tagged<2>>());
        reused += freedThere.count(here.back().get()) ? 1 : 0;
    }
    EXPECT_EQ(reused, 30);
}

TEST(NodePool, NodesFreedOnAnotherThreadThanTheirMakerAreSound) {
    // Made here, freed by a worker, made again there and here: every node holds what was written to it.
    std::vector<std::unique_ptr<Tagged<3>>> nodes;
    for (int i = 0; i < 200; ++i) {
        nodes.push_back(std::make_unique<Tagged<3>>());
        nodes.back()->value = i;
    }
    std::vector<std::unique_ptr<Tagged<3>>> madeThere;
    std::thread([&] {
        nodes.clear();
        for (int i = 0; i < 100; ++i) {
            madeThere.push_back(std::make_unique<Tagged<3>>());
            madeThere.back()->value = 1000 + i;
        }
    }).join();
    std::set<const void*> seen;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(madeThere[static_cast<size_t>(i)]->value, 1000 + i);
        seen.insert(madeThere[static_cast<size_t>(i)].get());
    }
    for (int i = 0; i < 100; ++i) {
        nodes.push_back(std::make_unique<Tagged<3>>());
        EXPECT_TRUE(seen.insert(nodes.back().get()).second);
    }
}

#if defined(REKTA_POOL_ASAN)
TEST(NodePool, AKeptNodeIsPoisonedForTheSanitizerUntilItIsMadeAgain) {
    // The sanitizer build still reports a node read after it was freed, though the pool keeps its memory.
    auto* n = new Tagged<4>();
    void* at = n;
    EXPECT_FALSE(__asan_address_is_poisoned(at));
    delete n;
    EXPECT_TRUE(__asan_address_is_poisoned(at));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(at) + sizeof(Tagged<4>) - 1));
    auto again = std::make_unique<Tagged<4>>();
    ASSERT_EQ(static_cast<void*>(again.get()), at);
    EXPECT_FALSE(__asan_address_is_poisoned(at));
    EXPECT_FALSE(__asan_address_is_poisoned(static_cast<char*>(at) + sizeof(Tagged<4>) - 1));
}
#endif

} // namespace
