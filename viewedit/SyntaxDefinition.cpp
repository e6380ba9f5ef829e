// The definition file is 8-bit text of sections. A header "[label:masks]"
// starts a section whose rules count when the file-mask expression matches
// the file being coloured; "[Colour Classes]" names colours. Rule lines read
// key(contexts)/options:class:value; "!include " reads another file in place,
// and a line ending in "\" continues on the next one.
#include "viewedit/SyntaxDefinition.h"

#include "app/settings/Colours.h"
#include "ui/MessageBox.h"
#include "base/mask/MaskExpression.h"
#include "base/os/SystemError.h"
#include "base/strings/Utf16String.h"
#include "base/os/PathNormalizer.h"
#include "platform/win32.h"
#include "viewedit/IniStack.h"

#include <memory>

// Clear does the real setup, so a new definition already holds one context-free CWordChars at
// index 0, which a "wordchars" rule without contexts extends.
CSyntaxDefinition::CSyntaxDefinition() : defaultAttribute(0), escape(0) {
    Clear();
}

// Empties every rule list and the colour classes, then adds back the default word-character set,
// so wordChars is never empty after a Clear. The escape goes back to 0, so rules loaded later
// start without an escape character.
void CSyntaxDefinition::Clear() {
    defaultAttribute = ColourOf(ColourFileViewer);
    wordChars.FreeAll();
    wordLists.FreeAll();
    symbolLists.FreeAll();
    numbers.FreeAll();
    stateChanges.FreeAll();
    elements.FreeAll();
    escape = 0;
    colourClasses.clear();
    wordChars.Add(new CWordChars);
}

// Linear search by exact name. When several elements share a name (every plain "blockcomment" rule
// is named "blockcomment"), the one added first is returned. Gives nullptr when no element has the
// name.
CSyntaxElement* CSyntaxDefinition::FindElement(const Estring& name) const {
    for (int i = 0; i < elements.Count(); i++) {
        CSyntaxElement* element = elements.At(i);
        if (element->name == name)
            return element;
    }
    return nullptr;
}

// Gives an empty string for an unknown class. CSyntaxLoader::Attribute reads that as "no class"
// and takes the name itself as a colour spec.
Estring CSyntaxDefinition::ColourClass(const Estring& name) const {
    for (const TColourClass& c : colourClasses) {
        if (c.name == name)
            return c.colour;
    }
    return Estring();
}

// The first definition of a name wins and later ones are dropped, so a class set earlier, or in
// the including file before an "!include", cannot be redefined.
void CSyntaxDefinition::AddColourClass(const Estring& name, const Estring& colour) {
    for (const TColourClass& c : colourClasses) {
        if (c.name == name)
            return;
    }
    colourClasses.push_back({name, colour});
}

void ReportSyntaxFileError(uint32_t error, const Westring& path) {
    ShowMessageBox(FormatSystemError(error), path, 0);
}

namespace {

// Measures the prefix by hand so that a text shorter than the prefix returns false before Left is
// taken.
bool StartsWithNoCase(const Estring& text, const char* prefix) {
    int n = 0;
    while (prefix[n])
        n++;
    return text.Length() >= n && text.Left(n) == prefix;
}

// Splits at the first occurrence of the byte: false (and `before` the whole
// text) when there is none.
bool SplitAt(const Estring& text, char separator, Estring& before, Estring& after) {
    int at = text.Find(separator);
    if (at < 0) {
        before = text;
        after.Clear();
        return false;
    }
    // For "a:b:c", before is "a" and after is "b:c", so callers can split the rest again at its
    // next colon.
    before = text.Left(at);
    after = text.Mid(at + 1, 0);
    return true;
}

// The fields of a state change: ":" separates, "\" takes the next byte as it is.
void SplitEscapedFields(const Estring& value, Estring* fields, int room, int& count) {
    // Trace of "a\:b:pop:x": the escaped colon stays in the first field, giving "a:b", "pop" and
    // "x" with count 3. The count also includes fields past room, so a caller can see extra
    // colons. A lone "\" at the very end is kept as a literal byte.
    count = 0;
    Estring field;
    for (int i = 0; i < value.Length(); i++) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.Length()) {
            field += value[++i];
        } else if (c == ':') {
            if (count < room)
                fields[count] = field.Trim();
            count++;
            field.Clear();
        } else {
            field += c;
        }
    }
    if (count < room)
        fields[count] = field.Trim();
    count++;
}

bool HasOption(const Estring& options, char letter) {
    // The letter may appear anywhere in the options and in any order, so "li" and "il" mean the
    // same.
    return options.Find(letter) >= 0;
}

// The file as section headers' masks see it: its directory entry when it
// exists, else its name alone with size 0 and the current time. Made once
// for all the headers of a load. The caller frees it with entry::Free.
entry* HeaderEntry(const Westring& name) {
    // The entry holds only the name part, copied character by character. The full path is used
    // only to query the file system.
    Westring fileName = ExtractFileName(name);
    entry* item = entry::Allocate(fileName.Length());
    if (!item)
        return nullptr;
    for (int i = 0; i < fileName.Length(); i++)
        item->name[i] = fileName[i];
    item->matchOffset = -1;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(Utf16String(name).Data(), GetFileExInfoStandard, &data)) {
        item->attributes = static_cast<uint16_t>(data.dwFileAttributes);
        // Joins the two 32-bit halves: a high part of 1 and a low part of 0 give 4294967296 bytes.
        item->size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        item->time = TTimestamp::FromFileTime(data.ftLastWriteTime);
    } else {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        item->time = TTimestamp::FromFileTime(now);
    }
    return item;
}

// Whether a section header's masks take the file (its HeaderEntry, in
// `directory`). A mask that does not parse takes every file.
bool HeaderMatches(const Westring& masks, const Westring& directory, entry* item) {
    // A null entry, from a failed allocation, matches no header.
    if (!item)
        return false;
    MaskExpression expression;
    return expression.Match(masks, directory, item) != 0;
}

// Turns one rule line of a matching section into a rule object and adds it to the right list of
// the definition. Those lists are emptied with FreeAll in Clear.
class CSyntaxLoader {
public:
    CSyntaxLoader(CSyntaxDefinition& definition) : def(definition) {}
    void AddRule(const Estring& line);

private:
    uint8_t Attribute(const Estring& className) const;
    void SetElementOptions(CSyntaxElement& element, const Estring& options, const Estring& list);

    CSyntaxDefinition& def;
};

// A colour class is looked up at the moment the rule is read, so a "[Colour Classes]" entry only
// affects rules that come after it. Unknown specs fall back to the viewer colour, and only the low
// byte of the parsed value is kept.
uint8_t CSyntaxLoader::Attribute(const Estring& className) const {
    Estring colour = def.ColourClass(className);
    if (colour.IsEmpty())
        colour = className;
    return static_cast<uint8_t>(ParseColourSpec(colour, ColourOf(ColourFileViewer)) & 0xFF);
}

// The 'l' and 'w' options only ever switch their flags on. Leaving an option out keeps whatever
// default the element has.
void CSyntaxLoader::SetElementOptions(CSyntaxElement& element, const Estring& options, const Estring& list) {
    element.context.SetList(list);
    if (HasOption(options, 'l'))
        element.endsAtLineEnd = true;
    if (HasOption(options, 'w'))
        element.wordOnly = true;
}

void CSyntaxLoader::AddRule(const Estring& line) {
    Estring keyPart, rest;
    if (!SplitAt(line, ':', keyPart, rest))
        return;
    keyPart = keyPart.Trim();
    Estring className, value;
    SplitAt(rest, ':', className, value);
    className = className.Trim();
    value = value.Trim();
    Estring key, options;
    SplitAt(keyPart, '/', key, options);
    key = key.Trim();
    options = options.Trim();
    Estring list;
    int open = key.Find('(');
    if (open >= 0 && key.Length() > 0 && key[key.Length() - 1] == ')') {
        list = key.Mid(open + 1, key.Length() - open - 2);
        // For "()" the length given to Mid is 0, so the empty list is set by clearing rather than
        // left to Mid.
        if (open + 1 >= key.Length() - 1)
            list.Clear();
        key = key.Left(open).Trim();
    }
    // Matching is case-sensitive unless the options contain 'i'.
    const bool caseSensitive = !HasOption(options, 'i');

    if (key == "wordchars") {
        // Uses everything after the first colon, colons included, so "wordchars::x" adds ":x". The
        // class field plays no part here.
        Estring characters = rest.Trim();
        if (list.IsEmpty() && def.wordChars.Count() > 0) {
            def.wordChars.At(0)->Add(characters);
        } else {
            CWordChars* set = new CWordChars;
            set->context.SetList(list);
            set->Add(characters);
            def.wordChars.Add(set);
        }
    } else if (key == "words") {
        SyntaxWordList* words = new SyntaxWordList(caseSensitive);
        words->attribute = Attribute(className);
        words->context.SetList(list);
        // Words are separated by runs of spaces or tabs, and empty pieces are skipped.
        int i = 0;
        while (i < value.Length()) {
            while (i < value.Length() && (value[i] == ' ' || value[i] == '\t'))
                i++;
            int start = i;
            while (i < value.Length() && value[i] != ' ' && value[i] != '\t')
                i++;
            if (i > start)
                words->InsertCopy(Westring(value.Mid(start, i - start).Data()));
        }
        def.wordLists.Add(words);
    } else if (key == "symbols") {
        SyntaxSymbolList* symbols = new SyntaxSymbolList;
        symbols->attribute = Attribute(className);
        symbols->context.SetList(list);
        for (int i = 0; i < value.Length(); i++)
            symbols->flags[static_cast<unsigned char>(value[i])] = 1;
        def.symbolLists.Add(symbols);
    } else if (key == "linecomment") {
        if (value.IsEmpty())
            return;
        CSyntaxLineComment* comment = new CSyntaxLineComment;
        comment->name = "linecomment";
        comment->attribute = Attribute(className);
        comment->context.SetList(list);
        comment->start = Westring(value);
        comment->caseSensitive = caseSensitive;
        // The escape is copied when the rule is read, so an "escape" line affects only the rules
        // below it.
        comment->escape = def.escape;
        def.elements.Add(comment);
    } else if (key == "blockcomment" || key == "state") {
        Estring name = "blockcomment";
        Estring texts = value;
        // A state's value reads name:start:end, and a missing end leaves it empty. Without a name
        // the rule is dropped.
        if (key == "state") {
            Estring after;
            if (!SplitAt(value, ':', name, after))
                return;
            name = name.Trim();
            texts = after;
        }
        Estring start, end;
        SplitAt(texts, ':', start, end);
        start = start.Trim();
        end = end.Trim();
        if (start.IsEmpty() || name.IsEmpty())
            return;
        CSyntaxBlock* block = new CSyntaxBlock;
        block->name = name;
        block->attribute = Attribute(className);
        SetElementOptions(*block, options, list);
        block->start = Westring(start.Data());
        block->end = Westring(end.Data());
        block->caseSensitive = caseSensitive;
        block->escape = def.escape;
        def.elements.Add(block);
    } else if (key == "string") {
        Estring fields[3];
        int count = 0;
        Estring remaining = value;
        // Takes at most three fields. Only the first character of each is used, so "'':'" opens
        // and closes with a quote.
        while (count < 3) {
            Estring part, after;
            bool more = SplitAt(remaining, ':', part, after);
            fields[count++] = part.Trim();
            if (!more)
                break;
            remaining = after;
        }
        if (count < 2 || fields[0].IsEmpty() || fields[1].IsEmpty())
            return;
        Westring opening(fields[0].Data()), closing(fields[1].Data()), escapeText(fields[2].Data());
        CSyntaxLiteralString* string = new CSyntaxLiteralString;
        string->name = "string";
        string->attribute = Attribute(className);
        string->context.SetList(list);
        string->opening = opening[0];
        string->closing = closing[0];
        // An empty or missing third field falls back to the current default escape.
        string->escape = count >= 3 && !escapeText.IsEmpty() ? escapeText[0] : def.escape;
        def.elements.Add(string);
    } else if (key == "number") {
        SyntaxNumber* number = new SyntaxNumber;
        number->attribute = Attribute(className);
        number->context.SetList(list);
        def.numbers.Add(number);
    } else if (key == "escape") {
        Westring text(rest.Trim().Data());
        // Keeps only the first character after the first colon, or 0 when there is none, which
        // turns escaping off for the rules that follow.
        def.escape = text.IsEmpty() ? 0 : text[0];
    } else if (key == "statechange") {
        Estring fields[3];
        int count = 0;
        SplitEscapedFields(value, fields, 3, count);
        // An empty text would match everywhere without advancing.
        if (count < 2 || fields[0].IsEmpty() || fields[1].IsEmpty())
            return;
        CSyntaxStateChange* change = new CSyntaxStateChange;
        change->attribute = Attribute(className);
        change->context.SetList(list);
        change->text = Westring(fields[0]);
        // Any action other than "pop" or "push" is taken as a switch.
        change->action = fields[1] == "pop"    ? CSyntaxStateChange::ActionPop
                         : fields[1] == "push" ? CSyntaxStateChange::ActionPush
                                               : CSyntaxStateChange::ActionSwitch;
        if (count >= 3)
            change->targetName = fields[2];
        change->caseSensitive = caseSensitive;
        def.stateChanges.Add(change);
    }
}

}  // namespace

// Returns whether any section header's masks took the file, even when that section held no rules.
// A missing file or path returns false without a report.
bool LoadSyntaxFile(CSyntaxDefinition& definition, const Westring& path, const Westring& name,
                    TSyntaxErrorReporter report) {
    CIniStack files;
    uint32_t error = files.Push(path);
    if (error != 0) {
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != 110 && report)
            report(error, path);
        return false;
    }
    Westring baseDirectory = ExtractDirectory(path);
    const Westring fileDirectory = ExtractDirectory(name);
    // The header entry is built on the first section header that has masks, so a file without such
    // headers never queries the file system. It is freed with entry::Free when the load ends.
    std::unique_ptr<entry, void (*)(entry*)> file(nullptr, entry::Free);
    bool fileLooked = false;
    CSyntaxLoader loader(definition);
    bool anyMatched = false;
    bool matching = false;
    bool colourClasses = false;
    Estring line;
    while (files.ReadLine(line)) {
        line = line.Trim();
        // The trailing "\" is dropped and the next raw line is appended. At end of input the line
        // keeps its backslash.
        while (line.Length() > 0 && line[line.Length() - 1] == '\\') {
            Estring next;
            if (!files.ReadLine(next))
                break;
            line = line.DropRight(1) + next;
        }
        if (line.Length() > 0 && line[0] == '[') {
            // Both modes end at any line starting with "[", even a malformed one, so the rules
            // after it are ignored until a good header.
            matching = false;
            colourClasses = false;
            if (line[line.Length() - 1] != ']' || line.Length() < 2)
                continue;
            Estring inner = line.Mid(1, line.Length() - 2);
            if (inner.Trim() == "Colour Classes") {
                colourClasses = true;
                continue;
            }
            Estring label, masks;
            // A header without a colon has no masks and never matches, so its rules are skipped.
            if (!SplitAt(inner, ':', label, masks))
                continue;
            Westring maskText(masks.Trim().Data());
            if (!fileLooked) {
                file.reset(HeaderEntry(name));
                fileLooked = true;
            }
            if (HeaderMatches(maskText, fileDirectory, file.get())) {
                matching = true;
                anyMatched = true;
            }
            continue;
        }
        if (StartsWithNoCase(line, "!include ")) {
            // Nested includes stop at MaxDepth. Holds skips a file already open, which ends
            // include cycles.
            if (files.Count() > CIniStack::MaxDepth)
                continue;
            Westring included(line.Mid(9, 0).Trim().Data());
            if (included.IsEmpty())
                continue;
            // Relative includes are resolved against the directory of the top file at every depth,
            // not the directory of the including file.
            if (NormalizePath(included, baseDirectory.Data()) != 0 || files.Holds(included))
                continue;
            uint32_t includeError = files.Push(included);
            // Unlike the top file, an include that cannot be opened is reported whatever the
            // error.
            if (includeError != 0 && report)
                report(includeError, included);
            continue;
        }
        if (colourClasses) {
            Estring className, colour;
            if (SplitAt(line, ':', className, colour))
                definition.AddColourClass(className.Trim(), colour.Trim());
            continue;
        }
        // Rule lines before any header, or under a header that did not match, are dropped.
        if (matching)
            loader.AddRule(line);
    }
    return anyMatched;
}
