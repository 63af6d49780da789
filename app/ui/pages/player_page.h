// The media player page (page 9): the source drop-down (USB disk, recorder,
// Bluetooth, optical input), the panel of each source with its keys, the
// file browser of the USB disk (player_browser.h), and the notice shown
// while another client holds the mixer's player. Every key becomes a media
// command; every change on screen comes from a media event. The handlers of
// the thirteen media events are registered at start-up and do nothing for
// the page until it exists.
#pragma once
#include "app/media/media_ctx.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/player_record.h"

page_desc player_page_desc();
player_record* player_page_record();
// The thirteen media event handlers of the page, for media_set_events.
media_events player_media_events();
