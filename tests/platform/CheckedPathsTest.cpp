// The calls that look at a path and then change what it names act on what
// they looked at: a folder on the way swapped for a link to another folder
// holding the same names (by whoever may write the folder) between the look
// and the change, or after a handle was opened, leads the change nowhere
// else. The swap is made from the test, at the moment between the two.
// Linux only: the moment is this layer's own, and links and modes are
// looked at directly.
#include "platform/win32.h"
#include "platform/Folders.h"
#include "tests/platform/PosixPathOf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include "platform/posix/Paths.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using qvtest::TempDir;
using qvtest::W;
using qvtest::WString;

#ifdef _WIN32

// On Windows builds the suite is a single skipped test, so a run there still reports why none of
// these checks took place.
TEST(CheckedPaths, LinuxOnly) {
    GTEST_SKIP() << "the moment between a look and a change is the POSIX layer's own; Windows acts on handles";
}

#else

// A folder `p` and a folder `victim` beside it, each holding what a test
// puts there under the same names; Swap() renames `p` to `p.old` and puts a
// link to `victim` in its place.
class CheckedPaths : public ::testing::Test {
protected:
    // Both folders are made through the layer, side by side under the temporary directory. A
    // failure here stops the test before its body, since every test puts entries in both.
    void SetUp() override {
        p = dir.Join(W("p"));
        ASSERT_TRUE(CreateDirectoryW(p.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(dir.Join(W("victim")).c_str(), nullptr));
    }
    // The hook, the exchange refusal and s_swap outlive a single test, so they are cleared here.
    // Otherwise a hook left armed by a failed test would swap folders in the middle of the next
    // one.
    void TearDown() override {
        w32::BetweenCheckAndAct = nullptr;
        w32::RefuseRenameExchange = false;
        s_swap = nullptr;
    }
    // Gives the POSIX path of a name under the temporary directory. The calls made straight to the
    // system use it, so the layer's own checks play no part in setting up or inspecting.
    std::string Posix(const char* name) const { return qvtest::PosixPathOf(dir.Join(W(name))); }
    // Gives the layer's path to an entry inside p. The layer resolves it again on each call, so
    // after Swap() it leads into victim.
    WString In(const char* name) const { return p + W("\\") + W(name); }
    // The rename must come first to free the name p for the link. Afterwards p.old holds the
    // original entries and p leads to victim. An ASSERT that fails here ends only this helper, and
    // the caller carries on.
    void Swap() {
        ASSERT_EQ(::rename(Posix("p").c_str(), Posix("p.old").c_str()), 0);
        ASSERT_EQ(::symlink(Posix("victim").c_str(), Posix("p").c_str()), 0);
    }
    // The swap made at the layer's moment between a look and a change.
    void SwapBetweenCheckAndAct() {
        // s_swap holds the swap because the hook lambda captures nothing and can reach the fixture
        // only through a static.
        s_swap = [this] { Swap(); };
        // The hook copies s_swap and clears it before calling it. The swap therefore happens once,
        // even when one layer call passes the moment several times.
        w32::BetweenCheckAndAct = [](const std::string&) {
            if (s_swap) {
                auto swap = s_swap;
                s_swap = nullptr;  // once
                swap();
            }
        };
    }
    // Uses lstat, so a link is reported as itself and not as what it leads to. A result of 0
    // stands for "no entry"; it cannot be mistaken for a real mode, whose type bits are never all
    // zero.
    static mode_t ModeOf(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }
    // Also true for a dangling link, since only the entry itself is looked at.
    static bool Exists(const std::string& path) { return ModeOf(path) != 0; }

    TempDir dir;
    WString p;
    // Static so the captureless hook can reach it; it is defined out of class just below.
    static std::function<void()> s_swap;
};

std::function<void()> CheckedPaths::s_swap;

// A delete-on-close handle is opened on an entry in p, and the folder is swapped before the handle
// closes. The removal made on close must follow the object the handle opened, never the entry of
// the same name in victim that the path now reaches.
TEST_F(CheckedPaths, DeleteOnCloseRemovesOnlyTheNameOfTheOpenedObject) {
    struct Case {
        const char* what;
        bool folder;
        bool swapped;
    } const cases[] = {
        {"a file, its folder untouched", false, false},
        {"a folder, its folder untouched", true, false},
        {"a file, its folder swapped for a link", false, true},
        {"a folder, its folder swapped for a link", true, true},
    };
    // Each round gets its own entry name (a0, d1, a2, d3) because victim's entries are never
    // removed. A repeated name would make mkdir, or the write, find the entry already there.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string entry = (c.folder ? "d" : "a") + std::to_string(round++);
        const char* name = entry.c_str();
        // The same name is put in both folders, so after the swap In(name) leads to victim's
        // entry, and a removal by name would hit it.
        for (const char* folder : {"p", "victim"}) {
            std::string at = Posix(folder) + "/" + name;
            if (c.folder) {
                ASSERT_EQ(::mkdir(at.c_str(), 0755), 0);
            } else {
                ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(std::string(folder) + "\\" + name)), "kept"));
            }
        }
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all.
        // FILE_SHARE_DELETE lets the entry be removed while the handle is still open.
        HANDLE h = CreateFileW(In(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING,
                               FILE_FLAG_DELETE_ON_CLOSE | (c.folder ? FILE_FLAG_BACKUP_SEMANTICS : 0), nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
        // The swap comes after the open and before the close, the moment when only the handle
        // still knows which object it holds.
        if (c.swapped) {
            Swap();
        }
        CloseHandle(h);
        // In every case victim's entry must survive the close.
        EXPECT_TRUE(Exists(Posix("victim") + "/" + name)) << "the link's target lost its entry";
        // Unswapped, the name must be gone from p. Swapped, the link is removed and p.old is
        // renamed back, so the next round starts from a real folder p.
        if (!c.swapped) {
            EXPECT_FALSE(Exists(Posix("p") + "/" + name)) << "the opened object's name stayed";
        } else {
            ::unlink(Posix("p").c_str());
            ASSERT_EQ(::rename(Posix("p.old").c_str(), Posix("p").c_str()), 0);
        }
    }
}

// The mount-point record that makes a junction of an empty folder.
std::vector<BYTE> JunctionRecord(const WString& target) {
    // The buffer is a mount-point reparse record: a 4-byte tag, the data length at 4, a reserved
    // word at 6, the substitute name's offset and length at 8 and 10, the print name's at 12 and
    // 14, and the names from 16, with offsets counted from there. For a 5-character target and
    // two-byte characters, the substitute name has 9 characters, the buffer is 16 + (9+1+5+1)*2 =
    // 48 bytes, the data length is 40 and the print name offset is 20. The zeroed vector supplies
    // substitute offset 0 and both terminators.
    WString substitute = W("\\??\\") + target;
    std::vector<BYTE> b(16 + (substitute.size() + 1 + target.size() + 1) * sizeof(WCHAR));
    auto put16 = [&](size_t at, USHORT v) { std::memcpy(&b[at], &v, 2); };
    DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(&b[0], &tag, 4);
    put16(4, static_cast<USHORT>(b.size() - 8));
    put16(10, static_cast<USHORT>(substitute.size() * sizeof(WCHAR)));
    put16(12, static_cast<USHORT>((substitute.size() + 1) * sizeof(WCHAR)));
    put16(14, static_cast<USHORT>(target.size() * sizeof(WCHAR)));
    std::memcpy(&b[16], substitute.data(), substitute.size() * sizeof(WCHAR));
    std::memcpy(&b[16 + (substitute.size() + 1) * sizeof(WCHAR)], target.data(), target.size() * sizeof(WCHAR));
    return b;
}

// The handle on p/j is opened with no sharing and as a reparse point, then the folder is swapped.
// Setting a junction through the handle must not turn victim/j, which the name now reaches, into a
// junction.
TEST_F(CheckedPaths, AJunctionReplacesOnlyTheFolderTheHandleOpened) {
    for (const char* folder : {"p", "victim"}) {
        ASSERT_EQ(::mkdir((Posix(folder) + "/j").c_str(), 0755), 0);
    }
    HANDLE h = CreateFileW(In("j").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    Swap();
    // The junction would lead to the temporary directory itself.
    std::vector<BYTE> record = JunctionRecord(dir.Path());
    DWORD got = 0;
    BOOL made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, record.data(), static_cast<DWORD>(record.size()), nullptr,
                                0, &got, nullptr);
    CloseHandle(h);
    // The call is expected to fail outright, and both j folders must stay plain folders.
    EXPECT_FALSE(made) << "a junction was made at a name that no longer holds the opened folder";
    EXPECT_TRUE(S_ISDIR(ModeOf(Posix("victim") + "/j"))) << "the link's target lost its folder";
    EXPECT_TRUE(S_ISDIR(ModeOf(Posix("p.old") + "/j")));
}

// Each removal first looks at an entry and then acts on it. The look sees p's writable entry, so
// the call is expected to succeed. The hook swaps the folder between the look and the act, and the
// entry removed must be the one looked at, now under p.old.
TEST_F(CheckedPaths, RemovalsActInTheFolderTheyLookedIn) {
    struct Case {
        const char* name;
        bool folder;
    } const cases[] = {{"read-only.txt", false}, {"empty", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"p", "victim"}) {
            std::string at = Posix(folder) + "/" + c.name;
            if (c.folder) {
                ASSERT_EQ(::mkdir(at.c_str(), 0755), 0);
            } else {
                ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W(std::string(folder) + "\\" + c.name)), "kept"));
            }
        }
        // The one in the panel's folder is writable; the link's target's is not.
        ASSERT_EQ(::chmod((Posix("victim") + "/" + c.name).c_str(), c.folder ? 0555 : 0444), 0);
        // Armed again for each case, since the hook's swap runs only once.
        SwapBetweenCheckAndAct();
        BOOL removed = c.folder ? RemoveDirectoryW(In(c.name).c_str()) : DeleteFileW(In(c.name).c_str());
        EXPECT_TRUE(removed) << GetLastError();
        EXPECT_TRUE(Exists(Posix("victim") + "/" + c.name)) << "the link's target lost its entry";
        // The entry being gone from p.old shows the removal acted on the entry looked at, rather
        // than simply being refused.
        EXPECT_FALSE(Exists(Posix("p.old") + "/" + c.name)) << "the entry looked at stayed";
        ::unlink(Posix("p").c_str());
        // p is put back so the next case finds a real folder.
        ASSERT_EQ(::rename(Posix("p.old").c_str(), Posix("p").c_str()), 0);
    }
}

// When looked at, the name being replaced holds p's writable "old" file. After the swap it leads
// to victim's read-only "secret" file. Only p.old's file may take the new contents.
TEST_F(CheckedPaths, AReplacingRenameReplacesOnlyTheFileItLookedAt) {
    const WString source = dir.Join(W("source.txt"));
    ASSERT_TRUE(qvtest::WriteFileBytes(source, "new"));
    ASSERT_TRUE(qvtest::WriteFileBytes(In("a.txt"), "old"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("victim\\a.txt")), "secret"));
    ASSERT_EQ(::chmod((Posix("victim") + "/a.txt").c_str(), 0444), 0);
    SwapBetweenCheckAndAct();
    EXPECT_TRUE(MoveFileExW(source.c_str(), In("a.txt").c_str(), MOVEFILE_REPLACE_EXISTING)) << GetLastError();
    EXPECT_EQ(qvtest::ReadFileBytes(dir.Join(W("victim\\a.txt"))), "secret")
        << "a read-only file never looked at was replaced";
    EXPECT_EQ(qvtest::ReadFileBytes(dir.Join(W("p.old\\a.txt"))), "new");
}

// The modes differ, 0644 in p and 0600 in victim, so they tell which object a call touched. The
// owner and group descriptor is read before the swap and written back after it.
TEST_F(CheckedPaths, OwnerAndModeGoOnTheObjectLookedAt) {
    WString file = In("a.txt");
    ASSERT_TRUE(qvtest::WriteFileBytes(file, "mine"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("victim\\a.txt")), "secret"));
    ASSERT_EQ(::chmod((Posix("p") + "/a.txt").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((Posix("victim") + "/a.txt").c_str(), 0600), 0);
    DWORD needed = 0;
    // needed is never read. The ASSERT fails if 256 bytes cannot hold the owner and group.
    std::vector<BYTE> descriptor(256);
    ASSERT_TRUE(GetFileSecurityW(file.c_str(), OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
                                 descriptor.data(), static_cast<DWORD>(descriptor.size()), &needed))
        << GetLastError();
    SwapBetweenCheckAndAct();
    EXPECT_TRUE(
        SetFileSecurityW(file.c_str(), OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, descriptor.data()))
        << GetLastError();
    // 07777 keeps the permission and special bits and drops the file type.
    EXPECT_EQ(ModeOf(Posix("victim") + "/a.txt") & 07777, 0600u) << "the link's target took the file's mode";
    EXPECT_EQ(ModeOf(Posix("p.old") + "/a.txt") & 07777, 0644u);
}

// The template's mode 0757 differs from the 0600 of victim's file, so whichever object holds 0757
// afterwards is the one that took the template's mode.
TEST_F(CheckedPaths, ANewFolderTakesItsTemplatesModeOnlyItself) {
    const WString model = dir.Join(W("model"));
    ASSERT_TRUE(CreateDirectoryW(model.c_str(), nullptr));
    ASSERT_EQ(::chmod(Posix("model").c_str(), 0757), 0);
    struct Case {
        const char* what;
        bool entry;  // the new folder's own name swapped, else the folder holding it
    } const cases[] = {{"its folder swapped for a link", false}, {"its own name swapped for a link", true}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "new" + std::to_string(round++);
        const std::string victim = Posix("victim") + "/" + name;
        // victim holds a file with the new folder's name, so either swap leads the name to it.
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("victim\\" + name)), "secret"));
        ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
        // In the entry case, the hook renames the folder just made to name.old and puts a link to
        // victim's file in its place. The rename fails unless the folder already exists when the
        // hook fires.
        if (c.entry) {
            // [&] captures the loop's name and victim. They stay alive because the hook fires
            // inside this iteration's call.
            s_swap = [&] {
                const std::string made = Posix("p") + "/" + name;
                ASSERT_EQ(::rename(made.c_str(), (made + ".old").c_str()), 0);
                ASSERT_EQ(::symlink(victim.c_str(), made.c_str()), 0);
            };
            w32::BetweenCheckAndAct = [](const std::string&) {
                auto swap = s_swap;
                s_swap = nullptr;
                if (swap) {
                    swap();
                }
            };
        } else {
            SwapBetweenCheckAndAct();
        }
        EXPECT_TRUE(CreateDirectoryExW(model.c_str(), In(name.c_str()).c_str(), nullptr)) << GetLastError();
        EXPECT_EQ(ModeOf(victim) & 07777, 0600u) << "the link's target took the template's mode";
        // Only the folder case puts p back; in the entry case p itself never changed.
        if (!c.entry) {
            EXPECT_EQ(ModeOf(Posix("p.old") + "/" + name) & 07777, 0757u) << "the new folder did not take it";
            ::unlink(Posix("p").c_str());
            ASSERT_EQ(::rename(Posix("p.old").c_str(), Posix("p").c_str()), 0);
        }
    }
}

TEST_F(CheckedPaths, AMoveToAnotherFileSystemRemovesOnlyTheFileItCopied) {
    // Needs a second file system mapped as fixed drive S:, so that the move must copy and then
    // remove, leaving a moment between the two for the swap.
    if (GetDriveTypeW(W("S:\\").c_str()) != DRIVE_FIXED) {
        GTEST_SKIP() << "drive S: (a second file system) is not mapped";
    }
    WString other = TempDir::MakeUnder(W("S:\\"));
    ASSERT_FALSE(other.empty());
    struct stat here;
    struct stat there;
    ASSERT_EQ(::stat(Posix("p").c_str(), &here), 0);
    ASSERT_EQ(::stat(qvtest::PosixPathOf(other).c_str(), &there), 0);
    // Equal st_dev values mean one file system, so the move would not copy. The directory made on
    // S: is removed before skipping.
    if (here.st_dev == there.st_dev) {
        qvtest::RemoveTree(other);
        GTEST_SKIP() << "drive S: is on the same file system as TEMP";
    }
    ASSERT_TRUE(qvtest::WriteFileBytes(In("a.txt"), "moving"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("victim\\a.txt")), "secret"));
    // The swap falls between the look at p's file and its removal after the copy. victim's file of
    // the same name must survive, and p.old's file must be gone.
    SwapBetweenCheckAndAct();
    BOOL moved = MoveFileW(In("a.txt").c_str(), (other + W("\\a.txt")).c_str());
    EXPECT_TRUE(moved) << GetLastError();
    EXPECT_EQ(qvtest::ReadFileBytes(dir.Join(W("victim\\a.txt"))), "secret") << "the link's target lost its file";
    EXPECT_EQ(qvtest::ReadFileBytes(other + W("\\a.txt")), "moving");
    EXPECT_FALSE(Exists(Posix("p.old") + "/a.txt")) << "the moved file stayed behind";
    qvtest::RemoveTree(other);
}

// target.txt keeping 0640 afterwards shows the replacement took the old file's mode. victim's 0600
// file, which has the replacement's name, must neither move nor take that mode.
TEST_F(CheckedPaths, AReplacedFileTakesOnlyTheReplacementLookedAt) {
    const WString target = dir.Join(W("target.txt"));
    ASSERT_TRUE(qvtest::WriteFileBytes(target, "old"));
    ASSERT_EQ(::chmod(Posix("target.txt").c_str(), 0640), 0);
    ASSERT_TRUE(qvtest::WriteFileBytes(In("new.txt"), "new"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("victim\\new.txt")), "secret"));
    ASSERT_EQ(::chmod((Posix("victim") + "/new.txt").c_str(), 0600), 0);
    SwapBetweenCheckAndAct();
    EXPECT_TRUE(ReplaceFileW(target.c_str(), In("new.txt").c_str(), nullptr, 0, nullptr, nullptr)) << GetLastError();
    EXPECT_EQ(qvtest::ReadFileBytes(target), "new") << "the replacement looked at did not take the name";
    EXPECT_EQ(qvtest::ReadFileBytes(dir.Join(W("victim\\new.txt"))), "secret") << "the link's target was taken";
    EXPECT_EQ(ModeOf(Posix("victim") + "/new.txt") & 07777, 0600u) << "the link's target took the old mode";
    EXPECT_EQ(ModeOf(Posix("target.txt")) & 07777, 0640u);
}

// For each disposition, the open either refuses with ERROR_ACCESS_DENIED or yields a handle whose
// writes land on the file it checked, which is now under p.old. victim's read-only file is never
// written.
TEST_F(CheckedPaths, AnOpenForWritingRefusesOrWritesOnlyTheFileItChecked) {
    // The file in the panel's folder is writable; the one in the link's
    // target is read-only, which an open for writing refuses whoever asks.
    struct Case {
        const char* what;
        DWORD access;
        DWORD disposition;
    } const cases[] = {
        {"replaced", GENERIC_WRITE, CREATE_ALWAYS},
        {"truncated", GENERIC_WRITE, TRUNCATE_EXISTING},
        {"opened for writing", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING},
        {"opened or made for writing", GENERIC_WRITE, OPEN_ALWAYS},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name each round, a0.txt to a3.txt, since victim's files are never removed.
        const std::string entry = "a" + std::to_string(round++) + ".txt";
        ASSERT_TRUE(qvtest::WriteFileBytes(In(entry.c_str()), "mine"));
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("victim\\" + entry)), "secret"));
        ASSERT_EQ(::chmod((Posix("victim") + "/" + entry).c_str(), 0444), 0);
        SwapBetweenCheckAndAct();
        HANDLE h = CreateFileW(In(entry.c_str()).c_str(), c.access, 0, nullptr, c.disposition, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD put = 0;
            // SetEndOfFile at offset 0 empties the file first, so p.old's file reads exactly
            // "new". Without it, OPEN_EXISTING and OPEN_ALWAYS would leave "newe", the tail of
            // "mine".
            EXPECT_TRUE(SetEndOfFile(h) && WriteFile(h, "new", 3, &put, nullptr)) << GetLastError();
            CloseHandle(h);
            // Only p.old can hold what the handle wrote, since the name now leads into victim.
            EXPECT_EQ(qvtest::ReadFileBytes(dir.Join(W("p.old\\" + entry))), "new")
                << "the handle is not on the file the open checked";
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
        EXPECT_EQ(qvtest::ReadFileBytes(dir.Join(W("victim\\" + entry))), "secret")
            << "a read-only file the open never checked was written";
        ::unlink(Posix("p").c_str());
        // The link is removed and p restored for the next disposition.
        ASSERT_EQ(::rename(Posix("p.old").c_str(), Posix("p").c_str()), 0);
    }
}

// Each case opens the entry in p, then swaps the folder so the name leads to victim's entry of a
// different kind. The handle's attributes and file index must still be those of the entry opened.
TEST_F(CheckedPaths, AHandleReportsTheAttributesOfWhatItOpened) {
    // What the handle opened, and what its name leads to once the folder is
    // swapped: the handle's attributes are the first's, whatever the second's.
    const DWORD kept = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN;
    // Plain is a file with no attributes set, Marked is a file set system, hidden and read-only,
    // and Link is a dangling link.
    enum Kind { Plain, Marked, Link };
    struct Case {
        const char* what;
        Kind opened;
        Kind swappedIn;
        // flags go to CreateFileW. Every bit in present must be set in the handle's attributes,
        // and no bit in absent.
        DWORD flags;
        DWORD present;
        DWORD absent;
    } const cases[] = {
        {"a plain file, a marked read-only one swapped in", Plain, Marked, 0, 0,
         kept | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"a marked read-only file, a plain one swapped in", Marked, Plain, 0, kept | FILE_ATTRIBUTE_READONLY,
         FILE_ATTRIBUTE_REPARSE_POINT},
        {"a link opened as such, a marked file swapped in", Link, Marked, FILE_FLAG_OPEN_REPARSE_POINT,
         FILE_ATTRIBUTE_REPARSE_POINT, kept | FILE_ATTRIBUTE_READONLY},
        {"a plain file, a link swapped in", Plain, Link, FILE_FLAG_OPEN_REPARSE_POINT, 0,
         FILE_ATTRIBUTE_REPARSE_POINT},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string entry = "e" + std::to_string(round++);
        for (const char* folder : {"p", "victim"}) {
            // p gets the kind that is opened, victim the kind that is swapped in.
            const Kind kind = std::string(folder) == "p" ? c.opened : c.swappedIn;
            const WString at = dir.Join(W(std::string(folder) + "\\" + entry));
            if (kind == Link) {
                ASSERT_EQ(::symlink("elsewhere", qvtest::PosixPathOf(at).c_str()), 0);
                continue;
            }
            ASSERT_TRUE(qvtest::WriteFileBytes(at, "text"));
            if (kind == Marked) {
                ASSERT_TRUE(SetFileAttributesW(at.c_str(), kept | FILE_ATTRIBUTE_READONLY)) << GetLastError();
                // A file system that does not keep these attributes skips the whole test, since
                // the checks would otherwise fail for that reason alone.
                if ((GetFileAttributesW(at.c_str()) & kept) != kept) {
                    GTEST_SKIP() << "TEMP's file system keeps no extended attributes";
                }
            }
        }
        HANDLE h = CreateFileW(In(entry.c_str()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               c.flags, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
        Swap();
        BY_HANDLE_FILE_INFORMATION info = {};
        EXPECT_TRUE(GetFileInformationByHandle(h, &info)) << GetLastError();
        CloseHandle(h);
        EXPECT_EQ(info.dwFileAttributes & c.present, c.present) << std::hex << info.dwFileAttributes;
        EXPECT_EQ(info.dwFileAttributes & c.absent, 0u) << std::hex << info.dwFileAttributes;
        struct stat opened;
        ASSERT_EQ(::lstat((Posix("p.old") + "/" + entry).c_str(), &opened), 0);
        // The low 32 bits of the inode tie the handle to p.old's entry, the object it opened.
        EXPECT_EQ(info.nFileIndexLow, static_cast<DWORD>(opened.st_ino & 0xFFFFFFFF));
        ::unlink(Posix("p").c_str());
        // p is restored so the next case opens a real folder.
        ASSERT_EQ(::rename(Posix("p.old").c_str(), Posix("p").c_str()), 0);
    }
}

// The entries are moved relative to folder handles, and the name moved onto is a file when the
// move looks at it. The test requires the move to fail rather than replace the folder the hook
// puts there, and the source to stay put.
TEST_F(CheckedPaths, AReplacingMoveNeverReplacesAFolderPutAtTheName) {
    // The name moved onto holds a file when the move looks, and an empty
    // folder (another user's doing) when it acts: a folder is never replaced.
    struct Case {
        const char* what;
        bool folder;  // the entry moved
    } const cases[] = {{"a folder moved", true}, {"a file moved", false}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // m0 and m1 differ because the folder the hook makes in victim is never removed.
        const std::string entry = "m" + std::to_string(round++);
        const std::string source = Posix("p") + "/" + entry;
        const std::string there = Posix("victim") + "/" + entry;
        if (c.folder) {
            ASSERT_EQ(::mkdir(source.c_str(), 0755), 0);
        } else {
            ASSERT_TRUE(qvtest::WriteFileBytes(In(entry.c_str()), "moving"));
        }
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("victim\\" + entry)), "file"));
        // Handles on the source and destination folders; the move names entries relative to them.
        HANDLE from = OpenFolderW(p.c_str());
        HANDLE to = OpenFolderW(dir.Join(W("victim")).c_str());
        ASSERT_NE(from, INVALID_HANDLE_VALUE) << GetLastError();
        ASSERT_NE(to, INVALID_HANDLE_VALUE) << GetLastError();
        // Static because the hook lambda captures nothing.
        static std::string s_there;
        s_there = there;
        // The hook clears itself first, so it fires once. Between the move's look and its act, it
        // turns the file at the destination into an empty 0700 folder.
        w32::BetweenCheckAndAct = [](const std::string&) {
            w32::BetweenCheckAndAct = nullptr;
            ASSERT_EQ(::unlink(s_there.c_str()), 0);
            ASSERT_EQ(::mkdir(s_there.c_str(), 0700), 0);
        };
        BOOL moved = MoveFolderItemW(from, W(entry).c_str(), to, W(entry).c_str(), TRUE);
        // Cleared here as well, in case the call never reached the moment.
        w32::BetweenCheckAndAct = nullptr;
        EXPECT_FALSE(moved) << "a folder at the name was replaced";
        // The refusal must come as access denied, not as some other error.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_NE(ModeOf(source), 0u) << "the entry moved left its folder";
        // 0700 shows the folder there is the one the hook made, not the entry moved.
        EXPECT_EQ(ModeOf(there) & 07777, 0700u) << "the folder at the name is not the one put there";
        CloseHandle(from);
        CloseHandle(to);
    }
}

// A link handle opened with FILE_FLAG_OPEN_REPARSE_POINT is used to set a time, once before and
// once after the folder is swapped. The second call must fail, and victim's link must keep its
// time.
TEST_F(CheckedPaths, TheTimesOfALinkHandleGoOnlyOnThatLink) {
    // A link opened as such has no descriptor that takes times: they go on
    // the entry its name holds only while that is still the link opened.
    for (const char* folder : {"p", "victim"}) {
        ASSERT_EQ(::symlink("elsewhere", (Posix(folder) + "/l").c_str()), 0);
    }
    struct stat before;
    // victim's link time, taken before anything else, is the mark that neither call may move.
    ASSERT_EQ(::lstat((Posix("victim") + "/l").c_str(), &before), 0);
    HANDLE h = CreateFileW(In("l").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    FILETIME old = {};
    // Only the high word is set, giving a time well before the links were made, so setting it
    // visibly lowers st_mtime.
    old.dwHighDateTime = 0x01D00000;  // 2014
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &old)) << GetLastError();
    struct stat set;
    ASSERT_EQ(::lstat((Posix("p") + "/l").c_str(), &set), 0);
    // The first call, made before any swap, must set the time on p/l.
    EXPECT_LT(set.st_mtime, before.st_mtime) << "the link opened did not take the time";
    Swap();
    // After the swap the name leads to victim/l, so the same handle must refuse rather than set
    // the time there.
    EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &old)) << "a time went on a link the handle never opened";
    CloseHandle(h);
    struct stat after;
    ASSERT_EQ(::lstat((Posix("victim") + "/l").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, before.st_mtime) << "the link's target folder's link took the time";
}

// The replacing rename of a save and of an answered "Overwrite?": the name
// takes the new file only in place of the entry examined, whatever another
// user puts at either name at the moment between the look and the rename
// (the temporary name flipped to a link to a file of someone else's, the
// final name given to another file or link, or freed). Nothing outside the
// two names is written, and what the other user put there stays as it was.
TEST_F(CheckedPaths, AReplacingRenameTakesTheNameOnlyForTheEntriesExamined) {
    // Replace passes the entry examined at the name; ReplaceAsEntry adds FOLDER_REPLACE_AS_ENTRY;
    // ReplaceFree expects a free name; MoveOver moves the temporary file over the name.
    enum Call { Replace, ReplaceAsEntry, ReplaceFree, MoveOver };
    enum Swap { Nothing, TemporaryToLink, NameToFile, NameToLink, NameGone };
    struct Case {
        const char* what;
        Call call;
        bool linkAtName;  // the name holds a link to the canary when looked at
        Swap swap;
        // Whether the call must succeed: true exactly in the cases whose swap is Nothing.
        bool done;
    } const cases[] = {
        {"a save, nothing changed", Replace, false, Nothing, true},
        {"a save whose temporary name became a link", Replace, false, TemporaryToLink, false},
        {"a save whose name took another file", Replace, false, NameToFile, false},
        {"a save to a free name whose temporary name became a link", ReplaceFree, false, TemporaryToLink, false},
        {"a link replaced as an entry", ReplaceAsEntry, true, Nothing, true},
        {"a link replaced as an entry, another link put there", ReplaceAsEntry, true, NameToLink, false},
        {"a link replaced as an entry, temporary name became a link", ReplaceAsEntry, true, TemporaryToLink, false},
        {"an answered overwrite, nothing changed", MoveOver, false, Nothing, true},
        {"an answered overwrite, a newer file saved there", MoveOver, false, NameToFile, false},
        {"an answered overwrite, a link put there", MoveOver, false, NameToLink, false},
        {"an answered overwrite, the name freed", MoveOver, false, NameGone, false},
    };
    // The canary is a 0600 file in victim that every link points to; nothing may write it or
    // change its mode.
    const std::string canary = Posix("victim") + "/secret";
    const std::string name = Posix("p") + "/text.txt";
    const std::string temp = Posix("p") + "/text.txt.~new";
    // On a file system that cannot exchange two names the same holds: the
    // other user acts before the names are looked at for the rename.
    const size_t count = sizeof cases / sizeof cases[0];
    // The first count rounds run every case with name exchange allowed; the next count rounds run
    // the same cases with it refused through w32::RefuseRenameExchange.
    for (size_t round = 0; round < 2 * count; round++) {
        const Case& c = cases[round % count];
        const bool exchange = round < count;
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(exchange ? "names exchanged" : "no exchange");
        w32::RefuseRenameExchange = !exchange;
        ::unlink(name.c_str());
        ::unlink(temp.c_str());
        // The canary is rewritten and set back to 0600 each round, so each round's checks start
        // from a known canary.
        ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("victim\\secret")), "secret"));
        ::chmod(canary.c_str(), 0600);
        // The name starts as a link to the canary, as the "old" file, or, for ReplaceFree, absent.
        if (c.linkAtName) {
            ASSERT_EQ(::symlink(canary.c_str(), name.c_str()), 0);
        } else if (c.call != ReplaceFree) {
            ASSERT_TRUE(qvtest::WriteFileBytes(In("text.txt"), "old"));
        }
        HANDLE folder = OpenFolderW(p.c_str());
        ASSERT_NE(folder, INVALID_HANDLE_VALUE) << GetLastError();
        // The temporary file is made relative to the folder handle, as new only, and is then
        // filled with "new".
        HANDLE made = CreateFileAtW(folder, W("text.txt.~new").c_str(), CREATE_NEW | FOLDER_CREATE_PRIVATE);
        ASSERT_NE(made, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(made, "new", 3, &written, nullptr));
        CloseHandle(made);
        FOLDER_ITEM fresh;
        FOLDER_ITEM seen;
        // fresh and seen record the entries examined and are handed to the call as what it may act
        // on.
        ASSERT_TRUE(GetFolderItemW(folder, W("text.txt.~new").c_str(), &fresh)) << GetLastError();
        // Every call except ReplaceFree has an entry at the name to examine.
        const bool old = c.call != ReplaceFree;
        if (old) {
            ASSERT_TRUE(GetFolderItemW(folder, W("text.txt").c_str(), &seen)) << GetLastError();
        }
        // Static because the hook captures nothing; they are reassigned every round.
        static Swap s_how;
        static std::string s_name;
        static std::string s_temp;
        static std::string s_canary;
        s_how = c.swap;
        s_name = name;
        s_temp = temp;
        s_canary = canary;
        // The hook clears itself first, so it fires once. It then makes the case's change at the
        // moment between the look and the rename.
        w32::BetweenCheckAndAct = [](const std::string&) {
            w32::BetweenCheckAndAct = nullptr;
            switch (s_how) {
            case Nothing: break;
            case TemporaryToLink:
                // The temporary file is moved aside rather than removed, and a link to the canary
                // takes its name.
                ASSERT_EQ(::rename(s_temp.c_str(), (s_temp + ".aside").c_str()), 0);
                ASSERT_EQ(::symlink(s_canary.c_str(), s_temp.c_str()), 0);
                break;
            case NameToFile: {
                const std::string other = s_name + ".other";
                FILE* f = std::fopen(other.c_str(), "w");
                ASSERT_NE(f, nullptr);
                std::fputs("theirs", f);
                std::fclose(f);
                // The file is written under another name and renamed over, so the name never
                // stands empty.
                ASSERT_EQ(::rename(other.c_str(), s_name.c_str()), 0);
                break;
            }
            case NameToLink:
                ASSERT_EQ(::symlink(s_canary.c_str(), (s_name + ".other").c_str()), 0);
                ASSERT_EQ(::rename((s_name + ".other").c_str(), s_name.c_str()), 0);
                break;
            case NameGone: ASSERT_EQ(::unlink(s_name.c_str()), 0); break;
            }
        };
        BOOL done = FALSE;
        switch (c.call) {
        case Replace:
        case ReplaceFree:
            // ReplaceFree passes no entry for the name.
            done = ReplaceFolderItemW(folder, W("text.txt").c_str(), old ? &seen : nullptr,
                                      W("text.txt.~new").c_str(), &fresh, 0);
            break;
        case ReplaceAsEntry:
            done = ReplaceFolderItemW(folder, W("text.txt").c_str(), &seen, W("text.txt.~new").c_str(), &fresh,
                                      FOLDER_REPLACE_AS_ENTRY);
            break;
        case MoveOver:
            done = MoveFolderItemOverW(folder, W("text.txt.~new").c_str(), folder, W("text.txt").c_str(), &seen);
            break;
        }
        // Read at once, before the calls below can change the last error.
        const DWORD error = GetLastError();
        w32::BetweenCheckAndAct = nullptr;
        w32::RefuseRenameExchange = false;
        CloseHandle(folder);
        EXPECT_EQ(c.done, done != FALSE);
        EXPECT_EQ(qvtest::ReadFileBytes(dir.Join(W("victim\\secret"))), "secret") << "written through a link";
        EXPECT_EQ(ModeOf(canary) & 07777, 0600u);
        // On success the name is a regular file holding "new", and the temporary name is gone.
        if (c.done) {
            EXPECT_TRUE(S_ISREG(ModeOf(name)));
            EXPECT_EQ(qvtest::ReadFileBytes(In("text.txt")), "new");
            EXPECT_FALSE(Exists(temp)) << "the replaced entry stayed behind";
            continue;
        }
        // Every refusal reports ERROR_FOLDER_ITEM_CHANGED.
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_FOLDER_ITEM_CHANGED));
        // The name holds what it held before the call, or what the other
        // user put there: never the entry that took the temporary name.
        switch (c.swap) {
        case NameToFile: EXPECT_EQ(qvtest::ReadFileBytes(In("text.txt")), "theirs"); break;
        case NameGone: EXPECT_FALSE(Exists(name)); break;
        case NameToLink:
        case TemporaryToLink:
        case Nothing:
            // A link at the name, whether there from the start or put there by the hook, must
            // still be a link.
            if (c.linkAtName || c.swap == NameToLink) {
                EXPECT_TRUE(S_ISLNK(ModeOf(name)));
            } else if (old) {
                EXPECT_TRUE(S_ISREG(ModeOf(name)));
                EXPECT_EQ(qvtest::ReadFileBytes(In("text.txt")), "old");
            } else {
                // A free name must stay free, never taking the canary link that sits at the
                // temporary name.
                EXPECT_FALSE(Exists(name)) << "the free name took the link";
            }
            break;
        }
        // After TemporaryToLink, the other user's link must still sit at the temporary name. The
        // file moved aside is removed here; the link is removed at the start of the next round.
        if (c.swap == TemporaryToLink) {
            EXPECT_TRUE(S_ISLNK(ModeOf(temp))) << "the other user's link is not where it was put";
            ::unlink((temp + ".aside").c_str());
        } else if (c.swap != Nothing) {
            // When only the name was changed, the temporary file is left as it was, still holding
            // "new".
            EXPECT_EQ(qvtest::ReadFileBytes(In("text.txt.~new")), "new") << "the new file is not left to its maker";
        }
    }
}

#endif

}  // namespace
