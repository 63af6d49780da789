/*
 * Builds the scenes page: a header with the current scene number, a radio group of SCENE_COUNT
 * cells in SCENE_GRID_COLUMNS columns, and five keys that act on the checked cell. Entering the
 * page reads ID_SCENE_CURRENT, frames that cell, refreshes every name and starts a 20 ms pick_up
 * timer that feeds an opened scene file into the scene chosen for import; leaving stops the timer.
 * scene_confirm allows one message box at a time through g_confirm and starts the core's scene
 * progress on its first button. scene_page_connect routes the core's scene job view to toasts, the
 * status overlay and the save dialog.
 */
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/scene_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/core/app_core.h"
#include "app/ui/font_cache.h"
#include "app/ui/message_box.h"
#include "app/ui/pages/setting_look.h"
#include "app/ui/radio_group.h"
#include "app/ui/status_overlay.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"
#include "platform/desktop/desktop_dialogs.h"

namespace {

constexpr int CELL_H = 112;
constexpr int CELL_RADIUS = 8;
constexpr int NUMBER_PX = 30;
constexpr int NAME_PX = 18;
constexpr color565 CELL_BG = 0x4A69;
constexpr color565 CELL_CHECKED = 0x34DF;
constexpr color565 CELL_PRESSED = 0x5AEB;
constexpr color565 CELL_CURRENT = 0x07E0;
constexpr int CURRENT_FRAME = 3;

// QPointers, so scene_page_record and scene_confirm_box return null once their object is
// destroyed.
QPointer<page_object> g_scene;
QPointer<message_box> g_confirm;

// The five keys: their texts and what they do with the chosen scene.
enum scene_key_kind { KEY_RENAME, KEY_CALL, KEY_SAVE, KEY_IMPORT, KEY_EXPORT };

void show_header(scene_record& r, uint16_t current)
{
    r.header->setText(QString::fromStdString(tr_format("当前模式: %d", current)));
}

// Every cell's frame follows the current number, but only a number in 1..SCENE_COUNT also checks a
// cell. For example, current 3 frames and checks cells[2], while current 0 leaves the checked cell
// as it was.
void select_current(scene_record& r, uint16_t current)
{
    for (scene_cell* cell : r.cells)
        cell->set_current(cell->scene() == current);
    if (current >= 1 && current <= SCENE_COUNT)
        radio_group_select(r.grid, r.cells[current - 1u]);
}

void retranslate(scene_record& r)
{
    r.rename_key->set_text(lang_lookup("修改名称"));
    r.call_key->set_text(lang_lookup("调用模式"));
    r.save_key->set_text(lang_lookup("保存模式"));
    r.import_key->set_text(lang_lookup("导入"));
    r.export_key->set_text(lang_lookup("导出"));
}

// Ignored while scene progress runs. The editor covers the cell's name area, which name_area gives
// relative to the cell, so the cell's screen top-left is added to it.
void rename_scene(scene_record& r, int n)
{
    app_core* core = ui_core();
    if (!core || scene_progress_running(core->scene_work))
        return;
    scene_cell* cell = r.cells[static_cast<size_t>(n - 1)];
    QRect area = cell->name_area();
    area.moveTopLeft(ui_screen_area(cell).topLeft() + area.topLeft());
    edit_text(
        [](QWidget* target, uint16_t id, uint16_t, void*, const std::string& text) {
            app_core* c = ui_core();
            // The edit ends later, when the target may be gone or not a scene_cell; then nothing
            // is written.
            auto* cell = qobject_cast<scene_cell*>(target);
            if (!c || !cell)
                return;
            scene_set_name(c->scenes, id, text);
            // Shows the name the store returns after the write, not the typed text.
            cell->set_name(scene_name(c->scenes, id));
        },
        area, cell, static_cast<uint16_t>(n), 0, nullptr, scene_name(core->scenes, n));
}

void key_pressed(scene_key_kind key)
{
    scene_record* r = scene_page_record();
    app_core* core = ui_core();
    if (!r || !core)
        return;
    const int n = scene_page_selected();
    // 0 means no cell is checked: a toast asks for a choice and no key acts.
    if (n == 0) {
        toast(lang_lookup("请选择一个场景模式!"), COLOR_YELLOW, SCENE_CHOOSE_NOTICE_MS);
        return;
    }
    switch (key) {
    case KEY_RENAME:
        rename_scene(*r, n);
        break;
    case KEY_CALL:
        scene_confirm(SCENE_KIND_CALL, n);
        break;
    case KEY_SAVE:
        scene_confirm(SCENE_KIND_SAVE, n);
        break;
    case KEY_IMPORT:
        // The chosen scene is kept and any text already pending is discarded, so only the file
        // opened now is imported, later, by pick_up.
        r->import_scene = n;
        scene_pending().discard();
        scene_file_open(ui_top());
        break;
    case KEY_EXPORT:
        // A second export while one runs is ignored.
        if (!scene_export_running(core->scene_work))
            scene_export_start(core->scene_work, n);
        break;
    }
}

// Every 20 ms while the page is shown: an opened file's text goes into the
// scene chosen for it. While a transfer runs the text waits for its end.
void pick_up()
{
    scene_record* r = scene_page_record();
    app_core* core = ui_core();
    if (!r || !core || scene_transfer_running(core->scene_work))
        return;
    std::optional<std::string> text = scene_pending().take();
    // The pending text is taken before import_scene is checked, so text with no chosen scene (0)
    // is dropped.
    if (text && r->import_scene >= 1)
        scene_import_start(core->scene_work, r->import_scene, *text);
}

void scene_create(page_object* page, page_id)
{
    scene_record& r = page_record_attach<scene_record>(page, g_scene);

    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 8, 24, 24);
    col->setSpacing(16);
    r.header = setting_label(page, 22);
    col->addWidget(r.header);

    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    std::vector<QAbstractButton*> members;
    // Scene n goes to row (n−1)/6, column (n−1)%6; for example, scene 8 lands at row 1, column 1.
    for (int n = 1; n <= SCENE_COUNT; ++n) {
        auto* cell = new scene_cell(n, page);
        r.cells[static_cast<size_t>(n - 1)] = cell;
        members.push_back(cell);
        grid->addWidget(cell, (n - 1) / SCENE_GRID_COLUMNS, (n - 1) % SCENE_GRID_COLUMNS);
    }
    for (int c = 0; c < SCENE_GRID_COLUMNS; ++c)
        grid->setColumnStretch(c, 1);
    r.grid = radio_group_create(members, page);
    col->addLayout(grid);
    col->addStretch(1);

    auto* keys = new QHBoxLayout;
    keys->setSpacing(16);
    const std::pair<text_btn**, scene_key_kind> key_list[] = {
        {&r.rename_key, KEY_RENAME}, {&r.call_key, KEY_CALL}, {&r.save_key, KEY_SAVE},
        {&r.import_key, KEY_IMPORT}, {&r.export_key, KEY_EXPORT},
    };
    // Each lambda captures its own kind by value, so each key calls key_pressed with the kind
    // paired to its slot.
    for (auto [slot, kind] : key_list) {
        text_btn* b = setting_key(page);
        b->setMinimumWidth(150);
        *slot = b;
        keys->addWidget(b);
        QObject::connect(b, &QAbstractButton::clicked, page, [kind] { key_pressed(kind); });
    }
    keys->addStretch(1);
    col->addLayout(keys);
    retranslate(r);
    // The header shows 0 until scene_enter reads the current scene.
    show_header(r, 0);
}

void scene_enter(page_object* page)
{
    auto* r = page->data_as<scene_record>();
    app_core* core = ui_core();
    if (!r || !core)
        return;
    // The current value is requested, then the stored value is used at once; a later change
    // arrives through scene_param_changed, which updates header and frame again.
    param_request(core->store, ID_SCENE_CURRENT);
    const uint16_t current = param_get(core->store, ID_SCENE_CURRENT);
    select_current(*r, current);
    show_header(*r, current);
    for (int n = 1; n <= SCENE_COUNT; ++n)
        r->cells[static_cast<size_t>(n - 1)]->set_name(scene_name(core->scenes, n));
    // A transfer's text stays too: its overlay is still up.
    if (!scene_progress_running(core->scene_work) && !scene_transfer_running(core->scene_work))
        status_overlay_set_text("");
    retranslate(*r);
    // Stopping before starting keeps re-entering from leaving two pickup timers running.
    timer_stop(core->timers, r->pickup_timer);
    r->pickup_timer = timer_start_repeating(core->timers, SCENE_PICKUP_MS, pick_up);
}

void scene_leave(page_object* page)
{
    auto* r = page->data_as<scene_record>();
    app_core* core = ui_core();
    if (!r || !core)
        return;
    timer_stop(core->timers, r->pickup_timer);
    r->pickup_timer = TIMER_NONE;
}

void scene_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<scene_record>();
    // Only the current-scene parameter matters here; its value is the scene number.
    if (!r || id != ID_SCENE_CURRENT)
        return;
    show_header(*r, value);
    select_current(*r, value);
}

void scene_name_changed(page_object* page, uint8_t n, const char* text)
{
    auto* r = page->data_as<scene_record>();
    // Numbers outside 1..SCENE_COUNT are ignored, since they index cells directly.
    if (r && n >= 1 && n <= SCENE_COUNT)
        r->cells[n - 1u]->set_name(text);
}

// Registers the page descriptor during static initialisation of this file.
const bool registered = page_register(scene_page_desc());

}  // namespace

scene_cell::scene_cell(int scene, QWidget* parent) : QAbstractButton(parent), scene_(scene)
{
    setCheckable(true);
    setMinimumHeight(CELL_H);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void scene_cell::set_name(const std::string& name)
{
    const QString n = QString::fromStdString(name);
    // Repaints only when the name really changes.
    if (n == name_)
        return;
    name_ = n;
    update();
}

void scene_cell::set_current(bool current)
{
    if (current == current_)
        return;
    current_ = current;
    update();
}

// The lower half of the cell, inset 8 px on the left, right and bottom; for example, a 200×112
// cell gives QRect(8, 56, 184, 48).
QRect scene_cell::name_area() const { return QRect(8, height() / 2, width() - 16, height() / 2 - 8); }

void scene_cell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Checked wins over pressed, and pressed wins over the plain background.
    const color565 bg = isChecked() ? CELL_CHECKED : isDown() ? CELL_PRESSED : CELL_BG;
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor565(bg));
    // The half-pixel inset keeps the antialiased edge inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CELL_RADIUS, CELL_RADIUS);
    if (current_) {
        // Inset by half the pen width so the 3 px frame lies inside the cell. The radius shrinks
        // by the same amount, 8 − 1.5 = 6.5, to follow the background's corners.
        const qreal inset = CURRENT_FRAME / 2.0;
        p.setPen(QPen(qcolor565(CELL_CURRENT), CURRENT_FRAME));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), CELL_RADIUS - inset,
                          CELL_RADIUS - inset);
    }
    p.setPen(qcolor565(0xFFFF));
    p.setFont(*font_get(NUMBER_PX));
    // The number fills the upper half, and the name is cut with a trailing ellipsis to the width
    // of name_area.
    p.drawText(QRect(0, 8, width(), height() / 2 - 8), Qt::AlignCenter, QString::number(scene_));
    const QFont& name_font = *font_get(NAME_PX);
    p.setFont(name_font);
    const QRect area = name_area();
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop,
               QFontMetrics(name_font).elidedText(name_, Qt::ElideRight, area.width()));
}

scene_record::~scene_record()
{
    // Also stops the pickup timer if the page is destroyed while shown.
    if (app_core* core = ui_core())
        timer_stop(core->timers, pickup_timer);
}

page_desc scene_page_desc()
{
    page_desc d;
    d.id = PAGE_SET_SCENE;
    d.name = "set_scene";
    d.create = scene_create;
    d.enter = scene_enter;
    d.leave = scene_leave;
    d.param_changed = scene_param_changed;
    d.scene_name = scene_name_changed;
    return d;
}

scene_record* scene_page_record() { return g_scene ? g_scene->data_as<scene_record>() : nullptr; }

int scene_page_selected()
{
    scene_record* r = scene_page_record();
    if (!r)
        return 0;
    // Returns 0 when the page was never created or no cell is checked.
    auto* cell = qobject_cast<scene_cell*>(radio_group_checked(r->grid));
    return cell ? cell->scene() : 0;
}

void scene_confirm(int kind, int scene, std::function<void(void*)> after, void* arg)
{
    app_core* core = ui_core();
    // With no core, a box already open, a refusal from the scene work or a scene outside
    // 1..SCENE_COUNT, no box opens and after never runs.
    if (!core || g_confirm || scene_confirm_refused(core->scene_work) || scene < 1 || scene > SCENE_COUNT)
        return;
    // Any kind other than SCENE_KIND_CALL is asked as a save.
    const char* question = kind == SCENE_KIND_CALL ? "调用场景%d. 是否继续?" : "保存场景%d. 是否继续?";
    g_confirm = msgbox(nullptr, tr_format(question, scene), {lang_lookup("确认"), lang_lookup("取消")},
                       [kind, scene, after = std::move(after), arg](message_box* box, int button) {
                           // g_confirm is cleared and the box deleted first, so a new confirmation
                           // can open. Only button 0, the confirm key, starts the work, and after
                           // runs only after that start.
                           g_confirm = nullptr;
                           msgbox_delete(box);
                           app_core* c = ui_core();
                           if (button != 0 || !c)
                               return;
                           scene_progress_start(c->scene_work, kind, scene);
                           if (after)
                               after(arg);
                       });
}

message_box* scene_confirm_box() { return g_confirm; }

void scene_page_connect(app_core& app)
{
    scene_job_view& v = app.scene_work.view;
    // These adapters hand the core's std::string texts to the overlay and toast functions as C
    // strings.
    v.overlay_show = [](const std::string& text, uint16_t color) { status_overlay_show(text.c_str(), color); };
    v.overlay_hide = status_overlay_hide;
    v.overlay_set_text = [](const std::string& text) { status_overlay_set_text(text.c_str()); };
    v.overlay_visible = status_overlay_visible;
    v.notice = [](const std::string& text, uint16_t color, uint32_t ms, bool blocking) {
        toast(text.c_str(), color, ms, nullptr, blocking);
    };
    // The exported text is moved into the save dialog, parented to the top widget.
    v.exported = [](std::string text) { scene_file_save(ui_top(), std::move(text)); };
}
