#include "shell/CommandLineForm.h"

#include "base/strings/QuoteFileName.h"
#include "fileops/MacroChar.h"
#include "platform/NameForm.h"
#include "shell/ProgramArguments.h"
#include "shell/ProgramRunner.h"

bool CommandLineIsPosixShell() {
    return !InterpreterTakesSlashC(GetCommandInterpreter());
}

Westring CommandLinePathForm(const Westring& path) {
    return CommandLineIsPosixShell() ? ProgramArgumentPath(path) : path;
}

int StepShellQuoteState(const Westring& text, int& i, int state) {
    const char32_t c = text[i];
    if (state == QuoteStateSingle) {
        return c == '\'' ? QuoteStateBare : state;
    }
    if (c == '\\' && i + 1 < text.Length()) {
        // A backslash keeps a quote or a backslash after it as a character
        // (outside quotes, and inside double quotes the double quote); what
        // else it keeps changes no quote state.
        const char32_t next = text[i + 1];
        if (next == '\\' || next == '"' || (next == '\'' && state == QuoteStateBare)) {
            i++;
        }
        return state;
    }
    if (c == '"') {
        return state == QuoteStateDouble ? QuoteStateBare : QuoteStateDouble;
    }
    return c == '\'' && state == QuoteStateBare ? QuoteStateSingle : state;
}

namespace {

// The internal commands and scripts read their words as a typed line is
// read (SplitTypedWords): where that is the shell's reading, names are
// written for it.
int ReadingRoad(int road) {
    return road == CommandRoadInternal && CommandLineIsPosixShell() ? CommandRoadShell : road;
}

}  // namespace

int QuoteStateAtEnd(const Westring& text, int lineRoad) {
    const int road = ReadingRoad(lineRoad);
    int state = QuoteStateBare;
    if (road == CommandRoadShell) {
        for (int i = 0; i < text.Length(); i++) {
            state = StepShellQuoteState(text, i, state);
        }
        return state;
    }
    int backslashes = 0;
    for (int i = 0; i < text.Length(); i++) {
        char32_t c = text[i];
        if (c == '"' && (road != CommandRoadDirect || backslashes % 2 == 0)) {
            if (state == QuoteStateDouble && road == CommandRoadDirect && i + 1 < text.Length() && text[i + 1] == '"') {
                i++;  // a doubled quote inside quotes is one literal quote
            } else {
                state = state == QuoteStateDouble ? QuoteStateBare : QuoteStateDouble;
            }
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return state;
}

int TypedLineRoad() {
    return CommandLineIsPosixShell() ? CommandRoadShell : CommandRoadDirect;
}

namespace {

// Inside the shell's double quotes the name stays as it is unless it holds
// what the shell acts on there, or a "%" for the environment expander.
bool PlainInShellDoubleQuotes(const Westring& name) {
    for (int i = 0; i < name.Length(); i++) {
        char32_t c = NameForm::SystemCharacterOf(name[i]);
        if (c == '$' || c == '`' || c == '\\' || c == '"' || c == '%') {
            return false;
        }
    }
    return true;
}

}  // namespace

Westring WriteNameForReader(const Westring& name, int lineRoad, int quoteState, bool typed) {
    const int road = ReadingRoad(lineRoad);
    const Westring text = typed ? EscapeMacroChar(name) : name;
    if (road == CommandRoadShell) {
        switch (quoteState) {
        case QuoteStateSingle: return EscapeInsideShellSingleQuotes(text);
        case QuoteStateDouble:
            return PlainInShellDoubleQuotes(text)
                       ? text
                       : Westring("\"'") + EscapeInsideShellSingleQuotes(text) + Westring("'\"");
        default: return QuoteForShell(text);
        }
    }
    Westring out;
    if (quoteState == QuoteStateDouble) {
        if (road == CommandRoadDirect) {
            out = EscapeInsideArgumentQuotes(text);
        } else if (road == CommandRoadCmd) {
            out = text;
            out.ReplaceAll(Westring("\""), Westring("\"\""));
        } else {
            out = text;
        }
    } else {
        out = road == CommandRoadDirect ? QuoteArgument(text) : QuoteForCmd(text);
    }
    if (typed && !CommandLineIsPosixShell()) {
        // cmd's lines keep a "%" from the environment expander by doubling it.
        out.ReplaceAll(Westring("%"), Westring("%%"));
    }
    return out;
}

Westring QuoteForCommandLine(const Westring& name, const Westring& before) {
    const int road = TypedLineRoad();
    return WriteNameForReader(name, road, QuoteStateAtEnd(before, road), true);
}

Westring NameForPlace(const Westring& name, const Westring& before, int road) {
    int end = before.Length();
    while (end > 0 && (before[end - 1] == '"' || before[end - 1] == '\'')) {
        end--;
    }
    if (end > 0 && ((before[end - 1] != ' ' && before[end - 1] != '\t') ||
                    QuoteStateAtEnd(before.Left(end), road) != QuoteStateBare)) {
        return name;
    }
    int start = 0;
    while (start < end && (before[start] == ' ' || before[start] == '\t' || before[start] == '#')) {
        start++;
    }
    return start == end ? NameAsProgram(name) : NameNeverOption(name);
}

namespace {

// Reads one stretch of a typed line from `i` as the user's interpreter reads
// its quotes, into `word`: to the end of the text, or with `atBlanks` to the
// first blank outside quotes. For a POSIX shell single-quoted stretches are
// literal and a backslash keeps a quote after it; a backslash before
// anything else stays a character (typed drive paths hold them). Elsewhere
// double quotes alone, a doubled one inside them standing for one.
int ReadTypedWord(const Westring& text, int i, bool atBlanks, TTypedWord& word) {
    const bool shell = CommandLineIsPosixShell();
    word.text.Clear();
    word.bareStart = true;
    char32_t open = 0;
    bool first = true;
    auto take = [&](char32_t c, bool bare) {
        if (first) {
            word.bareStart = bare;
            first = false;
        }
        word.text.AppendChar(c);
    };
    for (; i < text.Length(); i++) {
        const char32_t c = text[i];
        const bool escaped = shell && c == '\\' && i + 1 < text.Length() && open != '\'' &&
                             (text[i + 1] == '"' || (open == 0 && text[i + 1] == '\''));
        if (escaped) {
            take(text[++i], false);
        } else if (open == 0 && atBlanks && (c == ' ' || c == '\t')) {
            break;
        } else if (open == 0 && (c == '"' || (shell && c == '\''))) {
            open = c;
            if (first) {
                word.bareStart = false;
                first = false;
            }
        } else if (c == open) {
            if (!shell && open == '"' && i + 1 < text.Length() && text[i + 1] == '"') {
                take(text[++i], false);
            } else {
                open = 0;
            }
        } else {
            take(c, open == 0);
        }
    }
    return i;
}

}  // namespace

std::vector<TTypedWord> SplitTypedWords(const Westring& text) {
    std::vector<TTypedWord> words;
    int i = 0;
    for (;;) {
        while (i < text.Length() && (text[i] == ' ' || text[i] == '\t')) {
            i++;
        }
        if (i >= text.Length()) {
            return words;
        }
        TTypedWord word;
        i = ReadTypedWord(text, i, true, word);
        words.push_back(word);
    }
}

Westring UnquoteTypedArgument(const Westring& text) {
    TTypedWord word;
    ReadTypedWord(text, 0, false, word);
    return word.text;
}
