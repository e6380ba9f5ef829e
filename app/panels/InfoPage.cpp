/*
 * Draws one panel as an information page about the opposite panel: memory figures, then either
 * drive totals and volume facts or archive totals, then the folder's path, a UNC name and the text
 * of a "dirinfo" file from that folder. FillInfoPanel lays these out top to bottom, carrying the
 * next free row from one part to the next and stopping early at a drive error or when rows run
 * out. ToggleInfoPage turns the opposite panel into that page and back. It keeps each side's
 * hidden flag in RememberedHidden and narrows the calling panel to forced half width while the
 * page needs room. ChangeDiskLabel edits a drive's volume label through a small dialog.
 */
#include "app/panels/InfoPage.h"

#include "app/panels/Panel.h"
#include "app/panels/PanelArchive.h"
#include "app/panels/PanelDraw.h"
#include "app/panels/PanelFormat.h"
#include "app/panels/PanelWindow.h"
#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "app/settings/FieldKinds.h"
#include "base/io/StdFile.h"
#include "base/os/PathDisplay.h"
#include "base/os/PathNormalizer.h"
#include "base/os/SystemError.h"
#include "base/os/Volumes.h"
#include "base/strings/CaseTable.h"
#include "base/strings/CellString.h"
#include "base/strings/ConsoleCodePage.h"
#include "base/strings/NumberFormat.h"
#include "base/strings/Utf16String.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "ui/Dialog.h"
#include "ui/MessageBox.h"
#include "ui/Win.h"

namespace {

// A horizontal rule is this character repeated across the given width.
const char32_t RuleChar = 0x2500;
// "dirinfo" is read in pieces of this many bytes at most; the rest of a
// longer line shows as a line of its own.
const int DirInfoPiece = 499;

// The page's hidden flag of each side from before the page was put there.
uint8_t RememberedHidden[2];

// Used as the rule width on row 4 and as the width the path is shortened to; for example, 120
// screen columns give 58.
int HalfWidth() {
    return ScreenColumns / 2 - 2;
}

// The two parts of the number column: numbers end at column NumberEnd() - 1,
// their labels start there.
int NumberDigits() {
    // Half the screen less 40, kept between 0 and 13: 80 columns give 0, 100 give 10, 120 and
    // above give 13.
    int n = ScreenColumns / 2 - 40;
    n = n > 13 ? 13 : n;
    return n < 0 ? 0 : n;
}

Westring FormatNumber(int64_t value, int width) {
    // The number is first fitted to the width, then left-padded, so that it comes out
    // right-aligned.
    char32_t text[NumberTextSize];
    FormatNumberToWidth64(value, text, width);
    return Westring(text).LPad(width);
}

// A number right-aligned in the number column, then its label.
void WriteFigure(Win* window, int row, const Westring& figure, const char* label) {
    const int n = NumberDigits();
    // Numbers are formatted to n + 11 cells, so a full-width figure fills columns 1 to n + 11 and
    // the label, which starts with a space, follows at column n + 12.
    const int end = n + 12;
    window->WriteWide(end - figure.Length(), row, figure, ColourOf(ColourTagged));
    window->WriteText(end, row, label, ColourOf(ColourPanel));
}

void WriteNumber(Win* window, int row, int64_t value, const char* label) {
    WriteFigure(window, row, FormatNumber(value, NumberDigits() + 11), label);
}

void WriteCentredWide(Win* window, int row, const Westring& text) {
    window->WriteWideCentred(row, text, ColourOf(ColourPanel));
}

// The line "N files use SPACE bytes in", its figures in the tagged colour,
// centred on the row.
void WriteFileSpaceLine(Win* window, int row, const CPanel* described, uint64_t space) {
    char32_t count[NumberTextSize];
    // The count is formatted to 11 cells and then trimmed, so only its digits stand in the line.
    FormatNumberToWidth64(described->entryCount, count, 11);
    CellString line;
    line.SetDefaultAttribute(ColourOf(ColourPanel));
    line += CellString(Westring(count).Trim().Data(), ColourOf(ColourTagged));
    line += CellString(described->entryCount == 1 ? " file uses " : " files use ", ColourOf(ColourPanel));
    line += CellString(FormatNumber(static_cast<int64_t>(space), 7).Data(), ColourOf(ColourTagged));
    line += CellString(" bytes in", ColourOf(ColourPanel));
    // The line is centred on the client width; a line wider than the window starts at column 0.
    int x = (window->ClientWidth() - line.Length()) / 2;
    window->WriteAttrString(x < 0 ? 0 : x, row, line);
}

void WriteRule(Win* window, int row, int width) {
    window->WriteWide(0, row, RepeatChar32(RuleChar, width), ColourOf(ColourPanel));
}

// The volume lines under the path, indented together so that the longest
// is centred; the row after the last one written.
int WriteFactLines(Win* window, int row, int lastRow, const WestringStore& lines) {
    // The longest line is found first so that every line shares one indent.
    int longest = 0;
    for (int i = 0; i < lines.Count(); i++) {
        longest = lines.At(i)->Length() > longest ? lines.At(i)->Length() : longest;
    }
    int indent = (window->ClientWidth() - longest) / 2;
    indent = indent < 0 ? 0 : indent;
    // Writing stops after lastRow; the returned row is the one after the last line written, or the
    // starting row when there are no lines.
    for (int i = 0; i < lines.Count() && row <= lastRow; i++, row++) {
        window->WriteWide(indent, row, *lines.At(i), ColourOf(ColourPanel));
    }
    return row;
}

void AddFact(WestringStore& lines, const char* label, const Westring& value) {
    lines.Add(new Westring(Westring(label) + value));
}

// What the page says of the file system a folder is on.
struct TVolumeFacts {
    Westring label;
    Westring mountPoint;
    Westring fileSystem;
    uint32_t serial = 0;
};

// The panel's drive answers for its folders, unless another file system is
// mounted on a folder of the drive above this one: then that one answers,
// as the sizes on the page come from it too.
TVolumeFacts VolumeFactsOf(const CPanel* described, const Westring& directory) {
    // The panel's recorded volume facts serve as the answer whenever any look-up below fails.
    TVolumeFacts facts;
    facts.label = Westring(described->volumeLabel);
    facts.mountPoint = described->mountPoint;
    facts.fileSystem = Westring(described->fileSystemName);
    facts.serial = described->volumeSerial;
    const DWORD room = 1024;
    WCHAR mounted[room];
    // GetVolumePathNameW gives the root of the file system that holds the folder, which may be a
    // folder the file system is mounted on.
    if (!GetVolumePathNameW(Utf16String(directory).Data(), mounted, room)) {
        return facts;
    }
    const Westring root(mounted);
    // A root of three characters or fewer, such as "C:\", is the drive itself, and a root without
    // a drive letter is not looked up either; both keep the panel's facts.
    if (root.Length() <= 3 || !HasDrivePrefix(root)) {
        return facts;
    }
    WCHAR label[CPanel::VolumeLabelUnits];
    WCHAR fileSystem[CPanel::FileSystemNameUnits];
    DWORD serial = 0;
    if (!GetVolumeInformationW(mounted, label, CPanel::VolumeLabelUnits, &serial, nullptr, nullptr, fileSystem,
                               CPanel::FileSystemNameUnits)) {
        return facts;
    }
    facts.label = Westring(label);
    // The mount point is shown without its trailing backslash.
    facts.mountPoint = RemoveTrailingBackslash(root);
    facts.fileSystem = Westring(fileSystem);
    facts.serial = serial;
    return facts;
}

}  // namespace

// Files are rounded up to whole clusters, and an empty file is counted as one cluster; with a
// cluster size of 4096, a 5000-byte file counts 8192 and a 0-byte file 4096. With cluster size 0,
// plain sizes are added. Directories are skipped.
uint64_t InfoPageFileSpace(const CPanel* panel, uint64_t clusterSize) {
    uint64_t space = 0;
    for (int i = 0; i < panel->entryCount; i++) {
        const entry* item = panel->entries[i];
        if ((item->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        const uint64_t size = static_cast<uint64_t>(item->size);
        if (clusterSize == 0) {
            space += size;
        } else if (size == 0) {
            space += clusterSize;
        } else {
            space += (size + clusterSize - 1) / clusterSize * clusterSize;
        }
    }
    return space;
}

// The saving is worked out in tenths of a percent, truncated toward zero: 1000 unpacked and 333
// packed give 667 tenths, shown as "66.7%". A packed size larger than the unpacked one gives a
// negative figure, and an unpacked size of 0 gives "0%".
Estring InfoPageCompressionText(int64_t unpacked, int64_t packed) {
    Estring text;
    if (unpacked == 0) {
        text = "0%";
        return text;
    }
    // In long double: the difference times 1000 can leave the 64 bits.
    long double saved = (static_cast<long double>(unpacked) - static_cast<long double>(packed)) * 1000.0L /
                        static_cast<long double>(unpacked);
    int64_t tenths = static_cast<int64_t>(saved);
    text.Format("%.1f%%", static_cast<double>(tenths) / 10.0);
    return text;
}

// Without a readable "dirinfo" file, nothing is drawn, not even the heading. Otherwise the heading
// goes on the given row, which is the rule row, and the lines follow beneath it.
void ShowDirInfo(Win* window, const Westring& directory, int row) {
    StdFile file;
    if (file.Open(AddTrailingBackslash(directory) + Westring("dirinfo"), StdFile::ModeRead) != 0) {
        return;
    }
    window->WriteCentred(row, " Dir Info ", ColourOf(ColourTagged));
    const int width = window->ClientWidth() - 3;
    const int tab = Config.TabWidth > 0 ? Config.TabWidth : 8;
    char piece[DirInfoPiece + 1];
    // Reading stops at the first ReadLine failure or end of file, or on the client's last row,
    // which stays empty.
    for (row++; row < window->ClientHeight() - 1; row++) {
        if (file.ReadLine(piece, sizeof piece) != 0) {
            break;
        }
        Estring expanded = ExpandTabs(piece, tab);
        // Tabs are expanded first, while the line is still bytes, and the bytes are then read in
        // the console output code page.
        Westring line(expanded.Data(), ConsoleOutputCodePage);
        window->WriteWide(1, row, line.Left(width < 0 ? 0 : width), ColourOf(ColourPanel));
    }
}

// Does nothing unless this side is on, visible and set to the info type; the described panel is
// always the other side.
void FillInfoPanel(int side) {
    CPanel* panel = &Panels[side];
    Win* window = panel->window;
    if (window == nullptr || !panel->isOn || window->IsHidden() || panel->panelType != PANEL_INFO) {
        return;
    }
    const CPanel* described = &Panels[1 - side];
    const int w = HalfWidth();
    const int lastRow = window->ClientHeight() - 1;
    window->Clear();
    // The side frame, where a file list's separator row put its tees.
    Westring frame;
    // Column -1 and ClientWidth() lie just outside the client area, on the window's sides, so the
    // double vertical frame is redrawn over the whole height.
    frame.AppendChar(BoxDoubleVertical);
    for (int row = 0; row <= lastRow; row++) {
        window->WriteWide(-1, row, frame, ColourOf(ColourPanel));
        window->WriteWide(window->ClientWidth(), row, frame, ColourOf(ColourPanel));
    }
    window->WriteCentred(0, "Quorvane file manager 64 bit", ColourOf(ColourPanel));
    window->WriteCentred(1, "Two panels, one keyboard", ColourOf(ColourPanel));
    WriteRule(window, 4, w);
    // With a drive error, the page shows only the error text below the rule; memory and drive
    // figures are left out.
    if (described->driveError != 0) {
        window->WriteWrapped(0, 7, FormatSystemError(static_cast<DWORD>(described->driveError)));
        return;
    }
    MEMORYSTATUSEX memory = {};
    // GlobalMemoryStatusEx requires dwLength to be set before the call.
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    WriteNumber(window, 5, static_cast<int64_t>(memory.ullTotalPhys), " total physical memory");
    WriteNumber(window, 6, static_cast<int64_t>(memory.ullAvailPhys), " free physical memory");

    const Westring directory = GetPanelDirectory(described);
    WestringStore facts;
    int pathRow;
    if (described->archive == nullptr) {
        uint64_t total = 0;
        uint64_t free = 0;
        uint64_t cluster = 0;
        // When the disk space cannot be read, the page ends at that message on row 9.
        if (GetDiskSpace(directory, total, free, cluster) != 0) {
            window->WriteCentred(9, "Cannot read drive", ColourOf(ColourPanel));
            return;
        }
        // The drive letter is uppercased and masked to 7 bits so that it fits the single-byte %c
        // format.
        const char letter = static_cast<char>(ToUpperChar(described->path[0]) & 0x7F);
        Estring label;
        label.Format(" total bytes on drive %c:", letter);
        WriteNumber(window, 8, static_cast<int64_t>(total), label.Data());
        label.Format(" bytes free on drive %c:", letter);
        WriteNumber(window, 9, static_cast<int64_t>(free), label.Data());
        WriteFileSpaceLine(window, 10, described, InfoPageFileSpace(described, cluster));
        pathRow = 11;
        // The label is shown when there is one; otherwise the mount point is shown. They never
        // appear together.
        const TVolumeFacts volume = VolumeFactsOf(described, directory);
        if (!volume.label.IsEmpty()) {
            AddFact(facts, "Label       : ", volume.label);
        } else if (!volume.mountPoint.IsEmpty()) {
            AddFact(facts, "Mount Point : ", volume.mountPoint);
        }
        if (!volume.fileSystem.IsEmpty()) {
            AddFact(facts, "File System : ", volume.fileSystem);
        }
        // A serial number of 0 is not shown; any other serial is written in hexadecimal.
        if (volume.serial != 0) {
            Estring serial;
            serial.Format("Serial No   : %X", static_cast<unsigned>(volume.serial));
            facts.Add(new Westring(serial.Data()));
        }
    } else {
        int64_t unpacked = 0;
        int64_t packed = 0;
        GetArchiveTotals(described->archive, unpacked, packed);
        // A negative unpacked total means the archive gives no uncompressed figure: only the
        // packed total is shown, and the path moves up to row 9.
        if (unpacked >= 0) {
            WriteNumber(window, 8, unpacked, " total uncompressed");
            WriteNumber(window, 9, packed, " total compressed");
            WriteFigure(window, 10, Westring(InfoPageCompressionText(unpacked, packed).Data()), " total compression");
            pathRow = 11;
        } else {
            WriteNumber(window, 8, packed, " total compressed");
            pathRow = 9;
        }
        AddFact(facts, "Archive : ", ShortenedPathForDisplay(ExtractFileName(described->archive->filePath), 25));
        AddFact(facts, "Type    : ", Westring(GetArchiveTypeName(described->archive).Data()));
    }
    WriteCentredWide(window, pathRow, ShortenedPathForDisplay(Westring(described->path), w - 2));

    // The facts start two rows below the path, leaving one row blank.
    int row = WriteFactLines(window, pathRow + 2, lastRow, facts);
    row++;
    if (described->archive == nullptr) {
        // A UNC name is shown only for a drive that has one, and only while rows remain.
        Estring unc = GetDriveUncName(described->path[0]);
        if (!unc.IsEmpty() && row <= lastRow) {
            WriteCentredWide(window, row, Westring(unc.Data()));
            row++;
        }
    }
    if (row <= lastRow) {
        WriteRule(window, row, window->ClientWidth());
        // The rule's row is recorded in the panel as the start of the "dirinfo" area.
        panel->dirInfoRow = row;
        ShowDirInfo(window, directory, row);
    }
}

void ToggleInfoPage(int side) {
    CPanel* given = &Panels[side];
    CPanel* target = &Panels[1 - side];
    const int targetSide = 1 - side;
    // There are three cases for the opposite panel. A visible file list becomes the page in place.
    // A visible page goes back to a file list. A panel that is off is opened as the page.
    if (target->isOn && target->panelType != PANEL_INFO) {
        target->panelType = PANEL_INFO;
        RememberedHidden[targetSide] = 0;
        // Its list is not kept up to date while the page shows: it is read
        // again when the page goes.
        target->needsReread = 1;
        if (target->window) {
            target->window->Clear();
        }
        DrawPanelFrame(Westring(target->path), false, targetSide == 1 && Config.Clock, target);
        FillInfoPanel(targetSide);
        return;
    }
    if (target->isOn) {
        target->panelType = PANEL_FILES;
        // The list is redrawn in place only when the panel was not hidden before the page and the
        // calling panel was not narrowed for it; otherwise the page's window is closed.
        if (!RememberedHidden[targetSide] && given->widthKind != WIDTH_FORCEDHALF) {
            if (target->needsReread) {
                ReadPanelDirectory(target);
            }
            DrawPanelFrame(Westring(target->path), false, targetSide == 1 && Config.Clock, target);
            RedrawPanel(target);
            return;
        }
        ClosePanelWindow(target);
        target->startHidden = RememberedHidden[targetSide];
        // The calling panel gets back the full width it gave up when the page was opened.
        if (given->widthKind == WIDTH_FORCEDHALF) {
            given->widthKind = WIDTH_FULL;
            OpenPanelWindow(given, side);
        }
        return;
    }
    // The hidden flag is remembered so that removing the page can restore it.
    RememberedHidden[targetSide] = target->startHidden;
    target->panelType = PANEL_INFO;
    target->needsReread = 1;
    // A full-width calling panel is narrowed so that both panels fit on the screen.
    if (given->widthKind == WIDTH_FULL) {
        given->widthKind = WIDTH_FORCEDHALF;
        OpenPanelWindow(given, side);
    }
    OpenPanelWindow(target, targetSide);
}

void ChangeDiskLabel(CPanel* panel) {
    const char32_t letter = panel->path[0];
    Westring label;
    GetVolumeLabel(letter, label);
    int result;
    {
        const uint8_t attribute = ColourOf(ColourMessages);
        Dialog dialog(-1, -4, 22, 6, attribute);
        dialog.WriteCentred(-1, " Change Disk Label ", attribute);
        dialog.AddStringField(4, 1, 1, label, 12, 40, FieldKindNoHistory);
        dialog.AddPushButton(1, 3, 1, KEY_ENTER, "_OK");
        dialog.AddPushButton(9, 3, 0, KEY_ESC, "Cancel");
        result = dialog.Run();
    }
    // Only OK (Enter) applies the new label; Esc or Cancel leave the volume untouched.
    if (result != KEY_ENTER) {
        return;
    }
    DWORD error = SetVolumeLabel(letter, label);
    if (error != 0) {
        ShowMessageBox(Westring("Error setting disk label: ") + FormatSystemError(error), Westring(), 0);
        return;
    }
    // The panel's copy of the label is updated only after the volume accepted it.
    CopyPanelText(panel->volumeLabel, label);
}
