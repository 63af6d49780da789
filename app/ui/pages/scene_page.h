// The scenes page (page 15, inside the settings frame): the mixer's sixteen
// scenes ("modes") with their names and the current one, and five keys:
// rename, call, save, import from a scene file, export to one. Calls and
// saves go through a confirmation that the panel's scene keys use as well;
// the work itself (progress, transfers, file checks) is the core's
// scene_jobs, which this module connects to the toast, the status overlay
// and the file dialogs.
#pragma once
#include <QAbstractButton>
#include <QLabel>
#include <array>
#include <functional>
#include <string>

#include "app/protocol/scene_store.h"
#include "app/ui/page_manager.h"
#include "app/ui/widgets/buttons.h"
#include "app/util/core_timers.h"

struct app_core;
class message_box;
class radio_group;

constexpr int SCENE_GRID_COLUMNS = 6;
constexpr uint32_t SCENE_PICKUP_MS = 20;
constexpr uint32_t SCENE_CHOOSE_NOTICE_MS = 1500;

// One scene: its number and its name; checked while chosen.
class scene_cell : public QAbstractButton {
    Q_OBJECT
public:
    scene_cell(int scene, QWidget* parent);
    int scene() const { return scene_; }
    void set_name(const std::string& name);
    QString name() const { return name_; }
    // The mixer's current scene carries a frame, chosen or not.
    void set_current(bool current);
    bool current() const { return current_; }
    // Where the name is drawn, in the cell's coordinates.
    QRect name_area() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int scene_;
    QString name_;
    bool current_ = false;
};

struct scene_record : page_data {
    ~scene_record() override;
    page_object* page = nullptr;
    QLabel* header = nullptr;
    std::array<scene_cell*, SCENE_COUNT> cells{};
    radio_group* grid = nullptr;
    text_btn* rename_key = nullptr;
    text_btn* call_key = nullptr;
    text_btn* save_key = nullptr;
    text_btn* import_key = nullptr;
    text_btn* export_key = nullptr;
    int import_scene = 0;                // the scene an imported file goes into
    timer_id pickup_timer = TIMER_NONE;  // runs while the page is shown
};

page_desc scene_page_desc();
scene_record* scene_page_record();
// The chosen scene, 0 when none.
int scene_page_selected();

// Call (kind 1) or save (kind 0) scene n after the operator confirms. Does
// nothing while a confirmation is open, a call or save is watched, or the
// scene store still waits for a call. On OK the call or save starts and
// after(arg) runs. The page need not be shown.
void scene_confirm(int kind, int scene, std::function<void(void*)> after = {}, void* arg = nullptr);
// The open confirmation, or none.
message_box* scene_confirm_box();

// Shows the scene work of the core: notices as toasts, progress in the status
// overlay, an export's text through the save dialog.
void scene_page_connect(app_core& app);
