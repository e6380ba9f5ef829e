// The found list's own memory: records spread over several regions, one
// record larger than a region, all kept whole and apart; emptied, the store
// takes records again.
#include "fileops/find/FFEntryStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A path of `length` characters that tells record `n` apart at every place.
Westring PathOf(int n, int length) {
    std::string text = "C:\\";
    while (static_cast<int>(text.size()) < length)
        text += static_cast<char>('a' + (n + static_cast<int>(text.size())) % 26);
    return Westring(text.substr(0, static_cast<size_t>(length)).c_str());
}

TEST(FFEntryStoreTest, RecordsOverManyRegionsAndOneLargerThanARegionStayWhole) {
    FFEntryStore store;
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        // About 6 MiB of records of uneven sizes (several regions, none of
        // them filled to the byte), then one of about 3 MiB, then small ones.
        struct Added {
            int n;
            int length;
        };
        std::vector<Added> added;
        for (int n = 0; n < 1500; n++)
            added.push_back({n, 700 + (n * 37) % 900});
        added.push_back({1500, 800000});
        for (int n = 1501; n < 1600; n++)
            added.push_back({n, 5 + n % 40});
        uint64_t total = 0;
        for (const Added& a : added) {
            entry head = {};
            head.size = static_cast<uint64_t>(a.n) * 3 + 1;
            head.attributes = static_cast<uint16_t>(a.n & 0x37);
            head.matchOffset = a.n;
            TFileIdentity folder;
            folder.volume = static_cast<DWORD>(a.n);
            folder.index = static_cast<uint64_t>(a.n) * 7;
            const entry* record = store.AddFound(head, PathOf(a.n, a.length), a.n % 2 == 0 ? &folder : nullptr);
            ASSERT_NE(record, nullptr) << a.n;
            total += head.size;
        }
        ASSERT_EQ(store.Count(), static_cast<int>(added.size()));
        for (int i = 0; i < store.Count(); i++) {
            const Added& a = added[static_cast<size_t>(i)];
            const entry* record = store.At(i);
            EXPECT_EQ(record->size, static_cast<uint64_t>(a.n) * 3 + 1) << a.n;
            EXPECT_EQ(record->attributes, a.n & 0x37) << a.n;
            EXPECT_EQ(record->matchOffset, a.n) << a.n;
            EXPECT_EQ(std::u32string(record->name), std::u32string(PathOf(a.n, a.length).Data())) << a.n;
            const TFileIdentity* folder = FFEntryStore::FoundIn(record);
            if (a.n % 2 == 0) {
                ASSERT_NE(folder, nullptr) << a.n;
                EXPECT_EQ(folder->volume, static_cast<DWORD>(a.n));
                EXPECT_EQ(folder->index, static_cast<uint64_t>(a.n) * 7);
            } else {
                EXPECT_EQ(folder, nullptr) << a.n;
            }
        }
        EXPECT_EQ(store.TotalSize(), total);
        store.Empty();
        EXPECT_EQ(store.Count(), 0);
    }
}

}  // namespace
