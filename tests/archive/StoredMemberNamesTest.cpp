// Members whose names were read in an 8-bit code page reach the archiver by
// the bytes the archive stores, not by the name the panel shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/Panel.h"
#include "app/settings/ArchiverSettings.h"
#include "archive/ArchiveReaderSupport.h"
#include "archive/ArchiverCommandLine.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace {

std::vector<std::u32string> Lines;

int RecordLine(const Westring& line, int, int) {
    Lines.push_back(line.Data());
    return 0;
}

entry* PanelEntry(const std::u32string& name) {
    entry* item = entry::Allocate(int(name.size()));
    for (size_t i = 0; i <= name.size(); i++)
        item->name[i] = i < name.size() ? name[i] : 0;
    item->attributes = FILE_ATTRIBUTE_NORMAL;
    item->sortClass = SORTCLASS_FILE;
    return item;
}

TEST(StoredMemberNames, TheArchiverIsGivenTheStoredBytesOfAnEightBitName) {
    // A tar of one member in code page 437 and one in UTF-8, in a folder.
    auto header = [](const std::string& name) {
        std::string h(512, '\0');
        h.replace(0, name.size(), name);
        h.replace(100, 7, "0000644");
        h.replace(124, 11, "00000000000");
        h.replace(136, 11, "14153470700");
        h[156] = '0';
        h.replace(257, 6, std::string("ustar\0", 6));
        h.replace(263, 2, "00");
        h.replace(148, 8, "        ");
        unsigned sum = 0;
        for (unsigned char c : h)
            sum += c;
        char checksum[8];
        std::snprintf(checksum, sizeof checksum, "%06o", sum);
        h.replace(148, 7, std::string(checksum, 6) + '\0');
        return h;
    };
    qvtest::ByteArchive file(header("d/caf\x82.txt") + header("d/\xC3\xA9t\xC3\xA9.txt") + std::string(1024, '\0'),
                             "n.tar");
    ASSERT_EQ(0, file.archive->status);
    SetDefaultArchiverCommands();

    CPanel* saved = Panels;
    CPanel* pair = new CPanel[2];
    Panels = pair;
    TArchiverRunner savedRunner = ArchiverRunner;
    ArchiverRunner = RecordLine;
    pair[0].archive = file.archive;
    file.archive->currentDirectory = Westring("d");
    pair[0].entries[pair[0].entryCount++] = PanelEntry(U"caf\u00E9.txt");
    pair[0].entries[pair[0].entryCount++] = PanelEntry(U"\u00E9t\u00E9.txt");
    struct Case {
        int row;
        std::u32string ending;
    } cases[] = {
        {0, U" d/caf\xDC82.txt"},  // the byte 82 as this system names it
        {1, U" d/\u00E9t\u00E9.txt"},
    };
    for (const Case& c : cases) {
        Lines.clear();
        pair[0].cursorRow = c.row;
        EXPECT_EQ(0, RunArchiverCommand(Estring("x-archiver x"), Westring("C:\\arc\\n.tar"), Westring("d\\"), &pair[0],
                                        ArchiverSettings[7], 1));
        ASSERT_EQ(1u, Lines.size());
        EXPECT_EQ(c.ending, Lines[0].substr(Lines[0].size() - c.ending.size())) << c.row;
    }
    // F3 and F4 extract and put back the member by the same stored name.
    EXPECT_EQ(U"d\\caf\xDC82.txt",
              std::u32string(ArchiverMemberPath(file.archive, Westring("d"), Westring(U"caf\u00E9.txt")).Data()));

    for (int i = 0; i < pair[0].entryCount; i++)
        entry::Free(pair[0].entries[i]);
    pair[0].entryCount = 0;
    pair[0].archive = nullptr;
    ArchiverRunner = savedRunner;
    Panels = saved;
    delete[] pair;
}

}  // namespace
