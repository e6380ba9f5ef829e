// The ini file's complaints in the program's message box.
#include "ui/IniMessages.h"

#include "ui/MessageBox.h"

namespace {

class CMessageBoxIniMessages : public IIniMessages {
public:
    // Shows the loader's text with the OK button alone, in the Errors colour, since the flags are
    // 0.
    unsigned Show(const Westring& text, const Westring& title) override { return ShowMessageBox(text, title, 0); }
};

}  // namespace

IIniMessages& MessageBoxIniMessages() {
    // One instance, made on first use, serves both overloads below.
    static CMessageBoxIniMessages messages;
    return messages;
}

void LoadConfiguration(bool reloadOnly) {
    LoadConfiguration(reloadOnly, MessageBoxIniMessages());
}

DWORD WriteIniFile() {
    return WriteIniFile(MessageBoxIniMessages());
}
