#pragma once

#include "platform/ui/long_list.h"
#include "tessel_flow/theme/icons.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace orv {

// A popup choice list that may hold a company's people: the rows of
// ListaSceltaPopup, built only while in view and kept by key, so a new
// search changes only the rows that come and go.
class ListaSceltaLungaPopup : public QWidget {
    Q_OBJECT
public:
    ListaSceltaLungaPopup(const QString &testoVuoto, FFIcon icona,
                          std::function<void(const QString &chiave)> onScegli,
                          QWidget *parent = nullptr);

    // The rows in order: unique keys and their labels (same length).
    void mostra(const QStringList &chiavi, const QStringList &etichette);
    ui::LongListView *vista() const { return m_vista; }

private:
    FFIcon m_icona;
    std::function<void(const QString &)> m_onScegli;
    ui::KeyedListModel<QString> *m_modello = nullptr;
    ui::LongListView *m_vista = nullptr;
    QWidget *m_vuoto = nullptr;
};

} // namespace orv
