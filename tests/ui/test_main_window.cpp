#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "app/ui/widgets/fader.h"
#include "platform/desktop/main_window.h"

namespace {

TEST(MainWindow, MaximisedOnlyWhenTheScreenIsSmaller)
{
    struct row { int w, h; bool maximise; };
    for (const row r : {row{1280, 799, true}, row{1279, 800, true}, row{1280, 800, false},
                        row{1920, 1080, false}})
        EXPECT_EQ(main_window_needs_maximise(r.w, r.h), r.maximise) << r.w << "x" << r.h;
}

TEST(MainWindow, InterfaceScaleFitsTheWholeInterfaceKeepingItsShape)
{
    struct row { int w, h; double scale; };
    // 1920 x 1080 at 150 %: a 1280 x 720 window.
    for (const row r : {row{1280, 800, 1.0}, row{1920, 1080, 1.0}, row{1280, 720, 0.9}, row{1152, 720, 0.9},
                        row{640, 800, 0.5}, row{1280, 799, 799.0 / 800}, row{0, 0, 1.0}})
        EXPECT_DOUBLE_EQ(main_window_scale_for(r.w, r.h), r.scale) << r.w << "x" << r.h;
}

// A fader and a button on the interface of a real main window.
struct MainWindowScaling : ::testing::Test {
    main_window w;
    fader* f = fader_create(w.screen());
    QPushButton* button = new QPushButton("b", w.screen());
    int clicks = 0;

    void SetUp() override
    {
        f->setGeometry(100, 200, 130, 420);
        fader_set_value(f, 0.0f);
        button->setGeometry(1150, 740, 100, 40);   // bottom right: cut off unless scaled
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }

    // Window point of an interface point of widget `on`.
    QPoint window_point(QWidget* on, QPoint p) const
    {
        return w.interface_to_window().map(QPointF(on->mapTo(w.surface(), p))).toPoint();
    }
    // The interface point, in `on`'s pixels, that a window point reaches.
    QPointF interface_point(QWidget* on, QPoint p) const
    {
        return w.interface_to_window().inverted().map(QPointF(p)) - QPointF(on->mapTo(w.surface(), QPoint()));
    }
    void click(QPoint at)
    {
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
    }
};

TEST_F(MainWindowScaling, ASmallerWindowShowsTheWholeInterfaceScaledAndMapsThePointerBack)
{
    w.resize(1280, 720);   // a 1920 x 1080 screen at 150 %
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(w.interface_scale(), 0.9);
    EXPECT_EQ(w.surface()->size(), QSize(1280, 800)) << "laid out as always";
    EXPECT_EQ(w.screen()->size(), QSize(1280, 800));
    const QRectF whole = w.interface_to_window().mapRect(QRectF(0, 0, 1280, 800));
    EXPECT_EQ(whole, QRectF(64, 0, 1152, 720)) << "centred, all of it inside the window";

    // The corner button takes a click where it is drawn.
    click(window_point(button, button->rect().center()));
    EXPECT_EQ(clicks, 1);

    // A drag of the knob ends on the value under the pointer.
    const fader_geometry& g = f->geometry_px();
    const QPoint knob((g.slot_x1 + g.slot_x2) / 2, fader_y_of(g, fader_pos_of(fader_law(), FADER_LAW_COUNT, 0.0f)));
    const QPoint from = window_point(f, knob);
    const QPoint to = from + QPoint(0, 90);
    const QPointF lands = interface_point(f, to);
    ASSERT_GT(std::abs(lands.y() - std::floor(lands.y()) - 0.5), 0.05) << "no rounding tie";
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w.windowHandle(), from + QPoint(0, 45));
    QTest::mouseMove(w.windowHandle(), to);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, to);
    const float want = fader_value_at(fader_law(), FADER_LAW_COUNT, fader_pos_from_y(g, lands.toPoint().y()));
    EXPECT_LT(want, 0.0f);
    EXPECT_EQ(fader_get_value(f), want);
}

TEST_F(MainWindowScaling, BackAtFullSizeOneInterfacePixelIsOneWindowPixel)
{
    EXPECT_EQ(w.surface()->parentWidget(), &w) << "a plain child while it fits";
    w.resize(1120, 700);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(w.interface_scale(), 0.875);
    w.resize(1280, 800);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(w.interface_scale(), 1.0);
    EXPECT_TRUE(w.surface()->isVisible());
    EXPECT_EQ(w.interface_to_window(), QTransform());
    click(button->geometry().center());
    EXPECT_EQ(clicks, 1);
    // A larger window gives the pages more room, still one to one.
    w.resize(1400, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.screen()->size(), QSize(1400, 900));
    EXPECT_EQ(w.interface_to_window(), QTransform());
    click(button->geometry().center());
    EXPECT_EQ(clicks, 2);
}

}  // namespace
