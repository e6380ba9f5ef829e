// The fixture of the tests that run Debian's archivers in this process on
// the commands the keys reach (F5, F8, an edited member put back): two
// panels of their own, the default archiver definitions, a runner of the
// test's choosing put in the place of the program's (a test swaps names
// there, the moment before an archiver starts), messages captured, and a
// local folder for the files.
#pragma once

#include <string>

#include "app/panels/Panel.h"
#include "app/panels/PanelArchive.h"
#include "app/settings/ArchiverSettings.h"
#include "archive/ArchiverCommandLine.h"
#include "shell/ProgramRunner.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/ui/UiConsole.h"

namespace qvtest {

class ArchiverPanelsTest : public UiConsole {
protected:
    // The runner the test puts in; it runs the line as the program would.
    void SetUpPanels(TArchiverRunner runner) {
        saved = Panels;
        Panels = pair = new CPanel[2];
        savedRunner = ArchiverRunner;
        ArchiverRunner = runner;
        SetDefaultArchiverCommands();
    }
    void TearDown() override {
        ClearPanels();
        delete archive;
        archive = nullptr;
        ArchiverRunner = savedRunner;
        Panels = saved;
        delete[] pair;
        SetCurrentDirectoryW(W("C:\\").c_str());
        UiConsole::TearDown();
    }
    // Both panels emptied; the archive stays the test's.
    void ClearPanels() {
        for (CPanel* panel : {&pair[0], &pair[1]}) {
            for (int i = 0; i < panel->entryCount; i++)
                entry::Free(panel->entries[i]);
            panel->entryCount = 0;
            panel->taggedCount = 0;  // a move leaves what it moved tagged
            panel->taggedBytes = 0;
            panel->archive = nullptr;
        }
    }
    std::string Local(const std::string& name) const { return tools.Local() + "/" + name; }
    static int RunAsTheProgramDoes(const Westring& line) {
        return RunProgram(line, RunReportNotFound | RunNoInterpreter | RunNoKeyboard);
    }

    ToolFolder tools;
    ArchiveMessages messages;
    CPanel* saved = nullptr;
    CPanel* pair = nullptr;
    CArchive* archive = nullptr;
    TArchiverRunner savedRunner = nullptr;
};

}  // namespace qvtest
