/*
 * Works out what the document archive shows from plain values: labels, date pills, storage paths,
 * superseded ids, the archived and current split, the display order and filter answers. No
 * function keeps state between calls. Superseding is a chain: famiglieDaVoci builds the family
 * map, idSuperati groups documents by the family chiaveFamiglia finds in it, and
 * partizioneArchivio takes such an id set and adds the expired rows. Split and order come back as
 * indexes into the caller's list, so they hold only while that list is unchanged. Expiry and date
 * range compare calendar days, ordering and superseding the full values.
 */
#include "rspp/documenti_archivio.h"

#include "time_quadri/logica_assenze.h"

#include <algorithm>

namespace orv {

QString etichettaTipo(const QString &sottocategoria, const QString &categoria) {
    if (!sottocategoria.isEmpty()) {
        // A sub-category without an absence label falls through to the generic text below, so
        // "corso_base" becomes "CORSO BASE".
        if (std::optional<QString> assenza = etichettaSottocategoriaAssenza(sottocategoria))
            return *assenza;
    } else if (categoria == QLatin1String("assenza")) {
        return QStringLiteral("Certificati di assenza");
    }
    QString testo = sottocategoria.isEmpty() ? categoria : sottocategoria;
    return testo.replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QString etichettaTipoSuperato(const QString &etichetta) {
    return QStringLiteral("superato · ") + etichetta;
}

QString pillData(const DataFacoltativa &scadenza, const DataFacoltativa &emissione,
                 const DataFacoltativa &caricamento) {
    for (const DataFacoltativa *d : {&scadenza, &emissione, &caricamento}) {
        if (*d)
            return testoGiorno(giornoArchivio(**d));
    }
    return QStringLiteral("—");
}

namespace {

// The path separators, the storage's reserved characters and control
// characters become "_"; the length stays.
QString senzaRiservati(QString testo) {
    static const QString riservati = QStringLiteral("/\\#[]?");
    // One character for one: "a/b#1" becomes "a_b_1".
    for (QChar &c : testo) {
        if (riservati.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return testo;
}

} // namespace

QString segmentoAzienda(const QString &azienda) {
    const QString out = senzaRiservati(azienda);
    // Separators are already gone here, but "." and ".." would still move within the path and an
    // empty name would leave no folder segment.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("_");
    return out;
}

QString percorsoStorageDocumento(const QString &azienda, const QString &nomeFile,
                                 qint64 millisecondi) {
    // Company "A/B", file "x#1.pdf" and 1700 give "rspp/A_B/1700_x_1.pdf". The file name needs no
    // check for ".." because the number in front keeps the segment from being dots alone.
    return QStringLiteral("rspp/") + segmentoAzienda(azienda) + QLatin1Char('/') +
           QString::number(millisecondi) + QLatin1Char('_') + senzaRiservati(nomeFile);
}

bool scaduto(const DataFacoltativa &scadenza, const QDate &oggi) {
    // Without an expiry date a document does not expire.
    return scadenza && giornoArchivio(*scadenza) < oggi;
}

namespace {

int confrontoNaturale(const DataFacoltativa &a, const DataFacoltativa &b, bool recentiPrima) {
    // Missing dates are settled before the direction is looked at, so recentiPrima cannot bring
    // them to the front.
    if (!a && !b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    if (*a == *b)
        return 0;
    const bool aPrima = recentiPrima ? *a > *b : *a < *b;
    return aPrima ? -1 : 1;
}

} // namespace

int confrontaPerData(const DataFacoltativa &a, const DataFacoltativa &b) {
    return confrontoNaturale(a, b, true);
}

int _senzaNullInCoda(const DataFacoltativa &a, const DataFacoltativa &b) {
    return confrontoNaturale(a, b, false);
}

namespace {

// The alternatives of an entry: what follows a label's ":" (one after the
// first character), trimmed.
QString alternativeDiVoce(const QString &voce) {
    const QString t = voce.trimmed();
    const int duePunti = t.indexOf(QLatin1Char(':'));
    // "Base: a|b" gives "a|b"; a ":" in first place is no label end, so ":a" stays whole.
    return duePunti > 0 ? t.mid(duePunti + 1).trimmed() : t;
}

} // namespace

MappaFamiglie famiglieDaVoci(const QList<VociCategoria> &categorie) {
    MappaFamiglie famiglie;
    for (const VociCategoria &c : categorie) {
        for (const QString &voce : c.voci) {
            const QString resto = alternativeDiVoce(voce);
            if (resto.isEmpty())
                continue;
            if (resto == QLatin1String("*")) {
                famiglie.insert(c.categoria + QStringLiteral("|*"), resto);
                continue;
            }
            // Each alternative points to the whole text as family name: category "corso" with
            // "Base: a|b" stores "corso|a" and "corso|b", both as "a|b". If a key comes twice, the
            // later entry wins.
            for (const QString &pezzo : resto.split(QLatin1Char('|'))) {
                const QString p = pezzo.trimmed();
                if (!p.isEmpty())
                    famiglie.insert(c.categoria + QLatin1Char('|') + p, resto);
            }
        }
    }
    return famiglie;
}

QString chiaveFamiglia(const QString &categoria, const QString &sottocategoria,
                       const MappaFamiglie &famiglie) {
    // An exact entry beats the category's "*". With neither, the sub-category is a family of its
    // own.
    const auto esatta = famiglie.constFind(categoria + QLatin1Char('|') + sottocategoria);
    if (esatta != famiglie.cend())
        return *esatta;
    const auto tutte = famiglie.constFind(categoria + QStringLiteral("|*"));
    if (tutte != famiglie.cend())
        return *tutte;
    return sottocategoria;
}

namespace {

// A date that is later, or present against a missing one.
bool piuRecente(const DataFacoltativa &nuova, const DataFacoltativa &vecchia) {
    if (!nuova)
        return false;
    return !vecchia || *nuova > *vecchia;
}

bool sostituisce(const DocSuperabile &nuovo, const DocSuperabile &vincitore) {
    // Expiry decides only between equal dates, two missing ones included. A full tie returns
    // false, so the document met first stays the winner.
    if (piuRecente(nuovo.data, vincitore.data))
        return true;
    const bool dateUguali = nuovo.data == vincitore.data;
    return dateUguali && piuRecente(nuovo.dataScadenza, vincitore.dataScadenza);
}

} // namespace

QSet<QString> idSuperati(const QList<DocSuperabile> &documenti, const MappaFamiglie &famiglie) {
    QHash<QString, int> vincitori;
    for (int i = 0; i < documenti.size(); ++i) {
        const DocSuperabile &d = documenti[i];
        // Company, user and category are part of the key, so a newer document of one employee does
        // not replace a colleague's.
        const QString chiave = QStringList{d.azienda, d.userId, d.categoria,
                                           chiaveFamiglia(d.categoria, d.sottocategoria, famiglie)}
                                   .join(QLatin1Char('|'));
        const auto it = vincitori.find(chiave);
        if (it == vincitori.end())
            vincitori.insert(chiave, i);
        else if (sostituisce(d, documenti[*it]))
            *it = i;
    }
    // Whoever is not the winner of its key is superseded; a document alone in its key wins by
    // itself.
    QSet<int> vincenti;
    for (int i : std::as_const(vincitori))
        vincenti.insert(i);
    QSet<QString> superati;
    for (int i = 0; i < documenti.size(); ++i) {
        if (!vincenti.contains(i))
            superati.insert(documenti[i].id);
    }
    return superati;
}

PartizioneArchivio partizioneArchivio(const QList<RigaPartizione> &righe,
                                      const QSet<QString> &superati, const QDate &oggi) {
    PartizioneArchivio p;
    for (int i = 0; i < righe.size(); ++i) {
        // Either reason is enough to archive. Each row lands in exactly one list, and both lists
        // keep the input order.
        if (superati.contains(righe[i].id) || scaduto(righe[i].dataScadenza, oggi))
            p.archiviati << i;
        else
            p.correnti << i;
    }
    return p;
}

QList<int> ordinaDocumenti(const QList<RigaDoc> &righe, OrdinamentoDoc ordinamento) {
    auto primaria = [ordinamento](const RigaDoc &a, const RigaDoc &b) -> int {
        switch (ordinamento) {
        case OrdinamentoDoc::dataRecente:
            return confrontaPerData(a.data, b.data);
        case OrdinamentoDoc::scadenza:
            return _senzaNullInCoda(a.dataScadenza, b.dataScadenza);
        case OrdinamentoDoc::titolo:
            // No primary key here: the title comparison in the sort below decides alone.
            return 0;
        case OrdinamentoDoc::dipendente:
            // Company documents have no employee and go last; compare alone would put the empty
            // text first.
            if (a.dipendente.isEmpty() != b.dipendente.isEmpty())
                return a.dipendente.isEmpty() ? 1 : -1;
            return a.dipendente.compare(b.dipendente);
        }
        return 0;
    };
    QList<int> indici;
    for (int i = 0; i < righe.size(); ++i)
        indici << i;
    // The title, ignoring case, breaks ties of the primary key. The sort must be stable for rows
    // equal in both to keep their input order.
    std::stable_sort(indici.begin(), indici.end(), [&](int x, int y) {
        const int c = primaria(righe[x], righe[y]);
        if (c != 0)
            return c < 0;
        return righe[x].titolo.toLower() < righe[y].titolo.toLower();
    });
    return indici;
}

bool passaFiltroArco(const DataFacoltativa &data, const DataFacoltativa &dal,
                     const DataFacoltativa &al) {
    if (!dal && !al)
        return true;
    // Once a bound is set, a row without a date cannot be placed in the range and is left out.
    if (!data)
        return false;
    const QDate giorno = giornoArchivio(*data);
    if (dal && giorno < giornoArchivio(*dal))
        return false;
    if (al && giorno > giornoArchivio(*al))
        return false;
    return true;
}

bool passaFiltroEtichetta(const QString &categoria, const QSet<QString> &scelte) {
    // An empty choice means no filter, not "nothing passes".
    return scelte.isEmpty() || scelte.contains(categoria);
}

} // namespace orv
