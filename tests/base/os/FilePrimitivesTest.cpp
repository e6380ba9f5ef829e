#include "base/os/FilePrimitives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/os/FileAttributes.h"
#include "base/os/Links.h"
#include "tests/base/os/OsTestSupport.h"

#ifndef _WIN32
#include "platform/posix/Paths.h"
#include "tests/platform/PosixPathOf.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

using qvtest::PathIn;

namespace {

TEST(ApplyRenameMaskTest, BuildsTargetNames) {
    struct Case {
        const char* source;
        const char* mask;
        const char* target;
    } cases[] = {
        {"report.txt", "*.bak", "report.bak"},
        {"a.b.c", "*", "a"},
        {"a.b.c", "*.*", "a.b"},
        {"ab", "?x", "ax"},
        {"readme", "*.txt", "readme.txt"},
        {"name.txt", "", ""},
        {"x", "???", "x"},
        {"long.name.ext", "*.*.?", "long.name.e"},
        {"abc.def", "new_*", "new_abc"},
    };
    for (const Case& c : cases) {
        Westring target("old contents");
        EXPECT_EQ(0, ApplyRenameMask(Westring(c.source), Westring(c.mask), target));
        Estring utf8;
        target.ToUtf8(utf8);
        EXPECT_STREQ(c.target, utf8.Data()) << c.source << " with " << c.mask;
    }
}

class FilePrimitivesTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
};

TEST_F(FilePrimitivesTest, RenameNeverReplacesAnExistingFile) {
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("a.txt")), "a"));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("b.txt")), "b"));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), RenameFile(PathIn(dir, "a.txt"), PathIn(dir, "b.txt")));
    EXPECT_EQ("b", qvtest::ReadFileBytes(dir.Join(qvtest::W("b.txt"))));
    EXPECT_EQ(0u, RenameFile(PathIn(dir, "a.txt"), PathIn(dir, "c.txt")));
    EXPECT_FALSE(FileExists(PathIn(dir, "a.txt")));
    EXPECT_EQ("a", qvtest::ReadFileBytes(dir.Join(qvtest::W("c.txt"))));
}

TEST_F(FilePrimitivesTest, DirectoriesAreMadeAndRemovedWhenEmpty) {
    Westring sub = PathIn(dir, "sub");
    EXPECT_EQ(0u, MakeDirectory(sub));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), MakeDirectory(sub));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("sub\\f")), "f"));
    EXPECT_EQ(DWORD(ERROR_DIR_NOT_EMPTY), RemoveEmptyDirectory(sub));
    EXPECT_EQ(0u, DeleteFileOrLink(PathIn(dir, "sub\\f")));
    EXPECT_EQ(0u, RemoveEmptyDirectory(sub));
    EXPECT_FALSE(FileExists(sub));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), DeleteFileOrLink(PathIn(dir, "gone")));
}

TEST_F(FilePrimitivesTest, DeletingAJunctionKeepsWhatItPointsTo) {
    Westring target = PathIn(dir, "target");
    ASSERT_EQ(0u, MakeDirectory(target));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("target\\keep.txt")), "keep"));
    Westring link = PathIn(dir, "link");
    DWORD made = CreateLink(link, target, true);
    if (made != 0 && qvtest::RunsUnderWine()) {
        GTEST_SKIP() << "wine cannot make junctions here (error " << made << ")";
    }
    ASSERT_EQ(0u, made);
    DWORD attributes = 0;
    ASSERT_EQ(0u, ReadFileAttributes(link, attributes));
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_TRUE(GetLinkTarget(link).EqualsNoCase(target));
    EXPECT_TRUE(FileExists(PathIn(dir, "link\\keep.txt")));

    EXPECT_EQ(0u, DeleteFileOrLink(link));
    EXPECT_FALSE(FileExists(link));
    EXPECT_EQ("keep", qvtest::ReadFileBytes(dir.Join(qvtest::W("target\\keep.txt"))));
}

TEST_F(FilePrimitivesTest, RelativeSymbolicLinkPointsNextToItself) {
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("real.txt")), "real"));
    Westring link = PathIn(dir, "alias.txt");
    DWORD made = CreateLink(link, Westring("real.txt"), false);
    // Wine may report a symbolic link as made without making one.
    if (qvtest::RunsUnderWine() && (made != 0 || !FileExists(link))) {
        GTEST_SKIP() << "wine cannot make symbolic links here (error " << made << ")";
    }
    ASSERT_EQ(0u, made);
    EXPECT_EQ("real", qvtest::ReadFileBytes(dir.Join(qvtest::W("alias.txt"))));
    EXPECT_TRUE(GetLinkTarget(link).EqualsNoCase(Westring("real.txt")));
    EXPECT_EQ(0u, DeleteLink(link));
    EXPECT_TRUE(FileExists(PathIn(dir, "real.txt")));
}

// A junction that could not be made leaves no folder behind, and removes no
// other: the folder on the way swapped for a link (to a folder holding an
// empty folder of the same name) while the junction was being made leads
// the clean-up nowhere else.
TEST_F(FilePrimitivesTest, AJunctionThatFailsRemovesOnlyTheFolderItMade) {
#ifdef _WIN32
    GTEST_SKIP() << "the moment between a look and a change is the POSIX layer's own";
#else
    Westring target = PathIn(dir, "target");
    ASSERT_EQ(0u, MakeDirectory(target));
    ASSERT_EQ(0u, MakeDirectory(PathIn(dir, "p")));
    ASSERT_EQ(0u, MakeDirectory(PathIn(dir, "victim")));
    ASSERT_EQ(0u, MakeDirectory(PathIn(dir, "victim\\j")));
    static std::string s_root;
    s_root = qvtest::PosixPathOf(dir.Path());
    w32::BetweenCheckAndAct = [](const std::string&) {
        w32::BetweenCheckAndAct = nullptr;
        // The folder made for the junction is no longer empty (so making
        // the junction fails), and its folder is swapped for a link.
        FILE* in = std::fopen((s_root + "/p/j/planted").c_str(), "w");
        if (in != nullptr) {
            std::fclose(in);
        }
        ::rename((s_root + "/p").c_str(), (s_root + "/p.old").c_str());
        ::symlink((s_root + "/victim").c_str(), (s_root + "/p").c_str());
    };
    DWORD made = CreateLink(PathIn(dir, "p\\j"), target, true);
    w32::BetweenCheckAndAct = nullptr;
    EXPECT_EQ(DWORD(ERROR_DIR_NOT_EMPTY), made);
    struct stat st;
    EXPECT_EQ(0, ::lstat((s_root + "/victim/j").c_str(), &st)) << "the link's target lost its folder";
    EXPECT_EQ(0, ::lstat((s_root + "/p.old/j/planted").c_str(), &st));
#endif
}

// The link's folder renamed and a link to another folder put in its place
// the moment after CreateLink opened it: a symbolic link (its target
// relative) is made in the folder opened; a junction, whose reparse point
// goes only onto the folder made for it, is not made and leaves no folder.
// Nothing arrives where the new link leads, and the current directory never
// moves.
TEST_F(FilePrimitivesTest, ALinkIsMadeInTheFolderOpenedWhateverTakesItsPath) {
#ifdef _WIN32
    GTEST_SKIP() << "wine 8 makes no symbolic link to swap in";
#else
    struct Case {
        const char* what;
        bool directory;
        const char* target;  // relative to the test's folder, or absolute when starting with '/'
        bool made;           // else refused
    } cases[] = {{"a relative symbolic link", false, "real.txt", true}, {"a junction", true, "/target", false}};
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("real.txt")), "real"));
    ASSERT_EQ(0u, MakeDirectory(PathIn(dir, "target")));
    static std::string s_root;
    s_root = qvtest::PosixPathOf(dir.Path());
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = "p" + std::to_string(round);
        const std::string canary = "canary" + std::to_string(round);
        round++;
        ASSERT_EQ(0u, MakeDirectory(PathIn(dir, p.c_str())));
        ASSERT_EQ(0u, MakeDirectory(PathIn(dir, canary.c_str())));
        static std::string s_p, s_canary;
        s_p = p;
        s_canary = canary;
        LinkFolderOpenedHook = [](const Westring&) {
            LinkFolderOpenedHook = nullptr;
            ::rename((s_root + "/" + s_p).c_str(), (s_root + "/" + s_p + ".old").c_str());
            ::symlink((s_root + "/" + s_canary).c_str(), (s_root + "/" + s_p).c_str());
        };
        WCHAR before[1024];
        ASSERT_GT(GetCurrentDirectoryW(1024, before), 0u);
        const Westring target = c.target[0] == '/' ? PathIn(dir, c.target + 1) : Westring(c.target);
        const DWORD made = CreateLink(PathIn(dir, (p + "\\l").c_str()), target, c.directory);
        LinkFolderOpenedHook = nullptr;
        EXPECT_EQ(c.made, made == 0) << made;
        WCHAR after[1024];
        ASSERT_GT(GetCurrentDirectoryW(1024, after), 0u);
        EXPECT_EQ(qvtest::WString(before), qvtest::WString(after));
        struct stat st;
        EXPECT_NE(0, ::lstat((s_root + "/" + canary + "/l").c_str(), &st)) << "the link arrived where the swap led";
        EXPECT_EQ(c.made ? 0 : -1, ::lstat((s_root + "/" + p + ".old/l").c_str(), &st));
    }
#endif
}

// DeleteLink removes a link, never an entry that is none: a file or a
// folder at the name stays.
TEST_F(FilePrimitivesTest, DeletingALinkLeavesAFileOrAFolderAtItsName) {
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("plain.txt")), "plain"));
    ASSERT_EQ(0u, MakeDirectory(PathIn(dir, "empty")));
    EXPECT_EQ(DWORD(ERROR_NOT_A_REPARSE_POINT), DeleteLink(PathIn(dir, "plain.txt")));
    EXPECT_EQ(DWORD(ERROR_NOT_A_REPARSE_POINT), DeleteLink(PathIn(dir, "empty")));
    EXPECT_EQ("plain", qvtest::ReadFileBytes(dir.Join(qvtest::W("plain.txt"))));
    EXPECT_TRUE(FileExists(PathIn(dir, "empty")));
}

// Another user who may write the link's folder acts the moment after
// DeleteLink looked at the link: the link renamed aside and a file put at
// its name stays a file, and the link aside stays too; the link's folder
// renamed and a link to another folder, holding a link of the same name,
// put in its place: the link goes from the folder opened, the other
// folder's link stays.
TEST_F(FilePrimitivesTest, OnlyTheLinkLookedAtGoesFromTheFolderOpened) {
#ifdef _WIN32
    GTEST_SKIP() << "wine 8 makes no symbolic link to swap";
#else
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("real.txt")), "real"));
    static std::string s_root, s_p, s_canary;
    s_root = qvtest::PosixPathOf(dir.Path());
    struct Case {
        const char* what;
        void (*swap)(const Westring&);
        bool removed;  // the link looked at is gone
    } cases[] = {
        {"the link swapped for a file",
         [](const Westring&) {
             const std::string link = s_root + "/" + s_p + "/l";
             ::rename(link.c_str(), (link + ".aside").c_str());
             std::FILE* file = std::fopen(link.c_str(), "w");
             if (file != nullptr) {
                 std::fputs("theirs", file);
                 std::fclose(file);
             }
         },
         false},
        {"the link's folder swapped for a link to another folder",
         [](const Westring&) {
             ::rename((s_root + "/" + s_p).c_str(), (s_root + "/" + s_p + ".old").c_str());
             ::symlink((s_root + "/" + s_canary).c_str(), (s_root + "/" + s_p).c_str());
         },
         true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_p = "q" + std::to_string(round);
        s_canary = "other" + std::to_string(round);
        round++;
        ASSERT_EQ(0u, MakeDirectory(PathIn(dir, s_p.c_str())));
        ASSERT_EQ(0u, MakeDirectory(PathIn(dir, s_canary.c_str())));
        ASSERT_EQ(0, ::symlink("../real.txt", (s_root + "/" + s_p + "/l").c_str()));
        ASSERT_EQ(0, ::symlink("../real.txt", (s_root + "/" + s_canary + "/l").c_str()));
        LinkFolderOpenedHook = c.swap;
        const DWORD removed = DeleteLink(PathIn(dir, (s_p + "\\l").c_str()));
        LinkFolderOpenedHook = nullptr;
        EXPECT_EQ(c.removed, removed == 0) << removed;
        struct stat st;
        if (c.removed) {
            EXPECT_NE(0, ::lstat((s_root + "/" + s_p + ".old/l").c_str(), &st)) << "the link looked at stayed";
        } else {
            EXPECT_EQ(DWORD(ERROR_FOLDER_ITEM_CHANGED), removed);
            EXPECT_EQ("theirs", qvtest::ReadFileBytes(dir.Join(qvtest::W(s_p + "\\l"))))
                << "the file that took the link's name was removed";
            ASSERT_EQ(0, ::lstat((s_root + "/" + s_p + "/l.aside").c_str(), &st));
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
        ASSERT_EQ(0, ::lstat((s_root + "/" + s_canary + "/l").c_str(), &st)) << "the other folder's link was removed";
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ("real", qvtest::ReadFileBytes(dir.Join(qvtest::W("real.txt"))));
    }
#endif
}

}  // namespace
