/*
 * Turns an archive scope into a label and a list of companies, and sorts companies by folder
 * membership. A chosen company decides both results before the folder is looked at, even under
 * "TUTTE*".
 */
#include "rspp/ambito_rspp.h"

#include <QSet>

namespace orv {

QString ScopeRspp::etichetta() const {
    if (m_azienda)
        return *m_azienda;
    if (isTutte())
        return QStringLiteral("tutte le aziende");
    return m_cartella + QStringLiteral(" (tutte)");
}

QStringList ScopeRspp::aziende(const QStringList &perimetro,
                               const QStringList &aziendeCartella) const {
    if (m_azienda)
        return {*m_azienda};
    if (isTutte())
        return perimetro;
    // With folder companies C, A, X and perimeter A, B, C this gives C, A: folder order, without
    // X.
    return aziendeDelGruppoNelPerimetro(aziendeCartella, perimetro);
}

QStringList aziendeSenzaGruppo(const QStringList &perimetro,
                               const QList<QStringList> &aziendeCartelle) {
    // The folders are merged into one set first, so each perimeter company needs a single lookup,
    // however many folders list it.
    QSet<QString> inCartella;
    for (const QStringList &lista : aziendeCartelle)
        inCartella.unite(QSet<QString>(lista.begin(), lista.end()));
    QStringList out;
    for (const QString &a : perimetro) {
        if (!inCartella.contains(a))
            out << a;
    }
    return out;
}

QStringList aziendeDelGruppoNelPerimetro(const QStringList &aziendeCartella,
                                         const QStringList &perimetro) {
    QStringList out;
    for (const QString &a : aziendeCartella) {
        if (perimetro.contains(a))
            out << a;
    }
    return out;
}

} // namespace orv
