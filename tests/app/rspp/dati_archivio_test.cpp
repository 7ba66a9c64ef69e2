/*
 * Checks how the archive page derives its data from stored records. Most tests write records with
 * scrivi, sign in a safety officer through accediRspp with a list of companies, call apri, then
 * read the derived page data through d() and the configuration through dati->config(). What the
 * first build must contain is therefore written before apri; later writes stand for changes made
 * elsewhere and are awaited with attendi. The final test leaves the database aside and calls the
 * derivation functions directly, comparing a build that reuses memories of an earlier one with a
 * build from nothing.
 */
#include "archivio_fixture.h"
#include "rspp/vista_archivio.h"

#include <functional>

namespace orv::test {
namespace {

// Field map for one document. An empty userId makes it a company document, any other value ties it
// to that employee. The title is put together from category and subcategory, so "nomine" and "x"
// give "nomine x".
QVariantMap documento(const char *azienda, const char *userId, const char *categoria,
                      const char *sotto, std::optional<QDateTime> scadenza = std::nullopt) {
    QVariantMap campi{{"azienda", azienda},
                      {"userId", userId},
                      {"categoria", categoria},
                      {"sottocategoria", sotto},
                      {"titolo", QStringLiteral("%1 %2").arg(categoria, sotto)}};
    // Without a deadline the key is left out altogether instead of being stored as a null date.
    if (scadenza)
        campi.insert(QStringLiteral("dataScadenza"), *scadenza);
    return campi;
}

// With more than thirty companies the scope still lists them all, but documents and users are read
// for the first thirty in sorted order, and oltre30 tells the page so.
TEST_F(ArchivioTest, OltreTrentaAziendeLeggeLePrimeTrenta) {
    QStringList aziende;
    // Counts down so that the list given to accediRspp starts with C31; finding C01 first in the
    // scope then proves that the page sorts it.
    for (int i = 31; i >= 1; --i) {
        // Pads to two digits, so 1 becomes "C01". Unpadded, "C10" would sort before "C2" and the
        // first thirty in text order would not be 1 to 30.
        const QString a = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        aziende << a;
        // One document and one user per company, so the list sizes below count the companies that
        // were read.
        scrivi(QStringLiteral("documenti/d") + a, documento(qPrintable(a), "", "nomine", "x"));
        scrivi(QStringLiteral("users/u") + a, {{"azienda", a}});
    }
    accediRspp(aziende);
    apri();
    EXPECT_TRUE(d().oltre30);
    EXPECT_EQ(d().aziendeAmbito.size(), 31);
    EXPECT_EQ(d().aziendeAmbito.first(), QStringLiteral("C01"));
    EXPECT_EQ(d().documentiVisibili.size(), 30);
    EXPECT_EQ(d().dipendentiAttivi.size(), 30);
    // C31 was first in the list passed in but is last once sorted, so it is the one left unread.
    EXPECT_FALSE(id(d().documentiVisibili).contains(QStringLiteral("dC31")));
    EXPECT_FALSE(id(d().dipendentiAttivi).contains(QStringLiteral("uC31")));
}

// An officer without companies causes no read at all, yet the page must not look as if it were
// still loading.
TEST_F(ArchivioTest, PerimetroVuotoNessunaQuery) {
    accediRspp({});
    apri();
    EXPECT_EQ(letture->documenti, 0);
    EXPECT_EQ(letture->utenti, 0);
    // No query means no delivery to wait for, so the state has to reach "consegnata" by itself.
    EXPECT_EQ(d().statoDocumenti, StatoLettura::consegnata);
    EXPECT_TRUE(d().aziendeAmbito.isEmpty());
    EXPECT_TRUE(d().documentiVisibili.isEmpty());
    EXPECT_TRUE(d().dipendentiAttivi.isEmpty());
}

// Follows one page while folders are renamed, filled and deleted elsewhere. Whenever the chosen
// scope stops matching the folders, it falls back to all companies instead of staying on something
// that is gone.
TEST_F(ArchivioTest, AmbitoCorrettoQuandoCartelleEAziendeCambianoAltrove) {
    scrivi(QStringLiteral("gruppiAziendeRspp/g1"),
           {{"rsppId", kUid}, {"nome", "Nord"}, {"aziende", QStringList{"A", "Z"}}});
    accediRspp({"A", "B", "C"});
    apri();
    // Folder "Nord" holds A and Z, but the officer follows A, B and C: the scope is what both
    // share, A. B and C are in no folder and are reported as such.
    dati->impostaAmbito(ScopeRspp(QStringLiteral("Nord")));
    EXPECT_EQ(d().aziendeAmbito, QStringList{"A"});
    EXPECT_EQ(d().aziendeSenzaCartella, (QStringList{"B", "C"}));

    // Renamed elsewhere: back to all companies.
    scrivi(QStringLiteral("gruppiAziendeRspp/g1"),
           {{"rsppId", kUid}, {"nome", "Sud"}, {"aziende", QStringList{"A"}}});
    // The change arrives through the open listener, so the scope is awaited before its companies
    // are compared.
    ASSERT_TRUE(attendi([this] { return dati->ambito().isTutte(); }));
    EXPECT_EQ(d().aziendeAmbito, (QStringList{"A", "B", "C"}));

    // A company chosen among all is moved into a folder: dropped.
    dati->impostaAmbito(ScopeRspp().conAzienda(QStringLiteral("B")));
    // B can be picked here because g1 now holds just A, which leaves B outside the folders.
    EXPECT_EQ(d().aziendeAmbito, QStringList{"B"});
    scrivi(QStringLiteral("gruppiAziendeRspp/g2"),
           {{"rsppId", kUid}, {"nome", "Est"}, {"aziende", QStringList{"B"}}});
    // Once B is filed under "Est", the choice "all companies, B" no longer holds. The company is
    // dropped and the scope widens to all three.
    ASSERT_TRUE(attendi([this] { return !dati->ambito().azienda().has_value(); }));
    EXPECT_EQ(d().aziendeAmbito, (QStringList{"A", "B", "C"}));

    // Deleted elsewhere while in scope.
    dati->impostaAmbito(ScopeRspp(QStringLiteral("Est")));
    EXPECT_EQ(d().aziendeAmbito, QStringList{"B"});
    // A deletion counts like a rename: no folder carries the scope's name any more.
    cancella(QStringLiteral("gruppiAziendeRspp/g2"));
    ASSERT_TRUE(attendi([this] { return dati->ambito().isTutte(); }));
}

// Sorts users into active and non-operational, and shows which documents each list takes in, first
// at opening and then after a live change.
TEST_F(ArchivioTest, DocumentiEDipendentiDellAmbito) {
    // Has no onOff field, and is still expected among the active: a missing switch counts as on.
    scrivi(QStringLiteral("users/attivo"),
           {{"azienda", "A"}, {"name", "Anna"}, {"surname", "Neri"}});
    scrivi(QStringLiteral("users/hr"),
           {{"azienda", "A"}, {"onOff", true}, {"livelloGestione", "QuadroHR"}, {"name", "Ugo"}});
    // A service account that is switched on is expected in neither list, while the switched-off
    // one below appears among the non-operational.
    scrivi(QStringLiteral("users/servizio"),
           {{"azienda", "A"}, {"onOff", true}, {"accountServizio", true}});
    scrivi(QStringLiteral("users/servizioSpento"),
           {{"azienda", "A"}, {"onOff", false}, {"accountServizio", true}});
    scrivi(QStringLiteral("users/spento"), {{"azienda", "A"}, {"onOff", false}});
    const QDateTime presto = roma(2026, 5, 12);
    scrivi(QStringLiteral("documenti/assenza"), documento("A", "attivo", "assenza", "malattia"));
    scrivi(QStringLiteral("documenti/privacy"), documento("A", "", "privacy", "x"));
    scrivi(QStringLiteral("documenti/mio"), documento("A", "attivo", "formazione", "ps", presto));
    // Same deadline as "mio", but its holder is switched off: the document stays visible and under
    // that employee, while the deadline list and the counts leave it out.
    scrivi(QStringLiteral("documenti/suo"), documento("A", "spento", "formazione", "ps", presto));
    scrivi(QStringLiteral("documenti/dvr"),
           documento("A", "", "valutazione_rischi", "dvr", roma(2026, 6, 1)));
    accediRspp({"A"});
    apri();

    EXPECT_EQ(id(d().dipendentiAttivi), (QStringList{"attivo", "hr"}));
    EXPECT_EQ(id(d().dipendentiNonOperativi), (QStringList{"servizioSpento", "spento"}));
    EXPECT_EQ(id(d().referentiHr), QStringList{"hr"});
    EXPECT_EQ(d().nomiDipendenti.value(QStringLiteral("attivo")), QStringLiteral("Anna Neri"));
    // The display name puts the given name first; this key puts the surname first and in lower
    // case, which suits ordering by surname.
    EXPECT_EQ(d().chiaviCognome.value(QStringLiteral("attivo")), QStringLiteral("neri anna"));
    // "assenza" never, "privacy" not for a safety officer.
    EXPECT_EQ(id(d().documentiVisibili), (QStringList{"dvr", "mio", "suo"}));
    EXPECT_EQ(id(d().documentiPerDipendente.value(QStringLiteral("spento"))), QStringList{"suo"});
    EXPECT_EQ(id(d().documentiScadenzario), (QStringList{"dvr", "mio"}));
    // "mio", due on 12 May, is the critical one and "dvr", due on 1 June, the one coming up.
    // Counting "suo" as well would give two critical documents.
    EXPECT_EQ(d().conteggio, (ConteggioScadenze{1, 1}));

    // Another client's write changes the counts while the page is open.
    scrivi(QStringLiteral("documenti/nuovo"),
           documento("A", "hr", "formazione", "anti", roma(2026, 5, 11)));
    // The new deadline of 11 May raises the critical count from 1 to 2 and must leave the other
    // count alone.
    ASSERT_TRUE(attendi([this] { return d().conteggio.critici == 2; }));
    EXPECT_EQ(d().conteggio.inScadenza, 1);
}

// Covers which documents are superseded by a newer one of the same family, and what the page
// remembers of hashes and file names already in the archive.
TEST_F(ArchivioTest, SuperatiEArchivioNoto) {
    // The bar lists alternatives: "basso" and "alto" both satisfy "Antincendio", so they form one
    // family and a newer "alto" can supersede an older "basso".
    scrivi(QStringLiteral("docCategorie/formazione"),
           {{"categoria", "formazione"}, {"obbligatorie", QStringList{"Antincendio: basso|alto"}}});
    scrivi(QStringLiteral("users/u1"), {{"azienda", "A"}});
    QVariantMap vecchio = documento("A", "u1", "formazione", "basso");
    vecchio.insert(QStringLiteral("dataEmissione"), roma(2024, 1, 1));
    vecchio.insert(QStringLiteral("hash"), QStringLiteral("h1"));
    // Blanks and capitals are deliberate input: the name stored by hash keeps them, the set of
    // known names holds the trimmed, lower-case form.
    vecchio.insert(QStringLiteral("fileName"), QStringLiteral(" Attestato.PDF "));
    QVariantMap nuovo = documento("A", "u1", "formazione", "alto");
    // Carries an upload date but no issue date, so its age has to come from the upload: 1 January
    // 2025 against 1 January 2024 for "vecchio".
    nuovo.insert(QStringLiteral("dataCaricamento"), roma(2025, 1, 1));
    QVariantMap dvrVecchio = documento("A", "", "valutazione_rischi", "dvr");
    dvrVecchio.insert(QStringLiteral("dataEmissione"), roma(2020, 1, 1));
    QVariantMap dvrNuovo = documento("A", "", "valutazione_rischi", "dvr");
    dvrNuovo.insert(QStringLiteral("dataEmissione"), roma(2025, 1, 1));
    scrivi(QStringLiteral("documenti/vecchio"), vecchio);
    scrivi(QStringLiteral("documenti/nuovo"), nuovo);
    scrivi(QStringLiteral("documenti/dvrVecchio"), dvrVecchio);
    scrivi(QStringLiteral("documenti/dvrNuovo"), dvrNuovo);
    accediRspp({"A"});
    apri();
    // Families come from the categories, so the checks below mean something only once these have
    // been delivered.
    ASSERT_EQ(d().statoCategorie, StatoLettura::consegnata);

    // The undated certificate is dated by its upload and wins its family.
    EXPECT_EQ(d().superati, (QSet<QString>{"vecchio", "dvrVecchio"}));
    // The company list keeps the superseded "dvrVecchio" next to the current one, whereas the
    // per-employee list below drops "vecchio".
    EXPECT_EQ(id(d().documentiAziendali), (QStringList{"dvrNuovo", "dvrVecchio"}));
    EXPECT_EQ(id(d().documentiPerDipendente.value(QStringLiteral("u1"))), QStringList{"nuovo"});
    // "vecchio" is superseded, yet its hash and name are still known: the known archive is not
    // limited to current documents.
    EXPECT_EQ(d().archivioNoto.perHash, (QHash<QString, QString>{{"h1", " Attestato.PDF "}}));
    EXPECT_EQ(d().archivioNoto.nomi, QSet<QString>{"attestato.pdf"});
}

// Counts how often the sources are opened. A user read is tied to the set of companies, so work
// that leaves that set unchanged must reuse it.
TEST_F(ArchivioTest, UtentiRiapertiSoloAlCambioDelleAziende) {
    accediRspp({"A", "B"});
    apri();
    ASSERT_EQ(letture->utenti, 1);
    // A rebuild, and then setting the scope it already has: neither changes the companies, so both
    // counters must stay at 1.
    dati->ricostruisci();
    dati->impostaAmbito(ScopeRspp());
    EXPECT_EQ(letture->utenti, 1);
    EXPECT_EQ(letture->documenti, 1);
    // Narrowing to B changes the set, so users are read again, for B alone.
    dati->impostaAmbito(ScopeRspp().conAzienda(QStringLiteral("B")));
    EXPECT_EQ(letture->utenti, 2);
    EXPECT_EQ(letture->aziendeUtenti.last(), QStringList{"B"});
    // Checked before events run again: the reopened read is pending until its first delivery.
    EXPECT_EQ(d().statoUtenti, StatoLettura::inAttesa);
    ASSERT_TRUE(attendi([this] { return d().statoUtenti == StatoLettura::consegnata; }));
}

// A refused documents read must not take the users read down with it; each source keeps its own
// state.
TEST_F(ArchivioTest, LetturaDocumentiRifiutataSegnalataComeFallita) {
    scrivi(QStringLiteral("users/u1"), {{"azienda", "A"}});
    // Starts from the database sources and replaces one of them, so the other reads go on as
    // usual.
    DatiArchivio::Sorgenti sorgenti = DatiArchivio::sorgentiDatabase();
    sorgenti.documenti = [](const QStringList &) {
        return core::Stream<QList<DocumentiRecord>>::fail(
            {QStringLiteral("permission-denied"), QStringLiteral("rifiutata")});
    };
    accediRspp({"A"});
    apri(sorgenti);
    EXPECT_EQ(d().statoDocumenti, StatoLettura::fallita);
    // The list is as empty as that of an archive without documents; the state "fallita" is what
    // tells the two apart.
    EXPECT_TRUE(d().documentiVisibili.isEmpty());
    EXPECT_EQ(d().statoUtenti, StatoLettura::consegnata);
    EXPECT_EQ(d().dipendentiAttivi.size(), 1);
}

// Builds the configuration from category and list records and checks each merged part, then uses
// it to find the roles nobody covers.
TEST_F(ArchivioTest, ConfigurazioneDaCategorieEListe) {
    scrivi(QStringLiteral("docCategorie/formazione"),
           {{"categoria", "formazione"},
            {"label", "Formazione"},
            {"ordine", 2},
            {"obbligatorie", QStringList{"Generale: generale"}},
            {"fascicolo", QStringList{"*"}},
            {"minimiAzienda", QVariantMap{{"ps", 1}, {"anti", 2}}},
            {"incarichiPerTutte", QStringList{"ps"}}});
    // Has ordine 1 against formazione's 2, so its entry comes first in fascicolo although it is
    // written second. Both categories set a minimum for "anti", 3 here and 2 above, and the merged
    // map holds 2.
    scrivi(QStringLiteral("docCategorie/contratto"), {{"categoria", "contratto"},
                                                      {"ordine", 1},
                                                      {"fascicolo", QStringList{"Contratto: *"}},
                                                      {"minimiAzienda", QVariantMap{{"anti", 3}}}});
    // A per-company category: its mandatory "x" must not join the employees' requirements, which
    // is why obbligatori has a single entry below.
    scrivi(QStringLiteral("docCategorie/dvr"), {{"categoria", "valutazione_rischi"},
                                                {"perAzienda", true},
                                                {"obbligatorie", QStringList{"x"}}});
    scrivi(QStringLiteral("liste/a"), {{"azienda", "A"},
                                       {"incarichiRichiesti", QStringList{"gru"}},
                                       {"minimiIncarichi", QVariantMap{{"gru", 2}}},
                                       {"caricaAncheIdentici", true}});
    // The "TUTTE" record counts for accepting identical uploads, but it adds no key to the
    // per-company maps.
    scrivi(QStringLiteral("liste/tutte"), {{"azienda", "TUTTE"}, {"caricaAncheIdentici", true}});
    // Names no company and asks for nothing, so it must leave no empty key behind.
    scrivi(QStringLiteral("liste/vuota"), {{"incarichiRichiesti", QStringList{}}});
    accediRspp({"A"});
    apri();
    const ConfigArchivio &c = dati->config();
    ASSERT_EQ(c.requisiti.obbligatori.size(), 1);
    EXPECT_EQ(c.requisiti.obbligatori.first().label, QStringLiteral("Generale"));
    ASSERT_EQ(c.requisiti.fascicolo.size(), 2);
    EXPECT_EQ(c.requisiti.fascicolo.first().categoria, QStringLiteral("contratto"));
    // The entry was a bare "*", with no label of its own, so it takes the category's label.
    EXPECT_EQ(c.requisiti.fascicolo.last().label, QStringLiteral("Formazione"));
    EXPECT_EQ(c.requisiti.minimiAzienda, (QMap<QString, qint64>{{"ps", 1}, {"anti", 2}}));
    EXPECT_EQ(c.incarichiPerTutte, QSet<QString>{"ps"});
    // Keys join category and subcategory with a bar; here the star stands for the whole category.
    EXPECT_EQ(c.famiglie.value(QStringLiteral("formazione|*")), QStringLiteral("*"));
    EXPECT_EQ(c.incarichiRichiestiAzienda.keys(), QStringList{"A"});
    EXPECT_EQ(c.minimiIncarichiAzienda.value(QStringLiteral("A")),
              (QMap<QString, qint64>{{"gru", 2}}));
    EXPECT_EQ(c.requisiti.profili.keys(), QStringList{"A"});
    EXPECT_EQ(c.aziendeCaricaIdentici, (QSet<QString>{"A", "TUTTE"}));

    // No one holds the roles: "ps" for every company, "gru" by the company's own minimum.
    const QList<IncaricoScoperto> scoperti = dati->incarichiScopertiAl(d().oggi);
    // Each entry gives company, role in capitals, number required and number held. "gru" needs 2
    // by A's own minimum and "ps" 1 by the general one. "anti" has a minimum of 2 but is asked of
    // no one, so it is not reported.
    EXPECT_EQ(scoperti, (QList<IncaricoScoperto>{{"A", "GRU", 2, 0}, {"A", "PS", 1, 0}}));
}

// The page's day, and whether a document has expired, follow the calendar in Rome and not the one
// in UTC.
TEST_F(ArchivioTest, OggiDellaPaginaSecondoRoma) {
    // 00:30 in Rome is still the previous day in UTC.
    orologio.setNow(romaUtc(2026, 3, 10, 0, 30));
    // Due at 23:30 in Rome, one hour before the clock. In UTC the two moments are 22:30 and 23:30
    // of the same 9 March, so comparing UTC days would not show the document as expired.
    scrivi(QStringLiteral("documenti/ieri"),
           documento("A", "", "nomine", "x", romaUtc(2026, 3, 9, 23, 30)));
    accediRspp({"A"});
    apri();
    EXPECT_EQ(d().oggi, QDate(2026, 3, 10));
    EXPECT_TRUE(scaduto(d().documentiVisibili.first().dataScadenza(), d().oggi));
}

// What a build shows, as text: lists by id, the rest by value.
QStringList vistaDerivata(const DatiPaginaArchivio &d, const ContestoRequisiti &contesto,
                          MemoriaDipendenti *memoria) {
    // Keeps the order of the list, so two builds with the same records in a different order give
    // different text.
    const auto ids = [](const auto &lista) {
        QStringList out;
        for (const auto &r : lista)
            out << r.reference().id();
        return out.join(QLatin1Char(','));
    };
    QStringList out{ids(d.documentiVisibili),
                    ids(d.documentiCorrenti),
                    ids(d.documentiAziendali),
                    ids(d.documentiScadenzario),
                    ids(d.dipendentiAttivi),
                    ids(d.dipendentiNonOperativi),
                    QStringList(d.superati.cbegin(), d.superati.cend()).join(QLatin1Char(',')),
                    QString::number(d.conteggio.critici) + QLatin1Char('/') +
                        QString::number(d.conteggio.inScadenza)};
    // The ids alone would not show a document that moved to another company, so the company is
    // written beside each.
    for (const DocumentiRecord &doc : d.documentiAziendali)
        out << doc.reference().id() + QLatin1Char('@') + doc.azienda();
    QStringList perDipendente = d.documentiPerDipendente.keys();
    // Sorted so that the text does not depend on the order in which the container returns its
    // keys.
    perDipendente.sort();
    for (const QString &uid : std::as_const(perDipendente))
        out << uid + QLatin1Char(':') + ids(d.documentiPerDipendente.value(uid)) +
                   QLatin1Char(' ') + d.nomiDipendenti.value(uid);
    for (const PersonaDocumenti &p : personeArchivio(d)) {
        QString riga = p.azienda;
        for (const DocPersona &doc : p.documenti)
            riga += QLatin1Char(' ') + doc.categoria + QLatin1Char('/') + doc.sottocategoria;
        out << riga;
    }
    QStringList titolari;
    for (auto it = d.titolariOggi->cbegin(); it != d.titolariOggi->cend(); ++it)
        titolari << it.key() + QLatin1Char('=') + QString::number(it.value());
    // Sorted for the same reason as the employee keys above.
    titolari.sort();
    out << titolari;
    // The memory goes in here, so producing the text also fills it for the next call; with a null
    // pointer the rows are worked out from nothing.
    const ListaDipendentiVista lista = listaDipendenti(d, contesto, {}, memoria);
    // The row's colour is part of the text, so a row whose wording stays the same but whose colour
    // is stale still shows up as a difference.
    for (const RigaDipendenteVista &r : lista.righe + lista.nonOperativi)
        out << QStringList{r.chiave, r.nome, r.pill1, r.pill2, r.sfondo.name()}.join(
            QLatin1Char('|'));
    return out;
}

// After each kind of live change, the build that kept what it could of the
// build before shows what a build from nothing shows.
TEST(DerivazioneArchivio, DopoUnCambioComeDaCapo) {
    ConfigArchivio config;
    // A single category is enough: "generale" is mandatory for employees and each company needs at
    // least one "ps".
    applicaCategorie(
        config, {DocCategorieRecord(db::DocumentReference(QStringLiteral("docCategorie/f")),
                                    comeLetto({{"categoria", "formazione"},
                                               {"label", "Formazione"},
                                               {"obbligatorie", QStringList{"Generale: generale"}},
                                               {"minimiAzienda", QVariantMap{{"ps", 1}}}}))});
    const Osservatore rspp(QString(), QString(), QStringLiteral("r"), true, {"A", "B"}, {},
                           QString());
    // Shorthand for a record, issued on 10 January of one year and due on 1 June of another. The
    // category follows from uid: empty gives "nomine", otherwise "formazione".
    const auto doc = [](const char *id, const char *azienda, const char *uid, const char *sotto,
                        int emesso, int scade) {
        return documentoArchivio(
            QString::fromLatin1(id),
            {{"azienda", azienda},
             {"userId", uid},
             {"categoria", QString::fromLatin1(*uid ? "formazione" : "nomine")},
             {"sottocategoria", sotto},
             {"titolo", id},
             {"dataEmissione", romaUtc(emesso, 1, 10)},
             {"dataScadenza", romaUtc(scade, 6, 1)}});
    };
    // The switch is written just for users who are off, since a missing one counts as on. The
    // surname is the id in capitals.
    const auto utente = [](const char *id, const char *azienda, bool acceso = true) {
        QVariantMap campi{{"azienda", azienda}, {"surname", QString::fromLatin1(id).toUpper()}};
        if (!acceso)
            campi.insert(QStringLiteral("onOff"), false);
        return utenteArchivio(QString::fromLatin1(id), campi);
    };
    // On the test's day, 31 January 2026, d1 supersedes d2 (same employee and subcategory, issued
    // a year later) and d3 has been expired since June 2025. The cases below address these records
    // by position.
    const QList<DocumentiRecord> documenti{
        doc("d1", "A", "u1", "generale", 2025, 2030), doc("d2", "A", "u1", "generale", 2024, 2029),
        doc("d3", "A", "u2", "ps", 2020, 2025),       doc("d4", "A", "", "dvr", 2025, 2031),
        doc("d5", "B", "u3", "generale", 2025, 2026), doc("d6", "B", "u3", "ps", 2025, 2030)};
    const QList<UsersRecord> utenti{utente("u1", "A"), utente("u2", "A"), utente("u3", "B"),
                                    utente("u4", "A", false)};

    // One named change, applied in place to copies of the starting lists.
    struct Caso {
        const char *nome;
        std::function<void(QList<DocumentiRecord> &, QList<UsersRecord> &)> cambia;
    };
    // Indices follow the starting lists: dd[1] is d2, dd[3] is d4, uu[3] is u4. In the holder
    // case, d8 gives A a "ps" document valid until 2030 where d3, the only earlier one, has
    // expired, so rows can change for people whose own records did not.
    const QList<Caso> casi{
        {"documento aggiunto, supera il corrente",
         [&](auto &dd, auto &) { dd << doc("d7", "A", "u1", "generale", 2026, 2031); }},
        {"documento tolto: torna corrente quello superato",
         [](auto &dd, auto &) { dd.removeAt(0); }},
        {"documento a un altro dipendente",
         [&](auto &dd, auto &) { dd[1] = doc("d2", "A", "u2", "generale", 2024, 2029); }},
        {"documento aziendale a un'altra azienda",
         [&](auto &dd, auto &) { dd[3] = doc("d4", "B", "", "dvr", 2025, 2031); }},
        {"documento personale all'azienda",
         [&](auto &dd, auto &) { dd[4] = doc("d5", "B", "", "generale", 2025, 2026); }},
        {"un titolare in più cambia chi non ha cambiato nulla",
         [&](auto &dd, auto &) { dd << doc("d8", "A", "u1", "ps", 2025, 2030); }},
        {"utente a un'altra azienda", [&](auto &, auto &uu) { uu[1] = utente("u2", "B"); }},
        {"utente spento", [&](auto &, auto &uu) { uu[0] = utente("u1", "A", false); }},
        {"utente riacceso", [&](auto &, auto &uu) { uu[3] = utente("u4", "A"); }},
        {"utente tolto", [](auto &, auto &uu) { uu.removeAt(2); }},
    };
    // One complete build: the documents part and the users part are derived separately, then
    // joined. Null memories make it a build from nothing. The day is fixed, so deadlines give the
    // same result whenever the test runs.
    const auto costruisci = [&](const QList<DocumentiRecord> &dd, const QList<UsersRecord> &uu,
                                MemoriaSuperati *superati, MemoriaPersone *persone) {
        DatiPaginaArchivio d;
        d.oggi = QDate(2026, 1, 31);
        d.aziendeAmbito = {"A", "B"};
        unisciParti(d, derivaParteDocumenti(dd, rspp, config.famiglie, superati, 1),
                    derivaParteUtenti(uu), persone);
        return d;
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // New memories for each case, so that nothing kept from one change can help or spoil the
        // next.
        MemoriaSuperati superati;
        MemoriaPersone persone;
        MemoriaDipendenti stati;
        // Run for its effect alone: it fills all three memories with the starting state, and the
        // text is thrown away.
        vistaDerivata(costruisci(documenti, utenti, &superati, &persone), config.requisiti, &stati);
        // The change works on copies, since the starting lists serve again for the comparison at
        // the end and for the next case.
        QList<DocumentiRecord> dd = documenti;
        QList<UsersRecord> uu = utenti;
        c.cambia(dd, uu);
        const QStringList daCapo =
            vistaDerivata(costruisci(dd, uu, nullptr, nullptr), config.requisiti, nullptr);
        // Same changed records as daCapo, but with the memories filled before the change; anything
        // wrongly kept shows as a differing line. Joined into one string so that a failure prints
        // readable text.
        EXPECT_EQ(vistaDerivata(costruisci(dd, uu, &superati, &persone), config.requisiti, &stati)
                      .join(QLatin1Char('\n'))
                      .toStdString(),
                  daCapo.join(QLatin1Char('\n')).toStdString());
        // Guards the case itself: a change that left the text as it was would pass the check above
        // without proving anything.
        EXPECT_NE(daCapo, vistaDerivata(costruisci(documenti, utenti, nullptr, nullptr),
                                        config.requisiti, nullptr));
    }
}

} // namespace
} // namespace orv::test
