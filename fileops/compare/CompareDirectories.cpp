/*
 * Compares the files of the left and right panels and tags them. The options dialog stores its
 * choices in the CMP settings; each left file is then paired with a right file by name through
 * PairNames. Pairs are tagged by the date rule, the size rule and, if asked, by contents, and
 * files with no partner are tagged when that option is on. Timestamps on both sides are rounded to
 * one resolution taken from both panels' entries before they are compared. Contents are read
 * through each side's TSide, which opens the folder its panel listed once. A failed or cancelled
 * content comparison clears every tag on both panels.
 */
#include "fileops/compare/CompareDirectories.h"

#include <algorithm>

#include "app/panels/Panel.h"
#include "app/panels/PanelDraw.h"
#include "app/panels/PanelTagging.h"
#include "app/panels/PanelTags.h"
#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "app/settings/FieldKinds.h"
#include "base/mask/MaskExpression.h"
#include "base/os/FileIdentity.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Str32.h"
#include "console/KeyCodes.h"
#include "fileops/FieldHotLetter.h"
#include "fileops/FileCommands.h"
#include "fileops/PanelFolder.h"
#include "fileops/TimestampResolution.h"
#include "fileops/compare/CompareFileContents.h"
#include "ui/Dialog.h"
#include "ui/HelpTopics.h"
#include "ui/HelpViewer.h"
#include "ui/MessageBox.h"

namespace {

// The longest mask the dialog's mask field accepts.
const int MaskLength = 100;
// The directory bit of an entry's attributes.
const uint16_t AttrDirectory = 0x10;

// The values of the CMPTime and CMPSize settings: each is the index of its radio button, in the
// order of the dialog's label arrays.
enum { CompareIgnore = 0, CompareTagGreater = 1, CompareTagSmaller = 2, CompareTagDifferent = 3 };

// The ".." entry, which stands for the parent and is never compared.
bool IsParentEntry(const entry* item) {
    return item->name[0] == '.' && item->name[1] == '.' && item->name[2] == 0;
}

bool IsDirectory(const entry* item) {
    return (item->attributes & AttrDirectory) != 0;
}

// Left files of this name, in any case, are left out of the comparison.
bool IsDescriptionName(const char32_t* name) {
    static const char32_t description[] = U"descript.ion";
    return Str32CompareNoCase(name, description) == 0;
}

// Only a visible file panel that is not in tree view can take part; both panels must pass before
// the dialog opens.
bool CanCompare(const CPanel* panel) {
    return IsPanelVisible(panel) && panel->panelType == PANEL_FILES && panel->viewStyle != VIEW_TREE;
}

// One side of the comparison: its panel, directory and a mask object that
// caches what the mask looks up in that directory.
struct TSide {
    CPanel* panel;
    Westring directory;
    MaskExpression mask;
    // The folder the panel listed, opened at the first content comparison:
    // the files are read relative to it, never by path again.
    CFolderWalk folder;
    bool folderOpened = false;

    // Where the contents of `item` are read from: the folder the panel
    // listed, opened and checked once (null, when the panel lists no folder
    // on disk or the entry was listed as a link, which is read as the user
    // chose it, through its name). False when the folder is no longer the one
    // listed, or cannot be opened (the user was told).
    bool FolderFor(const entry* item, CFolderWalk*& at) {
        at = nullptr;
        // A link, or a panel with no disk folder behind it, gets a null folder and true:
        // CompareFileContents then opens the file by its path.
        if ((item->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !PanelListsDiskFolder(panel)) {
            return true;
        }
        if (!folderOpened) {
            // A nonzero result is a failure; folderOpened stays false, so a later call would try
            // to open the folder again.
            if (OpenListedPanelFolder(panel, folder) != 0) {
                return false;
            }
            folderOpened = true;
        }
        at = &folder;
        return true;
    }

    // Match returns 1 for a match; every other result counts as no match.
    bool Matches(const entry* item) { return mask.Match(Config.CMPMask, directory, item) == 1; }
    // Tags only a file the mask lets through.
    void Tag(entry* item) {
        if (Matches(item)) {
            PanelSetEntryTag(panel, item, 1);
        }
    }
};

// The sign of a comparison, for the tagging rules.
int Sign(int64_t a, int64_t b) {
    // Maps two values to -1, 0 or 1, the order TagByRule expects.
    return a < b ? -1 : a > b ? 1 : 0;
}

// Tags by one condition: 1 the greater side, 2 the smaller, 3 both when they
// differ.
void TagByRule(int rule, int order, TSide& left, entry* l, TSide& right, entry* r) {
    // Equal values and the Ignore rule tag nothing. With rule 1 (greater) and order -1, only the
    // right entry is tagged; with rule 3, both are tagged.
    if (order == 0 || rule == CompareIgnore) {
        return;
    }
    bool tagLeft = rule == CompareTagDifferent || (rule == CompareTagGreater && order > 0) ||
                   (rule == CompareTagSmaller && order < 0);
    bool tagRight = rule == CompareTagDifferent || (rule == CompareTagGreater && order < 0) ||
                    (rule == CompareTagSmaller && order > 0);
    if (tagLeft) {
        left.Tag(l);
    }
    if (tagRight) {
        right.Tag(r);
    }
}

// A tag value of -1 untags the entry.
void ClearAllTags(CPanel* panel) {
    for (int i = 0; i < panel->entryCount; i++) {
        PanelSetEntryTag(panel, panel->entries[i], -1);
    }
}

}  // namespace

// Works on indices into right sorted case-blind, so that each left name finds its run of spellings
// with one binary search instead of a scan.
void PairNames(const std::vector<const char32_t*>& left, const std::vector<const char32_t*>& right,
               std::vector<int>& partner, const TOneFileTest& oneFile) {
    // The right names in the order of case-blind comparison, exact ties broken
    // exactly, so that every spelling of a name stands in one run.
    std::vector<int> order(right.size());
    for (size_t i = 0; i < order.size(); i++) {
        order[i] = static_cast<int>(i);
    }
    // Names equal case-blind are ordered exactly, which keeps each run in a fixed order.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        int c = Str32CompareNoCase(right[a], right[b]);
        return c != 0 ? c < 0 : Str32Compare(right[a], right[b]) < 0;
    });
    // Finds the first sorted index whose name is not case-blind smaller than the key: the start of
    // the key's run, or the end when there is no such run.
    auto runStart = [&](const char32_t* name) {
        return std::lower_bound(order.begin(), order.end(), name, [&](int item, const char32_t* key) {
            return Str32CompareNoCase(right[item], key) < 0;
        });
    };
    std::vector<bool> taken(right.size(), false);
    partner.assign(left.size(), -1);
    // Pass 0 pairs exact spellings only. Pass 1 pairs the rest with any spelling in the run.
    // Example: left {Src, src}, right {src}: pass 0 gives src its partner, and in pass 1 Src finds
    // only that taken src, so it stays -1.
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i < left.size(); i++) {
            if (partner[i] >= 0) {
                continue;
            }
            for (auto it = runStart(left[i]); it != order.end() && Str32CompareNoCase(right[*it], left[i]) == 0; ++it) {
                bool pairs = pass == 0 ? Str32Compare(right[*it], left[i]) == 0
                                       : !oneFile || oneFile(i, static_cast<size_t>(*it));
                // The first right index in the run that is untaken and passes the test wins; taken
                // keeps one right name from having two left partners.
                if (!taken[*it] && pairs) {
                    partner[i] = *it;
                    taken[*it] = true;
                    break;
                }
            }
        }
    }
}

int CompareDirectoriesDialog() {
    const uint8_t colour = ColourOf(ColourMessages);
    // An archive on either panel turns content comparison off before the setting is read, and the
    // check box is not offered.
    bool archive = Panels[0].archive != nullptr || Panels[1].archive != nullptr;
    if (archive) {
        Config.CMPContents = 0;
    }
    int32_t timeRule = Config.CMPTime;
    int32_t sizeRule = Config.CMPSize;
    uint8_t unmatched = Config.CMPUnmatched;
    uint8_t contents = Config.CMPContents;
    Westring mask = Config.CMPMask;
    Dialog dialog(-1, -2, 46, 14, colour);
    dialog.WriteCentred(-1, " Directory Compare ", colour);
    dialog.WriteText(1, 1, "Date/Time", colour);
    dialog.WriteText(24, 1, "Size", colour);
    static const char* const timeLabels[] = {"Ignore Date", "Tag Newer", "Tag Older", "Tag Different"};
    static const char* const sizeLabels[] = {"Ignore Size", "Tag Larger", "Tag Smaller", "Tag Different"};
    for (int i = 0; i < 4; i++) {
        dialog.AddRadioButton(1, 3 + i, i == 0 ? 2 : 0, &timeRule, i, timeLabels[i]);
    }
    for (int i = 0; i < 4; i++) {
        dialog.AddRadioButton(24, 3 + i, i == 0 ? 2 : 0, &sizeRule, i, sizeLabels[i]);
    }
    dialog.AddCheckBox(1, 8, 1, &unmatched, "Tag Unmatched", 1);
    if (!archive) {
        dialog.AddCheckBox(1, 9, 1, &contents, "Compare Contents", 1);
    }
    dialog.WriteHotKeyText(24, 8, "Mask", "m", colour);
    int field = dialog.AddStringField(29, 8, 1, mask, 14, MaskLength, FieldKindCompareMask);
    dialog.AddPushButton(8, 11, 1, KEY_ENTER, "_OK");
    dialog.AddPushButton(16, 11, 0, KEY_ESC, "Cancel");
    dialog.AddPushButton(28, 11, 0, KEY_F1, "Help");
    dialog.AddExitKey(KEY_F1);
    SetFieldHotLetter(dialog, field, 'm');
    // F1 shows help and reruns the dialog; any exit other than Enter cancels with Config
    // untouched. Enter with a mask that fails the syntax check shows the error and reruns the
    // dialog with the edits kept.
    for (;;) {
        int result = dialog.Run();
        if (result == KEY_F1) {
            ShowHelp(HelpTopicCompare);
            continue;
        }
        if (result != KEY_ENTER) {
            return -1;
        }
        MaskExpression check;
        if (check.CheckSyntax(mask)) {
            break;
        }
        ShowMessageBox(Westring("Error in Mask expression"), check.ErrorMessage(), MessageBoxOk);
    }
    // The values are copied into Config only after the dialog is committed and the mask has
    // parsed.
    dialog.CommitAll();
    Config.CMPTime = timeRule;
    Config.CMPSize = sizeRule;
    Config.CMPUnmatched = unmatched;
    Config.CMPContents = archive ? 0 : contents;
    Config.CMPMask = mask;
    return 0;
}

void CompareDirectories() {
    TSide left;
    TSide right;
    left.panel = &Panels[0];
    right.panel = &Panels[1];
    if (!CanCompare(left.panel) || !CanCompare(right.panel)) {
        return;
    }
    if (CompareDirectoriesDialog() != 0) {
        return;
    }
    left.directory = GetPanelDirectory(left.panel);
    right.directory = GetPanelDirectory(right.panel);

    // This pass untags every left entry, directories included, and takes a resolution from every
    // entry except "..".
    int resolution = ResolutionEvenSeconds;
    for (int i = 0; i < left.panel->entryCount; i++) {
        entry* item = left.panel->entries[i];
        PanelSetEntryTag(left.panel, item, -1);
        if (!IsParentEntry(item)) {
            resolution = std::max(resolution, GetTimestampResolution(item->time));
        }
    }

    // Every right file starts tagged as unmatched (when asked); a partner
    // takes the tag off again.
    std::vector<entry*> rightFiles;
    int rightResolution = ResolutionEvenSeconds;
    for (int i = 0; i < right.panel->entryCount; i++) {
        entry* item = right.panel->entries[i];
        bool file = !IsDirectory(item) && !IsParentEntry(item);
        // When unmatched files are to be tagged, every right file the mask lets through starts
        // tagged, except system metadata files; those are still paired.
        bool tag = Config.CMPUnmatched && file && !IsSystemMetadataFile(item->name) && right.Matches(item);
        PanelSetEntryTag(right.panel, item, tag ? 1 : -1);
        if (file) {
            rightFiles.push_back(item);
            rightResolution = std::max(rightResolution, GetTimestampResolution(item->time));
        }
    }
    // Both sides' timestamps are rounded to this single resolution, so a pair is judged under one
    // rule.
    resolution = std::min(resolution, rightResolution);

    std::vector<entry*> leftFiles;
    for (int i = 0; i < left.panel->entryCount; i++) {
        entry* item = left.panel->entries[i];
        // Unlike the right side, the left side drops descript.ion files, so such a file on the
        // right has no partner.
        if (!IsDirectory(item) && !IsParentEntry(item) && !IsDescriptionName(item->name)) {
            leftFiles.push_back(item);
        }
    }
    std::vector<const char32_t*> leftNames;
    std::vector<const char32_t*> rightNames;
    for (entry* item : leftFiles) {
        leftNames.push_back(item->name);
    }
    for (entry* item : rightFiles) {
        rightNames.push_back(item->name);
    }
    // Two spellings are one file only where a file system takes the one for
    // the other; asked of a panel that shows a folder (an archive cannot be
    // asked, and there the names pair as on Windows).
    TOneFileTest oneFile = [&](size_t i, size_t j) {
        // Asks the right panel's folder, or failing that the left's, whether the two spellings
        // open one file. When both panels are archives, every case-only pair counts as one file.
        for (const TSide* side : {&right, &left}) {
            if (side->panel->archive == nullptr) {
                const Westring folder = AddTrailingBackslash(side->directory);
                return IsSameFile(folder + Westring(leftNames[i]), folder + Westring(rightNames[j]));
            }
        }
        return true;
    };
    std::vector<int> partner;
    PairNames(leftNames, rightNames, partner, oneFile);

    bool stopped = false;
    // The loop ends at the first content comparison that fails or is cancelled.
    for (size_t i = 0; i < leftFiles.size() && !stopped; i++) {
        entry* l = leftFiles[i];
        // A left file with no partner is tagged only if the mask lets it through.
        if (partner[i] < 0) {
            if (Config.CMPUnmatched) {
                left.Tag(l);
            }
            continue;
        }
        entry* r = rightFiles[partner[i]];
        // Taking the tags off the pair removes the right file's unmatched pre-tag; the rules below
        // then tag it afresh.
        PanelSetEntryTag(left.panel, l, -1);
        PanelSetEntryTag(right.panel, r, -1);
        TTimestamp lt = RoundTimestamp(l->time, resolution);
        TTimestamp rt = RoundTimestamp(r->time, resolution);
        TagByRule(Config.CMPTime, CompareTimestamps(lt, rt), left, l, right, r);
        int64_t ls = static_cast<int64_t>(l->size);
        int64_t rs = static_cast<int64_t>(r->size);
        TagByRule(Config.CMPSize, Sign(ls, rs), left, l, right, r);
        // Contents are skipped when the option is off, or when both files are already tagged and
        // reading could add nothing.
        if (!Config.CMPContents || (l->tagged && r->tagged)) {
            continue;
        }
        CFolderWalk* leftFolder = nullptr;
        CFolderWalk* rightFolder = nullptr;
        // Sizes that differ count as different contents without reading. A folder that cannot be
        // opened gives -1, like a failed read. Otherwise CompareFileContents gives 0, 1 or -1.
        int different = ls != rs ? 1
                        : !left.FolderFor(l, leftFolder) || !right.FolderFor(r, rightFolder)
                            ? -1
                            : CompareFileContents(AddTrailingBackslash(left.directory) + Westring(l->name),
                                                  AddTrailingBackslash(right.directory) + Westring(r->name),
                                                  leftFolder, rightFolder);
        if (different < 0) {
            stopped = true;
        } else if (different == 1) {
            left.Tag(l);
            right.Tag(r);
        }
    }
    // After a stop, no partial result is left: both panels lose every tag.
    if (stopped) {
        ClearAllTags(left.panel);
        ClearAllTags(right.panel);
    }
    RedrawPanel(left.panel);
    RedrawPanel(right.panel);
    // The message appears only after a finished run that tagged nothing on either side.
    if (!stopped && left.panel->taggedCount == 0 && right.panel->taggedCount == 0) {
        ShowMessageBox(Westring("No files meet the specified conditions"), Westring(), MessageBoxNormal);
    }
}
