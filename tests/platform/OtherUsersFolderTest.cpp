// Root at work in a folder another user may write. The other user removes a
// file root examined and makes their own at once, which the file system
// hands the inode number just freed: every act that was to act on the file
// examined finds another file there, whichever mark the identity carries.
// And a file root makes there grants nothing the folder's default list
// passes on before it has its final permissions.
#include "platform/win32.h"
#include "tests/platform/PosixAclValue.h"
#include "tests/platform/PosixPathOf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/posix/Paths.h"
#include "tests/platform/InodeTakeover.h"
#endif

namespace {

using qvtest::TempDir;
using qvtest::W;

#ifndef _WIN32

const uid_t kOther = qvtest::kOtherUser;

struct Folder {
    HANDLE handle;
    explicit Folder(HANDLE h) : handle(h) {}
    ~Folder() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

// Identities carry the change time instead of the birth time while it lives.
struct ChangeTimeMarks {
    explicit ChangeTimeMarks(bool on) { w32::IgnoreBirthTime = on; }
    ~ChangeTimeMarks() { w32::IgnoreBirthTime = false; }
};

std::string ReadAll(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[256];
    ssize_t n = 0;
    while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return text;
}

// A file of root's own made in the folder through the layer, its bytes
// written, and its item as the handle that made it tells it.
bool MakeOwnFile(HANDLE folder, const char* name, const std::string& text, FOLDER_ITEM& item) {
    HANDLE made = CreateFileAtW(folder, W(name).c_str(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
    if (made == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(made, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    GetHandleItemW(made, &item);
    CloseHandle(made);
    return ok;
}

// Remove, replace, replace as an entry and move over, each meant for root's
// 0600 file examined: after the other user's file took its inode number,
// each is refused as a change and their file stays as they made it. Root's
// own steps on files it holds or made (a save over a file, a second save
// over the first, the removal of its own temporary file after writing it, a
// tree removed from its leaves up) work under either mark, the change time
// moving with each step.
TEST(OtherUsersFolder, ANewFileThatTookTheInodeOfTheFileExaminedIsAnotherFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    enum Act { Remove, Replace, ReplaceAsEntry, MoveOver };
    const struct {
        const char* name;
        Act act;
    } acts[] = {
        {"remove", Remove}, {"replace", Replace}, {"replace as entry", ReplaceAsEntry}, {"move over", MoveOver}};
    int taken = 0;
    for (bool changeTime : {false, true}) {
        ChangeTimeMarks marks(changeTime);
        for (const auto& a : acts) {
            SCOPED_TRACE(std::string(a.name) + (changeTime ? ", change-time marks" : ", birth-time marks"));
            TempDir dir;
            const std::string posix = qvtest::PosixPathOf(dir.Path());
            ASSERT_EQ(0, chmod(posix.c_str(), 0777));
            Folder folder(OpenFolderW(dir.Path().c_str()));
            ASSERT_NE(INVALID_HANDLE_VALUE, folder.handle) << GetLastError();
            FOLDER_ITEM seen;
            ASSERT_TRUE(MakeOwnFile(folder.handle, "notes.txt", "root's text", seen)) << GetLastError();
            ASSERT_TRUE(GetFolderItemW(folder.handle, W("notes.txt").c_str(), &seen)) << GetLastError();
            taken += qvtest::TakeOverInode(posix + "/notes.txt", "their text") ? 1 : 0;
            BOOL done = FALSE;
            FOLDER_ITEM fresh;
            switch (a.act) {
            case Remove: done = RemoveFolderItemAsW(folder.handle, W("notes.txt").c_str(), &seen, TRUE); break;
            case Replace:
            case ReplaceAsEntry:
                ASSERT_TRUE(MakeOwnFile(folder.handle, "notes.new", "root's new text", fresh)) << GetLastError();
                done = ReplaceFolderItemW(folder.handle, W("notes.txt").c_str(), &seen, W("notes.new").c_str(), &fresh,
                                          a.act == ReplaceAsEntry ? FOLDER_REPLACE_AS_ENTRY : 0);
                break;
            case MoveOver:
                ASSERT_TRUE(MakeOwnFile(folder.handle, "moved.txt", "root's moved text", fresh)) << GetLastError();
                done = MoveFolderItemOverW(folder.handle, W("moved.txt").c_str(), folder.handle,
                                           W("notes.txt").c_str(), &seen);
                break;
            }
            EXPECT_FALSE(done);
            EXPECT_EQ(static_cast<DWORD>(ERROR_FOLDER_ITEM_CHANGED), GetLastError());
            struct stat st;
            ASSERT_EQ(0, stat((posix + "/notes.txt").c_str(), &st));
            EXPECT_EQ(kOther, st.st_uid);
            EXPECT_EQ("their text", ReadAll(posix + "/notes.txt"));

            // Root's own steps: a save over its own file, examined before
            // and untouched since; a second save over the first from the
            // identity the file written has now; its own temporary file
            // removed after it was written.
            FOLDER_ITEM mine;
            ASSERT_TRUE(MakeOwnFile(folder.handle, "mine.txt", "first", mine));
            ASSERT_EQ(0, chmod((posix + "/mine.txt").c_str(), 0640));
            ASSERT_TRUE(GetFolderItemW(folder.handle, W("mine.txt").c_str(), &mine)) << GetLastError();
            for (const char* text : {"second", "third"}) {
                FOLDER_ITEM next;
                ASSERT_TRUE(MakeOwnFile(folder.handle, "mine.new", text, next)) << GetLastError();
                ASSERT_TRUE(ReplaceFolderItemW(folder.handle, W("mine.txt").c_str(), &mine, W("mine.new").c_str(),
                                               &next, 0))
                    << text << ": " << GetLastError();
                ASSERT_TRUE(GetFolderItemW(folder.handle, W("mine.txt").c_str(), &mine)) << GetLastError();
            }
            EXPECT_EQ("third", ReadAll(posix + "/mine.txt"));
            FOLDER_ITEM temporary;
            ASSERT_TRUE(MakeOwnFile(folder.handle, "mine.tmp", "leftover", temporary));
            EXPECT_TRUE(RemoveFolderItemAsW(folder.handle, W("mine.tmp").c_str(), &temporary, TRUE)) << GetLastError();
            // A tree removed from its leaves up, each entry as listed: the
            // folder's own entries going moves its change time.
            ASSERT_TRUE(CreateDirectoryW(dir.Join(W("tree")).c_str(), nullptr));
            ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("tree\\leaf.txt")), "leaf"));
            FOLDER_ITEM tree;
            ASSERT_TRUE(GetFolderItemW(folder.handle, W("tree").c_str(), &tree)) << GetLastError();
            {
                Folder inside(OpenFolderAtW(folder.handle, W("tree").c_str()));
                ASSERT_NE(INVALID_HANDLE_VALUE, inside.handle) << GetLastError();
                std::vector<FOLDER_ITEM> leaves;
                ASSERT_TRUE(ListFolderW(inside.handle, &leaves)) << GetLastError();
                ASSERT_EQ(1u, leaves.size());
                EXPECT_TRUE(RemoveFolderItemAsW(inside.handle, leaves[0].name.c_str(), &leaves[0], FALSE))
                    << GetLastError();
            }
            EXPECT_TRUE(RemoveFolderItemAsW(folder.handle, W("tree").c_str(), &tree, FALSE)) << GetLastError();
        }
    }
    if (taken == 0) {
        GTEST_SKIP() << "the file system here never gave a new file the inode number just freed";
    }
}

// The list their folder passes on: they (uid 1000) may read and write.
std::string TheirDefaultList() {
    using namespace qvtest;
    return PosixAclValue({{AclUserObj, 7, AclNoId},
                          {AclUser, 6, kOther},
                          {AclGroupObj, 5, AclNoId},
                          {AclMask, 7, AclNoId},
                          {AclOther, 5, AclNoId}});
}

std::string ReadXattr(const std::string& path, const char* name) {
    char value[256];
    const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
}

// What the file about to take the name holds at the last moment before it
// does (the layer's hook between its look and its rename).
std::string g_temporaryPath;
std::string g_listBeforeRename;
mode_t g_modeBeforeRename = 0;
void AtTheRename(const std::string&) {
    g_listBeforeRename = ReadXattr(g_temporaryPath, "system.posix_acl_access");
    struct stat st;
    g_modeBeforeRename = ::stat(g_temporaryPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Their folder passes a list on that lets them read and write. A file root
// makes there holds no entry of it from the start (before the first byte);
// one made for root's own 0640 file (named bits), or replacing it, holds
// root's bits and nothing more when it takes the name; a new file of its own
// gets what the system gives a file made there.
TEST(OtherUsersFolder, AFileMadeThereGrantsNothingTheirDefaultListPassesOn) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    TempDir dir;
    const std::string posix = qvtest::PosixPathOf(dir.Path());
    const std::string list = TheirDefaultList();
    if (setxattr(posix.c_str(), "system.posix_acl_default", list.data(), list.size(), 0) != 0) {
        GTEST_SKIP() << "the file system here keeps no POSIX ACLs (" << strerror(errno) << ")";
    }
    ASSERT_EQ(0, chown(posix.c_str(), kOther, kOther));
    // What the system gives a file made there: the model for a new file.
    const int model = ::open((posix + "/model").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(model, 0);
    ::close(model);
    struct stat modelled;
    ASSERT_EQ(0, stat((posix + "/model").c_str(), &modelled));
    const std::string modelList = ReadXattr(posix + "/model", "system.posix_acl_access");
    ASSERT_NE("", modelList);

    Folder folder(OpenFolderW(dir.Path().c_str()));
    ASSERT_NE(INVALID_HANDLE_VALUE, folder.handle) << GetLastError();
    const struct {
        const char* name;
        bool old;           // root's 0640 file without a list stands at the name
        DWORD permissions;  // the bits named for a file made anew (0: a new file's)
        mode_t mode;        // what the file has when it takes the name
        bool modelledList;  // and the list the system gives a new file there (else none)
    } cases[] = {
        {"made anew for root's file", false, 0640, 0640, false},
        {"replacing root's file", true, 0, 0640, false},
        {"a new file of root's own", false, 0, modelled.st_mode & 07777, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink((posix + "/notes.txt").c_str());
        FOLDER_ITEM seen;
        if (c.old) {
            const int fd = ::open((posix + "/notes.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ::close(fd);
            ::removexattr((posix + "/notes.txt").c_str(), "system.posix_acl_access");
            ASSERT_EQ(0, chmod((posix + "/notes.txt").c_str(), 0640));
            ASSERT_TRUE(GetFolderItemW(folder.handle, W("notes.txt").c_str(), &seen)) << GetLastError();
        }
        HANDLE made = CreateFileAtW(folder.handle, W("notes.new").c_str(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
        ASSERT_NE(INVALID_HANDLE_VALUE, made) << GetLastError();
        g_temporaryPath = posix + "/notes.new";
        EXPECT_EQ("", ReadXattr(g_temporaryPath, "system.posix_acl_access")) << "before the first byte";
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(made, "root's text", 11, &written, nullptr));
        FOLDER_ITEM fresh;
        ASSERT_TRUE(GetHandleItemW(made, &fresh)) << GetLastError();
        CloseHandle(made);
        fresh.permissions = c.permissions;
        g_listBeforeRename = "unseen";
        w32::BetweenCheckAndAct = &AtTheRename;
        const BOOL replaced =
            ReplaceFolderItemW(folder.handle, W("notes.txt").c_str(), c.old ? &seen : nullptr, W("notes.new").c_str(),
                               &fresh, c.permissions != 0 ? FOLDER_REPLACE_PERMISSIONS : 0);
        w32::BetweenCheckAndAct = nullptr;
        ASSERT_TRUE(replaced) << GetLastError();
        const std::string wanted = c.modelledList ? modelList : std::string();
        EXPECT_EQ(wanted, g_listBeforeRename);
        EXPECT_EQ(c.mode, g_modeBeforeRename);
        EXPECT_EQ(wanted, ReadXattr(posix + "/notes.txt", "system.posix_acl_access"));
        struct stat st;
        ASSERT_EQ(0, stat((posix + "/notes.txt").c_str(), &st));
        EXPECT_EQ(c.mode, st.st_mode & 07777);
        EXPECT_EQ("root's text", ReadAll(posix + "/notes.txt"));
    }
}

#else

TEST(OtherUsersFolder, ANewFileThatTookTheInodeOfTheFileExaminedIsAnotherFile) {
    GTEST_SKIP() << "NTFS never gives a new file the index of one removed";
}

TEST(OtherUsersFolder, AFileMadeThereGrantsNothingTheirDefaultListPassesOn) {
    GTEST_SKIP() << "owners and POSIX ACLs of Linux files";
}

#endif

}  // namespace
