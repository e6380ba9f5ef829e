#include "console/Console.h"

#include <cstdlib>
#include <utility>

#include "base/os/Threads.h"
#include "console/ConsoleProtocol.h"
#include "console/KeyCodes.h"
#include "console/TerminalEmulator.h"

CConsole* Console = nullptr;
std::atomic<BOOL (*)(int keyCode)> ConsoleStopKeyHook{nullptr};

bool IsEscapeKeyEvent(const CConsole::TEvent& event) {
    return event.kind == CConsole::TEvent::KindKey && (event.code == KEY_ESC || event.character == KEY_ESC);
}

namespace {

// Holds a CMutex for one scope.
class CLockHold {
public:
    explicit CLockHold(CMutex& mutex) : mutex(mutex) { mutex.Lock(INFINITE); }
    ~CLockHold() { mutex.Unlock(); }
    CLockHold(const CLockHold&) = delete;
    CLockHold& operator=(const CLockHold&) = delete;

private:
    CMutex& mutex;
};

typedef std::lock_guard<std::recursive_mutex> TRequestHold;

// One record: its 4-byte head and the longest payload.
const uint32_t ReceiveBufferSize = 4 + ConsoleMaxPayload;

// The output buffer: a whole screen of changes fits, so that one update goes
// out in one write (a pipe takes 64 KiB at once).
const uint32_t OutputBufferSize = 65536;

// How long gathered requests may wait when nothing flushes them.
const DWORD FlushLingerMs = 25;

// Sizes a host may report; anything else is a broken answer, not a screen.
const int32_t MaxScreenSide = 1000;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool SensibleSize(int32_t columns, int32_t rows) {
    return columns > 0 && rows > 0 && columns <= MaxScreenSide && rows <= MaxScreenSide;
}

// A point of a mouse event, brought into the largest screen there can be: the
// code that takes it adds and subtracts window origins, which must never
// overflow whatever a broken host sends.
int32_t ClampCoordinate(int32_t value) {
    return value < 0 ? 0 : value >= MaxScreenSide ? MaxScreenSide - 1 : value;
}

}  // namespace

// ---- The event queue ----

void CConsole::CEventQueue::Push(TEvent* item) {
    mutex.Lock(INFINITE);
    // A null item (the key feeder's stop) has no number, but counts.
    if (item != nullptr) {
        item->received = pushed;
    }
    pushed++;
    Add(item);
    mutex.Unlock();
    event.Set();
}

bool CConsole::CEventQueue::IsEmpty() {
    mutex.Lock(INFINITE);
    bool empty = Count() == 0;
    mutex.Unlock();
    return empty;
}

CConsole::TEvent* CConsole::CEventQueue::Pop(DWORD timeout) {
    if (IsEmpty()) {
        if (timeout == 0) {
            return nullptr;
        }
        const DWORD start = GetTickCount();
        struct TWaiting {
            std::atomic<int>& count;
            explicit TWaiting(std::atomic<int>& c) : count(c) { count++; }
            ~TWaiting() { count--; }
        } waitingNow(waiters);
        for (;;) {
            DWORD wait = timeout;
            if (timeout != INFINITE) {
                DWORD spent = GetTickCount() - start;
                wait = spent >= timeout ? 0 : timeout - spent;
            }
            if (event.Wait(wait) != WAIT_OBJECT_0) {
                return nullptr;
            }
            event.Reset();
            if (!IsEmpty()) {
                break;
            }
        }
    }
    mutex.Lock(INFINITE);
    TEvent* item = At(0);
    if (item != nullptr && item->kind == TEvent::KindClosed) {
        // The close event stays for every later reader.
        item = new TEvent(*item);
    } else {
        RemoveAt(0);
    }
    mutex.Unlock();
    return item;
}

void CConsole::CEventQueue::PushFront(const std::vector<TEvent>& items) {
    if (items.empty()) {
        return;
    }
    mutex.Lock(INFINITE);
    if (!(Count() > 0 && At(0) != nullptr && At(0)->kind == TEvent::KindClosed)) {
        for (size_t i = items.size(); i-- > 0;) {
            InsertAt(new TEvent(items[i]), 0);
        }
    }
    mutex.Unlock();
    event.Set();
}

uint64_t CConsole::CEventQueue::Received() {
    mutex.Lock(INFINITE);
    uint64_t count = pushed;
    mutex.Unlock();
    return count;
}

void CConsole::CEventQueue::Flush(uint64_t mark) {
    mutex.Lock(INFINITE);
    // The key feeder's stop (a null item) is never dropped: it stays for the
    // feeder, and so does what came after it.
    while (Count() > 0 && At(0) != nullptr && At(0)->received < mark && At(0)->kind != TEvent::KindClosed) {
        delete RemoveAt(0);
    }
    mutex.Unlock();
}

CConsole::TEvent* CConsole::CEventQueue::TakeFirst(const std::function<bool(const TEvent&)>& wanted) {
    TEvent* found = nullptr;
    mutex.Lock(INFINITE);
    for (int i = 0; i < Count(); ++i) {
        TEvent* item = At(i);
        if (item == nullptr || item->kind == TEvent::KindClosed) {
            break;  // nothing comes after it
        }
        if (wanted(*item)) {
            found = RemoveAt(i);
            break;
        }
    }
    mutex.Unlock();
    return found;
}

// ---- Construction ----

CConsole::CConsole()
    : cursorSize(1), attribute(0x07), pendingReply(nullptr), readerEnded(false),
      terminal(nullptr), outputRect{0, 0, 0, 0}, shadow(80, 25), receiveBuffer(nullptr) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    // The host's channel is the program's alone: a program started from the
    // command line that inherited it could write into the protocol, and one
    // left running would keep the host from seeing this program end.
    SetHandleInformation(out, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(in, HANDLE_FLAG_INHERIT, 0);
    output.Attach(out);
    input.Attach(in);
    Start();
}

CConsole::CConsole(HANDLE inputHandle, HANDLE outputHandle)
    : cursorSize(1), attribute(0x07), pendingReply(nullptr), readerEnded(false),
      terminal(nullptr), outputRect{0, 0, 0, 0}, shadow(80, 25), receiveBuffer(nullptr) {
    output.Attach(outputHandle);
    input.Attach(inputHandle);
    Start();
}

CConsole::~CConsole() {
    DetachTerminal();
    Flush();
    {
        TRequestHold hold(requestLock);
        stopping = true;
    }
    stopEvent.Set();
    flushWake.Set();
    flusherThread.WaitAndClose();
    readerThread.WaitAndClose();
    delete pendingReply;
    delete[] receiveBuffer;
}

namespace {

// What the console of the run gathered goes out when the program ends.
void FlushAtExit() {
    if (Console != nullptr) {
        Console->Flush();
    }
}

}  // namespace

void CConsole::Start() {
    static bool exitFlushRegistered = std::atexit(FlushAtExit) == 0;
    (void)exitFlushRegistered;
    output.SetBufferCapacity(OutputBufferSize);
    // The flusher starts with the first request that needs it: a run whose
    // requests all go out with flushes asked for (the greeting, a first
    // screen held until the first wait) never pays for its start.
    receiveBuffer = new uint8_t[ReceiveBufferSize];
    // The greeting's replies are read by this thread, which waits for them
    // anyway: handed over by a reader thread, each would cost a wake of this
    // one before the first screen. Nothing else reads the host until the
    // reader starts.
    repliesReadHere = true;
    Handshake();
    repliesReadHere = false;
    if (readerEnded) {
        // The host went during the greeting: its end is queued already.
        return;
    }
    HANDLE thread = StartThread(ReaderThread, this);
    if (thread == nullptr) {
        // Without a reader no reply and no key can come: the host counts as gone.
        readerEnded = true;
        replyEvent.Set();
        QueueCloseEvent();
    }
    readerThread.Reset(thread);
}

void CConsole::Handshake() {
    CParameterList init;
    init.AddInteger(1);
    CParameterList* reply = Call(ConsoleOpInit, init);
    int32_t accepted = 0;
    if (reply != nullptr && reply->GetInteger(0, accepted) && accepted != 0) {
        delete reply;
        CParameterList none;
        reply = Call(ConsoleOpGetScreenSize, none);
        int32_t columns = 0, rows = 0;
        if (reply != nullptr && reply->GetInteger(0, columns) && reply->GetInteger(1, rows) &&
            SensibleSize(columns, rows)) {
            shadow.Resize(columns, rows);
        }
    }
    delete reply;
}

// ---- Framing ----

void CConsole::WriteParameter(const CParameter& parameter) {
    unsigned char type[2] = {static_cast<unsigned char>(parameter.GetType()), 0};
    output.Write(type, 2);
    parameter.WriteData(output);
}

void CConsole::SendRequest(uint16_t opcode, CParameterList& list) {
    TRequestHold hold(requestLock);
    const int count = list.Count();
    unsigned char head[6] = {static_cast<unsigned char>(CONSOLE_MAGIC_CALL & 0xFF),
                             static_cast<unsigned char>(CONSOLE_MAGIC_CALL >> 8),
                             static_cast<unsigned char>(opcode & 0xFF),
                             static_cast<unsigned char>(opcode >> 8),
                             static_cast<unsigned char>(count & 0xFF),
                             static_cast<unsigned char>(count >> 8)};
    const uint32_t from = output.Waiting();
    const int64_t sentBefore = output.WrittenOut();
    output.Write(head, 6);
    for (int i = 0; i < count; ++i) {
        WriteParameter(*list.At(i));
    }
    if (output.WrittenOut() != sentBefore) {
        // The buffer went out on the way: what was gathered reached the host.
        gatheredRects.clear();
    } else {
        NoteGathered(opcode, list, from, output.Waiting());
    }
    NoteRequestKind(opcode);
    if (!outputWaiting) {
        outputWaiting = true;
        // Held output waits for the flush asked for or for its release,
        // which wakes the flusher then.
        if (!outputHeld) {
            WakeFlusher();
        }
    }
}

// How many gathered rectangles are remembered: a screen is put in a few
// (a window, the panels, a band of a large one); older ones are simply sent.
const size_t MaxGatheredRects = 64;

void CConsole::NoteGathered(uint16_t opcode, const CParameterList& list, uint32_t from, uint32_t to) {
    // Only rectangles and scrolls are placed; the requests in between (most
    // of them) are not read again.
    int32_t x = 0, y = 0, width = 0, height = 0;
    auto placed = [&] {
        return list.GetInteger(0, x) && list.GetInteger(1, y) && list.GetInteger(2, width) &&
               list.GetInteger(3, height);
    };
    switch (opcode) {
    case ConsoleOpPutCellRect: {
        if (!placed()) {
            gatheredRects.clear();
            return;
        }
        // Every earlier rectangle this one covers whole leaves the output;
        // what was gathered after it moves up by what left.
        uint32_t dropped = 0;
        size_t kept = 0;
        for (TGatheredRect& earlier : gatheredRects) {
            earlier.from -= dropped;
            earlier.to -= dropped;
            const bool covered = earlier.x >= x && earlier.y >= y && earlier.x + earlier.width <= x + width &&
                                 earlier.y + earlier.height <= y + height;
            if (covered && output.DropWaiting(earlier.from, earlier.to)) {
                dropped += earlier.to - earlier.from;
                continue;
            }
            gatheredRects[kept++] = earlier;
        }
        gatheredRects.resize(kept);
        if (gatheredRects.size() == MaxGatheredRects) {
            gatheredRects.erase(gatheredRects.begin());
        }
        gatheredRects.push_back({x, y, width, height, from - dropped, to - dropped});
        return;
    }
    case ConsoleOpScrollUp:
    case ConsoleOpScrollDown: {
        if (!placed()) {
            gatheredRects.clear();
            return;
        }
        // A scroll moves cells up or down its own columns. A rectangle whose
        // cells it may carry out of the rectangle's rows is part of what the
        // host shows afterwards wherever they land: it must go out.
        const bool up = opcode == ConsoleOpScrollUp;
        size_t kept = 0;
        for (const TGatheredRect& earlier : gatheredRects) {
            const bool touched = x < earlier.x + earlier.width && earlier.x < x + width &&
                                 y < earlier.y + earlier.height && earlier.y < y + height;
            const bool carriedOut = up ? y < earlier.y : y + height > earlier.y + earlier.height;
            if (!touched || !carriedOut) {
                gatheredRects[kept++] = earlier;
            }
        }
        gatheredRects.resize(kept);
        return;
    }
    // These overwrite cells in place or change nothing on the screen: a
    // rectangle gathered before them is still drawn over whole by a later
    // one.
    case ConsoleOpSetCursorPos:
    case ConsoleOpSetCodePage:
    case ConsoleOpFill:
    case ConsoleOpSetTitle:
    case ConsoleOpSetCursorShape:
    case ConsoleOpSetAttribute:
    case ConsoleOpWrite:
    case ConsoleOpRepeatCell:
    case ConsoleOpSetAttributes:
    case ConsoleOpSetClipboard:
    case ConsoleOpBeep:
    case ConsoleOpSetOutputRegion:
    case ConsoleOpResetOutputRegion: return;
    // Teletype output scrolls as the host decides, and a request that waits
    // for the host sends everything anyway.
    default: gatheredRects.clear(); return;
    }
}

void CConsole::WakeFlusher() {
    TRequestHold hold(requestLock);
    if (!flusherThread.IsValid() && !stopping) {
        flusherThread.Reset(StartThread(FlusherThread, this));
    }
    flushWake.Set();
}

void CConsole::FlushLocked() {
    if (outputWaiting) {
        SendChangedRowsInstead();
    }
    gatheredRects.clear();
    output.Flush();
    outputWaiting = false;
    outputHeld = false;
    heldForQuietChild = false;
    RememberHostCells();
}

namespace {

// The state of the host's own that a request sets and a later one of the
// same kind sets again: after a flush of changed rows only its last value
// matters.
enum : unsigned {
    StateSetCursorPos = 1,
    StateSetCursorShape = 2,
    StateSetAttribute = 4,
    StateSetOutputRegion = 8,
    StateSetTitle = 16,
};

// Fewer waiting bytes than this go as they are: the rows are not compared.
const uint32_t ChangedRowsWorthBytes = 4096;

}  // namespace

void CConsole::NoteRequestKind(uint16_t opcode) {
    switch (opcode) {
    // Cells the shadow holds as the host will.
    case ConsoleOpPutCellRect:
    case ConsoleOpFill:
    case ConsoleOpWrite:
    case ConsoleOpRepeatCell:
    case ConsoleOpSetAttributes:
    case ConsoleOpScrollUp:
    case ConsoleOpScrollDown: return;
    case ConsoleOpSetCursorPos: stateSetSinceFlush |= StateSetCursorPos; return;
    case ConsoleOpSetCursorShape: stateSetSinceFlush |= StateSetCursorShape; return;
    case ConsoleOpSetAttribute: stateSetSinceFlush |= StateSetAttribute; return;
    case ConsoleOpSetOutputRegion:
    case ConsoleOpResetOutputRegion: stateSetSinceFlush |= StateSetOutputRegion; return;
    case ConsoleOpSetTitle: stateSetSinceFlush |= StateSetTitle; return;
    // Teletype output (the host scrolls and keeps it as it does), a sound,
    // the clipboard, a size, a code page, anything that waits: the requests
    // go as they are.
    default: onlyDrawnSinceFlush = false; return;
    }
}

void CConsole::RememberHostCells() {
    const int64_t written = output.WrittenOut();
    // Nothing went out: the host still shows what was remembered.
    if (written != hostWrittenOut || hostWidth != shadow.Width() || hostHeight != shadow.Height()) {
        const size_t count = static_cast<size_t>(shadow.Width()) * static_cast<size_t>(shadow.Height());
        hostCells.assign(shadow.Cells(), shadow.Cells() + count);
        hostWidth = shadow.Width();
        hostHeight = shadow.Height();
        hostWrittenOut = written;
    }
    onlyDrawnSinceFlush = true;
    stateSetSinceFlush = 0;
}

void CConsole::SendChangedRowsInstead() {
    const uint32_t waiting = output.Waiting();
    const int width = shadow.Width();
    const int height = shadow.Height();
    // Anything else that went out (a request that filled the buffer, one
    // that waited for its reply) leaves the remembered cells behind.
    if (!onlyDrawnSinceFlush || waiting < ChangedRowsWorthBytes || hostWrittenOut != output.WrittenOut() ||
        width != hostWidth || height != hostHeight) {
        return;
    }
    const TCell* now = shadow.Cells();
    std::vector<bool> changed(static_cast<size_t>(height));
    uint64_t estimate = 0;
    for (int y = 0; y < height; ++y) {
        const TCell* row = now + static_cast<size_t>(y) * width;
        const TCell* was = hostCells.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (row[x].character != was[x].character || row[x].attribute != was[x].attribute) {
                changed[y] = true;
                // Whole rows: a row starts no glyph halfway.
                estimate += CellPayloadLength(row, width) + 64;
                break;
            }
        }
    }
    if (estimate + 256 >= waiting || !output.DropWaiting(0, waiting)) {
        return;
    }
    gatheredRects.clear();
    for (int y = 0; y < height;) {
        if (!changed[y]) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < height && changed[end]) {
            ++end;
        }
        SendPutCellRect(0, y, width, end - y, now + static_cast<size_t>(y) * width);
        y = end;
    }
    // The state the dropped requests set, as they left it.
    const unsigned set = stateSetSinceFlush;
    const std::pair<unsigned, void (CConsole::*)()> senders[] = {
        {StateSetOutputRegion, &CConsole::SendOutputRegion}, {StateSetAttribute, &CConsole::SendAttribute},
        {StateSetCursorShape, &CConsole::SendCursorShape},   {StateSetTitle, &CConsole::SendTitle},
        {StateSetCursorPos, &CConsole::SendCursorPos},
    };
    for (const auto& [bit, send] : senders) {
        if (set & bit) {
            (this->*send)();
        }
    }
}

void CConsole::Flush() {
    TRequestHold hold(requestLock);
    FlushLocked();
}

void CConsole::HoldOutputUntilFlush() {
    TRequestHold hold(requestLock);
    outputHeld = true;
    // This hold lasts until the flush; a quiet child's moment does not end it.
    heldForQuietChild = false;
}

void CConsole::SetQuietChildWait(DWORD ms) {
    TRequestHold hold(requestLock);
    quietChildWaitMs = ms;
}

void CConsole::ChildWrote() {
    TRequestHold hold(requestLock);
    if (heldForQuietChild) {
        ReleaseHeldOutput();
    }
}

void CConsole::ReleaseHeldOutput() {
    TRequestHold hold(requestLock);
    outputHeld = false;
    heldForQuietChild = false;
    // The flusher left what was held (or was never woken for it).
    if (outputWaiting) {
        WakeFlusher();
    }
}

unsigned __stdcall CConsole::FlusherThread(void* self) {
    static_cast<CConsole*>(self)->FlusherLoop();
    return 0;
}

void CConsole::FlusherLoop() {
    for (;;) {
        flushWake.Wait(INFINITE);
        flushWake.Reset();
        // After the reset: a look asked for from here on sets the event again.
        uint64_t look = looksAsked.load();
        const TQuietChildWait waited = WaitWhileChildIsQuiet(look);
        if (waited == QuietChildStopping) {
            return;
        }
        // A request gathered from here on is written by the flush below or
        // sets the event again.
        if (waited != QuietChildTimedOut && stopEvent.Wait(FlushLingerMs) == WAIT_OBJECT_0) {
            return;
        }
        TRequestHold hold(requestLock);
        if (stopping) {
            return;
        }
        if (outputWaiting && !outputHeld) {
            FlushLocked();
        }
        looksDone.store(look);
    }
}

uint64_t CConsole::AskFlusherToLook() {
    TRequestHold hold(requestLock);
    const uint64_t look = looksAsked.fetch_add(1) + 1;
    if (flusherThread.IsValid() && !stopping) {
        flushWake.Set();
    } else {
        looksDone.store(look);
    }
    return look;
}

int64_t CConsole::BytesWritten() {
    TRequestHold hold(requestLock);
    return output.WrittenOut();
}

CConsole::TQuietChildWait CConsole::WaitWhileChildIsQuiet(uint64_t& look) {
    for (;;) {
        DWORD left = 0;
        {
            TRequestHold hold(requestLock);
            if (stopping) {
                return QuietChildStopping;
            }
            if (!heldForQuietChild) {
                return QuietChildNotHeld;
            }
            const DWORD passed = GetTickCount() - heldSince;
            if (passed >= quietChildWaitMs) {
                heldForQuietChild = false;
                outputHeld = false;
                return QuietChildTimedOut;
            }
            left = quietChildWaitMs - passed;
            // Still held: this look wrote nothing, as none may.
            looksDone.store(look);
        }
        // A release, a flush or the end wakes this thread before the time.
        if (flushWake.Wait(left) == WAIT_OBJECT_0) {
            flushWake.Reset();
            look = looksAsked.load();
        }
    }
}

bool CConsole::ReadExact(void* buffer, uint32_t n) {
    uint32_t got = 0;
    return input.Read(buffer, n, &got) == 0 && got == n;
}

int CConsole::ReadFrame(uint16_t& magic, CParameterList& list) {
    list.FreeAll();
    uint8_t head[4];
    if (!ReadExact(head, 4)) {
        return 0;
    }
    magic = U16(head);
    if (magic != CONSOLE_MAGIC_CALL && magic != CONSOLE_MAGIC_EVENT) {
        return 0;
    }
    const uint16_t count = U16(head + 2);
    for (uint16_t i = 0; i < count; ++i) {
        if (!ReadExact(receiveBuffer, 4)) {
            return 0;
        }
        const uint32_t length = U16(receiveBuffer + 2);
        if (length > 0 && !ReadExact(receiveBuffer + 4, length)) {
            return 0;
        }
        const uint8_t* cursor = receiveBuffer;
        uint32_t remaining = 4 + length;
        ParseParameter(list, cursor, remaining);
    }
    return 1;
}

// ---- The reader thread ----

unsigned __stdcall CConsole::ReaderThread(void* self) {
    static_cast<CConsole*>(self)->ReaderLoop();
    return 0;
}

void CConsole::ReaderLoop() {
    CParameterList* list = new CParameterList;
    uint16_t magic = 0;
    while (ReadFrame(magic, *list)) {
        if (magic == CONSOLE_MAGIC_EVENT) {
            QueueInputEvent(*list);
            continue;
        }
        CLockHold hold(replyLock);
        if (pendingReply == nullptr) {
            pendingReply = list;
            list = new CParameterList;
            replyEvent.Set();
        }
        // Else a reply is still waiting to be taken: this one is dropped.
    }
    delete list;
    EndReading();
}

void CConsole::EndReading() {
    QueueCloseEvent();
    // A request waiting now, or sent later, gets no answer: release it.
    CLockHold hold(replyLock);
    readerEnded = true;
    replyEvent.Set();
}

CParameterList* CConsole::ReadReplyHere() {
    CParameterList* list = new CParameterList;
    uint16_t magic = 0;
    while (ReadFrame(magic, *list)) {
        if (magic != CONSOLE_MAGIC_EVENT) {
            return list;
        }
        // An event before the reply is queued as the reader queues it.
        QueueInputEvent(*list);
    }
    delete list;
    EndReading();
    return nullptr;
}

void CConsole::QueueInputEvent(const CParameterList& list) {
    int32_t fields[6] = {0, 0, 0, 0, 0, 0};
    const int n = list.Count() >= 6 ? 6 : list.Count();
    if (n < 5) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (!list.GetInteger(i, fields[i])) {
            return;
        }
    }
    TEvent event{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    if (event.kind == TEvent::KindResized) {
        if (!SensibleSize(event.x, event.y)) {
            // No screen has that size: a broken frame, not a request to lay
            // the screen out for millions of cells.
            return;
        }
    } else {
        event.x = ClampCoordinate(event.x);
        event.y = ClampCoordinate(event.y);
    }
    if (event.kind == TEvent::KindKey) {
        const int stopKey = event.code == KEY_CTRL_C || event.code == KEY_CTRL_BREAK ? event.code
                            : IsEscapeKeyEvent(event)                               ? KEY_ESC
                                                                                    : 0;
        BOOL (*hook)(int) = ConsoleStopKeyHook.load();
        if (stopKey != 0 && hook != nullptr && hook(stopKey)) {
            return;
        }
    }
    queue.Push(new TEvent(event));
}

void CConsole::QueueCloseEvent() {
    queue.Push(new TEvent{TEvent::KindClosed, 0, 0, 0, 0, 0});
}

CParameterList* CConsole::WaitReply() {
    if (repliesReadHere) {
        return readerEnded ? nullptr : ReadReplyHere();
    }
    if (replyEvent.Wait(INFINITE) != WAIT_OBJECT_0) {
        return nullptr;
    }
    CLockHold hold(replyLock);
    CParameterList* reply = pendingReply;
    pendingReply = nullptr;
    if (!readerEnded) {
        replyEvent.Reset();
    }
    return reply;
}

CParameterList* CConsole::Call(uint16_t opcode, CParameterList& list) {
    TRequestHold hold(requestLock);
    // Written at once below with all that was gathered before it, which ends
    // any hold: the flusher is not woken for it.
    outputHeld = true;
    SendRequest(opcode, list);
    FlushLocked();
    return WaitReply();
}

// ---- Requests ----

void CConsole::SetCursorPos(int x, int y) {
    TRequestHold hold(requestLock);
    shadow.cursorX = x;
    shadow.cursorY = y;
    SendCursorPos();
}

void CConsole::SendCursorPos() {
    CParameterList list;
    list.AddInteger(shadow.cursorX);
    list.AddInteger(shadow.cursorY);
    SendRequest(ConsoleOpSetCursorPos, list);
}

void CConsole::SetCodePage(UINT codePage) {
    TRequestHold hold(requestLock);
    shadow.SetCodePage(codePage);
    CParameterList list;
    list.AddInteger(static_cast<int32_t>(codePage));
    SendRequest(ConsoleOpSetCodePage, list);
}

bool CConsole::SetScreenSize(int columns, int rows) {
    if (!SensibleSize(columns, rows)) {
        return false;
    }
    TRequestHold hold(requestLock);
    CParameterList list;
    list.AddInteger(columns);
    list.AddInteger(rows);
    CParameterList* reply = Call(ConsoleOpSetScreenSize, list);
    int32_t accepted = 0;
    bool ok = reply != nullptr && reply->Count() == 1 && reply->GetInteger(0, accepted) && accepted != 0;
    delete reply;
    // The shadow follows only a size the host took, so it never describes a
    // screen the host does not have.
    if (ok) {
        shadow.Resize(columns, rows);
    }
    return ok;
}

bool CConsole::FollowScreenSize(int columns, int rows) {
    if (!SensibleSize(columns, rows)) {
        return false;
    }
    if (SetScreenSize(columns, rows)) {
        return true;
    }
    TRequestHold hold(requestLock);
    shadow.Resize(columns, rows);
    return true;
}

void CConsole::FillRect(int x, int y, int width, int height, uint8_t attr) {
    TRequestHold hold(requestLock);
    shadow.FillRect(x, y, width, height, attr);
    CParameterList list;
    list.AddInteger(x);
    list.AddInteger(y);
    list.AddInteger(width);
    list.AddInteger(height);
    list.AddAttribute(attr);
    SendRequest(ConsoleOpFill, list);
}

void CConsole::ClearScreen() {
    TRequestHold hold(requestLock);
    shadow.Clear(attribute);
    CParameterList list;
    SendRequest(ConsoleOpFill, list);
}

void CConsole::Repaint() {
    TRequestHold hold(requestLock);
    // The host lost its screen: every cell goes, changed or not.
    onlyDrawnSinceFlush = false;
    const int width = shadow.Width();
    const int height = shadow.Height();
    TCell* cells = shadow.SaveRect(0, 0, width, height);
    SendPutCellRect(0, 0, width, height, cells);
    delete[] cells;
}

void CConsole::ScrollUp(int x, int y, int width, int height, int lines, uint8_t attr) {
    TRequestHold hold(requestLock);
    shadow.ScrollUp(x, y, width, height, lines, attr);
    SendScroll(ConsoleOpScrollUp, x, y, width, height, lines, attr);
}

void CConsole::ScrollDown(int x, int y, int width, int height, int lines, uint8_t attr) {
    TRequestHold hold(requestLock);
    shadow.ScrollDown(x, y, width, height, lines, attr);
    SendScroll(ConsoleOpScrollDown, x, y, width, height, lines, attr);
}

void CConsole::SendScroll(uint16_t opcode, int x, int y, int width, int height, int lines, uint8_t attr) {
    CParameterList list;
    const int32_t values[] = {x, y, width, height, lines};
    for (int32_t value : values) {
        list.AddInteger(value);
    }
    list.AddAttribute(attr);
    SendRequest(opcode, list);
}

void CConsole::SetTitle(const Westring& text) {
    TRequestHold hold(requestLock);
    title = text;
    SendTitle();
}

void CConsole::SendTitle() {
    CParameterList list;
    list.AddUnicodeString(title);
    SendRequest(ConsoleOpSetTitle, list);
}

void CConsole::SetTitleA(const Estring& text) {
    TRequestHold hold(requestLock);
    CParameterList list;
    list.AddString(text);
    SendRequest(ConsoleOpSetTitle, list);
    // In the code page: the full-width title remembered is not the host's.
    onlyDrawnSinceFlush = false;
}

void CConsole::SetCursorShape(int size) {
    TRequestHold hold(requestLock);
    shadow.cursorSize = size;
    if (size == cursorSize) {
        return;
    }
    cursorSize = size;
    SendCursorShape();
}

void CConsole::SendCursorShape() {
    CParameterList list;
    list.AddInteger(cursorSize);
    SendRequest(ConsoleOpSetCursorShape, list);
}

void CConsole::SetAttribute(uint8_t attr) {
    TRequestHold hold(requestLock);
    shadow.attribute = attr;
    attribute = attr;
    SendAttribute();
}

void CConsole::SendAttribute() {
    CParameterList list;
    list.AddAttribute(attribute);
    SendRequest(ConsoleOpSetAttribute, list);
}

void CConsole::WriteText(int x, int y, const char* text, uint8_t attr) {
    TRequestHold hold(requestLock);
    if (!shadow.WriteText(x, y, text, attr)) {
        return;
    }
    CParameterList list;
    list.AddInteger(x);
    list.AddInteger(y);
    list.AddString(Estring(text));
    list.AddAttribute(attr);
    SendRequest(ConsoleOpWrite, list);
}

void CConsole::WriteWideText(int x, int y, const Westring& text, uint8_t attr) {
    TRequestHold hold(requestLock);
    if (!shadow.WriteWideText(x, y, text.Data(), attr)) {
        return;
    }
    CParameterList list;
    list.AddInteger(x);
    list.AddInteger(y);
    list.AddUnicodeString(text);
    list.AddAttribute(attr);
    SendRequest(ConsoleOpWrite, list);
}

void CConsole::WriteCells(int x, int y, const CellString& cells) {
    TRequestHold hold(requestLock);
    if (!shadow.WriteCells(x, y, cells.Data(), cells.Length())) {
        return;
    }
    // The run ends at a cell whose character is 0, as the shadow took it.
    int n = 0;
    while (n < cells.Length() && cells.Data()[n].character != 0) {
        ++n;
    }
    CParameterList list;
    list.AddInteger(x);
    list.AddInteger(y);
    list.AddCellString(n == cells.Length() ? cells : cells.Left(n));
    SendRequest(ConsoleOpWrite, list);
}

void CConsole::RepeatCell(int x, int y, int count, const TCell& cell) {
    TRequestHold hold(requestLock);
    if (!shadow.RepeatCell(x, y, count, cell)) {
        return;
    }
    CellString one;
    one += cell;
    CParameterList list;
    list.AddInteger(x);
    list.AddInteger(y);
    list.AddInteger(count);
    list.AddCellString(one);
    SendRequest(ConsoleOpRepeatCell, list);
}

void CConsole::SetAttributes(int x, int y, int count, uint8_t attr) {
    TRequestHold hold(requestLock);
    if (!shadow.SetAttributes(x, y, count, attr)) {
        return;
    }
    CParameterList list;
    list.AddInteger(x);
    list.AddInteger(y);
    list.AddInteger(count);
    list.AddAttribute(attr);
    SendRequest(ConsoleOpSetAttributes, list);
}

void CConsole::PutCellRect(int x, int y, int width, int height, const TCell* cells) {
    if (cells == nullptr || width < 1 || height < 1) {
        return;
    }
    TRequestHold hold(requestLock);
    shadow.PutRect(x, y, width, height, cells);
    SendPutCellRect(x, y, width, height, cells);
}

void CConsole::SendPutCellRect(int x, int y, int width, int height, const TCell* cells) {
    // A record carries at most 65535 bytes: a large rectangle goes as bands of
    // whole rows, each band one request.
    int first = 0;
    while (first < height) {
        int rows = 1;
        uint32_t payload = CellPayloadLength(cells + first * width, width);
        while (first + rows < height) {
            uint32_t more = CellPayloadLength(cells + (first + rows) * width, width) - 1;
            if (payload + more > ConsoleMaxPayload) {
                break;
            }
            payload += more;
            ++rows;
        }
        CellString band(rows * width);
        band.AppendCells(cells + first * width, rows * width);
        CParameterList list;
        list.AddInteger(x);
        list.AddInteger(y + first);
        list.AddInteger(width);
        list.AddInteger(rows);
        list.AddCellString(band);
        SendRequest(ConsoleOpPutCellRect, list);
        first += rows;
    }
}

void CConsole::SetClipboardText(const Westring& text) {
    CParameterList list;
    list.AddUnicodeString(text);
    SendRequest(ConsoleOpSetClipboard, list);
}

void CConsole::SetClipboardTextA(const Estring& text) {
    CParameterList list;
    list.AddString(text);
    SendRequest(ConsoleOpSetClipboard, list);
}

bool CConsole::GetClipboardText(Westring& text) {
    CParameterList list;
    CParameterList* reply = Call(ConsoleOpGetClipboard, list);
    int32_t hasText = 0;
    Westring received;
    bool ok = reply != nullptr && reply->Count() == 2 && reply->GetInteger(0, hasText) && hasText != 0 &&
              GetUnicodeStringParameter(reply->At(1), received);
    delete reply;
    if (ok) {
        text = received;
    }
    return ok;
}

void CConsole::WriteTty(const char* text) {
    if (text == nullptr) {
        return;
    }
    if (terminal != nullptr) {
        terminal->Write(text);
        return;
    }
    TRequestHold hold(requestLock);
    shadow.WriteTty(text);
    CParameterList list;
    list.AddString(Estring(text));
    SendRequest(ConsoleOpWriteTty, list);
}

void CConsole::Beep() {
    CParameterList list;
    SendRequest(ConsoleOpBeep, list);
}

void CConsole::SetOutputRect(const TOutputRect& rect) {
    TRequestHold hold(requestLock);
    outputRect = rect;
    outputRegionReset = false;
    SendOutputRegion();
}

void CConsole::SetOutputRegion(int x, int y, int width, int height) {
    SetOutputRect(TOutputRect{x, y, x + width - 1, y + height - 1});
}

void CConsole::ResetOutputRegion() {
    TRequestHold hold(requestLock);
    outputRect = TOutputRect{0, 0, 0, 0};
    outputRegionReset = true;
    SendOutputRegion();
}

void CConsole::SendOutputRegion() {
    CParameterList list;
    if (outputRegionReset) {
        SendRequest(ConsoleOpResetOutputRegion, list);
        return;
    }
    const int32_t corners[] = {outputRect.x1, outputRect.y1, outputRect.x2, outputRect.y2};
    for (int32_t value : corners) {
        list.AddInteger(value);
    }
    SendRequest(ConsoleOpSetOutputRegion, list);
}

void CConsole::SendOp1() {
    CParameterList list;
    SendRequest(ConsoleOp1, list);
}

void CConsole::SendOp2() {
    CParameterList list;
    SendRequest(ConsoleOp2, list);
}

// ---- Queries ----

void CConsole::GetCursorPos(int& x, int& y) {
    TRequestHold hold(requestLock);
    x = shadow.cursorX;
    y = shadow.cursorY;
}

void CConsole::GetScreenSize(int& columns, int& rows) {
    TRequestHold hold(requestLock);
    columns = shadow.Width();
    rows = shadow.Height();
}

void CConsole::GetOutputRect(TOutputRect& rect) {
    TRequestHold hold(requestLock);
    rect = outputRect;
}

void CConsole::CopyRect(CellString& cells, int x, int y, int width, int height) {
    TRequestHold hold(requestLock);
    shadow.CopyRect(cells, x, y, width, height);
}

TCell* CConsole::SaveRect(int x, int y, int width, int height) {
    TRequestHold hold(requestLock);
    return shadow.SaveRect(x, y, width, height);
}

// ---- The attached terminal ----

void CConsole::AttachTerminal(int fd) {
    DetachTerminal();
    // A child's output shows as it comes, also during a first screen. The
    // screen under a child that takes keys goes out at once: the user sees
    // where the keys now go, and the title naming the child stands before
    // any key can reach it. The screen under
    // one that takes none (an archiver) goes out when it first writes, or
    // once it has been quiet for a moment: a child done by then (an archiver
    // taking one member) costs the host one screen, not the output area and
    // then the panels again.
    if (fd > 0) {
        Flush();
    } else {
        TRequestHold hold(requestLock);
        outputHeld = true;
        heldForQuietChild = true;
        heldSince = GetTickCount();
        WakeFlusher();
    }
    terminal = new TerminalEmulator(*this, fd);
    eventsServedByWaiter = fd <= 0;
    // A child that takes no keys needs no thread to hand them over: starting
    // one costs more than the whole of a short child's run on a small machine.
    if (fd > 0) {
        keyFeederThread.Reset(StartThread(KeyFeederThread, this));
    }
}

void CConsole::DetachTerminal() {
    if (terminal == nullptr) {
        return;
    }
    EndKeyHandover();
    ServeTerminalEvents();
    delete terminal;
    terminal = nullptr;
    // A new size that came while attached is the main loop's to lay out,
    // before it acts on the keys that wait: they were typed on that screen.
    if (pendingResize != nullptr) {
        queue.PushFront({*pendingResize});
        delete pendingResize;
        pendingResize = nullptr;
    }
}

void CConsole::GiveBackUnreadKeys(const TUnreadInput& unread) {
    if (terminal != nullptr) {
        queue.PushFront(terminal->TakeUnreadKeys(unread));
    }
}

void CConsole::EndKeyHandover(const std::function<void()>& whileWaiting) {
    // The feeder hands over what came before the stop, then ends: a key
    // that comes later is never written to the child.
    if (!keyFeederThread.IsValid()) {
        return;
    }
    queue.Push(nullptr);
    if (whileWaiting) {
        // Its last write may wait for room that only the caller makes.
        while (WaitForSingleObject(keyFeederThread.Get(), 10) == WAIT_TIMEOUT) {
            whileWaiting();
        }
    }
    keyFeederThread.WaitAndClose();
}

unsigned __stdcall CConsole::KeyFeederThread(void* self) {
    static_cast<CConsole*>(self)->KeyFeederLoop();
    return 0;
}

void CConsole::KeyFeederLoop() {
    for (;;) {
        TEvent* item = queue.Pop(INFINITE);
        if (item == nullptr || terminal == nullptr) {
            delete item;
            return;
        }
        if (!FeedTerminal(item)) {
            return;
        }
    }
}

void CConsole::ServeTerminalEvents() {
    if (terminal == nullptr || !eventsServedByWaiter) {
        return;
    }
    // Nobody reads this child's keys: a key typed while it runs waits for
    // the panels, in its order, as a key typed ahead at a shell waits for
    // its next reader. A click was aimed at the child's screen and goes; a
    // new size is taken now (see FeedTerminal). The close event is never
    // taken: it ends the round.
    while (TEvent* item = queue.TakeFirst([](const TEvent& e) { return e.kind != TEvent::KindKey; })) {
        if (!FeedTerminal(item)) {
            return;
        }
    }
}

bool CConsole::FeedTerminal(TEvent* item) {
    const bool closed = item->kind == TEvent::KindClosed;
    if (item->kind == TEvent::KindKey) {
        terminal->EncodeKey(item->code, item);
    }
    if (item->kind == TEvent::KindResized) {
        if (TerminalHooks.resized != nullptr) {
            TerminalHooks.resized(item->x, item->y);
        }
        // Kept for the main loop, which sees it once the child is done.
        delete pendingResize;
        pendingResize = item;
        return true;
    }
    delete item;
    // No key comes after the host has gone; the close event stays queued for
    // the main thread.
    return !closed;
}

// ---- Input ----

bool CConsole::GetEvent(TEvent& event, DWORD timeout) {
    Flush();
    TEvent* item = queue.Pop(timeout);
    if (item == nullptr) {
        return false;
    }
    event = *item;
    delete item;
    return true;
}

bool CConsole::HasPendingEvents() {
    Flush();
    return HasQueuedEvents();
}

void CConsole::FlushEvents() {
    queue.Flush(UINT64_MAX);
}

uint64_t CConsole::EventsReceived() {
    return queue.Received();
}

void CConsole::FlushEventsReceivedBefore(uint64_t mark) {
    queue.Flush(mark);
}

bool CConsole::TakeQueuedEvent(const std::function<bool(const TEvent&)>& wanted, TEvent& taken) {
    TEvent* item = queue.TakeFirst(wanted);
    if (item == nullptr) {
        return false;
    }
    taken = *item;
    delete item;
    return true;
}
