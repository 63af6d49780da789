#include "platform/desktop/main_window.h"

#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

void fill_black(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Base, Qt::black);
    w->setPalette(pal);
}

}  // namespace

main_window::main_window(QWidget* parent)
    : QWidget(parent), surface_(new QWidget(this)), screen_(new QWidget(surface_))
{
    resize(MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
    surface_->setGeometry(0, 0, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
    screen_->setGeometry(surface_->rect());
    fill_black(this);
    fill_black(screen_);
}

main_window::~main_window()
{
    // Once drawn by the view, the surface is the proxy's: take it back, so
    // that the pages go first and once, whichever way the window was shown.
    if (proxy_)
        proxy_->setWidget(nullptr);
    delete surface_;
}

double main_window::interface_scale() const { return view_ ? view_->transform().m11() : 1.0; }

QTransform main_window::interface_to_window() const
{
    if (!view_)
        return QTransform::fromTranslate(surface_->x(), surface_->y());
    const QPoint viewport = view_->viewport()->mapTo(this, QPoint(0, 0));
    return view_->viewportTransform() * QTransform::fromTranslate(viewport.x(), viewport.y());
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
    fit();
}

void main_window::fit()
{
    const double scale = main_window_scale_for(width(), height());
    if (scale < 1.0 && !view_)
        start_view();
    // Scaled, the interface keeps its 1280 x 800; at full size a larger
    // window gives the pages more room.
    const QSize size = scale < 1.0 ? QSize(MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT) : this->size();
    if (view_) {
        surface_->resize(size);
        scene_->setSceneRect(0, 0, size.width(), size.height());
        view_->setGeometry(rect());
        view_->setTransform(QTransform::fromScale(scale, scale));
    } else {
        surface_->setGeometry(QRect(QPoint(0, 0), size));
    }
    screen_->setGeometry(surface_->rect());
}

// From the first time the window is too small, the interface is drawn by a
// view that scales it; it stays there (at 1:1 once the window is large
// enough again): a widget that the view has shown cannot become a plain
// child of the window again without a native window of its own.
void main_window::start_view()
{
    scene_ = new QGraphicsScene(this);
    view_ = new QGraphicsView(scene_, this);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setBackgroundBrush(Qt::black);
    view_->setAlignment(Qt::AlignCenter);
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The proxy takes only a widget without a parent.
    surface_->setParent(nullptr);
    proxy_ = scene_->addWidget(surface_);
    // No item cache: at fractional scales its partial updates leave seams.
    surface_->show();
    view_->show();
    // Keys reach the interface's focus widget through the view.
    view_->setFocus();
}

bool main_window_needs_maximise(int screen_w, int screen_h)
{
    return screen_w < MAIN_WINDOW_WIDTH || screen_h < MAIN_WINDOW_HEIGHT;
}

double main_window_scale_for(int window_w, int window_h)
{
    if (window_w <= 0 || window_h <= 0)
        return 1.0;   // not laid out yet
    return std::min({1.0, double(window_w) / MAIN_WINDOW_WIDTH, double(window_h) / MAIN_WINDOW_HEIGHT});
}

void main_window_show(main_window& w)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
    if (main_window_needs_maximise(area.width(), area.height())) {
        w.setGeometry(area);
        w.showMaximized();
    } else {
        w.show();
    }
}

QWidget* main_window_of(QWidget* w)
{
    QWidget* top = w ? w->window() : nullptr;
    while (top) {
        const QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
        if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
            return top;
        top = proxy->scene()->views().first()->window();
    }
    return nullptr;
}
