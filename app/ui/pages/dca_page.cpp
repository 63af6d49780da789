/*
 * Builds the DCA page: a title, a dark panel of checkable member keys grouped as inputs, outputs
 * and effect returns, a key that clears every member, and a floating back button. Membership lives
 * in the param_store, not in the keys. A click toggles it there and the key takes the returned
 * state. A select or any DCA parameter change queues one zero-delay refresh that rereads every
 * key. After each change apply_type_lock works out again which keys are locked. Callbacks find the
 * record through g_dca, so they do nothing once the page is gone.
 */
#include "app/ui/pages/dca_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/dca_members.h"
#include "app/catalogue/param_layout.h"
#include "app/core/app_core.h"
#include "app/ui/font_cache.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/image_btn.h"
#include "app/util/translate.h"

namespace {

constexpr int PAGE_PAD = 32;
constexpr color565 PAGE_BG = 0x3186;
constexpr color565 BACK_PRESSED = 0x051F;
constexpr int BACK_PAD_Y = 12;
constexpr int BACK_PAD_RIGHT = 48;
constexpr color565 PANEL_BG = 0x4208;
constexpr int PANEL_PAD = 8;
constexpr int PANEL_RADIUS = 6;
constexpr int GAP = 4;
constexpr int KEYS_PER_ROW = 6;
constexpr int ROW_H = 56;
constexpr color565 KEY_BG = 0x630C;
// A locked key is filled with the page's own background instead of a key colour.
constexpr color565 KEY_LOCKED_BG = PAGE_BG;
constexpr int KEY_RADIUS = 4;
constexpr int CLEAR_W = 200;
constexpr int CLEAR_H = 60;
constexpr int CLEAR_SPACE = 32;
constexpr int TYPE_SPACE = 4;

QPointer<page_object> g_dca;

param_store* store()
{
    app_core* core = ui_core();
    return core ? &core->store : nullptr;
}

void refresh_panel_lights()
{
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
}

// The panel behind the keys: a rounded dark box.
class key_panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor565(PANEL_BG));
        p.drawRoundedRect(rect(), PANEL_RADIUS, PANEL_RADIUS);
    }
};

// Checked keys open their types; the other types lock until nothing is checked.
void apply_type_lock(dca_record& r)
{
    dca_type_lock lock;
    // Only checked keys add a type, so with nothing checked the lock receives no types at all.
    for (const dca_key* k : r.keys)
        if (k->isChecked())
            lock.add(k->chan.chan_type);
    for (dca_key* k : r.keys)
        k->set_locked(!lock.open(k->chan.chan_type));
}

void refresh_members(dca_record& r)
{
    // The timer has already fired, so the flag is cleared first; the next change can then queue a
    // new pass.
    r.refresh_queued = false;
    r.refresh_timer = TIMER_NONE;
    ++r.refreshes;
    // Without a store the keys keep their states, but the lock is still worked out again.
    if (const param_store* s = store())
        for (dca_key* k : r.keys)
            k->setChecked(dca_key_checked(*s, r.dca, k->chan));
    apply_type_lock(r);
}

void queue_refresh(dca_record& r)
{
    app_core* core = ui_core();
    // At most one refresh is pending, so a burst of parameter changes in one event pass leads to a
    // single reread.
    if (r.refresh_queued || !core)
        return;
    r.refresh_queued = true;
    // The callback looks the record up again instead of keeping r, so it does nothing if the page
    // has gone.
    r.refresh_timer = timer_start(core->timers, 0, [] {
        if (dca_record* rec = dca_page_record())
            refresh_members(*rec);
    });
}

void key_clicked(dca_record& r, dca_key* k)
{
    param_store* s = store();
    if (!s) {
        // With no store, the toggle the click made is undone.
        k->setChecked(false);
        return;
    }
    // The click has already toggled the key; the value returned by dca_key_toggle overrides that.
    k->setChecked(dca_key_toggle(*s, r.dca, k->chan));
    apply_type_lock(r);
}

void clear_all(dca_record& r)
{
    if (param_store* s = store())
        for (dca_key* k : r.keys) {
            // Every key is written false, whether or not it is checked.
            dca_key_set(*s, r.dca, k->chan, false);
            k->setChecked(false);
        }
    apply_type_lock(r);
    refresh_panel_lights();
}

void go_back(dca_record& r)
{
    // Only the brief page is a place to return to; anything else is the layer page.
    page_go_back(r.ret.source == RETURN_BRIEF ? r.ret : return_target{});
}

// Six keys to a row; the last row of a type is filled up with blanks so
// every key has the same width.
void add_type_rows(dca_record& r, QWidget* panel, QVBoxLayout* column, int chan_type)
{
    // Keys keep the order of dca_member_keys, and a type with no keys adds neither spacing nor
    // rows.
    std::vector<chan_ref> chans;
    for (const chan_ref& c : dca_member_keys())
        if (c.chan_type == chan_type)
            chans.push_back(c);
    if (chans.empty())
        return;
    column->addSpacing(TYPE_SPACE);
    QHBoxLayout* row = nullptr;
    int in_row = 0;
    for (const chan_ref& c : chans) {
        if (!row || in_row == KEYS_PER_ROW) {
            auto* row_w = new QWidget(panel);
            row_w->setFixedHeight(ROW_H);
            row = new QHBoxLayout(row_w);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(GAP);
            column->addWidget(row_w);
            in_row = 0;
        }
        auto* k = new dca_key(c, panel);
        row->addWidget(k, 1);
        r.keys.push_back(k);
        ++in_row;
    }
    // Fillers get the same stretch and ignored width as keys. A type of 10 fills one row of 6,
    // then a row of 4 plus 2 fillers; a type of 12 fills two rows and adds none.
    for (; in_row < KEYS_PER_ROW; ++in_row) {
        auto* filler = new QWidget(panel);
        filler->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(filler, 1);
    }
}

void dca_create(page_object* page, page_id)
{
    dca_record& r = page_record_attach<dca_record>(page, g_dca);

    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, qcolor565(PAGE_BG));
    page->setPalette(pal);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(PAGE_PAD, PAGE_PAD, PAGE_PAD, PAGE_PAD);
    column->setSpacing(0);

    // This plain title shows until a select names the chosen DCA.
    r.title = new QLabel(QStringLiteral("DCA"), page);
    r.title->setAlignment(Qt::AlignCenter);
    r.title->setFont(*font_get(22));
    QPalette tp = r.title->palette();
    tp.setColor(QPalette::WindowText, Qt::white);
    r.title->setPalette(tp);
    column->addWidget(r.title);
    column->addStretch(1);

    auto* panel = new key_panel(page);
    auto* keys = new QVBoxLayout(panel);
    keys->setContentsMargins(PANEL_PAD, PANEL_PAD, PANEL_PAD, PANEL_PAD);
    keys->setSpacing(GAP);
    for (int type : {CHAN_INPUT, CHAN_OUTPUT, CHAN_FX})
        add_type_rows(r, panel, keys, type);
    column->addWidget(panel);

    column->addSpacing(CLEAR_SPACE);
    r.clear = text_btn_create(page);
    r.clear->setFixedSize(CLEAR_W, CLEAR_H);
    r.clear->setFont(*font_get(18));
    r.clear->set_text(lang_lookup("全部取消"));
    column->addWidget(r.clear, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Floating at the top left, with a larger area to hit than the image
    // (which the button draws centred: the image stays at the page's edge).
    r.back = new image_btn("res/common/img_back.png", BACK_PRESSED, page);
    const QSize img = r.back->sizeHint();
    // With PAGE_PAD 32, the button starts at x 8, y 20 and is 48 by 24 pixels larger than the
    // image, so the centred image sits at 32, 32.
    r.back->setGeometry(PAGE_PAD - BACK_PAD_RIGHT / 2, PAGE_PAD - BACK_PAD_Y, img.width() + BACK_PAD_RIGHT,
                        img.height() + 2 * BACK_PAD_Y);
    r.back->raise();
    r.back->show();   // the page is already shown: a child added now is not

    // Each lambda fetches the record when clicked instead of capturing it. With the page as
    // context, the connections end with the page.
    for (dca_key* k : r.keys)
        QObject::connect(k, &QAbstractButton::clicked, page, [k] {
            if (dca_record* rec = dca_page_record())
                key_clicked(*rec, k);
        });
    QObject::connect(r.clear, &QAbstractButton::clicked, page, [] {
        if (dca_record* rec = dca_page_record())
            clear_all(*rec);
    });
    QObject::connect(r.back, &QAbstractButton::clicked, page, [] {
        if (dca_record* rec = dca_page_record())
            go_back(*rec);
    });
    // Every key starts unchecked, so this sets the locks for the empty state.
    apply_type_lock(r);
}

void dca_enter(page_object* page)
{
    auto* r = page->data_as<dca_record>();
    if (!r)
        return;
    r->ret = page_return_target();
    r->clear->set_text(lang_lookup("全部取消"));
    for (dca_key* k : r->keys)
        k->setText(QString::fromUtf8(chan_default_name(k->chan.chan_type, k->chan.channel).c_str()));
}

void dca_select(page_object* page, int type, int d)
{
    auto* r = page->data_as<dca_record>();
    // Only a DCA's own select (type 4, DCA 0-7) chooses what the page shows.
    if (!r || type != CHAN_DCA || !chan_valid(CHAN_DCA, d))
        return;
    r->ret = page_return_target();
    r->dca = d;
    r->title->setText(QString::fromUtf8(chan_default_name(CHAN_DCA, d).c_str()));
    // The new DCA's members are read on the queued pass, not here.
    queue_refresh(*r);
    refresh_panel_lights();
}

void dca_param_changed(page_object* page, uint16_t id, uint16_t, bool)
{
    auto* r = page->data_as<dca_record>();
    // Any DCA parameter queues a refresh, whichever DCA it belongs to; the pass rereads only the
    // DCA shown.
    if (r && param_type_of(id) == CHAN_DCA)
        queue_refresh(*r);
}

const bool registered = page_register(dca_page_desc());

}  // namespace

dca_key::dca_key(chan_ref c, QWidget* parent) : QAbstractButton(parent), chan(c)
{
    setCheckable(true);
    // The ignored width lets the row's equal stretch set each key's width, and the height expands
    // to fill the 56-pixel row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    setFont(*font_get(16));
    setText(QString::fromUtf8(chan_default_name(c.chan_type, c.channel).c_str()));
}

void dca_key::set_locked(bool locked)
{
    // An unchanged state returns here without a repaint.
    if (locked == !isEnabled())
        return;
    setEnabled(!locked);
    update();
}

void dca_key::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Locked takes precedence over checked or pressed, which share the light blue.
    const color565 bg = !isEnabled() ? KEY_LOCKED_BG : isChecked() || isDown() ? PALETTE_LIGHT_BLUE : KEY_BG;
    p.setBrush(qcolor565(bg));
    p.drawRoundedRect(rect(), KEY_RADIUS, KEY_RADIUS);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

dca_record::~dca_record()
{
    if (app_core* core = ui_core())
        timer_stop(core->timers, refresh_timer);
}

dca_key* dca_record::key_of(int chan_type, int channel) const
{
    // Searches every key in turn and returns null when none matches.
    for (dca_key* k : keys)
        if (k->chan.chan_type == chan_type && k->chan.channel == channel)
            return k;
    return nullptr;
}

page_desc dca_page_desc()
{
    page_desc d;
    d.id = PAGE_DCA;
    d.name = "dca";
    d.create = dca_create;
    d.enter = dca_enter;
    d.select = dca_select;
    d.param_changed = dca_param_changed;
    return d;
}

dca_record* dca_page_record() { return g_dca ? g_dca->data_as<dca_record>() : nullptr; }
