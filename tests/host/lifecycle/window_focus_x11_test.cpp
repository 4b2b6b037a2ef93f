// Bringing the running window forward on X11: windows made by the test on an Xvfb display of its
// own (skipped where Xvfb or libX11 is missing, and failed then when CI is set), found by title and
// checked for map state and focus.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <string>

#include "lifecycle/test_environment.h"
#include "single_instance.h"
#include "support/missing_tool.h"

// Last: Xlib's macros (Status, None, Bool) would clash with the project's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvel {
namespace {

// Starts a private Xvfb server, creates titled windows on it and checks which of them
// activateExistingWindow shows and focuses. The fixture points DISPLAY at that server, because the
// function under test takes no argument and has to find the display through the environment. The
// test acts through its own connection, so each change is synced before the function is called. No
// window manager runs there, so nothing else moves the focus or maps windows.
constexpr const char* kTitle = "Quorvel \xE2\x80\x94 1.0.4";

// The few Xlib calls the test makes, loaded like the host loads them.
struct Xlib {
    // Must stay the first member: the pointers below are initialised in order of declaration and
    // look their symbols up through it. SetUp checks it for null before any of them is called.
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    template <typename F>
    F get(const char* name) const { return reinterpret_cast<F>(::dlsym(library, name)); }
    // decltype does not evaluate its operand, so the header supplies the exact function type
    // without the test having to link against libX11.
    decltype(&::XOpenDisplay) openDisplay = get<decltype(&::XOpenDisplay)>("XOpenDisplay");
    decltype(&::XCloseDisplay) closeDisplay = get<decltype(&::XCloseDisplay)>("XCloseDisplay");
    decltype(&::XDefaultRootWindow) root = get<decltype(&::XDefaultRootWindow)>("XDefaultRootWindow");
    decltype(&::XCreateSimpleWindow) createWindow = get<decltype(&::XCreateSimpleWindow)>("XCreateSimpleWindow");
    decltype(&::XDestroyWindow) destroyWindow = get<decltype(&::XDestroyWindow)>("XDestroyWindow");
    decltype(&::XInternAtom) internAtom = get<decltype(&::XInternAtom)>("XInternAtom");
    decltype(&::XChangeProperty) changeProperty = get<decltype(&::XChangeProperty)>("XChangeProperty");
    decltype(&::XMapWindow) mapWindow = get<decltype(&::XMapWindow)>("XMapWindow");
    decltype(&::XSetInputFocus) setInputFocus = get<decltype(&::XSetInputFocus)>("XSetInputFocus");
    decltype(&::XGetInputFocus) getInputFocus = get<decltype(&::XGetInputFocus)>("XGetInputFocus");
    decltype(&::XGetWindowAttributes) attributes = get<decltype(&::XGetWindowAttributes)>("XGetWindowAttributes");
    decltype(&::XSync) sync = get<decltype(&::XSync)>("XSync");
};

class WindowFocusX11 : public ::testing::Test {
protected:
    // Chooses the property that carries the title: _NET_WM_NAME or the older WM_NAME, both written
    // with the type UTF8_STRING.
    enum class Name { NetWmName, WmNameUtf8 };

    void SetUp() override {
        if (x_.library == nullptr) QUORVEL_MISSING_TOOL("libX11 is not installed");
        // The shell prints its pid, then becomes Xvfb, which prints the display number it chose.
        server_ = ::popen("exec 2>/dev/null; echo $$; exec Xvfb -displayfd 1 -nolisten tcp -screen 0 800x600x24", "r");
        long pid = 0;
        int number = -1;
        // fscanf blocks until Xvfb reports its display number, which it does once it is ready for
        // connections. If Xvfb cannot start, the pipe ends after the pid and fewer than two values
        // are read.
        if (server_ == nullptr || std::fscanf(server_, "%ld %d", &pid, &number) != 2) QUORVEL_MISSING_TOOL("Xvfb is not available");
        // exec keeps the process id, so the pid printed by the shell is that of Xvfb and can be
        // used to stop it.
        serverPid_ = pid;
        display_.emplace("DISPLAY", ":" + std::to_string(number));
        // A null name makes Xlib read DISPLAY, so the variable must be set first.
        connection_ = x_.openDisplay(nullptr);
        ASSERT_NE(connection_, nullptr);
    }

    void TearDown() override {
        // The order matters: closing the connection after the server has died would raise an Xlib
        // I/O error, whose default handler ends the process. pclose waits for Xvfb to exit and
        // would hang without the signal before it.
        if (connection_ != nullptr) x_.closeDisplay(connection_);
        if (serverPid_ > 0) ::kill(static_cast<pid_t>(serverPid_), SIGTERM);
        if (server_ != nullptr) ::pclose(server_);
    }

    Window window(const std::string& title, bool mapped, Name name = Name::NetWmName) {
        const Window created = x_.createWindow(connection_, x_.root(connection_), 10, 10, 200, 100, 0, 0, 0);
        const Atom utf8 = x_.internAtom(connection_, "UTF8_STRING", False);
        const Atom property = name == Name::NetWmName ? x_.internAtom(connection_, "_NET_WM_NAME", False) : XA_WM_NAME;
        // Format 8 means that the length counts bytes, so the three-byte dash in a title needs no
        // special care.
        x_.changeProperty(connection_, created, property, utf8, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        if (mapped) x_.mapWindow(connection_, created);
        // XSync sends the queued requests and waits until the server has handled them; without it
        // the function under test could search before the window exists or has its title.
        x_.sync(connection_, False);
        return created;
    }

    // Focus somewhere else first, so a focused window proves the activation.
    void focusRoot() {
        x_.setInputFocus(connection_, PointerRoot, RevertToParent, CurrentTime);
        x_.sync(connection_, False);
    }

    Window focused() {
        Window focus = None;
        int revert = 0;
        x_.getInputFocus(connection_, &focus, &revert);
        return focus;
    }

    bool viewable(Window target) {
        XWindowAttributes attributes{};
        // The call returns 0 on failure. IsViewable also needs mapped ancestors, which holds for a
        // direct child of the root once it is mapped itself.
        return x_.attributes(connection_, target, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    Xlib x_;
    FILE* server_ = nullptr;
    long serverPid_ = 0;
    // Optional because the display number is known only after Xvfb has started. It outlives
    // TearDown and then restores the old DISPLAY.
    std::optional<testing::ScopedEnvironment> display_;
    Display* connection_ = nullptr;
};

TEST_F(WindowFocusX11, FindsTheWindowByItsExactTitleAndGivesItTheFocus) {
    window("Terminal", true);
    const Window target = window(kTitle, true);
    // With other windows made before and after the target, picking simply the first or the last
    // one would fail.
    window("Editor", true);
    focusRoot();
    EXPECT_TRUE(activateExistingWindow());
    EXPECT_EQ(focused(), target);
}

TEST_F(WindowFocusX11, AHiddenWindowWithTheExactTitleIsShownAgain) {
    const Window target = window(kTitle, false);
    // X refuses the input focus to a window that is not viewable, so the window has to be mapped
    // before it can be focused.
    EXPECT_TRUE(activateExistingWindow());
    EXPECT_TRUE(viewable(target));
    EXPECT_EQ(focused(), target);
}

// The overlong title has the right beginning and is visible: 10 units up to the space after the
// dash plus 600 make 610, so its length above 512 is what rules it out.
TEST_F(WindowFocusX11, OtherVersionsCountOnlyWhenVisibleAndWithinTheTitleLimit) {
    const struct {
        const char* name;
        std::string title;
        bool mapped;
        Name property;
        bool activated;
    } cases[] = {
        {"another version, visible, title in WM_NAME", "  QUORVEL \xE2\x80\x94 2.0.0 ", true, Name::WmNameUtf8, true},
        {"another version, hidden", "Quorvel \xE2\x80\x94 2.0.0", false, Name::NetWmName, false},
        {"another program", "Notes", true, Name::NetWmName, false},
        {"a title beyond 512 units", "Quorvel \xE2\x80\x94 " + std::string(600, 'x'), true, Name::NetWmName, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Window target = window(c.title, c.mapped, c.property);
        focusRoot();
        EXPECT_EQ(activateExistingWindow(), c.activated);
        if (c.activated) EXPECT_EQ(focused(), target);
        // A window left over from the first row would still match and make the rows that expect
        // false fail.
        x_.destroyWindow(connection_, target);
        x_.sync(connection_, False);
    }
}

// Uses no fixture, so it also runs where Xvfb is missing.
TEST(WindowFocusWithoutDisplay, FindsNothing) {
    testing::ScopedEnvironment display("DISPLAY", std::nullopt);
    EXPECT_FALSE(activateExistingWindow());
}

} // namespace
} // namespace quorvel
