#pragma once

#include "componenti_a/componenti/bs/b_slista_dipendenti_v/logica_scelta_dipendente.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/ridisegno_in_coda.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace orv {
namespace ui {
class LongListView;
template <typename T> class KeyedListModel;
} // namespace ui

class UsersRecord;

// Hands the opener the chosen employee's number (0 for none) and name.
using SceltaDipendente = std::function<QCoro::Task<void>(qint64 numero, QString nomeCognome)>;

PersonaScelta personaDaUtente(const UsersRecord &utente);

// The sheet "Scegli il dipendente": the company's active employees who clock
// in, live, with a search and an order; a choice of one, by click or key,
// reports it and closes the sheet. Only the cards in and near the view are made.
class BSlistaDipendentiVWidget : public QWidget {
    Q_OBJECT
public:
    BSlistaDipendentiVWidget(QString azienda, SceltaDipendente onScelta, QWidget *parent = nullptr);

    QString contatore() const;
    // The cards made now (those in and near the view), in order.
    QList<QWidget *> schede() const;
    // The people listed, in order (cards are made only for those in view).
    QList<PersonaScelta> mostrate() const;
    ui::LongListView *vista() const { return m_vista; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void ricalcola();
    void costruisciOrdine();
    QWidget *scheda(const PersonaScelta &persona, QWidget *parent);
    QCoro::Task<void> scegli(PersonaScelta persona);

    QString m_azienda;
    SceltaDipendente m_onScelta;
    OrdinamentoPersonale m_ordine = OrdinamentoPersonale::cognome;
    std::optional<QList<PersonaScelta>> m_persone;
    QLineEdit *m_cerca = nullptr;
    QWidget *m_pulisci = nullptr;
    QWidget *m_area = nullptr;
    QWidget *m_attesa = nullptr;
    QLabel *m_contatore = nullptr;
    QWidget *m_postoOrdine = nullptr;
    QWidget *m_ordineWidget = nullptr;
    ui::KeyedListModel<PersonaScelta> *m_righe = nullptr;
    ui::LongListView *m_vista = nullptr;
    QLabel *m_vuoto = nullptr;
    core::Subscription m_sottoscrizione;
    // A new order is drawn once its drop-down has closed.
    RidisegnoInCoda m_ordineDopo{this, [this] {
                                     costruisciOrdine();
                                     ricalcola();
                                 }};
};

// Opens the picker for a company over the window of `context`; completes when
// the sheet has closed.
QCoro::Task<void> apriSceltaDipendente(QWidget *context, QString azienda,
                                       SceltaDipendente onScelta);

} // namespace orv
