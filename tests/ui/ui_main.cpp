// Entry point of the UI tests: one QApplication for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/ui/page_manager.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Offscreen unless the caller chose a platform (xcb under Xvfb, say).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As at start-up: the pages that registered themselves enter the table
    // once; tests that build their own table restore this one afterwards.
    page_register_complete();
    return RUN_ALL_TESTS();
}
