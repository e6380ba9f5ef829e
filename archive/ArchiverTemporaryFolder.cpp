/*
 * Makes a new temporary folder held open by a handle, and points TMPDIR, TEMP and TMP at it
 * through an environment level that a scope applies to started programs. Destruction ends the
 * scope, closes the handle and removes the folder.
 */
#include "archive/ArchiverTemporaryFolder.h"

#include "app/panels/PanelArchive.h"
#include "archive/ArchiveMembers.h"
#include "shell/ProgramArguments.h"
#include "shell/TempFiles.h"
#include "ui/MessageBox.h"

CArchiverTemporaryFolder::~CArchiverTemporaryFolder() {
    // Ending the scope first gives the variables back to the user before the folder goes.
    scope.reset();
    if (held == INVALID_HANDLE_VALUE)
        return;
    // Closed first: Windows removes no folder that is still open.
    CloseHandle(held);
    RemoveTemporaryFolder(folder, made);
}

bool CArchiverTemporaryFolder::Make(const Westring& archivePath) {
    if (DWORD error = MakeTemporaryFolder(folder, nullptr, &made, &held)) {
        // Reset so that the destructor removes nothing.
        held = INVALID_HANDLE_VALUE;
        ArchiveErrorReporter(UnableToCreateTemporaryFolder(error), archivePath, MessageBoxOk);
        return false;
    }
    // In the form the started programs read, through the folder held open.
    Westring given = ProgramArgumentPath(HeldTemporaryPath(held, folder, Westring()));
    // Trailing separators are dropped, but a one-character path such as "/" stays whole.
    while (given.Length() > 1 && (given[given.Length() - 1] == '/' || given[given.Length() - 1] == '\\'))
        given = given.DropRight(1);
    const Estring value(given);
    for (const char* name : {"TMPDIR", "TEMP", "TMP"})
        level.Set(Estring(name), value);
    scope.emplace(&level);
    return true;
}
