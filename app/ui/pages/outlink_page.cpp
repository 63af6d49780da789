/*
 * The aux volume link sub-page: six checkable buttons in a grid three wide, where button i stands
 * for bit i of ID_AUX_VOLUME_LINK. A click sends the whole word rebuilt by outlink_word, not a
 * single bit. Incoming changes of that parameter set each button's checked state from its bit.
 * Selecting labels the buttons with the output channels' display names, asks the mixer for the
 * word and replays the stored one.
 */
#include "app/ui/pages/outlink_page.h"

#include <QGridLayout>
#include <QPointer>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/core/app_core.h"
#include "app/ui/pages/dyn_panel.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/close_btn.h"

namespace {

constexpr int BUTTON_W = 256, BUTTON_H = 80;
constexpr int GAP = 12;
constexpr color565 BUTTON_BG = 0x4208;
constexpr color565 CHECKED_BG = rgb888_to_565(0x2196F3);   // the palette's blue
constexpr color565 CHECKED_BORDER = rgb888_to_565(0x1976D2);

QPointer<page_object> g_page;

void outlink_create(page_object* page, page_id)
{
    outlink_record& r = page_record_attach<outlink_record>(page, g_page);
    if (!r.core)
        return;
    dyn_panel p = dyn_panel_build(page);
    r.close = p.close;
    auto* grid = new QGridLayout;
    grid->setSpacing(GAP);
    for (int i = 0; i < OUTLINK_BUTTONS; ++i) {
        text_btn* b = text_btn_create(p.panel);
        b->setCheckable(true);
        b->setFixedSize(BUTTON_W, BUTTON_H);
        b->set_active_colours(CHECKED_BG, CHECKED_BORDER);
        // Buttons start without text; outlink_select gives them channel names.
        text_btn_set_text(b, "");
        // Rows of three: button 4, for example, lands at row 1, column 1.
        grid->addWidget(b, i / 3, i % 3);
        r.buttons[static_cast<size_t>(i)] = b;
        // The button already shows its new state: the word follows the buttons.
        QObject::connect(b, &QAbstractButton::clicked, page,
                         [&r] { param_set(r.core->store, ID_AUX_VOLUME_LINK, outlink_word(r)); });
    }
    // The stretches on both sides centre the grid in the panel row.
    p.row->addStretch(1);
    p.row->addLayout(grid);
    p.row->addStretch(1);
    // The close button is raised so the grid, added after it, does not cover it.
    p.close->raise();
    QObject::connect(p.close, &QAbstractButton::clicked, page, [&r] { dyn_panel_close(r.page); });
}

void outlink_enter(page_object* page)
{
    auto* r = page->data_as<outlink_record>();
    if (r && r->core)
        r->close->raise();
}

void outlink_select(page_object* page, int, int)
{
    auto* r = page->data_as<outlink_record>();
    if (!r || !r->core)
        return;
    for (int i = 0; i < OUTLINK_BUTTONS; ++i)
        text_btn_set_text(r->buttons[static_cast<size_t>(i)], chan_display_name(CHAN_OUTPUT, i).c_str());
    // The request fetches the word from the mixer, and the notify replays the stored value so the
    // buttons are set at once.
    param_request(r->core->store, ID_AUX_VOLUME_LINK);
    param_notify(r->core->store, ID_AUX_VOLUME_LINK);
}

void outlink_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<outlink_record>();
    if (!r || !r->core || id != ID_AUX_VOLUME_LINK)
        return;
    // For example, the value 0x05 checks buttons 0 and 2 and clears the rest; bits above 5 are
    // ignored.
    for (int i = 0; i < OUTLINK_BUTTONS; ++i)
        r->buttons[static_cast<size_t>(i)]->setChecked((value >> i) & 1);
}

const bool registered = page_register(outlink_page_desc());

}  // namespace

uint16_t outlink_word(const outlink_record& r)
{
    uint16_t word = 0;
    // Buttons 1 and 3 checked give the word 0x0A.
    for (int i = 0; i < OUTLINK_BUTTONS; ++i)
        if (r.buttons[static_cast<size_t>(i)]->isChecked())
            word |= static_cast<uint16_t>(1u << i);
    return word;
}

page_desc outlink_page_desc()
{
    page_desc d;
    d.id = PAGE_OUTLINK;
    d.name = "outlink";
    d.create = outlink_create;
    // The page has nothing to undo on leaving, but the slot is filled anyway.
    d.leave = [](page_object*) {};
    d.enter = outlink_enter;
    d.select = outlink_select;
    d.param_changed = outlink_param_changed;
    return d;
}

outlink_record* outlink_page_record() { return g_page ? g_page->data_as<outlink_record>() : nullptr; }
