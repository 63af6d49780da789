// The media list: a light scrolling list of text rows (folders, files) with
// drag scrolling, a fling and a selected row. Rows are drawn directly, so a
// list of thousands of entries costs only the rows on view. Signals come
// only from the user: a tap (row_tapped, selection_changed) and any touch of
// the list (touched). Animations read the interface clock (ui_now_ms).
#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/curves/media_list_geom.h"
#include "app/util/color565.h"

constexpr size_t MEDIA_ROW_NAME_MAX = 63;     // bytes
constexpr size_t MEDIA_ROW_SUFFIX_MAX = 11;   // bytes
constexpr int MEDIA_LIST_SCROLL_LIMIT = 10;   // pixels before a press becomes a drag
constexpr color565 MEDIA_LIST_SELECTED = 0x5C7C;
constexpr int MEDIA_LIST_TEXT_LEFT = 4;
constexpr int MEDIA_LIST_ICON_GAP = 9;

struct media_row {
    std::string name;      // at most 63 bytes, never cut inside a character
    uintptr_t user = 0;    // the page's
    std::string suffix;    // drawn right after the name
};

class media_list : public QWidget {
    Q_OBJECT
public:
    explicit media_list(QWidget* parent = nullptr);

    // Called with the row index after a tap selected it.
    std::function<void(media_list*, int index, const media_row&)> row_cb;

    void set_row_height(int h);
    // Inserts before row `index`, or appends when index < 0 or past the end;
    // returns the new row's index.
    int insert(int index, const std::string& name, uintptr_t user);
    media_row* get(int index);
    const media_row* get(int index) const;
    void set_suffix(int index, const std::string& suffix);
    void clear();
    // Ignored outside 0 .. count - 1.
    void select(int index);
    void scroll_to(int index);
    void page_up();
    void page_down();
    // Scrolls by whole rows (positive: towards the first), kept between the
    // first and the last row; the wheel's way, so it counts as a touch.
    void scroll_rows(int rows);
    void set_icon(const QImage& icon);
    void set_text_color(color565 c);

    int count() const { return static_cast<int>(rows_.size()); }
    int selected() const { return selected_; }
    int offset() const { return offset_; }
    int row_h() const { return row_h_; }
    int view_h() const { return view_h_; }
    int first_index() const { return first_.index; }
    bool dragging() const { return dragging_; }
    bool animating() const { return anim_.active; }
    // Moves a running animation up to the interface clock's time.
    void animate();

signals:
    void selection_changed();
    void row_tapped(int index);
    // Pressed, dragged, let go or lost: the user is busy with the list.
    void touched();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void set_offset(int offset);
    void release();
    void stop_animation();

    std::vector<media_row> rows_;
    int view_h_ = 0;
    int row_h_ = 24;
    int selected_ = MEDIA_LIST_NONE;
    int offset_ = 0;
    int press_offset = 0;
    int press_y = 0;
    // The row under the pointer at the press: a tap acts on it, even when
    // rows were inserted above it or the list scrolled before the release;
    // none once the list was cleared.
    int press_row = MEDIA_LIST_NONE;
    int last_y = 0;
    media_list_first first_;
    bool dragging_ = false;
    bool pressed_ = false;
    int drag_delta = 0;
    int drag_start = 0;
    int throw_speed = 0;
    QImage icon_;
    color565 text_color = 0xFFFF;

    struct animation {
        bool active = false;
        bool fling = false;
        int from = 0, to = 0;
        uint32_t start_ms = 0, ms = 0;
        media_fling f;
    } anim_;
    QTimer anim_timer;
};

media_list* media_list_create(QWidget* parent);
void media_list_set_row_cb(media_list* l, std::function<void(media_list*, int, const media_row&)> cb);
void media_list_set_row_height(media_list* l, int h);
int media_list_insert(media_list* l, int index, const std::string& name, uintptr_t user);
media_row* media_list_get(media_list* l, int index);
void media_list_clear(media_list* l);
void media_list_select(media_list* l, int index);
void media_list_scroll_to(media_list* l, int index);
void media_list_page_up(media_list* l);
void media_list_page_down(media_list* l);
int media_list_count(const media_list* l);
int media_list_selected(const media_list* l);
