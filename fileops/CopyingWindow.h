// The "Copying" / "Moving" window, kept across the items of one operation so
// that it is not drawn again for every file.
#pragma once

#include "base/strings/Westring.h"

class CCopyProgressWindow;
class Win;

// The window now, or null.
extern Win* CopyingWindow;
// The window wide enough for the lines; an existing one is kept when it is
// wide enough already.
void PrepareCopyingWindow(const char* verb, const Westring& source, const Westring& destination, const Westring& count,
                          CCopyProgressWindow* progress);
// The window for one item of `count`: its paths shortened to the screen, the
// count line only when there is more than one item.
void ShowCopyingNames(const char* verb, const Westring& source, const Westring& destination, int index, int count,
                      CCopyProgressWindow* progress);
// Puts the progress into the window and runs it.
void StartInCopyingWindow(CCopyProgressWindow* progress);
// "(index of count)".
Westring CountText(int index, int count);
void CloseCopyingWindow();
