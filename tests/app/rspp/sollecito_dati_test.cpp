/*
 * Follows a document reminder from the stored records to the call that sends it, then checks the
 * loaders of categories and of the training catalogue. The first test opens the page data and
 * compares the recipients, subject and text built from it. The second queues answers on a fake
 * functions client and checks both the arguments sent and how each answer is read. The last runs
 * the loaders directly on records written out of order.
 */
#include "archivio_fixture.h"
#include "rspp/categorie_documenti.h"
#include "rspp/raccolta_sollecito.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orv::test {
namespace {

using functions::CallResult;

TEST_F(ArchivioTest, SollecitoRaccoltoDaiDatiDellaPagina) {
    // An entry of obbligatorie is a label, a colon and the accepted subcategories; the label is
    // what the reminder prints after "manca".
    scrivi(QStringLiteral("docCategorie/formazione"),
           {{"categoria", "formazione"}, {"obbligatorie", QStringList{"Generale: generale"}}});
    scrivi(QStringLiteral("liste/a"),
           {{"azienda", "A"}, {"documentiAttesi", QStringList{"valutazione_rischi/dvr"}}});
    scrivi(QStringLiteral("users/anna"), {{"azienda", "A"}, {"name", "Anna"}});
    scrivi(QStringLiteral("users/bruno"), {{"azienda", "A"}, {"name", "Bruno"}});
    scrivi(QStringLiteral("users/hr"), {{"azienda", "A"},
                                        {"livelloGestione", "QuadroHR"},
                                        {"name", "Ugo"},
                                        {"email", "ugo@a.it"}});
    // Anna's only document expired the day before the page's today, 10 May 2026. It is therefore
    // listed as expired for 1 day and also fails to cover the mandatory Generale.
    scrivi(QStringLiteral("documenti/g"), {{"azienda", "A"},
                                           {"userId", "anna"},
                                           {"categoria", "formazione"},
                                           {"sottocategoria", "generale"},
                                           {"dataScadenza", romaUtc(2026, 5, 9, 23, 30)}});
    // Without an expiry the document stays valid, so the HR user is missing nothing and appears
    // only as a recipient.
    scrivi(QStringLiteral("documenti/h"), {{"azienda", "A"},
                                           {"userId", "hr"},
                                           {"categoria", "formazione"},
                                           {"sottocategoria", "generale"}});
    accediRspp({"A"});
    apri();

    const PreparazioneSollecito p =
        preparaSollecito(d(), dati->config(), dati->ambito(), d().oggi, mittenteSollecito());
    EXPECT_EQ(p.aziende, QStringList{"A"});
    EXPECT_EQ(p.destinatari, (QList<HrSollecito>{{"hr", "Ugo", "ugo@a.it"}}));
    EXPECT_EQ(p.oggetto, QStringLiteral("Sollecito documenti — tutte le aziende — 10/05/2026"));
    // One continuous string fixes the order of the sections and shows that nothing else lies
    // between them. Bruno, who has no documents, is only counted and not named, and the expected
    // company document is absent, so it is listed as DVR.
    EXPECT_TRUE(p.testo.contains(QStringLiteral(
        "DIPENDENTI SCOPERTI (manca un documento obbligatorio: sicurezza, contratto o UniLav)\n"
        "- Anna (A): manca Generale\n"
        "- A: 1 dipendente senza alcun documento in archivio\n"
        "(i nomi sono nell'Archivio documenti, filtro «Critici»)\n\n"
        "DOCUMENTI SCADUTI\n"
        "- Anna (A): GENERALE, scaduto il 09/05/2026 (da 1 giorni)\n\n"
        "DOCUMENTI AZIENDALI ATTESI E ASSENTI (dal profilo dell'azienda)\n"
        "- A: DVR\n\nVi chiedo")))
        << p.testo.toStdString();
    EXPECT_TRUE(p.testo.endsWith(QStringLiteral("Grazie,\nRita Rspp")));
}

// The brackets let any JSON value be parsed, since a document's top level must be an array or
// object. Malformed text gives an undefined value, not an error.
QJsonValue json(const char *testo) {
    return QJsonDocument::fromJson(QByteArray("[") + testo + "]").array().at(0);
}

// The two flags differ on purpose in effect: swapping them on the way to the call would show in
// the argument checks.
core::Result<EsitoSollecito> invia() {
    return run(inviaSollecitoRspp({QStringLiteral("A")}, {QStringLiteral("hr")}, true, false,
                                  QStringLiteral("Oggetto"), QStringLiteral("Testo")));
}

TEST_F(ArchivioTest, InvioDelSollecito) {
    // All six keys are present even for empty input. The expected order is not alphabetical, so
    // the argument map has to keep insertion order.
    EXPECT_EQ(argomentiSollecito({}, {}, false, false, {}, {}).keys(),
              (QStringList{"aziende", "destinatariUid", "includiCasellaHr", "copiaAlMittente",
                           "oggetto", "testo"}));

    // Each queued answer serves one call, so every invia() needs its own answer queued beforehand.
    funzioni->answerOnce(QStringLiteral("inviaSollecitoRspp"),
                         CallResult::success(json(R"({"inviate": 3})")));
    const core::Result<EsitoSollecito> tre = invia();
    ASSERT_TRUE(tre.ok());
    EXPECT_EQ(tre.value().inviate, 3);
    ASSERT_EQ(funzioni->calls().size(), 1);
    const functions::FakeFunctionsClient::Call &chiamata = funzioni->calls().first();
    EXPECT_EQ(chiamata.timeout, std::chrono::seconds(120));
    EXPECT_EQ(chiamata.args.value(QStringLiteral("aziende")).toArray().at(0).toString(),
              QStringLiteral("A"));
    EXPECT_EQ(chiamata.args.value(QStringLiteral("destinatariUid")).toArray().at(0).toString(),
              QStringLiteral("hr"));
    EXPECT_TRUE(chiamata.args.value(QStringLiteral("includiCasellaHr")).toBool());
    EXPECT_FALSE(chiamata.args.value(QStringLiteral("copiaAlMittente")).toBool());
    EXPECT_EQ(chiamata.args.value(QStringLiteral("testo")).toString(), QStringLiteral("Testo"));

    struct Caso {
        const char *nome;
        CallResult risposta;
        std::optional<int> inviate;
        const char *errore;
    };
    // A successful reply without a usable inviate field still counts as success with 0 sent. A
    // failure carries the server's message, or "Invio fallito" when there is none.
    const Caso casi[] = {
        {"senza inviate", CallResult::success(json("{}")), 0, ""},
        {"risposta non mappa", CallResult::success(json("[1, 2]")), 0, ""},
        {"rifiuto con errore",
         CallResult::failure(QStringLiteral("permission-denied"),
                             QStringLiteral("Non autorizzato")),
         std::nullopt, "Non autorizzato"},
        {"rifiuto senza errore", CallResult::failure(QString()), std::nullopt, "Invio fallito"},
    };
    for (const Caso &c : casi) {
        funzioni->answerOnce(QStringLiteral("inviaSollecitoRspp"), c.risposta);
        const core::Result<EsitoSollecito> esito = invia();
        ASSERT_EQ(esito.ok(), c.inviate.has_value()) << c.nome;
        if (c.inviate)
            EXPECT_EQ(esito.value().inviate, *c.inviate) << c.nome;
        else
            EXPECT_EQ(esito.error().message, QString::fromUtf8(c.errore)) << c.nome;
    }
    // No retries.
    EXPECT_EQ(funzioni->calls().size(), 5);
}

TEST_F(ArchivioTest, CaricatoriDiCategorieECatalogo) {
    // Records are written out of order to exercise the sorting. A category without ordine comes
    // before those with 1 and 2, giving a, c, b, and perAzienda moves a category to the company
    // list, where 3 precedes 5.
    scrivi(QStringLiteral("docCategorie/b"), {{"categoria", "b"}, {"ordine", 2}});
    scrivi(QStringLiteral("docCategorie/a"), {{"categoria", "a"}});
    scrivi(QStringLiteral("docCategorie/c"), {{"categoria", "c"}, {"ordine", 1}});
    scrivi(QStringLiteral("docCategorie/z"),
           {{"categoria", "z"}, {"perAzienda", true}, {"ordine", 5}});
    scrivi(QStringLiteral("docCategorie/y"),
           {{"categoria", "y"}, {"perAzienda", true}, {"ordine", 3}});
    auto categorie = [](const core::Result<QList<DocCategorieRecord>> &r) {
        QStringList out;
        for (const DocCategorieRecord &c : r.value())
            out << c.categoria();
        return out;
    };
    EXPECT_EQ(categorie(run(categoriePersonali())), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(categorie(run(categorieAziendali())), (QStringList{"y", "z"}));

    // This must run before the formazione record is written: a missing record is a success with an
    // empty catalogue. The later call has to see the new record, so the first result may not be
    // reused.
    const core::Result<CatalogoFormazione> vuoto = run(incarichiDisponibili());
    ASSERT_TRUE(vuoto.ok());
    EXPECT_TRUE(vuoto.value().incarichi.isEmpty());
    scrivi(QStringLiteral("docCategorie/formazione"),
           {{"categoria", "formazione"},
            {"sottocategorie", QStringList{"ps", "anti", "carrelli"}},
            {"minimiAzienda", QVariantMap{{"ps", 1}}},
            {"obbligatorie", QStringList{"Generale: generale|base", "*"}},
            {"incarichiPerTutte", QStringList{"anti"}}});
    const core::Result<CatalogoFormazione> catalogo = run(incarichiDisponibili());
    ASSERT_TRUE(catalogo.ok());
    EXPECT_EQ(catalogo.value().incarichi, (QStringList{"ps", "anti", "carrelli"}));
    // The label is dropped and the bar separates alternatives, so "Generale: generale|base"
    // becomes one group of two. The entry "*" adds no group.
    EXPECT_EQ(catalogo.value().obbligatorie, (QList<QStringList>{{"generale", "base"}}));
    EXPECT_EQ(catalogo.value().universali, QSet<QString>{"anti"});
    EXPECT_EQ(catalogo.value().minimi.value(QStringLiteral("ps")), 1);
}

} // namespace
} // namespace orv::test
