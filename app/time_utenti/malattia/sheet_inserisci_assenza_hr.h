/*
 * Declares the state of the sheet: whom the absence is for, the period and kind being chosen, and
 * the widgets that show them. The pickers change that state, aggiorna() shows it and salva() sends
 * it.
 */
#pragma once

#include "components/navigazione/componenti_condivisi.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/form_field_controller.h"

#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace orv {

class FFButtonWidget;

// The sheet in which HR records an already approved justified absence for one
// employee: whole days, or hours of one day for the hourly kinds.
class SheetInserisciAssenzaHR : public RiquadroNav {
    Q_OBJECT
public:
    SheetInserisciAssenzaHR(qint64 idUtente, QString nomeDipendente, QString azienda,
                            QDateTime giorno, QWidget *parent = nullptr);

private:
    QCoro::Task<void> scegliData(bool inizio);
    QCoro::Task<void> scegliOra(bool inizio);
    QCoro::Task<void> salva();
    void mostraTipologie();
    void aggiorna();
    bool oraria() const;

    qint64 m_idUtente;
    QString m_nome;
    QString m_azienda;
    // Must stay declared before m_fine, which the constructor initialises from it: members are
    // initialised in declaration order.
    QDate m_inizio;
    QDate m_fine;
    // The starting times already pass the check in salva(), which wants the end after the start.
    QTime m_oraInizio{9, 0};
    QTime m_oraFine{11, 0};
    FormFieldController<QString> m_tipo;
    // Empty until the first list of kinds arrives.
    QStringList m_tipologie;
    core::Subscription m_liste;

    QVBoxLayout *m_postoTipologia = nullptr;
    QWidget *m_tipologia = nullptr;
    FFButtonWidget *m_dal = nullptr;
    FFButtonWidget *m_al = nullptr;
    QWidget *m_orari = nullptr;
    FFButtonWidget *m_dalle = nullptr;
    FFButtonWidget *m_alle = nullptr;
    QLineEdit *m_note = nullptr;
    QLineEdit *m_protocollo = nullptr;
};

} // namespace orv
