#pragma once

#include "custom_code/actions/result_map.h"
#include "platform/core/result.h"
#include "rspp/requisiti_dipendenti.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace orv {

// One employee of the reminder.
struct DipSollecito {
    QString nome;
    QString azienda;
    QList<DocEtichettato> documenti;
    QStringList mancanti;
    QStringList fascicolo;
};

struct DocAziendaleSollecito {
    QString azienda;
    QString etichetta;
    DataFacoltativa dataScadenza;
};

struct HrSollecito {
    QString uid;
    QString nome;
    QString email;
    bool operator==(const HrSollecito &) const = default;
};

struct EsitoSollecito {
    int inviate = 0;
};

// An employee as the reminder gathers him: name, company, current documents.
struct DipendenteSollecito {
    QString nome;
    QString azienda;
    QList<DocPersona> documenti;
};

QList<DipSollecito> dipendentiPerSollecito(const QList<DipendenteSollecito> &dipendenti,
                                           const QDate &oggi,
                                           const QList<RequisitoDoc> &obbligatori,
                                           const QList<RequisitoDoc> &fascicolo,
                                           const QList<QList<RequisitoDoc>> &perDipendente);

QString _quando(const QDateTime &scadenza, const QDate &oggi);
QString oggettoSollecito(const QString &etichettaAmbito, const QDate &oggi);

// (company, type label) of an expected company document that is absent.
using AttesoSollecito = QPair<QString, QString>;

QString bozzaSollecito(const QString &etichettaAmbito, const QList<AttesoSollecito> &attesiAssenti,
                       const QList<DocAziendaleSollecito> &documentiAziendali,
                       const QList<DipSollecito> &dipendenti, const QString &mittente,
                       const QList<IncaricoScoperto> &incarichiInScadenza,
                       const QList<IncaricoScoperto> &incarichiScoperti, const QDate &oggi);

// The server call's arguments, in the order the server reads them.
ResultMap argomentiSollecito(const QStringList &aziende, const QStringList &destinatariUid,
                             bool includiCasellaHr, bool copiaAlMittente, const QString &oggetto,
                             const QString &testo);

// Sends the reminder through the server; fails with the server's message or
// "Invio fallito".
QCoro::Task<core::Result<EsitoSollecito>>
inviaSollecitoRspp(QStringList aziende, QStringList destinatariUid, bool includiCasellaHr,
                   bool copiaAlMittente, QString oggetto, QString testo);

} // namespace orv
