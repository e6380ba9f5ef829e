// Opening a file to take commands from: the links on the way judged by
// their owners, the folders holding the name and what each link at the end
// leads to judged by owner and by who may write them, every folder on the
// way from the root judged by owner and by who may rename its entries, the
// file judged on what was opened. Another user (uid 1001) owns some folders
// and links.
#include "platform/ObjectTrust.h"
#include "platform/win32.h"

#include "tests/platform/RunningUnderWine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/PosixPathOf.h"
#endif

namespace {

using qvtest::TempDir;
using qvtest::W;

TEST(ObjectTrustTest, EveryFolderHoldingTheNameAndEveryLinkOnTheWayIsJudged) {
    if (qvtest::RunningUnderWine()) {
        GTEST_SKIP() << "wine gives every file of the test the user as its owner";
    }
#ifndef _WIN32
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const uid_t other = 1001;
    TempDir dir;
    const std::string top = qvtest::PosixPathOf(dir.Path());
    auto folder = [&](const std::string& name, uid_t owner, mode_t mode) {
        ASSERT_EQ(0, mkdir((top + "/" + name).c_str(), mode));
        ASSERT_EQ(0, chmod((top + "/" + name).c_str(), mode));
        ASSERT_EQ(0, chown((top + "/" + name).c_str(), owner, owner));
    };
    auto link = [&](const std::string& name, const std::string& target, uid_t owner) {
        ASSERT_EQ(0, symlink(target.c_str(), (top + "/" + name).c_str()));
        ASSERT_EQ(0, lchown((top + "/" + name).c_str(), owner, owner));
    };
    ASSERT_EQ(0, chmod(top.c_str(), 0755));
    folder("mine", 0, 0755);
    folder("theirs", other, 0755);
    folder("open", 0, 01777);
    // Root's own folders below one of theirs, one anyone may write and one
    // anyone may write that has the sticky bit (as /tmp).
    folder("shared", 0, 0777);
    folder("theirs/tools", 0, 0755);
    folder("shared/tools", 0, 0755);
    folder("open/tools", 0, 0755);
    for (const char* file : {"theirs/tools/a.mnu", "shared/tools/a.mnu", "open/tools/a.mnu"}) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(file)), std::string("words of ") + file));
    }
    link("mine/tools", top + "/theirs/tools", 0);
    for (const char* file : {"mine/a.mnu", "theirs/a.mnu", "open/a.mnu"}) {
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(file)), std::string("words of ") + file));
    }
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("mine/theirs.mnu")), "theirs"));
    ASSERT_EQ(0, chown((top + "/mine/theirs.mnu").c_str(), other, other));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("mine/shared.mnu")), "shared"));
    ASSERT_EQ(0, chmod((top + "/mine/shared.mnu").c_str(), 0666));
    link("mine/chain", "chain2", 0);
    link("mine/chain2", "../theirs/a.mnu", 0);
    link("mine/foreign", "a.mnu", other);
    link("mine/up", top + "/theirs", 0);
    link("via", "mine", other);
    link("mine/loop", "loop", 0);
    link("theirs/ours", top + "/mine/a.mnu", other);
    const DWORD none = 0;
    const struct {
        const char* path;
        DWORD doubts;        // the doubts, or with `error` the failure
        const char* words;   // what the opened file holds
        DWORD error = 0;
    } cases[] = {
        {"mine\\a.mnu", none, "words of mine/a.mnu"},
        {"mine\\..\\mine\\a.mnu", none, "words of mine/a.mnu"},
        {"mine\\theirs.mnu", OBJECT_DOUBT_OWNER, "theirs"},
        {"mine\\shared.mnu", OBJECT_DOUBT_WRITABLE, "shared"},
        {"theirs\\a.mnu", OBJECT_DOUBT_FOLDER_OWNER, "words of theirs/a.mnu"},
        {"open\\a.mnu", OBJECT_DOUBT_FOLDER_WRITABLE, "words of open/a.mnu"},
        // Root's links, the last leading into the other user's folder.
        {"mine\\chain", OBJECT_DOUBT_FOLDER_OWNER, "words of theirs/a.mnu"},
        {"mine\\up\\a.mnu", OBJECT_DOUBT_FOLDER_OWNER, "words of theirs/a.mnu"},
        // Their links, to root's file in root's folder.
        {"mine\\foreign", OBJECT_DOUBT_LINK_OWNER, "words of mine/a.mnu"},
        {"via\\a.mnu", OBJECT_DOUBT_LINK_OWNER, "words of mine/a.mnu"},
        {"theirs\\ours", OBJECT_DOUBT_FOLDER_OWNER | OBJECT_DOUBT_LINK_OWNER, "words of mine/a.mnu"},
        // Root's folder and file, the way to them theirs or open to all.
        {"theirs\\tools\\a.mnu", OBJECT_DOUBT_WAY_OWNER, "words of theirs/tools/a.mnu"},
        {"shared\\tools\\a.mnu", OBJECT_DOUBT_WAY_WRITABLE, "words of shared/tools/a.mnu"},
        {"open\\tools\\a.mnu", none, "words of open/tools/a.mnu"},
        {"mine\\tools\\a.mnu", OBJECT_DOUBT_WAY_OWNER, "words of theirs/tools/a.mnu"},
        {"mine\\loop", none, nullptr, ERROR_CANT_RESOLVE_FILENAME},
        {"mine", none, nullptr, ERROR_ACCESS_DENIED},
        {"mine\\none.mnu", none, nullptr, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DWORD doubts = 0xdead;
        HANDLE file = OpenTrustedFileW(dir.Join(W(c.path)).c_str(), &doubts);
        if (c.words == nullptr) {
            EXPECT_EQ(INVALID_HANDLE_VALUE, file);
            EXPECT_EQ(c.error, GetLastError());
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
            }
            continue;
        }
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << GetLastError();
        EXPECT_EQ(c.doubts, doubts);
        char buffer[64] = {};
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer - 1, &got, nullptr));
        EXPECT_EQ(std::string(c.words), std::string(buffer, got));
        CloseHandle(file);
    }
#endif
}

}  // namespace
