/*
 * Holds the rules behind the profile page: which companies a user may open, which archive
 * documents serve as sources, who may be named employer, and what each edit writes. The modifica
 * functions save nothing; they return a map of the fields to change, computed from the profile
 * passed in, so that profile must be current. righeIncarichi and righeAttestati combine profile,
 * catalogue and optional counts into table rows plus the names that can still be added. Both split
 * the catalogue with the same assignment set, so a name is offered for adding in at most one of
 * the two tables.
 */
#include "amministrazione/gestione_liste/profilo_azienda/regole_profilo.h"

#include "components/elenco_aziende/elenco_aziende.h"
#include "rspp/documenti_archivio.h"
#include "rspp/requisiti_dipendenti.h"
#include "tessel_flow/utils/date_format.h"

#include <algorithm>

namespace orv {

namespace {

// Uses the database's string comparison, unlike the plain QString ordering in aziendeSenzaProfilo.
QStringList ordinati(QStringList l) {
    std::sort(l.begin(), l.end(),
              [](const QString &a, const QString &b) { return db::compareStrings(a, b) < 0; });
    return l;
}

QStringList senza(QStringList l, const QString &voce) {
    // Works on a by-value copy and removes every occurrence, so a duplicated entry disappears in
    // one edit.
    l.removeAll(voce);
    return l;
}

// The issue date comes first and the upload date stands in for it, so a document without an issue
// date can still be ranked.
DataFacoltativa dataFonte(const DocumentiRecord &d) {
    if (d.hasDataEmissione() && d.dataEmissione().isValid())
        return d.dataEmissione();
    if (d.hasDataCaricamento() && d.dataCaricamento().isValid())
        return d.dataCaricamento();
    return std::nullopt;
}

} // namespace

// The level decides the source. An administrator's own list, when not empty, replaces the default
// names; an HR manager gets the names within their perimeter, plus their own list if also RSPP;
// everyone else gets only their own list, which may be empty.
QStringList aziendeProfilo(const UtenteProfilo &u, const QList<AziendePubblicheRecord> &registro,
                           const QStringList &predefinite, const QString &scelta) {
    const QStringList proprie = ordinati(u.aziendeGestiteRspp);
    const QString livello = u.livelloGestione.trimmed();
    if (livello == QLatin1String("Amministratore")) {
        // The current choice is passed along only when there is one, since an empty string would
        // otherwise count as a name.
        const std::optional<QString> tenere =
            scelta.isEmpty() ? std::nullopt : std::optional<QString>(scelta);
        return nomiAziende(registro, proprie.isEmpty() ? predefinite : proprie, tenere);
    }
    if (livello == QLatin1String("QuadroHR")) {
        QStringList out =
            nomiAziendeNelPerimetro(u.azienda, u.gruppo, livello, registro, predefinite);
        if (u.isRspp) {
            for (const QString &a : proprie) {
                if (!out.contains(a))
                    out << a;
            }
        }
        return ordinati(out);
    }
    return proprie;
}

const QList<FonteProfilo> &fontiProfilo() {
    // Built once on first use and alive until the program ends, so the returned reference stays
    // valid.
    static const QList<FonteProfilo> fonti = {
        {QStringLiteral("regolarita"), QStringLiteral("visura_camerale"),
         QStringLiteral("Visura camerale")},
        {QStringLiteral("valutazione_rischi"), QStringLiteral("dvr"), QStringLiteral("DVR")},
        {QStringLiteral("assicurazioni"), QStringLiteral("inail"),
         QStringLiteral("Certificato INAIL")}};
    return fonti;
}

std::optional<DocumentiRecord> documentoFonte(const QList<DocumentiRecord> &documenti,
                                              const FonteProfilo &fonte) {
    QList<DocumentiRecord> scelti;
    for (const DocumentiRecord &d : documenti) {
        if (d.categoria() == fonte.categoria && d.sottocategoria() == fonte.sottocategoria)
            scelti << d;
    }
    // The sort is stable, so among documents that compare as equal by date the first in the
    // incoming list is chosen.
    std::stable_sort(scelti.begin(), scelti.end(),
                     [](const DocumentiRecord &a, const DocumentiRecord &b) {
                         return confrontaPerData(dataFonte(a), dataFonte(b)) < 0;
                     });
    if (scelti.isEmpty())
        return std::nullopt;
    return scelti.first();
}

QString testoDocumentoFonte(const DocumentiRecord &d) {
    QString out = d.titolo().isEmpty() ? d.fileName() : d.titolo();
    // Only the issue date is printed; the upload date that dataFonte accepts for ranking is not
    // shown as if it were one.
    if (d.hasDataEmissione() && d.dataEmissione().isValid())
        out += QStringLiteral(" · emesso ") +
               dateTimeFormat(QStringLiteral("dd/MM/yyyy"), d.dataEmissione());
    return out;
}

bool puoNominareDatore(const QString &azienda, const QString &aziendaUtente,
                       const QString &livelloGestione) {
    const QString livello = livelloGestione.trimmed();
    if (livello == QLatin1String("Amministratore"))
        return true;
    // An HR manager may act only for their own company. The empty check matters because two empty
    // names would otherwise match.
    return livello == QLatin1String("QuadroHR") && !azienda.isEmpty() && azienda == aziendaUtente;
}

QList<UsersRecord> candidatiDatore(const QList<UsersRecord> &persone) {
    QList<UsersRecord> out;
    for (const UsersRecord &p : persone) {
        // Stricter than eLavoratore: the on/off flag must be present and true, so a person without
        // it is not a candidate.
        if (p.hasOnOff() && p.onOff())
            out << p;
    }
    std::stable_sort(out.begin(), out.end(), [](const UsersRecord &a, const UsersRecord &b) {
        return db::compareStrings(NomeDipendenteRspp(a).chiaveCognomeRspp().toLower(),
                                  NomeDipendenteRspp(b).chiaveCognomeRspp().toLower()) < 0;
    });
    return out;
}

ResultMap modificaAteco(const AtecoVoce &voce) {
    return ResultMap{{QStringLiteral("ateco"), voce.ateco},
                     {QStringLiteral("atecoDescrizione"), voce.atecoDescrizione}};
}

ResultMap modificaTogliAteco() {
    // Code and description are cleared together; an empty code is what etichettaAteco shows as
    // "non indicato".
    return ResultMap{{QStringLiteral("ateco"), QString()},
                     {QStringLiteral("atecoDescrizione"), QString()}};
}

ResultMap modificaMinimo(const ProfiloAzienda &p, const QString &incarico, int numero) {
    // The result carries the complete map, not just the changed entry, so the other minimums are
    // copied first. With {a: 2} stored, setting b to 3 gives {a: 2, b: 3}.
    QVariantMap minimi;
    for (auto it = p.minimiIncarichi.cbegin(); it != p.minimiIncarichi.cend(); ++it)
        minimi.insert(it.key(), it.value());
    minimi.insert(incarico, numero);
    return ResultMap{{QStringLiteral("minimiIncarichi"), minimi}};
}

// Only the list of required roles changes; a minimum stored for the role stays in minimiIncarichi
// and applies again if the role is added back.
ResultMap modificaTogliIncarico(const ProfiloAzienda &p, const QString &incarico) {
    return ResultMap{{QStringLiteral("incarichiRichiesti"), senza(p.incarichiRichiesti, incarico)}};
}

ResultMap modificaAggiungiIncarico(const ProfiloAzienda &p, const QString &incarico) {
    // Appends without looking for a duplicate; the addable names from righeIncarichi already
    // exclude roles that have a row.
    return ResultMap{
        {QStringLiteral("incarichiRichiesti"), QStringList(p.incarichiRichiesti) << incarico}};
}

// The rows come from two stored lists merged by attestatiPerTuttiDi, so the name is removed from
// whichever holds it, or from both. Otherwise the row would reappear from the other list. The map
// is empty when neither holds it.
ResultMap modificaTogliAttestato(const ProfiloAzienda &p, const QString &attestato) {
    ResultMap out;
    if (p.attestatiPerTutti.contains(attestato))
        out.insert(QStringLiteral("attestatiPerTutti"), senza(p.attestatiPerTutti, attestato));
    if (p.incarichiRichiesti.contains(attestato))
        out.insert(QStringLiteral("incarichiRichiesti"), senza(p.incarichiRichiesti, attestato));
    return out;
}

ResultMap modificaAggiungiAttestato(const ProfiloAzienda &p, const QString &attestato) {
    return ResultMap{
        {QStringLiteral("attestatiPerTutti"), QStringList(p.attestatiPerTutti) << attestato}};
}

ResultMap modificaGruppoInail(const QString &codice) {
    return ResultMap{{QStringLiteral("gruppoTariffaInail"), codice}};
}

// Universal roles come first, sorted, followed by the company's own required roles in stored
// order. The addable names keep catalogue order and must be assignment kinds without a row.
RigheIncarichi righeIncarichi(const ProfiloAzienda &p, const CatalogoFormazione &c,
                              const std::optional<QMap<QString, int>> &coperti) {
    const QSet<QString> slug = slugIncarichi(c.minimi, c.universali);
    QStringList kinds = ordinati(QStringList(c.universali.begin(), c.universali.end()));
    QList<RigaIncarico> righe;
    const auto riga = [&](const QString &k, bool universale) {
        RigaIncarico r;
        r.incarico = k;
        r.universale = universale;
        // Without counts the holders stay unset, meaning unknown; with counts, a role missing from
        // the map has 0 holders.
        if (coperti)
            r.titolari = coperti->value(k, 0);
        r.richiesti = p.minimoIncarico(k, c.minimi);
        righe << r;
    };
    for (const QString &k : kinds)
        riga(k, true);
    QStringList gia = kinds;
    for (const QString &k : p.incarichiVeri(slug)) {
        // A universal role already has its row above, even if the company also lists it as
        // required.
        if (c.universali.contains(k))
            continue;
        riga(k, false);
        gia << k;
    }
    QStringList aggiungibili;
    for (const QString &k : c.incarichi) {
        if (slug.contains(k) && !gia.contains(k) && !aggiungibili.contains(k))
            aggiungibili << k;
    }
    return {righe, aggiungibili};
}

// Mandatory groups come first, one row for each group of alternatives, then the company's own
// certificates as groups of one.
RigheAttestati righeAttestati(const ProfiloAzienda &p, const CatalogoFormazione &c,
                              const std::optional<QList<QSet<QString>>> &perLavoratore,
                              const std::optional<int> &lavoratori) {
    const QSet<QString> slug = slugIncarichi(c.minimi, c.universali);
    QList<RigaAttestato> righe;
    const auto riga = [&](const QStringList &gruppo, bool obbligatorio) {
        RigaAttestato r;
        r.gruppo = gruppo;
        r.obbligatorio = obbligatorio;
        // Both inputs are needed, because a count of holders means little without the number of
        // workers it is measured against.
        if (perLavoratore && lavoratori) {
            r.hanno = copertiGruppo(*perLavoratore, gruppo);
            r.lavoratori = lavoratori;
        }
        righe << r;
    };
    // Collects every alternative of the mandatory groups, so that none of them is offered below as
    // an extra certificate.
    QSet<QString> neiGruppi;
    for (const QStringList &g : c.obbligatorie) {
        riga(g, true);
        for (const QString &k : g)
            neiGruppi.insert(k);
    }
    const QStringList propri = p.attestatiPerTuttiDi(slug);
    for (const QString &k : propri)
        riga({k}, false);
    QStringList aggiungibili;
    for (const QString &k : c.incarichi) {
        // Assignment kinds are excluded here because they belong to righeIncarichi, the reverse of
        // the test made there.
        if (!slug.contains(k) && !propri.contains(k) && !neiGruppi.contains(k) &&
            !aggiungibili.contains(k))
            aggiungibili << k;
    }
    return {righe, aggiungibili};
}

} // namespace orv
