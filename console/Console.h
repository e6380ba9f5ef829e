// CConsole: the program's only way to the screen and the keyboard.
//
// A separate console host owns the real screen; CConsole speaks to it in
// frames over two handles (standard input and output in the program). Every
// drawing request is first applied to the ShadowScreen, the client's copy of
// the host's cells; text, cell and attribute requests are sent only when they
// change a cell. One reader thread turns the host's frames into queued input
// events and into the reply of the one request that may be waiting.
//
// Threads that draw (the main thread, progress windows, watch threads) may call
// in at the same time: each request, with its shadow update, runs under one
// lock, so frames never interleave.
//
// One CConsole exists for the whole run, reached through the global Console.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/containers/ObjectStore.h"
#include "base/os/CEvent.h"
#include "base/os/CMutex.h"
#include "base/os/CWinHandle.h"
#include "base/io/StdFile.h"
#include "base/strings/CellString.h"
#include "base/strings/Estring.h"
#include "base/strings/Westring.h"
#include "console/ParameterList.h"
#include "console/ShadowScreen.h"
#include "platform/win32.h"

struct TUnreadInput;

class TerminalEmulator;

// The output region of the host's teletype output, inclusive corners.
struct TOutputRect {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};

class CConsole {
public:
    // One input event from the host, field for field as the event frame
    // carries it.
    struct TEvent {
        enum {
            KindKey = 0,
            KindMousePress = 1,  // code: button 1 or 2
            KindMouseRelease = 2,
            KindMouseMove = 3,    // moved with a button held
            KindMouseDouble = 4,  // double click
            KindMouseWheel = 5,   // code: the wheel delta
            KindClosed = 6,       // the host closed the input
            KindResized = 7,      // x, y: the new columns and rows
        };
        int32_t kind;
        int32_t code;        // key code, mouse button or wheel delta
        int32_t shiftState;  // 1 Alt, 2 Ctrl, 4 Shift (8 NumLock, local console only)
        int32_t x;
        int32_t y;
        int32_t character;  // a key's Unicode character, 0 when none
        // Not on the wire: the queue's number for it, in the order events
        // came (see EventsReceived).
        uint64_t received = 0;
    };

    // First-in first-out queue of events between the reader thread and the
    // thread that reads input. Once the close event is queued it stays at the
    // head: every later Pop returns it again at once.
    class CEventQueue : private TObjectStore<TEvent> {
    public:
        CEventQueue() = default;
        ~CEventQueue() override = default;
        void Push(TEvent* item);
        // The oldest item, waiting up to the time-out in milliseconds (INFINITE
        // waits without limit, 0 does not wait); null when none came.
        TEvent* Pop(DWORD timeout);
        bool IsEmpty();
        // How many events were ever pushed: the sequence number the next one
        // gets.
        uint64_t Received();
        // True while a reader is blocked in Pop waiting for an event.
        bool IsWaiting() const { return waiters.load() > 0; }
        // Drops what waits with a sequence number below the mark (but a close
        // event, which stays).
        void Flush(uint64_t mark);
        // Puts events taken earlier back before every event waiting, in
        // their order, with the numbers they had (behind a close event,
        // which stays at the head, nothing goes).
        void PushFront(const std::vector<TEvent>& items);
        // Takes the oldest waiting event that `wanted` accepts, wherever it
        // waits: those before it keep their places. Null when none does; a
        // close event is never taken.
        TEvent* TakeFirst(const std::function<bool(const TEvent&)>& wanted);

    private:
        CMutex mutex;
        CEvent event;
        uint64_t pushed = 0;
        std::atomic<int> waiters{0};
    };

    // On the process's standard input and output.
    CConsole();
    // On the given handles (the host's side of two pipes); both are owned and
    // closed with the console.
    CConsole(HANDLE input, HANDLE output);
    // The host must have closed the input (or the process be ending): the
    // destructor waits for the reader thread to end.
    virtual ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Requests. Coordinates are 0-based columns and rows.
    void SetCursorPos(int x, int y);
    void SetCodePage(UINT codePage);
    // Waits for the host; true when it accepted the size, which then becomes
    // the shadow's size. A refused size changes nothing.
    bool SetScreenSize(int columns, int rows);
    // After the host reported a new screen: asks for the size like
    // SetScreenSize, but lays the shadow out in it even when the host keeps
    // a smaller screen (it shows what fits), since keeping the old layout
    // would leave parts of it off the new screen. False only for a size no
    // screen can have.
    bool FollowScreenSize(int columns, int rows);
    void FillRect(int x, int y, int width, int height, uint8_t attribute);
    void ClearScreen();  // in the current attribute
    // Sends every cell again: after a new size the host may have dropped
    // cells that the shadow still holds (a window that keeps its layout).
    void Repaint();
    void ScrollUp(int x, int y, int width, int height, int lines, uint8_t attribute);
    void ScrollDown(int x, int y, int width, int height, int lines, uint8_t attribute);
    void SetTitle(const Westring& title);
    void SetTitleA(const Estring& title);
    // Sent only when the size differs from the one last sent (1 at first);
    // 0 hides the cursor.
    void SetCursorShape(int size);
    void SetAttribute(uint8_t attribute);
    // Text and cells are sent only when they change what the screen shows.
    void WriteText(int x, int y, const char* text, uint8_t attribute);
    void WriteWideText(int x, int y, const Westring& text, uint8_t attribute);
    // The cells up to the first whose character is 0, each in its own attribute.
    void WriteCells(int x, int y, const CellString& cells);
    void RepeatCell(int x, int y, int count, const TCell& cell);
    void SetAttributes(int x, int y, int count, uint8_t attribute);
    // width x height cells, row after row (for example from SaveRect).
    void PutCellRect(int x, int y, int width, int height, const TCell* cells);
    void SetClipboardText(const Westring& text);
    void SetClipboardTextA(const Estring& text);
    // Waits for the host; true and the text when it has text, else the text is
    // left alone.
    bool GetClipboardText(Westring& text);
    // 8-bit (UTF-8) text at the cursor, teletype style, in the current
    // attribute; with a terminal attached, the terminal interprets it instead.
    void WriteTty(const char* text);
    void Beep();
    void SetOutputRect(const TOutputRect& rect);
    void SetOutputRegion(int x, int y, int width, int height);
    void ResetOutputRegion();
    void SendOp1();
    void SendOp2();

    // Answered from the client itself.
    void GetCursorPos(int& x, int& y);
    void GetScreenSize(int& columns, int& rows);
    void GetOutputRect(TOutputRect& rect);
    int GetCursorShape() const { return cursorSize; }
    uint8_t GetAttribute() const { return attribute; }
    void CopyRect(CellString& cells, int x, int y, int width, int height);
    // A new array of width x height cells, row after row; the caller frees it
    // with delete[].
    TCell* SaveRect(int x, int y, int width, int height);

    // Input. The oldest event, waiting up to the time-out in milliseconds
    // (INFINITE, i.e. -1, without limit; 0 not at all); false when none came.
    // After the host closed the input every call returns the close event.
    bool GetEvent(TEvent& event, DWORD timeout);
    // True when an event waits in the queue.
    bool HasPendingEvents();
    // The same without writing the requests gathered first: for a look
    // between the steps of work that goes on anyway.
    bool HasQueuedEvents() { return !queue.IsEmpty(); }
    // Drops the events that wait (a close event stays).
    void FlushEvents();
    // Takes the oldest waiting event that `wanted` accepts, leaving the
    // others in their order (see CEventQueue::TakeFirst); false when none.
    bool TakeQueuedEvent(const std::function<bool(const TEvent&)>& wanted, TEvent& taken);
    // Puts events taken earlier back before every event waiting, in their
    // order (behind a close event nothing goes).
    void PutBackEvents(const std::vector<TEvent>& events) { queue.PushFront(events); }
    // Events are numbered as they arrive: EventsReceived is the number the
    // next one gets, and FlushEventsReceivedBefore drops the waiting events
    // numbered below a mark taken earlier, keeping those that came after.
    uint64_t EventsReceived();
    void FlushEventsReceivedBefore(uint64_t mark);
    // True while the thread that reads input is blocked waiting for an event
    // (a watchdog tells a program waiting for input from one still at work).
    bool IsWaitingForEvent() const { return queue.IsWaiting(); }

    // Writes the requests gathered so far. Requests go out together: before
    // the console waits for an event or a reply, when the buffer fills, and at
    // the latest a moment after the first of them (drawing from other
    // threads, or before a wait the console does not see).
    void Flush();
    // What is gathered from here on waits for the next flush asked for (an
    // event or a reply waited for, or Flush): the flusher leaves it. A first
    // screen built in steps goes out as one frame.
    void HoldOutputUntilFlush();
    // Ends such a hold without writing: what is gathered goes out with the
    // flusher's next round, together with what follows it by then.
    void ReleaseHeldOutput();
    // For tests, of no use to a real caller: a round of the flusher asked
    // for now, so that a test can tell that what is held stayed unwritten by
    // the flusher's own round rather than by a pause. The round looks at
    // what is gathered and writes only what any round writes (nothing held);
    // AskFlusherToLook returns its number, and FlusherLooked is true once a
    // round that began after that call has ended. No flusher is started for
    // it: without one running nothing could have been written by one, and
    // the look is over at once. BytesWritten is what has gone to the host.
    uint64_t AskFlusherToLook();
    bool FlusherLooked(uint64_t look) const { return looksDone.load() >= look; }
    int64_t BytesWritten();
    // How long the screen under a child that takes no keys waits for the
    // child's first output (AttachTerminal).
    void SetQuietChildWait(DWORD ms);
    // The attached child wrote: the screen held under it while it was quiet
    // goes out with the flusher's next round.
    void ChildWrote();

    // The attached mode: a terminal emulator on this console takes the
    // WriteTty text, and a key-feeder thread takes every event from the queue
    // and hands the keys to the emulator, which writes them encoded to fd (a
    // child's pseudo-terminal). Attaching detaches a previous emulator first.
    // Detaching stops the thread and destroys the emulator.
    // With fd <= 0 no key reaches anyone and no thread is started: the one
    // who waits for the child calls ServeTerminalEvents now and then, and
    // detaching serves what is left.
    void AttachTerminal(int fd);
    void DetachTerminal();
    TerminalEmulator* AttachedTerminal() const { return terminal; }
    // For a child that takes no keys: takes what waits in the queue as the
    // feeder would, without waiting. Nothing for a child that takes keys
    // (its keys wait for the feeder, or after its end for the panels).
    void ServeTerminalEvents();
    // The child on the attached terminal has ended: the key feeder stops
    // once it has handed over the keys queued before, so that the keys that
    // come from now on wait for the panels. Its last write may wait for room
    // in the child's input: while the feeder has not ended, whileWaiting
    // (when given) is called every few milliseconds to take that input away.
    // Then GiveBackUnreadKeys with what the child left of its input (as its
    // terminal gave it back; empty when it cannot) puts the keys it left
    // unread back at the head of the queue, in the order they came, whole
    // lines only (CKeyHandover::TakeUnread). A key typed ahead is the
    // child's when it reads it, else the panels'.
    void EndKeyHandover(const std::function<void()>& whileWaiting = nullptr);
    void GiveBackUnreadKeys(const TUnreadInput& unread);

    // Framing. Public for the tests of the wire format. The request is
    // gathered, not yet written (see Flush).
    void SendRequest(uint16_t opcode, CParameterList& list);
    // Reads one host frame into the list (emptied first); its magic goes to
    // magic. 0 when a read fails or the magic is unknown, else 1.
    int ReadFrame(uint16_t& magic, CParameterList& list);

private:
    void Start();
    void Handshake();
    static unsigned __stdcall ReaderThread(void* self);
    static unsigned __stdcall KeyFeederThread(void* self);
    void KeyFeederLoop();
    // One event of the attached mode; false once the host has closed.
    bool FeedTerminal(TEvent* item);
    void ReaderLoop();
    // The host will answer no more: its end is queued and a request waiting
    // now, or sent later, is released.
    void EndReading();
    // Reads up to the next reply on the calling thread, queueing the events
    // before it; null, as EndReading, when the host has gone. Only while no
    // reader runs.
    CParameterList* ReadReplyHere();
    void QueueInputEvent(const CParameterList& list);
    void QueueCloseEvent();
    // The reply of the request just sent; null when the host will not answer
    // (the reader has ended). The caller deletes it.
    CParameterList* WaitReply();
    // Sends a request that waits and returns its reply (or null), under the
    // request lock.
    CParameterList* Call(uint16_t opcode, CParameterList& list);
    void WriteParameter(const CParameter& parameter);
    bool ReadExact(void* buffer, uint32_t n);
    void SendPutCellRect(int x, int y, int width, int height, const TCell* cells);
    void SendScroll(uint16_t opcode, int x, int y, int width, int height, int lines, uint8_t attr);
    void FlushLocked();  // under the request lock
    // What a request just gathered (its bytes from `from` up to `to` among
    // the waiting ones) means for the cell rectangles gathered before it;
    // under the request lock.
    void NoteGathered(uint16_t opcode, const CParameterList& list, uint32_t from, uint32_t to);
    // Starts the flusher when it has not run yet, and wakes it.
    void WakeFlusher();
    // The flusher's wait while the screen is held under a quiet child: until
    // the hold ends (released or flushed), its time is over (the hold is
    // ended here) or the console stops.
    enum TQuietChildWait { QuietChildNotHeld, QuietChildTimedOut, QuietChildStopping };
    // look: the look asked for by the last wake taken (AskFlusherToLook),
    // read again at every wake taken here.
    TQuietChildWait WaitWhileChildIsQuiet(uint64_t& look);
    static unsigned __stdcall FlusherThread(void* self);
    void FlusherLoop();

    int cursorSize;
    uint8_t attribute;
    CEventQueue queue;
    CParameterList* pendingReply;
    CEvent replyEvent;
    bool readerEnded;  // the host will answer no more
    bool repliesReadHere = false;  // the caller reads its reply: no reader runs yet
    CMutex replyLock;  // guards pendingReply and readerEnded
    TerminalEmulator* terminal;
    TOutputRect outputRect;
    StdFile output;
    StdFile input;
    CWinHandle readerThread;
    CWinHandle keyFeederThread;
    // The attached child takes no keys: whoever waits for it serves the
    // events (ServeTerminalEvents).
    bool eventsServedByWaiter = false;
    TEvent* pendingResize = nullptr;  // the last new size while attached
    // Taken for every request: a plain process-local lock, since drawing a
    // screen takes it thousands of times.
    std::recursive_mutex requestLock;
    bool outputWaiting = false;  // requests gathered since the last flush
    bool outputHeld = false;     // the flusher leaves them (HoldOutputUntilFlush)
    // A hold that ends by itself a moment after heldSince (GetTickCount)
    // unless released or flushed before: the screen under a child that has
    // written nothing yet.
    bool heldForQuietChild = false;
    DWORD heldSince = 0;
    // How long the screen under a child that takes no keys waits for the
    // child's first output. Most such children (an archiver taking a member
    // or two) are done well within it and write nothing: the panels put away
    // and put back again meanwhile never reach the host, which would show
    // them only as a flash and draw the whole screen twice. A child that
    // writes ends the wait at once.
    DWORD quietChildWaitMs = 100;
    // A rectangle of cells whose request waits in the output, not yet sent:
    // one a later rectangle covers whole before anything went out would
    // reach the host only to be drawn over at once (the panels put away for
    // a short child and put back when it ended), so its bytes go instead.
    struct TGatheredRect {
        int32_t x, y, width, height;
        uint32_t from, to;  // its request among the waiting bytes
    };
    std::vector<TGatheredRect> gatheredRects;  // under the request lock, in the output's order
    // The cells the host shows as of the last flush that wrote anything, and
    // the output's position then (-1: not known). A flush whose requests
    // since then only drew cells and set the cursor, the attribute, the
    // output region or the title sends the rows that differ from these
    // instead, when that is less: the panels put away for a short child and
    // put back, a dialog closed over panels drawn again, reach the host as
    // the few rows that changed, not as every screen drawn meanwhile.
    std::vector<TCell> hostCells;
    int hostWidth = 0;
    int hostHeight = 0;
    int64_t hostWrittenOut = -1;
    bool onlyDrawnSinceFlush = false;
    unsigned stateSetSinceFlush = 0;  // StateSet bits of Console.cpp
    bool outputRegionReset = true;    // the last region request was a reset
    Westring title;                   // the last title set in full width
    // Under the request lock: the host's cells taken from the shadow after a
    // flush, and the waiting requests replaced by the rows that differ from
    // them (nothing changed when that cannot be or is not less).
    void RememberHostCells();
    void SendChangedRowsInstead();
    void NoteRequestKind(uint16_t opcode);
    // The requests that give the host the console's cursor, cursor size,
    // attribute, output region and title as they stand (the setters and the
    // flush of changed rows); under the request lock.
    void SendCursorPos();
    void SendCursorShape();
    void SendAttribute();
    void SendOutputRegion();
    void SendTitle();
    bool stopping = false;       // the flusher ends
    CEvent flushWake;            // a first request was gathered, or the end
    CEvent stopEvent;
    CWinHandle flusherThread;  // none until the first wake
    // The looks asked for by AskFlusherToLook and the last one whose round
    // has ended: read once a round, never on the way of a request.
    std::atomic<uint64_t> looksAsked{0};
    std::atomic<uint64_t> looksDone{0};
    ShadowScreen shadow;
    uint8_t* receiveBuffer;  // one record: 4-byte head and up to 65535 bytes
};

// The console client of the run, built by main.
extern CConsole* Console;

// True for an Escape key, whatever shift keys were held with it.
bool IsEscapeKeyEvent(const CConsole::TEvent& event);

// The keys that stop work: Ctrl-C and Ctrl-Break as a console with processed
// input sees them, and Escape. The reader thread offers each such key to
// this hook (as KEY_CTRL_C, KEY_CTRL_BREAK or KEY_ESC) before it queues it;
// true means the key stopped the work that runs and is not queued. The
// console control handler installs it; null leaves every key a key.
extern std::atomic<BOOL (*)(int keyCode)> ConsoleStopKeyHook;
