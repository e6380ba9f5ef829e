/*
 * Keeps one shared message window for a copy or move and hands it to the progress display.
 * ShowCopyingNames shortens the paths to the screen and builds the count line.
 * PrepareCopyingWindow replaces the window only when the current one is too narrow for those
 * lines. StartInCopyingWindow points the progress at whichever window exists now before starting
 * it, and CloseCopyingWindow deletes it and clears the global.
 */
#include "fileops/CopyingWindow.h"

#include <cstdio>

#include "app/settings/Colours.h"
#include "base/os/PathDisplay.h"
#include "console/ScreenSize.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/CopyQuestions.h"
#include "ui/Win.h"

Win* CopyingWindow = nullptr;

void PrepareCopyingWindow(const char* verb, const Westring& source, const Westring& destination, const Westring& count,
                          CCopyProgressWindow* progress) {
    // The width is at least 44, else the longest line, made even and then widened by 2: a
    // 47-character line gives 48 + 2 = 50, a window 52 wide.
    int w = 44;
    w = source.Length() > w ? source.Length() : w;
    w = destination.Length() > w ? destination.Length() : w;
    w = count.Length() > w ? count.Length() : w;
    w += (w & 1) + 2;
    // A window already wide enough is reused, so a shorter later name never shrinks or redraws it.
    if (CopyingWindow != nullptr && CopyingWindow->ClientWidth() >= w) {
        return;
    }
    // The redraw is stopped before the old window is deleted, so it never draws into a freed
    // window.
    StopProgress(progress);
    delete CopyingWindow;
    uint8_t colour = ColourOf(ColourMessages);
    CopyingWindow = new Win(-1, -4, w + 2, 9, colour, colour, 0);
    CopyingWindow->WriteCentred(0, verb, colour);
    CopyingWindow->WriteCentred(2, "to", colour);
    if (progress != nullptr) {
        progress->SetWindow(CopyingWindow);
        // The names go into the new window now, on this thread (the redraw
        // thread was stopped above): a question asked before the progress
        // runs (a rename onto an existing file) has them behind it. The
        // count line is the caller's to give.
        progress->SetNames(source, destination, Westring());
        DrawCopyProgress(progress);
    }
}

void ShowCopyingNames(const char* verb, const Westring& source, const Westring& destination, int index, int count,
                      CCopyProgressWindow* progress) {
    Westring shownSource = ShortenedPathForDisplay(source, ScreenColumns - 10);
    Westring shownDestination = ShortenedPathForDisplay(destination, ScreenColumns - 10);
    Westring count_ = CountText(index, count);
    PrepareCopyingWindow(verb, shownSource, shownDestination, count_, progress);
    if (progress != nullptr) {
        // The count line is left empty for a single item.
        progress->SetNames(shownSource, shownDestination, count > 1 ? count_ : Westring());
    }
}

Westring CountText(int index, int count) {
    char text[48];
    snprintf(text, sizeof text, "(%d of %d)", index, count);
    return Westring(text);
}

void StartInCopyingWindow(CCopyProgressWindow* progress) {
    if (progress == nullptr) {
        return;
    }
    // PrepareCopyingWindow may have replaced the window since the progress was attached.
    if (progress->Window() != CopyingWindow) {
        progress->SetWindow(CopyingWindow);
    }
    progress->Start();
}

void CloseCopyingWindow() {
    delete CopyingWindow;
    CopyingWindow = nullptr;
}
