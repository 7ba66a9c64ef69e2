#pragma once

#include "backend/schema/info_utenti_record.h"
#include "platform/core/stream.h"
#include "platform/db/path.h"

#include <QColor>
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace orv {

class TesselFlowTheme;

// The colour of a customer's tile by the cart's state: 0 or none green,
// 1 yellow, 2 red, 3 grey, anything else light beige.
QColor coloreStatoCarrello(std::optional<qint64> stato, const TesselFlowTheme &tema);

// Follows the HR-side record of a customer (its allergies). Employee numbers
// are unique only within a company and a kitchen serves several, so the record
// is the one of the number and the company of the customer's users document;
// without that document, or with number 0, nobody is found (never by number
// alone: another company's person could be shown). Calls back with the record
// or none, at each change.
class SeguiInfoCliente : public QObject {
    Q_OBJECT
public:
    using Risposta = std::function<void(const std::optional<InfoUtentiRecord> &)>;

    SeguiInfoCliente(std::optional<db::DocumentReference> utente, Risposta risposta,
                     QObject *parent);
    // Called instead of an answer when the customer's users document cannot
    // be read, or the live query is refused before its first answer.
    void seFallisce(std::function<void()> fallita);

private:
    QCoro::Task<void> leggiUtente(db::DocumentReference utente);
    void ascolta(qint64 numero, const QString &azienda);
    void fallisci();

    Risposta m_risposta;
    std::function<void()> m_fallita;
    bool m_fallitaPrima = false;
    core::Subscription m_ascolto;
};

} // namespace orv
