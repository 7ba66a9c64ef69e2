#pragma once

#include "components/navigazione/menu_bottom.h"
#include "platform/core/stream.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

// The bottom bar of the HR pages about one employee: "BACK", "Menu" for the
// users who may open it, "Home". After the first frame it counts the signed-in
// user's waiting requests ("totale"); from 1 upwards "Menu" turns red (and
// "BACK" too, with `tingeBack`). Built again at every change of the user's record.
class BarraPendingHR : public QWidget {
    Q_OBJECT
public:
    struct Opzioni {
        // The fill of "BACK" while it is not tinted; none: the bar's default.
        std::optional<QColor> coloreBack;
        bool tingeBack = false;
        // Runs when the menu sheet has closed.
        std::function<void()> dopoMenu;
    };

    explicit BarraPendingHR(Opzioni opzioni, QWidget *parent = nullptr);

    int pending() const { return m_pending; }
    MenuBottomWidget *barra() const { return m_barra; }

Q_SIGNALS:
    void contato(int pending);

private:
    void monta();
    QCoro::Task<void> conta();

    Opzioni m_opzioni;
    int m_pending = 0;
    QPointer<MenuBottomWidget> m_barra;
    core::Subscription m_record;
};

} // namespace orv
