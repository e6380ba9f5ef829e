// CUnsavedTexts: the changed text of editors that the program's end would
// lose. When the console closes (the terminal is closed, SIGHUP, SIGTERM, the
// host closes the input) an editor holding changes writes its text to
// "<name>.save" beside the file, never over the file itself, or to the data
// folder when the file's folder takes no new file. The next start of the
// program says where each such text is, once.
#pragma once

#include "base/strings/Westring.h"

class QVEditor;

class CUnsavedTexts {
public:
    // An editor that runs registers for the time its key loop runs.
    class CRegistration {
    public:
        explicit CRegistration(QVEditor* editor);
        ~CRegistration();
        CRegistration(const CRegistration&) = delete;
        CRegistration& operator=(const CRegistration&) = delete;

    private:
        QVEditor* editor;
    };

    // Makes a closing console keep the text of every editor that runs.
    static void Install();
    // Writes the changed text of every running editor; the hook of Install.
    static void KeepAll();
    // Where the text of a file goes: "<name>.save" beside it, numbered when
    // that name is taken, else the same name in the data folder; the path
    // written, empty when nothing could be written.
    static Westring Keep(QVEditor& editor);
    // The message of the start after a text was kept: one box per text, and
    // the list is gone afterwards.
    static void ShowNotice();
    // The list of kept texts in the data folder.
    static Westring NoticePath();

private:
    static void Remember(const Westring& path);
};
