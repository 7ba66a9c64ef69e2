#pragma once

#include "backend/schema/documenti_record.h"
#include "backend/schema/liste_record.h"
#include "backend/schema/users_record.h"
#include "platform/core/result.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// The safety profile of one company, read from its "liste" document.
struct ProfiloAzienda {
    QString ateco;
    QString atecoDescrizione;
    QStringList incarichiRichiesti;
    QStringList attestatiPerTutti;
    QMap<QString, qint64> minimiIncarichi;
    QString gruppoTariffaInail;
    QString voceTariffaInail;
    bool sorveglianzaSanitariaPerTutti = true;
    QStringList mansioniConSorveglianza;
    QStringList documentiAttesi;
    std::optional<QDateTime> profiloAggiornatoIl;
    QString profiloFonte;

    static ProfiloAzienda daRecord(const ListeRecord &liste);

    // "non indicato", code + " · " + description, or the code.
    QString etichettaAteco() const;
    // The required roles that are assignment kinds, in stored order.
    QStringList incarichiVeri(const QSet<QString> &slugIncarichi) const;
    // Own certificates for everybody, each once.
    QStringList attestatiPerTuttiDi(const QSet<QString> &slugIncarichi) const;
    // The profile's minimum, else the catalogue's, else 1.
    qint64 minimoIncarico(const QString &incarico, const QMap<QString, qint64> &minimi) const;
};

// The training catalogue: the "formazione" category.
struct CatalogoFormazione {
    QStringList incarichi;
    QMap<QString, qint64> minimi;
    QList<QStringList> obbligatorie;
    QSet<QString> universali;
};

// One read of the "formazione" category; four empty values without it.
QCoro::Task<core::Result<CatalogoFormazione>> incarichiDisponibili();

// The mandatory groups of alternatives from "obbligatorie" entries.
QList<QStringList> gruppiObbligatori(const QStringList &voci);
// The assignment kinds: the universal ones and those with a minimum above 0.
QSet<QString> slugIncarichi(const QMap<QString, qint64> &minimi, const QSet<QString> &universali);

// Worker counts; each value is absent while its inputs are.
struct ContiProfilo {
    std::optional<int> lavoratori;
    std::optional<QMap<QString, int>> coperti;
    std::optional<QList<QSet<QString>>> attestatiPerLavoratore;
};
ContiProfilo contiProfilo(const std::optional<QList<DocumentiRecord>> &attestati,
                          const QString &azienda, const QDate &oggi,
                          const std::optional<QList<UsersRecord>> &persone);
int copertiGruppo(const QList<QSet<QString>> &attestatiPerLavoratore, const QStringList &gruppo);

// A user that counts as a worker: operative and not a service account.
bool eLavoratore(const UsersRecord &utente);

using CoppiaCategoria = QPair<QString, QString>;
// The expected "category/sub-category" entries that are not present, in order.
QList<CoppiaCategoria> documentiAttesiMancanti(const QStringList &documentiAttesi,
                                               const QList<CoppiaCategoria> &presenti);
// The companies not in the set, ascending; duplicates remain.
QStringList aziendeSenzaProfilo(const QStringList &aziende, const QSet<QString> &conProfilo);

} // namespace orv
