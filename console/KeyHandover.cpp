#include "console/KeyHandover.h"

#include <set>

#include "base/strings/Utf8Codec.h"
#include "console/KeyCodes.h"
#include "console/TerminalLineModel.h"

namespace {

typedef CConsole::TEvent TEvent;

// One line of what was sent, as the terminal takes it in.
struct TLine {
    size_t start = 0;  // its first byte among all that was sent
    size_t end = 0;    // past its last
    std::string text;  // what the terminal makes of it, with the byte that ended it
    bool ended = false;
    bool byEnter = false;  // ended by Enter's byte
    bool edited = false;   // a byte did more than be kept or end it with Enter
    bool emptied = false;  // a signal emptied the terminal's input
};

// The lines of `stream` as the terminal takes it in. A line ends only where
// a piece ends (the rest of a pasted text that holds a line end goes with
// it). `cut` is where the terminal's part ends: the line it lies in, and
// that line's text before it; `floor` the first line after the last signal
// before it that emptied the terminal's input.
struct TLines {
    std::vector<TLine> lines;
    size_t cutLine = 0;
    std::string cutText;
    size_t floor = 0;
};

TLines SplitIntoLines(const std::string& stream, const std::set<size_t>& pieceEnds, size_t cut,
                      const TTerminalInputModes& modes) {
    TLines split;
    CTerminalLineModel model(modes);
    split.lines.push_back(TLine());
    for (size_t at = 0; at <= stream.size(); at++) {
        TLine* line = &split.lines.back();
        // A line end within a piece ended nothing: the line goes on.
        line->ended = false;
        line->byEnter = false;
        if (at == cut) {
            split.cutLine = split.lines.size() - 1;
            split.cutText = line->text + model.Line();
        }
        if (at == stream.size()) {
            line->text += model.Line();
            line->end = at;
            break;
        }
        const CTerminalLineModel::EEffect effect = model.Take(static_cast<unsigned char>(stream[at]));
        bool ends = false;
        switch (effect) {
        case CTerminalLineModel::Kept: break;
        case CTerminalLineModel::EndedLine: ends = true; break;
        case CTerminalLineModel::Emptied:
            line->emptied = true;
            line->text.clear();
            ends = true;
            if (at < cut) {
                split.floor = split.lines.size();
            }
            line->edited = true;
            break;
        case CTerminalLineModel::EndedOther:
            ends = true;
            line->edited = true;
            break;
        default: line->edited = true; break;
        }
        if (!ends) {
            continue;
        }
        line->text += model.Line();
        model.StartLine();
        line->ended = true;
        line->byEnter = effect == CTerminalLineModel::EndedLine;
        if (pieceEnds.count(at + 1) != 0) {
            line->end = at + 1;
            TLine next;
            next.start = at + 1;
            split.lines.push_back(next);
        }
    }
    return split;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first line that comes back: the terminal's part is the text of the
// lines from it on, or, where the child took part of the line before it,
// the rest of that line and then theirs. When the terminal's part is
// neither (or how it took its input in is not known), only lines that
// begin after it come back. Past the last line when none does.
size_t FirstLineBack(const TLines& split, const std::string& held, bool modelled, bool startKnown) {
    const std::vector<TLine>& lines = split.lines;
    // A line from the first of what was kept begins a line only when
    // nothing before it was forgotten.
    const size_t lowest = split.floor == 0 && !startKnown ? 1 : split.floor;
    std::string after = split.cutText;
    size_t whole = lines.size();
    size_t partly = lines.size();
    for (size_t k = split.cutLine + 1; modelled && k-- > lowest;) {
        if (k < split.cutLine) {
            after.insert(0, lines[k].text);
        }
        if (after.size() > held.size()) {
            break;
        }
        if (after == held) {
            whole = k;
        } else if (k > split.floor && EndsWith(held, after)) {
            const size_t rest = held.size() - after.size();
            const std::string& before = lines[k - 1].text;
            if (rest < before.size() && before.compare(before.size() - rest, rest, held, 0, rest) == 0) {
                partly = k;
            }
        }
    }
    if (whole < lines.size()) {
        return whole;
    }
    if (partly < lines.size()) {
        return partly;
    }
    return split.cutLine + 1;
}

bool IsCharacterKey(const TEvent& key) {
    return key.kind == TEvent::KindKey && key.code >= 0x20 && key.code < KEY_EXTENDED && key.code != 0x7F &&
           (key.code < 0xD800 || key.code > 0xDFFF) && key.character == key.code;
}

// Whether the panels' command line, given the line's keys, makes of them
// what the terminal made: character keys, Backspace erasing one of them
// (never what stood before the line), and the Enter that ended it.
template <class TPieces>
bool PanelsEditTheSame(const TPieces& pieces, const TLine& line) {
    std::u32string typed;
    bool enter = false;
    for (const auto* piece : pieces) {
        if (!piece->isKey || enter) {
            return false;
        }
        const TEvent& key = piece->key;
        if (IsCharacterKey(key)) {
            typed += static_cast<char32_t>(key.code);
        } else if (key.code == KEY_BACKSPACE && key.kind == TEvent::KindKey && !typed.empty()) {
            typed.pop_back();
        } else if (key.code == KEY_ENTER && key.kind == TEvent::KindKey && line.byEnter) {
            enter = true;
        } else {
            return false;
        }
    }
    if (enter != line.ended) {
        return false;
    }
    const std::string shown = line.ended ? line.text.substr(0, line.text.size() - 1) : line.text;
    return Utf32ToUtf8(typed) == shown;
}

// The keys that type `text` into the command line; false when it holds
// anything but characters a key can type.
bool TypeText(const std::string& text, std::vector<TEvent>& keys) {
    std::vector<TEvent> typed;
    for (size_t at = 0; at < text.size();) {
        const TUtf8Step step =
            DecodeUtf8Step(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
        TEvent key{};
        key.kind = TEvent::KindKey;
        key.code = static_cast<int32_t>(step.code);
        key.character = key.code;
        if (!step.valid || (key.code >= 0x80 && key.code < 0xA0) || !IsCharacterKey(key)) {
            return false;
        }
        typed.push_back(key);
        at += static_cast<size_t>(step.length);
    }
    keys.insert(keys.end(), typed.begin(), typed.end());
    return true;
}

}  // namespace

void CKeyHandover::Sent(const CConsole::TEvent* key, const char* bytes, size_t length) {
    if (length == 0 && key == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> hold(lock);
    TPiece piece = {key != nullptr, key != nullptr ? *key : CConsole::TEvent{}, std::string(bytes, length)};
    sent.push_back(piece);
    sentBytes += length;
    while (sentBytes > KeptBytes || sent.size() > KeptPieces) {
        sentBytes -= sent.front().bytes.size();
        sent.pop_front();
        forgotten = true;
    }
}

std::vector<CConsole::TEvent> CKeyHandover::TakeUnread(const TUnreadInput& unread) {
    std::lock_guard<std::mutex> hold(lock);
    std::deque<TPiece> pieces;
    pieces.swap(sent);
    sentBytes = 0;
    const bool startKnown = !forgotten;
    forgotten = false;

    std::string stream;
    std::vector<size_t> starts;
    std::set<size_t> pieceEnds;
    for (const TPiece& piece : pieces) {
        starts.push_back(stream.size());
        stream += piece.bytes;
        pieceEnds.insert(stream.size());
    }
    std::vector<TEvent> keys;
    // What never reached the terminal is the end of what was sent, as it
    // was sent; anything else is not what this knows of.
    if (!EndsWith(stream, unread.waiting)) {
        return keys;
    }
    const size_t cut = stream.size() - unread.waiting.size();
    const TLines split = SplitIntoLines(stream, pieceEnds, cut, unread.modes);
    const std::vector<TLine>& lines = split.lines;

    size_t piece = 0;
    for (size_t k = FirstLineBack(split, unread.held, !unread.modes.otherProcessing, startKnown); k < lines.size();
         k++) {
        const TLine& line = lines[k];
        const bool last = k + 1 == lines.size();
        while (piece < pieces.size() && starts[piece] < line.start) {
            piece++;
        }
        std::vector<const TPiece*> own;
        for (; piece < pieces.size() && (last || starts[piece] < line.end); piece++) {
            own.push_back(&pieces[piece]);
        }
        if (line.emptied) {
            // As the signal emptied the terminal, so it empties what comes back.
            keys.clear();
            continue;
        }
        if (!line.edited || PanelsEditTheSame(own, line)) {
            for (const TPiece* mine : own) {
                if (mine->isKey) {
                    keys.push_back(mine->key);
                }
            }
            continue;
        }
        // The panels would make another line of these keys: the command
        // line holds what the terminal showed, for the user to look at.
        TypeText(line.ended ? line.text.substr(0, line.text.size() - 1) : line.text, keys);
        break;
    }
    return keys;
}
