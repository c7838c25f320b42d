// Pointer lists: order, lookup, removal anywhere, appending a list and the cache of nodes.
#include <gtest/gtest.h>

#include <vector>

#include "video/com/PointerList.h"

namespace {

std::vector<int*> Contents(const PointerListOf<int>& list) {
    std::vector<int*> out;
    for (POSITION p = list.GetHeadPosition(); p != nullptr;) out.push_back(list.GetNext(p));
    return out;
}

TEST(PointerList, KeepsOrderAndRemovesAnywhere) {
    int v[4] = {};
    PointerListOf<int> list;
    EXPECT_EQ(list.RemoveHead(), nullptr);
    POSITION none = nullptr;
    EXPECT_EQ(list.GetNext(none), nullptr);
    EXPECT_EQ(list.Remove(nullptr), nullptr);

    for (int& x : v) ASSERT_NE(list.AddTail(&x), nullptr);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(Contents(list), (std::vector<int*>{&v[0], &v[1], &v[2], &v[3]}));
    EXPECT_EQ(list.Find(&v[2]), list.Find(&v[2]));
    int absent = 0;
    EXPECT_EQ(list.Find(&absent), nullptr);

    EXPECT_EQ(list.Remove(list.Find(&v[1])), &v[1]);  // middle
    EXPECT_EQ(list.Remove(list.Find(&v[3])), &v[3]);  // tail
    EXPECT_EQ(Contents(list), (std::vector<int*>{&v[0], &v[2]}));
    EXPECT_EQ(list.RemoveHead(), &v[0]);  // head
    list.AddTail(&v[3]);                  // the tail link is right after removing the tail
    EXPECT_EQ(Contents(list), (std::vector<int*>{&v[2], &v[3]}));
    EXPECT_EQ(list.GetCount(), 2);

    // The same pointer may be listed twice; Find gives the first.
    POSITION first = list.Find(&v[2]);
    list.AddTail(&v[2]);
    EXPECT_EQ(list.Find(&v[2]), first);
}

TEST(PointerList, KeepsTenRemovedNodesForReuse) {
    int v[12] = {};
    PointerListOf<int> list;
    std::vector<POSITION> positions;
    for (int& x : v) positions.push_back(list.AddTail(&x));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list.RemoveHead(), &v[i]);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCachedCount(), 10);

    // New entries take cached nodes first: the last one cached is the first reused.
    POSITION reused = list.AddTail(&v[0]);
    EXPECT_EQ(list.GetCachedCount(), 9);
    EXPECT_EQ(reused, positions[9]);
    EXPECT_EQ(Contents(list), (std::vector<int*>{&v[0]}));

    // RemoveAll frees its nodes instead of caching them.
    list.AddTail(&v[1]);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCachedCount(), 8);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail(&v[5]);
    EXPECT_EQ(Contents(list), (std::vector<int*>{&v[5]}));
}

TEST(PointerList, AppendsAnotherListInOrder) {
    int v[5] = {};
    PointerListOf<int> a;
    PointerListOf<int> b;
    PointerListOf<int> empty;
    a.AddTail(&v[0]);
    for (int i = 1; i < 5; ++i) b.AddTail(&v[i]);
    EXPECT_TRUE(a.AddTailList(empty));
    EXPECT_TRUE(a.AddTailList(b));
    EXPECT_EQ(Contents(a), (std::vector<int*>{&v[0], &v[1], &v[2], &v[3], &v[4]}));
    EXPECT_EQ(b.GetCount(), 4);  // the source keeps its entries
    // Appending a list to itself doubles it once.
    EXPECT_TRUE(b.AddTailList(b));
    EXPECT_EQ(b.GetCount(), 8);
}

}  // namespace
