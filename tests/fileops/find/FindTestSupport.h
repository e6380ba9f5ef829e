// Running the find engine in the tests: what a walk found, as paths below
// its root with each one's mark.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fileops/find/FileFindJob.h"
#include "ui/ConsoleControl.h"

namespace qvtest {

// Each path found below the root, with its match offset or mark, in the
// order found.
using TFoundMarks = std::vector<std::pair<std::string, int64_t>>;

inline TFoundMarks FoundBelow(const FFEntryStore& store, const Westring& root) {
    TFoundMarks found;
    const int skip = AddTrailingBackslash(root).Length();
    for (int i = 0; i < store.Count(); i++)
        found.emplace_back(Estring(Westring(store.At(i)->name).Mid(skip, 0)).Data(), store.At(i)->matchOffset);
    return found;
}

// The walk from `root` with `helpers` listing ahead, watched by `ui` (by
// nobody when null), as both callers of the walk run it: a long operation
// that polls.
inline TFoundMarks RunFind(const Westring& root, const char* masks, const char* text, const TCONFIG& config,
                           int helpers, IFileFinderUI* ui = nullptr) {
    DummyUI quiet;
    Westring maskText(masks), searched(text);
    TFileFindJob job(ui != nullptr ? ui : &quiet, &maskText, &searched, &root, &config);
    job.helpers = helpers;
    FFEntryStore store;
    {
        CUserAbortScope polling(UserAbortPolling);
        RunFileFind(job, store);
    }
    return FoundBelow(store, root);
}

}  // namespace qvtest
