// Starts the surface, puts the shared helpers on screen and saves pictures of
// the window for the README: kt40_screenshot <output folder>.
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "app/startup.h"
#include "app/ui/message_box.h"
#include "app/ui/shell_overlays.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/ui/translate.h"
#include "platform/desktop/main_window.h"

namespace {

QString out_dir;

void save(main_window& w, const char* name)
{
    const QString path = QDir(out_dir).filePath(name);
    std::printf("%s: %s\n", w.grab().save(path) ? "saved" : "FAILED", path.toUtf8().constData());
}

void shoot(main_window& w)
{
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

}  // namespace

int main(int argc, char** argv)
{
    out_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    kt40_started_hook = [](main_window& w) { QTimer::singleShot(500, &w, [&w] { shoot(w); }); };
    char arg0[] = "kt40";
    char* args[] = {arg0, nullptr};
    return kt40_main(1, args);
}
