#include "script/ScriptRunner.h"

#include "app/settings/Config.h"
#include "base/os/PathNormalizer.h"
#include "console/Console.h"
#include "script/NameText.h"
#include "script/QVScript.h"
#include "shell/ProgramSearch.h"

bool RunScriptByName(const Westring& name, const WestringStore& arguments, const std::vector<bool>* operators) {
    Westring found;
    // Searched like a program, with the script path before PATH.
    if (!FindProgramOnPath(name, found, &Config.ScriptPath)) {
        // The search takes no FIFO or device for a program; when the name is
        // one, the user learns why it does not run.
        Westring named = name;
        bool special = NormalizePath(named) == 0 && CScriptTokenizer::SourceKindError(named) != 0;
        Estring utf8;
        name.ToUtf8(utf8);
        Estring line = Estring("Script ") + utf8 + (special ? " is not a regular file\n" : " not found\n");
        if (Console)
            Console->WriteTty(line.Data());
        return false;
    }
    WestringStore sources;
    sources.Add(new Westring(found));
    QVScript script(sources);
    // A name a macro put on the line reaches the script as its text.
    WestringStore words;
    for (int i = 0; i < arguments.Count(); i++) {
        words.Add(new Westring(ScriptNameText(*arguments.At(i))));
    }
    script.Run(words, operators);
    return !script.Failed();
}
