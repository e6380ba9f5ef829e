// What another user who may write the temporary folder does as soon as the
// program makes a temporary file there: the file made is moved aside (to its
// name with ".made" after it) and a link to a canary file takes its name.
// Installed through TempFileMadeHook for one scope; the test then looks at
// the canary (unchanged) and at the file made (what the program wrote).
#pragma once

#include <string>
#include <vector>

#include "base/strings/Utf16String.h"
#include "base/strings/Westring.h"
#include "shell/TempFiles.h"

namespace qvtest {

class CTempFileSwap {
public:
    explicit CTempFileSwap(const Westring& canary) {
        Canary() = canary;
        Made().clear();
        TempFileMadeHook = &Swap;
    }
    ~CTempFileSwap() {
        TempFileMadeHook = nullptr;
        for (const Westring& name : Made()) {
            DeleteFileW(Utf16String(name).Data());
            DeleteFileW(Utf16String(name + Westring(".made")).Data());
        }
    }
    CTempFileSwap(const CTempFileSwap&) = delete;
    CTempFileSwap& operator=(const CTempFileSwap&) = delete;

    // The names the program made, in order; each one's file is at the name
    // with ".made" after it.
    static std::vector<Westring>& Made() {
        static std::vector<Westring> made;
        return made;
    }

private:
    static Westring& Canary() {
        static Westring canary;
        return canary;
    }
    static void Swap(const Westring& name) {
        Made().push_back(name);
        Utf16String from(name);
        Utf16String aside(name + Westring(".made"));
        if (MoveFileW(from.Data(), aside.Data())) {
            CreateSymbolicLinkW(from.Data(), Utf16String(Canary()).Data(), 0);
        }
    }
};

}  // namespace qvtest
