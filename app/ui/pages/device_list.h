// The device list: a cover over the whole screen (80 % black) holding a box
// that lists the mixers found on the local networks by name and address.
// The operator connects to one, or to a typed address, or carries on without
// a mixer ("DEMO"). A search runs on a worker thread and lasts about a
// second at most; the box shows that it is searching, and the window keeps
// running meanwhile.
#pragma once
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "app/protocol/discovery.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class spinner;

constexpr uint32_t DEVICE_LIST_SEARCH_DELAY_MS = 100;
constexpr uint16_t DEVICE_ADDRESS_GREY = 0x8410;

// What the list needs from the shell; each may stay empty.
struct device_hooks {
    // The list opens: the link lets go of its mixer.
    std::function<void()> release;
    // One whole search, run on a worker thread; `cancel` asks it to end early.
    std::function<std::vector<discovery_entry>(const std::atomic<bool>& cancel)> search;
    // CONNECT: the link talks to this mixer (IPv4, host order) from now on.
    std::function<void(uint32_t address)> connect;
};
device_hooks& device_list_hooks();

// One mixer of the list: its name, and its address in grey beside it (or
// the address alone, in white, when the name is empty). Checkable; the
// list keeps one entry checked at most.
class device_entry : public QAbstractButton {
    Q_OBJECT
public:
    device_entry(const discovery_entry& mixer, QWidget* parent);
    uint32_t address() const { return address_; }
    QLabel* name_label() const { return name_; }
    QLabel* address_label() const { return addr_; }   // null when the name is empty

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    uint32_t address_;
    QLabel* name_ = nullptr;
    QLabel* addr_ = nullptr;
};

class device_list_box : public QWidget {
    Q_OBJECT
public:
    explicit device_list_box(QWidget* parent);
    // Stops a running search (within one slice of it) before the box goes.
    ~device_list_box() override;

    // Empties the list and searches again; nothing while a search runs.
    void start_search();
    bool searching() const { return worker_.joinable(); }
    // Searches that have ended and shown their result.
    int searches_done() const { return searches_done_; }

    // CONNECT: the checked entry, else the typed address; nothing when
    // neither is given. A typed text that is no usable address is refused
    // with a red notice and the list stays open.
    void connect_clicked();

    const std::vector<device_entry*>& entries() const { return entries_; }
    device_entry* checked_entry() const;
    QPushButton* refresh_key() const { return refresh_; }
    QPushButton* connect_key() const { return connect_; }
    QPushButton* demo_key() const { return demo_; }
    QLineEdit* address_edit() const { return address_; }
    QLabel* status_label() const { return status_; }

private:
    void show_result(std::vector<discovery_entry> found);
    void uncheck_all();

    QPushButton* refresh_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* demo_ = nullptr;
    QLineEdit* address_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* status_ = nullptr;
    spinner* spin_ = nullptr;
    QButtonGroup* group_ = nullptr;
    std::vector<device_entry*> entries_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    int searches_done_ = 0;
};

// Opens the list (or brings it to the front): the link lets go of its
// mixer, and a search starts 100 ms later.
void device_list_open();
// True while the list is open; the supervision tick then holds off its
// periodic requests.
bool device_list_is_open();
// Closes the list as DEMO does: the link keeps no mixer.
void device_list_close();
// The open list's box, or null.
device_list_box* device_list_box_get();
