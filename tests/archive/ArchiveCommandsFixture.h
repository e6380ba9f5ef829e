// The fixture of the end-to-end tests that drive Debian's archivers through
// the program: folders src, tmp (the program's temporary folder) and out
// beside work, the program started on chosen folders, archives entered,
// the left panel's cursor walked to a name.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/archive/ArchiveTestSupport.h"
#include "tests/fileops/PanelStepsTest.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/ShellCommand.h"

namespace qvtest {

class ArchiveCommandsTest : public qvtest::PanelStepsTest {
protected:
    void SetUp() override {
        PanelStepsTest::SetUp();
        if (qvtest::OnWindowsLeg()) {
            // The archivers here are Debian's programs, which the Windows
            // build does not run.
            qvtest::CountInWindowsLeg(false);
            GTEST_SKIP() << "drives Debian's archivers";
        }
        MakeFolder("src");
        MakeFolder("tmp");
        MakeFolder("out");
    }
    // Runs a shell command in Root()/src; true when it succeeded.
    bool Run(const std::string& command) {
        return std::system(("cd '" + Root() + "/src' && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
    }
    // What a shell command prints, run in Root().
    std::string Output(const std::string& command) {
        return qvtest::RunShell("cd '" + Root() + "' && " + command + " 2>&1");
    }
    // The program's temporary files go to T:\tmp, where the tests see them.
    std::map<std::string, std::string> Environment(const std::string& pathFirst = "") {
        std::map<std::string, std::string> env = {{"TMP", "T:\\tmp"}, {"TEMP", "T:\\tmp"}};
        const char* path = std::getenv("PATH");
        env["PATH"] = (pathFirst.empty() ? "" : pathFirst + ":") + (path ? path : "/usr/bin:/bin");
        return env;
    }
    // Both panels on folders of their own.
    void StartOn(const std::string& left, const std::string& right, const std::string& iniLines = "",
                 const std::string& pathFirst = "") {
        std::vector<std::string> args = {"-l", left, "-r", right};
        if (!iniLines.empty())
            args.push_back(Ini(iniLines));
        ScriptedHost::Options options = Options(args);
        for (const auto& item : Environment(pathFirst))
            options.env[item.first] = item.second;
        Launch(options);
        ASSERT_TRUE(host->Started());
        ASSERT_TRUE(FirstScreenShown()) << host->ScreenText();
    }
    // Starts on T:\work and enters the archive that is the folder's only file.
    void EnterOnlyFile(const std::string& archive, const std::string& iniLines = "",
                       const std::string& pathFirst = "") {
        StartOn("T:\\work", "T:\\work", iniLines, pathFirst);
        EnterFirstFile(archive);
    }
    // T:\work\x.zip made holding src's base.txt, shown in the right panel,
    // and the left panel on T:\src active again, its cursor on "..": what
    // files moved into the zip start from. Written before: src's other
    // files. `pathFirst` as StartOn's.
    void StartBesideTheZip(const std::string& pathFirst = "") {
        Write("src/base.txt", "base\n");
        ASSERT_TRUE(Run("zip ../work/x.zip base.txt"));
        StartOn("T:\\src", "T:\\work", "", pathFirst);
        host->PressKey("Tab");
        EnterFirstFile("x.zip");
        host->PressKey("Tab");
        host->PressKey("Home");
    }
    void EnterFirstFile(const std::string& archive) {
        host->PressKey("Home");
        host->PressKey("Down");
        host->PressKey("Ctrl+PgDn");
        ASSERT_TRUE(Shows("T:\\work\\" + archive)) << host->ScreenText();
    }
    // F2 in the editor of a member once what was typed shows (the text
    // marked changed), then until the mark is gone: saved.
    void SaveInEditor() {
        ASSERT_TRUE(host->WaitFor(EditorMarksChanged)) << host->ScreenText();
        host->PressKey("F2");
        ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return !EditorMarksChanged(s); })) << host->ScreenText();
    }
    // Leaves the archive through its ".." and waits for the folder.
    void LeaveArchive() {
        host->PressKey("Home");
        host->PressKey("Enter");
        ASSERT_TRUE(PromptIs("T:\\work")) << host->ScreenText();
    }
    bool Listed(const std::string& command, const std::string& name) {
        return Output(command).find(name) != std::string::npos;
    }
    bool NoTemporaryFolderLeft() { return Output("ls tmp").empty(); }
    // The left panel's cursor onto a name: it walks down from the top, each
    // step seen on the screen (names the quick search cannot reach too).
    void CursorTo(const std::string& name) {
        host->PressKey("Home");
        ASSERT_TRUE(host->WaitFor([](const ScreenModel& s) { return LeftCursorName(s) == ".."; }))
            << host->ScreenText();
        std::string at = "..";
        for (int step = 0; step < 20 && at != name; step++) {
            host->PressKey("Down");
            // A frame drawn between the old bar going and the new one coming
            // shows no cursor at all: only a named bar is the step's end.
            std::string next;
            ASSERT_TRUE(host->WaitFor([&](const ScreenModel& s) {
                next = LeftCursorName(s);
                return !next.empty() && next != at;
            })) << host->ScreenText();
            at = next;
        }
        ASSERT_EQ(name, at) << host->ScreenText();
    }
    // The row of the left panel whose name column holds exactly the name, -1
    // when none does.
    static int RowNamed(const ScreenModel& screen, const std::string& name) {
        for (int y = 1; y < screen.Rows() - 5; y++) {
            std::string text = screen.RowText(y, 1, 12);
            text.erase(text.find_last_not_of(' ') + 1);
            if (text == name)
                return y;
        }
        return -1;
    }
};

}  // namespace qvtest
