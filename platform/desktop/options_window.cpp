/*
 * Shows the start-up options dialog and converts between app_options and the options_form value
 * struct. run_options_window builds the starting form with options_form_initial and hands it to
 * the window, which loads it into its controls. It then runs the dialog modally, and on OK reads
 * the controls back with form() and writes them into the options with options_form_apply. The
 * constructor and form() reach the nine switches through form_flag, whose order matches BOX_ROWS.
 */
#include "platform/desktop/options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <charconv>

#include "app/util/text_util.h"

// Set by tests; run_options_window schedules it on the dialog's own event loop, so it runs only
// after exec has started.
void (*options_window_shown_hook)(options_window&) = nullptr;

namespace {

// The fixed window size, also used to centre the window: changing one place without the other
// moves it off centre.
constexpr int WINDOW_W = 560;
constexpr int WINDOW_H = 350;
constexpr int COMBO_H = 30;          // the closed list; it drops down below
constexpr int COMBO_VISIBLE_ITEMS = 7;
// The port list offers COM1 through COM10.
constexpr int PORT_COUNT = 10;

// One check box row: its label and its top edge in pixels; every row shares x = 360.
struct box_row {
    const char* text;
    int y;
};

// Index i here and index i in form_flag must name the same switch: the label shown and the field
// it sets are paired only by position.
constexpr box_row BOX_ROWS[9] = {
    {"禁用频谱", 30},        {"禁用联机锁屏", 60},     {"禁用心跳包", 90},
    {"禁用重连", 120},       {"打印蓝牙模块数据", 150}, {"打印串口发送数据", 180},
    {"打印串口接收数据", 210}, {"接管面板", 240},        {"打印友好的写操作", 270},
};

// i must be 0..8; the array is built on each call from the addresses of the passed form's fields.
bool* form_flag(options_form& f, int i)
{
    bool* flags[9] = {&f.disable_spectrum, &f.disable_online_lock, &f.disable_heartbeat,
                      &f.disable_reconnect, &f.print_bluetooth,    &f.print_sent,
                      &f.print_received,   &f.take_over_panel,     &f.print_friendly_writes};
    return flags[i];
}

// Selects the item with that text, or shows the text when no item has it.
void select_or_edit(QComboBox* box, const std::string& text)
{
    const QString t = QString::fromStdString(text);
    // findText matches the whole text, so "COM3" selects item 2 while "/dev/ttyUSB0" is not found
    // and becomes the edit text; this works only because both boxes are editable.
    const int index = box->findText(t);
    if (index >= 0)
        box->setCurrentIndex(index);
    else
        box->setEditText(t);
}

}  // namespace

options_form options_form_initial(const app_options& opt)
{
    options_form f;
    f.port = opt.serial_port;
    // E.g. 115200 becomes "115200", which then selects the listed item of that text.
    f.baud = std::to_string(opt.serial_baud);
    // The panel box starts as the PANEL setting left it.
    f.take_over_panel = opt.take_over_panel;
    return f;
}

void options_form_apply(const options_form& f, app_options& opt)
{
    // Trimmed first, so leading spaces do not hide the '/' that chooses the longer limit.
    const std::string port = trim(f.port);
    opt.serial_port = utf8_cut(port, port.starts_with('/') ? SERIAL_DEVICE_PATH_MAX
                                                           : SERIAL_PORT_NAME_MAX);
    const std::string baud = trim(f.baud);
    int value = 0;
    // The whole text must parse as a positive decimal int: "9600x", "-5", "" or a value too large
    // for int leave serial_baud as it was.
    const auto [end, ec] = std::from_chars(baud.data(), baud.data() + baud.size(), value);
    if (ec == std::errc() && end == baud.data() + baud.size() && value > 0)
        opt.serial_baud = value;
    opt.spectrum_disabled = f.disable_spectrum;
    opt.online_lock_disabled = f.disable_online_lock;
    // The box asks to disable, the option says enabled, hence the negation.
    opt.heartbeat_enabled = !f.disable_heartbeat;
    opt.reconnect_disabled = f.disable_reconnect;
    opt.print_sent = f.print_sent;
    opt.print_received = f.print_received;
    opt.take_over_panel = f.take_over_panel;
    opt.print_friendly_writes = f.print_friendly_writes;
}

options_window::options_window(const options_form& initial, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("启动");
    setFixedSize(WINDOW_W, WINDOW_H);
    QFont font("SimSun");
    font.setFamilies({"SimSun", "宋体", "Noto Sans CJK SC"});
    font.setPixelSize(16);
    setFont(font);

    (new QLabel("通信端口：", this))->setGeometry(80, 30, 90, 30);
    port_ = new QComboBox(this);
    port_->setGeometry(190, 30, 130, COMBO_H);
    port_->setEditable(true);
    // Caps what can be typed at SERIAL_DEVICE_PATH_MAX characters; options_form_apply still cuts
    // the result by bytes.
    port_->lineEdit()->setMaxLength(static_cast<int>(SERIAL_DEVICE_PATH_MAX));
    port_->setMaxVisibleItems(COMBO_VISIBLE_ITEMS);
    for (int i = 1; i <= PORT_COUNT; ++i)
        port_->addItem(QString("COM%1").arg(i));
    // The current port, also when it is not one of the listed names.
    select_or_edit(port_, initial.port);

    (new QLabel("波特率：", this))->setGeometry(80, 80, 80, 30);
    baud_ = new QComboBox(this);
    baud_->setGeometry(190, 80, 130, COMBO_H);
    baud_->setEditable(true);
    baud_->addItems({"19200", "115200", "128000"});
    select_or_edit(baud_, initial.baud);

    auto* ok = new QPushButton("确认", this);
    ok->setGeometry(90, 140, 90, 40);
    // Enter in the dialog presses OK.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton("取消", this);
    cancel->setGeometry(220, 140, 90, 40);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A non-const copy, since form_flag takes a modifiable form.
    options_form f = initial;
    for (int i = 0; i < 9; ++i) {
        boxes_[i] = new QCheckBox(BOX_ROWS[i].text, this);
        boxes_[i]->setGeometry(360, BOX_ROWS[i].y, 200, 20);
        boxes_[i]->setChecked(*form_flag(f, i));
    }
}

options_form options_window::form() const
{
    options_form f;
    // For an editable box currentText is the edit text, so a typed port or baud rate is read as
    // typed.
    f.port = port_->currentText().toStdString();
    f.baud = baud_->currentText().toStdString();
    for (int i = 0; i < 9; ++i)
        *form_flag(f, i) = boxes_[i]->isChecked();
    return f;
}

bool run_options_window(app_options& opt)
{
    options_window w(options_form_initial(opt));
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // move places the top-left corner; subtracting half the size centres it, e.g. an available
        // area of 1920x1040 at 0,0 has centre (959,519), giving (679,344).
        w.move(r.center() - QPoint(WINDOW_W / 2, WINDOW_H / 2));
    }
    if (options_window_shown_hook)
        QTimer::singleShot(0, &w, [&w] { options_window_shown_hook(w); });
    // Cancel or closing leaves opt untouched.
    if (w.exec() != QDialog::Accepted)
        return false;
    options_form_apply(w.form(), opt);
    return true;
}
