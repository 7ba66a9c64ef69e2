/*
 * Builds the archive page's data from live reads of folders, documents and users plus a
 * configuration read once. Each delivery, scope change or change of the signed-in user's record
 * ends in ricostruisci, which runs costruisci and then emits cambiato. A build goes in a fixed
 * order: folders first, then the scope they allow, then documents and users of that scope, then
 * the derived lists. Version counters and two memories of earlier results keep a small change from
 * deriving everything again. The free functions hold the derivation rules and need no
 * DatiArchivio, so they can be called on plain lists.
 */
#include "rspp/dati_archivio.h"

#include "backend/backend.h"
#include "backend/query_con_modifiche.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/aziende_in_query.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/core/clock.h"
#include "rspp/categorie_documenti.h"
#include "rspp/visibilita_documenti.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace orv {

namespace {

const QString kQuadroHR = QStringLiteral("QuadroHR");

// Duplicates in the list collapse, and its order is lost.
QSet<QString> insiemeDi(const QStringList &lista) {
    return QSet<QString>(lista.begin(), lista.end());
}

// The records of a live query that reads again only the documents a change
// touched: the archive follows thousands of documents and people.
template <typename R> core::Stream<QList<R>> soloRecord(core::Stream<RecordConModifiche<R>> s) {
    // Only the records pass on, not which of them changed. The inner subscription is handed back
    // to the outer stream, and the source stream is captured by value because the subscribe step
    // can run after this function has returned.
    return core::Stream<QList<R>>::create([s](core::Observer<QList<R>> o) {
        return s.subscribe([o](const RecordConModifiche<R> &r) { o.next(r.records); },
                           [o](const core::StreamError &e) { o.error(e); });
    });
}

// The values are converted once and captured by value, since the builder outlives this call. The
// caller keeps the list non-empty and within kMassimoAziendeQuery; nothing here cuts it.
QueryOptions aziendaIn(const QStringList &aziende) {
    db::Array valori;
    for (const QString &a : aziende)
        valori << db::Value(a);
    QueryOptions opzioni;
    opzioni.queryBuilder = [valori](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::In, db::Value(valori));
    };
    return opzioni;
}

} // namespace

// The four values are filled by position, so their order must follow the fields of
// ConfigIncarichi.
ConfigIncarichi ConfigArchivio::configIncarichi() const {
    return {requisiti.minimiAzienda, incarichiPerTutte, minimiIncarichiAzienda,
            incarichiRichiestiAzienda};
}

// Replaces what earlier categories gave, but leaves the company profiles alone. Those come from
// applicaListe, which in turn touches nothing cleared here, so the two reads may land in either
// order.
void applicaCategorie(ConfigArchivio &config, const QList<DocCategorieRecord> &categorie) {
    ContestoRequisiti &r = config.requisiti;
    r.obbligatori.clear();
    r.fascicolo.clear();
    r.minimiAzienda.clear();
    config.incarichiPerTutte.clear();
    QList<VociCategoria> voci;
    for (const DocCategorieRecord &c : categorie) {
        for (const QString &v : c.obbligatorie())
            r.obbligatori << RequisitoDoc::daVoce(v, c.categoria(), c.label());
        for (const QString &v : c.fascicolo())
            r.fascicolo << RequisitoDoc::daVoce(v, c.categoria(), c.label());
        // Minimums are not added up across categories: when two name the same key, the later one
        // in read order replaces the earlier. With 1 and then 2 for a key, 2 stays.
        const QMap<QString, qint64> minimi = c.minimiAzienda();
        for (auto it = minimi.cbegin(); it != minimi.cend(); ++it)
            r.minimiAzienda.insert(it.key(), it.value());
        config.incarichiPerTutte.unite(insiemeDi(c.incarichiPerTutte()));
        voci.append({c.categoria(), c.obbligatorie() + c.fascicolo()});
    }
    // The families come from the mandatory and file entries together, so they are worked out only
    // after the loop has gathered every category.
    config.famiglie = famiglieDaVoci(voci);
    config.categoriePersonali = categorie;
}

// Adds to the configuration without clearing it. An empty list in a record writes no entry, so it
// neither overrides what an earlier record of that company set nor shows up as an empty
// requirement.
void applicaListe(ConfigArchivio &config, const QList<ListeRecord> &liste) {
    for (const ListeRecord &l : liste) {
        const QString azienda = l.azienda();
        if (!l.incarichiRichiesti().isEmpty())
            config.incarichiRichiestiAzienda.insert(azienda, insiemeDi(l.incarichiRichiesti()));
        if (!l.minimiIncarichi().isEmpty())
            config.minimiIncarichiAzienda.insert(azienda, l.minimiIncarichi());
        // The shared "TUTTE" record gets no profile, as it is not a company. Its required roles
        // and minimums above are still stored under that key.
        if (!azienda.isEmpty() && azienda != QLatin1String("TUTTE"))
            config.requisiti.profili.insert(azienda, ProfiloAzienda::daRecord(l));
        // Unlike the profile, this flag is kept for "TUTTE" as well; only a record without a
        // company is left out.
        if (!azienda.isEmpty() && l.caricaAncheIdentici())
            config.aziendeCaricaIdentici.insert(azienda);
    }
}

// Compares position by position, so the same records in another order count as different. For
// MemoriaPersone that only costs deriving the person again.
bool stessiRecord(const QList<DocumentiRecord> &a, const QList<DocumentiRecord> &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!stessoRecord(a[i], b[i]))
            return false;
    }
    return true;
}

namespace {

bool stessoSuperabile(const DocSuperabile &a, const DocSuperabile &b) {
    return a.id == b.id && a.azienda == b.azienda && a.userId == b.userId &&
           a.categoria == b.categoria && a.sottocategoria == b.sottocategoria && a.data == b.data &&
           a.dataScadenza == b.dataScadenza;
}

// The four-iterator form of std::equal also returns false when the lengths differ, so no size
// check is needed before it.
bool stessiSuperabili(const QList<DocSuperabile> &a, const QList<DocSuperabile> &b) {
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), stessoSuperabile);
}

} // namespace

// Splits the documents by holder, asks idSuperati only for the groups that changed, and joins the
// results of all groups. The caller must pass a new versioneFamiglie whenever the families change,
// because the families themselves are not compared.
QSet<QString> MemoriaSuperati::superati(const QList<DocSuperabile> &documenti,
                                        const MappaFamiglie &famiglie, quint64 versioneFamiglie) {
    // The kept results were worked out with the old families, so unchanged documents could still
    // give a different answer: every group is dropped.
    if (versioneFamiglie != m_versioneFamiglie) {
        m_gruppi.clear();
        m_versioneFamiglie = versioneFamiglie;
    }
    QHash<QString, QList<DocSuperabile>> perGruppo;
    // The key joins company and person: "A|u1" for a person's documents, "A|" for the company's
    // own, which have no userId. The same person in two companies makes two groups.
    for (const DocSuperabile &d : documenti)
        perGruppo[d.azienda + QLatin1Char('|') + d.userId] << d;
    // Updated in place: a change touches a group or two of thousands.
    QSet<QString> out;
    for (auto it = perGruppo.begin(); it != perGruppo.end(); ++it) {
        // Creates an empty entry for a new holder. Groups built above hold at least one document,
        // so an empty list here can only mean the group was not computed yet.
        Gruppo &g = m_gruppi[it.key()];
        if (g.documenti.isEmpty() || !stessiSuperabili(g.documenti, it.value())) {
            g.superati = idSuperati(it.value(), famiglie);
            // Moving the list must come after idSuperati has read it. Only the values of perGruppo
            // are emptied; its keys are still needed below to find the groups that are gone.
            g.documenti = std::move(it.value());
        }
        if (!g.superati.isEmpty())
            out.unite(g.superati);
    }
    // Groups gone are forgotten.
    if (m_gruppi.size() > perGruppo.size())
        m_gruppi.removeIf([&perGruppo](const auto &it) { return !perGruppo.contains(it.key()); });
    return out;
}

// Filters the documents by what the observer may see, then works out which are superseded, then
// sorts them into lists. Supersession is judged among the visible documents only, so a hidden one
// cannot push a visible one out. Without a memory the result is computed from scratch.
ParteDocumentiArchivio derivaParteDocumenti(const QList<DocumentiRecord> &documenti,
                                            const Osservatore &osservatore,
                                            const MappaFamiglie &famiglie, MemoriaSuperati *memoria,
                                            quint64 versioneFamiglie) {
    ParteDocumentiArchivio p;
    QList<DocSuperabile> superabili;
    // Positions rather than records, so that nothing is copied until it is known whether some
    // document was left out.
    QList<qsizetype> visibili;
    superabili.reserve(documenti.size());
    visibili.reserve(documenti.size());
    for (qsizetype i = 0; i < documenti.size(); ++i) {
        const DocumentiRecord &d = documenti[i];
        // Absences are left out for every observer, before the visibility rule is asked.
        if (d.categoria() == QLatin1String("assenza") ||
            !vedeRigaDocumento(d.azienda(), d.categoria(), osservatore, d.userId()))
            continue;
        visibili << i;
        const DataFacoltativa emissione = dataSe(d.hasDataEmissione(), d.dataEmissione());
        // The upload date stands in for a missing issue date. A document uploaded on 10 May with
        // no issue date is compared as if issued on 10 May.
        superabili.append(
            {d.reference().id(), d.azienda(), d.userId(), d.categoria(), d.sottocategoria(),
             emissione ? emissione : dataSe(d.hasDataCaricamento(), d.dataCaricamento()),
             dataSe(d.hasDataScadenza(), d.dataScadenza())});
        // Names count without a hash too: an older upload still warns of a same name.
        if (!d.hash().isEmpty())
            p.noto.perHash.insert(d.hash(), d.fileName());
        // Names are kept trimmed and in lower case, so " Visita.PDF " is stored as "visita.pdf". A
        // lookup has to normalise its name the same way.
        if (const QString nome = d.fileName().trimmed().toLower(); !nome.isEmpty())
            p.noto.nomi.insert(nome);
    }
    // Every document visible: the list read is shared, not copied.
    if (visibili.size() == documenti.size()) {
        p.visibili = documenti;
    } else {
        p.visibili.reserve(visibili.size());
        for (qsizetype i : std::as_const(visibili))
            p.visibili << documenti[i];
    }
    p.superati = memoria ? memoria->superati(superabili, famiglie, versioneFamiglie)
                         : idSuperati(superabili, famiglie);

    p.correnti.reserve(p.visibili.size());
    for (const DocumentiRecord &d : std::as_const(p.visibili)) {
        const bool superato = p.superati.contains(d.reference().id());
        // Taken before the superseded ones are skipped, so the company list also holds superseded
        // documents, while correnti and perDipendente hold current ones only.
        if (d.userId().isEmpty())
            p.aziendali << d;
        if (superato)
            continue;
        p.correnti << d;
        if (!d.userId().isEmpty())
            p.perDipendente[d.userId()] << d;
    }
    return p;
}

// Sorts the users into active and non-operative, then derives names, surname keys and HR contacts
// from the active ones only.
ParteUtentiArchivio derivaParteUtenti(const QList<UsersRecord> &utenti) {
    ParteUtentiArchivio p;
    QList<qsizetype> attivi;
    for (qsizetype i = 0; i < utenti.size(); ++i) {
        const UsersRecord &u = utenti[i];
        // A user without the on/off field counts as active; only an explicit false switches him
        // off.
        const bool spento = u.hasOnOff() && !u.onOff();
        if (spento) {
            p.nonOperativi << u;
            // A switched-off service account still lands here, while one that is on goes into
            // neither list.
            p.idNonOperativi.insert(u.reference().id());
        } else if (!u.accountServizio()) {
            attivi << i;
        }
    }
    // Everyone active: the list read is shared, not a copy of thousands of records.
    if (attivi.size() == utenti.size()) {
        p.attivi = utenti;
    } else {
        p.attivi.reserve(attivi.size());
        for (qsizetype i : std::as_const(attivi))
            p.attivi << utenti[i];
    }
    for (const UsersRecord &u : std::as_const(p.attivi)) {
        const NomeDipendenteRspp nome(u);
        p.nomi.insert(u.reference().id(), nome.nomeRspp());
        p.chiaviCognome.insert(u.reference().id(), nome.chiaveCognomeRspp());
        if (u.livelloGestione() == kQuadroHR)
            p.referentiHr << u;
    }
    return p;
}

// Returns one entry for each active user, in the order of attivi, reusing the kept entry when
// company and documents are unchanged.
QList<PersonaDocumenti>
MemoriaPersone::persone(const QList<UsersRecord> &attivi,
                        const QHash<QString, QList<DocumentiRecord>> &perDipendente) {
    QList<PersonaDocumenti> out;
    out.reserve(attivi.size());
    // Updated in place: a change touches a person or two of thousands.
    for (const UsersRecord &u : attivi) {
        const QString uid = u.reference().id();
        // Someone without documents gets an empty list and still appears in the result.
        const QList<DocumentiRecord> documenti = perDipendente.value(uid);
        Voce &v = m_voci[uid];
        // A null company marks an entry just created by the lookup above. Without that test, and
        // with an empty document list, a new entry could pass for an unchanged one.
        if (v.azienda.isNull() || v.azienda != u.azienda() || !stessiRecord(v.documenti, documenti))
            v = {u.azienda(), documenti, {u.azienda(), docPersonaDi(documenti)}};
        out << v.persona;
    }
    // People gone are forgotten.
    if (m_voci.size() > attivi.size()) {
        // Each active user has an entry by now, so a larger memory means that some entries belong
        // to people no longer in the list.
        QSet<QString> presenti;
        for (const UsersRecord &u : attivi)
            presenti.insert(u.reference().id());
        m_voci.removeIf([&presenti](const auto &it) { return !presenti.contains(it.key()); });
    }
    return out;
}

// Copies both parts into the page data, then derives what needs the two together: deadlines,
// people and today's role holders. dati.oggi must be set beforehand, since expiry states and valid
// holders are judged on it.
void unisciParti(DatiPaginaArchivio &dati, const ParteDocumentiArchivio &documenti,
                 const ParteUtentiArchivio &utenti, MemoriaPersone *memoria) {
    dati.documentiVisibili = documenti.visibili;
    dati.superati = documenti.superati;
    dati.documentiCorrenti = documenti.correnti;
    dati.documentiAziendali = documenti.aziendali;
    dati.documentiPerDipendente = documenti.perDipendente;
    dati.archivioNoto = documenti.noto;
    dati.dipendentiAttivi = utenti.attivi;
    dati.dipendentiNonOperativi = utenti.nonOperativi;
    dati.nomiDipendenti = utenti.nomi;
    dati.chiaviCognome = utenti.chiaviCognome;
    dati.referentiHr = utenti.referentiHr;

    QStringList stati;
    QList<qsizetype> scadenzario;
    for (qsizetype i = 0; i < dati.documentiCorrenti.size(); ++i) {
        const DocumentiRecord &d = dati.documentiCorrenti[i];
        // Current documents of switched-off people stay in documentiCorrenti but count for no
        // deadline. Company documents have an empty userId, so they remain in.
        if (utenti.idNonOperativi.contains(d.userId()))
            continue;
        scadenzario << i;
        stati << statoDaScadenza(dataSe(d.hasDataScadenza(), d.dataScadenza()), dati.oggi);
    }
    // Shared when it is all of them: a change of anything would copy thousands.
    if (scadenzario.size() == dati.documentiCorrenti.size()) {
        dati.documentiScadenzario = dati.documentiCorrenti;
    } else {
        dati.documentiScadenzario.reserve(scadenzario.size());
        for (qsizetype i : std::as_const(scadenzario))
            dati.documentiScadenzario << dati.documentiCorrenti[i];
    }
    dati.conteggio = contaScadenze(stati);
    // personeArchivio returns dati.persone when it is set, so a value left from before would come
    // back unchanged if it were not cleared first.
    dati.persone.reset();
    dati.persone = memoria ? memoria->persone(dati.dipendentiAttivi, dati.documentiPerDipendente)
                           : personeArchivio(dati);
    // Reads dati.persone, so it has to follow the assignment above.
    dati.titolariOggi = titolariValidi(*dati.persone, dati.oggi);
}

// The one-shot form: no memories are passed, so everything is computed afresh and nothing is kept
// between calls.
void derivaDocumentiEUtenti(DatiPaginaArchivio &dati, const QList<DocumentiRecord> &documenti,
                            const QList<UsersRecord> &utenti, const Osservatore &osservatore,
                            const MappaFamiglie &famiglie) {
    unisciParti(dati, derivaParteDocumenti(documenti, osservatore, famiglie),
                derivaParteUtenti(utenti));
}

// Returns the list the build already made, or derives it from the active users and their documents
// when there is none.
QList<PersonaDocumenti> personeArchivio(const DatiPaginaArchivio &dati) {
    if (dati.persone)
        return *dati.persone;
    QList<PersonaDocumenti> persone;
    for (const UsersRecord &u : dati.dipendentiAttivi)
        persone.append(
            {u.azienda(), docPersonaDi(dati.documentiPerDipendente.value(u.reference().id()))});
    return persone;
}

// For each company in scope, gathers the category pairs it has and reports the expected ones that
// are not among them. Companies with no profile, or with a profile that expects nothing, give no
// rows.
QList<AttesoAssente> attesiAssenti(const QList<DocumentiRecord> &documenti,
                                   const QStringList &aziendeAmbito, const QSet<QString> &superati,
                                   const QHash<QString, ProfiloAzienda> &profili,
                                   const QDate &oggi) {
    QList<AttesoAssente> assenti;
    for (const QString &azienda : aziendeAmbito) {
        const auto profilo = profili.constFind(azienda);
        if (profilo == profili.cend() || profilo->documentiAttesi.isEmpty())
            continue;
        QList<CoppiaCategoria> presenti;
        for (const DocumentiRecord &d : documenti) {
            // A superseded or expired document does not count as present, so an expected pair
            // whose only document has expired is reported as absent.
            if (d.azienda() == azienda && !superati.contains(d.reference().id()) &&
                docValido(dataSe(d.hasDataScadenza(), d.dataScadenza()), oggi))
                presenti.append({d.categoria(), d.sottocategoria()});
        }
        for (const CoppiaCategoria &c : documentiAttesiMancanti(profilo->documentiAttesi, presenti))
            assenti.append({azienda, c.first, c.second});
    }
    return assenti;
}

// Folders are filtered by the user's id, documents and users by company. The last two go through
// soloRecord, so all three sources deliver plain lists and can be replaced by others of the same
// shape.
DatiArchivio::Sorgenti DatiArchivio::sorgentiDatabase() {
    Sorgenti s;
    s.cartelle = [](const QString &uid) {
        QueryOptions opzioni;
        opzioni.queryBuilder = [uid](db::Query q) {
            return q.where(db::FieldPath(QStringLiteral("rsppId")), db::Op::Equal, db::Value(uid));
        };
        return queryGruppiAziendeRsppRecord(opzioni);
    };
    s.documenti = [](const QStringList &aziende) {
        return soloRecord(
            queryConModifiche<DocumentiRecord>(aziendaIn(aziende), PrimaLettura::inSottofondo));
    };
    s.utenti = [](const QStringList &aziende) {
        return soloRecord(
            queryConModifiche<UsersRecord>(aziendaIn(aziende), PrimaLettura::inSottofondo));
    };
    return s;
}

DatiArchivio::DatiArchivio(QObject *parent, Sorgenti sorgenti)
    : QObject(parent)
    , m_sorgenti(std::move(sorgenti)) {}

// The subscriptions end before any member is destroyed. A QPointer turns null only in QObject's
// own destructor, which runs after the members are gone, so the check in the callbacks would not
// stop a delivery arriving in between.
DatiArchivio::~DatiArchivio() {
    m_utenteCorrente.reset();
    m_utenti.abbonamento.reset();
    m_documenti.abbonamento.reset();
    m_cartelle.abbonamento.reset();
}

// The two configuration reads run on their own and are not awaited; each builds the page again
// when it ends, in whichever order they finish.
void DatiArchivio::avvia() {
    static_cast<void>(leggiCategorie());
    static_cast<void>(leggiListe());
    QPointer<DatiArchivio> self(this);
    // The whole page follows the signed-in user's record.
    m_utenteCorrente =
        utenteCorrenteRecordStream().subscribe([self](const std::optional<UsersRecord> &) {
            if (self)
                self->ricostruisci();
        });
    // The first build does not wait for the configuration: it starts the live reads, and the
    // states in the page data show what is still pending.
    ricostruisci();
}

QCoro::Task<void> DatiArchivio::leggiCategorie() {
    QPointer<DatiArchivio> self(this);
    core::Result<QList<DocCategorieRecord>> lette = co_await categoriePersonali();
    // The object may have been destroyed while the read was suspended, so no member is touched
    // before this check.
    if (!self)
        co_return;
    if (lette.ok()) {
        applicaCategorie(m_config, lette.value());
        // The version is part of the documents' key, so raising it makes the next build derive
        // them again with the new families. A failed read leaves both configuration and version as
        // they were.
        ++m_versioneConfig;
        m_statoCategorie = StatoLettura::consegnata;
    } else {
        qWarning().noquote() << "Archivio: categorie non lette:" << lette.error().message;
        m_statoCategorie = StatoLettura::fallita;
    }
    ricostruisci();
}

// Administrators read the whole collection; anyone else first obtains the reachable companies and
// then asks for their records plus the shared "TUTTE" one. The user's level is taken once, at the
// start.
QCoro::Task<void> DatiArchivio::leggiListe() {
    QPointer<DatiArchivio> self(this);
    // The settings shared by all companies and those of the user's own: the
    // companies are in the query, so a server can refuse the rest (the
    // platform operator reads them all).
    const std::optional<UsersRecord> utente = currentUserRecord();
    core::Result<QList<ListeRecord>> lette{QList<ListeRecord>()};
    if (utente && isAmministratore(utente->livelloGestione())) {
        QCoro::Task<core::Result<QList<ListeRecord>>> lettura = queryListeRecordOnce();
        lette = co_await std::move(lettura);
    } else {
        // The group comes from the own company's settings, as the server's.
        QCoro::Task<core::Result<QStringList>> perimetro = aziendeRaggiungibiliCorrenti();
        const core::Result<QStringList> aziende = co_await std::move(perimetro);
        if (!self)
            co_return;
        if (aziende.ok()) {
            QCoro::Task<core::Result<QList<ListeRecord>>> lettura = leggiPerAziende<ListeRecord>(
                QStringList{QStringLiteral("TUTTE")} + aziende.value(),
                [](QueryOptions o) { return queryListeRecordOnce(std::move(o)); });
            lette = co_await std::move(lettura);
        } else
            lette = aziende.error();
    }
    if (!self)
        co_return;
    if (lette.ok()) {
        applicaListe(m_config, lette.value());
        // Raised here too, because the lists are part of the same configuration. The documents'
        // part and the supersession memory are therefore derived again as well.
        ++m_versioneConfig;
        m_statoListe = StatoLettura::consegnata;
    } else {
        qWarning().noquote() << "Archivio: liste aziendali non lette:" << lette.error().message;
        m_statoListe = StatoLettura::fallita;
    }
    ricostruisci();
}

// The scope given is a request: the build may drop its folder or company if they are no longer
// available, so ambito() can differ afterwards.
void DatiArchivio::impostaAmbito(const ScopeRspp &ambito) {
    m_ambito = ambito;
    ricostruisci();
}

void DatiArchivio::ricostruisci() {
    // A read may deliver while it is being started: build once more afterwards.
    if (m_inCostruzione) {
        // A call from inside a build only leaves a mark, and the loop below runs costruisci again.
        // Several deliveries during one pass cost one more pass, not one each.
        m_daRifare = true;
        return;
    }
    m_inCostruzione = true;
    do {
        m_daRifare = false;
        costruisci();
    } while (m_daRifare);
    // The flag goes down before the signal, so a listener that changes the scope starts a build of
    // its own instead of leaving a mark nobody would pick up.
    m_inCostruzione = false;
    Q_EMIT cambiato();
}

// Keeps a read running while its key stays the same and starts it over when the key changes. Every
// build calls it, so the key must contain whatever the source depends on; otherwise the old read
// would go on.
template <typename R>
void DatiArchivio::segui(Lettura<R> &lettura, const QString &chiave,
                         const std::function<core::Stream<QList<R>>()> &sorgente) {
    if (lettura.avviata && lettura.chiave == chiave)
        return;
    // The old subscription goes first: its callbacks write into this same Lettura, and a late
    // answer would land among the values of the new key.
    lettura.abbonamento.reset();
    lettura.chiave = chiave;
    lettura.avviata = true;
    lettura.valori.clear();
    // The list has just been emptied, so what was derived from the old values must not be taken as
    // current.
    ++lettura.versione;
    if (!sorgente) {
        // Nothing to ask: an empty list, no query.
        lettura.stato = StatoLettura::consegnata;
        return;
    }
    // Set before subscribing, because a source may answer during subscribe; set afterwards, it
    // would overwrite the delivered state with waiting.
    lettura.stato = StatoLettura::inAttesa;
    QPointer<DatiArchivio> self(this);
    // Points to a member of this object, so it is valid exactly as long as self is; the callbacks
    // check self before using it.
    Lettura<R> *l = &lettura;
    lettura.abbonamento = sorgente().subscribe(
        [self, l](const QList<R> &valori) {
            if (!self)
                return;
            l->valori = valori;
            ++l->versione;
            l->stato = StatoLettura::consegnata;
            self->ricostruisci();
        },
        [self, l](const core::StreamError &errore) {
            if (!self)
                return;
            qWarning().noquote() << "Archivio: lettura fallita" << l->chiave << errore.code
                                 << errore.message;
            // After a first answer the last values stay.
            if (l->stato == StatoLettura::consegnata)
                return;
            // Reached only when no answer ever came for this key: the page is built again with an
            // empty list and the failed state, which tells it apart from an archive with no
            // records.
            l->valori.clear();
            ++l->versione;
            l->stato = StatoLettura::fallita;
            self->ricostruisci();
        });
}

// Without a signed-in user the source stays empty, so segui reports an empty delivered list and
// the build goes on without folders instead of waiting.
void DatiArchivio::seguiCartelle() {
    const QString uid = utenteCorrenteUid();
    std::function<core::Stream<QList<GruppiAziendeRsppRecord>>()> sorgente;
    if (!uid.isEmpty() && m_sorgenti.cartelle)
        sorgente = [this, uid] { return m_sorgenti.cartelle(uid); };
    segui(m_cartelle, uid, sorgente);
}

// Fits the requested scope to what exists now. The folder is settled first, since the companies on
// offer depend on it; then the company, which must be among those; and last the companies to
// query.
void DatiArchivio::risolviAmbito() {
    DatiPaginaArchivio &d = m_dati;
    d.cartellaAmbito.reset();
    if (!m_ambito.isTutte()) {
        for (const GruppiAziendeRsppRecord &c : std::as_const(d.cartelle)) {
            // The folder is matched by name, and the first with that name is taken.
            if (c.nome() == m_ambito.cartella()) {
                d.cartellaAmbito = c;
                break;
            }
        }
        // The folder was deleted or renamed elsewhere.
        if (!d.cartellaAmbito)
            m_ambito = ScopeRspp();
    }
    QList<QStringList> listeCartelle;
    for (const GruppiAziendeRsppRecord &c : std::as_const(d.cartelle))
        listeCartelle << c.aziende();
    d.aziendeSenzaCartella = aziendeSenzaGruppo(d.aziendeArchivio, listeCartelle);
    const QStringList aziendeCartella =
        d.cartellaAmbito ? d.cartellaAmbito->aziende() : QStringList();
    // With a folder chosen its companies are offered; without one, those that belong to no folder.
    d.aziendeOfferte = d.cartellaAmbito
                           ? aziendeDelGruppoNelPerimetro(aziendeCartella, d.aziendeArchivio)
                           : d.aziendeSenzaCartella;
    // A company no longer on offer is dropped while the rest of the scope stays, so the user
    // remains in the folder he was in.
    if (m_ambito.azienda() && !d.aziendeOfferte.contains(*m_ambito.azienda()))
        m_ambito = m_ambito.conAzienda(std::nullopt);
    d.aziendeAmbito = m_ambito.aziende(d.aziendeArchivio, aziendeCartella);
    // Exactly 30 companies still fit; from 31 the flag is set and seguiAziende reads only the
    // first 30.
    d.oltre30 = d.aziendeAmbito.size() > kMassimoAziendeQuery;
}

void DatiArchivio::seguiAziende() {
    const QStringList prime = m_dati.aziendeAmbito.mid(0, kMassimoAziendeQuery);
    const QString elenco = m_dati.aziendeAmbito.join(QLatin1Char('|'));
    std::function<core::Stream<QList<DocumentiRecord>>()> documenti;
    std::function<core::Stream<QList<UsersRecord>>()> utenti;
    // With no companies both sources stay empty, so the reads count as delivered with no records
    // and no "in" filter is sent with an empty list.
    if (!prime.isEmpty()) {
        documenti = [this, prime] { return m_sorgenti.documenti(prime); };
        utenti = [this, prime] { return m_sorgenti.utenti(prime); };
    }
    // The key joins the whole scope in order, such as "documenti_A|B", so going from A and B to A
    // and C starts both reads over.
    segui(m_documenti, QStringLiteral("documenti_") + elenco, documenti);
    segui(m_utenti, QStringLiteral("utenti_") + elenco, utenti);
}

void DatiArchivio::costruisci() {
    // Each pass starts from blank page data, so nothing of an earlier scope or user survives. What
    // may be reused lives in the members outside m_dati.
    m_dati = DatiPaginaArchivio();
    DatiPaginaArchivio &d = m_dati;
    d.adesso = core::clock().now();
    d.oggi = core::clock().today();
    d.soloMedico = soloMedicoCorrente();
    d.soloDatore = soloDatoreCorrente();
    d.puoAprireMenuQuadro = puoAprireMenuQuadroCorrente();
    d.statoCategorie = m_statoCategorie;
    d.statoListe = m_statoListe;
    d.aziendeArchivio = aziendeArchivioCorrente();
    d.versioneConfig = m_versioneConfig;

    seguiCartelle();
    d.statoCartelle = m_cartelle.stato;
    d.cartelle = m_cartelle.valori;
    if (m_cartelle.stato == StatoLettura::inAttesa)
        return; // documents and users wait for the folders

    risolviAmbito();
    seguiAziende();
    d.statoDocumenti = m_documenti.stato;
    d.statoUtenti = m_utenti.stato;
    // Only the part whose source changed is derived again.
    ChiaveParteDocumenti chiave{m_documenti.versione, m_versioneConfig, osservatoreCorrente()};
    // The key is unset before the first build, so the part is derived at least once. The observer
    // belongs to it because a change of role alters which documents are visible even when the
    // documents are the same.
    if (chiave != m_chiaveDocumenti) {
        m_parteDocumenti =
            derivaParteDocumenti(m_documenti.valori, chiave.osservatore, m_config.famiglie,
                                 &m_memoriaSuperati, m_versioneConfig);
        m_chiaveDocumenti = std::move(chiave);
    }
    // Users depend on neither observer nor configuration, so the version of their read is enough.
    // It is unset at first, which differs from any number.
    if (m_versioneUtenti != m_utenti.versione) {
        m_parteUtenti = derivaParteUtenti(m_utenti.valori);
        m_versioneUtenti = m_utenti.versione;
    }
    // Runs at every complete build, even when neither part changed, because the expiry states
    // depend on today's date.
    unisciParti(d, m_parteDocumenti, m_parteUtenti, &m_memoriaPersone);
}

// Uses the people of the last build, with the documents current now; only the validity of roles is
// judged on the given day.
QList<IncaricoScoperto> DatiArchivio::incarichiScopertiAl(const QDate &giorno) const {
    return _incarichiScoperti(m_dati.aziendeAmbito, personeArchivio(m_dati), giorno,
                              m_config.configIncarichi());
}

} // namespace orv
