// CFormatSelectDlg: chooses a file's format: code page, UTF-8, UTF-16 or
// UTF-32, the code page number, the byte-order mark and the byte order. The
// viewer's and the editor's "Select File Encoding" and the editor's Save As
// build on it.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "ui/Dialog.h"

// Whether the system converts text of the code page into characters and,
// with bothWays, characters back into its bytes (text that may be saved).
// When it does not, the user is told and the answer is false: a code page
// that converts nothing would show every line blank and save them so.
bool AcceptCodePage(UINT codePage, bool bothWays);

class CFormatSelectDlg : public Dialog {
public:
    // The values are read at construction and written by Run on Enter;
    // extraRows rows above the format fields are left for a subclass.
    CFormatSelectDlg(const char* title, int32_t* encoding, int32_t* codePage, uint8_t* byteOrderMark,
                     int extraRows = 0);
    // 13 (the values set) or 27.
    int Run();

    // The chosen format is only read (the viewer): a code page the system
    // decodes but cannot write is good enough.
    void ForReadingOnly() { bothWays = false; }

    int32_t RadioValue() const { return radio; }
    uint8_t BigEndian() const { return bigEndian; }

protected:
    void OnEventHandled() override;

    int32_t* encoding;
    int32_t* codePage;
    uint8_t* byteOrderMark;
    int32_t radio;  // 0 code page, 1 UTF-8, 2 UTF-16, 3 UTF-32
    uint8_t bigEndian;
    int32_t lastRadio;
    int32_t startRadio;
    uint8_t startByteOrderMark;
    bool bothWays = true;
};
