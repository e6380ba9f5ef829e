#include "viewedit/FormatSelectDlg.h"

#include "app/settings/Colours.h"
#include "app/settings/FieldKinds.h"
#include "base/io/TextFile.h"
#include "base/strings/ConsoleCodePage.h"
#include "base/strings/Estring.h"
#include "ui/MessageBox.h"

namespace {

// Radio value and byte order for each encoding number.
struct TEncodingChoice {
    int32_t radio;
    uint8_t bigEndian;
};
const TEncodingChoice EncodingChoices[] = {
    {3, 0},  // UTF-32LE
    {3, 1},  // UTF-32BE
    {2, 0},  // UTF-16LE
    {2, 1},  // UTF-16BE
    {1, 0},  // UTF-8
    {0, 0},  // code page
};

}  // namespace

bool AcceptCodePage(UINT codePage, bool bothWays) {
    // A probe of one character each way: what the system cannot convert
    // gives nothing back.
    Westring probe;
    probe.AssignCodePage(" ", codePage);
    bool converts = probe.Length() == 1;
    if (converts && bothWays)
        converts = Estring(probe, codePage).Length() == 1;
    if (!converts) {
        Estring text;
        text.Format("Invalid code page %u: the system cannot convert it", codePage);
        ShowMessageBox(Westring(text.Data()), Westring(), 0);
    }
    return converts;
}

CFormatSelectDlg::CFormatSelectDlg(const char* title, int32_t* encoding, int32_t* codePage, uint8_t* byteOrderMark,
                                   int extraRows)
    : Dialog(-1, -4, 60, extraRows + 9, ColourOf(ColourMessages)), encoding(encoding), codePage(codePage),
      byteOrderMark(byteOrderMark), radio(0), bigEndian(0), lastRadio(0), startRadio(0),
      startByteOrderMark(*byteOrderMark) {
    const uint8_t attribute = Attribute();
    Estring framed = Estring(" ") + title + " ";
    WriteCentred(-1, framed.Data(), attribute);
    if (*encoding >= 0 && *encoding < int32_t(sizeof EncodingChoices / sizeof EncodingChoices[0])) {
        radio = EncodingChoices[*encoding].radio;
        bigEndian = EncodingChoices[*encoding].bigEndian;
    }
    startRadio = lastRadio = radio;
    if (*codePage == 0)
        *codePage = static_cast<int32_t>(EightBitCodePageFor(GetTextCodePage()));

    const int y = extraRows;
    WriteText(1, y + 1, "File Format:", attribute);
    AddRadioButton(14, y + 1, 2, &radio, 0, "Code Page");
    AddRadioButton(14, y + 2, 0, &radio, 1, "UTF-8");
    AddRadioButton(14, y + 3, 0, &radio, 2, "UTF-16");
    AddRadioButton(14, y + 4, 0, &radio, 3, "UTF-32");
    WriteHotKeyText(34, y + 1, "Code Page:", "p", attribute);
    AddIntegerField(45, y + 1, 1, codePage, 5, 0, FieldKindNoHistory);
    AddCheckBox(34, y + 2, 1, byteOrderMark, "Byte Order Mark", 1);
    AddCheckBox(34, y + 3, 0, &bigEndian, "Big-Endian", 1);
    AddOkCancelButtons(-1, -1, 1);
    // The buttons have none; Save As gives its name field n when it adds it
    // (after the buttons, so that no button takes the name's letter).
    SetHotKeys("c863pbe", 7);
}

void CFormatSelectDlg::OnEventHandled() {
    if (radio == lastRadio)
        return;
    if (radio == startRadio) {
        *byteOrderMark = startByteOrderMark;
        DrawElement(-1);
    } else if (radio == 2 || radio == 3) {
        *byteOrderMark = 1;
        DrawElement(-1);
    }
    lastRadio = radio;
}

int CFormatSelectDlg::Run() {
    int result;
    for (;;) {
        result = Dialog::Run();
        if (result == 27)
            break;
        // A code page the system cannot convert is refused here, where it
        // was typed; the dialog stays for another choice or Esc.
        if (result == 13 && (radio != 0 || AcceptCodePage(UINT(*codePage), bothWays)))
            break;
    }
    if (result == 13) {
        switch (radio) {
        case 1: *encoding = CTextFile::EncodingUtf8; break;
        case 2: *encoding = CTextFile::EncodingUtf16LE + bigEndian; break;
        case 3: *encoding = CTextFile::EncodingUtf32LE + bigEndian; break;
        default: *encoding = CTextFile::EncodingCodePage; break;
        }
    }
    return result;
}
