#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orv {

// The frame of the staff pages ("Personale" and the chart): the grey page and
// a panel 16 from the sides; returns the panel's column for the page's content.
// The bottom bar goes under the panel.
QVBoxLayout *pannelloPersonale(QWidget *pagina, int spazio);

// The bottom bar of the staff pages: "BACK", "Home" and the manager's "Menu",
// red from one waiting request upwards.
class BarraPersonale : public QWidget {
public:
    // `dopoMenu` runs when the menu sheet has closed, while the page is there.
    BarraPersonale(QWidget *pagina, std::function<void()> dopoMenu);

    // Builds the bar again: the user or the count changed.
    void monta();
    // Counts the signed-in user's waiting requests ("totale"), then builds again.
    QCoro::Task<void> contaPending();

private:
    QPointer<QWidget> m_pagina;
    std::function<void()> m_dopoMenu;
    int m_pending = 0;
};

} // namespace orv
