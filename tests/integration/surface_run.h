// The whole surface against kt40-mixer: the real window (under Xvfb), driven
// with synthetic mouse events on the widgets found in it, and the simulator
// read and changed through its control port. Each test runs in its own
// network namespace and X server (netns_xvfb_run.sh), so the fixed ports
// never clash; the simulator is stopped at the end of every test. A fixture
// whose tests start the simulator with options of their own overrides
// start_mixer.
#pragma once
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/core/app_core.h"
#include "app/catalogue/param_layout.h"
#include "app/startup.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/send_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/fader.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"

constexpr int READ_WAIT_MS = 20000;
constexpr int ANSWER_WAIT_MS = 5000;   // generous: the machine may be busy

inline std::function<void(main_window&)> g_scenario;

struct SurfaceEndToEnd : ::testing::Test {
    std::filesystem::path old_dir = std::filesystem::current_path();
    std::filesystem::path dir;
    mixer_process mixer;

    void SetUp() override
    {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("kt40_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        // The comment shows that a page writing the file keeps what it does not own.
        std::ofstream("nativecfg.ini") << "; the surface's own settings\n[app]\nLINK=tcp\n";
        start_mixer();
    }
    virtual void start_mixer() { ASSERT_TRUE(mixer.start()) << mixer.log(); }
    void TearDown() override
    {
        mixer.stop();
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
        g_scenario = nullptr;
        kt40_started_hook = nullptr;
    }

    void set(int id, int value)
    {
        ASSERT_EQ(mixer.ctl("set " + std::to_string(id) + " " + std::to_string(value)), std::to_string(value));
    }

    // Runs the surface; the scenario runs once the main loop does, then the
    // window closes as a user would close it.
    void run_surface(std::function<void(main_window&)> scenario)
    {
        g_scenario = std::move(scenario);
        kt40_started_hook = [](main_window& w) {
            QTimer::singleShot(0, &w, [&w] {
                std::fprintf(stderr, "platform: %s\n", qPrintable(QGuiApplication::platformName()));
                g_scenario(w);
                w.close();
            });
        };
        char arg0[] = "kt40";
        char* argv[] = {arg0, nullptr};
        testing::internal::CaptureStdout();
        const int rc = kt40_main(1, argv);
        const std::string out = testing::internal::GetCapturedStdout();
        // The failures of the scenario went to the captured output too.
        if (HasFailure())
            std::fprintf(stderr, "%s", out.c_str());
        EXPECT_EQ(rc, 0);
    }

    // Link up and every value read.
    static bool read_done()
    {
        return QTest::qWaitFor([] { return ui_core() && ui_core()->store.read_finished; }, READ_WAIT_MS);
    }
    static void wait_for_read() { ASSERT_TRUE(read_done()); }

    // The strip of a channel, as found among the interface's widgets.
    static channel_strip* strip_in(main_window& w, int type, int channel)
    {
        for (channel_strip* s : w.surface()->findChildren<channel_strip*>())
            if (layer_strip_type(s) == type && layer_strip_channel(s) == channel)
                return s;
        return nullptr;
    }

    // The knob's centre, in the fader's pixels.
    static QPoint knob_of(fader* f)
    {
        const fader_geometry& g = f->geometry_px();
        return {(g.slot_x1 + g.slot_x2) / 2, fader_y_of(g, fader_pos_of(fader_law(), FADER_LAW_COUNT, fader_get_value(f)))};
    }

    // A tap as a person makes it: only on what is on screen (a page just
    // created shows its children a moment later).
    static void tap(QWidget* w)
    {
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, ANSWER_WAIT_MS)) << w->metaObject()->className();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    // Drags the fader's knob by dy pixels (negative: up).
    static void drag_fader(channel_strip* s, int dy) { drag_fader(s->fader, dy); }
    static void drag_fader(fader* f, int dy)
    {
        const QPoint knob = knob_of(f);
        QTest::mousePress(f, Qt::LeftButton, {}, knob);
        QTest::mouseMove(f, knob + QPoint(0, dy / 2));
        QTest::mouseMove(f, knob + QPoint(0, dy));
        QTest::mouseRelease(f, Qt::LeftButton, {}, knob + QPoint(0, dy));
    }

    static uint16_t stored(param_id id) { return param_get(ui_core()->store, id); }

    // Where the window shows the middle of a widget, in its client pixels
    // (the interface may be drawn scaled).
    static QPoint window_point_of(main_window& w, QWidget* target)
    {
        const QPointF middle(target->mapTo(w.surface(), target->rect().center()));
        return w.interface_to_window().map(middle + QPointF(0.5, 0.5)).toPoint();
    }

    // Wheel notches (positive: away from the user) as the window gets them,
    // with the pointer over the middle of `target`.
    static void wheel_over(main_window& w, QWidget* target, int notches)
    {
        const QPoint at = window_point_of(w, target);
        QWheelEvent e(at, w.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.windowHandle(), &e);
        QCoreApplication::processEvents();
    }
};

// A send overview's card of one source channel, or null.
inline const send_card* send_card_of(const send_record& r, int chan_type, int channel)
{
    for (const send_card& k : r.cards)
        if (k.chan_type == chan_type && k.channel == channel)
            return &k;
    return nullptr;
}
