#include "shell/CommandLineForm.h"

#include "base/strings/QuoteFileName.h"
#include "shell/ProgramArguments.h"
#include "shell/ProgramRunner.h"

bool CommandLineIsPosixShell() {
    return !InterpreterTakesSlashC(GetCommandInterpreter());
}

Westring CommandLinePathForm(const Westring& path) {
    return CommandLineIsPosixShell() ? ProgramArgumentPath(path) : path;
}

Westring QuoteForCommandLine(const Westring& name) {
    return CommandLineIsPosixShell() ? QuoteForShell(name) : QuoteFileName(name);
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
