/*
 * Shows the progress windows of slow operations that run on the main thread, drawing them from one
 * shared thread. Start registers an indicator with the drawer singleton. The drawer starts its
 * thread on the first registration and schedules the first Update a delay ahead. The thread then
 * sleeps until the earliest due time, calls each Update that is due and schedules the next one an
 * interval later. Stop removes the indicator under the mutex that the thread holds while it
 * updates, so no Update of that indicator is running once Stop returns.
 */
#include "ui/ProgressIndicatorThread.h"

#include "app/settings/Colours.h"
#include "base/strings/NumberFormat.h"
#include "base/os/Threads.h"
#include "console/Console.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

// The thread that draws every started indicator. It waits for the earliest
// update due and runs the updates under its lock, so that Stop, which takes
// the lock, returns only when none of the indicator's updates runs.
class ProgressIndicatorDrawer {
public:
    typedef std::chrono::steady_clock Clock;

    // Never destroyed: its thread may still wait in it as the program ends.
    static ProgressIndicatorDrawer& Instance() {
        static ProgressIndicatorDrawer* drawer = new ProgressIndicatorDrawer;
        return *drawer;
    }

    void Add(ProgressIndicatorThread* indicator) {
        std::lock_guard<std::mutex> hold(lock);
        // The thread is started under the lock, so two indicators added at once cannot start two
        // threads. Once running, it is never stopped.
        if (!running) {
            HANDLE thread = StartThread(&ProgressIndicatorDrawer::ThreadMain, this);
            if (thread == nullptr)
                return;  // no updates: the operation runs on without a window
            // Closing the handle does not end the thread; nothing ever waits on it.
            CloseHandle(thread);
            running = true;
        }
        // The first Update is due FirstUpdateDelay (1000 ms) from now. An operation that stops
        // before then is removed before any Update, so its window is never built.
        started.push_back({indicator, Clock::now() + std::chrono::milliseconds(ProgressIndicatorThread::FirstUpdateDelay)});
        // Wakes a thread that is waiting on an empty list, or until a later due time, so that it
        // takes this entry into account.
        wake.notify_one();
    }

    void Remove(ProgressIndicatorThread* indicator) {
        std::lock_guard<std::mutex> hold(lock);
        // Nothing happens when the indicator is absent, as after an Add that could not start the
        // thread.
        for (size_t i = 0; i < started.size(); i++) {
            if (started[i].indicator == indicator) {
                started.erase(started.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

private:
    struct TStarted {
        ProgressIndicatorThread* indicator;
        Clock::time_point due;
    };

    // Entry point passed to StartThread with the drawer as its argument. Run loops for as long as
    // the process lives.
    static unsigned __stdcall ThreadMain(void* self) {
        static_cast<ProgressIndicatorDrawer*>(self)->Run();
        return 0;
    }

    void Run() {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
        // The lock is held throughout except inside the waits, which release it. Updates therefore
        // run with it held, and this is what makes Remove wait for a running Update.
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            if (started.empty()) {
                wake.wait(hold);
                continue;
            }
            // The earliest due time over all entries: entries due at t+200 ms and t+50 ms give
            // t+50 ms.
            Clock::time_point next = started[0].due;
            for (const TStarted& item : started)
                next = item.due < next ? item.due : next;
            if (Clock::now() < next) {
                // Returns at the due time or when Add notifies. Either way the loop recomputes,
                // since the list may have changed.
                wake.wait_until(hold, next);
                continue;
            }
            for (TStarted& item : started) {
                if (item.due <= Clock::now()) {
                    item.indicator->Update();
                    // The next Update is due UpdateInterval (250 ms) after this one finished, so a
                    // slow Update pushes its successor back rather than letting calls pile up.
                    item.due = Clock::now() + std::chrono::milliseconds(ProgressIndicatorThread::UpdateInterval);
                }
            }
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::vector<TStarted> started;
    bool running = false;
};

ProgressIndicatorThread::ProgressIndicatorThread() : window(nullptr), started(false) {}

// Stop comes before the delete, so no Update can write to the window while it is being freed.
ProgressIndicatorThread::~ProgressIndicatorThread() {
    Stop();
    delete window;
}

bool ProgressIndicatorThread::CanShow() const {
    return Console != nullptr;
}

void ProgressIndicatorThread::Start() {
    // A slow operation must not bring down the process through a window it
    // cannot show.
    if (!CanShow())
        return;
    // Set even if Add fails to start the thread. Stop's Remove then finds nothing.
    started = true;
    ProgressIndicatorDrawer::Instance().Add(this);
}

void ProgressIndicatorThread::Stop() {
    // The flag makes a second Stop do nothing, so the subclass destructor and the base destructor
    // can both call it.
    if (started) {
        started = false;
        ProgressIndicatorDrawer::Instance().Remove(this);
    }
}

DirReadProgress::DirReadProgress(const TProgressCount* counter)
    : DirReadProgress(counter, Westring("Reading directory:")) {}

DirReadProgress::DirReadProgress(const TProgressCount* counter, const Westring& title)
    : counter(counter), spinner(0), title(title) {
    Start();
}

// Stops before counter and title are destroyed, since an Update still running would read them. The
// base destructor's Stop then does nothing.
DirReadProgress::~DirReadProgress() {
    Stop();
}

void DirReadProgress::Update() {
    static const char32_t spinnerChars[] = U"-\\|/";
    int titleLength = title.Length();
    if (window == nullptr) {
        // Built on the drawing thread. The width fits the title, the spinner and the count: the
        // default 18-character title gives 35 columns.
        window = new Dialog(-1, -3, titleLength + 17, 6, ColourOf(ColourMessages));
        window->WriteWideDefault(4, 1, title);
    }
    window->WriteWideDefault(titleLength + 5, 1, RepeatChar32(spinnerChars[spinner], 1));
    // Advances one frame per Update, which is a full turn each second at 250 ms.
    spinner = (spinner + 1) % 4;
    char32_t count[NumberTextSize];
    FormatNumberToWidth(counter->load(), count, 12);
    window->WriteWideDefault(4, 2, Westring("Files: ") + Westring(count));
}

FileReadProgress::FileReadProgress(const TProgressBytes* done, const TProgressBytes* total, const Estring& title)
    : done(done), total(total), ratio(0), title(title) {
    Start();
}

FileReadProgress::~FileReadProgress() {
    Stop();
}

void FileReadProgress::Update() {
    if (window == nullptr) {
        window = new Dialog(-1, -3, 40, 5, ColourOf(ColourMessages));
        window->WriteCentredDefault(0, title.Data());
        // Set before the bar is given its address; the bar reads it when drawn.
        ratio = 0;
        window->AddProgressIndicator(1, 2, 36, &ratio);
    }
    int64_t all = total->load();
    // A zero total leaves the bar as it is, with no division. For example, 512 bytes done of 2048
    // gives 0.25.
    if (all >= 1) {
        ratio = static_cast<float>(done->load()) / static_cast<float>(all);
        window->DrawElement(-1);
    }
}
