/*
 * Holds three option commands. The filter dialog runs until the typed mask expression parses or
 * the user presses Esc. The full-screen toggle closes the panel windows that are shown, flips the
 * setting and reopens them. The confirmations dialog shows the bits of Config.Confirmations as
 * check boxes.
 */
#include "app/program/OptionDialogs.h"

#include "app/panels/Panel.h"
#include "app/panels/PanelWindow.h"
#include "app/program/AppSupport.h"
#include "app/settings/Colours.h"
#include "app/settings/FieldKinds.h"
#include "base/mask/MaskExpression.h"
#include "console/KeyCodes.h"
#include "ui/Dialog.h"
#include "ui/HelpTopics.h"
#include "ui/HelpViewer.h"
#include "ui/MessageBox.h"

// Entry i labels bit i of Config.Confirmations in ConfirmationsDialog, so the order of the labels
// must follow the order of the bits.
const char* const ConfirmationNames[ConfirmationCount] = {
    "Delete File/Empty Directory",
    "Delete Tagged Files",
    "Delete Non-empty Directory",
    "Quit Quorvane",
    "\"YES\" prompt for Non-Empty Directory",
};

// The dialog edits a copy of the filter, so Esc returns false with panel->filter unchanged; the
// filter is replaced only after CheckSyntax accepts the text.
bool PanelFilterDialog(int side) {
    CPanel* panel = &Panels[side];
    const uint8_t attribute = ColourOf(ColourMessages);
    Westring text = panel->filter;
    Estring title;
    title.Format("Filter for %s panel", side == 0 ? "left" : "right");
    Dialog dialog(-1, 5, 76, 5 + 8 - 1, attribute);
    dialog.WriteText(1, 0, title.Data(), attribute);
    dialog.AddStringField(1, 1, 1, text, 72, -1, FieldKindPanelFilter);
    for (;;) {
        if (dialog.Run() == KEY_ESC) {
            return false;
        }
        MaskExpression expression;
        if (expression.CheckSyntax(text)) {
            break;
        }
        // After the error box the loop runs the dialog again with the typed text kept, so the user
        // can correct it.
        ShowMessageBox(Westring("Error in expression"), expression.ErrorMessage(), 0);
    }
    panel->filter = text;
    return true;
}

void ToggleFullScreen() {
    bool showing[2];
    for (int side = 0; side < 2; side++) {
        CPanel* panel = &Panels[side];
        // Only panels that were on are closed here and reopened below; a hidden panel is just
        // flagged with needsReread.
        showing[side] = panel->isOn != 0;
        if (showing[side]) {
            ClosePanelWindow(panel);
        } else {
            panel->needsReread = 1;
        }
    }
    // The windows are closed before the flip and reopened only after UpdatePanelHeight has run for
    // the new setting.
    Config.FullScreen = Config.FullScreen ? 0 : 1;
    UpdatePanelHeight();
    for (int side = 0; side < 2; side++) {
        if (showing[side]) {
            OpenPanelWindow(&Panels[side], side);
        }
    }
}

void ConfirmationsDialog() {
    const uint8_t attribute = ColourOf(ColourMessages);
    uint8_t ticked[ConfirmationCount];
    for (int i = 0; i < ConfirmationCount; i++) {
        // A set bit turns a confirmation off, so a box is ticked when its bit is clear; with
        // Confirmations 0b00100, every box except "Delete Non-empty Directory" starts ticked.
        ticked[i] = (Config.Confirmations & (1u << i)) == 0 ? 1 : 0;
    }
    // The longest label ends one column short of the right frame; a blank
    // row stands above the boxes and below the buttons.
    Dialog dialog(-1, 5, 46, 5 + 11 - 1, attribute);
    dialog.WriteCentred(-1, " Confirmations ", attribute);
    for (int i = 0; i < ConfirmationCount; i++) {
        dialog.AddCheckBox(1, 1 + i, i == 0 ? 1 : 0, &ticked[i], ConfirmationNames[i], 1);
    }
    dialog.AddPushButton(7, 7, 1, KEY_ENTER, "_OK");
    dialog.AddPushButton(15, 7, 0, KEY_ESC, "Cancel");
    dialog.AddPushButton(27, 7, 0, KEY_F1, "Help");
    for (;;) {
        int result = dialog.Run();
        // F1 shows help and runs the dialog again with the ticks kept; Esc or any other result
        // that is not Enter returns without touching Config.
        if (result == KEY_F1) {
            ShowHelp(HelpTopicConfirmations);
            continue;
        }
        if (result != KEY_ENTER) {
            return;
        }
        break;
    }
    // The mask is rebuilt from zero, so only the low ConfirmationCount bits can end up set.
    uint32_t bits = 0;
    for (int i = 0; i < ConfirmationCount; i++) {
        if (!ticked[i]) {
            bits |= 1u << i;
        }
    }
    Config.Confirmations = bits;
}
