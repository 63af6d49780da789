// The first minute at the window, against kt40-mixer (surface_run.h): what
// is on screen after start-up (the brief page) is live without a click,
// "进入" on layer 1 keeps the layer, a dead link darkens the meters, and on a
// 150 % desktop the whole interface is seen, a drag lands where it is drawn
// and the settings' value fields open their entries. The X server of these tests is 1920 x 1080 (see CMakeLists.txt).
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <vector>

#include "app/catalogue/param_step.h"
#include "app/catalogue/value_codec.h"
#include "app/ui/pages/brief_page.h"
#include "app/ui/pages/network_page.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/pages/sys_page.h"
#include "app/ui/text_entry.h"
#include "app/ui/radio_group.h"
#include "app/ui/toast.h"
#include "app/ui/view_switcher.h"
#include "app/ui/widgets/level_meter.h"
#include "surface_run.h"

namespace {

struct WindowEndToEnd : SurfaceEndToEnd {
    // Layer 1's strips, in order.
    static const std::vector<channel_strip*>& layer_1_strips()
    {
        return layer_page_record()->layers[0].strips;
    }

    // A real picture of the window, as the X server has it.
    static QImage screenshot(main_window& w)
    {
        return QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage();
    }

    // The brief page's meters, in order.
    static std::vector<level_meter*> brief_meters()
    {
        std::vector<level_meter*> out;
        for (brief_strip* s : brief_page_record()->strips)
            for (int m = 0; m < s->meter_count(); ++m)
                out.push_back(s->meters[static_cast<size_t>(m)]);
        return out;
    }

    // Where the meters are drawn, in the screenshot's pixels.
    static std::vector<QRect> meter_rects(main_window& w, const std::vector<level_meter*>& meters)
    {
        const qreal dpr = w.devicePixelRatioF();
        std::vector<QRect> out;
        for (level_meter* m : meters)
            if (m && m->isVisible()) {
                const QRectF in_window =
                    w.interface_to_window().mapRect(QRectF(m->mapTo(w.surface(), QPoint()), m->size()));
                const QRect px = QRectF(in_window.topLeft() * dpr, in_window.size() * dpr).toAlignedRect();
                if (w.rect().contains(in_window.toAlignedRect()))
                    out.push_back(px);
            }
        return out;
    }

    static bool all_meters_dark(const std::vector<level_meter*>& meters)
    {
        for (const level_meter* m : meters)
            if (m->value() != 0)
                return false;
        return true;
    }

    static bool lit(int layer)
    {
        const home_record* home = home_page_record();
        return radio_group_checked(home->nav_group)
            == (layer < 0 ? home->home_btn : home->layer_btns[static_cast<size_t>(layer)]);
    }

    // A click as the pointer makes it: through the window, at the middle of
    // the widget where the (maybe scaled) interface draws it.
    static void click_through(main_window& w, QWidget* target)
    {
        ASSERT_TRUE(QTest::qWaitFor([target] { return target->isVisible(); }, ANSWER_WAIT_MS));
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, window_point_of(w, target));
        QCoreApplication::processEvents();
    }
    // Typed as from the keyboard: into whatever the window gives the keys to.
    static void type_through(main_window& w, const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(w.windowHandle(), c.toLatin1());
    }
    static void expect_150_percent()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), 1.5);
        ASSERT_EQ(screen->geometry().size(), QSize(1280, 720)) << "a 1920 x 1080 screen";
    }

    static void show_layer_1()
    {
        QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
        ASSERT_TRUE(page_shown_is(PAGE_LAYER));
    }
};

TEST_F(WindowEndToEnd, AfterStartUpTheMetersMoveWithoutAClick)
{
    run_surface([](main_window& w) {
        wait_for_read();
        // Nothing clicked: the brief page is on screen, named by the home button.
        ASSERT_TRUE(page_shown_is(PAGE_BRIEF));
        EXPECT_TRUE(lit(-1));
        ASSERT_TRUE(QTest::qWaitFor([] { return !all_meters_dark(brief_meters()); }, ANSWER_WAIT_MS));

        const std::vector<QRect> meters = meter_rects(w, brief_meters());
        ASSERT_EQ(meters.size(), 26u);
        const QImage first = screenshot(w);
        QTest::qWait(1000);
        const QImage second = screenshot(w);
        ASSERT_EQ(first.size(), second.size());
        int changed = 0;
        for (const QRect& r : meters)
            changed += first.copy(r) != second.copy(r);
        std::fprintf(stderr, "%d of %zu meter columns changed in a second\n", changed, meters.size());
        EXPECT_GE(changed, 3);
    });
}

TEST_F(WindowEndToEnd, EnterOnInput2KeepsLayer1)
{
    run_surface([](main_window& w) {
        wait_for_read();
        show_layer_1();
        channel_strip* in2 = strip_in(w, CHAN_INPUT, 1);
        channel_strip* digi = strip_in(w, CHAN_INPUT, 24);   // first strip of layer 2
        ASSERT_TRUE(in2 && digi);
        ASSERT_TRUE(in2->isVisible());
        QTest::mouseClick(in2->btn_enter, Qt::LeftButton);
        QTest::qWait(200);
        EXPECT_EQ(view_visible_index(layer_page_record()->pager), 0);
        EXPECT_EQ(page_current_layer(), 0);
        EXPECT_FALSE(digi->isVisible());
        EXPECT_TRUE(lit(0));
        if (page_desc_of(PAGE_INPUT)) {
            EXPECT_TRUE(page_shown_is(PAGE_INPUT));
        } else {
            // Until the input page is built: layer 1 stays on screen, and a
            // short notice says why nothing opened.
            EXPECT_TRUE(page_shown_is(PAGE_LAYER));
            EXPECT_TRUE(in2->isVisible());
            EXPECT_TRUE(toast_visible());
        }
    });
}

TEST_F(WindowEndToEnd, StoppingTheMixerDarkensTheMetersWithinTheLinkTimeout)
{
    run_surface([this](main_window&) {
        wait_for_read();
        ASSERT_TRUE(QTest::qWaitFor([] { return !all_meters_dark(brief_meters()); }, ANSWER_WAIT_MS));
        const auto stopped = std::chrono::steady_clock::now();
        mixer.stop();
        // Down 5.1 s after the last report, seen at the next 1 s tick; then
        // the meters fall to nothing in at most half a second.
        const uint32_t limit = LINK_TIMEOUT_MS + SUPERVISION_PERIOD_MS + 500;
        EXPECT_TRUE(QTest::qWaitFor([] { return all_meters_dark(brief_meters()); }, static_cast<int>(limit) + 500));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped);
        std::fprintf(stderr, "meters dark %lld ms after the mixer stopped\n", static_cast<long long>(ms.count()));
        EXPECT_FALSE(home_page_record()->online);
    });
}

TEST_F(WindowEndToEnd, At150PercentTheWholeWindowIsSeenAndADragLandsUnderThePointer)
{
    set(param_id_of(CHAN_INPUT, 0, CODE_FADER), 1100);   // -10 dB: room to move down
    qputenv("QT_SCREEN_SCALE_FACTORS", "1.5");
    run_surface([this](main_window& w) {
        if (QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "needs the 1920 x 1080 X server";
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), 1.5);
        ASSERT_EQ(screen->geometry().size(), QSize(1280, 720)) << "a 1920 x 1080 screen";
        wait_for_read();
        show_layer_1();
        QTest::qWait(200);   // the window has its size

        // The window lies on the screen, and every strip of layer 1 in the
        // layer's view (the others are scrolled aside) has its name badge,
        // at the bottom of the strip, inside the window.
        EXPECT_TRUE(screen->geometry().contains(w.frameGeometry())) << w.frameGeometry().width() << "x"
                                                                     << w.frameGeometry().height();
        EXPECT_LT(w.interface_scale(), 1.0);
        const QRectF inside(w.rect());
        const QWidget* viewport = layer_page_record()->layers[0].view->viewport();
        const QRectF seen = w.interface_to_window().mapRect(QRectF(viewport->mapTo(w.surface(), QPoint()),
                                                                   viewport->size()));
        int badges = 0;
        for (channel_strip* s : layer_1_strips()) {
            const QRectF badge = w.interface_to_window().mapRect(QRectF(s->badge->mapTo(w.surface(), QPoint()),
                                                                        s->badge->size()));
            if (badge.left() < seen.left() || badge.right() > seen.right())
                continue;
            ++badges;
            EXPECT_TRUE(inside.contains(badge)) << layer_strip_channel(s);
        }
        EXPECT_GE(badges, 8);
        const QRectF whole = w.interface_to_window().mapRect(QRectF(0, 0, 1280, 800));
        EXPECT_TRUE(inside.contains(whole));

        // Input 1's knob dragged down with the pointer: the value under the
        // pointer is written and reaches the mixer.
        channel_strip* s = strip_in(w, CHAN_INPUT, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([s] { return strip_get_fader(s) == -10.0f; }, ANSWER_WAIT_MS));
        fader* f = s->fader;
        const QPointF origin(f->mapTo(w.surface(), QPoint()));
        const QPoint from = w.interface_to_window().map(origin + QPointF(knob_of(f))).toPoint();
        const QPoint to = from + QPoint(0, 60);
        const QPointF lands = w.interface_to_window().inverted().map(QPointF(to)) - origin;
        ASSERT_GT(std::abs(lands.y() - std::floor(lands.y()) - 0.5), 0.05) << "no rounding tie";
        QWindow* win = w.windowHandle();
        QTest::mousePress(win, Qt::LeftButton, {}, from);
        QTest::mouseMove(win, from + QPoint(0, 30));
        QTest::mouseMove(win, to);
        QTest::mouseRelease(win, Qt::LeftButton, {}, to);
        const float want = fader_value_at(fader_law(), FADER_LAW_COUNT,
                                          fader_pos_from_y(f->geometry_px(), lands.toPoint().y()));
        EXPECT_EQ(strip_get_fader(s), static_cast<float>(value_decode(15, value_encode(15, want))));   // 0.1 dB steps
        const param_id id = param_id_of(CHAN_INPUT, 0, CODE_FADER);
        const uint16_t written = stored(id);
        EXPECT_EQ(written & 0x3FFF, value_encode(15, want));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(id) == written; }, ANSWER_WAIT_MS));

        // A wheel notch over the scaled fader steps that fader.
        const uint16_t stepped = step_value(param_values(ui_core()->store.values), id, +1, STEP_LEVEL);
        wheel_over(w, f, 1);
        EXPECT_EQ(stored(id), stepped);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(id) == stepped; }, ANSWER_WAIT_MS));
    });
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

TEST_F(WindowEndToEnd, At150PercentTheSettingsFieldsOpenTheirEntryAndTheNameReachesTheMixer)
{
    qputenv("QT_SCREEN_SCALE_FACTORS", "1.5");
    run_surface([this](main_window& w) {
        if (QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "needs the 1920 x 1080 X server";
        expect_150_percent();
        wait_for_read();
        ASSERT_TRUE(QTest::qWaitFor([&w] { return w.interface_scale() < 1.0; }, ANSWER_WAIT_MS));

        // System (Ctrl+5: the keys reach the scaled interface too): the
        // device name tapped, a new name typed, Enter.
        QTest::keyClick(w.windowHandle(), Qt::Key_5, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_TRUE(page_shown_is(PAGE_SETTING));
        click_through(w, setting_page_record()->rows[5]);
        ASSERT_NE(sys_page_record(), nullptr);
        click_through(w, sys_page_record()->name);
        ASSERT_TRUE(edit_text_open()) << "the device name opens its entry";
        type_through(w, "FOH-Left");
        QTest::keyClick(w.windowHandle(), Qt::Key_Return);
        EXPECT_FALSE(edit_text_open());
        EXPECT_TRUE(QTest::qWaitFor([this] { return mixer.ctl("devname") == "FOH-Left"; }, ANSWER_WAIT_MS))
            << mixer.ctl("devname");

        // Network: the access point's SSID opens an entry too.
        click_through(w, setting_page_record()->rows[3]);
        ASSERT_NE(network_page_record(), nullptr);
        click_through(w, network_page_record()->ap_mode);
        click_through(w, network_page_record()->ap_ssid);
        EXPECT_TRUE(edit_text_open()) << "the SSID opens its entry";
        QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(edit_text_open());
    });
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

}  // namespace
