/*
 * Turns a company's stored record, the training catalogue and the lists of people and certificates
 * into the values a safety profile needs. The catalogue decides which names are assignment kinds:
 * slugIncarichi builds that set, and the profile's two filtering methods use it to split the
 * required roles into real assignments and plain certificates. contiProfilo narrows the people to
 * workers and indexes their certificates, and copertiGruppo then counts over the per-worker sets
 * it returns. Apart from the single catalogue query, everything here computes on its arguments and
 * keeps no shared state.
 */
#include "amministrazione/gestione_liste/profilo_azienda/profilo_azienda.h"

#include "backend/backend.h"
#include "rspp/titolari_incarichi.h"

#include <algorithm>

namespace orv {

ProfiloAzienda ProfiloAzienda::daRecord(const ListeRecord &liste) {
    ProfiloAzienda p;
    p.ateco = liste.ateco();
    p.atecoDescrizione = liste.atecoDescrizione();
    p.incarichiRichiesti = liste.incarichiRichiesti();
    p.attestatiPerTutti = liste.attestatiPerTutti();
    p.minimiIncarichi = liste.minimiIncarichi();
    p.gruppoTariffaInail = liste.gruppoTariffaInail();
    p.voceTariffaInail = liste.voceTariffaInail();
    // A record without this field counts as true, the same default as the struct, so only an
    // explicit false turns it off.
    p.sorveglianzaSanitariaPerTutti =
        liste.hasSorveglianzaSanitariaPerTutti() ? liste.sorveglianzaSanitariaPerTutti() : true;
    p.mansioniConSorveglianza = liste.mansioniConSorveglianza();
    p.documentiAttesi = liste.documentiAttesi();
    // An invalid date is treated like a missing one, so a set optional holds a valid date.
    if (liste.hasProfiloAggiornatoIl() && liste.profiloAggiornatoIl().isValid())
        p.profiloAggiornatoIl = liste.profiloAggiornatoIl();
    p.profiloFonte = liste.profiloFonte();
    return p;
}

QString ProfiloAzienda::etichettaAteco() const {
    if (ateco.isEmpty())
        return QStringLiteral("non indicato");
    if (!atecoDescrizione.isEmpty())
        return ateco + QStringLiteral(" · ") + atecoDescrizione;
    return ateco;
}

// The stored list can mix assignments with plain certificates; this keeps the first kind, and
// attestatiPerTuttiDi picks up the names dropped here.
QStringList ProfiloAzienda::incarichiVeri(const QSet<QString> &slug) const {
    QStringList out;
    for (const QString &i : incarichiRichiesti) {
        if (slug.contains(i))
            out << i;
    }
    return out;
}

// Merges two sources: the explicit certificates first, then the required roles that are not
// assignment kinds. With certificates [a, b], roles [b, c, d] and d in the set, the result is [a,
// b, c].
QStringList ProfiloAzienda::attestatiPerTuttiDi(const QSet<QString> &slug) const {
    QStringList out;
    auto aggiungi = [&out](const QString &a) {
        if (!out.contains(a))
            out << a;
    };
    for (const QString &a : attestatiPerTutti)
        aggiungi(a);
    for (const QString &i : incarichiRichiesti) {
        if (!slug.contains(i))
            aggiungi(i);
    }
    return out;
}

qint64 ProfiloAzienda::minimoIncarico(const QString &incarico,
                                      const QMap<QString, qint64> &minimi) const {
    // Testing for the key rather than the value lets a stored 0 win over the catalogue's minimum.
    if (minimiIncarichi.contains(incarico))
        return minimiIncarichi.value(incarico);
    return minimi.value(incarico, 1);
}

QCoro::Task<core::Result<CatalogoFormazione>> incarichiDisponibili() {
    QueryOptions opzioni;
    opzioni.queryBuilder = [](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("categoria")), db::Op::Equal,
                       db::Value(QStringLiteral("formazione")));
    };
    opzioni.limit = 1;
    core::Result<QList<DocCategorieRecord>> letti = co_await queryDocCategorieRecordOnce(opzioni);
    // A failed read is passed on as an error, while a missing category below is a success with an
    // empty catalogue, so callers can tell the two apart.
    if (!letti.ok())
        co_return letti.error();
    CatalogoFormazione catalogo;
    if (letti.value().isEmpty())
        co_return catalogo;
    const DocCategorieRecord &formazione = letti.value().first();
    catalogo.incarichi = formazione.sottocategorie();
    catalogo.minimi = formazione.minimiAzienda();
    catalogo.obbligatorie = gruppiObbligatori(formazione.obbligatorie());
    // The list is held in a local so that both iterators below come from the same container.
    const QStringList universali = formazione.incarichiPerTutte();
    catalogo.universali = QSet<QString>(universali.begin(), universali.end());
    co_return catalogo;
}

// Each entry may carry a label before a colon and alternatives separated by "|". For example,
// "base: primo | secondo" becomes the group [primo, secondo], and "primo" alone becomes a group of
// one.
QList<QStringList> gruppiObbligatori(const QStringList &voci) {
    QList<QStringList> gruppi;
    for (const QString &voce : voci) {
        QString t = voce.trimmed();
        const int duePunti = t.indexOf(QLatin1Char(':'));
        // Only a colon after at least one character ends a label; the text is already trimmed, so
        // position 0 means there is no label to cut.
        if (duePunti > 0)
            t = t.mid(duePunti + 1).trimmed();
        if (t.isEmpty() || t == QLatin1String("*"))
            continue;
        QStringList gruppo;
        for (const QString &pezzo : t.split(QLatin1Char('|'))) {
            if (!pezzo.trimmed().isEmpty())
                gruppo << pezzo.trimmed();
        }
        gruppi << gruppo;
    }
    return gruppi;
}

// A minimum of 0 or less does not make a kind an assignment, but it does not remove a universal
// one either, because the set starts from those.
QSet<QString> slugIncarichi(const QMap<QString, qint64> &minimi, const QSet<QString> &universali) {
    QSet<QString> slug = universali;
    for (auto it = minimi.cbegin(); it != minimi.cend(); ++it) {
        if (it.value() > 0)
            slug.insert(it.key());
    }
    return slug;
}

bool eLavoratore(const UsersRecord &utente) {
    // A missing on/off flag counts as operative; only an explicit false excludes the person.
    const bool spento = utente.hasOnOff() && !utente.onOff();
    return !spento && !utente.accountServizio();
}

// Fills the result in stages and stops at the first absent input: without people nothing is set,
// and without certificates only the worker count is. An absent value therefore means unknown, not
// zero.
ContiProfilo contiProfilo(const std::optional<QList<DocumentiRecord>> &attestati,
                          const QString &azienda, const QDate &oggi,
                          const std::optional<QList<UsersRecord>> &persone) {
    ContiProfilo conti;
    if (!persone)
        return conti;
    QList<UsersRecord> lavoratori;
    for (const UsersRecord &u : *persone) {
        if (eLavoratore(u))
            lavoratori << u;
    }
    conti.lavoratori = int(lavoratori.size());
    if (!attestati)
        return conti;
    // Grouping by user first avoids scanning all certificates again for each worker.
    QHash<QString, QList<DocPersona>> perUtente;
    for (const DocumentiRecord &d : *attestati) {
        if (d.userId().isEmpty())
            continue;
        perUtente[d.userId()].append(
            {d.categoria(), d.sottocategoria(), dataSe(d.hasDataScadenza(), d.dataScadenza()), {}});
    }
    QList<PersonaDocumenti> voci;
    QList<QSet<QString>> perLavoratore;
    for (const UsersRecord &u : lavoratori) {
        const QList<DocPersona> documenti = perUtente.value(u.reference().id());
        // Workers without documents still get an entry here and a set below, so perLavoratore
        // keeps the order and length of lavoratori.
        voci.append({azienda, documenti});
        QSet<QString> validi;
        for (const DocPersona &d : documenti) {
            if (!d.sottocategoria.isEmpty() && docValido(d.dataScadenza, oggi))
                validi.insert(d.sottocategoria);
        }
        perLavoratore << validi;
    }
    QMap<QString, int> coperti;
    // All entries share this company, so the holder keys start with it and a "|". For "Alfa" the
    // prefix has 5 characters, and "Alfa|preposto" becomes "preposto".
    const QString prefisso = azienda + QLatin1Char('|');
    const TitolariValidi titolari = titolariValidi(voci, oggi);
    for (auto it = titolari.cbegin(); it != titolari.cend(); ++it)
        coperti.insert(it.key().mid(prefisso.size()), it.value());
    conti.coperti = coperti;
    conti.attestatiPerLavoratore = perLavoratore;
    return conti;
}

// The group lists alternatives, so a worker holding two of them still counts once. An empty group
// matches nobody.
int copertiGruppo(const QList<QSet<QString>> &attestatiPerLavoratore, const QStringList &gruppo) {
    int n = 0;
    for (const QSet<QString> &tenuti : attestatiPerLavoratore) {
        if (std::any_of(gruppo.cbegin(), gruppo.cend(),
                        [&tenuti](const QString &k) { return tenuti.contains(k); }))
            ++n;
    }
    return n;
}

QList<CoppiaCategoria> documentiAttesiMancanti(const QStringList &documentiAttesi,
                                               const QList<CoppiaCategoria> &presenti) {
    // Pairs are joined back into "category/sub-category" text so that they compare directly with
    // the expected entries.
    QSet<QString> presentiTesto;
    for (const CoppiaCategoria &p : presenti)
        presentiTesto.insert(p.first + QLatin1Char('/') + p.second);
    QList<CoppiaCategoria> mancanti;
    for (const QString &voce : documentiAttesi) {
        const int barra = voce.indexOf(QLatin1Char('/'));
        // Entries with no slash, or with nothing before it, are skipped. The split is at the first
        // slash, so "a/b/c" gives the pair a and "b/c".
        if (barra <= 0 || presentiTesto.contains(voce))
            continue;
        mancanti.append({voce.left(barra), voce.mid(barra + 1)});
    }
    return mancanti;
}

QStringList aziendeSenzaProfilo(const QStringList &aziende, const QSet<QString> &conProfilo) {
    QStringList out;
    for (const QString &a : aziende) {
        if (!conProfilo.contains(a))
            out << a;
    }
    // Plain QString ordering compares character codes and ignores the locale, so "Zeta" sorts
    // before "alfa".
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace orv
