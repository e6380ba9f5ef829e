// The wire format, byte for byte, with the test playing the host.
#include "ConsoleOnPipes.h"

#include "console/ConsoleProtocol.h"
#include "console/TerminalEmulator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qvtest;

class ConsoleFrames : public ConsoleOnPipes {
protected:
    void SetUp() override { StartConsole(); }
};

TEST_F(ConsoleFrames, HandshakeAsksForTheSizeAndTakesIt) {
    EXPECT_EQ(greeting.raw, Bytes({0xBF, 0xFB, 0, 0, 1, 0, 0, 0, 4, 0, 1, 0, 0, 0}));
    // A request without parameters is exactly its 6-byte head.
    EXPECT_EQ(sizeRequest.raw, Bytes({0xBF, 0xFB, 6, 0, 0, 0}));
    int columns = 0, rows = 0;
    console->GetScreenSize(columns, rows);
    EXPECT_EQ(columns, 100);
    EXPECT_EQ(rows, 30);
}

TEST_F(ConsoleFrames, RequestsAreWrittenByteForByte) {
    console->SetCursorPos(3, 1);
    EXPECT_EQ(TakeFrame().raw, Bytes({0xBF, 0xFB, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x03,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00}));
    console->SetAttribute(0x1F);
    EXPECT_EQ(TakeFrame().raw, Bytes({0xBF, 0xFB, 14, 0, 1, 0, 0x03, 0x00, 0x01, 0x00, 0x1F}));

    CellString cells;
    cells += TCell{U'A', 0x1F};
    cells += TCell{U'B', 0x70};
    console->WriteCells(0, 0, cells);
    TSentFrame write = TakeFrame();
    EXPECT_EQ(write.opcode, 15);
    EXPECT_EQ(write.raw.substr(write.raw.size() - 9), Bytes({0x04, 0x00, 0x05, 0x00, 0x41, 0x42, 0x00, 0x1F, 0x70}));

    console->WriteWideText(0, 2, Westring(U"\u20AC1"), 0x07);
    write = TakeFrame();
    ASSERT_EQ(write.records.size(), 4u);
    EXPECT_EQ(write.records[2], std::make_pair(2, Bytes({0xE2, 0x82, 0xAC, '1'})));

    console->ClearScreen();
    EXPECT_EQ(TakeFrame().raw, Bytes({0xBF, 0xFB, 8, 0, 0, 0}));
}

TEST_F(ConsoleFrames, CellCharacterZeroGoesAsABlank) {
    TCell rect[2] = {{0, 0x17}, {U'x', 0x17}};
    console->PutCellRect(0, 0, 2, 1, rect);
    TSentFrame put = TakeFrame();
    ASSERT_EQ(put.records.size(), 5u);
    EXPECT_EQ(put.records[4].second, Bytes({' ', 'x', 0, 0x17, 0x17}));
}

TEST_F(ConsoleFrames, OnlyChangesAreSent) {
    console->WriteText(5, 5, "same", 0x1E);
    EXPECT_EQ(TakeFrame().opcode, 15);
    console->WriteText(5, 5, "same", 0x1E);
    console->WriteWideText(5, 5, Westring(U"same"), 0x1E);
    console->SetAttributes(5, 5, 4, 0x1E);
    console->RepeatCell(6, 5, 1, TCell{U'a', 0x1E});
    ExpectNothingSentBefore("identical text, attributes and cells");

    console->WriteText(5, 5, "same", 0x1F);  // another attribute is a change
    EXPECT_EQ(TakeFrame().opcode, 15);

    // The cursor size last sent starts at 1.
    console->SetCursorShape(1);
    ExpectNothingSentBefore("cursor size 1 right after construction");
    console->SetCursorShape(0);
    console->SetCursorShape(0);
    EXPECT_EQ(TakeFrame().opcode, 12);
    ExpectNothingSentBefore("the second cursor size 0");
}

TEST_F(ConsoleFrames, OutputRegionIsRemembered) {
    console->SetOutputRegion(0, 0, 80, 24);
    TOutputRect rect{};
    console->GetOutputRect(rect);
    EXPECT_EQ(rect.x1, 0);
    EXPECT_EQ(rect.y1, 0);
    EXPECT_EQ(rect.x2, 79);
    EXPECT_EQ(rect.y2, 23);
    console->ResetOutputRegion();
    console->GetOutputRect(rect);
    EXPECT_EQ(rect.x1 | rect.y1 | rect.x2 | rect.y2, 0);
}

TEST_F(ConsoleFrames, ReceivedRecordsAreReadByTheirLength) {
    // code: an integer of 2 bytes; then an integer of 6 bytes that adds no
    // parameter; shift, x and y follow and are still read.
    std::string records = IntRecord(0) + Bytes({0, 0, 2, 0, 0x34, 0x12}) + Bytes({0, 0, 6, 0, 1, 2, 3, 4, 5, 6}) +
                          IntRecord(4) + IntRecord(7) + IntRecord(9);
    Feed(Frame(0xFDDF, 6, records));
    CConsole::TEvent event{};
    ASSERT_TRUE(console->GetEvent(event, INFINITE));
    EXPECT_EQ(event.kind, 0);
    EXPECT_EQ(event.code, 0x1234);
    EXPECT_EQ(event.shiftState, 4);
    EXPECT_EQ(event.x, 7);
    EXPECT_EQ(event.y, 9);
    EXPECT_EQ(event.character, 0);  // five integers: no character
}

TEST_F(ConsoleFrames, MalformedEventsAreDropped) {
    Feed(Event({0, 1, 2, 3}));  // too few
    Feed(Frame(0xFDDF, 5, IntRecord(0) + TextRecord(1, "x") + IntRecord(0) + IntRecord(0) + IntRecord(0)));
    Feed(Frame(0xFDDF, 6,
               IntRecord(0) + IntRecord(1) + IntRecord(0) + IntRecord(0) + IntRecord(0) +
                   Bytes({3, 0, 1, 0, 7})));  // sixth is no integer
    Feed(Event({0, 'k', 0, 0, 0, 'k'}));
    CConsole::TEvent event{};
    ASSERT_TRUE(console->GetEvent(event, INFINITE));
    EXPECT_EQ(event.code, 'k');
    EXPECT_FALSE(console->GetEvent(event, 0));
}

TEST_F(ConsoleFrames, ResizesToNoPossibleScreenAreDroppedAndPointsClampedToTheLargestScreen) {
    const int32_t resized = CConsole::TEvent::KindResized;
    Feed(Event({resized, 0, 0, 1001, 25}));
    Feed(Event({resized, 0, 0, 80, 1001}));
    Feed(Event({resized, 0, 0, 2147483647, 2147483647}));
    Feed(Event({resized, 0, 0, 0, 25}));
    Feed(Event({resized, 0, 0, -80, 25}));
    Feed(Event({resized, 0, 0, 1000, 1000}));  // the largest screen there is
    const struct {
        int32_t x, y;          // as sent
        int32_t wantX, wantY;  // as taken
    } points[] = {
        {-2147483647 - 1, -2147483647 - 1, 0, 0},
        {2147483647, 2147483647, 999, 999},
        {-1, 5000, 0, 999},
        {79, 24, 79, 24},
    };
    for (const auto& p : points) {
        Feed(Event({CConsole::TEvent::KindMousePress, 1, 0, p.x, p.y}));
    }
    CConsole::TEvent event{};
    ASSERT_TRUE(console->GetEvent(event, INFINITE));
    EXPECT_EQ(event.kind, resized);
    EXPECT_EQ(event.x, 1000);
    EXPECT_EQ(event.y, 1000);
    for (const auto& p : points) {
        ASSERT_TRUE(console->GetEvent(event, INFINITE));
        EXPECT_EQ(event.kind, CConsole::TEvent::KindMousePress);
        EXPECT_EQ(event.x, p.wantX) << p.x;
        EXPECT_EQ(event.y, p.wantY) << p.y;
    }
    EXPECT_FALSE(console->GetEvent(event, 0));
}

TEST_F(ConsoleFrames, ASizeNoScreenCanHaveIsRefusedWithoutAskingTheHost) {
    const int sizes[][2] = {{1001, 25}, {80, 1001}, {2147483647, 2147483647}, {0, 25}, {80, -1}};
    for (const auto& size : sizes) {
        EXPECT_FALSE(console->SetScreenSize(size[0], size[1])) << size[0] << "x" << size[1];
        EXPECT_FALSE(console->FollowScreenSize(size[0], size[1])) << size[0] << "x" << size[1];
    }
    ExpectNothingSentBefore("the size refused by the client");
    int columns = 0, rows = 0;
    console->GetScreenSize(columns, rows);
    EXPECT_EQ(columns, 100);
    EXPECT_EQ(rows, 30);
}

TEST_F(ConsoleFrames, AFollowedSizeIsLaidOutEvenWhenTheHostKeepsItsOwn) {
    Feed(Reply({0}));
    EXPECT_TRUE(console->FollowScreenSize(100, 25));
    EXPECT_EQ(TakeFrame().opcode, ConsoleOpSetScreenSize);
    int columns = 0, rows = 0;
    console->GetScreenSize(columns, rows);
    EXPECT_EQ(columns, 100);
    EXPECT_EQ(rows, 25);
}

TEST_F(ConsoleFrames, ASecondPendingReplyIsDropped) {
    auto clip = [](const char* text) { return Frame(0xFBBF, 2, IntRecord(1) + TextRecord(2, text)); };
    Feed(clip("first") + clip("second") + Event({0, 'z', 0, 0, 0, 'z'}));
    CConsole::TEvent event{};
    ASSERT_TRUE(console->GetEvent(event, INFINITE));  // both replies were read before it
    Westring text;
    ASSERT_TRUE(console->GetClipboardText(text));
    EXPECT_TRUE(text.EqualsExact(Westring(U"first")));
    Feed(clip("third"));
    ASSERT_TRUE(console->GetClipboardText(text));
    EXPECT_TRUE(text.EqualsExact(Westring(U"third")));
}

TEST_F(ConsoleFrames, RefusedOrMalformedRepliesCountAsRefusals) {
    Westring text(U"kept");
    Feed(Frame(0xFBBF, 2, IntRecord(0) + TextRecord(2, "ignored")));
    EXPECT_FALSE(console->GetClipboardText(text));
    Feed(Reply({1}));  // one parameter where two are needed
    EXPECT_FALSE(console->GetClipboardText(text));
    EXPECT_TRUE(text.EqualsExact(Westring(U"kept")));

    Feed(Reply({1, 1}));  // two parameters where exactly one is needed
    EXPECT_FALSE(console->SetScreenSize(120, 40));
    Feed(Reply({0}));
    EXPECT_FALSE(console->SetScreenSize(120, 40));
    int columns = 0, rows = 0;
    console->GetScreenSize(columns, rows);
    EXPECT_EQ(columns, 100);  // a refused size leaves the shadow alone
    EXPECT_EQ(rows, 30);
    Feed(Reply({1}));
    EXPECT_TRUE(console->SetScreenSize(120, 40));
    console->GetScreenSize(columns, rows);
    EXPECT_EQ(columns, 120);
    EXPECT_EQ(rows, 40);
}

TEST_F(ConsoleFrames, BadMagicClosesTheInputForGood) {
    Feed(Bytes({0x12, 0x34, 0, 0}) + Event({0, 'a', 0, 0, 0, 'a'}));
    CConsole::TEvent event{};
    ASSERT_TRUE(console->GetEvent(event, INFINITE));
    EXPECT_EQ(event.kind, CConsole::TEvent::KindClosed);
    // Nothing was read after the bad frame, and the close event stays.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(console->GetEvent(event, 0));
        EXPECT_EQ(event.kind, CConsole::TEvent::KindClosed);
    }
    // A request that waits is released at once with a refusal.
    Westring text;
    EXPECT_FALSE(console->GetClipboardText(text));
    EXPECT_FALSE(console->SetScreenSize(90, 30));
}

TEST_F(ConsoleFrames, ClosedInputReleasesAWaitingRequest) {
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        Westring text;
        result = console->GetClipboardText(text) ? 1 : 0;
    });
    // The request is on the wire before the host goes away.
    EXPECT_EQ(TakeFrame().opcode, 21);
    CloseHostInput();
    waiter.join();
    EXPECT_EQ(result, 0);
}

TEST_F(ConsoleFrames, LargeRectanglesGoInBandsOfRows) {
    const int width = 200, height = 100;  // 3-byte characters: 80001 bytes in one record
    std::vector<TCell> cells(width * height, TCell{0x2500, 0x1F});
    console->PutCellRect(0, 0, width, height, cells.data());
    int rows = 0, bands = 0;
    while (rows < height) {
        TSentFrame band = TakeFrame();
        ASSERT_EQ(band.opcode, 19);
        ASSERT_EQ(band.records.size(), 5u);
        int32_t y = 0, w = 0, h = 0;
        memcpy(&y, band.records[1].second.data(), 4);
        memcpy(&w, band.records[2].second.data(), 4);
        memcpy(&h, band.records[3].second.data(), 4);
        EXPECT_EQ(y, rows);
        EXPECT_EQ(w, width);
        EXPECT_EQ(band.records[4].second.size(), static_cast<size_t>(w * h * 4 + 1));
        rows += h;
        ++bands;
    }
    EXPECT_EQ(rows, height);
    EXPECT_EQ(bands, 2);
}

TEST_F(ConsoleFrames, FramesOfSeveralDrawingThreadsNeverInterleave) {
    const int threads = 4, writes = 200;
    std::vector<std::thread> drawers;
    for (int t = 0; t < threads; ++t) {
        drawers.emplace_back([this, t] {
            for (int i = 0; i < writes; ++i) {
                console->WriteText(0, t, i % 2 ? "odd text of some length" : "even text", 0x07);
                console->FillRect(40, t, 10, 1, static_cast<uint8_t>(i));
            }
        });
    }
    for (std::thread& d : drawers) {
        d.join();
    }
    // Every frame whole, up to the beep sent last: the texts and fills as
    // they were drawn, or a flush's rows that changed in their place.
    console->Beep();
    int frames = 0;
    for (TSentFrame frame = TakeFrame(); frame.opcode != 23; frame = TakeFrame(), ++frames) {
        ASSERT_TRUE(frame.opcode == 15 || frame.opcode == 8 || frame.opcode == 19) << "frame " << frames;
        ASSERT_EQ(frame.records.size(), frame.opcode == 15 ? 4u : 5u) << "frame " << frames;
    }
    EXPECT_GT(frames, 0);
    std::string rows;
    for (int t = 0; t < threads; ++t) {
        CellString row;
        console->CopyRect(row, 0, t, 9, 1);
        for (int x = 0; x < row.Length(); ++x) {
            rows += static_cast<char>(row.Data()[x].character);
        }
    }
    // Each thread's last text is the odd one.
    EXPECT_EQ(rows, std::string("odd text ") + "odd text " + "odd text " + "odd text ");
}

// A first screen is held back for the flush asked for; that flush ends the
// hold, so what is drawn after it reaches the host without another one.
TEST_F(ConsoleFrames, HeldOutputGoesWithTheNextFlushAndTheHoldEndsThere) {
    console->HoldOutputUntilFlush();
    console->SetCursorPos(1, 2);
    console->ClearScreen();
    console->Flush();
    EXPECT_EQ(TakeFrame().opcode, 4);
    EXPECT_EQ(TakeFrame().opcode, 8);
    console->SetCursorPos(3, 4);
    TSentFrame later = TakeFrame();
    EXPECT_EQ(later.opcode, 4);
    // A held screen also goes out when the program waits for an event.
    console->HoldOutputUntilFlush();
    console->ClearScreen();
    CConsole::TEvent event{};
    console->GetEvent(event, 0);
    EXPECT_EQ(TakeFrame().opcode, 8);
    console->ClearScreen();
    EXPECT_EQ(TakeFrame().opcode, 8);
    // A child started during a first screen ends the hold: what was held
    // reaches the host while the child runs, with no flush asked for (under
    // a child that takes no keys, once it has been quiet for a moment).
    // The flusher runs by now, and a round of it after the held request
    // leaves that request: only the child's start can get it out.
    console->HoldOutputUntilFlush();
    const int64_t beforeHeld = console->BytesWritten();
    console->SetCursorPos(5, 6);
    ExpectAFlusherRoundWritesNothing(beforeHeld, "the flusher sent a held request");
    console->AttachTerminal(-1);
    EXPECT_EQ(TakeFrame().opcode, 4);
    console->DetachTerminal();
}

// The screen under a child that takes no keys waits for the child's first
// output: a quiet child done meanwhile costs the host only the screen after
// it (the panels put away and put back go out as one screen); the child's
// output ends the wait at once, and a quiet child's screen goes out by itself
// once the wait is over.
TEST_F(ConsoleFrames, TheScreenUnderAChildThatTakesNoKeysWaitsForItsFirstOutput) {
    std::vector<TCell> away(10 * 5, TCell{U'u', 0x07});
    std::vector<TCell> back(10 * 5, TCell{U'p', 0x17});
    auto cellsOf = [](const TSentFrame& frame) {
        return frame.opcode == 19 && frame.records.size() == 5u ? frame.records[4].second : std::string();
    };

    console->SetQuietChildWait(60000);
    const int64_t beforeChild = console->BytesWritten();
    console->AttachTerminal(-1);
    console->PutCellRect(0, 0, 10, 5, away.data());
    ExpectAFlusherRoundWritesNothing(beforeChild, "the screen under a quiet child went out");
    console->DetachTerminal();
    console->PutCellRect(0, 0, 10, 5, back.data());
    console->Flush();
    // The first frame after the child: the screen under it, had it gone
    // out, would come before this one.
    const std::string after = cellsOf(TakeFrame());
    EXPECT_NE(after.find('p'), std::string::npos);
    EXPECT_EQ(after.find('u'), std::string::npos) << "the screen under a quiet child went out";
    ExpectNothingSentBefore("the screen after the child");

    // Its output: the wait (a minute here) ends there.
    console->AttachTerminal(-1);
    console->PutCellRect(0, 0, 10, 5, away.data());
    console->AttachedTerminal()->Write("done\r\n");
    const std::string under = cellsOf(TakeFrame());
    EXPECT_NE(under.find('u'), std::string::npos) << "the screen under the child did not go out with its output";
    console->DetachTerminal();
    console->Flush();
    console->Beep();
    for (TSentFrame frame = TakeFrame(); frame.opcode != 23; frame = TakeFrame()) {
        ASSERT_NE(frame.opcode, -1);
    }

    // Quiet beyond the wait.
    console->SetQuietChildWait(50);
    console->AttachTerminal(-1);
    console->PutCellRect(0, 0, 10, 5, away.data());
    EXPECT_NE(cellsOf(TakeFrame()).find('u'), std::string::npos) << "a quiet child's screen never went out";
    console->DetachTerminal();
}

// A hold from the console's start, before any request needed the flusher:
// its release alone still gets what was held to the host.
TEST_F(ConsoleFrames, OutputHeldFromTheStartGoesOutWhenTheHoldIsReleased) {
    console->HoldOutputUntilFlush();
    const int64_t before = console->BytesWritten();
    console->SetCursorPos(1, 2);
    console->ClearScreen();
    // A held request wakes no flusher and this thread writes only on a
    // flush: nothing was written for them, also by a flusher a request
    // might have started.
    ExpectAFlusherRoundWritesNothing(before, "held requests went out before the hold ended");
    console->ReleaseHeldOutput();
    EXPECT_EQ(TakeFrame().opcode, 4);
    EXPECT_EQ(TakeFrame().opcode, 8);
}

// Between two flushes that drew only cells and set the cursor, the
// attribute, the region or the title, the host gets the rows that differ from
// what it shows and that state as it was left, not every screen drawn
// meanwhile: the panels put away for a short child and put back cost the rows
// that changed. Teletype output, a repaint or a small frame go as they are.
TEST_F(ConsoleFrames, ScreensDrawnAndDrawnOverBetweenFlushesGoAsTheRowsThatChanged) {
    const int width = 100, height = 30;
    // Line drawing: three bytes a cell, a screen well past the size at which
    // rows are compared.
    const std::vector<TCell> panels(width * height, TCell{U'\x2550', 0x1B});
    const std::vector<TCell> away(width * height, TCell{U'\x2591', 0x07});
    std::vector<TCell> changed = panels;
    for (int x = 0; x < width; ++x) {
        changed[7 * width + x] = TCell{U'\x2593', 0x1B};
    }
    auto put = [&](const std::vector<TCell>& cells) { console->PutCellRect(0, 0, width, height, cells.data()); };
    auto sentUntilBeep = [&] {
        console->Beep();
        std::vector<TSentFrame> frames;
        for (TSentFrame frame = TakeFrame(); frame.opcode != 23; frame = TakeFrame()) {
            EXPECT_NE(frame.opcode, -1);
            if (frame.opcode == -1) {
                break;
            }
            frames.push_back(frame);
        }
        return frames;
    };
    auto int32At = [](const TSentFrame& frame, size_t record) {
        int32_t value = 0;
        memcpy(&value, frame.records[record].second.data(), 4);
        return value;
    };
    const std::string awayCell = "\xE2\x96\x91";
    auto anyCell = [](const std::vector<TSentFrame>& frames, const std::string& utf8) {
        return std::any_of(frames.begin(), frames.end(), [&](const TSentFrame& frame) {
            return frame.opcode == 19 && frame.records[4].second.find(utf8) != std::string::npos;
        });
    };

    put(panels);
    console->Flush();
    sentUntilBeep();

    // Away and back with one row changed; the title, the cursor and the
    // region set on the way.
    console->HoldOutputUntilFlush();
    console->SetOutputRegion(0, 0, width, height - 2);
    put(away);
    console->SetCursorPos(0, 28);
    console->SetTitle(Westring(U"unzip"));
    put(changed);
    console->SetTitle(Westring(U"Quorvane"));
    console->SetCursorPos(3, 4);
    console->ResetOutputRegion();
    console->Flush();
    std::vector<TSentFrame> frames = sentUntilBeep();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].opcode, 19);
    EXPECT_EQ(int32At(frames[0], 1), 7);  // y
    EXPECT_EQ(int32At(frames[0], 2), width);
    EXPECT_EQ(int32At(frames[0], 3), 1);  // rows
    EXPECT_FALSE(anyCell(frames, awayCell)) << "the screen drawn over went out";
    EXPECT_TRUE(anyCell(frames, "\xE2\x96\x93"));
    EXPECT_EQ(frames[1].opcode, 26);  // the region reset, as it was left
    EXPECT_EQ(frames[2].opcode, 11);
    EXPECT_NE(frames[2].records[0].second.find('Q'), std::string::npos) << "not the last title";
    EXPECT_EQ(frames[3].opcode, 4);
    EXPECT_EQ(int32At(frames[3], 0), 3);
    EXPECT_EQ(int32At(frames[3], 1), 4);

    // Nothing changed in the end: nothing but the cursor goes.
    put(away);
    put(changed);
    console->SetCursorPos(5, 6);
    console->Flush();
    frames = sentUntilBeep();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].opcode, 4);

    // Teletype output between: every request goes, as the host keeps it.
    put(away);
    console->WriteTty("done\n");
    put(panels);
    console->Flush();
    frames = sentUntilBeep();
    EXPECT_TRUE(anyCell(frames, awayCell));
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const TSentFrame& f) { return f.opcode == 22; }));

    // A repaint sends every cell although none changed.
    console->Repaint();
    console->Flush();
    frames = sentUntilBeep();
    int rows = 0;
    for (const TSentFrame& frame : frames) {
        ASSERT_EQ(frame.opcode, 19);
        rows += int32At(frame, 3);
    }
    EXPECT_EQ(rows, height);
}

class ConsoleHandshake : public ConsoleOnPipes {};

TEST_F(ConsoleHandshake, RefusedGreetingKeepsTheDefaultSize) {
    StartConsole(0);
    EXPECT_EQ(greeting.opcode, 0);
    ExpectNothingSentBefore("the size request after a refused greeting");
    int columns = 0, rows = 0;
    console->GetScreenSize(columns, rows);
    EXPECT_EQ(columns, 80);
    EXPECT_EQ(rows, 25);
}

TEST_F(ConsoleHandshake, EventsAheadOfTheGreetingsRepliesAreKeptInOrder) {
    // Keys the host sends before each reply are read with it; none is lost,
    // none taken for a reply, and they come before the keys sent later.
    StartConsole(1, 90, 40, false, Event({0, 'a', 0, 0, 0, 'a'}) + Event({0, 'b', 0, 0, 0, 'b'}));
    Feed(Event({0, 'c', 0, 0, 0, 'c'}));
    int columns = 0, rows = 0;
    console->GetScreenSize(columns, rows);
    EXPECT_EQ(columns, 90);
    EXPECT_EQ(rows, 40);
    std::string codes;
    CConsole::TEvent event{};
    for (int i = 0; i < 5 && console->GetEvent(event, 5000); ++i) {
        ASSERT_EQ(event.kind, CConsole::TEvent::KindKey);
        codes += static_cast<char>(event.code);
    }
    EXPECT_EQ(codes, "ababc");
}

TEST_F(ConsoleHandshake, ClosedInputDuringTheGreetingDoesNotHang) {
    StartConsole(1, 0, 0, true);
    EXPECT_EQ(greeting.opcode, 0);
    ExpectNothingSentBefore("the size request without a host");
    CConsole::TEvent event{};
    ASSERT_TRUE(console->GetEvent(event, INFINITE));
    EXPECT_EQ(event.kind, CConsole::TEvent::KindClosed);
}

}  // namespace

// A rectangle of cells that a later one covers whole, before anything went
// out, never reaches the host: it would only be drawn over at once. Anything
// that makes the screen depend on it (a flush between, a scroll that carries
// its cells out of it, teletype output) sends it as before.
TEST_F(ConsoleFrames, ARectangleDrawnOverWholeBeforeItWentOutIsNotSent) {
    struct TStep {
        char kind;  // 'p' put cells, 'u' scroll up, 'd' scroll down, 't' teletype, 'f' flush
        int x, y, width, height;
    };
    struct TCase {
        const char* name;
        std::vector<TStep> steps;
        std::vector<std::string> sent;  // "put x,y" or the opcode
    };
    const std::vector<TCase> cases = {
        {"covered whole", {{'p', 2, 1, 3, 2}, {'p', 0, 0, 10, 5}}, {"put 0,0"}},
        {"covered exactly, twice", {{'p', 0, 0, 4, 2}, {'p', 0, 0, 4, 2}, {'p', 0, 0, 4, 2}}, {"put 0,0"}},
        {"covered in part", {{'p', 2, 1, 3, 2}, {'p', 3, 0, 10, 5}}, {"put 2,1", "put 3,0"}},
        {"flushed between", {{'p', 2, 1, 3, 2}, {'f', 0, 0, 0, 0}, {'p', 0, 0, 10, 5}}, {"put 2,1", "put 0,0"}},
        {"scrolled up inside its rows", {{'p', 0, 2, 10, 3}, {'u', 0, 2, 10, 3}, {'p', 0, 2, 10, 3}}, {"9", "put 0,2"}},
        {"scrolled up out of its rows", {{'p', 0, 2, 10, 3}, {'u', 0, 0, 10, 5}, {'p', 0, 2, 10, 3}},
         {"put 0,2", "9", "put 0,2"}},
        {"scrolled down out of its rows", {{'p', 0, 0, 10, 2}, {'d', 0, 0, 10, 5}, {'p', 0, 0, 10, 2}},
         {"put 0,0", "10", "put 0,0"}},
        {"scrolled beside it", {{'p', 0, 2, 4, 3}, {'u', 5, 0, 5, 5}, {'p', 0, 2, 4, 3}}, {"9", "put 0,2"}},
        {"teletype between", {{'p', 0, 0, 10, 5}, {'t', 0, 0, 0, 0}, {'p', 0, 0, 10, 5}}, {"put 0,0", "22", "put 0,0"}},
    };
    for (const TCase& c : cases) {
        console->HoldOutputUntilFlush();
        int row = 0;
        for (const TStep& step : c.steps) {
            std::vector<TCell> cells(static_cast<size_t>(std::max(1, step.width * step.height)),
                                     TCell{static_cast<char32_t>(U'a' + row++), 0x17});
            switch (step.kind) {
            case 'p': console->PutCellRect(step.x, step.y, step.width, step.height, cells.data()); break;
            case 'u': console->ScrollUp(step.x, step.y, step.width, step.height, 1, 0x07); break;
            case 'd': console->ScrollDown(step.x, step.y, step.width, step.height, 1, 0x07); break;
            case 't': console->WriteTty("line\n"); break;
            case 'f':
                console->Flush();
                console->HoldOutputUntilFlush();
                break;
            }
        }
        console->Flush();
        console->Beep();
        std::vector<std::string> sent;
        for (TSentFrame frame = TakeFrame(); frame.opcode != 23; frame = TakeFrame()) {
            ASSERT_NE(frame.opcode, -1) << c.name;
            if (frame.opcode == 19) {
                ASSERT_EQ(frame.records.size(), 5u) << c.name;
                int32_t x = 0, y = 0;
                memcpy(&x, frame.records[0].second.data(), 4);
                memcpy(&y, frame.records[1].second.data(), 4);
                sent.push_back("put " + std::to_string(x) + "," + std::to_string(y));
            } else {
                sent.push_back(std::to_string(frame.opcode));
            }
        }
        EXPECT_EQ(sent, c.sent) << c.name;
    }
}
