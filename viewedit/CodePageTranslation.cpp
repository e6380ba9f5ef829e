/*
 * Steps through the comma-separated code-page list in the settings, one entry per call, keeping
 * its place in TranslateCodePagePosition, and lets the user edit that list in a dialog; saving an
 * edited list restarts the stepping at its first entry.
 */
#include <cstdlib>

#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "app/settings/FieldKinds.h"
#include "base/strings/ConsoleCodePage.h"
#include "ui/Dialog.h"
#include "viewedit/FormatSelectDlg.h"
#include "viewedit/Viewer.h"
#include "viewedit/ViewerSearchState.h"

// With list "866,1251", calls yield 866 (position 4), then 1251 (position 8), then 0 with the
// position back at 0.
void NextTranslateCodePage(uint32_t& codePage, bool bothWays) {
    const Estring& list = Config.TranslateCP;
    if (TranslateCodePagePosition < 0 || TranslateCodePagePosition > list.Length())
        TranslateCodePagePosition = 0;
    Estring rest = list.Mid(TranslateCodePagePosition, list.Length() - TranslateCodePagePosition);
    if (TranslateCodePagePosition >= list.Length())
        rest.Clear();
    int comma = rest.Find(',');
    Estring token = comma >= 0 ? rest.Left(comma) : rest;
    TranslateCodePagePosition += token.Length() + (comma >= 0 ? 1 : 0);
    codePage = static_cast<uint32_t>(atoi(token.Data()));
    // An empty entry, as at the list's end, yields 0 and makes the next call start again at the
    // first entry.
    if (token.Trim().IsEmpty())
        TranslateCodePagePosition = 0;
    if (codePage != 0 && !AcceptCodePage(codePage, bothWays))
        codePage = 0;
    // A page equal to the current text code page's eight-bit page also yields 0.
    if (codePage == EightBitCodePageFor(GetTextCodePage()))
        codePage = 0;
}

int EditTranslateCodePages() {
    const uint8_t attribute = ColourOf(ColourMessages);
    Dialog dialog(-1, -4, 32, 5, attribute);
    dialog.WriteCentred(-1, " Code Page Translation ", attribute);
    Westring list(Config.TranslateCP.Data());
    dialog.AddStaticText(1, 1, "Code Page List:", attribute);
    dialog.AddStringField(17, 1, 1, list, 12, -1, FieldKindTranslateCP);
    // A dialog result of 27 leaves the setting as it was and returns -1.
    if (dialog.Run() == 27)
        return -1;
    Config.TranslateCP = list.ToLatin1();
    TranslateCodePagePosition = 0;
    return 0;
}
