/*
 * Works out what the review page and its rows show and send on, in free functions that keep no
 * state of their own. The list functions take the page's records and return the categories,
 * companies and people to choose from, while `campiRiga` derives from one proposal the facts its
 * row is drawn with. The `con…` functions build a corrected proposal: each fills a `CampiProposta`
 * through `passa` with just the fields that change and hands it to `con`. A correction that would
 * leave a dependent field out of step clears that field in the same call.
 */
#include "rspp/archivista/regole_revisione.h"

#include "rspp/requisiti_dipendenti.h"
#include "rspp/scadenze_documenti.h"
#include "rspp/vista_archivio.h"

#include <algorithm>

namespace orv {

namespace {

// None both for a missing field and for an invalid date, so the duplicate check gets no day made
// from either.
std::optional<QDate> giornoSe(bool presente, const QDateTime &valore) {
    if (!presente || !valore.isValid())
        return std::nullopt;
    return giornoArchivio(valore);
}

// A field passed to `con`, holding `valore` (none clears it).
std::optional<std::optional<QString>> passa(std::optional<QString> valore) {
    // `in_place` fills the outer optional whatever `valore` holds: an empty inner one still counts
    // as a field passed. Assigning a bare `std::nullopt` to the field would leave it out instead
    // of clearing it.
    return std::optional<std::optional<QString>>(std::in_place, std::move(valore));
}

std::optional<QString> testo(const QString &valore) {
    return std::optional<QString>(valore);
}

} // namespace

DocArchivio docArchivioDa(const DocumentiRecord &documento) {
    DocArchivio d;
    d.titolo = documento.titolo();
    d.azienda = documento.azienda();
    d.categoria = documento.categoria();
    d.sottocategoria = documento.sottocategoria();
    d.userId = documento.userId();
    d.dataEmissione = giornoSe(documento.hasDataEmissione(), documento.dataEmissione());
    d.dataScadenza = giornoSe(documento.hasDataScadenza(), documento.dataScadenza());
    return d;
}

QList<DocCategorieRecord> categorieRevisione(QList<DocCategorieRecord> categorie) {
    categorie.removeIf(
        [](const DocCategorieRecord &c) { return c.categoria() == QLatin1String("assenza"); });
    // Stable, so categories with equal `ordine` keep the order they were read in: 2, 0, 2 becomes
    // 0 and then the two 2s as they came.
    std::stable_sort(categorie.begin(), categorie.end(),
                     [](const DocCategorieRecord &a, const DocCategorieRecord &b) {
                         return a.ordine() < b.ordine();
                     });
    return categorie;
}

QStringList aziendeRevisione(const QList<PropostaDocumento> &proposte,
                             const QStringList &perimetro) {
    QStringList delleProposte;
    for (const PropostaDocumento &p : proposte)
        delleProposte << p.aziende;
    // The cut falls on the tail, so perimeter companies go first: with 28 from the proposals and 5
    // others from the perimeter, 2 of those 5 remain.
    return aziendeScelta(delleProposte, perimetro).mid(0, kMassimoAziendeRevisione);
}

CampiRiga campiRiga(const PropostaSibe &proposta, const QList<DocCategorieRecord> &categorie) {
    CampiRiga c;
    // The first record with the proposal's code wins; a code that no record has leaves `categoria`
    // empty and the three flags false.
    for (const DocCategorieRecord &cat : categorie) {
        if (proposta.categoria && cat.categoria() == *proposta.categoria) {
            c.categoria = cat;
            break;
        }
    }
    if (c.categoria) {
        c.conSottocategorie = !c.categoria->sottocategorie().isEmpty();
        c.nonScade = proposta.sottocategoria && c.categoria->nonScade(*proposta.sottocategoria);
        c.personale = !c.categoria->perAzienda();
    }
    // Comes last because it needs the flags worked out above.
    c.vuoti = campiVuoti(proposta, c.personale, c.conSottocategorie);
    return c;
}

QList<UsersRecord> dipendentiPer(const QList<UsersRecord> &utenti,
                                 const std::optional<QString> &azienda) {
    QList<UsersRecord> scelti;
    for (const UsersRecord &u : utenti) {
        // No company lets all users through, while a company that is an empty string matches just
        // the users whose own is empty.
        if (!azienda || u.azienda() == *azienda)
            scelti << u;
    }
    std::stable_sort(scelti.begin(), scelti.end(), [](const UsersRecord &a, const UsersRecord &b) {
        return NomeDipendenteRspp(a).chiaveCognomeRspp() <
               NomeDipendenteRspp(b).chiaveCognomeRspp();
    });
    // Partitioning after the sort, and stably, keeps the surname order inside both groups: A, B, C
    // with A not operative becomes B, C, A.
    std::stable_partition(scelti.begin(), scelti.end(),
                          [](const UsersRecord &u) { return !nonOperativo(u); });
    return scelti;
}

QString nomeDip(const QString &id, const QList<UsersRecord> &dipendenti) {
    if (id.isEmpty())
        return QStringLiteral("documento aziendale");
    for (const UsersRecord &u : dipendenti) {
        if (u.reference().id() != id)
            continue;
        const QString nome = NomeDipendenteRspp(u).nomeRspp();
        return nonOperativo(u) ? nome + QStringLiteral(" · non operativo") : nome;
    }
    // An id missing from the list, as while the users are still being read, is shown as it is.
    return id;
}

PropostaSibe propostaCorrente(const PropostaSibe &salvata, const QString &testoTitolo) {
    const QString titolo = testoTitolo.trimmed();
    CampiProposta campi;
    // A field of blanks alone trims to nothing and clears the stored title.
    campi.titolo = passa(titolo.isEmpty() ? std::nullopt : testo(titolo));
    return salvata.con(campi);
}

PropostaSibe conAzienda(const PropostaSibe &p, const QString &azienda) {
    CampiProposta campi;
    campi.azienda = passa(testo(azienda));
    // The employee was chosen among the users of the former company, so the choice goes with it.
    campi.userId = passa(std::nullopt);
    return p.con(campi);
}

PropostaSibe conCategoria(const PropostaSibe &p, const DocCategorieRecord &categoria) {
    CampiProposta campi;
    campi.categoria = passa(testo(categoria.categoria()));
    // Sub-categories belong to their category, so the old one cannot stay.
    campi.sottocategoria = passa(std::nullopt);
    return p.con(campi);
}

PropostaSibe conSottocategoria(const PropostaSibe &p, const QString &sottocategoria,
                               const std::optional<DocCategorieRecord> &categoria) {
    CampiProposta campi;
    campi.sottocategoria = passa(testo(sottocategoria));
    // A type that does not expire drops a stored expiry; with other types, or without a category,
    // the date is left as it was.
    if (categoria && categoria->nonScade(sottocategoria))
        campi.dataScadenza = passa(std::nullopt);
    return p.con(campi);
}

PropostaSibe conDipendente(const PropostaSibe &p, const QString &userId) {
    CampiProposta campi;
    // The empty id is the choice "documento aziendale" and clears the employee.
    campi.userId = passa(userId.isEmpty() ? std::nullopt : testo(userId));
    return p.con(campi);
}

PropostaSibe conData(const PropostaSibe &p, CampoData campo, const std::optional<QDate> &giorno) {
    const std::optional<QString> valore =
        giorno ? std::optional<QString>(isoDaData(*giorno)) : std::nullopt;
    CampiProposta campi;
    if (campo == CampoData::emissione)
        campi.dataEmissione = passa(valore);
    else
        campi.dataScadenza = passa(valore);
    return p.con(campi);
}

QString intestazioneRevisione(int proposte) {
    return proposte == 1
               ? QStringLiteral("1 documento proposto da Sibe")
               : QString::number(proposte) + QStringLiteral(" documenti proposti da Sibe");
}

QString esitoConfermaTutte(int inviate, const QStringList &motivi) {
    // Each refusal counts against those sent: 5 sent with 2 reasons gives "3 archiviati, 2
    // rifiutati: " and the first reason. `motivi` must not be longer than `inviate`, or the count
    // turns negative.
    const int archiviati = inviate - int(motivi.size());
    if (motivi.isEmpty()) {
        return QString::number(archiviati) + QStringLiteral(" ") +
               (archiviati == 1 ? QStringLiteral("documento archiviato")
                                : QStringLiteral("documenti archiviati"));
    }
    return QString::number(archiviati) + QStringLiteral(" archiviati, ") +
           QString::number(motivi.size()) + QStringLiteral(" rifiutati: ") + motivi.first();
}

} // namespace orv
