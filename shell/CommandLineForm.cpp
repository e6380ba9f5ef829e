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

int QuoteStateAtEnd(const Westring& text, int road) {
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

Westring WriteNameForReader(const Westring& name, int road, int quoteState, bool typed) {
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

Westring UnquoteTypedArgument(const Westring& text) {
    if (!CommandLineIsPosixShell()) {
        return StripQuotes(text);
    }
    // A backslash stays a character unless a quote follows it: typed drive
    // paths hold backslashes between their names.
    Westring out;
    char32_t open = 0;
    for (int i = 0; i < text.Length(); i++) {
        char32_t c = text[i];
        if (open == 0 && c == '\\' && i + 1 < text.Length() && (text[i + 1] == '\'' || text[i + 1] == '"')) {
            out.AppendChar(text[++i]);
        } else if (open == '"' && c == '\\' && i + 1 < text.Length() && text[i + 1] == '"') {
            out.AppendChar(text[++i]);
        } else if (open == 0 && (c == '\'' || c == '"')) {
            open = c;
        } else if (c == open) {
            open = 0;
        } else {
            out.AppendChar(c);
        }
    }
    return out;
}
