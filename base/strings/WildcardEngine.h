// TWildcardEngine: the backtracking shared by the wildcard matchers, in time
// bounded by the pattern's length times the text's.
//
// Whether the pattern from one position matches the text from another has one
// answer, whatever led there, but a plain backtracking matcher asks it over
// and over: "*a*a*a*a*b" against a long name of a's tries every way of placing
// the stars, which takes hours. Here each question is settled once. A star
// remembers from which text position on the rest of the pattern is known to
// fail, so that its positions are tried once in a whole match; a brace group,
// and the pattern after it, remember the text positions where they failed.
// Only a pattern whose groups overlap ("{{a}", where both groups end at the
// same '}') costs more: each group's alternatives are read once per text
// position.
//
// The rules, a class given as the parameter, say what the matcher's
// characters mean:
//   using Char;
//   bool Same(Char a, Char b) const;                // equal, ignoring case
//   bool MatchSet(const Char*& cursor, Char c) const;  // the set at '[', cursor left on its ']'
//   template <class TNext> bool Alternatives(const Char* open, const Char* close,
//       const Char* text, const Char* lastBracket, uint64_t& steps, TNext next) const;
// Alternatives reads the alternatives of the group from '{' to its '}' against
// the text and calls next with the text after each one that matches, until
// next answers true (then it answers true). A '[' opens a set only when a ']'
// follows it in the pattern, which lastBracket (the last ']', or null) tells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class TRules>
class TWildcardEngine {
public:
    using Char = typename TRules::Char;

    TWildcardEngine(const TRules& rules, const Char* pattern, const Char* text) :
        m_rules(rules), m_pattern(pattern), m_text(text) {
        const Char* p = pattern;
        for (; *p; p++) {
            if (*p == ']')
                m_lastBracket = p;
            else if (*p == '}')
                m_lastBrace = p;
            if (*p == '*' || *p == '?' || *p == '[' || *p == '{')
                m_lastWildcard = p;
        }
        m_patternEnd = p;
        const Char* t = text;
        while (*t)
            t++;
        m_textEnd = t;
    }
    TWildcardEngine(const TWildcardEngine&) = delete;
    TWildcardEngine& operator=(const TWildcardEngine&) = delete;

    bool Match() { return Walk(m_pattern, m_text); }

    // The work done: a step for each pattern element compared with the text,
    // each text position a star tried and each character of an alternative
    // read. A test bounds it; nothing else needs it.
    uint64_t Steps() const { return m_steps; }

private:
    // Whether a closing character (the last one of its kind, or null) lies
    // after the position.
    static bool Follows(const Char* last, const Char* p) { return last != nullptr && last > p; }

    size_t TextIndex(const Char* t) const { return size_t(t - m_text); }
    size_t TextLength() const { return size_t(m_textEnd - m_text); }

    // The pattern from p against the text from t, element by element up to the
    // first star or brace group, which decide the rest.
    bool Walk(const Char* p, const Char* t) {
        for (;;) {
            const Char c = *p;
            if (!c)
                return !*t;
            m_steps++;
            if (c == '?') {
                if (!*t)
                    return false;
                p++;
                t++;
            } else if (c == '[' && Follows(m_lastBracket, p)) {
                if (!*t)
                    return false;
                const Char* close = p;
                if (!m_rules.MatchSet(close, *t))
                    return false;
                p = close + 1;
                t++;
            } else if (c == '*') {
                while (*p == '*')  // a run of stars matches what one star does
                    p++;
                return !*p || Star(p, t);
            } else if (c == '{' && Follows(m_lastBrace, p)) {
                return Group(p, t);
            } else {
                if (!*t || !m_rules.Same(c, *t))
                    return false;
                p++;
                t++;
            }
        }
    }

    // A star before the pattern at p, met at text position t.
    bool Star(const Char* p, const Char* t) {
        if (m_lastWildcard == nullptr || p > m_lastWildcard) {
            // A tail of plain characters matches only the end of the text:
            // compared there at once, not from every position.
            size_t tail = size_t(m_patternEnd - p);
            if (size_t(m_textEnd - t) < tail)
                return false;
            const Char* from = m_textEnd - tail;
            for (size_t i = 0; i < tail; i++) {
                m_steps++;
                if (!m_rules.Same(p[i], from[i]))
                    return false;
            }
            return true;
        }
        // Every text position from failedFrom on has been tried for this star
        // and failed: only the ones before it are new.
        size_t& failedFrom = FailedFrom(p);
        const size_t start = TextIndex(t);
        for (size_t k = start; k < failedFrom; k++) {
            m_steps++;
            if (Walk(p, m_text + k))
                return true;
        }
        if (start < failedFrom)
            failedFrom = start;
        return false;
    }

    // The brace group at p against the text from t: an alternative and the
    // rest of the pattern, or else the '{' as an ordinary character.
    bool Group(const Char* p, const Char* t) {
        if (Failed(p, t))
            return false;
        const Char* close = m_closeOf[size_t(p - m_pattern)];
        bool matched = m_rules.Alternatives(p, close, t, m_lastBracket, m_steps,
                                            [&](const Char* after) { return AfterGroup(close + 1, after); }) ||
                       (*t && m_rules.Same(*p, *t) && Walk(p + 1, t + 1));
        if (!matched)
            Remember(p, t);
        return matched;
    }

    // The pattern after a group's '}' against the text from t: several
    // alternatives can end at the same text position.
    bool AfterGroup(const Char* p, const Char* t) {
        if (Failed(p, t))
            return false;
        bool matched = Walk(p, t);
        if (!matched)
            Remember(p, t);
        return matched;
    }

    size_t& FailedFrom(const Char* p) {
        // Sized once for the whole pattern: a star further on is reached
        // while this one's entry is in use.
        if (m_failedFrom.empty())
            m_failedFrom.assign(size_t(m_patternEnd - m_pattern) + 1, TextLength() + 1);
        return m_failedFrom[size_t(p - m_pattern)];
    }

    // The failures of groups and of what follows them: one row of text
    // positions for each '{' that opens a group and each position after a
    // group's '}', made when the first group is met.
    void MakeGroupTables() {
        const size_t length = size_t(m_patternEnd - m_pattern);
        m_closeOf.assign(length + 1, nullptr);
        m_rowOf.assign(length + 1, -1);
        const Char* nextClose = nullptr;
        for (size_t i = length; i-- > 0;) {
            const Char* p = m_pattern + i;
            if (*p == '}')
                nextClose = p;
            else if (*p == '{' && nextClose != nullptr)
                m_closeOf[i] = nextClose;
        }
        int rows = 0;
        for (size_t i = 0; i < length; i++) {
            if (m_closeOf[i] == nullptr)
                continue;
            m_rowOf[i] = rows++;
            size_t after = size_t(m_closeOf[i] + 1 - m_pattern);
            if (m_rowOf[after] < 0)
                m_rowOf[after] = rows++;
        }
        m_failed.assign(size_t(rows) * (TextLength() + 1), false);
    }

    size_t Cell(const Char* p, const Char* t) const {
        return size_t(m_rowOf[size_t(p - m_pattern)]) * (TextLength() + 1) + TextIndex(t);
    }
    bool Failed(const Char* p, const Char* t) {
        if (m_rowOf.empty())
            MakeGroupTables();
        return m_failed[Cell(p, t)];
    }
    void Remember(const Char* p, const Char* t) { m_failed[Cell(p, t)] = true; }

    const TRules& m_rules;
    const Char* m_pattern;
    const Char* m_patternEnd = nullptr;
    const Char* m_text;
    const Char* m_textEnd = nullptr;
    const Char* m_lastBracket = nullptr;
    const Char* m_lastBrace = nullptr;
    const Char* m_lastWildcard = nullptr;
    std::vector<size_t> m_failedFrom;
    std::vector<const Char*> m_closeOf;
    std::vector<int> m_rowOf;
    std::vector<bool> m_failed;
    uint64_t m_steps = 0;
};
