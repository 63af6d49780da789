#include "platform/desktop/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

main_window::main_window(QWidget* parent) : QWidget(parent), screen_(new QWidget(this))
{
    resize(MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
    screen_->setGeometry(0, 0, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
    screen_->setAutoFillBackground(true);
    QPalette pal = screen_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    screen_->setPalette(pal);
}

void main_window::closeEvent(QCloseEvent* e)
{
    if (on_quit)
        on_quit();
    e->accept();
}

void main_window::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The pages are laid out for 1280 x 800; a smaller (maximised) window
    // shows the top-left part, a larger one centres nothing and leaves black.
    screen_->setGeometry(0, 0, std::max(width(), MAIN_WINDOW_WIDTH),
                         std::max(height(), MAIN_WINDOW_HEIGHT));
}

bool main_window_needs_maximise(int screen_w, int screen_h)
{
    return screen_w < MAIN_WINDOW_WIDTH || screen_h < MAIN_WINDOW_HEIGHT;
}

void main_window_show(main_window& w)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const QSize size = s ? s->size() : QSize(MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
    if (main_window_needs_maximise(size.width(), size.height()))
        w.showMaximized();
    else
        w.show();
}
