/*
 * Runs a modal overlay for choosing one channel's icon and colour and editing its name.
 * rename_dialog_open builds the overlay on first use, loads the current icon and colour from the
 * store, and shows the channel's name. Choices wait in g_state until confirm writes only what was
 * picked or changed; back discards them. rename_dialog_close deletes the overlay with all its
 * widgets and clears the pointers to them, so the next open builds it again. Name edits go through
 * the shared text entry and are kept only when name_text_take accepts them.
 */
#include "app/ui/pages/rename_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/core/app_core.h"
#include "app/res/res_paths.h"
#include "app/ui/desktop_keys.h"
#include "app/ui/res_image.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/text_util.h"
#include "app/util/translate.h"

namespace {

constexpr int OVERLAY_OPA = 127;
// For example, an 800 px wide screen gives a 672 px panel.
constexpr int PANEL_PERCENT = 84;
constexpr int PAD = 12;
constexpr int GAP = 8;
constexpr int TOP_H = 80;
constexpr int CELL_W = 86;
constexpr int SWATCH = 40;
constexpr color565 PANEL_BG = 0x4208;
constexpr color565 BACK_BG = 0x3186;
constexpr color565 BAR_OFF = 0xAD55;
constexpr color565 BAR_ON = 0x07E0;
// How long the refused-name toast stays up.
constexpr uint32_t REFUSED_MS = 2000;

// Shared by every helper here. Its widget pointers are valid only between build and
// rename_dialog_close.
rename_state g_state;

// A colour of the choice: a filled square, framed white while checked.
class colour_swatch : public QAbstractButton {
public:
    colour_swatch(color565 c, QWidget* parent) : QAbstractButton(parent), colour_(c)
    {
        setCheckable(true);
        setFixedSize(SWATCH, SWATCH);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour is inset 4 px on each side, so a 40 px swatch has 32 px of colour inside a 4
        // px frame, white when checked and transparent otherwise.
        p.fillRect(rect(), isChecked() ? Qt::white : QColor(0, 0, 0, 0));
        p.fillRect(rect().adjusted(4, 4, -4, -4), qcolor565(colour_));
    }

private:
    color565 colour_;
};

// The icons are white: drawn at opacity 153, as on the strips.
QPixmap dimmed_icon(int index)
{
    // Opacity 153/255 is 0.6. The image is composited onto a transparent canvas of the same size.
    const QImage src = res_icon_image(index);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setOpacity(153 / 255.0);
    p.drawImage(0, 0, src);
    p.end();
    return QPixmap::fromImage(out);
}

// Adds the channel's slot to a base id: with slot 5, ID_CHAN_ICON gives ID_CHAN_ICON + 5.
param_id slot_id(param_id base) { return static_cast<param_id>(base + chan_slot_of(g_state.chan_type, g_state.channel)); }

void highlight(int index)
{
    // Reset first, so an index with no visible cell leaves no icon chosen and confirm writes none.
    // Hidden cell 1, for example, matches but is not highlighted, so opening a channel whose
    // stored icon is 1 gives icon -1.
    g_state.icon = -1;
    for (icon_cell* c : g_state.cells) {
        const bool on = c->index == index && !c->isHidden();
        c->set_highlight(on);
        if (on)
            g_state.icon = index;
    }
}

void check_colour(int k)
{
    // An out-of-range k gives -1 and unchecks every swatch; confirm then writes no colour.
    g_state.colour = k >= 0 && k < CHAN_COLOUR_COUNT ? k : -1;
    for (int i = 0; i < CHAN_COLOUR_COUNT; ++i)
        g_state.colours[size_t(i)]->setChecked(i == g_state.colour);
}

void show_name(const std::string& text)
{
    // An empty name shows the channel's default name in its place.
    value_box_set_value(g_state.name, text.empty() ? chan_default_name(g_state.chan_type, g_state.channel).c_str()
                                                   : text.c_str());
}

void edit_name()
{
    const int slot = chan_slot_of(g_state.chan_type, g_state.channel);
    // The callback keeps the text only if name_text_take accepts it within RENAME_EDIT_BYTES. A
    // refusal shows a toast and leaves the earlier edit in place. An accepted empty text is kept
    // as an empty edit but displayed as the default name.
    edit_text(
        [](QWidget*, uint16_t, uint16_t, void*, const std::string& text) {
            std::string kept;
            if (!name_text_take(text, RENAME_EDIT_BYTES, &kept)) {
                toast(lang_lookup("名称不能包含空字符"), COLOR_RED, REFUSED_MS);
                return;
            }
            show_name(kept);
            g_state.edited_name = kept;
            g_state.edited = true;
        },
        ui_screen_area(g_state.name), g_state.name, static_cast<uint16_t>(slot),
        EDIT_ALLOW_EMPTY | EDIT_COMMIT_ON_CLICK_OUTSIDE, nullptr,
        g_state.edited ? g_state.edited_name : chan_display_name(g_state.chan_type, g_state.channel));
}

void confirm()
{
    app_core* core = ui_core();
    if (core) {
        // The icon is written whenever one is chosen, the colour only when it differs from its
        // value at open, and the name only when edited. With no core nothing is written, but the
        // dialog still closes.
        if (g_state.icon >= 0)
            param_set(core->store, slot_id(ID_CHAN_ICON), static_cast<uint16_t>(g_state.icon));
        if (g_state.colour >= 0 && g_state.colour != g_state.colour_at_open)
            param_set(core->store, slot_id(ID_CHAN_COLOUR), static_cast<uint16_t>(g_state.colour));
        if (g_state.edited)
            link_set_channel_name_announce(core->engine, chan_slot_of(g_state.chan_type, g_state.channel),
                                           g_state.edited_name);
    }
    rename_dialog_close();
}

QWidget* top_row(QWidget* panel)
{
    auto* row = new QWidget(panel);
    row->setFixedHeight(TOP_H);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    g_state.back = text_btn_create(row);
    g_state.back->setFixedSize(100, TOP_H);
    auto* back_img = new QLabel(g_state.back);
    back_img->setPixmap(QPixmap::fromImage(res_image(res_path("res/common/img_back.png"))));
    back_img->setAlignment(Qt::AlignCenter);
    back_img->setGeometry(0, 0, 100, TOP_H);
    // Clicks pass through the picture to the back button under it.
    back_img->setAttribute(Qt::WA_TransparentForMouseEvents);
    g_state.back->set_active_colours(BACK_BG, BACK_BG);
    g_state.name = value_box_create(row);
    g_state.name->setFixedSize(200, TOP_H);
    value_box_set_title(g_state.name, lang_lookup("重命名"));
    value_box_set_value(g_state.name, "CH");
    g_state.ok = text_btn_create(row);
    g_state.ok->setFixedSize(100, TOP_H);
    text_btn_set_text(g_state.ok, lang_lookup("确认"));
    h->addWidget(g_state.back);
    h->addStretch(1);
    h->addWidget(g_state.name);
    h->addStretch(1);
    h->addWidget(g_state.ok);
    QObject::connect(g_state.back, &QAbstractButton::clicked, row, [] { rename_dialog_close(); });
    QObject::connect(g_state.ok, &QAbstractButton::clicked, row, [] { confirm(); });
    QObject::connect(g_state.name, &QAbstractButton::clicked, row, [] { edit_name(); });
    return row;
}

QWidget* icon_grid(QWidget* panel, int width)
{
    auto* grid_box = new QWidget(panel);
    auto* grid = new QGridLayout(grid_box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(GAP);
    // Fits as many 86 px cells with 8 px gaps as the width allows, at least one: 648 px gives
    // (648+8)/(86+8) = 6 columns.
    const int columns = std::max(1, (width + GAP) / (CELL_W + GAP));
    // Chooses which of the two icon labels each cell shows.
    const bool english = std::strcmp(lang_current_name(), "en") == 0;
    int n = 0;
    for (int i = 0; i < res_icon_count(); ++i) {
        auto* c = new icon_cell(i, grid_box);
        // Cell 0 clears the icon: it shows the first numbered icon's picture.
        const int shown = i == 0 && res_icon_count() > 1 ? 1 : i;
        c->image->setPixmap(dimmed_icon(shown));
        c->label->setText(QString::fromStdString(res_icon_label(res_icons()[size_t(shown)], english)));
        g_state.cells.push_back(c);
        QObject::connect(c, &QAbstractButton::clicked, grid_box, [i] { highlight(i); });
        // Icon 1 is what cell 0 already offers.
        if (i == 1) {
            c->hide();
            continue;
        }
        // n counts only placed cells, so hidden cell 1 leaves no gap: cell 2 takes grid position
        // 1.
        grid->addWidget(c, n / columns, n % columns);
        ++n;
    }
    return grid_box;
}

QWidget* colour_row(QWidget* panel)
{
    auto* row = new QWidget(panel);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(GAP);
    auto* title = new QLabel(lang_lookup("颜色"), row);
    title->setFont(ui_font(18));
    title->setStyleSheet(QStringLiteral("color: white;"));
    h->addWidget(title);
    for (int k = 0; k < CHAN_COLOUR_COUNT; ++k) {
        auto* s = new colour_swatch(chan_colour(k), row);
        g_state.colours[size_t(k)] = s;
        h->addWidget(s);
        QObject::connect(s, &QAbstractButton::clicked, row, [k] { check_colour(k); });
    }
    h->addStretch(1);
    return row;
}

void build(QWidget* screen)
{
    // The cells of an earlier build were deleted with its overlay.
    g_state.cells.clear();
    auto* overlay = new dim_layer(screen, OVERLAY_OPA);
    g_state.overlay = overlay;
    auto* panel = new QFrame(overlay);
    panel->setObjectName("rename_panel");
    panel->setStyleSheet(
        QStringLiteral("#rename_panel { background: %1; border-radius: 12px; border: 2px solid white; }").arg(css565(PANEL_BG)));
    const int width = screen->width() * PANEL_PERCENT / 100;
    panel->setFixedWidth(width);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(PAD, PAD, PAD, PAD);
    v->setSpacing(GAP);
    v->addWidget(top_row(panel));
    // The grid gets the panel's inner width, the padding on both sides removed.
    v->addWidget(icon_grid(panel, width - 2 * PAD));
    v->addWidget(colour_row(panel));
    overlay->centre_children();
    // Escape acts as the back key, which closes without saving.
    escape_button_set(overlay, g_state.back);
}

}  // namespace

// The children are transparent to the mouse, so a click anywhere in the cell reaches the cell as
// one button.
icon_cell::icon_cell(int i, QWidget* parent) : QAbstractButton(parent), index(i)
{
    setFixedWidth(CELL_W);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(4);
    image = new QLabel(this);
    image->setAlignment(Qt::AlignCenter);
    image->setFixedHeight(RES_ICON_SIZE);
    label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(ui_font(14));
    label->setStyleSheet(QStringLiteral("color: white;"));
    bar = new QWidget(this);
    bar->setFixedSize(CELL_W * 9 / 10, 8);
    for (QWidget* w : {static_cast<QWidget*>(image), static_cast<QWidget*>(label), bar})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->addWidget(image);
    v->addWidget(label);
    v->addWidget(bar, 0, Qt::AlignHCenter);
    set_highlight(false);
}

void icon_cell::paintEvent(QPaintEvent*)
{
    // The frame is drawn only while the cell is pressed; the chosen state shows on the bar
    // instead.
    if (!isDown())
        return;
    QPainter p(this);
    p.setPen(QPen(qcolor565(BAR_ON), 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

void icon_cell::set_highlight(bool on)
{
    // The bar turns green when chosen and grey otherwise.
    highlight_ = on;
    bar->setStyleSheet(QStringLiteral("background: %1; border: 2px solid rgba(0,0,0,204); border-radius: 4px;")
                           .arg(css565(on ? BAR_ON : BAR_OFF)));
}

rename_state& rename_dialog_state() { return g_state; }

void rename_dialog_open(int chan_type, int channel)
{
    app_core* core = ui_core();
    // With no core, no screen or an invalid channel, nothing opens and g_state is left as it was.
    if (!core || !ui_screen() || !chan_valid(chan_type, channel))
        return;
    g_state.chan_type = chan_type;
    g_state.channel = channel;
    // Built once and reused until rename_dialog_close deletes it.
    if (!g_state.overlay)
        build(ui_screen());
    g_state.edited = false;
    g_state.edited_name.clear();
    show_name(chan_display_name(chan_type, channel));
    const int icon = param_get(core->store, slot_id(ID_CHAN_ICON));
    // A stored icon at or above the icon count falls back to cell 0, and a colour at or above
    // CHAN_COLOUR_COUNT falls back to 0. colour_at_open takes the value after this fallback.
    highlight(icon < res_icon_count() ? icon : 0);
    const int colour = param_get(core->store, slot_id(ID_CHAN_COLOUR));
    check_colour(colour < CHAN_COLOUR_COUNT ? colour : 0);
    g_state.colour_at_open = g_state.colour;
    g_state.overlay->show();
    ui_raise(g_state.overlay);
}

void rename_dialog_close()
{
    // The dialog is modal: an entry still open is its name's.
    if (g_state.overlay && edit_text_open())
        edit_text_cancel();
    // Deleting the overlay deletes every widget built under it, so the stored pointers are cleared
    // straight after.
    delete g_state.overlay.data();
    g_state.overlay = nullptr;
    g_state.cells.clear();
    g_state.colours = {};
    g_state.back = g_state.ok = nullptr;
    g_state.name = nullptr;
    g_state.edited = false;
}
