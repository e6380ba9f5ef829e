/*
 * Parses and evaluates a file-mask expression in one recursive-descent pass per call, keeping no
 * parse tree between calls. Evaluate resets the per-call state and, unless the text is one plain
 * mask, runs ParseExpression, which descends through ParseChain, ParseTerm and ParseFactor into
 * ParseFunction or ParseMask. All of these move the shared position pointer and read the shared
 * item. Turning evaluating off parses without testing, both in CheckSyntax and for operands that a
 * chain has already settled. Fail keeps only the first error, and any error makes Evaluate return
 * -1 whatever the operands gave.
 */
#include "base/mask/MaskExpression.h"

#include <cstdint>

#include "base/io/DirScanner.h"
#include "base/strings/CaseTable.h"
#include "base/strings/Wildcard.h"
#include "base/os/PathNormalizer.h"
#include "platform/win32.h"

namespace {

// Below this bound a value can take another decimal digit without overflow, because value * 10 + 9
// stays far under INT64_MAX.
const int64_t NumberLimit = INT64_MAX / 1024;

bool IsLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

// The decimal number at the start of the text (saturating, never negative).
int64_t LeadingNumber(const Westring& text) {
    int64_t value = 0;
    for (int i = 0; i < text.Length() && IsDigit(text[i]); i++) {
        // Stops at the first non-digit, so "12k" gives 12 and "k12" gives 0. Once the value
        // reaches NumberLimit, the next digit makes it INT64_MAX, and it stays there.
        value = value < NumberLimit ? value * 10 + (text[i] - '0') : INT64_MAX;
    }
    return value;
}

int64_t Scaled(int64_t value, int64_t unit) {
    return value > INT64_MAX / unit ? INT64_MAX : value * unit;
}

// The multiplier a value's last character names, from a table of suffixes.
struct TSuffix {
    char32_t letter;
    int64_t unit;
};
const TSuffix SizeSuffixes[] = {{'K', 1024}, {'M', 1048576}, {'G', 1073741824}, {0, 0}};
const TSuffix AgeSuffixes[] = {{'D', 86400}, {'H', 3600}, {'M', 60}, {0, 0}};

// Only the last character is looked at, in either case: "10k" gives 10240 and "5D" gives 432000.
// An unknown letter, as in "10x", leaves the plain 10, and an empty value gives 0.
int64_t SuffixedValue(const Westring& value, const TSuffix* suffixes) {
    int64_t number = LeadingNumber(value);
    char32_t last = value.IsEmpty() ? 0 : ToUpperChar(value[value.Length() - 1]);
    for (const TSuffix* suffix = suffixes; suffix->letter; suffix++) {
        if (last == suffix->letter)
            return Scaled(number, suffix->unit);
    }
    return number;
}

// Attribute letters of %attrib.
struct TAttributeLetter {
    char32_t letter;
    uint32_t bit;
};
const TAttributeLetter AttributeLetters[] = {
    {'A', FILE_ATTRIBUTE_ARCHIVE}, {'C', FILE_ATTRIBUTE_COMPRESSED},    {'D', FILE_ATTRIBUTE_DIRECTORY},
    {'H', FILE_ATTRIBUTE_HIDDEN},  {'L', FILE_ATTRIBUTE_REPARSE_POINT}, {'R', FILE_ATTRIBUTE_READONLY},
    {'S', FILE_ATTRIBUTE_SYSTEM},
};

// Letters outside the table are ignored and repeated letters add nothing, so "hr" and "HRh" both
// give FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY.
uint32_t AttributeBits(const Westring& value) {
    uint32_t bits = 0;
    for (int i = 0; i < value.Length(); i++) {
        char32_t c = ToUpperChar(value[i]);
        for (const TAttributeLetter& letter : AttributeLetters) {
            if (c == letter.letter)
                bits |= letter.bit;
        }
    }
    return bits;
}

// The user's short-date order (0 month-day-year, 1 day-month-year, 2
// year-month-day) and date separator, read from the locale once.
struct TDateLocale {
    int order;
    char32_t separator;
};

const TDateLocale& DateLocale() {
    // The lambda runs once, on the first call. The defaults (month-day-year with '/') stay when a
    // query fails or LOCALE_IDATE does not begin with 0, 1 or 2. Only the first character of the
    // separator is kept.
    static const TDateLocale locale = [] {
        TDateLocale result = {0, '/'};
        char text[16];
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDATE, text, sizeof text) > 0 && text[0] >= '0' &&
            text[0] <= '2')
            result.order = text[0] - '0';
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, text, sizeof text) > 0 && text[0] != 0)
            result.separator = static_cast<unsigned char>(text[0]);
        return result;
    }();
    return locale;
}

int64_t LocalMidnight(int year, int month, int day) {
    TLocalDateTime local = {year, month, day, 0, 0, 0, 0, 0};
    return TTimestamp::FromLocalDateTime(local).seconds;
}

Westring Quoted(const char* before, const Westring& inner, const char* after) {
    return Westring(before) + inner + Westring(after);
}

}  // namespace

// searchOffset starts at -2, the value reported before any evaluation. evaluating starts on, so a
// direct call to Evaluate tests the entry.
MaskExpression::MaskExpression()
    : position(nullptr), item(nullptr), searchOffset(-2), searchLength(0), nesting(0), error(false), cachedFound(false),
      evaluating(true), plainKnown(false) {}

// Only the first error is kept. Later failures, such as the missing ')' of each level that a
// too-deep nesting unwinds through, leave its message in place.
void MaskExpression::Fail(const Westring& message) {
    if (error)
        return;
    error = true;
    errorMessage = message;
}

void MaskExpression::SkipBlanks() {
    while (*position == ' ')
        position++;
}

// A null text reads as an empty one, which the parser refuses with "File mask expected". Each call
// resets the parse state, but the %timestamp and plain-mask caches stay with the object. Without
// an entry the shortcut answers 0 and the parser tests nothing.
int MaskExpression::Evaluate(const char32_t* text, const entry* tested) {
    static const char32_t empty[1] = {0};
    position = text ? text : empty;
    item = tested;
    error = false;
    errorMessage.Clear();
    searchOffset = -2;
    nesting = 0;
    if (evaluating) {
        // What the parser would do with one plain mask: skip the blanks
        // before it, drop those after it, and test the name.
        if (const char32_t* mask = PlainMask(position))
            return item ? MatchWildcard(mask, item->name) : 0;
    }
    int result = ParseExpression();
    if (error)
        return -1;
    return evaluating ? result : 0;
}

// The answer, plain or not, is cached by the exact text, so repeated calls with one text cost one
// comparison. A text holding ! ( ) & | % or a double quote goes to the parser. Outer blanks are
// dropped, so "  *.c  " yields "*.c", and a text of blanks alone yields nothing.
const char32_t* MaskExpression::PlainMask(const char32_t* text) {
    if (plainKnown && Str32Compare(text, plainText.Data()) == 0)
        return plainMask.IsEmpty() ? nullptr : plainMask.Data();
    plainKnown = true;
    plainText = Westring(text);
    plainMask.Clear();
    const char32_t* start = text;
    while (*start == ' ')
        start++;
    int length = 0;
    for (const char32_t* c = start; *c; c++, length++) {
        // An operator, a parenthesis, a function or a quote: the parser's.
        if (*c == '!' || *c == '(' || *c == ')' || *c == '&' || *c == '|' || *c == '%' || *c == '"')
            return nullptr;
    }
    // Too long a mask is the parser's error to report.
    if (length > MaxMaskLength)
        return nullptr;
    while (length > 0 && start[length - 1] == ' ')
        length--;
    for (int i = 0; i < length; i++)
        plainMask.AppendChar(start[i]);
    return plainMask.IsEmpty() ? nullptr : plainMask.Data();
}

int MaskExpression::Match(const Westring& text, const Westring& inDirectory, const entry* tested) {
    evaluating = true;
    directory = inDirectory;
    return Evaluate(text.Data(), tested);
}

// Copying length + 1 units takes the terminating zero along. The record lives only for this
// evaluation. When allocation fails, the error is set and Evaluate never runs.
int MaskExpression::EvaluateName(const char32_t* text, const char32_t* name) {
    int length = Str32Length(name);
    entry* record = entry::Allocate(length);
    if (!record) {
        Fail(Westring("Not enough memory"));
        return -1;
    }
    Mem32Copy(record->name, name, length + 1);
    int result = Evaluate(text, record);
    entry::Free(record);
    return result;
}

int MaskExpression::MatchName(const Westring& text, const Westring& name) {
    evaluating = true;
    directory.Clear();
    return EvaluateName(text.Data(), name.Data());
}

// The name only gives the parser an entry to hold. With evaluating off nothing is tested against
// it, and %timestamp looks up no file. evaluating is turned back on for later calls.
bool MaskExpression::CheckSyntax(const Westring& text) {
    evaluating = false;
    EvaluateName(text.Data(), Westring("test").Data());
    evaluating = true;
    return !error;
}

// Operands joined by one operator, left to right. When the first operand
// alone settles the chain (true for "|", false for "&"), the rest of it is
// only parsed.
int MaskExpression::ParseChain(char32_t op, int (MaskExpression::*operand)()) {
    // Example: "*.c | *.h" with the name a.c. The first term gives 1, which settles "|", so *.h is
    // parsed with evaluating off and its result is not merged. The saved flag is restored so that
    // an enclosing chain still tests its later operands.
    int result = (this->*operand)();
    bool saved = evaluating;
    bool settled = evaluating && result == (op == '|' ? 1 : 0);
    if (settled)
        evaluating = false;
    for (SkipBlanks(); *position == op; SkipBlanks()) {
        position++;
        int next = (this->*operand)();
        if (!settled)
            result = op == '|' ? (result | next) : (result & next);
    }
    evaluating = saved;
    return result;
}

// expression := term { "|" term }
int MaskExpression::ParseExpression() {
    return ParseChain('|', &MaskExpression::ParseTerm);
}

// term := factor { "&" factor }
int MaskExpression::ParseTerm() {
    return ParseChain('&', &MaskExpression::ParseFactor);
}

// factor := "!" factor | "(" expression ")" | function | mask
int MaskExpression::ParseFactor() {
    SkipBlanks();
    // Only "!" and "(" count toward the limit: 100 "!" in a row pass, and the 101st fails.
    if (*position == '!' || *position == '(') {
        if (nesting >= MaxNesting) {
            Fail(Westring("Expression nested too deeply"));
            // Nothing more of it is read: the rest would only nest deeper.
            while (*position)
                position++;
            return 0;
        }
        nesting++;
        int result;
        if (*position == '!') {
            position++;
            // The negation binds one factor, so "!*.c & *.h" means (!*.c) & *.h.
            result = !ParseFactor();
        } else {
            position++;
            result = ParseExpression();
            SkipBlanks();
            if (*position == ')')
                position++;
            else
                Fail(Westring(") expected"));
        }
        nesting--;
        return result;
    }
    if (*position == '%')
        return ParseFunction();
    return ParseMask();
}

// A quote only switches quoting and is never kept, so a quoted a&b gives the word a&b. An unclosed
// quote runs to the end of the text. The rest of a word that is too long is still read but
// dropped, so parsing resumes after it.
Westring MaskExpression::ScanWord(bool blankEnds, bool bounded) {
    Westring word;
    bool quoted = false;
    for (; *position; position++) {
        char32_t c = *position;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == '&' || c == '|' || c == ')' || (blankEnds && c == ' ')))
            break;
        if (bounded && word.Length() >= MaxMaskLength) {
            Fail(Westring("File mask too long"));
            continue;
        }
        word.AppendChar(c);
    }
    return word;
}

int MaskExpression::ParseMask() {
    Westring mask = ScanWord(false, true);
    while (mask.Length() > 0 && mask[mask.Length() - 1] == ' ')
        mask = mask.Left(mask.Length() - 1);
    if (mask.IsEmpty()) {
        Fail(Westring("File mask expected"));
        return 0;
    }
    if (!evaluating || !item)
        return 0;
    return MatchWildcard(mask.Data(), item->name);
}

// In a quoted argument a doubled quote stands for one quote, so "say ""hi""" gives say "hi", and
// only blanks may follow it. An unquoted argument runs to ',' or ')' outside quotes and loses its
// quotes and trailing blanks. Arguments beyond room are counted but not stored, so SearchFunction
// can report too many. "(,)" gives two empty arguments.
void MaskExpression::ParseArguments(Westring* arguments, int room, int& count) {
    // position is just after "(".
    count = 0;
    SkipBlanks();
    if (*position == ')') {
        position++;
        return;
    }
    for (;;) {
        SkipBlanks();
        Westring argument;
        if (*position == '"') {
            position++;
            for (;;) {
                if (*position == 0) {
                    Fail(Westring("Unterminated quoted string"));
                    return;
                }
                if (*position == '"') {
                    if (position[1] == '"') {
                        argument.AppendChar('"');
                        position += 2;
                        continue;
                    }
                    position++;
                    break;
                }
                argument.AppendChar(*position++);
            }
            SkipBlanks();
            if (*position != ',' && *position != ')') {
                Fail(Westring("Unexpected characters after literal string"));
                while (*position && *position != ',' && *position != ')')
                    position++;
            }
        } else {
            bool quoted = false;
            for (; *position; position++) {
                if (*position == '"') {
                    quoted = !quoted;
                    continue;
                }
                if (!quoted && (*position == ',' || *position == ')'))
                    break;
                argument.AppendChar(*position);
            }
            argument = argument.TrimRight();
        }
        if (count < room)
            arguments[count] = argument;
        count++;
        if (*position == 0) {
            Fail(Westring("Un-closed function parameters"));
            return;
        }
        if (*position++ == ')')
            return;
    }
}

// Null until installed; SearchFunction then treats every file as not matching.
TMaskTextSearch MaskTextSearch = nullptr;

// The count is checked even while only parsing, but the search runs only when evaluating with an
// entry. C and W in the second argument, in either case, set the options, and other letters are
// ignored. searchOffset changes only on a match, so it keeps the -2 that Evaluate set when nothing
// matched.
int MaskExpression::SearchFunction(const Westring* arguments, int count) {
    if (count == 0) {
        Fail(Westring("Insufficient arguments for %search"));
        return 0;
    }
    if (count > 2) {
        Fail(Westring("Too many arguments for %search"));
        return 0;
    }
    if (!evaluating || !item)
        return 0;
    bool caseSensitive = false, wholeWords = false;
    if (count == 2) {
        for (int i = 0; i < arguments[1].Length(); i++) {
            char32_t option = ToUpperChar(arguments[1][i]);
            if (option == 'C')
                caseSensitive = true;
            if (option == 'W')
                wholeWords = true;
        }
    }
    Westring path = AddTrailingBackslash(directory) + Westring(item->name);
    if (directory.IsEmpty())
        path = Westring(item->name);
    int64_t offset = MaskTextSearch ? MaskTextSearch(path, arguments[0], caseSensitive, wholeWords) : -1;
    if (offset < 0)
        return 0;
    searchOffset = offset;
    searchLength = arguments[0].Length();
    return 1;
}

// The comparator is one character plus an optional '='. For "<=" and ">=", the first test answers
// equality and the switch answers the strict part: "%size>=10k" on 10240 bytes gives 1 at once.
// "=" and "==" test equality and "!=" inequality. A lone "!" or any other first character fails.
int MaskExpression::Compare(int64_t left, int64_t right, const char32_t* comparator) {
    if (comparator[1] == '=' && comparator[0] != '!' && left == right)
        return 1;
    switch (comparator[0]) {
    case '<': return left < right;
    case '=': return left == right;
    case '>': return left > right;
    case '!':
        if (comparator[1] == '=')
            return left != right;
        break;
    default: break;
    }
    Fail(Quoted("Invalid comparitor '", Westring(comparator), "'"));
    return 0;
}

// While only parsing, any comparator that begins like one of the real ones
// passes; which one it is matters only when values are compared.
int MaskExpression::SyntaxComparator(const char32_t* comparator) {
    char32_t c = comparator[0];
    if (c != '=' && c != '!' && c != '<' && c != '>')
        Fail(Quoted("Invalid comparitor '", Westring(comparator), "'"));
    return 0;
}

// Fields are split at the locale separator, other non-digits are skipped, and missing fields stay
// 0. The positions row for the locale order tells where year, month and day lie. In day-month-year
// order with '.', "31.12.24" gives day 31, month 12 and year 24, which becomes 2024, while 71 to
// 99 become 19xx.
int64_t MaskExpression::DateValue(const Westring& value) {
    const TDateLocale& locale = DateLocale();
    int numbers[3] = {0, 0, 0};
    int field = 0;
    for (int i = 0; i < value.Length() && field < 3; i++) {
        if (value[i] == locale.separator)
            field++;
        else if (IsDigit(value[i]) && numbers[field] < 100000)
            numbers[field] = numbers[field] * 10 + int(value[i] - '0');
    }
    static const int positions[3][3] = {{2, 0, 1}, {2, 1, 0}, {0, 1, 2}};  // year, month, day
    const int* at = positions[locale.order];
    int year = numbers[at[0]];
    if (year <= 99)
        year += year < 71 ? 2000 : 1900;
    return LocalMidnight(year, numbers[at[1]], numbers[at[2]]);
}

// An '@' value takes its time from a named file. While only parsing, no file is looked up. The
// normalized path and its result, found or not, stay cached in the object, so a cached miss
// reports the error again on every later evaluation.
int64_t MaskExpression::TimestampValue(const Westring& value) {
    if (value[0] == '@') {
        if (!evaluating)
            return 0;
        Westring path = value.Mid(1, 0);
        NormalizePath(path);
        if (!cachedName.IsEmpty() && path == cachedName) {
            if (!cachedFound)
                Fail(Quoted("File '", path, "' not found"));
            return cachedTime.seconds;
        }
        cachedName = path;
        CDirScanner scanner{Westring()};
        cachedFound = scanner.Exists(path, CDirScanner::ScanEverything) == 0;
        cachedTime = cachedFound ? scanner.Record()->time : TTimestamp();
        if (!cachedFound)
            Fail(Quoted("File '", path, "' not found"));
        return cachedTime.seconds;
    }

    int length = value.Length();
    // Otherwise only 4 to 14 digits of even length are taken, so "2024011" and "2024-01" are
    // refused.
    bool digits = length >= 4 && length <= 14 && length % 2 == 0;
    for (int i = 0; digits && i < length; i++)
        digits = IsDigit(value[i]);
    if (!digits) {
        Fail(Quoted("Invalid timestamp value '", value, "'"));
        return 0;
    }
    // YYYY, then pairs for month, day, hour, minute and second.
    int fields[6] = {0, 1, 1, 0, 0, 0};
    fields[0] = int(LeadingNumber(value.Left(4)));
    // With length 8, month is read at offset 4 and day at 6. Fields not given keep month and day 1
    // and time 0, so "2024" means 2024-01-01 00:00:00.
    for (int f = 1; 4 + 2 * f <= length; f++)
        fields[f] = int(LeadingNumber(value.Mid(2 + 2 * f, 2)));
    TLocalDateTime local = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], 0, 0};
    return TTimestamp::FromLocalDateTime(local).seconds;
}

// function := "%" name ( "(" arguments ")" | comparator value )
int MaskExpression::ParseFunction() {
    // The name is the run of ASCII letters after '%'. Without a parenthesis, the next character,
    // whatever it is, becomes the comparator, so "%size 10" takes '1' as the comparator and
    // reports it as invalid.
    position++;
    Westring name;
    while (IsLetter(*position))
        name.AppendChar(*position++);
    SkipBlanks();

    if (*position == '(') {
        position++;
        Westring arguments[3];
        int count = 0;
        // The arguments are read for any name, so an error inside them is reported before an
        // unknown name.
        ParseArguments(arguments, 3, count);
        if (name == Westring("search"))
            return SearchFunction(arguments, count);
        Fail(Quoted("Unknown operator '%", name, "'"));
        return 0;
    }

    char32_t comparator[3] = {0, 0, 0};
    if (*position)
        comparator[0] = *position++;
    if (*position == '=')
        comparator[1] = *position++;
    SkipBlanks();

    Westring value;
    // A file reference runs to a blank, '&', '|' or ')' and may be quoted to hold blanks. Other
    // values are letters, digits and the date separator, which covers sizes, ages, attribute
    // letters, dates and time stamps.
    if (*position == '@') {
        value = ScanWord(true, false);
    } else {
        char32_t separator = DateLocale().separator;
        while (IsLetter(*position) || IsDigit(*position) || (*position && *position == separator))
            value.AppendChar(*position++);
    }

    static const char* const names[] = {"size", "date", "age", "attrib", "timestamp"};
    int which = -1;
    for (int i = 0; i < 5; i++) {
        if (name == Westring(names[i]))
            which = i;
    }
    if (which < 0) {
        Fail(Quoted("Unknown operator '%", name, "'"));
        return 0;
    }
    if (value.IsEmpty()) {
        Fail(Westring("Value expected"));
        return 0;
    }
    if (which == 4) {
        // The right value is checked (and a file reference looked up) first,
        // so that a bad value is reported also while only parsing.
        int64_t right = TimestampValue(value);
        if (!evaluating || !item)
            return SyntaxComparator(comparator);
        return Compare(int64_t(item->time.seconds), right, comparator);
    }
    // For the other four functions the value is read only when evaluating, so while only parsing
    // any non-empty value passes.
    if (!evaluating || !item)
        return SyntaxComparator(comparator);

    int64_t left = 0, right = 0;
    switch (which) {
    case 0:
        left = int64_t(item->size > uint64_t(INT64_MAX) ? INT64_MAX : item->size);
        right = SuffixedValue(value, SizeSuffixes);
        break;
    case 1: {
        TLocalDateTime local;
        item->time.ToLocalDateTime(local);
        // Both sides become local midnight, so "=" holds for any time of that day: a file written
        // at 15:30 on 31 December matches that date.
        left = LocalMidnight(local.year, local.month, local.day);
        right = DateValue(value);
        break;
    }
    case 2:
        // Age in seconds since the entry's time, so "%age<2h" holds for entries changed within the
        // last 7200 seconds. A time in the future gives a negative age.
        left = int64_t(TTimestamp::Now().seconds) - int64_t(item->time.seconds);
        right = SuffixedValue(value, AgeSuffixes);
        break;
    case 3: {
        // The left side keeps only the named bits the entry has, so "=" means all named attributes
        // are set: "%attrib=hr" on an entry that is only hidden fails. When no letter is known,
        // both sides are 0 and "=" holds for every entry.
        uint32_t bits = AttributeBits(value);
        left = item->attributes & bits;
        right = bits;
        break;
    }
    }
    return Compare(left, right, comparator);
}

// A fresh object per call, so neither cache carries over to the next call.
int MatchMask(const Westring& text, const Westring& directory, const entry* item) {
    MaskExpression mask;
    return mask.Match(text, directory, item);
}

int MatchMaskName(const Westring& text, const Westring& name) {
    MaskExpression mask;
    return mask.MatchName(text, name);
}
