#include "console/KeyHandover.h"

namespace {

// The piece's bytes end `unread` before `end`: each as sent, or a carriage
// return turned into a line feed by the terminal's input processing.
bool EndsWith(const std::string& unread, size_t end, const std::string& bytes) {
    if (bytes.size() > end) {
        return false;
    }
    const size_t from = end - bytes.size();
    for (size_t i = 0; i < bytes.size(); i++) {
        const char got = unread[from + i];
        if (got != bytes[i] && !(bytes[i] == '\r' && got == '\n')) {
            return false;
        }
    }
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
    }
}

std::vector<CConsole::TEvent> CKeyHandover::TakeUnread(const std::string& unread) {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<CConsole::TEvent> keys;
    size_t end = unread.size();
    while (!sent.empty() && EndsWith(unread, end, sent.back().bytes)) {
        end -= sent.back().bytes.size();
        if (sent.back().isKey) {
            keys.push_back(sent.back().key);
        }
        sent.pop_back();
    }
    sent.clear();
    sentBytes = 0;
    return std::vector<CConsole::TEvent>(keys.rbegin(), keys.rend());
}
