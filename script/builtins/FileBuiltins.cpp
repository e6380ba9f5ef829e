// The builtins over files: copying the active panel's selection, copying,
// moving and deleting one file or tree by its path, and text files opened as
// lists of lines. They drive the same engines as the panel commands; the
// questions a script's options do not answer are asked as there.
#include "app/panels/Panel.h"
#include "base/io/EError.h"
#include "base/io/StdFile.h"
#include "base/os/FileAttributes.h"
#include "base/os/FilePrimitives.h"
#include "base/os/FolderWalk.h"
#include "base/os/SystemError.h"
#include "fileops/CopyCommand.h"
#include "fileops/CopyEngine.h"
#include "fileops/CopyProgressWindow.h"
#include "fileops/Descriptions.h"
#include "fileops/FileOpAnswers.h"
#include "fileops/FolderMove.h"
#include "platform/win32.h"
#include "script/NameText.h"
#include "script/QVScript.h"
#include "script/builtins/FileOpOptions.h"
#include "script/values/PanelEntryValues.h"
#include "script/values/ReturnCodeValue.h"
#include "script/values/ScriptValue.h"
#include "script/values/TextFileValue.h"

ValueHandle QVScript::BuiltinCopy(TArgumentStore& args) {
    CheckArgRange(args.Count(), 1, 2);
    Westring destination = ScriptPathForm(GetArgument(args, ScriptString, 0)->GetString());
    ValueHandle options = args.Count() > 1 ? GetArgument(args, ScriptList, 1) : ValueHandle();
    ResetFileOpAnswers();
    int flags = ApplyCopyOptions(options.Get());
    CPanel* panel = &Panels[ActiveSide];
    // What is tagged is only known once the panel has been read.
    ReadPanelIfMarked(panel);
    bool done = CopyMoveFiles(panel, OtherPanel(panel), flags, &destination);
    return ValueHandle(new CScriptValue(done));
}

ValueHandle QVScript::CopyOrMoveFile(TArgumentStore& args, bool move) {
    CheckArgRange(args.Count(), 2, 3);
    Westring source = ScriptPathForm(GetArgument(args, ScriptString, 0)->GetString());
    Westring destination = ScriptPathForm(GetArgument(args, ScriptString, 1)->GetString());
    ValueHandle options = args.Count() > 2 ? GetArgument(args, ScriptList, 2) : ValueHandle();
    ResetFileOpAnswers();
    ApplyFileOpOptions(options.Get());
    int result = 0;
    StdFile descriptions;
    {
        // The source's folder is opened once: the entry is taken from it and
        // its descriptions are read from it, and a move on one volume renames
        // it into the destination's folder, opened once too, never through
        // either path again (a folder renamed or made a link while a question
        // is open is not followed).
        CFolderWalk from;
        CFolderWalk to;
        TFolderItem item;
        TFolderItem there;
        const bool walked = OpenCopySource(source, from, item) == 0 && !item.name.IsEmpty();
        const DWORD toError = walked ? OpenCopySource(destination, to, there) : 0;
        const bool toOpen = walked && to.IsOpen() && (toError == 0 || toError == ERROR_FILE_NOT_FOUND);
        const Westring toName = toError == 0 ? there.name : ExtractFileName(destination);
        if (walked)
            OpenDescriptionFile(from, descriptions);
        else
            OpenDescriptionFile(source, nullptr, descriptions);
        CHeldDescriptionFile held(descriptions);
        if (move) {
            const bool oneVolume = toOpen && !toName.IsEmpty() && to.Identity().volume == from.Identity().volume;
            result = oneVolume ? MoveBetweenFolders(from, to, item.name, toName, nullptr, descriptions, 0)
                     : walked  ? MoveFolderEntry(from, item, destination, 1, 1, nullptr, descriptions, 0,
                                                 toOpen ? &to.Identity() : nullptr)
                               : MoveOneFile(source, destination, 1, 1, nullptr, descriptions, true);
        } else {
            CCopyProgressWindow progress;
            progress.bytesTotal = int64_t(item.size);
            progress.StartTiming();
            result = walked ? CopyFolderEntry(from, item, destination, 1, 1, &progress, descriptions, 0,
                                              toOpen ? &to.Identity() : nullptr)
                            : CopyOneFile(source, destination, 1, 1, &progress, descriptions, 0);
            progress.Stop();
        }
    }
    DeleteCopyingWindow();
    descriptions.Close();
    return ValueHandle(new CReturnCodeValue(int32_t(result)));
}

ValueHandle QVScript::BuiltinCopyFile(TArgumentStore& args) {
    return CopyOrMoveFile(args, false);
}

ValueHandle QVScript::BuiltinMoveFile(TArgumentStore& args) {
    return CopyOrMoveFile(args, true);
}

ValueHandle QVScript::BuiltinDeleteFile(TArgumentStore& args) {
    CheckArgCount(args.Count(), 1);
    Westring path = ScriptPathForm(GetArgument(args, ScriptString, 0)->GetString());
    // Looked up once, its link not followed: the entry examined in its
    // folder is the one removed, only while the name still holds it (a link
    // goes as itself; a folder, a read-only file or a drive stays).
    CFolderWalk folder;
    TFolderItem item;
    DWORD error = OpenCopySource(path, folder, item);
    if (error == 0 && (item.name.IsEmpty() || item.IsFolder()))
        error = ERROR_ACCESS_DENIED;
    if (error == 0)
        error = folder.Remove(item.name, item.identity, false);
    return ValueHandle(new CReturnCodeValue(int32_t(error)));
}

ValueHandle QVScript::BuiltinOpenText(TArgumentStore& args) {
    CheckArgCount(args.Count(), 1);
    Westring path = ScriptPathForm(GetArgument(args, ScriptString, 0)->GetString());
    ResetFileOpAnswers();
    // A file that cannot be opened reads as one without lines.
    return ValueHandle(new CTextFileValue(path, false));
}

ValueHandle QVScript::BuiltinCreateText(TArgumentStore& args) {
    CheckArgCount(args.Count(), 1);
    const Westring given = GetArgument(args, ScriptString, 0)->GetString();
    const Westring path = ScriptPathForm(given);
    ResetFileOpAnswers();
    ValueHandle file(new CTextFileValue(path, true));
    // Lines written to a file that is not there would be lost without a
    // word: the script ends here instead.
    CTextFileValue& text = static_cast<CTextFileValue&>(*file);
    if (!text.IsOpen())
        throw EError(Westring("Unable to create text file: ") + given + Westring(": ") +
                     FormatSystemError(text.OpenError()));
    return file;
}
