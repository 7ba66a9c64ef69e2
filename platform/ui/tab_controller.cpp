/*
 * Keeps the current and previous tab index, signalling accepted moves only.
 */
#include "platform/ui/tab_controller.h"

namespace orv::ui {

TabController::TabController(int length, int initialIndex, QObject *parent)
    : QObject(parent)
    , m_length(std::max(0, length))
    , m_index(m_length > 0 ? std::clamp(initialIndex, 0, m_length - 1) : 0)
    , m_previous(m_index) {}

void TabController::animateTo(int index) {
    if (index < 0 || index >= m_length || index == m_index)
        return;
    m_previous = m_index;
    m_index = index;
    Q_EMIT indexChanged(index);
}

} // namespace orv::ui
