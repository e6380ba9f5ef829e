// What an archiver run left behind when it did not do all it was asked: the
// program, its exit status and the last lines it wrote, so that a failure
// is never passed over in silence (the output screen is not where anyone
// looks during a copy).
#pragma once

#include <string>
#include <vector>

#include "base/strings/Westring.h"

// The last archiver run: set by each run of an archiver command line.
struct TArchiverRun {
    bool ran = false;   // the program was started and its exit status read
    Westring program;   // its file name, without folder and ".exe"
    int exitCode = 0;   // meaningful when `ran`
    int accepted = 0;   // the highest exit status that counts as success
    std::string output; // the last bytes it wrote to its terminal
};
extern TArchiverRun LastArchiverRun;

// The last `count` lines of the output that hold text: terminal control
// sequences and control characters dropped, a carriage return inside a line
// starting it over, each line trimmed and cut to `width` characters.
std::vector<Westring> ArchiverOutputLines(const std::string& output, int count, int width = 100);

// The message for a run that failed or left out what was asked: the
// program and its exit status, its last lines of output quoted, and after
// `missingLabel` the names that did not arrive (the first few of them and how
// many more).
Westring ArchiverFailureText(const TArchiverRun& run, const char* missingLabel, const std::vector<Westring>& missing);

// Shows ArchiverFailureText of the last run with the archive's path under it.
void ReportArchiverFailure(const Westring& archivePath, const char* missingLabel = nullptr,
                           const std::vector<Westring>& missing = {});

// Whether the last run ended with a status above the accepted one.
bool LastArchiverRunFailed();
