// The effects page (page 6): one effect return edited completely. The
// effect program and type (the two list dialogs), the type's two
// parameters, the return's filters and four-band EQ, its sends to the aux
// outputs and the main output, and its strip. The editing model is the
// input page's: one control selected, stepped with "+", "-", the drag
// handle or the encoder, typed through the edit icon where it makes sense.
#pragma once
#include <QLabel>
#include <array>

#include "app/ui/page_manager.h"
#include "app/ui/pages/chan_page_parts.h"
#include "app/ui/pages/return_target.h"
#include "app/util/core_timers.h"

struct app_core;
class fx_list_dialog;

// Send boxes in page order: aux 1–6, main left, main right.
enum efx_send : int { EFX_SEND_AUX1 = 0, EFX_SEND_MAIN_L = 6, EFX_SEND_MAIN_R = 7, EFX_SEND_COUNT = 8 };
constexpr int EFX_SEND_CODES[EFX_SEND_COUNT] = {108, 109, 110, 111, 112, 113, 116, 117};

struct efx_record : page_data {
    ~efx_record() override;

    page_object* page = nullptr;
    app_core* core = nullptr;
    int channel = 0;
    channel_strip* strip = nullptr;
    eq_section eq;
    image_btn* back = nullptr;
    text_btn* reset = nullptr;
    text_btn* bypass = nullptr;
    text_btn* overview = nullptr;    // "输入": the inputs feeding the effect
    QLabel* select_label = nullptr;  // "选择效果": the program list
    value_box* program = nullptr;    // program label, and the type's name
    value_box* param1 = nullptr;
    value_box* param2 = nullptr;
    image_btn* edit_image = nullptr; // the type list of a user program
    std::array<value_box*, EFX_SEND_COUNT> sends{};
    step_pad* pad = nullptr;
    page_holder* holder = nullptr;   // the send overview
    channel_edit* edit = nullptr;
    fx_list_dialog* programs = nullptr;
    fx_list_dialog* types = nullptr;
    return_target ret;
    // Set while the page writes a new type itself: the parameters it writes
    // next need no fresh read from the mixer.
    bool type_write = false;
    // The last effect type 1–32 the mixer reported; any other value is
    // ignored and the page goes on showing this one.
    int type = 0;
    timer_id meter_request_timer = TIMER_NONE;
    timer_id meter_display_timer = TIMER_NONE;
};

page_desc efx_page_desc();

// The record of the effects page, or null before it exists.
efx_record* efx_page_record();
