/*
 * Builds the effects page's list dialog: a dimmed layer holding a box it paints itself, with a
 * grid of sixteen checkable tiles joined in one radio group and a row holding the cancel and
 * confirm buttons. The constructor builds everything and leaves it hidden. The page fills the
 * texts with set_entry_text and set_buttons_text, marks the current choice with check, then calls
 * open. Confirm reads the checked tile before hiding and passes its index to on_ok; cancel, also
 * set as the escape button, only hides.
 */
#include "app/ui/pages/fx_list_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/desktop_keys.h"
#include "app/ui/radio_group.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"
#include "app/ui/widgets/buttons.h"

namespace {

constexpr int COLUMNS = 4;
constexpr int ENTRY_W = 200;
constexpr int ENTRY_H = 64;
constexpr int ENTRY_RADIUS = 4;
constexpr int GAP = 8;
constexpr int BOX_PAD = 16;
constexpr int BUTTON_H = 48;
constexpr color565 ENTRY_BG = 0x4208;
constexpr color565 ENTRY_CHECKED = rgb888_to_565(0x2196F3);   // the palette's blue
constexpr color565 BOX_BG = 0x2104;
constexpr int ENTRY_FONT_PX = 18;

// The dialog's box: it paints its own ground so the dimmed page does not show through.
class list_box : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor565(BOX_BG));
        p.drawRoundedRect(rect(), 12, 12);
    }
};

}  // namespace

fx_list_entry::fx_list_entry(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFont(ui_font(ENTRY_FONT_PX));
}

QSize fx_list_entry::sizeHint() const { return {ENTRY_W, ENTRY_H}; }

void fx_list_entry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Pressed tiles take the checked colour too, so a touch shows at once, even on a tile not yet
    // checked.
    p.setBrush(qcolor565(isChecked() || isDown() ? ENTRY_CHECKED : ENTRY_BG));
    p.drawRoundedRect(rect(), ENTRY_RADIUS, ENTRY_RADIUS);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

fx_list_dialog::fx_list_dialog(QWidget* screen) : dim_layer(screen, DIM_40)
{
    auto* box = new list_box(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(BOX_PAD, BOX_PAD, BOX_PAD, BOX_PAD);
    v->setSpacing(GAP * 2);
    auto* grid = new QGridLayout;
    grid->setSpacing(GAP);
    std::vector<QAbstractButton*> members;
    for (int i = 0; i < FX_LIST_ENTRIES; ++i) {
        auto* e = new fx_list_entry(box);
        e->setFixedSize(ENTRY_W, ENTRY_H);
        entries[static_cast<size_t>(i)] = e;
        members.push_back(e);
        // Tiles fill row by row: entry i sits at row i / 4, column i % 4, so entry 5 lands at row
        // 1, column 1.
        grid->addWidget(e, i / COLUMNS, i % COLUMNS);
    }
    v->addLayout(grid);
    group = radio_group_create(members, this);

    auto* row = new QHBoxLayout;
    row->setSpacing(GAP);
    cancel = text_btn_create(box);
    ok = text_btn_create(box);
    for (text_btn* b : {cancel, ok}) {
        b->setFixedSize(ENTRY_W, BUTTON_H);
        row->addWidget(b);
    }
    // The stretch inserted in front pushes both buttons to the right edge of the box.
    row->insertStretch(0, 1);
    v->addLayout(row);

    connect(cancel, &QAbstractButton::clicked, this, [this] { hide(); });
    escape_button_set(this, cancel);
    connect(ok, &QAbstractButton::clicked, this, [this] {
        // Read before hide() and handed on after it, so on_ok sees the dialog already hidden.
        const int entry = checked_entry();
        hide();
        if (on_ok)
            on_ok(entry);
    });
    centre_children();
    hide();
}

void fx_list_dialog::set_entry_text(int entry, const std::string& text)
{
    // Indices outside 0–15 are ignored without notice.
    if (entry >= 0 && entry < FX_LIST_ENTRIES)
        entries[static_cast<size_t>(entry)]->setText(QString::fromStdString(text));
}

void fx_list_dialog::set_buttons_text(const char* cancel_text, const char* ok_text)
{
    text_btn_set_text(cancel, cancel_text);
    text_btn_set_text(ok, ok_text);
}

void fx_list_dialog::check(int entry)
{
    radio_group_select(group, entry >= 0 && entry < FX_LIST_ENTRIES ? entries[static_cast<size_t>(entry)] : nullptr);
}

int fx_list_dialog::checked_entry() const
{
    // Maps the group's checked button back to its index by a linear scan; with nothing checked no
    // entry matches and the result is -1.
    const QAbstractButton* c = radio_group_checked(group);
    for (int i = 0; i < FX_LIST_ENTRIES; ++i)
        if (entries[static_cast<size_t>(i)] == c)
            return i;
    return -1;
}

void fx_list_dialog::open()
{
    // Recentred on every open, not only at construction.
    centre_children();
    show();
    ui_raise(this);
}
