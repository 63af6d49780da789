// Starts the whole program in-process (offscreen) and inspects its window.
#include <QTimer>
#include <gtest/gtest.h>

#include "app/res/res_paths.h"
#include "app/startup.h"
#include "platform/desktop/main_window.h"

namespace {

QString title;
QSize client;
bool visible = false;
QFont screen_font;

TEST(Start, OpensTheKt40WindowAndRunsUntilClosed)
{
    kt40_started_hook = [](main_window& w) {
        // Inspect once the event loop runs, then close like a user would.
        QTimer::singleShot(300, &w, [&w] {
            title = w.windowTitle();
            client = w.screen()->size();
            visible = w.isVisible();
            screen_font = w.screen()->font();
            w.close();
        });
    };
    char arg0[] = "kt40";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(kt40_main(1, argv), 0);
    EXPECT_EQ(title, "KT40");
    EXPECT_TRUE(visible);
    EXPECT_EQ(client, QSize(1280, 800));
    // the resource volume is mounted, its icons listed, its font the screen's
    EXPECT_EQ(res_icon_count(), 60);
    EXPECT_EQ(screen_font.family(), "KT40 UI");
    EXPECT_EQ(screen_font.pixelSize(), 16);
}

}  // namespace
