// A label whose lines are centred horizontally and whose text block is
// centred vertically; "\r" alone breaks a line as "\n" and "\r\n" do.
#pragma once
#include <QWidget>

class centred_label : public QWidget {
    Q_OBJECT
public:
    explicit centred_label(QWidget* parent = nullptr);
    void set_text(const QString& text);
    QString text() const { return text_; }
    void set_color(const QColor& c);
    void set_border_width(int w);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList lines() const;
    QString text_;
    QColor color_;
    int border_ = 0;
};
