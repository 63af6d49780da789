#include <gtest/gtest.h>

#include "platform/desktop/main_window.h"

namespace {

TEST(MainWindow, MaximisedOnlyWhenTheScreenIsSmaller)
{
    struct row { int w, h; bool maximise; };
    for (const row r : {row{1280, 799, true}, row{1279, 800, true}, row{1280, 800, false},
                        row{1920, 1080, false}})
        EXPECT_EQ(main_window_needs_maximise(r.w, r.h), r.maximise) << r.w << "x" << r.h;
}

}  // namespace
