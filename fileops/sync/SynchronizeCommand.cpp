// The entry points of the synchroniser: the interactive command between the
// two panels' directories and the run a script starts, with the refusal of
// trees that overlap and the compare-confirm-execute sequence they share.
#include "app/panels/Panel.h"
#include "base/os/FileIdentity.h"
#include "base/strings/PathParts.h"
#include "fileops/FileCommands.h"
#include "fileops/sync/OpListConfirmDlg.h"
#include "fileops/sync/SyncOperationList.h"
#include "fileops/sync/SyncOptions.h"
#include "fileops/sync/SynchronizeOptionsDlg.h"
#include "ui/ConsoleControl.h"
#include "ui/MessageBox.h"

// The text RefuseOverlap shows, with the source path as the second argument of the message box.
const char* const SyncIntoItselfText = "Directory cannot be synchronized into itself";

namespace {

// True (after the message) when the trees overlap.
bool RefuseOverlap(const CSynchronizer::TSyncOptions& options) {
    // Overlapping trees are refused before any options dialog or comparison runs, so nothing is
    // read from them.
    if (!CSynchronizer::TreesOverlap(options.source, options.target)) {
        return false;
    }
    ShowMessageBox(Westring(SyncIntoItselfText), options.source, MessageBoxOk);
    return true;
}

}  // namespace

// The first test needs no file system. If one path's components all lead the other's, the shared
// prefix equals the shorter count: "/a/b" against "/a/b/c" shares 2 of min(2, 3), so they overlap;
// "/a/b" against "/a/bc" shares 1 of 2, so they do not. A second spelling of the same directory
// falls through to the identity tests, one in each direction, each only when the identity could be
// read.
bool CSynchronizer::TreesOverlap(const Westring& source, const Westring& target) {
    CPathParts a(source);
    CPathParts b(target);
    int shorter = a.Count() < b.Count() ? a.Count() : b.Count();
    if (a.CommonPrefixLength(b, false) == shorter) {
        return true;
    }
    TFileIdentity identity;
    if (GetFileIdentity(source, identity) == 0 && PathLiesInside(identity, target)) {
        return true;
    }
    return GetFileIdentity(target, identity) == 0 && PathLiesInside(identity, source);
}

// The abort scope covers the comparison alone, and the confirmation dialog is closed before the
// execution starts.
int CSynchronizer::CompareConfirmExecute(CSyncOperationList& plan, const TSyncOptions& options, bool* executed) {
    {
        CUserAbortScope abortScope(UserAbortPolling);
        if (!CompareTrees(plan, options)) {
            return 0;
        }
    }
    {
        COpListConfirmDlg confirm(options.source, options.target, plan);
        if (confirm.Run() != 1) {
            return 0;
        }
    }
    // Set before the execution, so a run stopped or failed part-way still counts as executed.
    if (executed != nullptr) {
        *executed = true;
    }
    return ExecuteSyncPlan(plan, options);
}

int SynchronizeDirectories(CSynchronizer::TSyncOptions& options) {
    if (RefuseOverlap(options)) {
        return 0;
    }
    CSynchronizer::CSyncOperationList plan;
    return CSynchronizer::CompareConfirmExecute(plan, options);
}

void SynchronizeCommand(const Westring& source, const Westring& destination) {
    CSynchronizer::TSyncOptions options;
    options.source = source;
    options.target = destination;
    options.FromConfig();
    if (RefuseOverlap(options)) {
        return;
    }
    bool executed = false;
    // Each pass asks for options again, saves them and builds a fresh plan. A declined
    // confirmation, a broken-off comparison or a failed execution all return 0 and bring the
    // dialog back; only a fully successful execution or closing the dialog ends the loop.
    for (;;) {
        {
            CSynchronizer::CSynchronizeOptionsDlg dialog(options);
            if (dialog.Run() == 0) {
                break;
            }
        }
        options.ToConfig();
        CSynchronizer::CSyncOperationList plan;
        if (CSynchronizer::CompareConfirmExecute(plan, options, &executed) != 0) {
            break;
        }
    }
    // Whatever ran changed the trees, also when the run was cut short.
    if (executed) {
        RereadBothPanels();
    }
}
