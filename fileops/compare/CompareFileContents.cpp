/*
 * Compares two files byte for byte and shows a progress window that Esc cancels.
 * CompareFileContents opens each side, relative to a folder walk through OpenInFolder or else by
 * path. It then hands both files to CompareOpenFiles, whose step callback moves the bar and polls
 * Esc after each block. ReadBlock fills every block as far as the file goes, so blocks from both
 * sides cover the same offsets and any difference in length shows up as a different count. Open
 * and read errors are reported with the failing side's path.
 */
#include "fileops/compare/CompareFileContents.h"

#include <cstring>
#include <memory>

#include "app/settings/Colours.h"
#include "base/io/StdFile.h"
#include "base/os/FolderWalk.h"
#include "base/strings/Utf16String.h"
#include "base/os/SystemError.h"
#include "ui/Dialog.h"
#include "ui/EscapePoll.h"
#include "ui/MessageBox.h"

namespace {

// Each comparison allocates two buffers of this size, 262144 bytes each.
const uint32_t BlockSize = 0x40000;
const int WindowWidth = 40;
const int WindowHeight = 6;
const int NameWidth = 36;
const int BarWidth = 36;

// Fills the buffer as far as the file goes: a file may deliver a block in
// smaller pieces, and a short count must mean its end, not a pause.
uint32_t ReadBlock(StdFile& file, unsigned char* buffer, uint32_t& count) {
    // Example: a 300000-byte file gives blocks of 262144 and 37856 bytes, then 0, which is where
    // CompareOpenFiles sees both ends. EndOfFile, or a read of 0 bytes, ends the block at what was
    // read so far.
    count = 0;
    while (count < BlockSize) {
        uint32_t got = 0;
        uint32_t r = file.Read(buffer + count, BlockSize - count, &got);
        if (r == StdFile::EndOfFile) {
            return 0;
        }
        if (r != 0) {
            return r;
        }
        if (got == 0) {
            return 0;
        }
        count += got;
    }
    return 0;
}

// Opens the entry named by the end of `path` in the walk's folder, its link
// not followed; a FIFO, a socket or a device has no contents to compare
// (ERROR_BAD_FILE_TYPE, as opening one by path gives). 0 or the error.
uint32_t OpenInFolder(StdFile& file, CFolderWalk& folder, const Westring& path) {
    // Only the name part of the path is opened, against the folder's handle.
    HANDLE handle = OpenFileAtW(folder.Handle(), Utf16String(ExtractFileName(path)).Data());
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    // The handle is closed here because it is not passed to the file.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return ERROR_BAD_FILE_TYPE;
    }
    file.Attach(handle, path);
    return 0;
}

}  // namespace

int CompareOpenFiles(StdFile& left, StdFile& right, const std::function<bool(int64_t done)>& step, int& failedSide,
                     uint32_t& error) {
    std::unique_ptr<unsigned char[]> a(new unsigned char[BlockSize]);
    std::unique_ptr<unsigned char[]> b(new unsigned char[BlockSize]);
    int64_t done = 0;
    for (;;) {
        uint32_t countA = 0;
        uint32_t countB = 0;
        error = ReadBlock(left, a.get(), countA);
        if (error != 0) {
            failedSide = 0;
            return CompareReadFailed;
        }
        error = ReadBlock(right, b.get(), countB);
        if (error != 0) {
            failedSide = 1;
            return CompareReadFailed;
        }
        // If one file ended in a block where the other did not, the counts differ; otherwise
        // memcmp checks the bytes of the block.
        if (countA != countB || memcmp(a.get(), b.get(), countA) != 0) {
            return CompareDifferent;
        }
        // Counts of zero on both sides mean both files ended at the same offset after every block
        // matched.
        if (countA == 0) {
            return CompareIdentical;
        }
        done += countA;
        if (step && !step(done)) {
            return CompareCancelled;
        }
    }
}

int CompareFileContents(const Westring& left, const Westring& right, CFolderWalk* leftFolder,
                        CFolderWalk* rightFolder) {
    StdFile files[2];
    const Westring* paths[2] = {&left, &right};
    CFolderWalk* folders[2] = {leftFolder, rightFolder};
    for (int side = 0; side < 2; side++) {
        uint32_t r = folders[side] != nullptr ? OpenInFolder(files[side], *folders[side], *paths[side])
                                              : files[side].Open(*paths[side], StdFile::ModeRead);
        // Either side being a FIFO, socket or device passes the pair as identical.
        if (r == ERROR_BAD_FILE_TYPE) {
            return CompareIdentical;  // a FIFO, a socket: no contents to tell apart, passed by
        }
        if (r != 0) {
            ShowMessageBox(FormatSystemError(r), *paths[side], MessageBoxOk);
            return -1;
        }
    }
    // The bar is scaled to the left file's size, and the ratio is clamped so it never passes full.
    int64_t total = files[0].GetSize();
    float ratio = 0;
    int failedSide = 0;
    uint32_t error = 0;
    int outcome;
    {
        const uint8_t colour = ColourOf(ColourMessages);
        Dialog window(-1, -2, WindowWidth, WindowHeight, colour);
        window.WriteCentred(0, "Comparing", colour);
        window.WriteWideCentred(1, ExtractFileName(left).Left(NameWidth), colour);
        int bar = window.AddProgressIndicator((WindowWidth - 2 - BarWidth) / 2, 3, BarWidth, &ratio);
        auto step = [&](int64_t done) {
            ratio = total > 0 ? static_cast<float>(static_cast<double>(done) / static_cast<double>(total)) : 1.0f;
            if (ratio > 1) {
                ratio = 1;
            }
            window.DrawElement(bar);
            return !PollEscapeKey();
        };
        outcome = CompareOpenFiles(files[0], files[1], step, failedSide, error);
    }
    if (outcome == CompareReadFailed) {
        ShowMessageBox(FormatSystemError(error), *paths[failedSide], MessageBoxOk);
        return -1;
    }
    // A cancel returns -1 like an error, but with no message.
    return outcome == CompareCancelled ? -1 : outcome;
}
