/*
 * Decides whether an employee's record may be used and keeps that answer current.
 * `accessoDipendente` is the bare rule; `PerimetroDipendenti` feeds it the signed-in user and the
 * last company list received, and `SeguiDipendente` adds the route's record and, on request, its
 * live document. Changes travel up as `cambiato`, which carries no value: the listener asks again
 * through `esito`, `inAttesa` or `record`.
 */
#include "componenti_a/componenti/hr/dipendente/accesso_dipendente.h"

#include "app_state/app_state.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/navigazione/segui_query.h"
#include "tessel_flow/router/nav.h"

#include <QPointer>

namespace orv {

EsitoAccesso accessoDipendente(const QString &aziendaRecord, bool utenteNoto, bool amministratore,
                               const std::optional<QStringList> &perimetro) {
    // The order of the tests matters: nobody can be judged before the user is known, and the
    // administrator is accepted before the perimeter is looked at, so that answer does not wait
    // for the list.
    if (!utenteNoto)
        return EsitoAccesso::inAttesa;
    if (amministratore)
        return EsitoAccesso::accettato;
    if (!perimetro)
        return EsitoAccesso::inAttesa;
    const QString azienda = aziendaRecord.trimmed();
    // A record without a company is refused even if the perimeter holds a blank name. Otherwise "
    // Acme " matches "Acme", but "acme" does not, as case counts.
    if (azienda.isEmpty())
        return EsitoAccesso::rifiutato;
    for (const QString &a : *perimetro) {
        if (a.trimmed() == azienda)
            return EsitoAccesso::accettato;
    }
    return EsitoAccesso::rifiutato;
}

PerimetroDipendenti::PerimetroDipendenti(QObject *parent)
    : QObject(parent) {
    QPointer<PerimetroDipendenti> self(this);
    m_utente = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            if (self)
                Q_EMIT self->cambiato();
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("accesso_dipendente: record utente"));
    m_aziende = streamNomiAziendePerimetro(FFAppState::instance().aziendePredefinite)
                    .subscribe(
                        [self](const QStringList &nomi) {
                            if (!self)
                                return;
                            // The empty list given while the record is missing
                            // is no perimeter yet.
                            if (!currentUserRecord())
                                return;
                            self->m_perimetro = nomi;
                            Q_EMIT self->cambiato();
                        },
                        [self](const core::StreamError &e) {
                            // An error after a list has arrived leaves that list in force; only
                            // the first read can end in the empty perimeter.
                            qWarning("perimetro dipendenti: %s", qPrintable(e.code));
                            // Never read: an empty perimeter refuses instead of waiting.
                            if (!self || self->m_perimetro)
                                return;
                            self->m_perimetro = QStringList();
                            Q_EMIT self->cambiato();
                        });
}

EsitoAccesso PerimetroDipendenti::esito(const QString &aziendaRecord) const {
    const bool noto = currentUserRecord().has_value();
    // The administrator question is asked only once the user's record is there; `noto`
    // short-circuits it.
    return accessoDipendente(aziendaRecord, noto, noto && isAmministratoreCorrente(), m_perimetro);
}

std::optional<InfoUtentiRecord>
PerimetroDipendenti::accettato(const std::optional<InfoUtentiRecord> &record) const {
    // Waiting and refused both come out as none here; callers that must tell them apart ask
    // `inAttesa`.
    if (!record || esito(record->azienda()) != EsitoAccesso::accettato)
        return std::nullopt;
    return record;
}

bool PerimetroDipendenti::inAttesa(const std::optional<InfoUtentiRecord> &record,
                                   const QWidget *pagina) const {
    // Without a record there is no company to judge, so only a page still loading its documents
    // counts as waiting. With no page given, a missing record is final.
    if (!record)
        return pagina && pageDocumentsLoading(pagina);
    return esito(record->azienda()) == EsitoAccesso::inAttesa;
}

SeguiDipendente::SeguiDipendente(std::optional<InfoUtentiRecord> rotta, bool segueDocumento,
                                 QWidget *pagina)
    : QObject(pagina)
    , m_rotta(std::move(rotta))
    , m_segue(segueDocumento)
    , m_pagina(pagina)
    , m_perimetro(new PerimetroDipendenti(this)) {
    // The perimeter object is a child of this one, and this one a child of the page, so the
    // connection ends with the page.
    connect(m_perimetro, &PerimetroDipendenti::cambiato, this, &SeguiDipendente::valuta);
    QPointer<SeguiDipendente> self(this);
    // Once the page stands in its route: only then is it known whether the
    // route still reads the record.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Set before the call, because `valuta` returns at once while it is false. Perimeter
            // changes that came earlier were dropped there, and this call makes up for them.
            self->m_deciso = true;
            self->valuta();
        },
        Qt::QueuedConnection);
}

bool SeguiDipendente::inAttesa() const {
    return !m_deciso || m_perimetro->inAttesa(m_rotta, m_pagina);
}

std::optional<InfoUtentiRecord> SeguiDipendente::record() const {
    if (inAttesa())
        return std::nullopt;
    // The rule is applied to the record actually returned: if the live document moves to a company
    // outside the perimeter, the answer turns to none although the route's record was accepted.
    return m_perimetro->accettato(m_vivo ? m_vivo : m_rotta);
}

void SeguiDipendente::valuta() {
    if (!m_deciso)
        return;
    // `valuta` runs at every perimeter change, so the `active` test keeps it from opening a second
    // subscription. The document is followed only after the route's record is accepted, and only
    // if its reference has a path.
    if (m_segue && !m_documento.active() && m_perimetro->accettato(m_rotta) &&
        !m_rotta->reference().path().isEmpty()) {
        QPointer<SeguiDipendente> self(this);
        m_documento = InfoUtentiRecord::getDocument(m_rotta->reference())
                          .subscribe(
                              [self](const InfoUtentiRecord &r) {
                                  if (!self)
                                      return;
                                  self->m_vivo = r;
                                  Q_EMIT self->cambiato();
                              },
                              // The route's record stands in while the stream offers none.
                              [self](const core::StreamError &) {
                                  if (!self)
                                      return;
                                  self->m_vivo.reset();
                                  Q_EMIT self->cambiato();
                              });
    }
    // Sent even when no document is followed, since the perimeter itself may have changed the
    // answer.
    Q_EMIT cambiato();
}

QString chiavePersona(const std::optional<InfoUtentiRecord> &record) {
    if (!record)
        return QStringLiteral("—");
    // The company is not trimmed, so "Acme" and "Acme " give different keys.
    return QString::number(record->idUtente()) + QStringLiteral("·") + record->azienda();
}

} // namespace orv
