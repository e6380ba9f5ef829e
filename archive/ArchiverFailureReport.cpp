#include "archive/ArchiverFailureReport.h"

#include "app/panels/PanelArchive.h"
#include "base/strings/Estring.h"
#include "console/KeysSetAside.h"
#include "ui/MessageBox.h"

TArchiverRun LastArchiverRun;

namespace {

// How many lines of output a message quotes, and how many names it lists.
const int QuotedLines = 3;
const int ListedNames = 5;

// Skips the control sequence that starts at `i` (an Escape): the index of
// its last byte.
size_t SkipEscape(const std::string& text, size_t i) {
    if (i + 1 >= text.size())
        return i;
    const char kind = text[i + 1];
    if (kind == '[') {
        size_t j = i + 2;
        while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E))
            j++;
        return j < text.size() ? j : text.size() - 1;
    }
    if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
        // A string, ended by BEL or by ESC backslash.
        for (size_t j = i + 2; j < text.size(); j++) {
            if (text[j] == '\a')
                return j;
            if (text[j] == '\x1b' && j + 1 < text.size() && text[j + 1] == '\\')
                return j + 1;
        }
        return text.size() - 1;
    }
    if ((kind == '(' || kind == ')' || kind == '#') && i + 2 < text.size())
        return i + 2;
    return i + 1;
}

Westring Decoded(const std::string& bytes) {
    Westring text;
    text.AssignUtf8(bytes.c_str());
    return text.Trim();
}

}  // namespace

std::vector<Westring> ArchiverOutputLines(const std::string& output, int count, int width) {
    std::vector<Westring> lines;
    std::string line;
    auto endLine = [&]() {
        Westring text = Decoded(line);
        line.clear();
        if (text.IsEmpty())
            return;
        if (text.Length() > width)
            text = text.Left(width - 3) + Westring("...");
        lines.push_back(text);
    };
    for (size_t i = 0; i < output.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(output[i]);
        if (c == 0x1b) {
            i = SkipEscape(output, i);
        } else if (c == '\n') {
            endLine();
        } else if (c == '\r') {
            if (i + 1 < output.size() && output[i + 1] == '\n')
                continue;
            line.clear();  // the line is written over from its start
        } else if (c == '\b') {
            // One character back: the bytes of the last UTF-8 sequence.
            while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
                line.pop_back();
            if (!line.empty())
                line.pop_back();
        } else if (c == '\t') {
            line += ' ';
        } else if (c >= 0x20 && c != 0x7F) {
            line += static_cast<char>(c);
        }
    }
    endLine();
    if (count >= 0 && lines.size() > static_cast<size_t>(count))
        lines.erase(lines.begin(), lines.end() - count);
    return lines;
}

Westring ArchiverFailureText(const TArchiverRun& run, const char* missingLabel, const std::vector<Westring>& missing) {
    Estring status;
    status.Format(" ended with exit status %d", run.exitCode);
    Westring text = run.program + Westring(status);
    const std::vector<Westring> lines = ArchiverOutputLines(run.output, QuotedLines);
    if (!lines.empty()) {
        text += Westring(":");
        for (const Westring& line : lines)
            text += Westring(" \"") + line + Westring("\"");
    }
    text += Westring(".");
    if (missingLabel != nullptr && !missing.empty()) {
        text += Westring(" ") + Westring(missingLabel) + Westring(":");
        for (size_t i = 0; i < missing.size() && i < static_cast<size_t>(ListedNames); i++)
            text += Westring(i == 0 ? " " : ", ") + missing[i];
        if (missing.size() > static_cast<size_t>(ListedNames)) {
            Estring more;
            more.Format(" and %d more", static_cast<int>(missing.size()) - ListedNames);
            text += Westring(more);
        }
        text += Westring(".");
    }
    return text;
}

void ReportArchiverFailure(const Westring& archivePath, const char* missingLabel, const std::vector<Westring>& missing) {
    // Keys typed while the archiver worked (or was stopped) were typed for
    // the panels, before this report was there to be read: it takes only
    // keys typed once it is on the screen, and they reach the panels after
    // it, in their order.
    CKeysSetAside typedAhead;
    typedAhead.Take();
    ArchiveErrorReporter(ArchiverFailureText(LastArchiverRun, missingLabel, missing), archivePath, MessageBoxOk);
}

bool LastArchiverRunFailed() {
    return LastArchiverRun.ran && (LastArchiverRun.exitCode < 0 || LastArchiverRun.exitCode > LastArchiverRun.accepted);
}
