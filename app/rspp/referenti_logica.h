#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orv {

// One person who answers for the scope.
struct Referente {
    QString nome;
    QString azienda;
    QStringList aziendeSeguite;
    bool operator==(const Referente &) const = default;
};

// Company name to the companies of its group.
using MappaGruppi = QHash<QString, QStringList>;

// The scope companies plus every company whose group lists one of them.
QSet<QString> aziendeCoprenti(const MappaGruppi &gruppi, const QStringList &ambito);

// The referents whose company is in the scope, or whose group lists a scope company.
QList<Referente> hrPerAmbito(const QList<Referente> &referenti, const MappaGruppi &gruppi,
                             const QStringList &ambito);

// The referents who follow at least one scope company.
QList<Referente> rsppPerAmbito(const QList<Referente> &referenti, const QStringList &ambito);

} // namespace orv
