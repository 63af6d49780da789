// The headphone volume popup: a small box in the middle of the screen with
// "耳机音量: %s". A new volume reported by the mixer shows it for two
// seconds after the last report. Opened by the operator (the output page's
// button) it holds: it shows "-" and "+" that step the volume and stays
// until its close button is pressed.
#pragma once
#include <QFrame>

class QLabel;
class text_btn;
class close_btn;

class headphone_popup : public QFrame {
    Q_OBJECT
public:
    explicit headphone_popup(QWidget* parent);
    QLabel* label = nullptr;
    text_btn* minus = nullptr;
    text_btn* plus = nullptr;
    close_btn* close = nullptr;
    bool hold = false;    // opened by the operator: no timed hiding
    int ticks = 0;        // 100 ms ticks since the last report
};

// The mixer reported a new headphone volume (after the first full read).
void headphone_popup_show();
// The operator opens the popup to change the volume.
void headphone_popup_open();
void headphone_popup_close();
// The popup, or null before its first use.
headphone_popup* headphone_popup_widget();
