#include "base/strings/Wildcard.h"

#include "base/strings/CaseTable.h"
#include "base/strings/WildcardEngine.h"

// A set is evaluated member by member for the one character asked about, rather
// than by filling a flag for every code point: the last member that touches the
// character's upper-case form decides, exactly as a table filled in order would.

namespace {

// Whether some code point in lower..upper has the upper-case form target.
bool RangeHolds(const CCaseTable& table, char32_t lower, char32_t upper, char32_t target) {
    if (lower > upper)
        return false;
    // Case mappings stay in their plane, so beyond the basic plane only the
    // target itself and its lower-case form can map onto it.
    if (target >= 0x10000) {
        char32_t lowerForm = table.ToLower(target);
        return (target >= lower && target <= upper && table.ToUpper(target) == target) ||
               (lowerForm >= lower && lowerForm <= upper && table.ToUpper(lowerForm) == target);
    }
    char32_t last = upper > 0xFFFF ? 0xFFFF : upper;
    for (char32_t c = lower; c <= last; c++)
        if (table.ToUpper(c) == target)
            return true;
    return false;
}

// What the characters of a 32-bit pattern mean, for TWildcardEngine.
struct TWideRules {
    using Char = char32_t;
    const CCaseTable& table;

    bool Same(char32_t a, char32_t b) const { return table.ToUpper(a) == table.ToUpper(b); }
    bool MatchSet(const char32_t*& cursor, char32_t c) const { return MatchCharSet(cursor, c); }

    // One alternative of a brace group at the text position; the cursor ends on
    // the comma or the closing brace (or past it, after a set that reached
    // beyond the group). Returns the text after what it used, or null when it
    // does not match.
    const char32_t* MatchAlternative(const char32_t*& q, const char32_t* close, const char32_t* t,
                                     const char32_t* lastBracket, uint64_t& steps) const {
        bool matching = true;
        while (q < close && *q != ',') {
            steps++;
            if (!matching) {
                q++;
                continue;
            }
            char32_t c = *q;
            if (c == '?') {
                if (*t)
                    t++;
                else
                    matching = false;
                q++;
            } else if (c == '[' && lastBracket != nullptr && lastBracket > q) {
                const char32_t* r = q;
                if (*t && MatchCharSet(r, *t)) {
                    t++;
                    q = r + 1;
                } else {
                    matching = false;
                    q++;
                }
            } else {
                if (*t && Same(c, *t))
                    t++;
                else
                    matching = false;
                q++;
            }
        }
        return matching ? t : nullptr;
    }

    template <class TNext>
    bool Alternatives(const char32_t* open, const char32_t* close, const char32_t* t, const char32_t* lastBracket,
                      uint64_t& steps, TNext next) const {
        if (close == open + 1)
            return false;  // "{}" has no alternatives
        const char32_t* q = open + 1;
        for (;;) {
            const char32_t* after = MatchAlternative(q, close, t, lastBracket, steps);
            if (after && next(after))
                return true;
            if (q >= close)
                return false;
            q++;  // past the comma
        }
    }
};

}  // namespace

int MatchWildcard(const char32_t* pattern, const char32_t* text, uint64_t* steps) {
    TWideRules rules{CCaseTable::Instance()};
    TWildcardEngine<TWideRules> engine(rules, pattern, text);
    bool matched = engine.Match();
    if (steps)
        *steps += engine.Steps();
    return matched ? 1 : 0;
}

bool MatchCharSet(const char32_t*& cursor, char32_t ch) {
    const CCaseTable& table = CCaseTable::Instance();
    const char32_t target = table.ToUpper(ch);
    const char32_t* p = cursor + 1;
    bool memberValue = true;
    if (*p == '^') {
        memberValue = false;
        p++;
    }
    bool held = !memberValue;
    char32_t lower = 0;  // a '-' first in the set ranges from code point 0
    while (*p && *p != ']') {
        char32_t c = *p;
        if (c == '^') {
            if (p[1] == ']') {
                p++;
                break;
            }
            memberValue = !memberValue;
            p++;
        } else if (c == '-') {
            if (!p[1])
                break;
            char32_t upper = p[1] == ']' ? 255 : p[1];
            p += p[1] == ']' ? 1 : 2;
            if (RangeHolds(table, lower, upper, target))
                held = memberValue;
            if (upper >= lower && upper != 0xFFFFFFFF)
                lower = upper + 1;
        } else {
            if (table.ToUpper(c) == target)
                held = memberValue;
            lower = c;
            p++;
        }
    }
    cursor = p;
    return held;
}
