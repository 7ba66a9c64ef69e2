#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orv {

// One person who answers for the scope.
struct ReferenteAmbito {
    QString nome;
    QString azienda;
    QStringList aziendeSeguite;
    bool operator==(const ReferenteAmbito &) const = default;
};

// Company name to the companies of its group.
using MappaGruppi = QHash<QString, QStringList>;

// The scope companies plus every company whose group lists one of them.
QSet<QString> aziendeCoprenti(const MappaGruppi &gruppi, const QStringList &ambito);

// The referents whose company is in the scope, or whose group lists a scope company.
QList<ReferenteAmbito> hrPerAmbito(const QList<ReferenteAmbito> &referenti,
                                   const MappaGruppi &gruppi, const QStringList &ambito);

// The referents who follow at least one scope company.
QList<ReferenteAmbito> rsppPerAmbito(const QList<ReferenteAmbito> &referenti,
                                     const QStringList &ambito);

} // namespace orv
