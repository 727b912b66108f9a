#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The X display the tests run on (DISPLAY): what a program shows is read through Xlib, and the
// user's keys and clicks are given with xdotool. There is no window manager: windows sit where
// they put themselves and have no frames, so a window's coordinates are its client area's.
// Every step that fails throws std::runtime_error with what was expected.
class Desktop
{
public:
    struct Window
    {
        unsigned long id = 0;
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;
        bool popup = false; // menus and tooltips: placed by the program itself, above the others
    };
    struct Rect
    {
        int x, y, width, height;
    };

    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The visible top-level windows of a process, bottom to top.
    std::vector<Window> VisibleWindows(pid_t pid) const;
    // The count of pixels in rect of the window whose colour (red, green, blue: 0 to 255) passes
    // which; -1 when the window cannot be read.
    int CountPixels(unsigned long window, Rect rect, const std::function<bool(int, int, int)>& which) const;

    // Keys as xdotool names them ("F10", "ctrl+l", "Return"), pressed one after the other.
    void Keys(const std::vector<std::string>& keys) const;
    void Type(const std::string& text) const;
    void Click(const Window& window, int x, int y) const;
    void Focus(const Window& window) const;
    // The pointer somewhere no window is, so that no tooltip or menu item lights up under it.
    void ParkPointer() const;

    // Saves the whole screen as NAME.png in the folder named by MIROLAN_E2E_SHOTS, when set.
    static void Screenshot(const std::string& name);

private:
    void Tool(std::vector<std::string> args) const;

    struct Connection;
    std::unique_ptr<Connection> m_x;
};

// Polls cond every few milliseconds until it holds or timeoutMs has passed; for the state of
// another program, which tells nobody when it changes.
bool PollUntil(const std::function<bool()>& cond, int timeoutMs);
