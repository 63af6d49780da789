/*
 * Builds modal dialogs. msgbox creates a dim_layer over the parent, puts a message_box holding a
 * label and a row of helper buttons inside it, binds Escape to the last button, then centres,
 * shows and raises the layer. Each button click passes the box and the button's index to the
 * callback. msgbox_delete removes the layer, and with it the box, after the current event.
 */
#include "app/ui/message_box.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/desktop_keys.h"
#include "app/ui/dim_layer.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"

namespace {

constexpr int MSGBOX_PAD = 24;
constexpr int MSGBOX_ROW_GAP = 16;
constexpr int MSGBOX_BUTTON_GAP = 48;
constexpr int MSGBOX_SHADOW = 20;
constexpr int MSGBOX_FONT_PX = 24;
constexpr uint16_t BUTTON_BG = 0x5AEB;
constexpr uint16_t BUTTON_PRESSED_BG = 0x34DF;
constexpr uint16_t BUTTON_PRESSED_BORDER = 0x061E;

}  // namespace

QPushButton* helper_button(const std::string& text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromStdString(text), parent);
    b->setMinimumSize(80, 40);
    // Pressed and checked buttons share the same colours; the %1..%3 values are filled in from the
    // constants through css565.
    b->setStyleSheet(QString("QPushButton { background: %1; border: 1px solid rgba(255,255,255,102);"
                             " border-radius: 4px; padding: 0 12px; }"
                             "QPushButton:pressed, QPushButton:checked { background: %2;"
                             " border-color: %3; }")
                         .arg(css565(BUTTON_BG), css565(BUTTON_PRESSED_BG),
                              css565(BUTTON_PRESSED_BORDER)));
    return b;
}

// The parent is the layer; msgbox_delete relies on that when it deletes the box through its parent
// widget.
message_box::message_box(QWidget* layer, const std::string& text,
                         const std::vector<std::string>& buttons, callback cb)
    : QWidget(layer), label_(new QLabel(QString::fromStdString(text), this))
{
    setObjectName("msgbox");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString("#msgbox { background: %1; border-radius: 4px; }")
                      .arg(css565(COLOR_MSGBOX_BG)));
    // Set on each child: style sheets stop a parent's font from propagating.
    const QFont font = ui_font(MSGBOX_FONT_PX);
    // A white shadow with no offset makes a glow that surrounds the box evenly.
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(Qt::white);
    glow->setBlurRadius(MSGBOX_SHADOW);
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(MSGBOX_PAD, MSGBOX_PAD, MSGBOX_PAD, MSGBOX_PAD);
    rows->setSpacing(MSGBOX_ROW_GAP);
    label_->setFont(font);
    label_->setStyleSheet("color: white;");
    label_->setAlignment(Qt::AlignCenter);
    rows->addWidget(label_, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->setSpacing(MSGBOX_BUTTON_GAP);
    row->addStretch();
    for (size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* b = helper_button(buttons[i], this);
        // The new rule is appended after helper_button's own rules, so the earlier ones stay in
        // force.
        b->setStyleSheet(b->styleSheet() + "QPushButton { color: black; }");
        b->setFont(font);
        const int index = static_cast<int>(i);
        // Each lambda holds its own copy of the callback and its index; with a null callback a
        // click does nothing, and the box stays until something deletes it.
        connect(b, &QPushButton::clicked, this, [this, cb, index] {
            if (cb)
                cb(this, index);
        });
        row->addWidget(b);
        buttons_.push_back(b);
    }
    row->addStretch();
    // With no buttons the box shows only the text.
    if (!buttons.empty())
        rows->addLayout(row);
}

message_box* msgbox(QWidget* parent, const std::string& text,
                    const std::vector<std::string>& buttons, message_box::callback cb)
{
    // A null parent means the active screen from ui_screen.
    if (!parent)
        parent = ui_screen();
    auto* layer = new dim_layer(parent, DIM_40);
    auto* box = new message_box(layer, text, buttons, std::move(cb));
    // Escape answers with the last button: the cancelling one, or the only one.
    if (!box->buttons().empty())
        escape_button_set(layer, box->buttons().back());
    // Centring comes after the box is fully built, so adjustSize measures the label and buttons.
    layer->centre_children();
    layer->show();
    // Raised last, so it sits in front of anything already shown on the parent.
    ui_raise(layer);
    return box;
}

void msgbox_delete(message_box* box)
{
    // A null box is ignored.
    if (!box)
        return;
    QWidget* layer = box->parentWidget();
    // Hidden now, deleted once the click that asked for it has been handled.
    layer->hide();
    // Deferred deletion keeps the box alive while its own click handler, where this is usually
    // called, is still running.
    layer->deleteLater();
}
