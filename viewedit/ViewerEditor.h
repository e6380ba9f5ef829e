// The internal viewer and editor as the rest of the program starts them.
#pragma once

#include "base/strings/Westring.h"

class CPanel;

// startLine -1: the first line.
void ViewFile(const Westring& path, int startLine);
// The viewer over the panel's files, starting at the cursor entry.
void ViewPanelFiles(CPanel* panel);
// The internal editor on one file. startOffset: a character offset whose line
// becomes the top line, -1 for none; a positive highlightLength marks that
// many characters from there.
void EditFile(const Westring& path, int startOffset, int highlightLength);

// The path as the viewer's and the editor's status lines show it: the name
// ShownNameHook gives for it (a member of an archive as the archive and the
// member, not the temporary copy it is read from), else the path itself;
// normalised ("." and ".." steps resolved, as a member stored under ".\" can
// arrive), then shortened to `width` cells. The path the file is opened and
// saved by stays as it was given.
Westring ShownFilePath(const Westring& path, int width);

// Installed by the archive layer: the name to show for a local file that
// stands for something else, or empty for a file shown by its own path.
extern Westring (*ShownNameHook)(const Westring& path);
