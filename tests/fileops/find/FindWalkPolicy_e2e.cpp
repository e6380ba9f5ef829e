// What find holds to on the walk every tree operation shares, through the
// engine itself: a tree deeper than any path is searched whole with few
// descriptors free, a folder the user may not read is named, and a mount
// point is searched unless it shows a folder the search is inside. Linux
// files throughout: forks for the limit and the other user, bind mounts.
#include "fileops/find/FileFindJob.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/base/os/ChildProcess.h"
#include "tests/base/os/DeepTreeSupport.h"
#include "tests/base/os/OsTestSupport.h"
#include "tests/fileops/find/FindTestSupport.h"
#include "tests/platform/PosixPathOf.h"
#include "tests/support/TempDir.h"

namespace {

using qvtest::TempDir;
using qvtest::W;

using Found = qvtest::TFoundMarks;

Found Search(const Westring& root, const char* masks, int helpers) {
    TCONFIG config;
    config.FFRootSearch = 0;
    config.FFRecurse = 1;
    config.Hidden = 1;
    return qvtest::RunFind(root, masks, "", config, helpers);
}

// For a child's failure: what it found, on its standard error.
int Mismatch(const Found& found) {
    for (const auto& [path, mark] : found)
        std::fprintf(stderr, "  %s %lld\n", path.c_str(), static_cast<long long>(mark));
    return 1;
}

// A limit on descriptors under which `spare` numbers are free: a new
// descriptor takes the lowest free number, and the limit bounds the number,
// so the ones held (some far up) do not count, the gaps below them do.
rlim_t LimitLeaving(int spare) {
    std::vector<bool> held;
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int listing = dirfd(dir);
        while (struct dirent* entry = readdir(dir)) {
            const int fd = atoi(entry->d_name);
            if (entry->d_name[0] == '.' || fd == listing)
                continue;
            if (static_cast<size_t>(fd) >= held.size())
                held.resize(static_cast<size_t>(fd) + 1);
            held[static_cast<size_t>(fd)] = true;
        }
        closedir(dir);
    }
    size_t limit = 0;
    for (int free = 0; free < spare; limit++)
        free += limit >= held.size() || !held[limit] ? 1 : 0;
    return static_cast<rlim_t>(limit);
}

// 2,200 levels ("d\" each: past the 4,096 bytes of a path), a folder "z"
// with a file beside every twentieth "d": the search goes down the "d"s
// first, so the folders holding a "z" wait open, more of them than a few
// free descriptors allow. It keeps a share of what is free, closes the rest
// and opens each again when its "z" comes up: every file is found, nothing
// is named as not searched, with helpers listing ahead and without.
TEST(FindWalkPolicy, ATreeDeeperThanAnyPathIsSearchedWholeWithFewDescriptorsFree) {
    TempDir dir;
    const Westring root = qvtest::ToWestring(dir.Path());
    const int depth = 2200;
    const int every = 20;
    struct Cleanup {
        Westring root;
        ~Cleanup() { qvtest::RemoveDeepTree(root, "deep"); }
    } cleanup{root};
    ASSERT_EQ(-1, qvtest::MakeDeepTree(root, "deep", depth, [&](CFolderWalk& walk, int level) {
        if (level % every == 0 && (walk.Make(Westring("z"), nullptr) != 0 ||
                                   !qvtest::WriteAt(walk, "z.txt", std::to_string(level)) || walk.Leave() != 0))
            return false;
        return level + 1 < depth || qvtest::WriteAt(walk, "bottom.txt", "the bottom");
    }));
    for (int helpers : {0, 2}) {
        const int status = qvtest::RunInChild({LimitLeaving(16), 0}, [&] {
            const Found found = Search(root, "*.txt", helpers);
            int z = 0, bottom = 0;
            for (const auto& [path, mark] : found) {
                if (mark != -1)
                    return Mismatch(found);
                z += path.size() > 8 && path.compare(path.size() - 8, 8, "\\z\\z.txt") == 0 ? 1 : 0;
                bottom += path.size() > 11 && path.compare(path.size() - 11, 11, "\\bottom.txt") == 0 ? 1 : 0;
            }
            return z == depth / every && bottom == 1 ? 0 : Mismatch(found);
        });
        EXPECT_EQ(0, status) << "helpers " << helpers;
    }
}

// Folders the user may not search: one he may not even open, and one whose
// names he may read but whose entries he may not look at. Each is named as
// not entered, and what lies beside them is searched. As root, the search
// runs as nobody.
TEST(FindWalkPolicy, AFolderTheUserMayNotReadIsNamedAndTheRestSearched) {
    TempDir dir;
    const std::string top = qvtest::PosixPathOf(dir.Path());
    ASSERT_EQ(0, chmod(top.c_str(), 0755));
    for (const char* folder : {"/tree", "/tree/open", "/tree/shut", "/tree/names"})
        ASSERT_EQ(0, mkdir((top + folder).c_str(), 0755)) << folder;
    for (const char* file : {"tree\\open\\o.txt", "tree\\shut\\s.txt", "tree\\names\\n.txt"})
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(file)), "x")) << file;
    struct Modes {
        std::string top;
        ~Modes() {
            chmod((top + "/tree/shut").c_str(), 0755);
            chmod((top + "/tree/names").c_str(), 0755);
        }
    } modes{top};
    ASSERT_EQ(0, chmod((top + "/tree/shut").c_str(), 0));
    ASSERT_EQ(0, chmod((top + "/tree/names").c_str(), 0444));
    const Westring root = qvtest::ToWestring(dir.Join(W("tree")));
    const uid_t nobody = 65534;
    for (int helpers : {0, 2}) {
        const int status = qvtest::RunInChild({0, geteuid() == 0 ? nobody : 0}, [&] {
            const Found found = Search(root, "*.txt", helpers);
            const Found expected = {{"names", FoundNotEntered}, {"open\\o.txt", -1}, {"shut", FoundNotEntered}};
            return found == expected ? 0 : Mismatch(found);
        });
        EXPECT_EQ(0, status) << "helpers " << helpers;
    }
}

// A search goes into mount points as into any folder: a bind mount of a
// folder outside the tree is searched with it. A bind mount of the tree
// itself inside it would show the tree again: it is named, not entered, and
// each file is found once.
TEST(FindWalkPolicy, AMountPointIsSearchedButAMountOfAFolderAboveIsNamedNotEntered) {
    if (geteuid() != 0)
        GTEST_SKIP() << "bind mounts need root";
    TempDir dir;
    const std::string top = qvtest::PosixPathOf(dir.Path());
    for (const char* folder : {"/outside", "/outside/keep", "/tree", "/tree/sub", "/tree/sub/mnt", "/tree/sub/loop"})
        ASSERT_EQ(0, mkdir((top + folder).c_str(), 0755)) << folder;
    for (const char* file : {"outside\\keep\\k.txt", "tree\\t.txt", "tree\\sub\\s.txt"})
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(file)), "x")) << file;
    struct Mounts {
        std::vector<std::string> points;
        ~Mounts() {
            for (auto at = points.rbegin(); at != points.rend(); ++at)
                umount2(at->c_str(), MNT_DETACH);
        }
    } mounts;
    const std::pair<const char*, const char*> binds[] = {{"/outside/keep", "/tree/sub/mnt"},
                                                         {"/tree", "/tree/sub/loop"}};
    for (const auto& [from, to] : binds) {
        if (mount((top + from).c_str(), (top + to).c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "no permission to mount here";
        mounts.points.push_back(top + to);
    }
    const Westring root = qvtest::ToWestring(dir.Join(W("tree")));
    for (int helpers : {0, 2}) {
        Found found = Search(root, "*.txt", helpers);
        // The order within one folder is the system's.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (Found{{"sub\\loop", FoundLoop}, {"sub\\mnt\\k.txt", -1}, {"sub\\s.txt", -1}, {"t.txt", -1}}))
            << "helpers " << helpers;
    }
}

}  // namespace
