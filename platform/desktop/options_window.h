// The start-up options window (shown when "DEBUG" is "yes"): serial port and
// baud rate, and the diagnostic and behaviour switches of app_options.
#pragma once
#include <QDialog>
#include <string>

#include "app/core/app_options.h"

class QCheckBox;
class QComboBox;

// The window's controls as values.
struct options_form {
    std::string port;
    std::string baud;
    bool disable_spectrum = false;
    bool disable_online_lock = false;
    bool disable_heartbeat = false;
    bool disable_reconnect = false;
    bool print_bluetooth = false;    // shown, sets nothing
    bool print_sent = false;
    bool print_received = false;
    bool take_over_panel = false;
    bool print_friendly_writes = true;
};

// A port name is cut to 11 characters ("COM%d"); a device path (beginning
// with "/") may be longer, up to this many bytes.
constexpr size_t SERIAL_DEVICE_PATH_MAX = 255;

// The controls' starting values: the current port and baud rate, the panel
// box as the PANEL setting left it, the other boxes as the window always
// shows them first.
options_form options_form_initial(const app_options& opt);
// OK: copies the controls into the options. A baud rate that is not a
// positive decimal number keeps the current one.
void options_form_apply(const options_form& f, app_options& opt);

class options_window : public QDialog {
    Q_OBJECT
public:
    options_window(const options_form& initial, QWidget* parent = nullptr);
    options_form form() const;

    QComboBox* port_box() const { return port_; }
    QComboBox* baud_box() const { return baud_; }

private:
    QComboBox* port_;
    QComboBox* baud_;
    QCheckBox* boxes_[9];
};

// Test hook: called with the window once it is shown.
extern void (*options_window_shown_hook)(options_window&);

// Shows the window centred on the screen until it closes. OK copies the
// controls into `opt` and returns true; Cancel or closing returns false.
bool run_options_window(app_options& opt);
