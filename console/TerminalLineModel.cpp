#include "console/TerminalLineModel.h"

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// A byte a word erase counts as part of a word: a letter, a digit or an
// underscore, with the bytes from 0xC0 up read as Latin-1 letters (a
// UTF-8 character is judged by its first byte), as the terminal does.
bool IsWordByte(unsigned char byte) {
    if (byte < 0x80) {
        return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
               byte == '_';
    }
    return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
}

}  // namespace

CTerminalLineModel::EEffect CTerminalLineModel::Take(unsigned char byte) {
    if (literal) {
        literal = false;
        line += static_cast<char>(byte);
        return Kept;
    }
    if (modes.flowControl && (Is(byte, modes.start) || Is(byte, modes.stop))) {
        return Edit;
    }
    if (modes.signals && (Is(byte, modes.interrupt) || Is(byte, modes.quit) || Is(byte, modes.suspend))) {
        if (modes.keepOnSignal) {
            return Edit;
        }
        line.clear();
        return Emptied;
    }
    if (byte == '\r') {
        if (modes.ignoreCr) {
            return Edit;
        }
        if (modes.crToNl) {
            byte = '\n';
        }
    } else if (byte == '\n' && modes.nlToCr) {
        byte = '\r';
    }
    if (modes.lines) {
        if (Is(byte, modes.erase) || Is(byte, modes.kill) || (modes.extended && Is(byte, modes.wordErase))) {
            return Erase(byte);
        }
        if (modes.extended && Is(byte, modes.literalNext)) {
            literal = true;
            return Edit;
        }
        if (modes.extended && modes.echo && Is(byte, modes.reprint)) {
            return Edit;
        }
        if (byte == '\n') {
            line += static_cast<char>(byte);
            return EndedLine;
        }
        if (Is(byte, modes.endOfFile) || Is(byte, modes.endOfLine) || (modes.extended && Is(byte, modes.endOfLine2))) {
            line += static_cast<char>(byte);
            return EndedOther;
        }
    }
    line += static_cast<char>(byte);
    return !modes.lines && (byte == '\n' || byte == '\r') ? EndedLine : Kept;
}

size_t CTerminalLineModel::CharacterStart(size_t end) const {
    size_t at = end - 1;
    while (modes.utf8 && IsContinuation(static_cast<unsigned char>(line[at])) && at > 0) {
        at--;
    }
    if (modes.utf8 && IsContinuation(static_cast<unsigned char>(line[at]))) {
        return end;
    }
    return at;
}

CTerminalLineModel::EEffect CTerminalLineModel::Erase(unsigned char byte) {
    const bool one = Is(byte, modes.erase);
    const bool word = !one && !Is(byte, modes.kill);
    const size_t before = line.size();
    bool inWord = false;
    while (!line.empty()) {
        const size_t from = CharacterStart(line.size());
        if (from == line.size()) {
            break;
        }
        if (word) {
            // Blanks and marks before the word go with it; the word ends at
            // the first of them after it.
            if (IsWordByte(static_cast<unsigned char>(line[from]))) {
                inWord = true;
            } else if (inWord) {
                break;
            }
        }
        line.resize(from);
        if (one) {
            break;
        }
    }
    return line.size() < before ? ErasedSome : ErasedNone;
}
