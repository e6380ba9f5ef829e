// Value handles, the value heap (serial numbers, recycling, the registry of
// a run), key order and copying, on the value classes directly.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "script/values/ScriptValue.h"
#include "script/values/ScriptVariable.h"
#include "script/values/ValueHeap.h"
#include "script/values/ValueReferences.h"
#include "tests/script/ScriptFixture.h"

namespace qvtest {
namespace {

TEST(ValueHandleTest, TheLastHandleOfARingDeletesTheObject) {
    CValueHeapScope scope;
    CValueTracker& tracker = scope.Heap().tracker;
    ValueHandle first(new CScriptValue(int64_t(1)));
    {
        ValueHandle second(first);
        EXPECT_EQ(1, tracker.Count());
        first.Release();
        EXPECT_EQ(1, tracker.Count());
        EXPECT_EQ(1, second->GetInt());
    }
    EXPECT_EQ(0, tracker.Count());

    // Assigning an object to a handle that was alone deletes the old one;
    // one that shared it leaves it to the others.
    ValueHandle a(new CScriptValue(int64_t(1)));
    a = new CScriptValue(int64_t(2));
    EXPECT_EQ(1, tracker.Count());
    ValueHandle b(a);
    a = new CScriptValue(int64_t(3));
    EXPECT_EQ(2, tracker.Count());
    EXPECT_EQ(2, b->GetInt());
    b = a;
    EXPECT_EQ(1, tracker.Count());
    // Self-assignment must leave the value and its ring as they were: b still reads 3 and the
    // count stays at one.
    b = *&b;  // a self-assignment, written so that no compiler takes it for a slip
    EXPECT_EQ(3, b->GetInt());
}

TEST(ValueHandleTest, AMovedHandleTakesThePlaceOfTheOneItCameFrom) {
    CValueHeapScope scope;
    CValueTracker& tracker = scope.Heap().tracker;
    ValueHandle a(new CScriptValue(int64_t(1)));
    ValueHandle b(a);
    ValueHandle c(std::move(a));  // in a's place, in a ring of three
    EXPECT_FALSE(a);
    EXPECT_EQ(b.Get(), c.Get());
    // The move left a empty, so releasing b makes c the only handle of the value, which is still
    // counted once.
    b.Release();
    EXPECT_EQ(1, tracker.Count());
    EXPECT_TRUE(c.IsLastHandle());

    // Moved onto a handle of another object: that object goes.
    ValueHandle d(new CScriptValue(int64_t(2)));
    ValueHandle e(d);
    // d leaves the ring it shared with e, so value 2 lives on under e, while d takes value 1 and c
    // is left empty.
    d = std::move(c);
    EXPECT_FALSE(c);
    EXPECT_EQ(1, d->GetInt());
    EXPECT_EQ(2, e->GetInt());
    // e was the last handle of value 2, so releasing it deletes that value and leaves only value
    // 1.
    e.Release();
    EXPECT_EQ(1, tracker.Count());
    // Moved onto a handle of the same ring: the value stays, once.
    ValueHandle f(d);
    // A move between two handles of one ring must neither delete the value nor count it twice: f
    // ends as its only handle.
    f = std::move(d);
    EXPECT_FALSE(d);
    EXPECT_TRUE(f.IsLastHandle());
    EXPECT_EQ(1, f->GetInt());
    f.Release();
    EXPECT_EQ(0, tracker.Count());
}

// Serial numbers count allocations from 1 within a heap scope. Freed memory is handed out again
// last in, first out, so c gets b's block and d gets a's.
TEST(ValueHeapTest, SerialNumbersStartAtOneAndMemoryIsReusedLastInFirstOut) {
    CValueHeapScope scope;
    ValueHandle a(new CScriptValue(int64_t(1)));
    ValueHandle b(new CScriptValue(int64_t(2)));
    EXPECT_EQ(1u, a->Serial());
    EXPECT_EQ(2u, b->Serial());
    IScriptValue* first = a.Get();
    IScriptValue* second = b.Get();
    a.Release();
    b.Release();
    ValueHandle c(new CScriptValue(int64_t(3)));
    ValueHandle d(new CScriptValue(int64_t(4)));
    EXPECT_EQ(second, c.Get());
    EXPECT_EQ(first, d.Get());
    // Serials keep rising when memory is reused: c is the third allocation even though it sits in
    // b's old block.
    EXPECT_EQ(3u, c->Serial());
}

TEST(ValueHeapTest, ANestedHeapKeepsItsOwnRegistry) {
    CValueHeapScope outer;
    ValueHandle kept(new CScriptValue(int64_t(1)));
    {
        CValueHeapScope inner;
        ValueHandle list(CScriptValue::OfType(ScriptList));
        // Releasing the only outside handle still leaves the list registered, because it holds
        // itself; its serial is 1 because the count restarts in the inner heap.
        list->AppendListItem(list);  // a cycle the inner heap frees
        EXPECT_EQ(1u, list->Serial());
        list.Release();
        EXPECT_EQ(1, inner.Heap().tracker.Count());
        CMemoryStream report;
        // The leak report names each registered value by its serial, one value per line.
        inner.Heap().ListLeakedValues(report);
        EXPECT_EQ("Variable 1\n", report.text_);
    }
    // Closing the inner scope leaves the outer registry untouched, so the value made before it is
    // still counted and readable.
    EXPECT_EQ(1, outer.Heap().tracker.Count());
    EXPECT_EQ(1, kept->GetInt());
}

TEST(ValueHeapTest, LeakedValuesThatHoldEachOtherAreFreedOnce) {
    CValueHeapScope scope;
    {
        ValueHandle a(CScriptValue::OfType(ScriptList));
        ValueHandle b(CScriptValue::OfType(ScriptMap));
        a->AppendListItem(b);
        CScriptValue key(Westring("k"));
        b->SetMapItem(key, a);
        // After this, a holds b and itself, and b holds a under "k". Once the handles leave scope,
        // this cycle keeps three values registered.
        a->AppendListItem(a);
    }
    EXPECT_EQ(3, scope.Heap().tracker.Count());  // the list, the map and its key
    // Several handles point at each value of the cycle, yet each must be freed exactly once; a
    // liveAllocations of zero shows that no block is left allocated.
    scope.Heap().FreeLeakedValues();
    EXPECT_EQ(0, scope.Heap().tracker.Count());
    EXPECT_EQ(0, scope.Heap().liveAllocations);
}

TEST(ValueHeapTest, AValueFreedTwiceIsReportedNotThrown) {
    CValueHeapScope scope;
    CMemoryStream report;
    scope.Heap().reportStream = &report;
    ValueHandle value(new CScriptValue(int64_t(1)));
    // As if it had been freed already: it is no longer registered.
    ASSERT_TRUE(scope.Heap().tracker.Unregister(value.Get()));
    value.Release();
    EXPECT_EQ("Double delete detected for ScriptVariable 1\n", report.text_);
    // The stream is local to this test, so the heap must stop using it before the stream is
    // destroyed.
    scope.Heap().reportStream = nullptr;
}

TEST(ValueHeapTest, ADeeplyNestedListIsReleasedWithoutRecursion) {
    CValueHeapScope scope;
    {
        ValueHandle list(CScriptValue::OfType(ScriptList));
        // Each pass wraps the previous list in a new one, building a chain 100000 deep. Releasing
        // the outermost list must free the whole chain without recursing once per level.
        for (int i = 0; i < 100000; i++) {
            ValueHandle outer(CScriptValue::OfType(ScriptList));
            outer->AppendListItem(list);
            list = outer;
        }
    }
    EXPECT_EQ(0, scope.Heap().tracker.Count());
}

TEST(MapKeyOrderTest, TypesThenPayloads) {
    CValueHeapScope scope;
    double nan = std::nan("");
    CScriptValue n1;
    n1.SetReal(nan);
    CScriptValue n2;
    n2.SetReal(nan);
    CScriptValue one;
    one.SetReal(1.0);
    CScriptValue big;
    big.SetReal(1e300);
    // Two NaN keys compare equal, and NaN sorts above every other real, even 1e300, so NaN keys
    // still fall in one fixed place.
    EXPECT_EQ(0, CompareScriptKeys(n1, n2));
    EXPECT_GT(CompareScriptKeys(n1, big), 0);
    EXPECT_LT(CompareScriptKeys(one, n1), 0);
    EXPECT_LT(CompareScriptKeys(one, big), 0);

    CScriptValue zero(int64_t(0));
    // The value 4294967296 is 2^32, beyond 32 bits, so the comparison has to order full 64-bit
    // integers.
    CScriptValue wide(int64_t(4294967296LL));
    CScriptValue text(Westring("1"));
    EXPECT_LT(CompareScriptKeys(zero, wide), 0);
    EXPECT_LT(CompareScriptKeys(wide, one), 0);  // int before real
    EXPECT_LT(CompareScriptKeys(one, text), 0);  // real before string

    ValueHandle map(CScriptValue::OfType(ScriptMap));
    map->SetMapItem(n1, ValueHandle(new CScriptValue(int64_t(1))));
    map->SetMapItem(one, ValueHandle(new CScriptValue(int64_t(2))));
    // n2 equals n1 as a key, so it replaces value 1 rather than adding a third entry; the NaN key
    // sorts last, at index 1.
    map->SetMapItem(n2, ValueHandle(new CScriptValue(int64_t(3))));
    ASSERT_EQ(2, map->GetCount());
    EXPECT_TRUE(std::isnan(const_cast<IScriptValue&>(map->GetMapItemAt(1)).GetReal()));
    EXPECT_EQ(3, (*map->FindMapItem(n1))->GetInt());
}

TEST(CopyTest, ListsAreCopiedDeeplyMapsShareTheirValues) {
    CValueHeapScope scope;
    ValueHandle inner(CScriptValue::OfType(ScriptList));
    inner->AppendListItem(ValueHandle(new CScriptValue(int64_t(1))));
    ValueHandle list(CScriptValue::OfType(ScriptList));
    list->AppendListItem(inner);
    // Copying the list copies its inner list as well: writing 5 through the copy leaves inner at
    // 1.
    ValueHandle copy(new CScriptValue(*list));
    copy->GetListItem(0)->GetListItem(0)->SetInt(5);
    EXPECT_EQ(1, inner->GetListItem(0)->GetInt());

    ValueHandle map(CScriptValue::OfType(ScriptMap));
    CScriptValue key(Westring("a"));
    map->SetMapItem(key, inner);
    // A copied map shares its values, so a write through the copy's item shows up in inner.
    ValueHandle mapCopy(new CScriptValue(*map));
    (*mapCopy->FindMapItem(key))->GetListItem(0)->SetInt(7);
    EXPECT_EQ(7, inner->GetListItem(0)->GetInt());

    // A list that holds itself is copied to an end.
    list->AppendListItem(list);
    ValueHandle cyclic(new CScriptValue(*list));
    EXPECT_EQ(2, cyclic->GetCount());
    list->DetachHandles();
}

TEST(ReferenceTest, WritesThroughAndKeepsItsContainer) {
    CValueHeapScope scope;
    ValueHandle element(new CScriptValue(int64_t(1)));
    ValueHandle a(CScriptValue::OfType(ScriptList));
    ValueHandle b(CScriptValue::OfType(ScriptList));
    a->AppendListItem(element);
    b->AppendListItem(element);
    // With true, the reference writes through to the item, and it keeps its own handle to the
    // list, so the list outlives a.Release().
    ValueHandle ref = a->GetListItemRef(a, 0, true);
    a.Release();  // the reference holds the list
    EXPECT_TRUE(ref->AssignThrough(ValueHandle(new CScriptValue(int64_t(9)))));
    // b reads 9 even though the reference came from a, so the write went into the element both
    // lists share.
    EXPECT_EQ(9, b->GetListItem(0)->GetInt());
    ValueHandle temp = b->GetListItemRef(b, 0, false);
    // With false, AssignThrough returns false and the item keeps 9.
    EXPECT_FALSE(temp->AssignThrough(ValueHandle(new CScriptValue(int64_t(3)))));
    EXPECT_EQ(9, b->GetListItem(0)->GetInt());

    // A pending item makes the missing maps on assignment.
    ValueHandle m(CScriptValue::OfType(ScriptMap));
    CScriptValue ka(Westring("a"));
    CScriptValue kb(Westring("b"));
    // Neither key exists yet. Reading the pending item gives undefined, and reading it as a string
    // throws ERunError.
    ValueHandle pendingA = m->GetMapItemRef(m, ka, false);
    ValueHandle pendingB = pendingA->GetMapItemRef(pendingA, kb, false);
    EXPECT_EQ(ScriptUndefined, pendingB->GetType());
    EXPECT_THROW(pendingB->GetString(), ERunError);
    // Assigning through pendingB creates the map under "a" in m and puts 1 under "b" in it.
    EXPECT_TRUE(pendingB->AssignThrough(ValueHandle(new CScriptValue(int64_t(1)))));
    ASSERT_EQ(1, m->GetCount());
    EXPECT_EQ(1, (*(*m->FindMapItem(ka))->FindMapItem(kb))->GetInt());
}

}  // namespace
}  // namespace qvtest
