// Junctions and symbolic links: reading their targets, making and removing
// them.
#pragma once

#include "base/strings/Westring.h"

// Room for the reparse data of one link.
const DWORD ReparseBufferSize = 8020;

// Reads the reparse data of the path (the link itself, not its target) into
// a buffer of ReparseBufferSize bytes. 0 or the Windows error.
DWORD ReadReparsePoint(void* buffer, const Westring& path);
// The target of a junction or symbolic link on a local drive, without the
// "\??\" prefix; empty when the path is no link or cannot be read.
Westring GetLinkTarget(const Westring& path);
// The same for the link `name` of an open folder (platform/Folders.h), read
// relative to it however deep it lies.
Westring GetLinkTargetAt(HANDLE folder, const Westring& name);
// Makes `toName` in the open folder `toFolder` a link to what the link `name`
// of the open folder `fromFolder` holds: the copy of a link as a link, read
// and made relative to the two folders however deep they lie. It is a folder
// link when the source link leads to a folder now. 0 or the Windows error.
DWORD CopyLinkAt(HANDLE fromFolder, const Westring& name, HANDLE toFolder, const Westring& toName);
// The file a path reaches through symbolic links and junctions, as a path:
// the path itself when it is no link. Writing there keeps every link a
// link. A chain of more than 32 links, or a link that cannot be read, ends
// at the last link reached.
Westring FinalLinkTarget(const Westring& path);
// A directory link to a drive-absolute target becomes a junction, anything
// else a symbolic link (a relative target is taken relative to the link's
// directory). The link is made in its directory as opened once, whatever
// that path leads to meanwhile; the current directory stays as it is.
// 0 or the Windows error.
DWORD CreateLink(const Westring& link, const Westring& target, bool isDirectory);
// Called, where set, with the link's directory once CreateLink has opened it
// and before anything is made there, or once DeleteLink has opened it and
// looked at the link, before it is removed; null unless a test installs it,
// to act there as another user who may write the folder around it would.
extern void (*LinkFolderOpenedHook)(const Westring& folder);
// Removes a link itself (a directory link too), never what it leads to: in
// its directory as opened once, and only while the name holds the link
// looked at there. Anything else at the name stays: no link gives
// ERROR_NOT_A_REPARSE_POINT, another entry put there since the look
// ERROR_FOLDER_ITEM_CHANGED. 0 or the Windows error.
DWORD DeleteLink(const Westring& path);
