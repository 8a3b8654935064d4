#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <optional>
#include <string>

class QWidget;
class QWindow;
struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;

namespace vantory::test {

// Why a test that opens windows under a window manager cannot run in this process, or nothing:
// outside run-in-x11-session with a window manager its windows would appear on the user's own
// desktop and take its focus, and without the xcb platform they would reach no X server.
std::optional<std::string> whyNoWindowManagerSession();

// Another client of the test's X server: presses keys through XTest as a user would, and grabs
// keys as another application would. Keys are named by their XKB place ("AD09", "LWIN").
class X11TestClient {
public:
    X11TestClient();
    ~X11TestClient();
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    bool isConnected() const;
    quint8 keycode(const char* place) const;

    // Presses the keys in order, then releases them in reverse order, and waits until the server
    // has handled all of it.
    void chord(const QList<const char*>& places);
    void tap(const char* place) { chord({place}); }
    // The two halves of a chord, for keys held down a while.
    void pressKeys(const QList<const char*>& places);
    void releaseKeys(const QList<const char*>& places);
    // Sends the keys to a window as events (XSendEvent), as `xdotool key --window` does while that
    // window does not have the keyboard: each marked as sent, at the time 0 (CurrentTime), with the
    // modifiers of the keys down before it and its own; the presses in order, then the releases in
    // the same order. The server's own keyboard is left as it was: nothing is pressed on it.
    void sendKeys(quint32 window, const QList<const char*>& places);
    // Presses the keys and holds them until the server has auto-repeated the last one at least
    // once, then releases them. False, with the keys released, when the keyboard repeats no keys
    // or the server's clock never passed its repeat delay.
    bool holdUntilRepeated(const QList<const char*>& places, int timeoutMSecs);
    // The server's time now (milliseconds, as in its event timestamps).
    quint32 serverTime();

    // The core modifier and lock state of the keyboard now.
    quint16 modifierState();

    // A passive grab of the key with exactly these modifiers on the root window; false when
    // another client holds it.
    bool grab(const char* place, quint16 modifiers);
    void ungrab(const char* place, quint16 modifiers);
    // True when this client could take the combination now (it lets go at once).
    bool canGrab(const char* place, quint16 modifiers);

    // Moves the pointer to a place on the screen and clicks the left button there, as a user would.
    void click(int x, int y);
    void movePointer(int x, int y);
    // Presses the left button at one place, moves the pointer in small steps to another and lets go
    // there, as a user drags a window by its title bar: the window manager handles each step before
    // the next. False when it never answers a request for frame extents (see waitForWindowManager).
    bool drag(int fromX, int fromY, int toX, int toY, int timeoutMSecs);
    // Holds the pointer as a panel does while its button is down; false when another client has it.
    bool grabPointer();
    void ungrabPointer();
    // True when this client could take the pointer, or the whole keyboard, now (it lets go at once):
    // false while another client holds it.
    bool canGrabPointer();
    bool canGrabKeyboard();

    // The window the window manager reports as active (_NET_ACTIVE_WINDOW on the root), or 0.
    quint32 activeWindow();
    // The window that has the keyboard focus on the server now (0 for none, 1 for the pointer's).
    quint32 inputFocus();
    // Waits until the window manager names the window active, the server's keyboard focus is on it
    // and the application has taken that in: Qt may call a window active before the server's focus
    // arrives, then pass through inactive once it does, which would lose keys pressed meanwhile.
    bool waitUntilFocused(QWidget& window, int timeoutMSecs);
    // Whether the window's _NET_WM_STATE lists the atom of this name ("_NET_WM_STATE_ABOVE").
    bool hasWindowState(quint32 window, const char* state);

    // The window manager's desktops (workspaces), as it reports them on the root window: how many
    // there are (0 when it reports none) and which one is shown (-1 when unknown).
    int numberOfDesktops();
    int currentDesktop();
    // Asks the window manager to show desktop `number`, as a pager does, and waits until it reports
    // that desktop as the current one; false when it never does.
    bool switchToDesktop(int number, int timeoutMSecs);
    // The window's _NET_WM_DESKTOP (0xFFFFFFFF: every desktop), or nothing when it has none.
    std::optional<quint32> windowDesktop(quint32 window);
    // Whether the window manager lists the hint of this name in _NET_SUPPORTED.
    bool supports(const char* hint);
    // Whether the server shows the window now: it and every window above it in the tree are mapped.
    bool isViewable(quint32 window);
    // Whether the window manager stacks `upper` above `lower`, as its _NET_CLIENT_LIST_STACKING
    // (bottom to top) says; false when it lists either of them not.
    bool isStackedAbove(quint32 upper, quint32 lower);
    // The window manager's _NET_CLIENT_LIST_STACKING, bottom to top.
    QList<quint32> stackingOrder();

    // Opens a window of this client's own that the window manager manages as another application's
    // (a terminal the user types in), and waits until it is on screen; 0 when it never is. It counts
    // the key presses that reach it and, as terminals do, makes each one its latest user action
    // (_NET_WM_USER_TIME), which window managers weigh before they give a new window the focus.
    quint32 openTypingWindow(int x, int y, int width, int height, int timeoutMSecs);
    // The key presses that have reached a window opened by openTypingWindow.
    int keyPressesIn(quint32 window);
    // Waits until the window manager has handled everything that reached the server before this
    // call, from any client: it answers a request for the frame extents of a window of this client's
    // own in its turn. False when it supports no such request or never answers.
    bool waitForWindowManager(int timeoutMSecs);
    // Waits until the window manager has handled everything the application (this process's Qt) and
    // this client asked of it so far, with the focus changes that caused, and the application has
    // taken in what the window manager did. A decision that something did not happen (the focus was
    // not taken, a window did not go below) is read after this, never after a pause. False when the
    // window manager never answers.
    bool waitForWindowManagerAndApplication(int timeoutMSecs);
    // Waits until the application (this process's Qt) has handled every event the server sent it
    // before this call, and passed on to its widgets what they made of them: it answers a ping sent
    // to a window of its own in its turn, after them: `answering`, or the first it has on the server
    // (give one that stays while keys close others). False when it has no window or never answers.
    bool waitForApplication(int timeoutMSecs, QWindow* answering = nullptr);

    // Gives the server's keyboard focus to a small window of this client's own, as a window manager
    // gives it to another application's window, and returns that window; destroyWindow removes it.
    quint32 focusWindowOfItsOwn();

    // Takes the selection of this name (as a compositing manager takes _NET_WM_CM_S0) with a window
    // of this client's own, and returns that window; destroying it gives the selection up.
    quint32 takeSelection(const char* name);
    void destroyWindow(quint32 window);

    // Waits until the server has handled every request sent so far.
    void sync();

private:
    void reloadKeymap();
    quint32 atom(const char* name);
    // Reads the events that have come, counting the key presses of the typing windows, and noting
    // the application's answers to pings and the times of the clock window's changes.
    void readEvents();

    xcb_connection_t* connection_ = nullptr;
    quint32 root_ = 0;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    QHash<quint32, int> keyPresses_;
    // A window of this client's own whose property changes carry the server's time.
    quint32 clockWindow_ = 0;
    std::optional<quint32> clockTime_;
    // The application's answers to pings come to the root window.
    bool watchesRoot_ = false;
    quint32 pingsSent_ = 0;
    quint32 lastPingAnswered_ = 0;
};

} // namespace vantory::test
