/*
 * Counts who holds each role with a valid document and reports the companies where a role has
 * fewer holders than its minimum. titolariValidi builds the counts for a given day, and
 * incarichiScoperti compares them with the configured minimums. Running the same comparison for
 * today and for orizzonteIncarichi, then passing both results to incarichiInScadenza, gives the
 * roles about to become uncovered. The remaining functions list the roles held and word the
 * counters.
 */
#include "rspp/titolari_incarichi.h"

#include "rspp/documenti_archivio.h"

#include <algorithm>

namespace orv {

QDate _giorno(const QDateTime &data) {
    return giornoArchivio(data);
}

// The expiry day itself still counts: a document expiring on 10 March is valid on the 10th and no
// longer on the 11th.
bool docValido(const DataFacoltativa &scadenza, const QDate &giorno) {
    return !scadenza || giornoArchivio(*scadenza) >= giorno;
}

TitolariValidi titolariValidi(const QList<PersonaDocumenti> &persone, const QDate &giorno) {
    TitolariValidi titolari;
    for (const PersonaDocumenti &p : persone) {
        // Restarted for each person, so two valid documents of the same sub-category count him
        // once. An expired one is skipped before it is recorded and does not hide a valid one that
        // follows.
        QSet<QString> contate;
        for (const DocPersona &d : p.documenti) {
            if (d.sottocategoria.isEmpty() || !docValido(d.dataScadenza, giorno) ||
                contate.contains(d.sottocategoria))
                continue;
            contate.insert(d.sottocategoria);
            ++titolari[p.azienda + QLatin1Char('|') + d.sottocategoria];
        }
    }
    return titolari;
}

QList<IncaricoScoperto> incarichiScoperti(const QStringList &aziende,
                                          const EtichettaIncarico &etichetta,
                                          const ConfigIncarichi &config,
                                          const TitolariValidi &titolari) {
    QStringList ordinate = aziende;
    // A company given twice would otherwise have its uncovered roles reported twice.
    ordinate.removeDuplicates();
    std::sort(ordinate.begin(), ordinate.end());
    QList<IncaricoScoperto> scoperti;
    for (const QString &azienda : ordinate) {
        QSet<QString> insieme = config.incarichiPerTutte;
        insieme.unite(config.incarichiRichiestiAzienda.value(azienda));
        QList<QPair<QString, QString>> ruoli; // (label, key)
        for (const QString &r : insieme)
            ruoli.append({etichetta(r), r});
        std::sort(ruoli.begin(), ruoli.end());
        const QMap<QString, qint64> propri = config.minimiIncarichiAzienda.value(azienda);
        for (const auto &[nome, ruolo] : ruoli) {
            // The first source that names the role wins: the company's own minimum, then the
            // merged one, then 1 for roles required of every company. So an own minimum of 0
            // switches the role off even where the merged one is 2. A role that only the company's
            // list requires, with no minimum anywhere, stays at 0 and is skipped.
            qint64 minimo = 0;
            if (propri.contains(ruolo))
                minimo = propri.value(ruolo);
            else if (config.minimiAzienda.contains(ruolo))
                minimo = config.minimiAzienda.value(ruolo);
            else if (config.incarichiPerTutte.contains(ruolo))
                minimo = 1;
            if (minimo <= 0)
                continue;
            const int presenti = titolari.value(azienda + QLatin1Char('|') + ruolo, 0);
            if (presenti < minimo)
                scoperti.append({azienda, nome, minimo, presenti});
        }
    }
    return scoperti;
}

QList<IncaricoScoperto> _incarichiScoperti(const QStringList &aziende,
                                           const QList<PersonaDocumenti> &persone,
                                           const QDate &giorno, const ConfigIncarichi &config) {
    // This test comes before the company settings are read, so a company's own minimums have no
    // effect while the merged map is empty.
    if (config.minimiAzienda.isEmpty())
        return {};
    return incarichiScoperti(
        aziende, [](const QString &ruolo) { return etichettaTipo(ruolo, QString()); }, config,
        titolariValidi(persone, giorno));
}

QDate orizzonteIncarichi(const QDate &oggi) {
    // Calendar days: a fixed number of seconds lands a day off across a
    // daylight-saving change near midnight.
    return oggi.addDays(30);
}

// Matches by company and label, not by counts: a role with 1 holder of 2 today and 0 of 2 at the
// horizon is already uncovered and is left out.
QList<IncaricoScoperto> incarichiInScadenza(const QList<IncaricoScoperto> &oggi,
                                            const QList<IncaricoScoperto> &orizzonte) {
    QSet<QString> giaScoperti;
    for (const IncaricoScoperto &i : oggi)
        giaScoperti.insert(i.azienda + QLatin1Char('|') + i.etichetta);
    QList<IncaricoScoperto> out;
    for (const IncaricoScoperto &i : orizzonte) {
        if (!giaScoperti.contains(i.azienda + QLatin1Char('|') + i.etichetta))
            out << i;
    }
    return out;
}

QStringList incarichiPresenti(const QList<QStringList> &sottocategoriePerPersona,
                              const QSet<QString> &chiaviIncarichi,
                              const EtichettaIncarico &etichetta) {
    QSet<QString> trovati;
    for (const QStringList &sottocategorie : sottocategoriePerPersona) {
        for (const QString &s : sottocategorie) {
            if (chiaviIncarichi.contains(s))
                trovati.insert(s);
        }
    }
    // Pairs sort by label first and by key on equal labels, which makes the order independent of
    // the set's.
    QList<QPair<QString, QString>> perEtichetta;
    for (const QString &r : trovati)
        perEtichetta.append({etichetta(r), r});
    std::sort(perEtichetta.begin(), perEtichetta.end());
    QStringList out;
    for (const auto &coppia : perEtichetta)
        out << coppia.second;
    return out;
}

QString pillIncarichiScoperti(int numero) {
    return (numero == 1 ? QStringLiteral("incarico") : QStringLiteral("incarichi")) +
           QStringLiteral(" senza titolare: ") + QString::number(numero);
}

// With 2 uncovered and 1 expiring the text is "incarichi senza titolare: 2 (+1 in scadenza)"; with
// none uncovered only the expiring count is worded, even if it is 0.
QString pillIncarichi(int oggi, int presto) {
    if (oggi == 0)
        return QStringLiteral("incarichi in scadenza: ") + QString::number(presto);
    QString testo = pillIncarichiScoperti(oggi);
    if (presto >= 1)
        testo += QStringLiteral(" (+") + QString::number(presto) + QStringLiteral(" in scadenza)");
    return testo;
}

} // namespace orv
