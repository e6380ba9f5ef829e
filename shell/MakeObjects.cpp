/*
 * Makes launchable objects from the panel: MakeObjectsCommand asks AskForObjects for confirmation,
 * then calls MakeProgmanItem either for the entry under the cursor or for each tagged entry. A
 * single program gets a title the user may edit, proposed by TitleFromFileName. Every other object
 * is named by NameWithoutExtension.
 */
#include "shell/MakeObjects.h"

#include "app/panels/Panel.h"
#include "app/panels/PanelDraw.h"
#include "app/settings/Colours.h"
#include "app/settings/FieldKinds.h"
#include "base/os/PathDisplay.h"
#include "console/KeyCodes.h"
#include "console/ScreenSize.h"
#include "shell/ProgramSearch.h"
#include "shell/Shortcuts.h"
#include "ui/Dialog.h"

Westring NameWithoutExtension(const Westring& name) {
    int dot = name.Length() - 1;
    // The scan stops before index 0, so a leading dot is not an extension: "a.b.txt" gives "a.b",
    // while ".profile" and "readme" come back whole.
    while (dot > 0 && name[dot] != '.') {
        dot--;
    }
    return dot > 0 ? name.Left(dot) : name;
}

Westring TitleFromFileName(const Westring& name) {
    Westring title = NameWithoutExtension(name).ToLower();
    if (!title.IsEmpty()) {
        // For example, "NOTEPAD.EXE" becomes "notepad" and then "Notepad".
        title = title.Left(1).ToUpper() + title.Mid(1, title.Length());
    }
    return title;
}

namespace {

// OK (true) or Cancel for the objects; `title` is the one entry's title
// (not asked for the tagged entries, nor for a file that is no program).
bool AskForObjects(CPanel* panel, const entry* item, Westring& title) {
    uint8_t colour = ColourOf(ColourMessages);
    // With tagged entries, only a count is confirmed and no title is asked for.
    if (panel->taggedCount > 0) {
        Dialog dialog(-1, -3, 44, 8, colour);
        Estring text;
        text.Format("Make %d objects", panel->taggedCount);
        dialog.WriteCentred(0, text.Data(), colour);
        dialog.AddOkCancelButtons(-1, -1, 1);
        return dialog.Run() == KEY_ENTER;
    }
    Westring name(item->name);
    Westring shown = name;
    ShortenPathForDisplay(shown, ScreenColumns - 10);
    bool program =
        GetProgramKindByExtension(AddTrailingBackslash(GetPanelDirectory(panel)) + name) != ProgramKindNotProgram;
    // A program's title is proposed in the field; any other object keeps
    // the name as it is.
    title = program ? TitleFromFileName(name) : Westring();
    int width = shown.Length() > 40 ? shown.Length() : 40;
    // This makes the width even and adds a margin: a 45-column name gives 45 + 1 + 4 = 50, and the
    // minimum 40 gives 44.
    width += (width & 1) + 4;
    Dialog dialog(-1, -3, width, program ? 8 : 6, colour);
    dialog.WriteCentred(0, "Make an object for", colour);
    Estring text;
    shown.ToUtf8(text);
    dialog.WriteCentred(1, text.Data(), colour);
    if (program) {
        dialog.AddStaticText(1, 3, "Title:", colour);
        dialog.AddStringField(8, 3, 1, title, 33, 250, FieldKindNoHistory);
    }
    dialog.AddOkCancelButtons(-1, -1, 1);
    return dialog.Run() == KEY_ENTER;
}

}  // namespace

void MakeObjectsCommand(CPanel* panel) {
    entry* current = panel->CursorEntry();
    if (panel->entryCount == 0 || current == nullptr) {
        return;
    }
    Westring title;
    if (!AskForObjects(panel, current, title)) {
        return;
    }
    Westring directory = GetPanelDirectory(panel);
    if (panel->taggedCount == 0) {
        Westring name(current->name);
        // The title is empty for a non-program, or when the user cleared the field; either way the
        // name without its extension is used.
        MakeProgmanItem(directory, name, title.IsEmpty() ? NameWithoutExtension(name) : title, false);
        return;
    }
    for (int i = 0; i < panel->entryCount; i++) {
        entry* item = panel->entries[i];
        if (!item->tagged) {
            continue;
        }
        Westring name(item->name);
        MakeProgmanItem(directory, name, NameWithoutExtension(name), false);
        // Each entry is untagged as its object is made, and the panel is redrawn once the loop
        // ends.
        item->tagged = 0;
        panel->taggedCount--;
    }
    RedrawPanel(panel);
}
