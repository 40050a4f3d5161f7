// The top-level window: its style and position, its answers to the system's
// size questions, and the switch between a window and full screen (desktop
// full screen with the client-sized picture scaled to fit). Derived classes
// supply quit and the three window notifications.
#pragma once

#include "platform/Component.h"

#include <atomic>
#include <vector>

namespace lang {

class Image;

class Frame : public Component {
public:
    // Asks the window thread to switch: wParam on, lParam force. Other
    // threads post it rather than switch (and wait for the window thread)
    // themselves.
    static constexpr unsigned MSG_SET_FULL_SCREEN = host::Message::kUser + 102;

    // A display mode as the full-screen choice sees it.
    struct ModeCandidate {
        static constexpr int kGreyScale = 1;
        static constexpr int kInterlaced = 2;

        int width { 0 };
        int height { 0 };
        int bitsPerPixel { 0 };
        int flags { 0 };
        // Whether a test switch to the mode succeeds.
        bool switchable { true };
    };

    LANG_CLASS(Frame, Component)

    virtual void setFullScreen(bool on, bool force);
    virtual void quit() = 0;
    virtual void windowDestroyed() = 0;
    virtual void windowClosing() = 0;
    virtual void windowActivated(bool active) = 0;
    // Moves the window; size and stacking stay.
    virtual void setLocation(int x, int y);
    // The window manager put the window into full screen or out of it by
    // itself: the frame takes that state (scaling its picture, or back to
    // its window).
    virtual void followFullScreen(bool on);

    void validate() override;
    void eraseBackground(Graphics* g) override;
    bool create(Component* parent, Rectangle* bounds) override;
    host::WindowId getTopLevelWindow() override;

    // Asks the window thread to destroy the frame's window.
    void close();
    // The window's icon (and its task-bar entry); an image without pixels
    // leaves the window without one.
    void setIcon(Image* image);
    // When active and the last window that asked for the focus lies in this
    // frame, asks the window thread to give it the focus again.
    void restoreFocus(bool active);
    // The answer to the system's size question.
    void getMinMaxInfo(host::MinMaxInfo& info);

    // The display mode full screen would use for width x height: the index
    // of the preferred candidate, or -1 when none qualifies.
    static int chooseDisplayMode(const std::vector<ModeCandidate>& modes, int width, int height);

    int clientWidth { 640 };
    int clientHeight { 480 };
    std::atomic<bool> fullScreen { false };
    bool windowedAllowed { true };
    bool resizable { false };
    bool screenPopup { false };

protected:
    Frame() = default;

private:
    // The windowed frame's client area centred in the work area.
    void centreWindow(int width, int height);
};

} // namespace lang
