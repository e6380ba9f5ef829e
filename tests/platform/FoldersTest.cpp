// Folders opened for a walk: each step relative to a folder already open, no
// link crossed, and an entry removed only while it is the file identified.
#include "platform/win32.h"
#include "platform/FolderListing.h"
#include "platform/FolderNames.h"
#include "tests/platform/PosixAclValue.h"
#include "tests/platform/PosixPathOf.h"
#include "tests/platform/RunningUnderWine.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/posix/FolderListingHooks.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using qvtest::TempDir;
using qvtest::U8;
using qvtest::W;
using qvtest::WString;

struct Folder {
    HANDLE handle;
    explicit Folder(HANDLE h) : handle(h) {}
    ~Folder() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

std::vector<std::string> Names(HANDLE folder) {
    std::vector<FOLDER_ITEM> items;
    EXPECT_TRUE(ListFolderW(folder, &items)) << GetLastError();
    std::vector<std::string> names;
    for (const FOLDER_ITEM& item : items) {
        names.push_back(U8(item.name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The two listings of an open folder, for what holds for both.
struct TListing {
    const char* name;
    BOOL (*list)(HANDLE, std::vector<FOLDER_ITEM>*);
};
const TListing kListings[] = {{"full", ListFolderW}, {"for a removal", ListFolderForRemovalW}};

bool Exists(const WString& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A copy between two open files: a whole file into an empty one, a range
// from one place into another (the target's other bytes stay), and a range
// that runs past the source's end, which copies what there is and says so.
// Neither file's position moves.
TEST(Folders, DataIsCopiedBetweenOpenFilesByPlace) {
    TempDir dir;
    std::string bytes(3 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = char('a' + (i * 7 + i / 4096) % 26);
    }
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("from.bin")), bytes));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("part.bin")), std::string(100, '-')));
    Folder folder(OpenFolderW(dir.Path().c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, folder.handle) << GetLastError();
    Folder from(OpenFileAtW(folder.handle, W("from.bin").c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, from.handle) << GetLastError();
    {
        Folder whole(CreateFileAtW(folder.handle, W("whole.bin").c_str(), CREATE_NEW));
        ASSERT_NE(INVALID_HANDLE_VALUE, whole.handle) << GetLastError();
        ULONGLONG copied = 0;
        ASSERT_TRUE(CopyFileDataW(from.handle, 0, whole.handle, 0, FILE_DATA_TO_END, &copied)) << GetLastError();
        EXPECT_EQ(bytes.size(), copied);
    }
    EXPECT_TRUE(qvtest::ReadFileBytes(dir.Join(W("whole.bin"))) == bytes);
    {
        Folder part(CreateFileAtW(folder.handle, W("part.bin").c_str(), OPEN_EXISTING));
        ASSERT_NE(INVALID_HANDLE_VALUE, part.handle) << GetLastError();
        ULONGLONG copied = 0;
        ASSERT_TRUE(CopyFileDataW(from.handle, 5, part.handle, 10, 20, &copied)) << GetLastError();
        EXPECT_EQ(20u, copied);
        ASSERT_TRUE(CopyFileDataW(from.handle, bytes.size() - 4, part.handle, 96, 50, &copied)) << GetLastError();
        EXPECT_EQ(4u, copied);
        LARGE_INTEGER at = {};
        LARGE_INTEGER now = {};
        ASSERT_TRUE(SetFilePointerEx(part.handle, at, &now, FILE_CURRENT));
        EXPECT_EQ(0, now.QuadPart);
    }
    EXPECT_EQ(std::string(10, '-') + bytes.substr(5, 20) + std::string(66, '-') + bytes.substr(bytes.size() - 4),
              qvtest::ReadFileBytes(dir.Join(W("part.bin"))));
    LARGE_INTEGER at = {};
    LARGE_INTEGER now = {};
    ASSERT_TRUE(SetFilePointerEx(from.handle, at, &now, FILE_CURRENT));
    EXPECT_EQ(0, now.QuadPart);
}

// A folder renamed while it is open is still the one the walk lists and
// removes from; an entry is removed only while it is the file identified.
TEST(Folders, StepsStayInTheFolderOpenedAndRemoveOnlyTheFileIdentified) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree")).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree\\sub")).c_str(), nullptr));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("tree\\a.txt")), "a"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("tree\\b.txt")), "b"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("tree\\ro.txt")), "r"));
    ASSERT_TRUE(SetFileAttributesW(dir.Join(W("tree\\ro.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
    Folder root(OpenFolderW(dir.Path().c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, root.handle) << GetLastError();
    Folder tree(OpenFolderAtW(root.handle, W("tree").c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, tree.handle) << GetLastError();
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "ro.txt", "sub"}), Names(tree.handle));

    FOLDER_ITEM self;
    ASSERT_TRUE(GetFolderItemW(tree.handle, nullptr, &self));
    FOLDER_ITEM listed;
    ASSERT_TRUE(GetFolderItemW(root.handle, W("tree").c_str(), &listed));
    EXPECT_EQ(listed.volume, self.volume);
    EXPECT_EQ(listed.index, self.index);
    EXPECT_NE(0u, listed.attributes & FILE_ATTRIBUTE_DIRECTORY);

    FOLDER_ITEM a;
    FOLDER_ITEM b;
    FOLDER_ITEM sub;
    FOLDER_ITEM ro;
    ASSERT_TRUE(GetFolderItemW(tree.handle, W("a.txt").c_str(), &a));
    ASSERT_TRUE(GetFolderItemW(tree.handle, W("b.txt").c_str(), &b));
    ASSERT_TRUE(GetFolderItemW(tree.handle, W("sub").c_str(), &sub));
    ASSERT_TRUE(GetFolderItemW(tree.handle, W("ro.txt").c_str(), &ro));
    EXPECT_EQ(1u, a.size);
    EXPECT_NE(a.index, b.index);
    EXPECT_NE(0u, ro.attributes & FILE_ATTRIBUTE_READONLY);

    // Each removal: the name, the identity given, read-only allowed, and
    // what follows. Another file's identity removes nothing.
    struct Case {
        const char* name;
        const FOLDER_ITEM* identity;
        BOOL evenReadOnly;
        DWORD error;  // 0: removed
    } cases[] = {
        {"a.txt", &b, TRUE, ERROR_FOLDER_ITEM_CHANGED},
        {"sub", &a, TRUE, ERROR_FOLDER_ITEM_CHANGED},
        {"ro.txt", &ro, FALSE, ERROR_ACCESS_DENIED},
        {"ro.txt", &ro, TRUE, 0},
        {"a.txt", &a, FALSE, 0},
        {"a.txt", &a, FALSE, ERROR_FILE_NOT_FOUND},
        {"sub", &sub, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BOOL ok = RemoveFolderItemW(tree.handle, W(c.name).c_str(), c.identity->volume, c.identity->index,
                                    c.evenReadOnly);
        EXPECT_EQ(c.error == 0, ok != FALSE);
        if (c.error != 0) {
            EXPECT_EQ(c.error, GetLastError());
        }
    }
    // The folder moves away while open: listing and removal still act in it,
    // and nothing of the new place's namesake is touched.
    if (!MoveFileW(dir.Join(W("tree")).c_str(), dir.Join(W("moved")).c_str())) {
        // Windows keeps an open folder of the walk from being renamed at all:
        // nothing can take its place while the walk stands in it.
        EXPECT_TRUE(GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_ACCESS_DENIED)
            << GetLastError();
        EXPECT_EQ((std::vector<std::string>{"b.txt"}), Names(tree.handle));
        return;
    }
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree")).c_str(), nullptr));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("tree\\b.txt")), "namesake"));
    EXPECT_EQ((std::vector<std::string>{"b.txt"}), Names(tree.handle));
    EXPECT_TRUE(RemoveFolderItemW(tree.handle, W("b.txt").c_str(), b.volume, b.index, FALSE)) << GetLastError();
    EXPECT_FALSE(Exists(dir.Join(W("moved\\b.txt"))));
    EXPECT_EQ("namesake", qvtest::ReadFileBytes(dir.Join(W("tree\\b.txt"))));
    // A folder that is not empty stays.
    FOLDER_ITEM fresh;
    ASSERT_TRUE(GetFolderItemW(root.handle, W("tree").c_str(), &fresh));
    EXPECT_FALSE(RemoveFolderItemW(root.handle, W("tree").c_str(), fresh.volume, fresh.index, FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DIR_NOT_EMPTY), GetLastError());
    EXPECT_TRUE(Exists(dir.Join(W("tree\\b.txt"))));
}

// A link met by a step is an entry of its own: it is never entered, and its
// removal takes the link, never what it leads to. The walk's start follows
// the path the user gave.
TEST(Folders, ALinkIsNeverEnteredAndIsRemovedAsItself) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine 8 makes no symbolic link";
    }
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("canary")).c_str(), nullptr));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("canary\\keep.txt")), "keep"));
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree")).c_str(), nullptr));
    ASSERT_TRUE(CreateSymbolicLinkW(dir.Join(W("tree\\link")).c_str(), dir.Join(W("canary")).c_str(),
                                    SYMBOLIC_LINK_FLAG_DIRECTORY))
        << GetLastError();
    ASSERT_TRUE(CreateSymbolicLinkW(dir.Join(W("via")).c_str(), dir.Join(W("canary")).c_str(),
                                    SYMBOLIC_LINK_FLAG_DIRECTORY));
    Folder tree(OpenFolderW(dir.Join(W("tree")).c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, tree.handle) << GetLastError();
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenFolderAtW(tree.handle, W("link").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_STOPPED_ON_SYMLINK), GetLastError());
    FOLDER_ITEM link;
    ASSERT_TRUE(GetFolderItemW(tree.handle, W("link").c_str(), &link));
    EXPECT_NE(0u, link.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(0u, link.attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(RemoveFolderItemW(tree.handle, W("link").c_str(), link.volume, link.index, FALSE)) << GetLastError();
    EXPECT_FALSE(Exists(dir.Join(W("tree\\link"))));
    EXPECT_EQ("keep", qvtest::ReadFileBytes(dir.Join(W("canary\\keep.txt"))));
    // The start of a walk is where the user stands, through a link or not.
    Folder via(OpenFolderW(dir.Join(W("via")).c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, via.handle) << GetLastError();
    EXPECT_EQ((std::vector<std::string>{"keep.txt"}), Names(via.handle));
    // A file is no folder to open.
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenFolderW(dir.Join(W("canary\\keep.txt")).c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DIRECTORY), GetLastError());
}

}  // namespace

namespace {

// The listing a tree delete reads tells each entry's kind and identity as
// the full listing does: a removal checked against it removes exactly the
// entries listed, a read-only file only when asked to, and nothing that
// took a listed name since.
TEST(Folders, TheListingForARemovalIdentifiesEachEntryAsTheFullListingDoes) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree")).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree\\sub")).c_str(), nullptr));
    for (const char* name : {"tree\\a.txt", "tree\\.hidden", "tree\\ro.txt", "tree\\swapped.txt"}) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(name)), name)) << name;
    }
    ASSERT_TRUE(SetFileAttributesW(dir.Join(W("tree\\ro.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
    const bool links = !qvtest::RunningUnderWine();
    if (links) {
        ASSERT_TRUE(CreateSymbolicLinkW(dir.Join(W("tree\\link")).c_str(), W("sub").c_str(), 0x1)) << GetLastError();
    }
    Folder tree(OpenFolderW(dir.Join(W("tree")).c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, tree.handle) << GetLastError();
    std::vector<FOLDER_ITEM> full;
    std::vector<FOLDER_ITEM> lean;
    ASSERT_TRUE(ListFolderW(tree.handle, &full)) << GetLastError();
    ASSERT_TRUE(ListFolderForRemovalW(tree.handle, &lean)) << GetLastError();
    auto byName = [](const FOLDER_ITEM& a, const FOLDER_ITEM& b) { return a.name < b.name; };
    std::sort(full.begin(), full.end(), byName);
    std::sort(lean.begin(), lean.end(), byName);
    ASSERT_EQ(full.size(), lean.size());
    ASSERT_EQ(links ? 6u : 5u, lean.size());
    const DWORD kind = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    for (size_t i = 0; i < full.size(); i++) {
        SCOPED_TRACE(U8(full[i].name));
        EXPECT_EQ(U8(full[i].name), U8(lean[i].name));
        EXPECT_EQ(full[i].attributes & kind, lean[i].attributes & kind);
        EXPECT_EQ(full[i].volume, lean[i].volume);
        EXPECT_EQ(full[i].index, lean[i].index);
    }
    // Another file takes a listed name (the listed one kept elsewhere, so
    // that its inode number cannot come back): the removal leaves it.
    ASSERT_TRUE(MoveFileW(dir.Join(W("tree\\swapped.txt")).c_str(), dir.Join(W("swapped.old")).c_str()));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("tree\\swapped.new")), "new"));
    ASSERT_TRUE(MoveFileW(dir.Join(W("tree\\swapped.new")).c_str(), dir.Join(W("tree\\swapped.txt")).c_str()));
    for (const FOLDER_ITEM& item : lean) {
        const std::string name = U8(item.name);
        SCOPED_TRACE(name);
        BOOL removed = RemoveFolderItemW(tree.handle, item.name.c_str(), item.volume, item.index, FALSE);
        if (name == "swapped.txt") {
            EXPECT_FALSE(removed);
            EXPECT_EQ(static_cast<DWORD>(ERROR_FOLDER_ITEM_CHANGED), GetLastError());
        } else if (name == "ro.txt") {
            EXPECT_FALSE(removed);
            EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
            EXPECT_TRUE(RemoveFolderItemW(tree.handle, item.name.c_str(), item.volume, item.index, TRUE))
                << GetLastError();
        } else {
            EXPECT_TRUE(removed) << GetLastError();
        }
    }
    EXPECT_EQ((std::vector<std::string>{"swapped.txt"}), Names(tree.handle));
    EXPECT_TRUE(Exists(dir.Join(W("tree"))));
}

// A listing is made at its size: a folder of a few thousand entries, read
// by either listing, comes back in a block that holds just its entries.
// Grown by doubling, the block left freed pieces as large as itself behind
// and ended up to twice the size, which a copy or a size scan of a wide
// folder paid for in peak memory.
TEST(Folders, AListingOfAWideFolderIsMadeAtItsSize) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows listing grows as the system hands its records over";
#endif
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("wide")).c_str(), nullptr));
    const size_t files = 2500;
    const size_t folders = 7;
    for (size_t i = 0; i < files; i++) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("wide\\f" + std::to_string(i))), "x")) << i;
    }
    for (size_t i = 0; i < folders; i++) {
        ASSERT_TRUE(CreateDirectoryW(dir.Join(W("wide\\d" + std::to_string(i))).c_str(), nullptr)) << i;
    }
    Folder wide(OpenFolderW(dir.Join(W("wide")).c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, wide.handle) << GetLastError();
    for (const TListing& listing : kListings) {
        SCOPED_TRACE(listing.name);
        std::vector<FOLDER_ITEM> items;
        ASSERT_TRUE(listing.list(wide.handle, &items)) << GetLastError();
        EXPECT_EQ(files + folders, items.size());
        EXPECT_EQ(items.size(), items.capacity());
    }
}

}  // namespace

namespace {

// A folder read by names first gives every name each time it is read through
// the same handle, and an entry examined afterwards carries what a directory
// search of the folder reports: its kept attribute bits (hidden, system), its
// size and its time.
TEST(Folders, ANamesFirstListingReadsWholeEachTimeAndExaminesAsASearchDoes) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree")).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree\\sub")).c_str(), nullptr));
    const struct {
        const char* name;
        DWORD attributes;  // 0: left as made
    } made[] = {
        {"tree\\plain.txt", 0},
        {"tree\\hidden.txt", FILE_ATTRIBUTE_HIDDEN},
        {"tree\\system.log", FILE_ATTRIBUTE_SYSTEM},
        {"tree\\ro.txt", FILE_ATTRIBUTE_READONLY},
    };
    for (const auto& file : made) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(file.name)), file.name)) << file.name;
        if (file.attributes != 0) {
            ASSERT_TRUE(SetFileAttributesW(dir.Join(W(file.name)).c_str(), file.attributes)) << file.name;
        }
    }
    ASSERT_TRUE(SetFileAttributesW(dir.Join(W("tree\\sub")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    const DWORD kept = GetFileAttributesW(dir.Join(W("tree\\hidden.txt")).c_str());
    if (kept == INVALID_FILE_ATTRIBUTES || (kept & FILE_ATTRIBUTE_HIDDEN) == 0) {
        GTEST_SKIP() << "the file system here keeps no attribute bits";
    }
    Folder tree(OpenFolderW(dir.Join(W("tree")).c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, tree.handle) << GetLastError();
    const std::vector<std::string> all = {"hidden.txt", "plain.txt", "ro.txt", "sub", "system.log"};
    for (int reading = 1; reading <= 3; reading++) {
        SCOPED_TRACE(reading);
        FOLDER_NAMES names;
        ASSERT_TRUE(ReadFolderNamesW(tree.handle, &names)) << GetLastError();
        std::vector<std::string> listed;
        for (size_t i = 0; i < names.starts.size(); i++) {
            listed.push_back(U8(WString(names.units.data() + names.starts[i])));
        }
        std::sort(listed.begin(), listed.end());
        ASSERT_EQ(all, listed);
        // Examined in a different order each reading: the first entry asked
        // for is not always the same.
        for (size_t n = 0; n < names.starts.size(); n++) {
            const DWORD i = static_cast<DWORD>((n + static_cast<size_t>(reading)) % names.starts.size());
            const WString name(names.units.data() + names.starts[i]);
            SCOPED_TRACE(U8(name));
            WIN32_FIND_DATAW examined;
            ASSERT_TRUE(GetFolderNameDataW(tree.handle, &names, i, &examined)) << GetLastError();
            WIN32_FIND_DATAW searched;
            HANDLE search = FindFirstFileW(dir.Join(W("tree\\") + name).c_str(), &searched);
            ASSERT_NE(INVALID_HANDLE_VALUE, search) << GetLastError();
            FindClose(search);
            EXPECT_EQ(U8(WString(searched.cFileName)), U8(WString(examined.cFileName)));
            EXPECT_EQ(searched.dwFileAttributes, examined.dwFileAttributes);
            EXPECT_EQ(searched.nFileSizeLow, examined.nFileSizeLow);
            EXPECT_EQ(searched.ftLastWriteTime.dwLowDateTime, examined.ftLastWriteTime.dwLowDateTime);
            EXPECT_EQ(searched.ftLastWriteTime.dwHighDateTime, examined.ftLastWriteTime.dwHighDateTime);
        }
    }
}

// An entry moved between two open folders lands in the folder opened, even
// when that folder was renamed after it was opened; a taken name is refused
// unless replacing was asked for, and a folder is never replaced.
TEST(Folders, AMoveBetweenOpenFoldersLandsInTheFolderOpened) {
    TempDir dir;
    for (const char* folder : {"from", "to", "to\\kept"}) {
        ASSERT_TRUE(CreateDirectoryW(dir.Join(W(folder)).c_str(), nullptr)) << folder;
    }
    for (const char* file : {"from\\a.txt", "from\\b.txt", "to\\b.txt", "from\\kept"}) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(file)), file)) << file;
    }
    Folder from(OpenFolderW(dir.Join(W("from")).c_str()));
    Folder to(OpenFolderW(dir.Join(W("to")).c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, from.handle) << GetLastError();
    ASSERT_NE(INVALID_HANDLE_VALUE, to.handle) << GetLastError();
    const bool renamed = MoveFileW(dir.Join(W("to")).c_str(), dir.Join(W("moved")).c_str()) != FALSE;
    const WString landing = dir.Join(W(renamed ? "moved" : "to"));

    struct Case {
        const char* name;
        BOOL replace;
        DWORD error;        // 0: moved
        const char* there;  // what the destination's name holds afterwards
    } cases[] = {
        {"a.txt", FALSE, 0, "from\\a.txt"},
        {"b.txt", FALSE, ERROR_FILE_EXISTS, "to\\b.txt"},
        {"b.txt", TRUE, 0, "from\\b.txt"},
        {"kept", TRUE, ERROR_ACCESS_DENIED, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.replace ? " replacing" : ""));
        BOOL moved = MoveFolderItemW(from.handle, W(c.name).c_str(), to.handle, W(c.name).c_str(), c.replace);
        EXPECT_EQ(c.error == 0, moved != FALSE);
        if (c.error != 0) {
            EXPECT_EQ(c.error, GetLastError());
        }
        EXPECT_EQ(c.error != 0, Exists(dir.Join(W("from\\") + W(c.name))));
        if (c.there != nullptr) {
            EXPECT_EQ(c.there, qvtest::ReadFileBytes(landing + W("\\") + W(c.name)));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"kept"}), Names(from.handle));
}

#ifndef _WIN32

// A copy made by CopyFileAtW that belongs to someone else than its source does
// not keep the set-user-ID and set-group-ID bits; one that keeps the owner
// (a move), or a copy of one's own file, keeps them.
TEST(Folders, ACopyWhoseOwnerIsNotTheSourcesDropsItsSetIdBits) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file another owner, so no copy here belongs to another";
    }
    struct Case {
        const char* what;
        uid_t owner;
        DWORD flags;
        mode_t mode;   // of the copy
        uid_t copier;  // the copy's owner
    } cases[] = {
        {"another's file, copied", 65534, 0, 0755, 0},
        {"another's file, its owner kept", 65534, FOLDER_COPY_KEEP_OWNER, 06755, 65534},
        {"root's own file, copied", 0, 0, 06755, 0},
    };
    TempDir dir;
    Folder folder(OpenFolderW(dir.Path().c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, folder.handle) << GetLastError();
    const std::string posix = qvtest::PosixPathOf(dir.Path());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = "prog" + std::to_string(n);
        const std::string to = "copy" + std::to_string(n++);
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(from)), "#!/bin/sh\n"));
        ASSERT_EQ(0, chown((posix + "/" + from).c_str(), c.owner, c.owner));
        ASSERT_EQ(0, chmod((posix + "/" + from).c_str(), 06755));
        ASSERT_TRUE(CopyFileAtW(folder.handle, W(from).c_str(), folder.handle, W(to).c_str(), nullptr, nullptr,
                                nullptr, c.flags))
            << GetLastError();
        struct stat st;
        ASSERT_EQ(0, stat((posix + "/" + to).c_str(), &st));
        EXPECT_EQ(c.mode, st.st_mode & 07777);
        EXPECT_EQ(c.copier, st.st_uid);
    }
}

// The kernel's form of an access ACL: owner `owner` (rw), user 65534 rw,
// group r, mask rw, others nothing (a file of mode 0640 that one more user
// may write).
std::string AclValue(uint16_t owner = 6) {
    using namespace qvtest;
    return PosixAclValue({{AclUserObj, owner, AclNoId},
                          {AclUser, 6, 65534},
                          {AclGroupObj, 4, AclNoId},
                          {AclMask, 6, AclNoId},
                          {AclOther, 0, AclNoId}});
}

std::string ReadXattr(const std::string& path, const char* name) {
    char value[256];
    ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
}

// A file copied by CopyFileAtW and a folder made after a template take their
// source's ACLs (a folder its default ACL too), so that the group bits of
// the mode, which are the ACL's mask, grant the owning group no more than
// its own entry did.
TEST(Folders, ACopiedFileAndAFolderMadeAfterAnotherTakeTheirAcls) {
    TempDir dir;
    const std::string posix = qvtest::PosixPathOf(dir.Path());
    const std::string acl = AclValue();
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("shared.txt")), "shared"));
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("model")).c_str(), nullptr));
    ASSERT_EQ(0, chmod((posix + "/shared.txt").c_str(), 0640));
    ASSERT_EQ(0, chmod((posix + "/model").c_str(), 0750));
    for (const char* name : {"/shared.txt", "/model"}) {
        if (setxattr((posix + name).c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
            GTEST_SKIP() << "the file system here keeps no POSIX ACLs (" << strerror(errno) << ")";
        }
    }
    ASSERT_EQ(0, setxattr((posix + "/model").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0));
    Folder folder(OpenFolderW(dir.Path().c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, folder.handle) << GetLastError();
    ASSERT_TRUE(CopyFileAtW(folder.handle, W("shared.txt").c_str(), folder.handle, W("copy.txt").c_str(), nullptr,
                            nullptr, nullptr, 0))
        << GetLastError();
    Folder model(OpenFolderAtW(folder.handle, W("model").c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, model.handle) << GetLastError();
    Folder made(CreateFolderAtW(folder.handle, W("made").c_str(), model.handle));
    ASSERT_NE(INVALID_HANDLE_VALUE, made.handle) << GetLastError();
    // A folder keeps its owner's right to fill it until its copy ends.
    struct Case {
        const char* name;
        mode_t mode;
        std::string access;
        bool folder;
    } cases[] = {{"/copy.txt", 0660, acl, false}, {"/made", 0760, AclValue(7), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat st;
        ASSERT_EQ(0, stat((posix + c.name).c_str(), &st));
        EXPECT_EQ(c.mode, st.st_mode & 0777);
        EXPECT_EQ(c.access, ReadXattr(posix + c.name, "system.posix_acl_access"));
        if (c.folder) {
            EXPECT_EQ(acl, ReadXattr(posix + c.name, "system.posix_acl_default"));
        }
    }
}

// Owner, attributes and time of a folder go on the folder held open, never
// through its name: the folder renamed away and a link put in its place
// leave the link's target as it was.
TEST(Folders, AFoldersOwnerAndAttributesGoOnTheFolderHeldOpen) {
    TempDir dir;
    const std::string posix = qvtest::PosixPathOf(dir.Path());
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("model")).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("canary")).c_str(), nullptr));
    ASSERT_EQ(0, chmod((posix + "/canary").c_str(), 0700));
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(0, chown((posix + "/model").c_str(), 65534, 65534));
    }
    Folder top(OpenFolderW(dir.Path().c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, top.handle) << GetLastError();
    Folder model(OpenFolderAtW(top.handle, W("model").c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, model.handle) << GetLastError();
    Folder made(CreateFolderAtW(top.handle, W("made").c_str(), model.handle));
    ASSERT_NE(INVALID_HANDLE_VALUE, made.handle) << GetLastError();
    ASSERT_EQ(0, rename((posix + "/made").c_str(), (posix + "/away").c_str()));
    ASSERT_EQ(0, symlink("canary", (posix + "/made").c_str()));
    EXPECT_TRUE(TakeOwnerFromW(made.handle, model.handle)) << GetLastError();
    EXPECT_TRUE(SetFolderItemAttributesW(made.handle, nullptr, FILE_ATTRIBUTE_READONLY)) << GetLastError();
    struct stat canary;
    ASSERT_EQ(0, stat((posix + "/canary").c_str(), &canary));
    EXPECT_EQ(0700u, canary.st_mode & 07777);
    EXPECT_EQ(geteuid(), canary.st_uid);
    struct stat away;
    ASSERT_EQ(0, stat((posix + "/away").c_str(), &away));
    EXPECT_EQ(0u, away.st_mode & 0222);
    EXPECT_EQ(root ? 65534u : geteuid(), away.st_uid);
    chmod((posix + "/away").c_str(), 0755);
}

// A replacement keeps the old file's access control list exactly, as a copy
// carries it: the list itself where it had one (its mask not widened by the
// bits), none where it had none, not even the default of its folder that
// the new file took where it was made. A file made anew for one the caller
// had takes the bits named, not a new file's.
TEST(Folders, AReplacementKeepsTheOldFilesAclAndAFileMadeAnewTheBitsNamed) {
    TempDir dir;
    const std::string posix = qvtest::PosixPathOf(dir.Path());
    const std::string acl = AclValue();
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("listed")).c_str(), nullptr));
    if (setxattr((posix + "/listed").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "the file system here keeps no POSIX ACLs (" << strerror(errno) << ")";
    }
    struct Case {
        const char* name;
        const char* folder;
        bool old;           // a file is at the name, replaced as the file seen
        bool oldAcl;        // that file has the list
        DWORD permissions;  // named for a file made anew, 0 none
        mode_t mode;
        std::string access;
    } const cases[] = {
        {"a file with a list", "", true, true, 0, 0660, acl},
        {"a file without one, in a folder with a default list", "/listed", true, false, 0, 0640, ""},
        {"a free name, the bits named", "", false, false, 0600, 0600, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = posix + c.folder;
        Folder folder(OpenFolderW((c.folder[0] ? dir.Join(W("listed")) : dir.Path()).c_str()));
        ASSERT_NE(INVALID_HANDLE_VALUE, folder.handle) << GetLastError();
        ::unlink((in + "/data.txt").c_str());
        FOLDER_ITEM seen;
        if (c.old) {
            const int fd = ::open((in + "/data.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            ::close(fd);
            // No list of its own, whatever the folder's default gave it.
            ::removexattr((in + "/data.txt").c_str(), "system.posix_acl_access");
            ASSERT_EQ(0, chmod((in + "/data.txt").c_str(), 0640));
            if (c.oldAcl) {
                ASSERT_EQ(0,
                          setxattr((in + "/data.txt").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0));
            }
            ASSERT_TRUE(GetFolderItemW(folder.handle, W("data.txt").c_str(), &seen)) << GetLastError();
        }
        HANDLE made = CreateFileAtW(folder.handle, W("data.new").c_str(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
        ASSERT_NE(INVALID_HANDLE_VALUE, made) << GetLastError();
        CloseHandle(made);
        FOLDER_ITEM fresh;
        ASSERT_TRUE(GetFolderItemW(folder.handle, W("data.new").c_str(), &fresh)) << GetLastError();
        fresh.permissions = c.permissions;
        const DWORD how = c.permissions != 0 ? FOLDER_REPLACE_PERMISSIONS : 0;
        ASSERT_TRUE(ReplaceFolderItemW(folder.handle, W("data.txt").c_str(), c.old ? &seen : nullptr,
                                       W("data.new").c_str(), &fresh, how))
            << GetLastError();
        struct stat st;
        ASSERT_EQ(0, stat((in + "/data.txt").c_str(), &st));
        EXPECT_EQ(c.mode, st.st_mode & 07777);
        EXPECT_EQ(c.access, ReadXattr(in + "/data.txt", "system.posix_acl_access"));
    }
}

// An open folder is named where it stands now, whatever name it was opened
// by; a folder removed has no name.
TEST(Folders, AFolderHeldOpenIsNamedWhereItStandsNow) {
    TempDir dir;
    const std::string posix = qvtest::PosixPathOf(dir.Path());
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("first")).c_str(), nullptr));
    Folder folder(OpenFolderW(dir.Join(W("first")).c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, folder.handle) << GetLastError();
    ASSERT_EQ(0, rename((posix + "/first").c_str(), (posix + "/second").c_str()));
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("first")).c_str(), nullptr));
    std::basic_string<WCHAR> now;
    ASSERT_TRUE(GetFolderPathNowW(folder.handle, &now)) << GetLastError();
    EXPECT_EQ(U8(dir.Join(W("second"))), U8(now));
    ASSERT_EQ(0, rmdir((posix + "/second").c_str()));
    EXPECT_FALSE(GetFolderPathNowW(folder.handle, &now));
}

#else

const char* const kLinuxOwners = "owners, set-id bits, modes and POSIX ACLs of Linux files";

TEST(Folders, AReplacementKeepsTheOldFilesAclAndAFileMadeAnewTheBitsNamed) {
    GTEST_SKIP() << kLinuxOwners;
}

TEST(Folders, AFolderHeldOpenIsNamedWhereItStandsNow) {
    GTEST_SKIP() << "a folder held open on Windows cannot be renamed";
}

TEST(Folders, ACopyWhoseOwnerIsNotTheSourcesDropsItsSetIdBits) {
    GTEST_SKIP() << kLinuxOwners;
}

TEST(Folders, ACopiedFileAndAFolderMadeAfterAnotherTakeTheirAcls) {
    GTEST_SKIP() << kLinuxOwners;
}

TEST(Folders, AFoldersOwnerAndAttributesGoOnTheFolderHeldOpen) {
    GTEST_SKIP() << kLinuxOwners;
}

#endif

// A replacement takes the name only while the name holds the file the caller
// identified (or, when it identified none, while the name is free); otherwise
// nothing is replaced and the new file stays for its maker to remove.
TEST(Folders, AReplacementTakesTheNameOnlyWhileItHoldsTheFileIdentified) {
    TempDir dir;
    Folder folder(OpenFolderW(dir.Path().c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, folder.handle) << GetLastError();
    struct Case {
        const char* name;
        bool old;       // a file is at the name when the replacement is made
        bool swapped;   // another file takes the name before the replacement
        bool identify;  // the caller names the old file it saw
        DWORD error;    // 0: replaced
    };
    const Case cases[] = {
        {"the file seen is replaced", true, false, true, 0},
        {"another file took its place", true, true, true, ERROR_FOLDER_ITEM_CHANGED},
        {"a free name is taken", false, false, false, 0},
        {"a name that was free is taken meanwhile", false, true, false, ERROR_FILE_EXISTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WString final = dir.Join(W("data.txt"));
        DeleteFileW(final.c_str());
        DeleteFileW(dir.Join(W("data.new")).c_str());
        FOLDER_ITEM seen;
        if (c.old) {
            ASSERT_TRUE(qvtest::WriteFileBytes(final, "old"));
            ASSERT_TRUE(GetFolderItemW(folder.handle, W("data.txt").c_str(), &seen)) << GetLastError();
        }
        HANDLE made = CreateFileAtW(folder.handle, W("data.new").c_str(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
        ASSERT_NE(INVALID_HANDLE_VALUE, made) << GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(made, "new", 3, &written, nullptr));
        CloseHandle(made);
        FOLDER_ITEM fresh;
        ASSERT_TRUE(GetFolderItemW(folder.handle, W("data.new").c_str(), &fresh)) << GetLastError();
        if (c.swapped) {
            // Made before the old one goes, so it cannot get the old one's
            // file index again.
            ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("data.other")), "theirs"));
            ASSERT_TRUE(MoveFileExW(dir.Join(W("data.other")).c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING))
                << GetLastError();
        }
        BOOL replaced = ReplaceFolderItemW(folder.handle, W("data.txt").c_str(), c.identify ? &seen : nullptr,
                                           W("data.new").c_str(), &fresh, FOLDER_REPLACE_WRITE_THROUGH);
        EXPECT_EQ(c.error == 0, replaced != FALSE);
        if (c.error != 0) {
            EXPECT_EQ(c.error, GetLastError());
            EXPECT_EQ("theirs", qvtest::ReadFileBytes(final));
            EXPECT_EQ("new", qvtest::ReadFileBytes(dir.Join(W("data.new"))));
        } else {
            EXPECT_EQ("new", qvtest::ReadFileBytes(final));
            EXPECT_FALSE(Exists(dir.Join(W("data.new"))));
        }
    }
}

}  // namespace

namespace {

#ifndef _WIN32
// The shared examines of a wide listing, watched: the listing's thread waits
// at its first run until the helper has taken one, so that both surely
// examine part of the folder; `namesRead` runs between the reading of the
// names and the first examine.
struct TSharedListing {
    std::mutex lock;
    std::condition_variable helped;
    size_t helperRuns = 0;
    size_t ownRuns = 0;
    bool helperLate = false;  // the helper never came: the listing went on alone
    bool awaitHelper = true;  // false: the listing's thread goes on at once
    std::function<void()> namesRead;
    std::function<void()> whileHelped;  // once, on the listing's thread, while the helper works

    w32::TListingHooks Hooks(size_t shareFrom) {
        w32::TListingHooks hooks;
        hooks.shareFrom = shareFrom;
        hooks.context = this;
        hooks.namesRead = [](void* context) {
            auto* self = static_cast<TSharedListing*>(context);
            if (self->namesRead) {
                self->namesRead();
            }
        };
        hooks.runTaken = [](void* context, bool helper) {
            auto* self = static_cast<TSharedListing*>(context);
            std::unique_lock<std::mutex> hold(self->lock);
            if (helper) {
                self->helped.notify_all();
                if (self->helperRuns++ == 0 && self->awaitHelper) {
                    // Nor does the helper go on from its first run before the
                    // listing's thread took one: woken at once on a busy
                    // machine, it could otherwise take every run alone.
                    self->helped.wait_for(hold, std::chrono::minutes(1), [&] { return self->ownRuns > 0; });
                }
                return;
            }
            self->helped.notify_all();
            if (self->ownRuns++ == 0 && self->awaitHelper) {
                // A limit only so that a helper that never comes fails the
                // test rather than hanging it.
                self->helperLate =
                    !self->helped.wait_for(hold, std::chrono::minutes(1), [&] { return self->helperRuns > 0; });
                if (self->whileHelped) {
                    auto run = std::move(self->whileHelped);
                    hold.unlock();
                    run();
                }
            }
        };
        return hooks;
    }
};

// Installs listing hooks for a scope.
struct ListingHooksScope {
    explicit ListingHooksScope(const w32::TListingHooks* hooks) : replaced(w32::SetListingHooks(hooks)) {}
    ~ListingHooksScope() { w32::SetListingHooks(replaced); }
    const w32::TListingHooks* replaced;
};

std::vector<FOLDER_ITEM> ListWith(HANDLE folder, BOOL (*list)(HANDLE, std::vector<FOLDER_ITEM>*),
                                  const w32::TListingHooks* hooks) {
    ListingHooksScope scope(hooks);
    std::vector<FOLDER_ITEM> items;
    EXPECT_TRUE(list(folder, &items)) << GetLastError();
    return items;
}

void ExpectSameItem(const FOLDER_ITEM& expected, const FOLDER_ITEM& got) {
    SCOPED_TRACE(U8(expected.name));
    EXPECT_EQ(U8(expected.name), U8(got.name));
    EXPECT_EQ(expected.attributes, got.attributes);
    EXPECT_EQ(expected.size, got.size);
    EXPECT_EQ(expected.lastWrite.dwLowDateTime, got.lastWrite.dwLowDateTime);
    EXPECT_EQ(expected.lastWrite.dwHighDateTime, got.lastWrite.dwHighDateTime);
    EXPECT_EQ(expected.volume, got.volume);
    EXPECT_EQ(expected.index, got.index);
    EXPECT_EQ(expected.special, got.special);
    EXPECT_EQ(expected.links, got.links);
    EXPECT_EQ(expected.mountPoint, got.mountPoint);
}

// A folder of a few thousand entries of every kind: files of several sizes,
// hidden and read-only ones, folders, links to a file, to a folder and to
// nothing, a hard link and a FIFO; and two entries that the test changes
// between the reading of the names and their examining.
void MakeWideFolder(TempDir& dir, const WString& folder) {
    ASSERT_TRUE(CreateDirectoryW(dir.Join(folder).c_str(), nullptr));
    const std::string posix = qvtest::PosixPathOf(dir.Join(folder));
    for (size_t i = 0; i < 2400; i++) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(folder + W("\\f" + std::to_string(i))), std::string(i % 37, 'x')));
    }
    for (size_t i = 0; i < 300; i++) {
        ASSERT_TRUE(CreateDirectoryW(dir.Join(folder + W("\\d" + std::to_string(i))).c_str(), nullptr));
    }
    for (size_t i = 0; i < 100; i++) {
        const char* targets[] = {"f1", "d1", "nowhere"};
        ASSERT_EQ(0, ::symlink(targets[i % 3], (posix + "/l" + std::to_string(i)).c_str()));
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(folder + W("\\.h" + std::to_string(i))), "hidden"));
        ASSERT_EQ(0, ::chmod((posix + "/f" + std::to_string(i)).c_str(), 0444));
    }
    ASSERT_EQ(0, ::link((posix + "/f2").c_str(), (posix + "/hard").c_str()));
    ASSERT_EQ(0, ::mkfifo((posix + "/fifo").c_str(), 0600));
    // Folders, which either listing examines.
    ASSERT_EQ(0, ::mkdir((posix + "/gone").c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((posix + "/swapped").c_str(), 0755));
}

// What `namesRead` does: one entry removed, another replaced by a FIFO.
void ChangeWideFolder(const std::string& posix) {
    ASSERT_EQ(0, ::rmdir((posix + "/gone").c_str()));
    ASSERT_EQ(0, ::rmdir((posix + "/swapped").c_str()));
    ASSERT_EQ(0, ::mkfifo((posix + "/swapped").c_str(), 0600));
}
#endif

// A wide folder examined on two threads lists exactly as one thread lists
// it, in the same order, by either listing: the entries examined by the
// helper land in their own places, an entry gone between the reading of
// the names and its examine is left out, and one replaced meanwhile is
// listed as what it became.
TEST(Folders, AWideFolderExaminedOnTwoThreadsListsAsOneThreadDoes) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows listing examines nothing of its own: the system's records come whole";
#else
    for (const TListing& listing : kListings) {
        SCOPED_TRACE(listing.name);
        TempDir dir;
        MakeWideFolder(dir, W("wide"));
        if (HasFatalFailure()) {
            return;
        }
        Folder wide(OpenFolderW(dir.Join(W("wide")).c_str()));
        ASSERT_NE(INVALID_HANDLE_VALUE, wide.handle) << GetLastError();
        TSharedListing alone;
        alone.awaitHelper = false;
        const w32::TListingHooks aloneHooks = alone.Hooks(SIZE_MAX);
        const std::vector<FOLDER_ITEM> before = ListWith(wide.handle, listing.list, &aloneHooks);
        EXPECT_EQ(0u, alone.helperRuns);

        TSharedListing shared;
        shared.namesRead = [&] { ChangeWideFolder(qvtest::PosixPathOf(dir.Join(W("wide")))); };
        const w32::TListingHooks sharedHooks = shared.Hooks(0);
        const std::vector<FOLDER_ITEM> got = ListWith(wide.handle, listing.list, &sharedHooks);
        EXPECT_FALSE(shared.helperLate);
        EXPECT_GT(shared.helperRuns, 0u);
        EXPECT_GT(shared.ownRuns, 0u);

        // The order is the order the names were read in, the removed entry
        // left out; everything else of each entry is what one thread finds
        // in the folder as it is now.
        const std::vector<FOLDER_ITEM> after = ListWith(wide.handle, listing.list, &aloneHooks);
        std::vector<std::string> expectedOrder;
        for (const FOLDER_ITEM& item : before) {
            if (U8(item.name) != "gone") {
                expectedOrder.push_back(U8(item.name));
            }
        }
        std::vector<std::string> order;
        for (const FOLDER_ITEM& item : got) {
            order.push_back(U8(item.name));
        }
        ASSERT_EQ(expectedOrder, order);
        std::map<std::string, const FOLDER_ITEM*> now;
        for (const FOLDER_ITEM& item : after) {
            now[U8(item.name)] = &item;
        }
        ASSERT_EQ(now.size(), got.size());
        for (const FOLDER_ITEM& item : got) {
            ASSERT_EQ(1u, now.count(U8(item.name))) << U8(item.name);
            ExpectSameItem(*now[U8(item.name)], item);
        }
        auto swapped =
            std::find_if(got.begin(), got.end(), [](const FOLDER_ITEM& item) { return U8(item.name) == "swapped"; });
        ASSERT_NE(got.end(), swapped);
        EXPECT_EQ(0u, swapped->attributes & FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_EQ(TRUE, swapped->special);
    }
#endif
}

// A listing made while another has the helper examines alone, and both come
// out whole: the panel's reader and a copy may list at the same time.
TEST(Folders, AListingWhileTheHelperIsTakenExaminesAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows listing examines nothing of its own: the system's records come whole";
#else
    TempDir dir;
    MakeWideFolder(dir, W("first"));
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(CreateDirectoryW(dir.Join(W("second")).c_str(), nullptr));
    const std::vector<std::string> secondNames = {"a", "b", "c"};
    for (const std::string& name : secondNames) {
        ASSERT_TRUE(CreateDirectoryW(dir.Join(W("second\\" + name)).c_str(), nullptr));
    }
    Folder first(OpenFolderW(dir.Join(W("first")).c_str()));
    Folder second(OpenFolderW(dir.Join(W("second")).c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, first.handle) << GetLastError();
    ASSERT_NE(INVALID_HANDLE_VALUE, second.handle) << GetLastError();
    const std::vector<std::string> firstNames = Names(first.handle);

    TSharedListing inner;  // the second listing: it wants the helper too
    inner.awaitHelper = false;
    const w32::TListingHooks innerHooks = inner.Hooks(0);
    TSharedListing outer;
    std::vector<FOLDER_ITEM> secondItems;
    outer.whileHelped = [&] {
        ListingHooksScope scope(&innerHooks);
        EXPECT_TRUE(ListFolderW(second.handle, &secondItems)) << GetLastError();
    };
    const w32::TListingHooks outerHooks = outer.Hooks(0);
    std::vector<FOLDER_ITEM> firstItems = ListWith(first.handle, ListFolderW, &outerHooks);
    EXPECT_FALSE(outer.helperLate);
    EXPECT_GT(outer.helperRuns, 0u);
    EXPECT_EQ(0u, inner.helperRuns);
    EXPECT_EQ(1u, inner.ownRuns);

    std::vector<std::string> names;
    for (const FOLDER_ITEM& item : firstItems) {
        names.push_back(U8(item.name));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(firstNames, names);
    names.clear();
    for (const FOLDER_ITEM& item : secondItems) {
        EXPECT_NE(0u, item.attributes & FILE_ATTRIBUTE_DIRECTORY) << U8(item.name);
        names.push_back(U8(item.name));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(secondNames, names);
#endif
}

// An entry of a names-first listing examined together with its item tells
// what the two looks a walk made before tell one after the other: the
// search's data, and GetFolderItemW's kind, size, time, identity, names
// and mount point, for every kind of entry. Where a bind mount can be made,
// its folder is a mount point in the folder holding it and a folder inside
// it is none, each handle answering by the mount it stands on (asked once
// per handle), in whichever order the two handles are asked.
TEST(Folders, AnEntryExaminedWithItsItemTellsWhatBothLooksTell) {
    TempDir dir;
    for (const char* folder : {"tree", "tree\\sub", "tree\\hsub", "tree\\mnt", "outside", "outside\\inner"}) {
        ASSERT_TRUE(CreateDirectoryW(dir.Join(W(folder)).c_str(), nullptr)) << folder;
    }
    for (const char* file : {"tree\\plain.txt", "tree\\.dot", "tree\\ro.txt", "tree\\hidden.txt", "outside\\o.txt"}) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(file)), file)) << file;
    }
    ASSERT_TRUE(SetFileAttributesW(dir.Join(W("tree\\ro.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(dir.Join(W("tree\\hidden.txt")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(dir.Join(W("tree\\hsub")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    bool mounted = false;
#ifndef _WIN32
    const std::string tree = qvtest::PosixPathOf(dir.Join(W("tree")));
    for (const auto& [target, name] : std::vector<std::pair<const char*, const char*>>{
             {"plain.txt", "lfile"}, {"sub", "ldir"}, {"nowhere", "ldangling"}}) {
        ASSERT_EQ(0, ::symlink(target, (tree + "/" + name).c_str())) << name;
    }
    ASSERT_EQ(0, ::link((tree + "/plain.txt").c_str(), (tree + "/hard").c_str()));
    ASSERT_EQ(0, ::mkfifo((tree + "/fifo").c_str(), 0600));
    struct Mount {
        std::string at;
        ~Mount() {
            if (!at.empty()) {
                ::umount2(at.c_str(), MNT_DETACH);
            }
        }
    } mount;
    if (::geteuid() == 0 &&
        ::mount(qvtest::PosixPathOf(dir.Join(W("outside"))).c_str(), (tree + "/mnt").c_str(), nullptr, MS_BIND,
                nullptr) == 0) {
        mount.at = tree + "/mnt";
        mounted = true;
    }
#endif
    Folder top(OpenFolderW(dir.Join(W("tree")).c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, top.handle) << GetLastError();
    Folder inMount(OpenFolderAtW(top.handle, W("mnt").c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, inMount.handle) << GetLastError();
    // Each case: the folder whose entries are examined, and what the folder
    // named `folder` in it is: a mount point, or not.
    struct Case {
        const char* what;
        HANDLE folder;
        const char* mountName;
        bool mountPoint;
    };
    std::vector<Case> cases = {{"the holder", top.handle, "mnt", mounted}};
    if (mounted) {
        cases = {{"the mount first", inMount.handle, "inner", false},
                 {"its holder", top.handle, "mnt", true},
                 {"the mount again", inMount.handle, "inner", false}};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FOLDER_NAMES names;
        ASSERT_TRUE(ReadFolderNamesW(c.folder, &names)) << GetLastError();
        ASSERT_GE(names.starts.size(), 2u);
        bool sawMount = false;
        for (DWORD i = 0; i < static_cast<DWORD>(names.starts.size()); i++) {
            const WString name(names.units.data() + names.starts[i]);
            SCOPED_TRACE(U8(name));
            WIN32_FIND_DATAW alone;
            ASSERT_TRUE(GetFolderNameDataW(c.folder, &names, i, &alone)) << GetLastError();
            FOLDER_ITEM looked;
            ASSERT_TRUE(GetFolderItemW(c.folder, name.c_str(), &looked)) << GetLastError();
            WIN32_FIND_DATAW data;
            FOLDER_ITEM item;
            BOOL known = TRUE;
            ASSERT_TRUE(GetFolderNameDataItemW(c.folder, &names, i, &data, &item, &known)) << GetLastError();
            EXPECT_EQ(U8(WString(alone.cFileName)), U8(WString(data.cFileName)));
            EXPECT_EQ(alone.dwFileAttributes, data.dwFileAttributes);
            EXPECT_EQ(alone.nFileSizeLow, data.nFileSizeLow);
            EXPECT_EQ(alone.nFileSizeHigh, data.nFileSizeHigh);
            EXPECT_EQ(alone.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
            EXPECT_EQ(alone.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
            EXPECT_EQ(alone.ftCreationTime.dwLowDateTime, data.ftCreationTime.dwLowDateTime);
            EXPECT_EQ(alone.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwHighDateTime);
            EXPECT_EQ(alone.dwReserved0, data.dwReserved0);
#ifdef _WIN32
            // The listing's records tell no file index: the caller looks.
            EXPECT_FALSE(known);
#else
            ASSERT_TRUE(known);
            ExpectSameItem(looked, item);
#endif
            if (U8(name) == c.mountName) {
                sawMount = true;
                EXPECT_EQ(c.mountPoint, looked.mountPoint != FALSE);
            }
        }
        EXPECT_TRUE(sawMount);
    }
    // Asked with no item, nothing is said of one; an item asked for with
    // nowhere to say whether it was filled is refused.
    FOLDER_NAMES names;
    ASSERT_TRUE(ReadFolderNamesW(top.handle, &names)) << GetLastError();
    WIN32_FIND_DATAW data;
    BOOL known = TRUE;
    ASSERT_TRUE(GetFolderNameDataItemW(top.handle, &names, 0, &data, nullptr, &known)) << GetLastError();
    EXPECT_FALSE(known);
    FOLDER_ITEM item;
    EXPECT_FALSE(GetFolderNameDataItemW(top.handle, &names, 0, &data, &item, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

}  // namespace
