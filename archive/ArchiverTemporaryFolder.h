// CArchiverTemporaryFolder: where an archiver the program starts (and the
// program's own helper, zevoz) makes its temporary files.
//
// Archivers make their temporary files and folders by name in the folder
// TMPDIR names (TEMP and TMP on Windows), and open them again by name. In a
// temporary directory another user may write (their TEMP, a shared folder
// without the sticky bit) such a name can be that user's link by the time
// it is opened again, leading the archiver's writes and removals into any
// folder of the user's. So every archiver runs with these variables naming
// a new folder of the run's own (its owner's alone), reached through the
// folder held open, whatever is done to its name meanwhile; the folder goes
// afterwards with whatever the archiver left in it.
#pragma once

#include <optional>

#include "base/os/Environment.h"
#include "base/os/FileIdentity.h"
#include "base/strings/Westring.h"
#include "platform/win32.h"
#include "shell/ProgramRunner.h"

class CArchiverTemporaryFolder {
public:
    CArchiverTemporaryFolder() : level(&TopEnvironment()) {}
    // The folder goes, with what it holds; the variables are the user's again.
    ~CArchiverTemporaryFolder();
    CArchiverTemporaryFolder(const CArchiverTemporaryFolder&) = delete;
    CArchiverTemporaryFolder& operator=(const CArchiverTemporaryFolder&) = delete;

    // Makes the folder and gives it to every program started while this
    // stands. False when it could not be made: that has been said, naming
    // the archive `archivePath`, and nothing is to run.
    bool Make(const Westring& archivePath);

private:
    Environment level;
    std::optional<CProgramEnvironmentScope> scope;
    Westring folder;
    TFileIdentity made;
    HANDLE held = INVALID_HANDLE_VALUE;
};
