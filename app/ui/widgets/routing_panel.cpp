/*
 * Builds a strip's routing panel. The constructor fills three rows with a translated title, the
 * short channel names and an entry background colour. set_masks turns two masks into the shown
 * view through routing_view_of and repaints only when that view or the frame width changes.
 * paintEvent lays out each shown row like a wrapping flex row, title first and then each shown
 * entry, with entry_shown picking the row's flags from the view.
 */
#include "app/ui/widgets/routing_panel.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"

namespace {

// The library's default font size, smaller than the strip's text.
constexpr int ROUTING_FONT_PX = 14;

// One name per channel index 0 … count-1, taken from chan_short_name for that channel type; a
// count of 0 gives an empty vector.
std::vector<QString> short_names(int chan_type, int count)
{
    std::vector<QString> v;
    for (int i = 0; i < count; ++i)
        v.push_back(QString::fromStdString(chan_short_name(chan_type, i)));
    return v;
}

}  // namespace

routing_panel::routing_panel(QWidget* parent) : QWidget(parent)
{
    setFont(ui_font(ROUTING_FONT_PX));
    // Mouse events pass through the panel to the widgets under it, so it can sit over a strip
    // without taking its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rows are indexed by the ROUTING_ROW_* constants; IN and EFX entries share the cyan
    // background and OUT entries use red.
    rows[ROUTING_ROW_IN] = {QString::fromUtf8(lang_lookup("IN")), short_names(CHAN_INPUT, ROUTING_IN_COUNT), PALETTE_CYAN};
    rows[ROUTING_ROW_OUT] = {QString::fromUtf8(lang_lookup("OUT")), short_names(CHAN_OUTPUT, ROUTING_OUT_COUNT), PALETTE_RED};
    rows[ROUTING_ROW_EFX] = {QString::fromUtf8(lang_lookup("EFX")), short_names(CHAN_FX, ROUTING_EFX_COUNT), PALETTE_CYAN};
    resize(sizeHint());
}

void routing_panel::set_masks(uint32_t mask_lo, uint32_t mask_hi)
{
    const routing_view v = routing_view_of(mask_lo, mask_hi);
    // The frame width is 1 whenever either mask has any bit set; for example lo = 0 and hi = 0x4
    // give 1, and both 0 give 0.
    const int bw = (mask_lo | mask_hi) != 0 ? 1 : 0;
    // Skips the repaint when neither the shown entries nor the frame changed.
    if (v == shown && bw == border_w)
        return;
    shown = v;
    border_w = bw;
    update();
}

bool routing_panel::entry_shown(int row, size_t i) const
{
    // Any row other than IN or OUT reads the efx flags; i comes from paintEvent's loop over that
    // row's texts.
    switch (row) {
    case ROUTING_ROW_IN: return shown.in[i];
    case ROUTING_ROW_OUT: return shown.out[i];
    default: return shown.efx[i];
    }
}

void routing_panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (border_w > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(qcolor565(border_color), border_w));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the outline, so insetting by half its width keeps the whole stroke
        // inside the widget; a 1-pixel frame shrinks the rectangle by 0.5 on each side.
        const qreal half = border_w / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    const QFontMetrics fm(font());
    // Each line holds the font height plus entry_pad above and below; a font height of 17 with
    // entry_pad 2 gives 21.
    const int line_h = fm.height() + 2 * entry_pad;
    const int x0 = border_w + pad, x_end = width() - border_w - pad;
    int y = border_w + pad;
    // Each shown row wraps like a flex row: the title, then the entries.
    for (int r = 0; r < ROUTING_ROWS; ++r) {
        if (!shown.row_shown(r))
            continue;
        const row& rw = rows[static_cast<size_t>(r)];
        int x = x0;
        // Wraps to a new line when the box would pass x_end, except for the first box on a line,
        // which is placed even if too wide so no line stays empty; then x moves past the box and
        // the gap.
        auto place = [&](int w) {
            if (x > x0 && x + w > x_end) {
                x = x0;
                y += line_h + gap;
            }
            const QRect box(x, y, w, line_h);
            x += w + gap;
            return box;
        };
        const QRect title = place(fm.horizontalAdvance(rw.title) + 2 * entry_pad);
        p.setPen(qcolor565(title_color));
        p.drawText(title, Qt::AlignCenter, rw.title);
        for (size_t i = 0; i < rw.texts.size(); ++i) {
            if (!entry_shown(r, i))
                continue;
            const QRect box = place(fm.horizontalAdvance(rw.texts[i]) + 2 * entry_pad);
            p.fillRect(box, qcolor565(rw.entry_bg));
            p.setPen(qcolor565(text_color));
            p.drawText(box, Qt::AlignCenter, rw.texts[i]);
        }
        // Every shown row ends with its own line break, so the next row starts at x0 on a fresh
        // line; hidden rows take no space.
        y += line_h + gap;
    }
}
