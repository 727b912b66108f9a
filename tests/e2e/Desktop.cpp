/*
 * Looks at another program's windows through Xlib and acts on them by running xdotool as a child
 * process. The connection is opened and the tool tried out in the constructor, so a missing
 * display or tool stops a test before its first step. Finding windows and counting pixels tolerate
 * a window that vanishes midway: it is skipped or reported as unreadable. A failed input command
 * throws instead, with its command line in the message. As xdotool does not wait for the program
 * to react, results are to be polled for.
 */
#include "tests/e2e/Desktop.h"

#include "tests/e2e/ChildProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace
{
// Windows come and go between two requests; a request about one that is gone fails, and that
// failure is an answer here, not a reason to end the test program.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Memory handed out by Xlib must go back through XFree, not delete.
struct XFreeDeleter
{
    void operator()(void* data) const
    {
        if (data)
            XFree(data);
    }
};

// The position of the lowest set bit: 0xFF00 gives 8. An empty mask gives 0 instead of looping for
// ever.
int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// xdotool ends each command quickly; one that does not is a hung display.
constexpr int kToolTimeoutMs = 10000;
} // namespace

// Owned through a pointer that is built before the constructor's body, so the display is closed
// even when a later check in the constructor throws.
struct Desktop::Connection
{
    Display* display = nullptr;
    Atom pidAtom = None;
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

Desktop::Desktop() : m_x(std::make_unique<Connection>())
{
    // The handler applies to the whole process, not just this connection. Xlib's default one would
    // end the test program.
    XSetErrorHandler(IgnoreXErrors);
    m_x->display = XOpenDisplay(nullptr);
    if (!m_x->display)
        throw std::runtime_error("cannot open the X display (is DISPLAY set? scripts/test runs "
                                 "these tests under xvfb-run)");
    // False creates the atom if no program has used the name yet, so it is valid even when the
    // tests start first.
    m_x->pidAtom = XInternAtom(m_x->display, "_NET_WM_PID", False);
    if (RunCommand({"xdotool", "version"}, kToolTimeoutMs, "/dev/null") != 0)
        throw std::runtime_error("xdotool is missing (scripts/deps installs it)");
}

Desktop::~Desktop() = default;

std::vector<Desktop::Window> Desktop::VisibleWindows(pid_t pid) const
{
    // Inside this class plain Window means the struct, so X's own type is written ::Window.
    Display* display = m_x->display;
    ::Window root = DefaultRootWindow(display);
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    // The server lists children in stacking order, lowest first, and the result keeps that order.
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return found;
    std::unique_ptr<::Window, XFreeDeleter> owner(children);
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        // The window may be gone since the tree was read; the request then returns 0 and the
        // window is passed over.
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const int got = XGetWindowProperty(display, children[i], m_x->pidAtom, 0, 1, False, XA_CARDINAL,
                                           &type, &format, &items, &after, &data);
        // Takes ownership before the checks, so that the continue below frees the data too.
        std::unique_ptr<unsigned char, XFreeDeleter> pidData(data);
        // Format 32 properties come as longs.
        if (got != Success || type != XA_CARDINAL || format != 32 || items != 1 ||
            static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) != pid)
            continue;
        Window window;
        window.id = children[i];
        char* name = nullptr;
        // A window without a name is still listed, with an empty string.
        if (XFetchName(display, children[i], &name) && name)
            window.name = name;
        std::unique_ptr<char, XFreeDeleter> nameOwner(name);
        window.x = attributes.x;
        window.y = attributes.y;
        window.width = attributes.width;
        window.height = attributes.height;
        window.popup = attributes.override_redirect;
        found.push_back(window);
    }
    return found;
}

int Desktop::CountPixels(unsigned long window, Rect rect, const std::function<bool(int, int, int)>& which) const
{
    // The rectangle must lie inside the window. X refuses one that reaches outside, and the result
    // is then null, as for a window that is gone.
    XImage* image = XGetImage(m_x->display, window, rect.x, rect.y, rect.width, rect.height, AllPlanes,
                              ZPixmap);
    if (!image)
        return -1;
    // Cuts one colour out of the pixel: 0x336699 with green mask 0xFF00 leaves 0x6600, shifted by
    // 8 gives 0x66 = 102.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        return static_cast<int>((pixel & mask) >> ShiftOf(mask));
    };
    int count = 0;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            if (which(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                      channel(pixel, image->blue_mask)))
                ++count;
        }
    // Frees the pixel data along with the structure, so XFree is not needed here.
    XDestroyImage(image);
    return count;
}

void Desktop::Tool(std::vector<std::string> args) const
{
    args.insert(args.begin(), "xdotool");
    // No output file is given, so what xdotool complains about appears in the test's own output.
    if (RunCommand(args, kToolTimeoutMs) != 0)
    {
        std::string command;
        for (const std::string& arg : args)
            command += (command.empty() ? "" : " ") + arg;
        throw std::runtime_error("failed: " + command);
    }
}

void Desktop::Keys(const std::vector<std::string>& keys) const
{
    // Pauses 30 ms between keys, so the program gets them one by one.
    std::vector<std::string> args = {"key", "--delay", "30"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tool(args);
}

void Desktop::Type(const std::string& text) const
{
    // Passed as one argument without a shell, so spaces and quotes in the text arrive as written.
    Tool({"type", "--delay", "15", text});
}

void Desktop::Click(const Window& window, int x, int y) const
{
    // Move and click are chained in one run, so no other command comes between them. x and y count
    // from the window's corner.
    Tool({"mousemove", "--window", std::to_string(window.id), std::to_string(x),
          std::to_string(y), "click", "1"});
}

void Desktop::Focus(const Window& window) const
{
    Tool({"windowfocus", std::to_string(window.id)});
}

void Desktop::ParkPointer() const
{
    // Four pixels in from the bottom right corner: a 1280 by 1024 screen gives 1276, 1020.
    const int width = DisplayWidth(m_x->display, DefaultScreen(m_x->display));
    const int height = DisplayHeight(m_x->display, DefaultScreen(m_x->display));
    Tool({"mousemove", std::to_string(width - 4), std::to_string(height - 4)});
}

void Desktop::Screenshot(const std::string& name)
{
    const char* folder = std::getenv("MIROLAN_E2E_SHOTS");
    // An empty variable counts as unset; otherwise the path would begin at the root folder.
    if (!folder || !*folder)
        return;
    // The full path: /usr/local/bin may hold another program of that name.
    RunCommand({"/usr/bin/import", "-window", "root", std::string(folder) + "/" + name + ".png"}, 30000);
}

bool PollUntil(const std::function<bool()>& cond, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        // Tested before the time, so a time-out of 0 still checks once, and a condition that came
        // true during the last sleep still counts.
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
