// The host's side of the console host protocol: decoding the program's request
// frames and encoding replies and input events. Shared by the terminal host
// (qvhost) and the scripted host that the end-to-end tests drive.
#pragma once

#include <cstdint>
#include <string>
#include <memory>
#include <utility>
#include <vector>

namespace qvhost {

enum : uint16_t {
    kMagicCall = 0xFBBF,
    kMagicEvent = 0xFDDF,
};

enum ParamType : uint16_t {
    kParamInt = 0,
    kParamText8 = 1,
    kParamText32 = 2,
    kParamAttr = 3,
    kParamCells = 4,
};

struct Cell {
    char32_t ch;
    uint8_t attr;

    bool operator==(const Cell& other) const { return ch == other.ch && attr == other.attr; }
};

// One decoded parameter record of a request.
struct Param {
    ParamType type = kParamInt;
    int32_t value = 0;        // int: the value; attr: the attribute byte
    std::u32string text;      // text8 (each byte one unit, undecoded), text32 (decoded UTF-8)
    std::vector<Cell> cells;  // cells
};

struct Request {
    uint16_t opcode = 0;
    std::vector<Param> params;

    // Typed access that tolerates a short or mistyped frame.
    int32_t Int(size_t i, int32_t fallback = 0) const;
    const std::u32string& Text(size_t i) const;
    const std::vector<Cell>* Cells(size_t i) const;
};

// Incremental decoder: feed it bytes as they arrive, take whole requests out.
class RequestDecoder {
public:
    // The most parameter records one request may carry.
    static constexpr uint16_t kMaxRecords = 64;

    void Feed(const uint8_t* data, size_t n);
    // Room for up to n bytes after those buffered, for a read straight into
    // it (valid until the next call); Commit then counts the bytes that came.
    uint8_t* Space(size_t n);
    void Commit(size_t n);
    // True and fills `out` when a whole request is buffered. A frame with a
    // bad magic or too many records sets Broken() and yields nothing further.
    bool Next(Request& out);
    bool Broken() const { return m_broken; }
    // The bytes of a frame still waiting for the rest.
    size_t Buffered() const { return m_end - m_pos; }
    // The bytes held in memory, decoded ones included until the next Feed.
    size_t Held() const { return m_end; }

private:
    // Bytes left as they are when the buffer grows: a read fills them, and
    // zeroing them first would touch every fresh page of it for nothing.
    template <typename T>
    struct UnzeroedAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = UnzeroedAllocator<U>;
        };
        UnzeroedAllocator() = default;
        template <typename U>
        UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    std::vector<uint8_t, UnzeroedAllocator<uint8_t>> m_buf;  // the bytes up to m_end are the stream's
    std::vector<Param> m_spare;  // parameters a shorter request left over
    size_t m_pos = 0;            // where the next request starts
    size_t m_end = 0;
    bool m_broken = false;
};

// Encoders for what the host sends.
std::string EncodeReply(const std::vector<int32_t>& ints, const std::u32string* text = nullptr);
std::string EncodeEvent(int32_t kind, int32_t code, int32_t shift, int32_t x, int32_t y, int32_t ch);

// Event kinds of the protocol.
enum EventKind : int32_t {
    kEventKey = 0,
    kEventMousePress = 1,
    kEventMouseRelease = 2,
    kEventMouseMove = 3,  // moved with a button held
    kEventMouseDouble = 4,
    kEventMouseWheel = 5,  // code: the wheel delta
    kEventClosed = 6,
    kEventResized = 7,
};

// Shift-state bits of key and mouse events.
enum : int32_t {
    kShiftAlt = 1,
    kShiftCtrl = 2,
    kShiftShift = 4,
};

}  // namespace qvhost
