// CFolderWalk in a process with few descriptors free: it keeps open only what
// the limit leaves, goes down a tree of any depth, and on the way up finds
// each folder it closed again, checked to be the one it came from. Runs in a
// child process, which has a limit of its own.
#include "base/os/FolderWalk.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/base/os/ChildProcess.h"
#include "tests/base/os/DeepTreeSupport.h"
#include "tests/base/os/OsTestSupport.h"

namespace {

// The limit that leaves `spare` descriptor numbers free below it (a limit
// bounds the numbers a new descriptor may take).
rlim_t LimitLeaving(int spare) {
    std::set<int> open;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return 0;
    }
    const int reading = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.' && atoi(entry->d_name) != reading) {
            open.insert(atoi(entry->d_name));
        }
    }
    closedir(dir);
    int limit = 0;
    for (int free = 0; free < spare; limit++) {
        free += open.count(limit) == 0 ? 1 : 0;
    }
    return rlim_t(limit);
}

// Down 200 levels, listing each, and up again, with `spare` descriptors
// free beyond what the process holds: each level up is the folder that was
// passed on the way down. Table of how much is free, from the least a walk
// and its listing need upwards.
TEST(FolderWalkLimit, GoesDownAndUpADeepTreeWithWhatTheLimitLeavesFree) {
    qvtest::TempDir dir;
    const Westring root = qvtest::ToWestring(dir.Path());
    const int Depth = 200;
    ASSERT_EQ(-1, qvtest::MakeDeepTree(root, "deep", Depth, [](CFolderWalk& walk, int level) {
        return qvtest::WriteAt(walk, "f.txt", std::to_string(level));
    }));
    for (int spare : {3, 8, 20, 40}) {
        SCOPED_TRACE("free " + std::to_string(spare));
        int status = qvtest::RunInChild({LimitLeaving(spare), 0}, [&] {
            CFolderWalk walk;
            if (walk.OpenRoot(root) != 0 || walk.Enter(Westring("deep")) != 0) {
                return 1;
            }
            std::vector<TFileIdentity> seen = {walk.Identity()};
            std::vector<TFolderItem> items;
            for (int level = 1; level < Depth; level++) {
                if (walk.List(items) != 0 || items.size() != 2) {
                    return 2;
                }
                if (walk.Enter(Westring("d")) != 0) {
                    return 3;
                }
                seen.push_back(walk.Identity());
            }
            if (walk.OpenCount() > spare) {
                return 4;
            }
            for (int level = Depth - 1; level > 0; level--) {
                if (walk.Leave() != 0 || walk.Identity() != seen[level - 1] || walk.List(items) != 0) {
                    return 5;
                }
            }
            return 0;
        });
        EXPECT_EQ(0, status) << "2 a listing, 3 a step down, 4 too many kept open, 5 a step up failed";
    }
    qvtest::RemoveDeepTree(root, "deep");
}

}  // namespace
