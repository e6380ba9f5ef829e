// What copy, move and delete hold to on the one walk, through the engine
// itself: a small limit on open descriptors is no limit on depth, links stay
// links however deep they lie (hard links within a moved tree, symbolic
// links, read and made relative to the open folders), owners go with a move
// at every level, a link that cannot be followed is named, and a mount point
// met by a move is copied but not emptied. Linux files throughout: forks for
// the limits, owners, bind mounts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "base/io/StdFile.h"
#include "base/os/FileTimes.h"
#include "base/os/FolderWalk.h"
#include "base/os/Links.h"
#include "base/strings/Utf16String.h"
#include "fileops/CopyEngine.h"
#include "fileops/FileErrors.h"
#include "fileops/FileOpAnswers.h"
#include "tests/base/os/ChildProcess.h"
#include "tests/base/os/DeepTreeSupport.h"
#include "tests/base/os/OsTestSupport.h"
#include "tests/platform/PosixPathOf.h"
#include "tests/support/TempDir.h"

namespace {

using qvtest::PathIn;
using qvtest::TempDir;
using qvtest::W;

// A POSIX path in drive form (C: is "/" in these tests).
qvtest::WString OnDrive(const std::string& posix) {
    std::string path = "C:" + posix;
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return W(path);
}

std::string Text(const Westring& text) {
    return qvtest::U8(qvtest::WString(Utf16String(text).Data()));
}

bool Exists(const TempDir& dir, const char* name) {
    CFolderWalk walk;
    TFolderItem item;
    return walk.OpenRoot(qvtest::ToWestring(dir.Path())) == 0 && walk.Examine(Westring(name), item) == 0;
}

// A second file system to move to: a fresh folder on /dev/shm, removed at
// the end; empty when /dev/shm is not another file system than `dir`'s.
class COtherFileSystem {
public:
    explicit COtherFileSystem(const TempDir& dir, const char* name) {
        const std::string top = qvtest::PosixPathOf(dir.Path());
        const std::string folder = "/dev/shm/" + std::string(name) + "-" + std::to_string(getpid());
        struct stat here;
        struct stat there;
        if (stat(top.c_str(), &here) == 0 && stat("/dev/shm", &there) == 0 && here.st_dev != there.st_dev &&
            mkdir(folder.c_str(), 0755) == 0) {
            path = folder;
        }
    }
    ~COtherFileSystem() {
        if (!path.empty()) {
            qvtest::RemoveDeepTree(qvtest::ToWestring(OnDrive(path)), "tree");
            qvtest::RemoveTree(OnDrive(path));
        }
    }
    std::string path;
};

// Copy and move of a tree deeper than any fixed number of open folders, each
// in a process allowed 32 or 64 descriptors in all: each goes through every
// level (the walk keeps what the limit leaves free, and finds the folders it
// closed again on the way up). The delete, which shows its progress, is
// tried through the program (DeleteAndMakeDirectory_e2e.cpp).
TEST(WalkPolicy, CopyAndMoveGoThroughADeepTreeUnderASmallDescriptorLimit) {
    const int Depth = 150;
    for (rlim_t limit : {rlim_t(32), rlim_t(64)}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        TempDir dir;
        Westring root = qvtest::ToWestring(dir.Path());
        ASSERT_EQ(-1, qvtest::MakeDeepTree(root, "deep", Depth, [](CFolderWalk& walk, int level) {
            return qvtest::WriteAt(walk, "f.txt", std::to_string(level));
        }));
        int status = qvtest::RunInChild({limit, 0}, [&] {
            StdFile none;
            CFolderWalk walk;
            if (CopyFileOrTree(PathIn(dir, "deep"), PathIn(dir, "copy"), false, false, nullptr, none,
                               CopyOptionSkipOnError) != 0) {
                return 1;
            }
            qvtest::TReached copied = qvtest::Reach(walk, root, "copy");
            if (copied.folders != Depth || copied.files != Depth) {
                return 2;
            }
            if (CopyFileOrTree(PathIn(dir, "copy"), PathIn(dir, "moved"), false, true, nullptr, none,
                               CopyOptionSkipOnError) != 0) {
                return 3;
            }
            qvtest::TReached moved = qvtest::Reach(walk, root, "moved");
            if (moved.folders != Depth || moved.files != Depth || Exists(dir, "copy")) {
                return 4;
            }
            return 0;
        });
        EXPECT_EQ(0, status) << "1-2 copy, 3-4 move";
        CFolderWalk walk;
        EXPECT_EQ(Depth, qvtest::Reach(walk, root, "deep").files) << "the source stays whole";
        qvtest::RemoveDeepTree(root, "deep");
        qvtest::RemoveDeepTree(root, "copy");
        qvtest::RemoveDeepTree(root, "moved");
    }
}

// F5 with "Dereference Symbolic Links" of a folder holding a link to a file,
// a link to a folder outside, a link to the folder itself, a dangling link
// and two links that lead to each other: the first two are copied as what
// they lead to, the link to the folder being copied stays a link (so the
// copy ends), each of the others is named on the skip list with why, and
// the copy says it is not whole.
TEST(WalkPolicy, ADereferencingCopyNamesEachLinkItCannotFollow) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("src")).c_str(), nullptr));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("src\\real.txt")), "real"));
    const std::string src = qvtest::PosixPathOf(dir.Join(W("src")));
    ASSERT_FALSE(src.empty());
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("data")).c_str(), nullptr));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("data\\inner.txt")), "inner"));
    const std::map<std::string, std::string> links = {{"good", "real.txt"},   {"folder", "../data"},
                                                      {"self", "."},          {"dangling", "missing.txt"},
                                                      {"loopA", "loopB"},     {"loopB", "loopA"}};
    for (const auto& link : links) {
        ASSERT_EQ(0, symlink(link.second.c_str(), (src + "/" + link.first).c_str())) << link.first;
    }
    SkippedCopies().FreeAll();
    StdFile none;
    int result = CopyFileOrTree(PathIn(dir, "src"), PathIn(dir, "dst"), false, false, nullptr, none,
                                CopyOptionDereference);
    EXPECT_NE(CopyResultStop, result);
    std::map<std::string, std::string> skipped;
    for (int i = 0; i < SkippedCopies().Count(); i++) {
        std::string name = Text(SkippedCopies().At(i)->name);
        name = name.substr(name.find_last_of('\\') + 1);
        skipped[name] = Text(SkippedCopies().At(i)->reason);
    }
    const std::map<std::string, std::string> expected = {
        {"dangling", "link leads nowhere; not copied"},
        {"loopA", "links lead round in a circle; not copied"},
        {"loopB", "links lead round in a circle; not copied"}};
    EXPECT_EQ(expected, skipped);
    EXPECT_EQ("real", qvtest::ReadFileBytes(dir.Join(W("dst\\good"))));
    EXPECT_EQ("inner", qvtest::ReadFileBytes(dir.Join(W("dst\\folder\\inner.txt"))));
    struct stat self;
    ASSERT_EQ(0, lstat((qvtest::PosixPathOf(dir.Join(W("dst"))) + "/self").c_str(), &self));
    EXPECT_TRUE(S_ISLNK(self.st_mode));
    struct stat st;
    ASSERT_EQ(0, lstat((qvtest::PosixPathOf(dir.Join(W("dst"))) + "/good").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    for (const char* gone : {"dangling", "loopA", "loopB"}) {
        EXPECT_NE(0, lstat((qvtest::PosixPathOf(dir.Join(W("dst"))) + "/" + gone).c_str(), &st)) << gone;
    }
    SkippedCopies().FreeAll();
}

// The folder name of every level of the 600-deep tree: 10 characters, so the
// bottom lies about 6,600 bytes down, past any path the system takes.
const char* const LevelName = "abcdefghij";
const int LinkDepth = 600;

// A move of a tree 600 levels deep to another file system: the two names of
// a file in the bottom folder and a third one level above arrive as one file
// with three names, a symbolic link there arrives as the same link, and the
// bottom folder keeps its owner as the top does.
TEST(WalkPolicy, AMoveToAnotherFileSystemPastPathMaxKeepsLinksAndOwners) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "owners are given only by root (the tree is made by another user here)";
    }
    TempDir dir;
    const std::string top = qvtest::PosixPathOf(dir.Path());
    COtherFileSystem shm(dir, "qvdeeplinks");
    const std::string& other = shm.path;
    if (other.empty()) {
        GTEST_SKIP() << "no second file system at /dev/shm to move to";
    }
    ASSERT_EQ(0, chmod(top.c_str(), 0777));
    const uid_t owner = 4321;
    // The tree is made by its owner.
    int made = qvtest::RunInChild({0, owner}, [&] {
        CFolderWalk walk;
        if (walk.OpenRoot(qvtest::ToWestring(dir.Path())) != 0 || walk.Make(Westring("tree"), nullptr) != 0) {
            return 2;
        }
        for (int level = 1; level < LinkDepth; level++) {
            if (level == LinkDepth - 1 && !qvtest::WriteAt(walk, "up.txt", "same")) {
                return 3;
            }
            if (walk.Make(Westring(LevelName), nullptr) != 0) {
                return 4;
            }
        }
        HANDLE above = OpenFolderAtW(walk.Handle(), Utf16String(Westring("..")).Data());
        bool linked = above != INVALID_HANDLE_VALUE &&
                      CreateHardLinkBetweenW(walk.Handle(), Utf16String(Westring("a.txt")).Data(), above,
                                             Utf16String(Westring("up.txt")).Data()) &&
                      CreateHardLinkBetweenW(walk.Handle(), Utf16String(Westring("b.txt")).Data(), walk.Handle(),
                                             Utf16String(Westring("a.txt")).Data()) &&
                      CreateLinkAtW(walk.Handle(), Utf16String(Westring("sl")).Data(),
                                    Utf16String(Westring("a.txt")).Data(), FALSE);
        if (above != INVALID_HANDLE_VALUE) {
            CloseHandle(above);
        }
        return linked ? 0 : 5;
    });
    ASSERT_EQ(0, made);

    SkippedCopies().FreeAll();
    StdFile none;
    const Westring destination = qvtest::ToWestring(OnDrive(other + "/tree"));
    EXPECT_EQ(0, CopyFileOrTree(PathIn(dir, "tree"), destination, false, true, nullptr, none, 0));
    EXPECT_EQ(0, SkippedCopies().Count());
    EXPECT_FALSE(Exists(dir, "tree")) << "the moved tree went";

    struct stat moved;
    ASSERT_EQ(0, stat((other + "/tree").c_str(), &moved));
    EXPECT_EQ(owner, moved.st_uid);
    CFolderWalk walk;
    ASSERT_EQ(0u, walk.OpenRoot(qvtest::ToWestring(OnDrive(other))));
    ASSERT_EQ(0u, walk.Enter(Westring("tree")));
    TFolderItem up;
    for (int level = 1; level < LinkDepth; level++) {
        if (level == LinkDepth - 1) {
            ASSERT_EQ(0u, walk.Examine(Westring("up.txt"), up));
        }
        ASSERT_EQ(0u, walk.Enter(Westring(LevelName))) << level;
    }
    EXPECT_EQ(LinkDepth, walk.Depth());
    TFolderItem a;
    TFolderItem b;
    TFolderItem sl;
    ASSERT_EQ(0u, walk.Examine(Westring("a.txt"), a));
    ASSERT_EQ(0u, walk.Examine(Westring("b.txt"), b));
    ASSERT_EQ(0u, walk.Examine(Westring("sl"), sl));
    EXPECT_EQ(a.identity, b.identity) << "two names of one file arrived as two files";
    EXPECT_EQ(a.identity, up.identity) << "a name one level up arrived as another file";
    EXPECT_EQ(3u, a.links);
    EXPECT_TRUE(sl.IsLink());
    EXPECT_TRUE(GetLinkTargetAt(walk.Handle(), Westring("sl")).EqualsExact(Westring("a.txt")));
    // The bottom folder's owner, read through its descriptor.
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
    unsigned char bottom[64];
    unsigned char topRecord[64];
    DWORD needed = 0;
    HANDLE topFolder = OpenFolderW(OnDrive(other + "/tree").c_str());
    ASSERT_NE(INVALID_HANDLE_VALUE, topFolder);
    ASSERT_TRUE(GetKernelObjectSecurity(walk.Handle(), wanted, bottom, sizeof bottom, &needed));
    ASSERT_TRUE(GetKernelObjectSecurity(topFolder, wanted, topRecord, sizeof topRecord, &needed));
    CloseHandle(topFolder);
    EXPECT_EQ(0, memcmp(bottom, topRecord, needed)) << "the bottom folder's owner is not the top's";
}

// A move to another file system of a tree with a folder bind-mounted into
// it: what is mounted is copied, as a copy would, but the move does not empty
// it (nor the folders above it), and names it.
TEST(WalkPolicy, AMoveCopiesAMountPointButLeavesItsSourceAndSaysSo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "bind mounts need root";
    }
    TempDir dir;
    const std::string top = qvtest::PosixPathOf(dir.Path());
    COtherFileSystem shm(dir, "qvmountmove");
    const std::string& other = shm.path;
    if (other.empty()) {
        GTEST_SKIP() << "no second file system at /dev/shm to move to";
    }
    for (const char* folder : {"/outside", "/outside/keep", "/tree", "/tree/sub", "/tree/sub/mnt"}) {
        ASSERT_EQ(0, mkdir((top + folder).c_str(), 0755)) << folder;
    }
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("outside\\keep\\k.txt")), "keep"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("tree\\sub\\s.txt")), "s"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("tree\\t.txt")), "t"));
    if (mount((top + "/outside/keep").c_str(), (top + "/tree/sub/mnt").c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "no permission to mount here";
    }
    SkippedCopies().FreeAll();
    StdFile none;
    const Westring destination = qvtest::ToWestring(OnDrive(other + "/tree"));
    int result = CopyFileOrTree(PathIn(dir, "tree"), destination, false, true, nullptr, none, 0);
    EXPECT_NE(CopyResultStop, result);
    ASSERT_EQ(1, SkippedCopies().Count());
    const std::string name = Text(SkippedCopies().At(0)->name);
    EXPECT_EQ("tree\\sub\\mnt", name.substr(name.size() < 12 ? 0 : name.size() - 12));
    EXPECT_EQ("mount point; copied, not removed", Text(SkippedCopies().At(0)->reason));
    EXPECT_EQ("keep", qvtest::ReadFileBytes(dir.Join(W("outside\\keep\\k.txt")))) << "the mounted folder was emptied";
    EXPECT_EQ("keep", qvtest::ReadFileBytes(dir.Join(W("tree\\sub\\mnt\\k.txt"))));
    EXPECT_EQ("keep", qvtest::ReadFileBytes(OnDrive(other + "/tree/sub/mnt/k.txt")));
    // What lies beside the mount point moved as usual.
    struct stat gone;
    EXPECT_NE(0, lstat((top + "/tree/t.txt").c_str(), &gone));
    EXPECT_EQ("s", qvtest::ReadFileBytes(OnDrive(other + "/tree/sub/s.txt")));
    umount2((top + "/tree/sub/mnt").c_str(), MNT_DETACH);
    SkippedCopies().FreeAll();
}

}  // namespace

// A tree copy that runs out of descriptors while it makes a folder: made but
// not opened, the folder must not stay behind private and half made (where a
// retry would take it for a folder to merge into). The copy runs once for
// every count of free descriptors from one up (each in a child, the rest
// held open): whatever the count, every folder in the copy has its source's
// mode, and with enough of them the copy is whole.
TEST(WalkPolicy, AFolderMadeWithoutADescriptorLeftIsNotLeftHalfMade) {
    TempDir dir;
    const std::string src = qvtest::PosixPathOf(dir.Join(W("src")));
    ASSERT_FALSE(src.empty());
    const char* const folders[] = {"", "/one", "/one/two", "/one/two/three"};
    for (const char* folder : folders) {
        ASSERT_EQ(0, mkdir((src + folder).c_str(), 0700));
        ASSERT_EQ(0, chmod((src + folder).c_str(), 0750));
    }
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("src\\one\\two\\three\\f.txt")), "deep"));
    const std::string copy = qvtest::PosixPathOf(dir.Join(W("copy")));
    const int MostFree = 24;
    for (int free = 1; free <= MostFree; free++) {
        SCOPED_TRACE("free descriptors " + std::to_string(free));
        int result = qvtest::RunInChild({}, [&] {
            struct rlimit limit = {256, 256};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                return 100;
            }
            std::vector<int> held;
            for (int fd; (fd = dup(0)) >= 0;) {
                held.push_back(fd);
            }
            for (int i = 0; i < free && !held.empty(); i++) {
                close(held.back());
                held.pop_back();
            }
            StdFile none;
            return CopyFileOrTree(PathIn(dir, "src"), PathIn(dir, "copy"), false, false, nullptr, none,
                                  CopyOptionSkipOnError) == 0
                       ? 0
                       : 1;
        });
        ASSERT_NE(100, result) << "the limit could not be set";
        ASSERT_NE(-1, result);
        int whole = 0;
        for (const char* folder : folders) {
            struct stat st;
            if (lstat((copy + folder).c_str(), &st) != 0) {
                continue;
            }
            whole++;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
            EXPECT_EQ(0750u, st.st_mode & 07777u) << "copy" << folder;
        }
        if (free == MostFree) {
            EXPECT_EQ(0, result);
            EXPECT_EQ(4, whole);
            EXPECT_EQ("deep", qvtest::ReadFileBytes(dir.Join(W("copy\\one\\two\\three\\f.txt"))));
        }
        qvtest::RemoveTree(dir.Join(W("copy")));
    }
}

// The copy step of a panel entry, taken in the panel's open folder p: p is
// then renamed and a link to a folder holding the same names (whose links
// lead to other data) put in its place. The step reads the entry from the
// folder it opened: a file, a link followed once there (to a file, to a
// folder), a file moved and a folder moved; nothing of the other folder's
// names or data arrives, and a moved entry leaves only the folder opened.
// The engine's own read loop (what writes into a device) reads there too,
// also a file copied while others write it.
TEST(WalkPolicy, AnEntryTakenInAnOpenFolderIsReadThereAfterTheFolderIsSwapped) {
    struct Case {
        const char* what;
        const char* name;
        bool move;
        const char* arrived;  // below the copy, with the bytes of p's side
        bool ownLoop = false;
        uint32_t options = 0;
    } cases[] = {
        {"a file copied", "f.txt", false, ""},
        {"a file copied by the own loop", "f.txt", false, "", true},
        {"a file others write, copied by the own loop", "f.txt", false, "", true, CopyOptionOpenForWriting},
        {"a link to a file, followed", "lf", false, ""},
        {"a link to a folder, followed", "ld", false, "\\h.txt"},
        {"a file moved", "f.txt", true, ""},
        {"a folder moved", "dir", true, "\\g.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string top = qvtest::PosixPathOf(dir.Path());
        for (const char* side : {"p", "twin"}) {
            const std::string folder = top + "/" + side;
            const std::string data = top + "/" + side + "-data";
            ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
            ASSERT_EQ(0, mkdir((folder + "/dir").c_str(), 0755));
            ASSERT_EQ(0, mkdir(data.c_str(), 0755));
            ASSERT_EQ(0, mkdir((data + "/folder").c_str(), 0755));
            ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(std::string(side) + "\\f.txt")), side));
            ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(std::string(side) + "\\dir\\g.txt")), side));
            ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(std::string(side) + "-data\\file.txt")), side));
            ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(std::string(side) + "-data\\folder\\h.txt")), side));
            ASSERT_EQ(0, symlink((data + "/file.txt").c_str(), (folder + "/lf").c_str()));
            ASSERT_EQ(0, symlink((data + "/folder").c_str(), (folder + "/ld").c_str()));
        }
        CFolderWalk panel;
        ASSERT_EQ(0u, panel.OpenRoot(PathIn(dir, "p")));
        TFolderItem taken;
        ASSERT_EQ(0u, panel.Examine(Westring(c.name), taken));
        ASSERT_EQ(0, rename((top + "/p").c_str(), (top + "/p-moved").c_str()));
        ASSERT_EQ(0, symlink((top + "/twin").c_str(), (top + "/p").c_str()));
        StdFile none;
        SkippedCopies().FreeAll();
        const uint32_t options = (c.move ? 0 : CopyOptionDereference) | c.options;
        const TCopyFileEx platform = CopyFileExEntry();
        if (c.ownLoop) {
            CopyFileExEntry() = nullptr;
        }
        int r = c.move ? MoveFolderEntry(panel, taken, PathIn(dir, "copy"), 1, 1, nullptr, none, options)
                       : CopyFolderEntry(panel, taken, PathIn(dir, "copy"), 1, 1, nullptr, none, options);
        CopyFileExEntry() = platform;
        EXPECT_EQ(0, r);
        EXPECT_EQ(0, SkippedCopies().Count());
        EXPECT_EQ("p", qvtest::ReadFileBytes(dir.Join(W(std::string("copy") + c.arrived))));
        struct stat st;
        EXPECT_EQ(0, lstat((top + "/copy").c_str(), &st));
        EXPECT_FALSE(S_ISLNK(st.st_mode)) << "a link was copied where its data was asked for";
        // The other side keeps every name and byte.
        EXPECT_EQ("twin", qvtest::ReadFileBytes(dir.Join(W("twin\\f.txt"))));
        EXPECT_EQ("twin", qvtest::ReadFileBytes(dir.Join(W("twin\\dir\\g.txt"))));
        EXPECT_EQ(0, lstat((top + "/twin/" + c.name).c_str(), &st));
        // A move takes its entry out of the folder it opened, and only there.
        EXPECT_EQ(c.move, lstat((top + "/p-moved/" + c.name).c_str(), &st) != 0);
        unlink((top + "/p").c_str());
    }
}

// Two names of one file, each a tagged entry moved to another file system
// one after the other: the second arrives as another name of the file the
// first one became, and both sources go. When the first copy is no longer
// the file the move made (replaced under its name meanwhile), the second is
// copied, never linked to the stranger.
TEST(WalkPolicy, NamesOfOneFileMovedOneByOneStayNamesOfOneFile) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "first copy replaced" : "as moved");
        TempDir dir;
        COtherFileSystem other(dir, "qvnames");
        if (other.path.empty()) {
            GTEST_SKIP() << "no second file system at /dev/shm to move to";
        }
        const std::string top = qvtest::PosixPathOf(dir.Path());
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("a.txt")), "two names"));
        ASSERT_EQ(0, link((top + "/a.txt").c_str(), (top + "/b.txt").c_str()));
        CFolderWalk panel;
        ASSERT_EQ(0u, panel.OpenRoot(qvtest::ToWestring(dir.Path())));
        TFolderItem first;
        TFolderItem second;
        ASSERT_EQ(0u, panel.Examine(Westring("a.txt"), first));
        ASSERT_EQ(0u, panel.Examine(Westring("b.txt"), second));
        StdFile none;
        const Westring to = qvtest::ToWestring(OnDrive(other.path));
        EXPECT_EQ(0, MoveFolderEntry(panel, first, to + Westring("\\a.txt"), 1, 2, nullptr, none));
        if (replaced) {
            const std::string a = other.path + "/a.txt";
            ASSERT_EQ(0, rename(a.c_str(), (other.path + "/a.old").c_str()));
            // Of the copy's size and time: only its identity tells it apart.
            ASSERT_TRUE(qvtest::WriteFileBytes(OnDrive(a), "two nameZ"));
            struct stat copied;
            ASSERT_EQ(0, stat((other.path + "/a.old").c_str(), &copied));
            const struct timespec times[2] = {copied.st_atim, copied.st_mtim};
            ASSERT_EQ(0, utimensat(AT_FDCWD, a.c_str(), times, 0));
        }
        EXPECT_EQ(0, MoveFolderEntry(panel, second, to + Westring("\\b.txt"), 2, 2, nullptr, none));
        DeleteCopyingWindow();
        struct stat a;
        struct stat b;
        ASSERT_EQ(0, stat((other.path + "/a.txt").c_str(), &a));
        ASSERT_EQ(0, stat((other.path + "/b.txt").c_str(), &b));
        EXPECT_EQ(!replaced, a.st_ino == b.st_ino);
        EXPECT_EQ("two names", qvtest::ReadFileBytes(OnDrive(other.path + "/b.txt")));
        EXPECT_FALSE(Exists(dir, "a.txt"));
        EXPECT_FALSE(Exists(dir, "b.txt"));
        unlink((other.path + "/a.txt").c_str());
        unlink((other.path + "/a.old").c_str());
        unlink((other.path + "/b.txt").c_str());
    }
}

// A link to a file, taken in the panel's folder p with "Dereference" on and
// copied by the engine's own read loop, which follows it by its path: p is
// then renamed and a link to a folder whose "lf" leads to other data put in
// its place. Nothing of that data arrives; the link is listed as not copied.
TEST(WalkPolicy, ALinkFollowedByItsPathIsReadOnlyThroughTheFolderTaken) {
    TempDir dir;
    const std::string top = qvtest::PosixPathOf(dir.Path());
    for (const char* side : {"p", "twin"}) {
        ASSERT_EQ(0, mkdir((top + "/" + side).c_str(), 0755));
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(std::string(side) + "-data.txt")), side));
        ASSERT_EQ(0, symlink((top + "/" + side + "-data.txt").c_str(), (top + "/" + side + "/lf").c_str()));
    }
    CFolderWalk panel;
    ASSERT_EQ(0u, panel.OpenRoot(PathIn(dir, "p")));
    TFolderItem taken;
    ASSERT_EQ(0u, panel.Examine(Westring("lf"), taken));
    ASSERT_EQ(0, rename((top + "/p").c_str(), (top + "/p-moved").c_str()));
    ASSERT_EQ(0, symlink((top + "/twin").c_str(), (top + "/p").c_str()));
    StdFile none;
    SkippedCopies().FreeAll();
    const TCopyFileEx platform = CopyFileExEntry();
    CopyFileExEntry() = nullptr;
    int r = CopyFolderEntry(panel, taken, PathIn(dir, "copy"), 1, 1, nullptr, none, CopyOptionDereference);
    CopyFileExEntry() = platform;
    DeleteCopyingWindow();
    EXPECT_EQ(CopyResultDeclined, r);
    EXPECT_EQ(1, SkippedCopies().Count());
    EXPECT_FALSE(Exists(dir, "copy")) << qvtest::ReadFileBytes(dir.Join(W("copy")));
    SkippedCopies().FreeAll();
}

// A copy under "All Older" judges the destination it would write over: the
// entry in the folder the command opened and checked, its link not
// followed. That folder is swapped for a link to a canary whose file is
// newer than the source once the command opened it: the file is listed as
// not copied there, never counted done on the canary's time, and neither
// the canary nor the old destination changes.
TEST(WalkPolicy, AllOlderJudgesOnlyTheDestinationFolderTheCommandOpened) {
    TempDir dir;
    const std::string top = qvtest::PosixPathOf(dir.Path());
    const struct {
        const char* side;
        int64_t seconds;
    } files[] = {{"p", 1500000000}, {"dest", 1000000000}, {"canary", 2000000000}};
    for (const auto& f : files) {
        const std::string name = std::string(f.side) + "\\b.txt";
        ASSERT_EQ(0, mkdir((top + "/" + f.side).c_str(), 0755));
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(name)), f.side));
        ASSERT_EQ(0u, SetFileModifyTime(PathIn(dir, name.c_str()), TTimestamp(f.seconds, 0)));
    }
    CFolderWalk panel;
    ASSERT_EQ(0u, panel.OpenRoot(PathIn(dir, "p")));
    TFolderItem taken;
    ASSERT_EQ(0u, panel.Examine(Westring("b.txt"), taken));
    CFolderWalk opened;
    ASSERT_EQ(0u, opened.OpenRoot(PathIn(dir, "dest")));
    const TFileIdentity destination = opened.Identity();
    ASSERT_EQ(0, rename((top + "/dest").c_str(), (top + "/dest-moved").c_str()));
    ASSERT_EQ(0, symlink((top + "/canary").c_str(), (top + "/dest").c_str()));
    StdFile none;
    SkippedCopies().FreeAll();
    FileOpAnswers.overwrite = OverwriteAllOlder;
    int r = CopyFolderEntry(panel, taken, PathIn(dir, "dest\\b.txt"), 1, 1, nullptr, none, 0, &destination);
    DeleteCopyingWindow();
    EXPECT_EQ(CopyResultDeclined, r);
    EXPECT_EQ(1, SkippedCopies().Count());
    ResetFileOpAnswers();  // empties the list too
    EXPECT_EQ("canary", qvtest::ReadFileBytes(dir.Join(W("canary\\b.txt"))));
    EXPECT_EQ("dest", qvtest::ReadFileBytes(dir.Join(W("dest-moved\\b.txt"))));
    SkippedCopies().FreeAll();
}
