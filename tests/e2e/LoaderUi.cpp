#include "tests/e2e/LoaderUi.h"

#include <cstdlib>
#include <stdexcept>

namespace
{
const std::string kMainTitle = "Mirolan Loader v0.9";
const std::string kOpenTitle = "File selection";
const std::string kFolderTitle = "Select folder for saving files";

// Items of the File, Memory, Connection and Opertions menus.
constexpr int kItemCount[] = {2, 7, 1, 2};

// Waits for one window to appear or go: well within these on a loaded machine.
constexpr int kShowMs = 10000;
constexpr int kAttempts = 3;

// Points in the file selection dialog's buttons (its layout is fixed, in pixels, as GTK's
// default theme sizes the buttons).
constexpr int kFolderButton[] = {34, 389};
constexpr int kCheckAllButton[] = {40, 304};
constexpr int kDownloadButton[] = {177, 431};
// The tick boxes of the list's first rows.
constexpr Desktop::Rect kTickColumn = {10, 10, 22, 60};

// Status fields begin at 0, 100, 220 and 260 pixels; the text sits in the bar's lower 20 pixels.
constexpr int kFieldStart[] = {0, 100, 220, 260};

// Text on the light ground of the bars.
bool Dark(int red, int green, int blue)
{
    return red + green + blue < 3 * 110;
}

// The blue of a ticked box.
bool Blue(int red, int green, int blue)
{
    return blue > 160 && blue > red + 80 && blue > green + 40;
}

std::string BinaryPath()
{
    return MIROLAN_BINARY_DIR "/app/mirolan-loader";
}
} // namespace

LoaderUi::LoaderUi(Desktop& desktop, const std::string& outputFile)
    : m_desktop(desktop), m_process({BinaryPath()}, outputFile)
{
}

void LoaderUi::Note(const std::string& text)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
    m_trace += "  " + std::to_string(ms.count()) + " ms: " + text + "\n";
}

std::optional<Desktop::Window> LoaderUi::Find(const std::string& name) const
{
    for (const Desktop::Window& window : m_desktop.VisibleWindows(m_process.Pid()))
        if (!window.popup && window.name == name)
            return window;
    return std::nullopt;
}

std::optional<Desktop::Window> LoaderUi::Popup() const
{
    std::optional<Desktop::Window> top;
    for (const Desktop::Window& window : m_desktop.VisibleWindows(m_process.Pid()))
        if (window.popup)
            top = window;
    return top;
}

int LoaderUi::DarkPixelsInStatusField(int field, int fromX, int toX) const
{
    const int x = kFieldStart[field];
    return m_desktop.CountPixels(m_main.id, {x + fromX, m_main.height - 20, toX - fromX, 16}, Dark);
}

void LoaderUi::WaitUntilReady()
{
    if (!PollUntil([&] { return Shown(kMainTitle) || !m_process.Running(); }, 30000) ||
        !m_process.Running())
        throw std::runtime_error("the main window \"" + kMainTitle + "\" did not show");
    m_main = *Find(kMainTitle);
    // Text on the bar's light ground: some dark pixels, not a window still black before drawing.
    const bool ready = PollUntil(
        [&] {
            const int dark = DarkPixelsInStatusField(1, 4, 116);
            return dark > 0 && dark < 112 * 16 / 3;
        },
        30000);
    if (!ready)
        throw std::runtime_error("the memory name did not show in the status bar: the worker did not start");
    Note("ready");
}

bool LoaderUi::CloseMenus()
{
    for (int i = 0; i < kAttempts && Popup(); ++i)
    {
        m_desktop.Keys({"Escape"});
        if (PollUntil([&] { return !Popup(); }, 1000))
            return true;
    }
    return !Popup();
}

bool LoaderUi::TryMenu(Menu menu, int item)
{
    if (!CloseMenus())
        return false;
    m_desktop.ParkPointer();
    m_desktop.Focus(m_main);
    Note("menu " + std::to_string(menu) + ", item " + std::to_string(item));
    m_desktop.Keys({"F10"});
    if (!PollUntil([&] { return Popup().has_value(); }, 3000))
    {
        Note("F10 opened no menu");
        return false;
    }
    Desktop::Window popup = *Popup();
    const int itemHeight = popup.height / kItemCount[kFileMenu];
    // Each step right opens the next menu, further right.
    for (int i = 0; i < menu; ++i)
    {
        const int left = popup.x;
        m_desktop.Keys({"Right"});
        if (!PollUntil([&] { return Popup() && Popup()->x > left; }, 3000))
        {
            Note("Right opened no further menu");
            return false;
        }
        popup = *Popup();
    }
    if (std::abs(popup.height - itemHeight * kItemCount[menu]) > 2)
    {
        Note("the open menu is " + std::to_string(popup.height) + " pixels high, not the one wanted");
        return false;
    }
    // The first Down lights the first item.
    std::vector<std::string> keys(item + 1, "Down");
    keys.push_back("Return");
    m_desktop.Keys(keys);
    // Chosen now: trying again could carry the command out twice.
    if (!PollUntil([&] { return !Popup(); }, kShowMs))
        throw std::runtime_error("menu " + std::to_string(menu) + ": it stayed open after Return");
    return true;
}

void LoaderUi::ChooseMenu(Menu menu, int item)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt)
        if (TryMenu(menu, item))
            return;
    throw std::runtime_error("menu " + std::to_string(menu) + ", item " + std::to_string(item) +
                             ": the menu did not open or close");
}

void LoaderUi::TypeIntoChooser(const std::string& title, const std::string& path)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        const std::optional<Desktop::Window> chooser = Find(title);
        if (!chooser)
            return;
        Note("typing " + path + " into \"" + title + "\"");
        m_desktop.Focus(*chooser);
        // The location field, emptied, then the whole path.
        m_desktop.Keys({"ctrl+l", "ctrl+a"});
        m_desktop.Type(path);
        m_desktop.Keys({"Return"});
        if (PollUntil([&] { return !Shown(title); }, kShowMs))
            return;
    }
    throw std::runtime_error("\"" + title + "\" did not take the path " + path);
}

void LoaderUi::OpenImage(const std::string& path)
{
    ChooseMenu(kFileMenu, 0);
    if (!PollUntil([&] { return Shown(kOpenTitle); }, kShowMs))
        throw std::runtime_error("File / Open did not show \"" + kOpenTitle + "\"");
    TypeIntoChooser(kOpenTitle, path);
}

Desktop::Window LoaderUi::WaitForFileListDialog(int timeoutMs)
{
    // The dialog has no title; it is the one untitled window besides the main window.
    std::optional<Desktop::Window> dialog;
    PollUntil(
        [&] {
            for (const Desktop::Window& window : m_desktop.VisibleWindows(m_process.Pid()))
                if (!window.popup && window.name.empty() && window.id != m_main.id)
                    dialog = window;
            return dialog.has_value();
        },
        timeoutMs);
    if (!dialog)
        throw std::runtime_error("the file selection dialog did not show");
    return *dialog;
}

void LoaderUi::ChooseListFolder(const Desktop::Window& dialog, const std::string& folder)
{
    bool shown = false;
    for (int attempt = 0; attempt < kAttempts && !shown; ++attempt)
    {
        Note("click: folder button");
        m_desktop.Click(dialog, kFolderButton[0], kFolderButton[1]);
        shown = PollUntil([&] { return Shown(kFolderTitle); }, kShowMs);
    }
    if (!shown)
        throw std::runtime_error("the folder button did not show \"" + kFolderTitle + "\"");
    TypeIntoChooser(kFolderTitle, folder);
    // Away from the folder button, whose tooltip would cover the dialog's lower buttons.
    m_desktop.ParkPointer();
}

void LoaderUi::CheckAll(const Desktop::Window& dialog)
{
    // Ticked boxes turn blue in the list's column of boxes.
    auto ticked = [&] { return m_desktop.CountPixels(dialog.id, kTickColumn, Blue) > 0; };
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        Note("click: Check all");
        m_desktop.Click(dialog, kCheckAllButton[0], kCheckAllButton[1]);
        if (PollUntil(ticked, 3000))
            return;
    }
    throw std::runtime_error("\"Check all\" ticked nothing");
}

void LoaderUi::StartDownloads(const Desktop::Window& dialog)
{
    auto gone = [&] {
        for (const Desktop::Window& window : m_desktop.VisibleWindows(m_process.Pid()))
            if (window.id == dialog.id)
                return false;
        return true;
    };
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        Note("click: Download files");
        m_desktop.Click(dialog, kDownloadButton[0], kDownloadButton[1]);
        if (PollUntil(gone, 3000))
            return;
    }
    throw std::runtime_error("\"Download files\" did not close the file selection dialog");
}

bool LoaderUi::WaitForResultText(int timeoutMs)
{
    return PollUntil(
        [&] { return DarkPixelsInStatusField(0, 2, 70) > 0 && DarkPixelsInStatusField(0, 72, 98) == 0; },
        timeoutMs);
}
