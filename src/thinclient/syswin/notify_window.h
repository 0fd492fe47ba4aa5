// The user notification centre as the main tab line's notification button
// meets it: one centre for the program, whether it blinks (new
// notifications) or is active (unread ones), the image of the unread
// notifications and the window it opens. Receiving, storing and showing
// notifications come with the centre itself.
#pragma once

class Fl_Widget;

namespace notify {

class NotifyView {
public:
    static NotifyView& instance();

    // The button that shows the centre's state; null forgets it.
    void setNotifyButton(Fl_Widget* button) { _button = button; }
    Fl_Widget* notifyButton() const { return _button; }

    bool isBlink() const { return _blink; }
    bool isActive() const { return _active; }
    // The user turned to the notifications: they are no longer new.
    void setActive() { _blink = false; }
    // Whether unread notifications exist; id receives the image that stands
    // for them (0 for the default one).
    bool existNonReadedNotifications(int& id) const;
    void showWindow() { ++_windowShows; }
    int windowShows() const { return _windowShows; }

    // What a notification arriving or being read does to the centre's state.
    void setState(bool blink, bool active, int unreadImage)
    {
        _blink = blink;
        _active = active;
        _unreadImage = unreadImage;
    }

    static void resetForTests();

private:
    Fl_Widget* _button = nullptr;
    bool _blink = false;
    bool _active = false;
    int _unreadImage = 0;
    int _windowShows = 0;
};

} // namespace notify
