/*
 * Supplies the 8-bit rules that TWildcardEngine matches with: toupper comparison, bracket sets
 * read by MatchCharSetNarrow, and brace pieces tried in order. MatchWildcardNarrow runs one engine
 * over pattern and name.
 */
#include "base/strings/MatchWildcardNarrow.h"

#include <cctype>
#include <cstring>

#include "base/strings/WildcardEngine.h"

namespace {

inline unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

// Widened as unsigned first, since toupper of a negative char other than EOF is undefined.
bool SameCharNoCase(char a, char b) {
    return toupper(Byte(a)) == toupper(Byte(b));
}

// What the characters of an 8-bit pattern mean, for TWildcardEngine.
struct TNarrowRules {
    using Char = char;

    bool Same(char a, char b) const { return SameCharNoCase(a, b); }
    bool MatchSet(const char*& cursor, char c) const { return MatchCharSetNarrow(cursor, c); }

    // Tries each comma-separated piece of the brace list at `open` against the
    // name; `close` is the first '}' after it.
    template <class TNext>
    bool Alternatives(const char* open, const char* close, const char* name, const char* lastBracket,
                      uint64_t& steps, TNext next) const {
        // Matches each piece against name in turn. After a whole piece, next goes on with the rest
        // of the pattern, so {ab,a} on ab tries ab first.
        const char* piece = open + 1;
        for (;;) {
            const char* p = piece;
            const char* n = name;
            bool ok = true;
            while (p < close && *p != ',') {
                steps++;
                if (*n == 0) {
                    ok = false;
                    break;
                }
                if (*p == '?') {
                    ++p;
                } else if (*p == '[' && lastBracket != nullptr && lastBracket > p) {
                    if (!MatchCharSetNarrow(p, *n)) {
                        ok = false;
                        break;
                    }
                    ++p;  // past the set's ']'
                } else {
                    if (!SameCharNoCase(*p, *n)) {
                        ok = false;
                        break;
                    }
                    ++p;
                }
                ++n;
            }
            // A set whose ']' lies beyond the brace swallowed the rest of the list.
            if (p > close)
                return false;
            if (ok && next(n))
                return true;
            // Skips a failed piece to its comma; reaching close means no piece matched.
            while (p < close && *p != ',') {
                steps++;
                ++p;
            }
            if (p >= close)
                return false;
            piece = p + 1;
        }
    }
};

}  // namespace

bool MatchCharSetNarrow(const char*& pattern, char c) {
    bool member[256];
    const char* p = pattern + 1;
    // A leading '^' makes every byte a member first, and listed ones are taken out.
    bool negated = *p == '^';
    if (negated)
        ++p;
    for (bool& m : member)
        m = negated;
    // Listed characters go in (or out of a negated set); a later '^' flips that.
    bool value = !negated;
    // A range starts at the last single byte. In [a-c], 'a' sets previous to 97 and '-c' fills 97
    // to 99; a leading '-' starts at 0.
    int previous = 0;
    while (*p != ']' && *p != 0) {
        if (*p == '-') {
            if (p[1] == 0)
                break;
            int last;
            bool endsSet = p[1] == ']';
            if (endsSet) {
                // A '-' right before ']' runs the range up to 255.
                last = 255;
                ++p;  // onto the ']'
            } else {
                last = Byte(p[1]);
                p += 2;
            }
            // Members are kept under their lowercase form, and the tested byte is lowered too, so
            // sets ignore case.
            for (int ch = previous; ch <= last; ++ch)
                member[tolower(ch) & 0xFF] = value;
            previous = last + 1;
            if (endsSet)
                break;
            continue;
        }
        if (*p == '^') {
            value = !value;
        } else {
            previous = Byte(*p);
            member[tolower(previous) & 0xFF] = value;
        }
        ++p;
    }
    pattern = p;
    return member[tolower(Byte(c)) & 0xFF];
}

bool MatchWildcardNarrow(const char* pattern, const char* name, uint64_t* steps) {
    TNarrowRules rules;
    TWildcardEngine<TNarrowRules> engine(rules, pattern, name);
    bool matched = engine.Match();
    if (steps)
        *steps += engine.Steps();
    return matched;
}
