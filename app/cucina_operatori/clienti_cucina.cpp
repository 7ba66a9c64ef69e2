/*
 * Turns a cart's state into a tile colour and finds the record holding a customer's allergies. The
 * lookup goes in two steps: a single read of the users document gives the number and company, then
 * a live query on that pair reports every change through one callback. A missing document, number
 * 0 or an empty company answers none, while a failed read or query goes to a separate failure
 * callback, so unknown allergies never pass for absent ones.
 */
#include "cucina_operatori/clienti_cucina.h"

#include "backend/backend.h"
#include "backend/schema/users_record.h"
#include "platform/db/query.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QPointer>

namespace orv {

QColor coloreStatoCarrello(std::optional<qint64> stato, const TesselFlowTheme &tema) {
    switch (stato.value_or(0)) {
    case 0:
        return tema.appleVerde();
    case 1:
        return tema.appleGiallo();
    case 2:
        return tema.appleRosso();
    case 3:
        return tema.grigio();
    default:
        return QColor(0xF3, 0xF0, 0xE8);
    }
}

SeguiInfoCliente::SeguiInfoCliente(std::optional<db::DocumentReference> utente, Risposta risposta,
                                   QObject *parent)
    : QObject(parent)
    , m_risposta(std::move(risposta)) {
    // The read is a coroutine left to run on its own, so the constructor returns without waiting
    // for it.
    if (utente) {
        static_cast<void>(leggiUtente(*utente));
    } else {
        // Answered after the constructor, as a read would be.
        QPointer<SeguiInfoCliente> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->m_risposta(std::nullopt);
            },
            Qt::QueuedConnection);
    }
}

QCoro::Task<void> SeguiInfoCliente::leggiUtente(db::DocumentReference utente) {
    QPointer<SeguiInfoCliente> self(this);
    const core::Result<UsersRecord> letto = co_await UsersRecord::getDocumentOnce(utente);
    // The object may be deleted while the read is pending, so no member is touched after the wait
    // until this check passes.
    if (!self)
        co_return;
    if (!letto.ok()) {
        // Only a customer without a record has no allergies; a refused or
        // failed read leaves them unknown, never empty.
        if (letto.errorCode() == QLatin1String(db::code::NotFound)) {
            m_risposta(std::nullopt);
            co_return;
        }
        qWarning("allergie del cliente: %s", qPrintable(letto.errorCode()));
        fallisci();
        co_return;
    }
    ascolta(letto.value().numeroID(), letto.value().azienda());
}

void SeguiInfoCliente::seFallisce(std::function<void()> fallita) {
    m_fallita = std::move(fallita);
    // A read that failed at once, before its caller could be told.
    if (m_fallitaPrima && m_fallita) {
        // Cleared before the call, so an early failure is delivered once even if another callback
        // is set later.
        m_fallitaPrima = false;
        m_fallita();
    }
}

// With no failure callback set yet, the failure is only remembered, and seFallisce delivers it on
// registration.
void SeguiInfoCliente::fallisci() {
    if (m_fallita)
        m_fallita();
    else
        m_fallitaPrima = true;
}

void SeguiInfoCliente::ascolta(qint64 numero, const QString &azienda) {
    if (numero == 0 || azienda.isEmpty()) {
        m_risposta(std::nullopt);
        return;
    }
    QPointer<SeguiInfoCliente> self(this);
    QueryOptions opzioni;
    opzioni.queryBuilder = [numero, azienda](db::Query q) {
        return q.where(QStringLiteral("idUtente"), db::Op::Equal, numero)
            .where(QStringLiteral("azienda"), db::Op::Equal, azienda);
    };
    opzioni.singleRecord = true;
    m_ascolto = queryInfoUtentiRecord(opzioni).subscribe(
        [self](const QList<InfoUtentiRecord> &righe) {
            // An empty result is a real answer, nobody found, and stays distinct from the error
            // branch below.
            if (self)
                self->m_risposta(righe.isEmpty() ? std::nullopt
                                                 : std::optional<InfoUtentiRecord>(righe.first()));
        },
        [self](const core::StreamError &e) {
            // Allergies must not look absent when they could not be read.
            qWarning("allergie del cliente: %s", qPrintable(e.code));
            if (self)
                self->fallisci();
        });
}

} // namespace orv
