#pragma once

#include "backend/schema/aziende_pubbliche_record.h"
#include "platform/core/stream.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orv {

// Company names are compared trimmed and case-sensitive; "TUTTE" is never a
// company.

// The register's names (studios left out), else the fallback's; a valid
// `selezionata` is always kept. Sorted by character code.
QStringList nomiAziende(const QList<AziendePubblicheRecord> &registro,
                        const QStringList &predefinite,
                        const std::optional<QString> &selezionata = std::nullopt);
// The group's valid names and the own company (kept even when "TUTTE"), sorted.
QStringList nomiAziendeDelGruppo(const QString &aziendaPropria, const QStringList &gruppo);
// All companies for the platform operator, else the own group.
QStringList nomiAziendeNelPerimetro(const QString &aziendaPropria, const QStringList &gruppo,
                                    const QString &livelloGestione,
                                    const QList<AziendePubblicheRecord> &registro,
                                    const QStringList &predefinite);
// Live: nomiAziende of the register.
core::Stream<QStringList> streamNomiAziende(const QStringList &predefinite);
// Live: the names the signed-in user may choose, following the user's record.
core::Stream<QStringList> streamNomiAziendePerimetro(const QStringList &predefinite);

// Both lists joined, without blank entries and exact repeats (untrimmed).
QStringList aziendeDropdown(const QStringList &prima, const QStringList &seconda);
// The company to select by default, or none.
std::optional<QString> aziendaAutoSelezionata(const std::optional<QString> &selezione,
                                              const QString &aziendaPropria,
                                              const QStringList &nomi);
// The company a page opens with ("" for an empty list).
QString aziendaDiApertura(const QString &aziendaPropria, const QStringList &nomi);

// The persons of the given companies, or all of them.
template <typename P>
QList<P> personaleNelPerimetro(const QStringList &aziende,
                               const std::function<QString(const P &)> &aziendaDi, bool tutte,
                               const QList<P> &persone) {
    if (tutte)
        return persone;
    QStringList nomi;
    for (const QString &a : aziende)
        nomi << a.trimmed();
    QList<P> out;
    for (const P &p : persone) {
        if (nomi.contains(aziendaDi(p).trimmed()))
            out << p;
    }
    return out;
}

} // namespace orv
