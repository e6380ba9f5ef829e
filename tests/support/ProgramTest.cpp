/*
 * Runs each end-to-end test in its own temporary folder, maps that folder as drive T: through a
 * drive-map string, and starts the program under a scripted host whose environment carries the
 * map, APPDATA and TZ. File helpers turn '/'-separated names below the folder into Windows-form
 * paths. Screen helpers wait, each with a time bound, on the host's model of the screen. SetUp
 * must run before any other member, since root and the drive list come from the folder. TearDown
 * drops the host before the folder, so the program ends while its files still exist.
 */
#include "tests/support/ProgramTest.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <thread>

#include "console/ConsoleProtocol.h"
#include "host/HostPaths.h"

namespace qvtest {

namespace {

// A name below the folder in Windows form.
WString Below(const TempDir& folder, const std::string& name) {
    // Each '/' becomes '\' before joining, so "work/a.txt" names work\a.txt below the folder.
    std::string windows = name;
    for (char& c : windows) {
        if (c == '/') {
            c = '\\';
        }
    }
    return folder.Join(W(windows));
}

}  // namespace

void ProgramTest::SetUp() {
    CountInWindowsLeg(true);
    folder.reset(new TempDir());
    ASSERT_FALSE(folder->Path().empty()) << "no temporary folder";
    // The folder's wide path is widened character by character into a u16string; an empty result
    // means no mapped drive holds it.
    root = qvhost::LocalPathOf(std::u16string(folder->Path().begin(), folder->Path().end()));
    ASSERT_FALSE(root.empty()) << "the temporary folder lies on no drive";
    // T: starts out as the test's folder; MapDrive may replace it or add other letters.
    drives = {"T=" + root};
    MakeFolder("appdata");
    MakeFolder("work");
}

void ProgramTest::TearDown() {
    // The program ends before its folder goes.
    host.reset();
    folder.reset();
}

void ProgramTest::MapDrive(char letter, const std::string& folderName, const std::string& label) {
    // With root "/tmp/x", MapDrive('U', "right", "LABEL") gives "U=/tmp/x/right|LABEL"; an empty
    // folder name maps root itself, as "U=/tmp/x".
    std::string item = std::string(1, letter) + "=" + root + (folderName.empty() ? "" : "/" + folderName);
    if (!label.empty()) {
        item += "|" + label;
    }
    // An item with the same letter is replaced in place, so the list keeps one item per letter,
    // and mapping T again overrides the default.
    for (std::string& drive : drives) {
        if (drive[0] == letter) {
            drive = item;
            return;
        }
    }
    drives.push_back(item);
}

std::string ProgramTest::DriveMap() const {
    // With only the default drive this gives "C=/;T=/tmp/x".
    std::string map = "C=/";
    for (const std::string& drive : drives) {
        map += ";" + drive;
    }
    return map;
}

qvhost::ScriptedHost::Options ProgramTest::Options(const std::vector<std::string>& args) const {
    ScriptedHost::Options options;
    options.env["APPDATA"] = appData;
    options.env["QUORVANE_DRIVES"] = DriveMap();
    options.env["TZ"] = "UTC";
    options.args = args;
    return options;
}

qvhost::ScriptedHost::Options ProgramTest::ProbeOptions(const std::string& name,
                                                        const std::vector<std::string>& args) const {
    ScriptedHost::Options options = Options(args);
    // Without QV_BINARY_DIR the probe is looked for in ./bin, relative to the current directory.
    const char* build = std::getenv("QV_BINARY_DIR");
    options.program = std::string(build ? build : ".") + "/bin/" + name;
    return options;
}

qvhost::ScriptedHost& ProgramTest::Launch(const ScriptedHost::Options& options) {
    // The old host goes before the new one is made, so the earlier program has ended before the
    // next starts.
    host.reset();
    host.reset(new ScriptedHost(options));
    EXPECT_TRUE(host->Started()) << "could not start " << options.program;
    // Under wine a program may take well over the usual wait to reach its
    // first request, and to draw its first screen after it (every file it
    // reads goes through the emulator), while many tests start at once; what
    // a test then waits for is the program's own answer, not wine's start.
    if (OnWindowsLeg()) {
        host->WaitForRequests(ConsoleOpInit, 1, WindowsStartMs);
        host->WaitForFirstScreen(WindowsStartMs);
    }
    return *host;
}

void ProgramTest::Start(const std::string& iniLines, const std::map<std::string, std::string>& env) {
    // Both panels are given T:\work; the ini path is added only when there are lines for it.
    std::vector<std::string> args = {"-l", "T:\\work", "-r", "T:\\work"};
    if (!iniLines.empty()) {
        args.push_back(Ini(iniLines));
    }
    ScriptedHost::Options options = Options(args);
    // These are assigned after Options fills its defaults, so a caller's key of the same name
    // wins.
    for (const auto& item : env) {
        options.env[item.first] = item.second;
    }
    Launch(options);
    ASSERT_TRUE(host->Started());
    ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
}

std::string ProgramTest::Ini(const std::string& lines) {
    // The lines follow the section header unchanged: the caller supplies their CRLF endings.
    Write("test.ini", "[General Options]\r\n" + lines);
    return "T:\\test.ini";
}

void ProgramTest::Write(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(WriteFileBytes(Below(*folder, name), bytes)) << name;
}

std::string ProgramTest::Read(const std::string& name) const {
    return ReadFileBytes(Below(*folder, name));
}

bool ProgramTest::Exists(const std::string& name) const {
    // This is true for folders as well as files.
    return GetFileAttributesW(Below(*folder, name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ProgramTest::MakeFolder(const std::string& name) const {
    ASSERT_TRUE(CreateDirectoryW(Below(*folder, name).c_str(), nullptr)) << name;
}

bool ProgramTest::Shows(const std::string& text, int timeoutMs) {
    return host->WaitForText(text, timeoutMs);
}

// For a box that closes once, whose text nothing shows again before the
// test's next key. A question that may be asked again in the same words
// takes Showing and ShowingOver, work that ends in the panels
// PanelsTakeKeysAgain: the words' going may be only the gap between two
// askings.
bool ProgramTest::Gone(const std::string& text, int timeoutMs) {
    return host->WaitForTextGone(text, timeoutMs);
}

bool ProgramTest::KeyBarShown(int timeoutMs) {
    return host->WaitFor(
        [](const ScreenModel& s) {
            return s.RowText(s.Rows() - 1).find("10Quit") != std::string::npos &&
                   s.RowText(s.Rows() - 2).find(">") != std::string::npos;
        },
        timeoutMs);
}

bool ProgramTest::PanelsTakeKeysAgain(int timeoutMs) {
    // Characters no dialog takes as a hot key, and no name a test makes holds.
    const std::string mark = "#~#";
    // The row above the key bar holds the command line.
    auto commandLineHolds = [&](const ScreenModel& s) {
        return s.RowText(s.Rows() - 2).find(mark) != std::string::npos;
    };
    // A mark already standing would make the wait below succeed at once, so the test fails rather
    // than take it for the panels' answer.
    if (host->WaitFor(commandLineHolds, 0)) {
        ADD_FAILURE() << "the command line holds the mark already";
        return false;
    }
    host->SendText(mark);
    const bool shown = host->WaitFor(commandLineHolds, timeoutMs) && KeyBarShown(timeoutMs);
    // One Backspace per character puts the command line back whether or not the mark appeared; the
    // wait for its going is skipped (timeout 0) when it never showed.
    for (size_t i = 0; i < mark.size(); i++) {
        host->PressKey("Backspace");
    }
    const bool gone =
        host->WaitFor([&](const ScreenModel& s) { return !commandLineHolds(s); }, shown ? timeoutMs : 0);
    return shown && gone;
}

int ProgramTest::Showing(const std::string& text, const std::string& also) {
    // Text and `also` joined by a newline name the watch; ShowingOver and ShownAgain build the
    // same name, so they must be given the same `also`. An empty `also` is found on any row.
    const std::string name = text + "\n" + also;
    host->Watch(name, [text, also](const ScreenModel& s) {
        return RowOf(s, text) >= 0 && RowOf(s, also) >= 0;
    });
    return host->TimesShown(name);
}

bool ProgramTest::ShowingOver(const std::string& text, int showing, const std::string& also, int timeoutMs) {
    // A count of 0 means the text was not standing when Showing was called; the test gets false
    // instead of a wait.
    return showing > 0 && host->WaitForShowingOver(text + "\n" + also, showing, timeoutMs);
}

bool ProgramTest::ShownAgain(const std::string& text, int showing, const std::string& also, int timeoutMs) {
    // The showing count must reach one past the one taken, e.g. from 2 to 3.
    return showing > 0 && host->WaitForTimesShown(text + "\n" + also, showing + 1, timeoutMs);
}

bool ProgramTest::FirstScreenShown() {
    return KeyBarShown(OnWindowsLeg() ? WindowsStartMs : ScriptedHost::DefaultTimeoutMs);
}

bool ProgramTest::PromptIs(const std::string& directory, int timeoutMs) {
    return host->WaitFor([&](const ScreenModel& s) { return s.RowText(s.Rows() - 2).rfind(directory + ">", 0) == 0; },
                         timeoutMs);
}

bool ProgramTest::Eventually(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is checked before the deadline, so a timeout of 0 still checks once; between
    // checks it sleeps 20 ms.
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ProgramTest::SystemMessage(int code, const std::string& windowsText) {
    std::string suffix = " (" + std::to_string(code) + ")";
    // On the Windows leg only " (3)" is looked for; elsewhere the text and the code, as "text
    // (3)".
    return OnWindowsLeg() ? suffix : windowsText + suffix;
}

int ProgramTest::RowOf(const ScreenModel& screen, const std::string& text) {
    // The first matching row from the top is returned.
    for (int y = 0; y < screen.Rows(); y++) {
        if (screen.RowText(y).find(text) != std::string::npos) {
            return y;
        }
    }
    return -1;
}

bool ProgramTest::EditorMarksChanged(const ScreenModel& screen) {
    const std::string status = screen.RowText(0);
    // The mark is the character two before " Line "; the check line >= 2 keeps the index inside
    // the string.
    const size_t line = status.find(" Line ");
    return line != std::string::npos && line >= 2 && status[line - 2] == '*';
}

void RunWithoutPrivileges(qvhost::ScriptedHost::Options& options) {
    // Not as root: the options are left unchanged.
    if (getuid() != 0)
        return;
    const char* binary = std::getenv("QV_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    // setpriv runs the program with user and group 65534 and no supplementary groups; the test's
    // own arguments follow the program path.
    std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                     std::string(binary) + "/bin/quorvane"};
    args.insert(args.end(), options.args.begin(), options.args.end());
    options.args = args;
    options.program = "/usr/bin/setpriv";
}

int BindUnixSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, so a path as long as sun_path or longer
    // is refused before the copy.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    // A failed socket() passes its -1 through; a failed bind closes the descriptor.
    if (sock >= 0 && bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

bool ProgramTest::IsLink(const std::string& name) const {
    struct stat st;
    // lstat reports the link itself, not its target.
    return lstat(PathOf(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> ProgramTest::TreeState(const std::string& name) const {
    std::vector<std::string> state;
    // Walks depth-first with a stack of paths relative to the folder, starting at "" for the
    // folder itself; each entry's path starts with '/'.
    std::vector<std::string> stack = {""};
    while (!stack.empty()) {
        std::string rel = stack.back();
        stack.pop_back();
        DIR* d = opendir((PathOf(name) + rel).c_str());
        // A folder that cannot be opened is skipped, with its contents left out of the state.
        if (d == nullptr) {
            continue;
        }
        while (dirent* e = readdir(d)) {
            std::string entry = e->d_name;
            if (entry == "." || entry == "..") {
                continue;
            }
            std::string path = rel + "/" + entry;
            struct stat st;
            if (lstat((PathOf(name) + path).c_str(), &st) != 0) {
                continue;
            }
            // Each line holds the path, mode, size and modification time as seconds.nanoseconds;
            // regular files also get their bytes, and folders are pushed for a later pass.
            std::string line = path + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
            if (S_ISDIR(st.st_mode)) {
                stack.push_back(path);
            } else if (S_ISREG(st.st_mode)) {
                line += " " + Read(name + path);
            }
            state.push_back(line);
        }
        closedir(d);
    }
    // Sorting removes readdir's order, so two states of the same tree compare equal.
    std::sort(state.begin(), state.end());
    return state;
}

}  // namespace qvtest
