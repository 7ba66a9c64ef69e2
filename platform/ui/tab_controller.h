#pragma once

#include <QObject>

namespace orv::ui {

// The current tab of a set of tabs, shared by a tab bar and the view under
// it. Moving to another index tells every listener.
class TabController : public QObject {
    Q_OBJECT
public:
    explicit TabController(int length, int initialIndex = 0, QObject *parent = nullptr);

    int length() const { return m_length; }
    int index() const { return m_index; }
    int previousIndex() const { return m_previous; }

    // Moves to the tab (a tap or code); an index out of range is ignored.
    void animateTo(int index);
    void setIndex(int index) { animateTo(index); }

Q_SIGNALS:
    void indexChanged(int index);

private:
    int m_length;
    int m_index;
    int m_previous;
};

} // namespace orv::ui
