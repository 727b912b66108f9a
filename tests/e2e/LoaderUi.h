#pragma once

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/Desktop.h"

#include <chrono>
#include <optional>
#include <string>

// The loader program, started as a child process and used through its window as a user does:
// menus with F10 and the arrow keys, file choosers with a typed path (ctrl+L), buttons with the
// mouse. Each step waits for the window it needs, retries what may be lost on the way (a key
// press before a menu opened), and throws std::runtime_error when the program does not follow.
class LoaderUi
{
public:
    enum Menu
    {
        kFileMenu,
        kMemoryMenu,
        kConnectionMenu,
        kOperationsMenu
    };
    // The Memory menu's items, top to bottom.
    enum Memory
    {
        kLineBootloader,
        kBlockBootloader,
        kDataMemory,
        kE1,
        kE2,
        kE3,
        kE4
    };

    // Starts the program; its output goes to outputFile.
    LoaderUi(Desktop& desktop, const std::string& outputFile);

    ChildProcess& Process() { return m_process; }

    // The main window is shown and the worker has taken its settings: the memory name shows in
    // the status bar, and jobs queued from now on run after the worker's configuration.
    void WaitUntilReady();

    void ChooseMenu(Menu menu, int item);
    void OpenImage(const std::string& path);
    void ChooseMemory(Memory memory) { ChooseMenu(kMemoryMenu, memory); }
    void SendFile() { ChooseMenu(kOperationsMenu, 1); }
    void DownloadFiles() { ChooseMenu(kOperationsMenu, 0); }
    void Exit() { ChooseMenu(kFileMenu, 1); }

    // The file selection dialog of a file list download, once it is shown.
    Desktop::Window WaitForFileListDialog(int timeoutMs);
    void ChooseListFolder(const Desktop::Window& dialog, const std::string& folder);
    void CheckAll(const Desktop::Window& dialog);
    void StartDownloads(const Desktop::Window& dialog);

    // Waits until status field 0 holds a short text, not the cut-off "... in progress..." one: a
    // result is shown. For pictures; no proof of which result.
    bool WaitForResultText(int timeoutMs);

    // What was done and what did not work at the first try, with the time since the start.
    const std::string& Trace() const { return m_trace; }

private:
    std::optional<Desktop::Window> Find(const std::string& name) const;
    bool Shown(const std::string& name) const { return Find(name).has_value(); }
    // The menu that is open, if one is.
    std::optional<Desktop::Window> Popup() const;
    bool CloseMenus();
    bool TryMenu(Menu menu, int item);
    // Types path into the file chooser named title and confirms it.
    void TypeIntoChooser(const std::string& title, const std::string& path);
    int DarkPixelsInStatusField(int field, int fromX, int toX) const;
    void Note(const std::string& text);

    Desktop& m_desktop;
    ChildProcess m_process;
    Desktop::Window m_main;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::string m_trace;
};
