// The readers a command line meets after the program's expanders, for tests
// that follow a name all the way: the POSIX shell itself (the line run by
// /bin/sh, its arguments printed back), and the C runtime's splitting of a
// program started directly. Each gives the arguments after the program's
// name, or nothing when the line could not be read.
#pragma once

#include "base/strings/Estring.h"
#include "base/strings/Utf16String.h"
#include "base/strings/Westring.h"
#include "platform/NameForm.h"
#include "platform/SystemTraits.h"
#include "platform/win32.h"
#include "shell/ProgramArguments.h"
#include "shell/ProgramRunner.h"
#include "tests/support/ShellCommand.h"

#include <string>
#include <vector>

namespace shelltest {

using TArguments = std::vector<std::string>;

// A text as the bytes it becomes at the system: a stand-in unit as its
// character or byte, anything else in UTF-8.
inline std::string SystemBytes(const Westring& text) {
    Estring bytes = ProgramArgumentBytes(text, CP_UTF8);
    return std::string(bytes.Data(), bytes.Length());
}

// The arguments sh gives the line's program, run from the root folder: the
// program word is replaced by a function that prints its arguments, each
// ended by a NUL.
inline TArguments ReadByShell(const Westring& line) {
    int blank = line.Find(' ');
    if (blank < 0) {
        return {};
    }
    Westring rest = line.Mid(blank + 1, line.Length());
    // From the root, for a $PWD of its own; the shell starts in the
    // temporary folder, since an earlier test's current folder may be gone.
    std::string script = "cd / && f() { printf '%s\\0' \"$@\"; }; f " + SystemBytes(rest);
    WCHAR temporary[1024];
    DWORD n = GetTempPathW(1024, temporary);
    if (n > 0 && n < 1024) {
        SetCurrentDirectoryW(temporary);
    }
    std::string out = qvtest::RunShell(script);
    TArguments arguments;
    size_t at = 0;
    for (size_t end = out.find('\0', at); end != std::string::npos; end = out.find('\0', at)) {
        arguments.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return arguments;
}

// The arguments a program started directly gets: the line split by the C
// runtime's rules, each argument as its bytes at the system.
inline TArguments ReadDirectly(const Westring& line) {
    Utf16String wide(line);
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(wide.Data(), &count);
    TArguments arguments;
    for (int i = 1; args != nullptr && i < count; i++) {
        arguments.push_back(SystemBytes(Westring(args[i])));
    }
    if (args != nullptr) {
        LocalFree(args);
    }
    return arguments;
}

// Names that a reader of a line would act on, each as the layer lists it
// (the characters Windows cannot hold as their stand-ins): "%" references of
// a variable the tests set (QV_M), macros, the shell's substitutions and
// quotes, a leading "-", "+" or "@", and where file systems hold them a line feed and
// the characters Windows cannot hold.
inline std::vector<Westring> HostileNames() {
    std::vector<std::u32string> names = {
        U"%QV_M%", U"a b%QV_M%.txt", U"50%",  U"%QV_M",   U"wow!",      U"!f",         U"$(touch PWNED)",
        U"`id`",   U"it's",          U"-rf",  U"$HOME",   U"'%QV_M%'", U"x\"%QV_M%\"y",
        U"\"\"",   U"a;b&c",         U"+q!f", U"@list",
    };
    if (ProgramsReadSlashNames) {
        for (const char32_t* name :
             {U"line\nfeed", U"star\uF02A", U"what\uF03F", U"q\uF022x", U"lt\uF03Cgt\uF03E", U"pipe\uF07Cid",
              U"co\uF03An", U"back\uF05Cslash", U"q\uF022$(id)\uF022"}) {
            names.push_back(name);
        }
    }
    std::vector<Westring> out;
    for (const std::u32string& name : names) {
        out.push_back(Westring(name.c_str()));
    }
    return out;
}

// The pattern with each N replaced by the name's bytes at the system.
inline std::string WithName(const char* pattern, const Westring& name) {
    std::string out;
    for (const char* p = pattern; *p != 0; p++) {
        out += *p == 'N' ? SystemBytes(name) : std::string(1, *p);
    }
    return out;
}

// The line read by the reader of its road.
inline TArguments ReadOnRoad(const Westring& line, int road) {
    return road == CommandRoadShell ? ReadByShell(line) : ReadDirectly(line);
}

}  // namespace shelltest
