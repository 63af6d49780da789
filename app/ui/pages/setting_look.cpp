#include "app/ui/pages/setting_look.h"

#include "app/ui/font_cache.h"
#include "app/ui/ui_context.h"

QLabel* setting_label(QWidget* parent, int px, color565 colour, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setFont(*font_get(px));
    label_set_color(l, colour);
    return l;
}

text_btn* setting_key(QWidget* parent, bool checkable)
{
    auto* b = text_btn_create(parent);
    b->setCheckable(checkable);
    b->setMinimumHeight(SETTING_KEY_H);
    b->setMinimumWidth(96);
    b->setFont(*font_get(18));
    return b;
}

void setting_fill(QWidget* w, color565 colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolor565(colour));
    w->setPalette(p);
}
