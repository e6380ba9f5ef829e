#include "viewedit/ViewerScan.h"

#include "fileops/find/SearchFileForText.h"

namespace {

// Lines between two looks at the keyboard, unless this many bytes come first.
const unsigned CallsPerCheck = 256;
const int64_t BytesPerCheck = 1 << 20;

}  // namespace

CViewerScan::CViewerScan(int64_t from, int64_t to)
    : from(from), checkedAt(from), done(0), total(to > from ? to - from : 0) {
    // Ctrl-C reaches a scan only while the abort state is armed; inside an
    // operation that armed it already the state is left alone.
    if (UserAbortState != UserAbortPolling && UserAbortState != UserAbortRequested)
        abortScope.emplace(UserAbortPolling);
}

CViewerScan::~CViewerScan() {
    // The window goes before anything is drawn again.
    progress.reset();
}

bool CViewerScan::Stopped(int64_t position) {
    if (UserAbortState == UserAbortRequested)
        return true;
    done = position - from;
    if (done < QuietBytes)
        return false;
    if (!progress)
        progress.reset(new FileReadProgress(&done, &total, "Reading File"));
    if (++calls % CallsPerCheck != 0 && position - checkedAt < BytesPerCheck)
        return false;
    checkedAt = position;
    return SearchBreakRequestedNow();
}
