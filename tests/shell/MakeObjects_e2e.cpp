// Alt-F6 makes a desktop shortcut for the file under the cursor.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "console/KeyCodes.h"
#include "tests/shell/ShellE2E.h"

namespace qvtest {
namespace {

class MakeObjectsE2E : public ShellE2E {
protected:
    // Starts the program with the desktop folder (a path below Root(), or
    // one that is not there): on Linux XDG's user-dirs file names it, through
    // HOME and XDG_CONFIG_HOME; under wine the shell folders key of the
    // registry, set in the program's session once it runs.
    void StartWithDesktop(const std::string& desktop, bool exists) {
        if (OnWindowsLeg()) {
            Start();
            std::string folder = exists ? "T:\\" + desktop : "T:\\no-such-folder\\" + desktop;
            hadDesktop = GetWineUserValue(ShellFolders, "Desktop", wineDesktop);
            // Wine's prefix names one (C:\users\NAME\Desktop).
            EXPECT_TRUE(hadDesktop && wineDesktop.find(":\\") == 1) << wineDesktop;
            SetWineUserValue(ShellFolders, "Desktop", &folder);
            setDesktop = true;
            return;
        }
        if (!exists) {
            Start("", {{"HOME", "/nonexistent-home-of-the-test"}, {"XDG_CONFIG_HOME", PathOf("noconfig")}});
            return;
        }
        MakeFolder("home");
        MakeFolder("home/config");
        Write("home/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + PathOf(desktop) + "\"\n");
        Start("", {{"HOME", PathOf("home")}, {"XDG_CONFIG_HOME", PathOf("home/config")}});
    }
    void TearDown() override {
        if (setDesktop) {
            // The run's prefix serves later tests: its value comes back.
            SetWineUserValue(ShellFolders, "Desktop", hadDesktop ? &wineDesktop : nullptr);
        }
        ShellE2E::TearDown();
    }
    // The text as the UTF-16 a shortcut file holds its strings in.
    static std::string Utf16(const std::string& ascii) {
        std::string wide;
        for (char c : ascii) {
            wide += c;
            wide += '\0';
        }
        return wide;
    }

    static constexpr const char* ShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    bool setDesktop = false;
    bool hadDesktop = false;
    std::string wineDesktop;
};

TEST_F(MakeObjectsE2E, AShortcutOfTheProposedTitleAppearsOnTheDesktop) {
    const std::string tool = Leg("my tool.sh", "my tool.bat");
    Write("work/" + tool, Leg("#!/bin/sh\necho tool\n", "@echo tool\r\n"));
    // A program on Linux is a file that may be run.
    ASSERT_EQ(0, chmod(PathOf("work/" + tool).c_str(), 0755));
    MakeFolder("desk");
    StartWithDesktop("desk", true);
    host->PressKey("Down");
    host->SendKey(KEY_ALT_F6);
    ASSERT_TRUE(Shows("Make an object for")) << host->ScreenText();
    EXPECT_TRUE(Shows(tool));
    host->PressKey("Enter");
    ASSERT_TRUE(Gone("Make an object for")) << host->ScreenText();
    const std::string shortcut = Leg("desk/My tool.desktop", "desk/My tool.lnk");
    ASSERT_TRUE(Eventually([&] { return Exists(shortcut); })) << host->ScreenText();
    std::string entry = Read(shortcut);
    if (OnWindowsLeg()) {
        // The shell link's strings: the title as its description, the
        // panel's folder as the working folder.
        EXPECT_NE(std::string::npos, entry.find(Utf16("My tool"))) << entry;
        EXPECT_NE(std::string::npos, entry.find(Utf16("T:\\work"))) << entry;
        EXPECT_NE(std::string::npos, entry.find("my tool.bat")) << entry;
        return;
    }
    EXPECT_NE(std::string::npos, entry.find("\nName=My tool\n")) << entry;
    EXPECT_NE(std::string::npos, entry.find("\nExec=\"" + PathOf("work/my tool.sh") + "\"\n")) << entry;
    EXPECT_NE(std::string::npos, entry.find("\nPath=" + PathOf("work") + "\n")) << entry;
}

TEST_F(MakeObjectsE2E, AMissingDesktopFolderIsReported) {
    Write(Leg("work/tool.sh", "work/tool.bat"), Leg("#!/bin/sh\n", "@echo tool\r\n"));
    StartWithDesktop("desk", false);
    host->PressKey("Down");
    host->SendKey(KEY_ALT_F6);
    ASSERT_TRUE(Shows("Make an object for")) << host->ScreenText();
    host->PressKey("Enter");
    // The shell link's save gives the system's code as a result code
    // (0x80070003): a sentence says what is missing, never the number.
    ASSERT_TRUE(Shows("Error saving object: the desktop folder does not exist")) << host->ScreenText();
    EXPECT_LT(RowOf(host->Snapshot(), "2147024893"), 0) << host->ScreenText();
    // The message names the folder it wanted.
    EXPECT_TRUE(Shows(Leg("nonexistent-home-of-the-test", "no-such-folder"))) << host->ScreenText();
}

// A document's object opens the document: a link entry with its file URL
// (every character that is no plain one of a URL written as %HH), named as
// the document is, its case and its characters kept.
TEST_F(MakeObjectsE2E, ADocumentsObjectIsALinkToItNamedAsItIs) {
    if (OnWindowsLeg()) {
        CountInWindowsLeg(false);
        GTEST_SKIP() << "desktop entries are the Linux layer's form of a shell link";
    }
    const struct {
        const char* file;
        const char* name;
        const char* url;
    } cases[] = {
        {"notes README.txt", "notes README", "notes%20README.txt"},
        {"cost $HOME.mp3", "cost $HOME", "cost%20%24HOME.mp3"},
        {"100% 'it\"s'\\x.txt", "100% 'it\"s'\\\\x", "100%25%20%27it%22s%27%5Cx.txt"},
    };
    MakeFolder("desk");
    for (const auto& c : cases) {
        WriteLocal(std::string("work/") + c.file, "doc");
    }
    StartWithDesktop("desk", true);
    host->PressKey("Home");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        host->PressKey("Down");
        host->SendKey(KEY_ALT_F6);
        ASSERT_TRUE(Shows("Make an object for")) << host->ScreenText();
        host->PressKey("Enter");
        ASSERT_TRUE(Gone("Make an object for")) << host->ScreenText();
    }
    for (const auto& c : cases) {
        std::string name = c.file;
        name = name.substr(0, name.rfind('.'));
        const std::string shortcut = "desk/" + name + ".desktop";
        // Read with the system's own calls: the layer lets no name hold a quote.
        auto entry = [&] {
            std::ifstream in(PathOf(shortcut), std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        ASSERT_TRUE(Eventually([&] { return !entry().empty(); })) << shortcut << "\n" << host->ScreenText();
        EXPECT_EQ(std::string("[Desktop Entry]\nType=Link\nName=") + c.name + "\nURL=file://" + PathOf("work/") + c.url +
                      "\n",
                  entry());
    }
}

}  // namespace
}  // namespace qvtest
