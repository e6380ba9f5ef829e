// Arbitrary command lines expanded for arbitrary file names. The input is the
// mode (first byte, modulo 3), then the command, a NUL byte and the name, as
// UTF-8. The input prompt is left out (it waits for the user): every "i" of
// the command becomes "j". The result is
// refused (-1) or fits the expansion buffer; list files made on the way are
// removed after each input. A refusal the expansion shows (a name no list
// line can carry) goes to a console whose host has closed its side: the
// message ends at once, as Esc ends it.
#include "app/settings/Config.h"
#include "base/os/Environment.h"
#include "console/Console.h"
#include "platform/win32.h"
#include "shell/CommandMacros.h"
#include "shell/TempFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace {

// A console whose host answered nothing and went: it keeps 80 x 25 and every
// wait for a key sees the end. What it draws is read and dropped.
void StartConsoleWithoutHost() {
    HANDLE consoleIn = nullptr, hostWrite = nullptr, hostRead = nullptr, consoleOut = nullptr;
    if (!CreatePipe(&consoleIn, &hostWrite, nullptr, 0) || !CreatePipe(&hostRead, &consoleOut, nullptr, 0)) {
        __builtin_trap();
    }
    CloseHandle(hostWrite);
    std::thread([hostRead] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(hostRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {}
    }).detach();
    Console = new CConsole(consoleIn, consoleOut);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Config.CmdChar = '!';
        // The search path would make every input a walk over the disk.
        TopEnvironment().Set(Estring("PATH"), "");
        TopEnvironment().Set(Estring("QV_FUZZ"), "value");
        StartConsoleWithoutHost();
        return true;
    }();
    (void)ready;
    if (size == 0) {
        return 0;
    }
    int mode = data[0] % 3;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t split = text.find('\0');
    std::string command = text.substr(0, split);
    std::string name = split == std::string::npos ? std::string() : text.substr(split + 1);
    // No letter "i" at all: a prompt may follow modifiers and selectors.
    for (char& c : command) {
        if (c == 'i') {
            c = 'j';
        }
    }
    Westring expanded(command.c_str());
    Westring file(name.c_str());
    int result = ExpandCommandMacrosInString(expanded, file, 0, mode);
    if (result < -1 || result > 1 || expanded.Length() >= MacroBufferUnits) {
        __builtin_trap();
    }
    RemoveTempFiles();
    return 0;
}
