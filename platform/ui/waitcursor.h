#pragma once

// The hourglass over the whole program while it lives (a long step on the window's thread:
// a backup, a restore). Nothing without a window system.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Back to the normal cursor before the object goes (for a box shown afterwards).
    void restore();

private:
    bool m_on = false;
};
