// Keeps one of several checkable buttons checked. A click checks the clicked
// member (again, if it already was) and calls the selection callback;
// radio_group_select checks without calling it.
#pragma once
#include <QAbstractButton>
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <vector>

class radio_group : public QObject {
    Q_OBJECT
public:
    using callback = std::function<void(radio_group*, QAbstractButton*)>;
    explicit radio_group(QObject* parent = nullptr) : QObject(parent) {}
    ~radio_group() override;

    // Members; empty slots are nullptr.
    std::vector<QAbstractButton*> members;
    std::vector<QMetaObject::Connection> handlers;
    int count = 0;                         // non-empty members
    QAbstractButton* checked = nullptr;
    callback on_select;

    void clicked(QAbstractButton* b);
};

// members may hold nullptr (empty slots). parent owns the group.
radio_group* radio_group_create(const std::vector<QAbstractButton*>& members, QObject* parent);
void radio_group_select(radio_group* g, QAbstractButton* member);
// Puts the non-empty objects into empty slots, growing the slots when needed;
// an empty list removes every member and its click handler.
void radio_group_add(radio_group* g, const std::vector<QAbstractButton*>& members);
QAbstractButton* radio_group_checked(const radio_group* g);
