/*
 * Turns the counts of one company into legend rows, bar segments and a warning number, and tallies
 * external consultants out of a server answer. The bar is filtered from the legend, so both share
 * colours and order. Nothing here keeps state, so the functions can be called in any order.
 */
#include "amministrazione/gestione_abbonamenti/conti_azienda.h"

#include "components/accesso_menu/accesso_menu.h"

#include <QSet>
#include <QVariantList>

namespace orv {

// The last row is what remains of the active users and can be negative: 5 active with 6 counted
// roles gives -1, which segmentiBarra drops.
QList<VoceMansione> legendaMansioni(const ContiAzienda &c) {
    return {
        {QColor(0x7F, 0x77, 0xDD), etichettaMansione(QStringLiteral("Amministratore")),
         c.amministratori},
        {QColor(0x1D, 0x9E, 0x75), etichettaMansione(QStringLiteral("QuadroHR")), c.quadriHR},
        {QColor(0xD8, 0x5A, 0x30), etichettaMansione(QStringLiteral("Cucina")), c.cucina},
        {QColor(0xB4, 0xB2, 0xA9), QStringLiteral("Standard"), c.standard()},
    };
}

QList<VoceMansione> segmentiBarra(const ContiAzienda &conti) {
    QList<VoceMansione> out;
    for (const VoceMansione &v : legendaMansioni(conti)) {
        if (v.conteggio > 0)
            out << v;
    }
    return out;
}

int avvisoPacchetto(const ContiAzienda &c) {
    if (c.pacchettoRspp)
        return 0;
    return c.rspp + c.consulenti.value_or(0);
}

std::optional<QHash<QString, int>> esterniDaRisposta(const ResultMap &risultato) {
    if (!risultato.isSuccess())
        return std::nullopt;
    const std::optional<ResultMap> dati = asResultMap(risultato.value(QStringLiteral("data")));
    if (!dati)
        return std::nullopt;
    // A null list means no assignments and gives an empty hash; a value of another type gives
    // none.
    const QVariant elenco = dati->value(QStringLiteral("incarichi"));
    if (!isNullValue(elenco) && elenco.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    // Sets count a person once per company: two active assignments of one uid naming the same
    // company give 1.
    QHash<QString, QSet<QString>> persone;
    for (const QVariant &voce : elenco.toList()) {
        const std::optional<ResultMap> incarico = asResultMap(voce);
        if (!incarico)
            return std::nullopt;
        if (incarico->value(QStringLiteral("stato")).toString() != QLatin1String("attivo"))
            continue;
        const QString studio = incarico->value(QStringLiteral("studio")).toString();
        const QString uid = incarico->value(QStringLiteral("uid")).toString();
        for (const QVariant &a : incarico->value(QStringLiteral("aziende")).toList()) {
            const QString azienda = a.toString();
            if (azienda != studio)
                persone[azienda].insert(uid);
        }
    }
    QHash<QString, int> out;
    for (auto it = persone.cbegin(); it != persone.cend(); ++it)
        out.insert(it.key(), int(it.value().size()));
    return out;
}

} // namespace orv
