/*
 * Selects the companies and the contacts that touch a given scope by exact, case-sensitive company
 * name; the three selections share one overlap test and build new containers, so their inputs stay
 * as they were.
 */
#include "rspp/referenti_logica.h"

namespace orv {

namespace {
bool unaDi(const QStringList &lista, const QStringList &ambito) {
    for (const QString &a : lista)
        if (ambito.contains(a))
            return true;
    return false;
}
} // namespace

QSet<QString> aziendeCoprenti(const MappaGruppi &gruppi, const QStringList &ambito) {
    QSet<QString> coprenti;
    for (const QString &a : ambito)
        if (!a.isEmpty())
            coprenti.insert(a);
    for (auto it = gruppi.cbegin(); it != gruppi.cend(); ++it)
        if (!it.key().isEmpty() && unaDi(it.value(), ambito))
            coprenti.insert(it.key());
    return coprenti;
}

QList<Referente> hrPerAmbito(const QList<Referente> &referenti, const MappaGruppi &gruppi,
                             const QStringList &ambito) {
    QList<Referente> tenuti;
    // A company without a group reads as an empty list, so such a contact is kept only when its
    // own company is in the scope.
    for (const Referente &r : referenti)
        if (ambito.contains(r.azienda) || unaDi(gruppi.value(r.azienda), ambito))
            tenuti << r;
    return tenuti;
}

QList<Referente> rsppPerAmbito(const QList<Referente> &referenti, const QStringList &ambito) {
    QList<Referente> tenuti;
    for (const Referente &r : referenti)
        if (unaDi(r.aziendeSeguite, ambito))
            tenuti << r;
    return tenuti;
}

} // namespace orv
