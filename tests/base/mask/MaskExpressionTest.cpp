/*
 * Tests mask expressions: wildcard names joined with `|`, `&`, `!` and brackets, functions that
 * compare an entry's size, age, attributes, timestamp and date, the error messages, and how one
 * `MaskExpression` object behaves across texts. `TEntryHolder` builds the entry record each match
 * reads, and `Local` builds timestamps from local-time fields. `%search` is checked through the
 * replaceable `MaskTextSearch` hook, with `RecordingSearch` installed to capture its arguments.
 * `%timestamp>@path` is checked against a real file in a temporary folder, whose time is looked up
 * once per object.
 */
#include "base/mask/MaskExpression.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/base/os/OsTestSupport.h"
#include "tests/support/Watchdog.h"

using qvtest::PathIn;
using qvtest::W;
using qvtest::WriteFileBytes;

namespace {

// An entry record as the directory enumerator makes them.
struct TEntryHolder {
    // Widens the name, allocates an entry sized to its length and copies one unit more than that
    // length, so the terminator comes along; the remaining fields come from the arguments, with
    // matchOffset set to -1.
    TEntryHolder(const char* name, uint64_t size, uint16_t attributes = 0, TTimestamp time = TTimestamp()) {
        Westring wide(name);
        item = entry::Allocate(wide.Length());
        Mem32Copy(item->name, wide.Data(), wide.Length() + 1);
        item->size = size;
        item->attributes = attributes;
        item->time = time;
        item->matchOffset = -1;
    }
    // Copying is deleted, so each allocated entry is freed exactly once, by its own holder.
    ~TEntryHolder() { entry::Free(item); }
    TEntryHolder(const TEntryHolder&) = delete;
    TEntryHolder& operator=(const TEntryHolder&) = delete;
    entry* item;
};

// Builds the time from local date and time fields, so day boundaries in the date tests fall at
// local midnight.
TTimestamp Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    TLocalDateTime local = {year, month, day, hour, minute, second, 0, 0};
    return TTimestamp::FromLocalDateTime(local);
}

TEST(MaskExpressionTest, MasksCombineWithOperatorsOnNames) {
    struct {
        const char* mask;
        const char* name;
        int expected;
    } cases[] = {
        {"*.txt|*.doc", "A.TXT", 1},    {"*.txt|*.doc", "a.docx", 0},
        {"!*.bak & !*.tmp", "x.c", 1},  {"!*.bak & !*.tmp", "x.bak", 0},
        {"!!*.bak", "x.bak", 1},        {"*.c | *.h & b*", "a.h", 0},  // "&" binds tighter than "|"
        {"(*.c | *.h) & a*", "a.h", 1}, {"\"a&b.txt\"", "a&b.txt", 1},
        {"\"a b.txt\"", "a b.txt", 1},  {"  *.c  ", "m.c", 1},
        {"*.{c,h}", "m.h", 1},          {"*.c) anything after", "m.c", 1},
    };
    // `MatchMaskName` gives 1 or 0 here; the cases show that text after a stray `)` is ignored and
    // that `&` binds tighter than `|`.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, MatchMaskName(Westring(c.mask), Westring(c.name))) << c.mask << " " << c.name;
}

// Masks reach the wildcard matcher from panels' colours, find, tagging and
// scripts: many stars over a long name they do not match are settled at once
// on every road, a plain mask and one inside an expression. (A matcher that
// placed every star anew would run for hours here; the watchdog ends the
// test within seconds.)
TEST(MaskExpressionTest, ManyStarsOverALongNameAreSettledAtOnce) {
    // If the matcher ever retries star placements, the watchdog ends the run instead of letting it
    // hang.
    qvtest::Watchdog watchdog;
    // 244 letters plus ".txt" makes 248 characters, none of them 'b', so every star combination
    // fails.
    const std::string name = std::string(244, 'a') + ".txt";
    const struct {
        const char* mask;
        int result;
    } cases[] = {
        {"*a*a*a*a*a*b", 0},
        {"*a*a*a*a*a*b|*a*a*a*a*a*.t?t", 1},
        {"!*a*a*a*a*a*b", 1},
        {"(*a*a*a*a*a*b)&*", 0},
        {"*a*a*a*a*a*{b,c}", 0},
    };
    // One object serves every case, covering both the plain-mask path and the expression path.
    MaskExpression expression;
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, expression.MatchName(Westring(c.mask), Westring(name.c_str()))) << c.mask;
    }
}

TEST(MaskExpressionTest, FunctionsCompareEntryValues) {
    TTimestamp now = TTimestamp::Now();
    // One hour before now: under `%age<1d` and `%age>=1h` the entry matches; under `%age<30m` it
    // does not.
    TTimestamp hourAgo(now.seconds - 3600, 0);
    struct {
        const char* mask;
        const char* name;
        uint64_t size;
        uint16_t attributes;
        TTimestamp time;
        int expected;
    } cases[] = {
        {"(*.c|*.h)&%size>10k", "m.c", 20000, 0, now, 1},
        {"(*.c|*.h)&%size>10k", "m.c", 5000, 0, now, 0},
        {"%size>=0", "x", 0, 0, now, 1},
        {"%size=100", "x", 100, 0, now, 1},
        {"%size==100", "x", 101, 0, now, 0},
        {"%size<=1M", "x", 1048576, 0, now, 1},
        {"%size!=100", "x", 100, 0, now, 0},
        {"%size>4g", "x", uint64_t(5) << 30, 0, now, 1},
        {"%size<5000000000", "x", uint64_t(4900000000), 0, now, 1},
        {"%age<1d", "x", 0, 0, hourAgo, 1},
        {"%age<30m", "x", 0, 0, hourAgo, 0},
        {"%age>=1h", "x", 0, 0, hourAgo, 1},
        {"%attrib=D", "dir", 0, FILE_ATTRIBUTE_DIRECTORY, now, 1},
        {"%attrib=D", "file", 0, FILE_ATTRIBUTE_ARCHIVE, now, 0},
        {"%attrib=dh", "dir", 0, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, now, 1},
        {"%attrib=dh", "dir", 0, FILE_ATTRIBUTE_DIRECTORY, now, 0},
        {"%attrib!=H", "file", 0, FILE_ATTRIBUTE_ARCHIVE, now, 1},
        {"%attrib=RL", "link", 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT, now, 1},
        {"%timestamp>20240101", "x", 0, 0, Local(2024, 1, 1, 0, 0, 1), 1},
        {"%timestamp>20240101", "x", 0, 0, Local(2023, 12, 31, 23, 59, 59), 0},
        {"%timestamp=2024010112", "x", 0, 0, Local(2024, 1, 1, 12), 1},
        {"%timestamp<2024", "x", 0, 0, Local(2023, 6, 1), 1},
    };
    // One object is reused for every case; each case must match without setting an error.
    MaskExpression mask;
    for (const auto& c : cases) {
        TEntryHolder holder(c.name, c.size, c.attributes, c.time);
        // An empty directory is passed, since none of these functions reads the disk.
        EXPECT_EQ(c.expected, mask.Match(Westring(c.mask), Westring(), holder.item)) << c.mask;
        EXPECT_FALSE(mask.HasError()) << c.mask;
    }
}

// A date as the user's locale writes it: its order and separator.
std::string LocaleDate(int year, int month, int day) {
    // The buffers start as order "0" and separator "/" before the locale fills them.
    char order[8] = "0", separator[8] = "/";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDATE, order, sizeof order);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, sizeof separator);
    // Rows 0, 1 and 2 give month-day-year, day-month-year and year-month-day.
    int fields[3][3] = {{month, day, year}, {day, month, year}, {year, month, day}};
    // Any first character other than '0' to '2' falls back to row 0; for example, order '1' with
    // separator '.' turns (2024, 1, 2) into "2.1.2024".
    const int* f = fields[order[0] >= '0' && order[0] <= '2' ? order[0] - '0' : 0];
    // Only the first character of the separator is used.
    return std::to_string(f[0]) + separator[0] + std::to_string(f[1]) + separator[0] + std::to_string(f[2]);
}

TEST(MaskExpressionTest, DatesCompareWholeLocalDays) {
    // At 15:30 this entry still equals the date 2024-01-02, so `%date>` that day fails and
    // `%date>=` holds.
    TEntryHolder afternoon("x", 0, 0, Local(2024, 1, 2, 15, 30));
    TEntryHolder old("y", 0, 0, Local(1998, 5, 5));
    struct {
        std::string mask;
        const entry* item;
        int expected;
    } cases[] = {
        {"%date=" + LocaleDate(2024, 1, 2), afternoon.item, 1},
        {"%date>" + LocaleDate(24, 1, 2), afternoon.item, 0},  // two-digit years below 71 are 20xx
        {"%date>=" + LocaleDate(24, 1, 2), afternoon.item, 1},
        {"%date<" + LocaleDate(99, 1, 1), old.item, 1},  // and from 71 on 19xx
        {"%date>" + LocaleDate(97, 12, 31), old.item, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, MatchMask(Westring(c.mask.c_str()), Westring(), c.item)) << c.mask;
}

TEST(MaskExpressionTest, ErrorsAreReportedWithTheirMessages) {
    // 150 opening brackets exceed the nesting limit before the closing ones could matter.
    std::string deep(150, '(');
    deep += "*.c";
    // 600 characters exceed the limit on a single mask.
    std::string longMask(600, 'a');
    struct {
        std::string mask;
        const char* message;
    } cases[] = {
        {"", "File mask expected"},
        {"*.c|", "File mask expected"},
        {"(*.c", ") expected"},
        {"%size>", "Value expected"},
        {"%foo>1", "Unknown operator '%foo'"},
        {"%bar(1)", "Unknown operator '%bar'"},
        {"%size~1", "Invalid comparitor '~'"},
        {"%size!5", "Invalid comparitor '!'"},
        {"%timestamp>2024010", "Invalid timestamp value '2024010'"},
        {"%timestamp>2024x1", "Invalid timestamp value '2024x1'"},
        {"%search()", "Insufficient arguments for %search"},
        {"%search(a,b,c)", "Too many arguments for %search"},
        {"%search(\"abc", "Unterminated quoted string"},
        {"%search(\"a\" x)", "Unexpected characters after literal string"},
        {"%search(abc", "Un-closed function parameters"},
        {deep, "Expression nested too deeply"},
        {longMask, "File mask too long"},
        // The first error is the one kept.
        {"(%foo>1", "Unknown operator '%foo'"},
    };
    for (const auto& c : cases) {
        // A fresh object for each case, so no earlier error is still present when the message is
        // compared.
        MaskExpression mask;
        TEntryHolder holder("m.c", 10);
        // -1 marks a failed parse, and the message must match exactly.
        EXPECT_EQ(-1, mask.Match(Westring(c.mask.c_str()), Westring(), holder.item)) << c.mask;
        EXPECT_TRUE(mask.ErrorMessage().EqualsExact(Westring(c.message)))
            << c.mask << ": " << Estring(mask.ErrorMessage()).Data();
    }
}

// One object tests one text against many entries, then another text: a plain
// mask it knows must not stand in for the next text, and an error of one text
// must not stay with the next.
TEST(MaskExpressionTest, OneObjectTakesEachTextAsGiven) {
    std::string longMask(600, 'a');
    struct {
        std::string mask;
        const char* name;
        int expected;
    } steps[] = {
        {"*.c", "m.c", 1},     {"*.c", "m.h", 0},     {"  *.c  ", "m.c", 1},    {"*.c|*.h", "m.h", 1},
        {"*.c", "m.h", 0},     {"!*.c", "m.h", 1},    {"*.c", "m.c", 1},        {"", "m.c", -1},
        {"*.c", "m.c", 1},     {longMask, "m.c", -1}, {"*.c", "m.c", 1},        {"  ", "m.c", -1},
        {"a b.c", "a b.c", 1}, {"*.{c,h}", "m.h", 1}, {"*.c) after", "m.c", 1}, {"*.c", "M.C", 1},
        {"%size>5", "m.c", 1}, {"*.c", "m.c", 1},
    };
    // A single object runs every step, so anything it keeps from the previous text would show up
    // as a wrong result or a leftover error.
    MaskExpression mask;
    for (const auto& s : steps) {
        TEntryHolder holder(s.name, 10);
        EXPECT_EQ(s.expected, mask.Match(Westring(s.mask.c_str()), Westring(), holder.item)) << s.mask << " " << s.name;
        // An error is reported exactly for the steps that return -1, and it clears on the next
        // good text.
        EXPECT_EQ(s.expected < 0, mask.HasError()) << s.mask;
    }
    // Checking a plain mask still only parses.
    EXPECT_TRUE(mask.CheckSyntax(Westring("*.c")));
    // A match right after `CheckSyntax` must still evaluate the mask, not just parse it.
    TEntryHolder holder("m.c", 10);
    EXPECT_EQ(1, mask.Match(Westring("*.c"), Westring(), holder.item));
}

TEST(MaskExpressionTest, CheckSyntaxParsesWithoutEvaluating) {
    MaskExpression mask;
    EXPECT_TRUE(mask.CheckSyntax(Westring("(*.c|*.h) & %size>10k & !%attrib=h")));
    // Only the first character of a comparator is looked at while checking.
    EXPECT_TRUE(mask.CheckSyntax(Westring("%size!5")));
    // A file reference is not looked up while checking.
    EXPECT_TRUE(mask.CheckSyntax(Westring("%timestamp>@C:\\no\\such\\file")));
    // A failed check returns false and leaves its message in `ErrorMessage`.
    EXPECT_FALSE(mask.CheckSyntax(Westring("%size~5")));
    EXPECT_TRUE(mask.ErrorMessage().EqualsExact(Westring("Invalid comparitor '~'")));
    EXPECT_FALSE(mask.CheckSyntax(Westring("(*.c")));
    EXPECT_TRUE(mask.ErrorMessage().EqualsExact(Westring(") expected")));
    // Errors in the part a short cut skips are still found.
    EXPECT_EQ(-1, MatchMaskName(Westring("*.c | %foo>1"), Westring("a.c")));
}

// Gives each test a temporary folder; `Directory` passes its path as the directory part of a
// match.
class MaskFileTest : public ::testing::Test {
protected:
    Westring Directory() { return qvtest::ToWestring(dir.Path()); }
    qvtest::TempDir dir;
};

// %search hands the path, the text and its option letters to whatever text
// search is installed, and matches nothing while none is.
struct TSearchCall {
    Westring path;
    Westring text;
    bool caseSensitive;
    bool wholeWords;
};
// Holds the arguments of the most recent call to `RecordingSearch`.
TSearchCall LastSearch;
int64_t RecordingSearch(const Westring& path, const Westring& text, bool caseSensitive, bool wholeWords) {
    LastSearch = {path, text, caseSensitive, wholeWords};
    // -1 for "absent" and 7 otherwise; the cases show -1 leads to no match and 7 to a match.
    return text.EqualsExact(Westring("absent")) ? -1 : 7;
}

TEST_F(MaskFileTest, SearchAsksTheInstalledTextSearch) {
    TEntryHolder holder("notes.txt", 10);
    // The installed search is saved here and restored at the end; only EXPECTs run in between, so
    // the restore is always reached.
    TMaskTextSearch saved = MaskTextSearch;
    MaskTextSearch = nullptr;
    MaskExpression mask;
    // With no search installed, `%search` matches nothing and raises no error.
    EXPECT_EQ(0, mask.Match(Westring("%search(x)"), Directory(), holder.item));

    // From here on, every `%search` goes through `RecordingSearch`.
    MaskTextSearch = RecordingSearch;
    struct {
        const char* mask;
        const char* text;
        bool caseSensitive;
        bool wholeWords;
        int expected;
    } cases[] = {
        {"%search(word)", "word", false, false, 1},     {"%search(word, c)", "word", true, false, 1},
        {"%search(word, W)", "word", false, true, 1},   {"%search(\"two words\", wc)", "two words", true, true, 1},
        {"%search(absent)", "absent", false, false, 0},
    };
    for (const auto& c : cases) {
        // Cleared before each case, so a record left from the previous case cannot pass the
        // checks.
        LastSearch = TSearchCall();
        EXPECT_EQ(c.expected, mask.Match(Westring(c.mask), Directory(), holder.item)) << c.mask;
        EXPECT_TRUE(LastSearch.text.EqualsExact(Westring(c.text))) << c.mask;
        EXPECT_EQ(c.caseSensitive, LastSearch.caseSensitive) << c.mask;
        EXPECT_EQ(c.wholeWords, LastSearch.wholeWords) << c.mask;
        // The path handed to the search is the directory joined with the entry's name.
        EXPECT_TRUE(LastSearch.path.EqualsExact(PathIn(dir, "notes.txt"))) << c.mask;
    }
    MaskTextSearch = saved;
}

TEST_F(MaskFileTest, TimestampOfAReferencedFileIsLookedUpOnce) {
    qvtest::WString path = dir.Join(W("ref.txt"));
    ASSERT_TRUE(WriteFileBytes(path, "r"));
    // Opened for writing only so that its last-write time can be set.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    FILETIME written = Local(2024, 3, 1, 12).ToFILETIME();
    // The third argument of `SetFileTime` is the last-write time, which is the time `%timestamp`
    // compares against.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);

    // The `@` makes the value the timestamp of the named file rather than a literal.
    Westring text = Westring("%timestamp>@") + PathIn(dir, "ref.txt");
    MaskExpression mask;
    TEntryHolder newer("a", 0, 0, Local(2024, 3, 2));
    TEntryHolder older("b", 0, 0, Local(2024, 2, 28));
    // 2024-03-02 is later than 2024-03-01 12:00 and matches; 2024-02-28 is earlier and does not.
    EXPECT_EQ(1, mask.Match(text, Westring(), newer.item));
    EXPECT_EQ(0, mask.Match(text, Westring(), older.item));

    // Gone from the disk, the reference still answers from the cache.
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    // The file is gone, yet this object still compares against the time it looked up earlier.
    EXPECT_EQ(1, mask.Match(text, Westring(), newer.item));

    // A fresh object looks it up and reports it missing, every time.
    MaskExpression fresh;
    Westring expected = Westring("File '") + PathIn(dir, "ref.txt") + Westring("' not found");
    // Two rounds show that a failed lookup is not cached: each one reports the error again.
    for (int round = 0; round < 2; round++) {
        EXPECT_EQ(-1, fresh.Match(text, Westring(), newer.item));
        EXPECT_TRUE(fresh.ErrorMessage() == expected) << Estring(fresh.ErrorMessage()).Data();
    }
}

}  // namespace
