// Starts the surface and saves pictures of its window for the README:
//   kt40_screenshot <output folder> [mode]
// Without a mode: the home page, the custom widgets, the shared helpers, a
// toast and the identity message. The modes other than --devices wait for
// the first full read from the mixer named in nativecfg.ini, then shoot:
//   --layers    the two fader layers
//   --scaled    layer 1 opened by its button on a scaled desktop, in the
//               screen's own pixels
//   --brief     the brief page and DCA 2's page opened from it
//   --input     input 1 (a handle held) and the fixed pair 13/14
//   --dynamics  input 1's dynamics page, aux output 1 and its compressor
//   --efx       effect 1, its program and type lists and its send overview
//   --sends     aux 1's send overview, the aux volume link page, the
//               headphone popup and the rename and icon dialog
//   --scenes    the scenes page and a call's question
//   --settings  the system, language, copy and mute group pages, the
//               password and factory-reset dialogs
//   --network   the network page, its hotspot dialog and the lock dialog
//   --player    the USB disk with its browser, Bluetooth and the recorder
//   --devices   the device list while it searches and once it lists mixers
// A line "FAILED: ..." on the console says which picture could not be taken.
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/core/app_core.h"
#include "app/catalogue/param_layout.h"
#include "app/startup.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/brief_page.h"
#include "app/ui/pages/dca_page.h"
#include "app/ui/pages/device_list.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/copy_page.h"
#include "app/ui/pages/efx_page.h"
#include "app/ui/pages/fx_list_dialog.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/lang_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/mute_group_page.h"
#include "app/ui/pages/headphone_popup.h"
#include "app/ui/pages/hotspot_dialog.h"
#include "app/ui/pages/network_page.h"
#include "app/ui/pages/password_dialog.h"
#include "app/ui/pages/sys_page.h"
#include "app/ui/pages/outlink_page.h"
#include "app/ui/pages/output_page.h"
#include "app/ui/pages/rename_dialog.h"
#include "app/ui/pages/reset_dialog.h"
#include "app/ui/pages/scene_page.h"
#include "app/ui/pages/send_page.h"
#include "app/ui/pages/player_page.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/fader.h"
#include "app/ui/widgets/level_meter.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/value_box.h"
#include "app/ui/message_box.h"
#include "app/ui/shell_overlays.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"
#include "platform/desktop/main_window.h"
#include "platform/desktop/native_edit.h"

namespace {

QString out_dir;

void save(main_window& w, const char* name)
{
    const QString path = QDir(out_dir).filePath(name);
    std::printf("%s: %s\n", w.grab().save(path) ? "saved" : "FAILED", path.toUtf8().constData());
}

// Saves the picture only when the page or dialog it is meant to show is on
// screen, so that a changed page cannot leave a wrong picture behind.
void save_shown(main_window& w, const char* name, const QWidget* shown)
{
    if (shown && shown->isVisible())
        save(w, name);
    else
        std::printf("FAILED: %s: its page or dialog is not shown\n", name);
}

// A short tap with the left button, for widgets that react to the mouse
// events themselves rather than to a click signal.
void tap(QWidget* target)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// The home page online, with some faders of both layers up.
void shoot_home(main_window& w)
{
    home_set_link_state(true);
    const struct { int type, channel; uint16_t raw; } faders[] = {
        {CHAN_INPUT, 0, 1200}, {CHAN_INPUT, 1, 1150}, {CHAN_INPUT, 2, 1000}, {CHAN_INPUT, 4, 1207},
        {CHAN_INPUT, 7, 900},  {CHAN_INPUT, 12, 1200}, {CHAN_DCA, 0, 1200}, {CHAN_OUTPUT, 0, 1100},
        {CHAN_OUTPUT, 3, 1250}, {CHAN_FX, 1, 800},     {CHAN_OUTPUT, 8, 1200},
    };
    for (const auto& f : faders)
        page_send(page_root(), page_msg::param_changed(param_id_of(f.type, f.channel, CODE_FADER), f.raw, true),
                  true);
    save(w, "screenshot_home.png");
    home_set_link_state(false);
}

// The custom widgets on a panel over the page area.
void shoot_widgets(main_window& w)
{
    auto* panel = new QWidget(w.screen());
    panel->setGeometry(0, 66, 1280, 734);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    panel->setPalette(pal);
    fader* drawn = fader_create(panel);
    drawn->setGeometry(20, 20, 130, 420);
    fader_set_value(drawn, -20.0f);
    fader* knob = fader_create(panel);
    knob->setGeometry(170, 20, 130, 420);
    fader_set_knob_image(knob, "res/assets/slider/normal/img_slider_green.png");
    fader_set_value(knob, 0.0f);
    const int levels[] = {0, 40, 80, 105, 120};
    for (int i = 0; i < 5; ++i) {
        level_meter* m = meter_create(panel);
        m->setGeometry(320 + i * 20, 40, 8, 380);
        meter_set_value(m, levels[i]);
    }
    value_box* gain = value_box_create(panel);
    gain->setGeometry(460, 20, 120, 90);
    value_box_set_title(gain, "增益");
    value_box_set_value(gain, "24.0dB");
    value_box_set_bar(gain, 40);
    value_box* send = value_box_create(panel);
    send->setGeometry(600, 20, 120, 90);
    value_box_set_title(send, "AUX1");
    value_box_set_value(send, "-6.0dB");
    value_box_set_mark(send, true);
    send->setChecked(true);
    value_box* phase = value_box_create(panel);
    phase->setGeometry(740, 20, 120, 90);
    value_box_set_title(phase, "相位");
    value_box_set_value(phase, "");
    value_box_set_icon(phase, "res/common/img_phase_reverse.png");
    option_box* hpf = option_box_create(panel);
    hpf->setGeometry(460, 130, 120, 200);
    option_box_set_title(hpf, "高通");
    option_box_set_option(hpf, 0, "80Hz");
    option_box_set_bar(hpf, 0, 30);
    option_box_set_option(hpf, 1, "BUTTER\nWORTH");
    option_box_set_option(hpf, 2, "24dB");
    option_box_set_selected(hpf, 0);
    hpf->setChecked(true);
    for (int scheme = 0; scheme < 8; ++scheme) {
        text_btn* b = text_btn_create(panel);
        b->move(600 + (scheme % 4) * 90, 130 + (scheme / 4) * 50);
        text_btn_set_textf(b, "%d", scheme);
        text_btn_set_scheme(b, scheme);
        b->setCheckable(true);
        b->setChecked(scheme > 0);
    }
    for (int i = 0; i < 3; ++i) {
        tile_btn* t = tile_btn_create(panel);
        t->move(600 + i * 110, 250);
        tile_btn_set_title(t, ("场景 " + std::to_string(i + 1)).c_str());
        tile_btn_set_value(t, i == 1 ? "Live" : "");
        t->setCheckable(true);
        t->setChecked(i == 1);
    }
    panel->show();
    panel->raise();
    save(w, "screenshot_widgets.png");
    delete panel;
}

void shoot(main_window& w)
{
    device_list_close();   // a UDP link without a mixer opened it
    shoot_home(w);
    shoot_widgets(w);
    message_box* box = msgbox(nullptr, "调用场景1. 是否继续?", {"确认", "取消"},
                              [](message_box* b, int) { msgbox_delete(b); });
    edit_text(nullptr, QRect(440, 120, 400, 48), w.screen(), 0, 0, nullptr, "模式1");
    edit_icon_show(nullptr, QRect(440, 180, 400, 48), true, w.screen(), 0, 0, nullptr);
    QTimer::singleShot(200, &w, [&w, box] {
        save(w, "screenshot_helpers.png");
        msgbox_delete(box);
        edit_text_cancel();
        edit_icon_hide();
        toast("保存成功!", COLOR_GREEN, 5000);
        QTimer::singleShot(200, &w, [&w] {
            save(w, "screenshot_toast.png");
            toast_hide();
            show_identity_blocked();
            QTimer::singleShot(200, &w, [&w] {
                save(w, "screenshot_identity.png");
                w.close();
            });
        });
    });
}

// Layer n on screen, meters moving for a moment, then the picture; layer 2
// also scrolled to its end (effect returns and the main output).
void shoot_layer(main_window& w, int n)
{
    page_select_layer(n);
    QTimer::singleShot(1500, &w, [&w, n] {
        save(w, n == 0 ? "screenshot_layer1.png" : "screenshot_layer2.png");
        if (n == 0) {
            shoot_layer(w, 1);
            return;
        }
        layer_record* r = layer_page_record();
        if (r)
            r->arrow_right->click();
        QTimer::singleShot(1000, &w, [&w] {
            save(w, "screenshot_layer2_end.png");
            w.close();
        });
    });
}

// The brief page with the meters moving, then DCA 2's page opened by a tap
// on its strip.
void shoot_brief(main_window& w)
{
    page_open_brief(0);
    QTimer::singleShot(1500, &w, [&w] {
        save(w, "screenshot_brief.png");
        brief_record* r = brief_page_record();
        brief_strip* s = r ? r->strip_of(CHAN_DCA, 1) : nullptr;
        if (!s) {
            std::printf("FAILED: no DCA 2 strip\n");
            w.close();
            return;
        }
        emit s->clicked();   // as a tap on the strip
        QTimer::singleShot(500, &w, [&w] {
            save(w, "screenshot_dca.png");
            w.close();
        });
    });
}

// Layer 1 opened by its button on a scaled desktop, with the meters moving.
void shoot_scaled(main_window& w)
{
    home_page_record()->layer_btns[0]->click();
    QTimer::singleShot(1500, &w, [&w] {
        std::printf("interface scale %.3f, device pixel ratio %.2f\n", w.interface_scale(), w.devicePixelRatioF());
        save(w, "screenshot_scaled_150.png");
        w.close();
    });
}

// The system page's password dialog with the three fields filled (masked),
// then its factory-reset question.
void shoot_system_dialogs(main_window& w)
{
    setting_select_entry(5);
    QTimer::singleShot(300, &w, [&w] {
        sys_page_record()->password_key->click();
        if (password_dialog_widgets* p = password_dialog()) {
            p->fields[PWD_CURRENT]->set_secret("1234");
            p->fields[PWD_NEW]->set_secret("stage-2025");
            p->fields[PWD_CONFIRM]->set_secret("stage-2025");
        }
        QTimer::singleShot(300, &w, [&w] {
            password_dialog_widgets* p = password_dialog();
            save_shown(w, "screenshot_password.png", p ? p->dialog : nullptr);
            if (p)
                p->cancel->click();
            sys_page_record()->reset_key->click();
            QTimer::singleShot(300, &w, [&w] {
                reset_dialog_widgets* r = reset_dialog();
                save_shown(w, "screenshot_factory_reset.png", r ? r->dialog : nullptr);
                if (r)
                    r->cancel->click();
                w.close();
            });
        });
    });
}

// The settings: the system page once the mixer has named itself, the
// language page, a copy under way, mute group 1 with its members, then the
// system page's password and factory-reset dialogs.
void shoot_settings(main_window& w)
{
    home_page_record()->system_btn->click();
    setting_select_entry(5);
    // Each page is shot once the event loop has laid it out.
    QTimer::singleShot(1000, &w, [&w] {
        save(w, "screenshot_system.png");
        setting_select_entry(4);
        QTimer::singleShot(300, &w, [&w] {
            lang_page_record()->english->click();   // the work folder's own settings file
            save(w, "screenshot_language.png");
            setting_select_entry(1);
            QTimer::singleShot(300, &w, [&w] {
                copy_section& in = copy_page_record()->sections[0];
                in.targets[4]->click();
                in.targets[5]->click();
                in.copy->click();
                save(w, "screenshot_copy.png");
                setting_select_entry(2);
                QTimer::singleShot(300, &w, [&w] {
                    mute_group_page_record()->group_keys[0]->click();
                    save(w, "screenshot_mute_groups.png");
                    shoot_system_dialogs(w);
                });
            });
        });
    });
}

// The scenes page with a few named scenes and the current one, then the
// confirmation of a call.
void shoot_scenes(main_window& w)
{
    app_core* app = ui_core();
    const char* names[] = {"Sunday service", "Rehearsal", "Choir", "Band only", "Speech"};
    for (int n = 1; n <= 5; ++n)
        scene_set_name(app->scenes, n, names[n - 1]);
    home_page_record()->system_btn->click();
    setting_select_entry(0);
    QTimer::singleShot(1000, &w, [&w] {
        save(w, "screenshot_scenes.png");
        scene_page_record()->cells[2]->click();
        scene_page_record()->call_key->click();
        QTimer::singleShot(300, &w, [&w] {
            save(w, "screenshot_scene_confirm.png");
            w.close();
        });
    });
}

// The network page as the mixer reported it, the hotspot dialog after a
// scan with one hotspot chosen, then the lock dialog: opened from the
// system page, and covering everything once the mixer reports the lock.
void shoot_network(main_window& w)
{
    home_page_record()->system_btn->click();
    setting_select_entry(3);
    QTimer::singleShot(1000, &w, [&w] {
        save(w, "screenshot_network.png");
        network_page_record()->hotspots->click();   // shown in station mode
        hotspot_dialog()->refresh->click();
        QTimer::singleShot(600, &w, [&w] {
            hotspot_dialog_widgets* h = hotspot_dialog();
            if (h->list->count() > 1)
                h->list->setCurrentRow(1);
            h->password->set_secret("stage-2024");
            save(w, "screenshot_hotspots.png");
            hotspot_dialog_close();
            setting_select_entry(5);
            QTimer::singleShot(300, &w, [&w] {
                sys_page_record()->lock_key->click();
                lock_dialog()->field->set_secret("");   // the mixer's password is empty
                lock_dialog()->lock_key->click();
                QTimer::singleShot(1000, &w, [&w] {
                    lock_dialog()->field->set_secret("1234");
                    save(w, "screenshot_lock.png");
                    w.close();
                });
            });
        });
    });
}

// Input 1 with band 3's handle held (its info box shown), then input 13/14.
void shoot_input(main_window& w)
{
    page_select_layer(0);
    page_open_strip(CHAN_INPUT, 0);
    QTimer::singleShot(1000, &w, [&w] {
        input_record* r = input_page_record();
        if (r) {
            int x, y;
            eq_curve* c = eq_graph_get_band(r->graph, 2);
            r->graph->plot.handle_centre(*c, &x, &y);
            r->graph->plot.press(x, y);
        }
        QTimer::singleShot(300, &w, [&w] {
            save(w, "screenshot_input_mono.png");
            if (input_page_record())
                input_page_record()->graph->plot.release();
            page_open_strip(CHAN_INPUT, 12);
            QTimer::singleShot(1500, &w, [&w] {
                save(w, "screenshot_input_pair.png");
                w.close();
            });
        });
    });
}

// Input 1's dynamics page with its level markers, then aux output 1's page
// and its compressor.
void shoot_dynamics(main_window& w)
{
    page_select_layer(0);
    page_open_strip(CHAN_INPUT, 0);
    QTimer::singleShot(800, &w, [&w] {
        if (input_record* in = input_page_record())
            in->dynamics->click();
        QTimer::singleShot(1500, &w, [&w] {
            save(w, "screenshot_input_dynamics.png");
            page_select_layer(1);
            page_open_strip(CHAN_OUTPUT, 0);
            QTimer::singleShot(1500, &w, [&w] {
                save(w, "screenshot_output.png");
                if (output_record* out = output_page_record())
                    out->compressor->click();
                QTimer::singleShot(1500, &w, [&w] {
                    save(w, "screenshot_output_compressor.png");
                    w.close();
                });
            });
        });
    });
}

// Effect return 1 from layer 2 with its program box selected, its program
// list (a tap on "选择效果"), its type list, then the inputs that feed it
// (its send overview).
void shoot_efx(main_window& w)
{
    page_select_layer(1);
    page_open_strip(CHAN_FX, 0);
    QTimer::singleShot(1000, &w, [&w] {
        if (efx_record* r = efx_page_record())
            r->program->click();
        QTimer::singleShot(300, &w, [&w] {
            save(w, "screenshot_efx.png");
            if (efx_record* r = efx_page_record())
                tap(r->select_label);
            QTimer::singleShot(300, &w, [&w] {
                efx_record* r = efx_page_record();
                save_shown(w, "screenshot_efx_programs.png", r ? r->programs : nullptr);
                if (r) {
                    r->programs->cancel->click();
                    r->edit_image->click();
                }
                QTimer::singleShot(300, &w, [&w] {
                    save(w, "screenshot_efx_types.png");
                    if (efx_record* r = efx_page_record()) {
                        r->types->cancel->click();
                        r->overview->click();
                    }
                    QTimer::singleShot(1500, &w, [&w] {
                        send_record* o = send_page_record();
                        save_shown(w, "screenshot_efx_sends.png", o && o->dest_type == CHAN_FX ? o->page : nullptr);
                        w.close();
                    });
                });
            });
        });
    });
}

void shoot_outlink(main_window& w);
void shoot_rename(main_window& w);

// The send overview of aux 1 with its meters running, the aux volume link
// page and the headphone popup, then the rename and icon dialog of input 2
// with a name typed and an icon and colour chosen.
void shoot_sends(main_window& w)
{
    page_select_layer(1);
    page_open_strip(CHAN_OUTPUT, 0);
    if (output_record* out = output_page_record())
        out->sends->click();
    QTimer::singleShot(1500, &w, [&w] {
        save(w, "screenshot_send_overview.png");
        shoot_outlink(w);
    });
}

// The aux volume link page over the main output's page (the only one that
// shows its button), then the headphone popup as its button opens it (with
// "-" and "+").
void shoot_outlink(main_window& w)
{
    page_open_strip(CHAN_OUTPUT, 8);
    if (output_record* out = output_page_record())
        out->aux_link->click();
    QTimer::singleShot(500, &w, [&w] {
        outlink_record* l = outlink_page_record();
        save_shown(w, "screenshot_outlink.png", l ? l->page : nullptr);
        if (l)
            l->close->click();
        if (output_record* out = output_page_record())
            out->headphone->click();
        QTimer::singleShot(500, &w, [&w] {
            save_shown(w, "screenshot_headphone.png", headphone_popup_widget());
            headphone_popup_close();
            shoot_rename(w);
        });
    });
}

void shoot_rename(main_window& w)
{
    page_select_layer(0);
    page_open_strip(CHAN_INPUT, 1);
    if (input_record* in = input_page_record())
        in->rename->click();
    QTimer::singleShot(500, &w, [&w] {
        rename_state& d = rename_dialog_state();
        if (d.overlay) {
            d.cells[21]->click();
            d.colours[5]->click();
            d.name->click();
            if (edit_text_open())
                edit_text_box()->setText(QString::fromUtf8("主唱麦克风"));
            edit_text_commit();
        }
        QTimer::singleShot(300, &w, [&w] {
            save(w, "screenshot_rename_dialog.png");
            w.close();
        });
    });
}

void wait_for_read(main_window& w, int tries, void (*next)(main_window&))
{
    const app_core* app = ui_core();
    if (app && app->store.read_finished) {
        next(w);
        return;
    }
    if (tries == 0) {
        std::printf("FAILED: no full read from the mixer\n");
        w.close();
        return;
    }
    QTimer::singleShot(100, &w, [&w, tries, next] { wait_for_read(w, tries - 1, next); });
}

// The list while it searches, then with every mixer found, the second one
// chosen.
void shoot_devices(main_window& w, int tries)
{
    static bool searching_shot = false;
    device_list_box* b = device_list_box_get();
    if (b && b->searching() && !searching_shot) {
        searching_shot = true;
        save(w, "screenshot_device_list_searching.png");
    }
    if (b && !b->searching() && !b->entries().empty()) {
        if (b->entries().size() > 1)
            b->entries()[1]->setChecked(true);
        save(w, "screenshot_device_list.png");
        w.close();
        return;
    }
    if (tries == 0) {
        std::printf("FAILED: no mixer listed\n");
        w.close();
        return;
    }
    QTimer::singleShot(20, &w, [&w, tries] { shoot_devices(w, tries - 1); });
}

// The player once its browser lists the disk: a sub-folder open and its
// second file playing; then the Bluetooth panel and a recording under way.
void shoot_player(main_window& w, int tries)
{
    player_record* r = player_page_record();
    media_ctx* media = player_media();
    if (!r || !media || media_is_scanning(*media) || r->shown.folders.size() < 2) {
        if (tries == 0) {
            std::printf("FAILED: the browser listed no folders\n");
            w.close();
            return;
        }
        QTimer::singleShot(100, &w, [&w, tries] { shoot_player(w, tries - 1); });
        return;
    }
    r->folder_list->select(1);
    emit r->folder_list->row_tapped(1);
    if (r->file_list->count() > 1)
        media_play_id(*media, static_cast<uint32_t>(r->file_list->get(1)->user));
    QTimer::singleShot(3500, &w, [&w] {
        save(w, "screenshot_player.png");
        player_record* p = player_page_record();
        p->sources->setCurrentIndex(2);   // as a choice in the open list does
        emit p->sources->activated(2);
        QTimer::singleShot(1500, &w, [&w] {
            save(w, "screenshot_player_bluetooth.png");
            player_record* q = player_page_record();
            q->sources->setCurrentIndex(1);
        emit q->sources->activated(1);
            QTimer::singleShot(1000, &w, [&w] {
                player_page_record()->rec_key->click();
                QTimer::singleShot(4200, &w, [&w] {
                    save(w, "screenshot_player_recorder.png");
                    player_record* x = player_page_record();
                    x->rec_key->click();   // the recording ends
                    QTimer::singleShot(600, &w, [&w] { w.close(); });
                });
            });
        });
    });
}

}  // namespace

int main(int argc, char** argv)
{
    out_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == "--layers")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, [](main_window& m) { shoot_layer(m, 0); }); };
    else if (mode == "--settings")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, shoot_settings); };
    else if (mode == "--scenes")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, shoot_scenes); };
    else if (mode == "--network")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, shoot_network); };
    else if (mode == "--input")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, shoot_input); };
    else if (mode == "--dynamics")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, shoot_dynamics); };
    else if (mode == "--efx")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, shoot_efx); };
    else if (mode == "--brief")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, shoot_brief); };
    else if (mode == "--sends")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, shoot_sends); };
    else if (mode == "--devices")
        kt40_started_hook = [](main_window& w) { shoot_devices(w, 250); };
    else if (mode == "--player")
        kt40_started_hook = [](main_window& w) {
            wait_for_read(w, 200, [](main_window& m) {
                home_page_record()->media_btn->click();
                shoot_player(m, 300);
            });
        };
    else if (mode == "--scaled")
        kt40_started_hook = [](main_window& w) { wait_for_read(w, 200, shoot_scaled); };
    else if (mode.isEmpty())
        kt40_started_hook = [](main_window& w) { QTimer::singleShot(500, &w, [&w] { shoot(w); }); };
    else {
        std::fprintf(stderr, "unknown mode %s\n", argv[2]);
        return 2;
    }
    char arg0[] = "kt40";
    char* args[] = {arg0, nullptr};
    return kt40_main(1, args);
}
