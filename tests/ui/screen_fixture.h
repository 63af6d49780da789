// A window with an active screen, as the main window has, and a button on
// the screen that tells whether clicks get through the layers above it.
#pragma once
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/util/clock.h"
#include "app/ui/ui_context.h"

struct ScreenFixture : ::testing::Test {
    manual_clock clock;
    QWidget top;
    QWidget* screen = new QWidget(&top);
    QPushButton* under = new QPushButton("under", screen);

    void SetUp() override
    {
        top.resize(1280, 800);
        screen->setGeometry(0, 0, 1280, 800);
        under->setGeometry(600, 380, 80, 40);
        ui_init(screen, &top, clock);
        top.show();
    }
    // The widget a click at p reaches.
    QWidget* hit(QPoint p) { return top.childAt(p); }
};
