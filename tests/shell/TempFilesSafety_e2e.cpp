// The temporary files of command lines go with the program's end only while
// their names still hold the files this process made: a link or another file
// put in one's place (by anyone who may write the folder) is not followed,
// not made writable and not removed. Linux only: modes and links are looked
// at directly.
#include "shell/TempFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/platform/PosixPathOf.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using shelltest::Narrow;
using shelltest::Wide;

TEST(TempFilesSafety, AFileSwappedForALinkOrAnotherFileStays) {
    qvtest::TempDir dir;
    const std::string victim = qvtest::PosixPathOf(dir.Join(qvtest::W("victim.txt")));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(qvtest::W("victim.txt")), "secret\n"));
    struct Case {
        const char* name;
        bool link;  // else another file
    };
    const Case cases[] = {{"a link to a read-only file", true}, {"another file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, chmod(victim.c_str(), 0400));
        Westring directory = Wide(dir.Path());
        Westring made;
        Westring given;
        HANDLE opened = INVALID_HANDLE_VALUE;
        ASSERT_EQ(0u, MakeTempFile(made, opened, given, &directory));
        CloseHandle(opened);
        const std::string path = qvtest::PosixPathOf(qvtest::W(Narrow(made)));
        // Moved aside rather than removed, so that what takes its name cannot
        // get its inode number again.
        ASSERT_EQ(0, rename(path.c_str(), (path + ".made").c_str()));
        if (c.link) {
            ASSERT_EQ(0, symlink(victim.c_str(), path.c_str()));
        } else {
            ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::W(Narrow(made)), "theirs"));
            ASSERT_EQ(0, chmod(path.c_str(), 0400));
        }
        RemoveTempFiles();
        struct stat st;
        ASSERT_EQ(0, lstat(path.c_str(), &st)) << "what holds the name stays";
        EXPECT_EQ(c.link, S_ISLNK(st.st_mode));
        ASSERT_EQ(0, lstat(victim.c_str(), &st));
        EXPECT_EQ(0400u, st.st_mode & 07777);
        EXPECT_EQ("secret\n", qvtest::ReadFileBytes(dir.Join(qvtest::W("victim.txt"))));
        unlink(path.c_str());
        unlink((path + ".made").c_str());
        rmdir(qvtest::PosixPathOf(qvtest::W(Narrow(ExtractDirectory(made)))).c_str());
    }
    // A file of its own goes, read-only or not, and its folder with it.
    Westring directory = Wide(dir.Path());
    Westring made;
    Westring given;
    HANDLE opened = INVALID_HANDLE_VALUE;
    ASSERT_EQ(0u, MakeTempFile(made, opened, given, &directory));
    CloseHandle(opened);
    ASSERT_EQ(0, chmod(qvtest::PosixPathOf(qvtest::W(Narrow(made))).c_str(), 0400));
    RemoveTempFiles();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(qvtest::W(Narrow(made)).c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(qvtest::W(Narrow(ExtractDirectory(made))).c_str()));
}

}  // namespace
