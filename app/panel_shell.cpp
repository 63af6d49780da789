/*
 * Fills the hardware panel's hook table from the page layer, so the panel can learn the page,
 * layer and channel on screen, open pages, pass keys and encoder steps to the root page, and ask
 * the scenes page for confirmations. It also gives the player and home pages callbacks that
 * refresh the panel's lights. The hooks capture app or its panel by reference, so app must outlive
 * them.
 */
#include "app/panel_shell.h"

#include <QAbstractButton>
#include <QPointer>

#include "app/core/app_core.h"
#include "app/media/player_rules.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/dca_page.h"
#include "app/ui/pages/efx_page.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/output_page.h"
#include "app/ui/pages/player_record.h"
#include "app/ui/pages/scene_page.h"

// The panel names the pages by the page manager's numbers.
static_assert(int{PANEL_PAGE_BRIEF} == PAGE_BRIEF && int{PANEL_PAGE_INPUT} == PAGE_INPUT &&
              int{PANEL_PAGE_EFX} == PAGE_EFX && int{PANEL_PAGE_OUTPUT} == PAGE_OUTPUT &&
              int{PANEL_PAGE_DCA} == PAGE_DCA && int{PANEL_PAGE_PLAYER} == PAGE_PLAYER &&
              int{PANEL_PAGE_SETTING} == PAGE_SETTING);

namespace {

int shown_page()
{
    // The first page in this list that is shown wins; PANEL_PAGE_NONE when none of them is up.
    for (page_id id : {PAGE_BRIEF, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER, PAGE_SETTING})
        if (page_shown_is(id))
            return id;
    return PANEL_PAGE_NONE;
}

// The channel of the channel page on screen, from that page's record.
bool shown_channel(int& chan_type, int& channel)
{
    // Each branch needs both its page shown and its record present; the DCA page reports its dca
    // field as the channel. With no channel page shown, the outputs are left untouched and false
    // is returned.
    if (page_shown_is(PAGE_INPUT) && input_page_record()) {
        chan_type = CHAN_INPUT;
        channel = input_page_record()->channel;
        return true;
    }
    if (page_shown_is(PAGE_EFX) && efx_page_record()) {
        chan_type = CHAN_FX;
        channel = efx_page_record()->channel;
        return true;
    }
    if (page_shown_is(PAGE_OUTPUT) && output_page_record()) {
        chan_type = CHAN_OUTPUT;
        channel = output_page_record()->channel;
        return true;
    }
    if (page_shown_is(PAGE_DCA) && dca_page_record()) {
        chan_type = CHAN_DCA;
        channel = dca_page_record()->dca;
        return true;
    }
    return false;
}

}  // namespace

void panel_shell_connect(app_core& app)
{
    panel_surface& p = app.panel;
    panel_hooks& h = p.hooks;
    h.current_layer = page_current_layer;
    h.shown_page = shown_page;
    h.shown_channel = shown_channel;
    h.open_strip = page_open_strip;
    // The brief page always opens at 0.
    h.open_brief = [] { page_open_brief(0); };
    // The player opens on the recorder while the mixer records.
    h.open_player = [&app] {
        page_open_player(media_play_state(app.media) == MEDIA_STATE_RECORDING ? PLAYER_KIND_RECORD
                                                                             : PLAYER_KIND_UDISK);
    };
    h.open_settings = page_open_settings;
    h.layer_key = layer_page_layer_key;
    h.select_layer = page_select_layer;
    // Keys and encoder steps reach the root page as messages.
    h.pass_key = [](uint16_t code) { page_send(page_root(), page_msg::key(code), true); };
    h.pass_encoder = [](int index, int step) { page_send(page_root(), page_msg::encoder(index, step), true); };
    // The panel's callback takes no argument and the scenes page's takes a void pointer, so the
    // wrapper moves the callback in and drops the pointer.
    h.scene_confirm = [](int kind, int scene, std::function<void()> confirmed) {
        scene_confirm(kind, scene, [confirmed = std::move(confirmed)](void*) { confirmed(); });
    };
    // A confirmation counts as open while the scenes page has a box.
    h.confirm_open = [] { return scene_confirm_box() != nullptr; };

    // The player blinks the media key while the mixer records.
    player_state().panel_light = [&p](int light, bool on) { panel_light_set(p, light, on); };
    h.light_held = [&app](int light) {
        // Only PLAYER_MEDIA_LIGHT can be held, and only while the player's blink timer runs.
        return light == PLAYER_MEDIA_LIGHT && timer_running(app.timers, player_state().blink_timer);
    };

    home_page_hooks().refresh_panel_lights = [&p] { panel_lights_refresh(p); };
    // A layer change refreshes both the lights and the panel's table.
    page_set_layer_hook([&p] {
        panel_lights_refresh(p);
        panel_table_refresh(p);
    });
    // The navigation buttons change the page lights too (after the page has
    // switched: these connections come last).
    if (home_record* home = home_page_record()) {
        // The layer buttons are copied, then the home, media and system buttons are added, so one
        // loop connects them all.
        std::vector<QAbstractButton*> buttons(home->layer_btns.begin(), home->layer_btns.end());
        buttons.insert(buttons.end(), {home->home_btn, home->media_btn, home->system_btn});
        for (QAbstractButton* b : buttons)
            QObject::connect(b, &QAbstractButton::clicked, home->page, [&p] { panel_lights_update(p); });
    }
}
