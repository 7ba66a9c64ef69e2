#pragma once

#include "backend/schema/info_utenti_record.h"
#include "platform/core/stream.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace orv {

// Whether an HR page may show and change an employee's record.
enum class EsitoAccesso {
    inAttesa,  // the signed-in user or the perimeter has not arrived yet
    accettato, // the platform administrator, or a company of the user's perimeter
    rifiutato, // another company: shown as if there were no record
};

// The platform administrator sees every company; anyone else only the
// companies of the perimeter (compared trimmed). Without the user's record or
// the perimeter it waits: missing data never refuses.
EsitoAccesso accessoDipendente(const QString &aziendaRecord, bool utenteNoto, bool amministratore,
                               const std::optional<QStringList> &perimetro);

// The same rule for the signed-in user, following the user's record and the
// perimeter live. Tells `cambiato` whenever the answer may have changed.
class PerimetroDipendenti : public QObject {
    Q_OBJECT
public:
    explicit PerimetroDipendenti(QObject *parent = nullptr);

    EsitoAccesso esito(const QString &aziendaRecord) const;
    // The record as a page may use it: none while waiting or refused.
    std::optional<InfoUtentiRecord> accettato(const std::optional<InfoUtentiRecord> &record) const;
    // Waiting for the user, the perimeter or (when `pagina` is a routed page
    // still reading its document parameters) the record itself.
    bool inAttesa(const std::optional<InfoUtentiRecord> &record, const QWidget *pagina) const;

Q_SIGNALS:
    void cambiato();

private:
    std::optional<QStringList> m_perimetro;
    core::Subscription m_utente;
    core::Subscription m_aziende;
};

// The employee record of a routed HR page, as the page may use it: the
// route's record, or with `segueDocumento` its document followed live once it
// is accepted. Waits (first decision after the page is in place) for the
// route's documents, the signed-in user and the perimeter.
class SeguiDipendente : public QObject {
    Q_OBJECT
public:
    SeguiDipendente(std::optional<InfoUtentiRecord> rotta, bool segueDocumento, QWidget *pagina);

    bool inAttesa() const;
    // The accepted record; none when absent or refused.
    std::optional<InfoUtentiRecord> record() const;

Q_SIGNALS:
    void cambiato();

private:
    void valuta();

    std::optional<InfoUtentiRecord> m_rotta;
    std::optional<InfoUtentiRecord> m_vivo;
    bool m_segue;
    QWidget *m_pagina;
    bool m_deciso = false;
    PerimetroDipendenti *m_perimetro;
    core::Subscription m_documento;
};

// The pair of employee number and company that finds a person's documents:
// "12·Acme"; without a record one fixed text.
QString chiavePersona(const std::optional<InfoUtentiRecord> &record);

} // namespace orv
