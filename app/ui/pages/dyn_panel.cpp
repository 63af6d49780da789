/*
 * Builds the parts the dynamics sub-pages share. dyn_panel_build puts a backdrop over the whole
 * page that dims it and draws a glow around a centred black frame, then gives that frame a row for
 * columns and a close button kept on top. comp_column_build fills one column with a title row, a
 * chart and four value boxes, each bound to an id made from the column's channel type, channel and
 * first code. comp_column_show sends a changed id to the matching box or chart, comp_column_target
 * turns a box into an edit target, and comp_column_write_chart stores a chart drag. The meter
 * helpers read and request the channel's meter word only while the link is alive and the store's
 * first read has finished.
 */
#include "app/ui/pages/dyn_panel.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/ui/desktop_keys.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/dyn_chart.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/toggle_switch.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/translate.h"

namespace {

// Alpha out of 255: 153 / 255 gives a 60 % black ground.
constexpr uint8_t OVERLAY_OPA = 153;
constexpr int PANEL_PAD = 12;
constexpr int PANEL_RADIUS = 12;
// Width of the glow in pixels. The backdrop draws PANEL_SHADOW / 2 = 10 rings with a 2 px pen,
// each one pixel further out than the last.
constexpr int PANEL_SHADOW = 20;
constexpr color565 PANEL_SHADOW_COLOUR = 0x07E0;
constexpr int PANEL_GAP = 4;
constexpr color565 SEPARATOR = 0x52CB;
constexpr int BOX_H = 68;
constexpr int TITLE_PX = 20;
constexpr color565 COMP_COLOUR = 0xFFE0;
// Minimum width and height of the chart. Its Expanding policy lets it grow beyond this.
constexpr int CHART_MIN = 200;

// The dimmed ground under the panel and the panel's green glow, painted
// here rather than by a graphics effect: an effect would render the whole
// panel off screen again for every moving level marker.
class panel_backdrop : public QWidget {
public:
    // The backdrop is a child of the page and covers it completely. It places itself and the panel
    // at once, then follows the page's resizes through the filter.
    panel_backdrop(QWidget* page, QWidget* panel, int percent)
        : QWidget(page), page_(page), panel_(panel), percent_(percent)
    {
        // Without the filter, the backdrop and the panel would keep the size the page had at
        // construction.
        page->installEventFilter(this);
        place();
    }

protected:
    // Returns false so the page still handles its own resize after the backdrop and panel are
    // placed.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            place();
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The whole page is dimmed here. The panel frame is a sibling stacked above this widget,
        // so it covers the dimming with its own black.
        p.fillRect(rect(), QColor(0, 0, 0, OVERLAY_OPA));
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        const QColor glow = qcolor565(PANEL_SHADOW_COLOUR);
        // Rings fading outwards over the shadow's width.
        for (int i = PANEL_SHADOW / 2; i >= 1; --i) {
            QColor c = glow;
            // Alpha rises towards the panel: the outermost ring (i = 10) gets 160·1/10/4 = 4, and
            // the innermost (i = 1) gets 160·10/10/4 = 40, with integer division throughout.
            c.setAlpha(160 * (PANEL_SHADOW / 2 - i + 1) / (PANEL_SHADOW / 2) / 4);
            p.setPen(QPen(c, 2));
            // The ring follows the panel's current geometry on every paint. Its corner radius
            // grows with i, so the rings stay concentric with the panel's rounded corners.
            const QRectF r = QRectF(panel_->geometry()).adjusted(-i, -i, i, i);
            p.drawRoundedRect(r, PANEL_RADIUS + i, PANEL_RADIUS + i);
        }
    }

private:
    void place()
    {
        setGeometry(page_->rect());
        // Example: a 1000×600 page at 80 % gives an 800×480 panel placed at (100, 60).
        const int w = page_->width() * percent_ / 100, h = page_->height() * percent_ / 100;
        panel_->setGeometry((page_->width() - w) / 2, (page_->height() - h) / 2, w, h);
    }
    QWidget* page_;
    QWidget* panel_;
    int percent_;
};

}  // namespace

dyn_panel dyn_panel_build(page_object* page, int percent)
{
    dyn_panel p;
    auto* frame = new QFrame(page);
    frame->setObjectName("dyn_panel");
    // The ID selector limits the black background and rounding to the frame itself, so its child
    // widgets keep their own styles.
    frame->setStyleSheet(QStringLiteral("#dyn_panel { background: black; border-radius: %1px; }").arg(PANEL_RADIUS));
    p.panel = frame;
    p.row = new QHBoxLayout(frame);
    p.row->setContentsMargins(PANEL_PAD, PANEL_PAD, PANEL_PAD, PANEL_PAD);
    p.row->setSpacing(PANEL_GAP);
    auto* ground = new panel_backdrop(page, frame, percent);
    // The backdrop is created after the frame and would otherwise stack over it. Lowering it moves
    // it beneath every other child of the page.
    ground->lower();

    // Floating at the top left, above the columns.
    p.close = new close_btn(frame);
    // The close button is not in the row layout. It is placed by hand at the padding corner and
    // raised so the columns do not cover it.
    p.close->move(PANEL_PAD, PANEL_PAD);
    p.close->raise();
    escape_button_set(page, p.close);
    return p;
}

void dyn_panel_separator(dyn_panel& p)
{
    auto* line = new QFrame(p.panel);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(css565(SEPARATOR)));
    p.row->addWidget(line);
}

step_pad* dyn_panel_step_column(dyn_panel& p, timer_list& timers)
{
    auto* pad = new step_pad(p.panel, timers);
    p.row->addWidget(pad);
    // A column added after the close button would stack above it, so the button is raised again
    // each time.
    p.close->raise();
    return pad;
}

void dyn_panel_close(page_object* page)
{
    // The panel's page must sit directly in a page_holder; with any other parent this does
    // nothing.
    if (auto* h = qobject_cast<page_holder*>(page->parentWidget()))
        h->hide();
}

QHBoxLayout* dyn_title_row(QWidget* parent, QLabel** title, toggle_switch** on, color565 colour)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    *title = new QLabel(parent);
    QFont f = (*title)->font();
    f.setPixelSize(TITLE_PX);
    (*title)->setFont(f);
    (*title)->setStyleSheet(QStringLiteral("color: white;"));
    *on = new toggle_switch(parent);
    (*on)->on_colour = colour;
    // The stretches on both sides keep the title and switch centred in the column.
    row->addStretch(1);
    row->addWidget(*title);
    row->addWidget(*on);
    row->addStretch(1);
    return row;
}

value_box* dyn_box(QWidget* parent, const char* value)
{
    value_box* b = value_box_create(parent);
    b->setFixedHeight(BOX_H);
    value_box_set_value(b, value);
    return b;
}

void dyn_show_box(value_box* b, param_values v, param_id id)
{
    value_box_set_value(b, param_text(v, id).c_str());
    value_box_set_bar(b, param_slider_percent(v, id));
}

edit_target dyn_box_target(value_box* b, param_id id)
{
    edit_target t;
    t.id = id;
    t.typed = true;
    t.anchor = b;
    const box_rect r = b->value_rect();
    // value_rect is in the box's own coordinates. It is mapped into ui_screen coordinates so the
    // edit icon lands over the value text.
    t.area = QRect(b->mapTo(ui_screen(), QPoint(r.x1, r.y1)), QSize(r.w(), r.h()));
    return t;
}

// rel is an offset from first_code. Example: input first code 25 with COMP_THRESHOLD (4) gives
// code 29.
param_id comp_column::id(int rel) const { return param_id_of(chan_type, channel, first_code + rel); }

std::vector<QAbstractButton*> comp_column::boxes() const { return {threshold, ratio, attack, release}; }

comp_column comp_column_build(dyn_panel& p, timer_list& timers, int chan_type, int first_code)
{
    comp_column c;
    c.chan_type = chan_type;
    c.first_code = first_code;
    auto* col = new QVBoxLayout;
    col->setSpacing(6);
    col->addLayout(dyn_title_row(p.panel, &c.title, &c.on, COMP_COLOUR));
    c.chart = comp_chart_create(p.panel, timers, comp_input_grid().data(), static_cast<int>(comp_input_grid().size()),
                                comp_output_grid().data(), static_cast<int>(comp_output_grid().size()));
    dyn_chart_set_color(c.chart, COMP_COLOUR);
    c.chart->setMinimumSize(CHART_MIN, CHART_MIN);
    c.chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    col->addWidget(c.chart, 1);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(6);
    // Placeholder texts shown until the mixer's values arrive through comp_column_show.
    c.threshold = dyn_box(p.panel, "0dB");
    c.ratio = dyn_box(p.panel, "1:1.0");
    c.attack = dyn_box(p.panel, "10ms");
    c.release = dyn_box(p.panel, "100ms");
    for (value_box* b : {c.threshold, c.ratio, c.attack, c.release})
        boxes->addWidget(b, 1);
    col->addLayout(boxes);
    p.row->addLayout(col, 1);
    return c;
}

void comp_column_texts(comp_column& c)
{
    c.title->setText(QString::fromUtf8(lang_lookup("限幅")));
    value_box_set_title(c.threshold, lang_lookup("阈值"));
    value_box_set_title(c.ratio, lang_lookup("比例"));
    value_box_set_title(c.attack, lang_lookup("启动时间"));
    value_box_set_title(c.release, lang_lookup("释放时间"));
}

bool comp_column_show(comp_column& c, param_values v, param_id id, uint16_t value)
{
    // Rejecting ids of another channel type or channel lets several columns be offered the same
    // change safely.
    if (param_type_of(id) != c.chan_type || param_chan_of(id) != c.channel)
        return false;
    // Subtracting first_code turns the code into a comp_rel. Example: output code 66 with first
    // code 64 gives 2, which is attack. Codes outside the five fall to default.
    switch (param_code_of(id) - c.first_code) {
    case COMP_ON:
        // The switch and the chart's active state both follow whether the value is nonzero.
        c.on->setChecked(value != 0);
        dyn_chart_set_active(c.chart, value != 0);
        return true;
    case COMP_RATIO:
        dyn_show_box(c.ratio, v, id);
        // The box shows the value as text and bar, while the chart takes the numeric value to
        // redraw its curve.
        comp_chart_set_ratio(c.chart, param_value(v, id));
        return true;
    case COMP_ATTACK: dyn_show_box(c.attack, v, id); return true;
    case COMP_RELEASE: dyn_show_box(c.release, v, id); return true;
    case COMP_THRESHOLD:
        dyn_show_box(c.threshold, v, id);
        comp_chart_set_threshold(c.chart, param_value(v, id));
        return true;
    default: return false;
    }
}

edit_target comp_column_target(const comp_column& c, QAbstractButton* box)
{
    // The two arrays run in parallel: boxes[i] is edited through the code at rel[i].
    const value_box* boxes[] = {c.threshold, c.ratio, c.attack, c.release};
    const int rel[] = {COMP_THRESHOLD, COMP_RATIO, COMP_ATTACK, COMP_RELEASE};
    for (int i = 0; i < 4; ++i)
        if (box == boxes[i])
            return dyn_box_target(const_cast<value_box*>(boxes[i]), c.id(rel[i]));
    // A box that is not part of this column gives an empty target.
    return {};
}

void comp_column_write_chart(const comp_column& c, param_store& st)
{
    param_set(st, c.id(COMP_THRESHOLD), value_encode(KIND_COMP_THRESHOLD, comp_chart_get_threshold(c.chart)));
    param_set(st, c.id(COMP_RATIO), value_encode(KIND_RATIO, comp_chart_get_ratio(c.chart)));
}

bool dyn_meter_level(const app_core& core, int chan_type, int channel, double* db)
{
    // Returning false here keeps the marker from showing a stale or unread level.
    if (!core.shell.link_alive || !core.store.read_finished)
        return false;
    int byte = 0;
    // A negative id means the channel has no meter. byte picks which half of the meter word
    // belongs to this channel.
    const int id = meter_id_of(chan_type, channel, &byte);
    if (id < 0)
        return false;
    const uint16_t w = param_get(core.store, static_cast<param_id>(id));
    *db = static_cast<int8_t>(byte ? w >> 8 : w & 0xFF);
    return true;
}

void dyn_meter_request(app_core& core, int chan_type, int channel)
{
    if (!core.shell.link_alive || !core.store.read_finished)
        return;
    const int id = meter_id_of(chan_type, channel, nullptr);
    if (id >= 0)
        param_request(core.store, static_cast<param_id>(id));
}
