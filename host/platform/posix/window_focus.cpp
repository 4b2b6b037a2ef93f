/*
 * Finds a top-level X11 window by its title and brings it to the front. The libX11 functions are
 * looked up once per process, and every activation then opens a display of its own for the length
 * of the call. Candidate windows are listed once and searched twice: first for the exact title,
 * then for a visible window whose title the caller's predicate accepts. The helpers share that
 * Connection, and since a window can vanish between two requests, they turn a failed query into an
 * empty, false or fallback answer.
 */
#include "../window_focus.h"

#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <vector>

// Types and constants only: every function comes from libX11 at run time, so the host starts and
// serves without X (a server or a console session) and simply finds no window there.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorvel::platform {
namespace {

// Measured in UTF-16 units by utf16Length. It limits only titles offered to the predicate; the
// exact match has no limit.
constexpr std::size_t kTitleLimit = 512;
constexpr long kIconicState = 3;  // ICCCM WM_STATE: minimized
constexpr long kSourcePager = 2;  // _NET_ACTIVE_WINDOW: a request on the user's behalf

// decltype takes each signature from the Xlib headers without referring to the symbol itself, so
// the pointers stay correctly typed and nothing has to be linked.
struct X11 {
    decltype(&::XOpenDisplay) openDisplay = nullptr;
    decltype(&::XCloseDisplay) closeDisplay = nullptr;
    decltype(&::XDefaultRootWindow) defaultRootWindow = nullptr;
    decltype(&::XInternAtom) internAtom = nullptr;
    decltype(&::XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&::XFree) free = nullptr;
    decltype(&::XQueryTree) queryTree = nullptr;
    decltype(&::XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&::XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&::XMapRaised) mapRaised = nullptr;
    decltype(&::XRaiseWindow) raiseWindow = nullptr;
    decltype(&::XSetInputFocus) setInputFocus = nullptr;
    decltype(&::XSendEvent) sendEvent = nullptr;
    decltype(&::XSync) sync = nullptr;

    // One missing symbol rejects the whole table, which is why callers use the members without
    // null checks. A new member has to be added here and bound in loadX11.
    [[nodiscard]] bool complete() const {
        return openDisplay && closeDisplay && defaultRootWindow && internAtom && getWindowProperty && free &&
               queryTree && getWindowAttributes && setErrorHandler && mapRaised && raiseWindow && setInputFocus &&
               sendEvent && sync;
    }
};

// A name the library lacks leaves null in the member for complete() to find. The cast checks
// nothing, so name and member must belong together.
template <typename Function>
void bind(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
}

const X11* loadX11() {
    // Runs once, even with several threads calling. A failure is remembered as well: the library
    // is not looked for again in this process.
    static const std::optional<X11> functions = []() -> std::optional<X11> {
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
        // the library's symbols from serving other libraries loaded afterwards.
        void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::nullopt;
        X11 x;
        bind(library, x.openDisplay, "XOpenDisplay");
        bind(library, x.closeDisplay, "XCloseDisplay");
        bind(library, x.defaultRootWindow, "XDefaultRootWindow");
        bind(library, x.internAtom, "XInternAtom");
        bind(library, x.getWindowProperty, "XGetWindowProperty");
        bind(library, x.free, "XFree");
        bind(library, x.queryTree, "XQueryTree");
        bind(library, x.getWindowAttributes, "XGetWindowAttributes");
        bind(library, x.setErrorHandler, "XSetErrorHandler");
        bind(library, x.mapRaised, "XMapRaised");
        bind(library, x.raiseWindow, "XRaiseWindow");
        bind(library, x.setInputFocus, "XSetInputFocus");
        bind(library, x.sendEvent, "XSendEvent");
        bind(library, x.sync, "XSync");
        if (!x.complete()) return std::nullopt;  // the library stays loaded: it is the system's
        return x;
    }();
    return functions ? &*functions : nullptr;
}

// Windows vanish while we look at them; their errors are expected and must not end the host
// (Xlib's default handler exits the process).
int ignoreError(Display*, XErrorEvent*) { return 0; }

// One open display with our error handler installed; both undone on every way out.
class Connection {
public:
    // A null name makes Xlib use DISPLAY. When that fails the object still exists, so display()
    // must be checked before any other member is used. Xlib keeps one error handler for the whole
    // process, hence the previous one is saved.
    explicit Connection(const X11& x) : x_(x), display_(x.openDisplay(nullptr)) {
        if (display_ != nullptr) previous_ = x_.setErrorHandler(ignoreError);
    }
    ~Connection() {
        if (display_ == nullptr) return;
        // Errors arrive asynchronously. Waiting for the outstanding ones while ignoreError is
        // still installed keeps a late error from reaching the restored handler.
        x_.sync(display_, False);
        x_.setErrorHandler(previous_);
        x_.closeDisplay(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] Display* display() const { return display_; }
    // False creates the atom when the server does not know it yet, so an unknown name does not
    // come back as None.
    [[nodiscard]] Atom atom(const char* name) const { return x_.internAtom(display_, name, False); }

    // The raw bytes of a property and its type; nullopt when the window has none.
    [[nodiscard]] std::optional<std::pair<Atom, std::vector<unsigned char>>> property(Window window, Atom name) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so up to 256 KiB are read; a longer value is cut there.
        const int status = x_.getWindowProperty(display_, window, name, 0, 64 * 1024, False, AnyPropertyType, &type,
                                                &format, &count, &remaining, &data);
        // A property that does not exist still returns Success and shows only by type None; a
        // vanished window gives a failing status.
        if (status != Success || type == None) {
            if (data != nullptr) x_.free(data);
            return std::nullopt;
        }
        // Xlib hands 32-bit items as longs.
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        // With 8-byte longs, three items of format 32 take 24 bytes, while five items of format 8
        // take 5. The copy must be made before Xlib's buffer is freed.
        std::vector<unsigned char> bytes(data, data + count * unit);
        if (data != nullptr) x_.free(data);
        return std::pair{type, std::move(bytes)};
    }

    // Meant for format 32 properties, whose items are already longs in the buffer. A missing
    // property and an empty one both give an empty vector.
    [[nodiscard]] std::vector<long> longs(Window window, Atom name) const {
        auto value = property(window, name);
        if (!value) return {};
        std::vector<long> items(value->second.size() / sizeof(long));
        std::memcpy(items.data(), value->second.data(), items.size() * sizeof(long));
        return items;
    }

    [[nodiscard]] const X11& functions() const { return x_; }

private:
    // Only a reference: the table must outlive the connection, which the static in loadX11 does.
    const X11& x_;
    Display* display_ = nullptr;
    XErrorHandler previous_ = nullptr;
};

// A Latin-1 byte is its own code point, so two UTF-8 bytes are enough. For example 0xE9 becomes
// 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
std::string latin1ToUtf8(const std::vector<unsigned char>& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

// Continuation bytes add nothing. A two-byte character counts 1; a four-byte one counts 2, both
// from its lead byte, matching its surrogate pair. The input is taken to be valid UTF-8.
std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80) ++units;   // one per code point...
        if ((byte & 0xF8) == 0xF0) ++units;   // ...and a second for those beyond the BMP
    }
    return units;
}

// The window's title as UTF-8: _NET_WM_NAME, else WM_NAME in UTF-8, Latin-1, or compound text
// that stays within ASCII; nullopt when it has none we can read.
std::optional<std::string> windowTitle(const Connection& connection, Window window) {
    const Atom utf8String = connection.atom("UTF8_STRING");
    // The type is checked too: a _NET_WM_NAME of another type is passed over in favour of WM_NAME.
    if (auto name = connection.property(window, connection.atom("_NET_WM_NAME")); name && name->first == utf8String) {
        return std::string(name->second.begin(), name->second.end());
    }
    auto name = connection.property(window, XA_WM_NAME);
    if (!name) return std::nullopt;
    if (name->first == utf8String) return std::string(name->second.begin(), name->second.end());
    if (name->first == XA_STRING) return latin1ToUtf8(name->second);
    if (name->first == connection.atom("COMPOUND_TEXT")) {
        for (unsigned char byte : name->second) {
            // 0x1B is the escape that switches character sets in compound text; without it and
            // without high bytes the text is plain ASCII and needs no conversion.
            if (byte >= 0x80 || byte == 0x1B) return std::nullopt;
        }
        return std::string(name->second.begin(), name->second.end());
    }
    return std::nullopt;
}

// A window manager's frame holds the client window; the client is the one carrying WM_STATE.
Window clientWindow(const Connection& connection, Window window, Atom wmState, int depth = 0) {
    // The depth limit ends the recursion: windows four levels below the start are still returned
    // for checking, but their children are not searched.
    if (connection.property(window, wmState) || depth > 3) return window;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    const auto& x = connection.functions();
    if (x.queryTree(connection.display(), window, &root, &parent, &children, &count) == 0) return window;
    // The starting window doubles as "nothing found yet": it keeps the loop going and is the
    // answer when no descendant carries WM_STATE.
    Window found = window;
    for (unsigned int index = 0; index < count && found == window; ++index) {
        const Window candidate = clientWindow(connection, children[index], wmState, depth + 1);
        // A result other than the child itself was found further down. The child coming back is
        // ambiguous, either a match or a failed search, so its property decides.
        if (candidate != children[index] || connection.property(candidate, wmState)) found = candidate;
    }
    if (children != nullptr) x.free(children);
    return found;
}

// A window manager's own client list is preferred and kept in its order. Without one, the root's
// children are searched for their clients; an empty result means none were found or the query
// failed.
std::vector<Window> topLevelWindows(const Connection& connection) {
    const Window root = connection.functions().defaultRootWindow(connection.display());
    if (auto managed = connection.longs(root, connection.atom("_NET_CLIENT_LIST")); !managed.empty()) {
        return {managed.begin(), managed.end()};
    }
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    const auto& x = connection.functions();
    if (x.queryTree(connection.display(), root, &rootReturn, &parent, &children, &count) == 0) return windows;
    const Atom wmState = connection.atom("WM_STATE");
    // Stacking order is bottom to top; the topmost matching window should win.
    for (unsigned int index = count; index-- > 0;) windows.push_back(clientWindow(connection, children[index], wmState));
    if (children != nullptr) x.free(children);
    return windows;
}

bool isIconic(const Connection& connection, Window window) {
    const auto state = connection.longs(window, connection.atom("WM_STATE"));
    return !state.empty() && state.front() == kIconicState;
}

// Minimized windows are unmapped but still count, because bringForward can restore them. Other
// unmapped windows, such as withdrawn ones, do not.
bool isVisible(const Connection& connection, Window window) {
    XWindowAttributes attributes{};
    if (connection.functions().getWindowAttributes(connection.display(), window, &attributes) == 0) return false;
    return attributes.map_state != IsUnmapped || isIconic(connection, window);
}

// Stricter than isVisible: the window and all its ancestors must be mapped.
bool isViewable(const Connection& connection, Window window) {
    XWindowAttributes attributes{};
    return connection.functions().getWindowAttributes(connection.display(), window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

void bringForward(const Connection& connection, Window window) {
    const auto& x = connection.functions();
    Display* display = connection.display();
    const Window root = x.defaultRootWindow(display);
    // Mapping restores a minimized or hidden window (ICCCM); a window manager then gets the
    // activation request, which it honours even under focus-stealing rules for pager requests.
    x.mapRaised(display, window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = connection.atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root with the substructure masks because that is where a window manager listens;
    // the target window itself does not handle this request.
    x.sendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Raising and focusing directly covers sessions where no window manager acts on the message.
    x.raiseWindow(display, window);
    x.sync(display, False);
    // Focusing a window that is not viewable is an X error. A window manager may still be handling
    // the map request at this point, and then the activation message has to do the work.
    if (isViewable(connection, window)) x.setInputFocus(display, window, RevertToParent, CurrentTime);
}

} // namespace

// True means a window was chosen and the requests were sent, not that it has gained the focus. No
// libX11, no display and no match all give false.
bool activateTopLevelWindow(const std::string& exactTitle, const std::function<bool(std::string_view)>& accepts) {
    const X11* x = loadX11();
    if (x == nullptr) return false;
    Connection connection(*x);
    if (connection.display() == nullptr) return false;

    const auto windows = topLevelWindows(connection);
    std::optional<Window> found;
    for (Window window : windows) {
        // A window without a readable title never equals the string, even an empty one. Visibility
        // is not asked here, so a hidden window with the exact title is chosen and mapped.
        if (windowTitle(connection, window) == exactTitle) {
            found = window;
            break;
        }
    }
    // Runs only when no exact title was found, so an exact match wins over an accepted title
    // earlier in the list.
    for (std::size_t index = 0; !found && index < windows.size(); ++index) {
        const Window window = windows[index];
        if (!isVisible(connection, window)) continue;
        const auto title = windowTitle(connection, window);
        if (!title || title->empty() || utf16Length(*title) > kTitleLimit) continue;
        if (accepts(*title)) found = window;
    }
    if (!found) return false;
    bringForward(connection, *found);
    return true;
}

} // namespace quorvel::platform
