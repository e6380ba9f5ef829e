#include "fileops/FileAttributesCommand.h"

#include "app/panels/Panel.h"
#include "app/settings/Colours.h"
#include "base/os/PathDisplay.h"
#include "base/os/SystemError.h"
#include "base/strings/Utf16String.h"
#include "console/KeyCodes.h"
#include "fileops/CursorEntryPath.h"
#include "fileops/FileCommands.h"
#include "fileops/FileErrors.h"
#include "fileops/PanelFolder.h"
#include "ui/Dialog.h"
#include "ui/HelpTopics.h"
#include "ui/HelpViewer.h"
#include "ui/MessageBox.h"

const TAttributeBox AttributeBoxes[5] = {
    {"_Read Only", 0x1}, {"_Archive", 0x20}, {"_Hidden", 0x2}, {"_System", 0x4}, {"_Compressed", 0x800},
};

namespace {

const uint32_t CompressedAttribute = 0x800;
const uint32_t NormalAttribute = 0x80;
// What the system keeps itself and a write of attributes must not carry.
const uint32_t SystemKeptAttributes = 0x10 | 0x200 | 0x400 | 0x800 | 0x4000;
const int BoxColumn = 7;
const int BoxCount = 5;

// Runs the dialog until OK or Cancel; Help shows its page and goes on.
int RunWithHelp(Dialog& dialog) {
    static const TButtonDef buttons[] = {
        {13, "OK"}, {27, "Cancel"}, {static_cast<uint32_t>(KEY_F1), "Help"}, {0, nullptr}};
    dialog.AddButtonRow(-1, -1, 1, buttons);
    dialog.AddExitKey(KEY_F1);
    dialog.SetFocus(0);
    for (;;) {
        int key = dialog.Run();
        if (key == KEY_F1) {
            ShowHelp(HelpTopicAttributes);
            continue;
        }
        return key;
    }
}

// Compression set or cleared on the entry `item` of the open folder `walk`,
// through a handle opened relative to it (no link followed) that must be
// that entry. 0 or the error.
DWORD SetCompressionAt(CFolderWalk& walk, const TFolderItem& item, bool on) {
    return ActOnOpenedEntry(walk, item, true, [&](HANDLE h) {
        USHORT format = on ? COMPRESSION_FORMAT_DEFAULT : COMPRESSION_FORMAT_NONE;
        DWORD returned = 0;
        return DeviceIoControl(h, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr)
                   ? 0
                   : GetLastError();
    });
}

// What a file system without compression answers the switch with: Windows
// says "invalid function" (FAT, exFAT, and every file system here), some
// drivers "not supported".
bool IsNoCompressionHere(DWORD error) {
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
}

// Writes what changed for the entry `item` of the open folder `walk` (the
// path `path` shows it), acting relative to that folder: a link is left as
// it is, and said. A file system that does not compress files is said once
// for the run of the command (`toldNoCompression`), and the entries go on
// with their other attributes. false when the user stopped there.
bool ChangeAttributes(CFolderWalk& walk, const TFolderItem& item, const Westring& path, uint32_t wanted,
                      bool& toldNoCompression) {
    if (item.IsLink()) {
        return SayEntryLeftAlone(path, true);
    }
    const uint32_t old = item.attributes;
    const uint32_t notWritten = SystemKeptAttributes | NormalAttribute;
    uint32_t settable = wanted & ~notWritten;
    if (settable != (old & ~notWritten)) {
        // No attribute at all is said with the "normal" bit alone.
        if (SetAttributesWithRetry(walk.Handle(), item.name, path, settable != 0 ? settable : NormalAttribute) < 0) {
            return false;
        }
    }
    if ((wanted & CompressedAttribute) != (old & CompressedAttribute)) {
        DWORD error = SetCompressionAt(walk, item, (wanted & CompressedAttribute) != 0);
        if (IsNoCompressionHere(error)) {
            if (!toldNoCompression) {
                toldNoCompression = true;
                ShowMessageBox(Westring("This file system does not compress files"), path, MessageBoxOk);
            }
            return true;
        }
        if (error != 0) {
            return ShowMessageBox(FormatSystemError(error), item.name, MessageBoxOkCancel) != 27;
        }
    }
    return true;
}

void ChangeTaggedAttributes(CPanel* panel) {
    uint8_t colour = ColourOf(ColourMessages);
    uint8_t boxes[BoxCount] = {1, 1, 1, 1, 1};
    {
        Dialog dialog(-1, -3, 34, 11, colour);
        dialog.WriteCentred(-1, " File  Attributes ", colour);
        for (int i = 0; i < BoxCount; i++) {
            dialog.AddCheckBox3S(BoxColumn, 2 + i, i == 0 ? 1 : 0, &boxes[i], AttributeBoxes[i].label, 1);
        }
        if (RunWithHelp(dialog) != 13) {
            return;
        }
    }
    // The panel's folder is opened once the dialog has closed and must be
    // the one listed; each entry is examined and changed relative to it.
    CFolderWalk listed;
    if (PanelListsDiskFolder(panel) && OpenListedPanelFolder(panel, listed) != 0) {
        return;
    }
    bool toldNoCompression = false;
    ForEachTaggedEntry(panel, listed, [&](CFolderWalk& walk, const TFolderItem& item, const Westring& path) {
        return ChangeAttributes(walk, item, path, ApplyAttributeBoxes(item.attributes, boxes), toldNoCompression);
    });
}

void ChangeOneEntryAttributes(CPanel* panel) {
    Westring path = CursorEntryPath(panel);
    if (path.IsEmpty()) {
        return;
    }
    // The entry's folder is opened before the dialog shows what the entry
    // holds; the change is made there, and only to that entry.
    CFolderWalk listed;
    if (PanelListsDiskFolder(panel) && OpenListedPanelFolder(panel, listed) != 0) {
        return;
    }
    CFolderWalk own;
    CFolderWalk* walk = nullptr;
    TFolderItem shown;
    if (ExaminePanelEntry(listed, own, path, shown, walk) != 0) {
        ShowMessageBox(Westring("Unable to retrieve attributes for"), path, MessageBoxOk);
        return;
    }
    if (shown.IsLink()) {
        SayEntryLeftAlone(path, true);
        return;
    }
    const DWORD old = shown.attributes;
    uint8_t colour = ColourOf(ColourMessages);
    uint8_t boxes[BoxCount];
    for (int i = 0; i < BoxCount; i++) {
        boxes[i] = (old & AttributeBoxes[i].bit) != 0 ? 1 : 0;
    }
    Westring name = ExtractFileName(path);
    {
        Dialog dialog(-1, -3, 32, 11, colour);
        dialog.WriteCentred(-1, " File  Attributes ", colour);
        dialog.WriteWideCentred(0, ShortenedPathForDisplay(name, 26), colour);
        for (int i = 0; i < BoxCount; i++) {
            dialog.AddCheckBox(BoxColumn, 2 + i, i == 0 ? 1 : 0, &boxes[i], AttributeBoxes[i].label, 1);
        }
        if (RunWithHelp(dialog) != 13) {
            return;
        }
    }
    uint32_t wanted = old;
    for (int i = 0; i < BoxCount; i++) {
        wanted = boxes[i] != 0 ? wanted | AttributeBoxes[i].bit : wanted & ~AttributeBoxes[i].bit;
    }
    TFolderItem now;
    if (ExamineAgain(*walk, shown, now) != 0) {
        SayEntryLeftAlone(path, false);
        return;
    }
    bool toldNoCompression = false;
    ChangeAttributes(*walk, now, path, wanted, toldNoCompression);
}

}  // namespace

int SetAttributesWithRetry(HANDLE folder, const Westring& name, const Westring& path, uint32_t attributes) {
    Utf16String wide(name);
    for (;;) {
        if (SetFolderItemAttributesW(folder, wide.Data(), attributes)) {
            return 0;
        }
        DWORD error = GetLastError();
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, path.Data(), nullptr, 0);
        if (stop != 0) {
            return code;
        }
    }
}

uint32_t ApplyAttributeBoxes(uint32_t old, const uint8_t* boxes) {
    uint32_t result = old;
    for (int i = 0; i < BoxCount; i++) {
        if (boxes[i] == 2) {
            result |= AttributeBoxes[i].bit;
        } else if (boxes[i] == 0) {
            result &= ~AttributeBoxes[i].bit;
        }
    }
    return result;
}

void FileAttributesDialog(CPanel* panel) {
    if (panel->panelType == PANEL_INFO || panel->entryCount == 0) {
        return;
    }
    if (panel->taggedCount > 0 && panel->viewStyle != VIEW_TREE) {
        ChangeTaggedAttributes(panel);
    } else {
        ChangeOneEntryAttributes(panel);
    }
    RereadBothPanels();
}
