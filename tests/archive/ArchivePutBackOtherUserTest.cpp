// Root changes its own 0600 archive in a folder another user may write (F5
// into it): the archive is copied into the run's own folder, the archiver
// changes the copy, and the copy is put back at the archive's name. While
// the archiver runs the other user removes root's archive and makes a file
// of their own at its name, which the file system hands the inode number
// just freed. The put-back finds another file there: it writes nothing into
// theirs, and says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/PanelArchive.h"
#include "archive/ArchiveChange.h"
#include "base/strings/Utf16String.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/platform/PosixPathOf.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/InodeTakeover.h"
#endif

namespace {

using qvtest::TempDir;
using qvtest::W;

#ifndef _WIN32
std::vector<std::string>& Said() {
    static std::vector<std::string> said;
    return said;
}
#endif

TEST(ArchivePutBackOtherUser, AFileOfTheirsThatTookTheArchivesInodeIsNeverWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "NTFS never gives a new file the index of one removed";
#else
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const TArchiveErrorReporter saved = ArchiveErrorReporter;
    ArchiveErrorReporter = [](const Westring& message, const Westring&, uint32_t) -> unsigned {
        Said().push_back(qvtest::Utf8(message));
        return 0;
    };
    Said().clear();
    TempDir dir;
    const std::string posix = qvtest::PosixPathOf(dir.Path());
    ASSERT_EQ(0, chmod(posix.c_str(), 0777));
    ASSERT_TRUE(qvtest::WriteFileBytes(dir.Join(W("r.zip")), "root's archive"));
    ASSERT_EQ(0, chmod((posix + "/r.zip").c_str(), 0600));
    bool took = false;
    {
        CArchiveChange change(Westring(dir.Join(W("r.zip")).c_str()), 0);  // the zip row
        ASSERT_EQ(0u, change.Begin(false, Westring("zip"), false));
        // The archiver adds a member to the copy; meanwhile the other user
        // takes the archive's inode number.
        ASSERT_TRUE(qvtest::WriteFileBytes(qvtest::WString(Utf16String(change.Path()).Data()),
                                           "root's archive and root's file added"));
        took = qvtest::TakeOverInode(posix + "/r.zip", "their file");
        EXPECT_EQ(static_cast<DWORD>(ERROR_FOLDER_ITEM_CHANGED), change.Finish(true, false));
    }
    ArchiveErrorReporter = saved;
    ASSERT_EQ(1u, Said().size());
    EXPECT_EQ("The archive was not written: another file took its name while the archiver ran", Said()[0]);
    EXPECT_EQ("their file", qvtest::ReadFileBytes(dir.Join(W("r.zip"))));
    struct stat st;
    ASSERT_EQ(0, stat((posix + "/r.zip").c_str(), &st));
    EXPECT_EQ(qvtest::kOtherUser, st.st_uid);
    EXPECT_EQ(0666u, st.st_mode & 07777);
    if (!took) {
        GTEST_SKIP() << "the file system here never gave a new file the inode number just freed";
    }
#endif
}

}  // namespace
