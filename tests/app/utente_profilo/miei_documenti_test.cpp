/*
 * Tests the page that lists a user's own documents: order, colours and captions of the cards, what
 * a tap opens, and the empty and error messages. The fixture creates the account first, because
 * each document is stored with its uid. The tests then write their documents, open the page
 * through login and route, and read the cards back by object name.
 */
#include "components/navigazione/componenti_condivisi.h"
#include "tests/app/support/pagina_test.h"

#include <QLabel>
#include <QTest>
#include <QTimeZone>

using namespace orv;
using namespace orv::test;

namespace {

const QString kDocumenti = QStringLiteral("orv::MieiDocumentiPage");

// Nine in the morning in Rome falls on the same calendar day in UTC, so the expected dates do not
// hinge on which of the two is used.
QDateTime roma(int a, int m, int g) {
    return QDateTime(QDate(a, m, g), QTime(9, 0), QTimeZone("Europe/Rome"));
}

class MieiDocumentiTest : public PaginaTest {
protected:
    void SetUp() override {
        PaginaTest::SetUp();
        m_uid = account(QStringLiteral("anna@example.com"), {{QStringLiteral("privacy"), true}});
    }
    // Sets the owner itself, overriding any "userId" passed in; with mio false the document
    // belongs to someone else and must not be listed.
    void documento(const QString &id, QVariantMap campi, bool mio = true) {
        campi.insert(QStringLiteral("userId"), mio ? m_uid : QStringLiteral("altro"));
        scrivi(QStringLiteral("documenti/") + id, campi);
    }
    // Call it after the documents are written. Its fatal assertion leaves only this helper, not
    // the calling test.
    void apri() {
        avvia();
        accedi(QStringLiteral("anna@example.com"));
        m_app->router()->pushNamed(QStringLiteral("MieiDocumenti"));
        ASSERT_TRUE(attendiPagina(kDocumenti)) << paginaMostrata().toStdString();
    }
    // The cards shown, top to bottom, by document id.
    QStringList carte() const {
        QStringList out;
        // The parts inside a card also have names that start with "documento_", such as
        // "documento_fondo". Requiring that background as a child keeps the cards and drops their
        // parts. The order is that of the widget tree.
        for (QWidget *w : paginaCorrente()->findChildren<QWidget *>())
            if (w->objectName().startsWith(QLatin1String("documento_")) &&
                w->findChild<QWidget *>(QStringLiteral("documento_fondo")))
                out << w->objectName().mid(int(qstrlen("documento_")));
        return out;
    }
    // The card itself must exist, as the lookup is used without a check. A missing label gives
    // "<nessuno>", which tells it apart from an empty one.
    QString testo(const QString &id, const char *elemento) const {
        auto *l = trova(QStringLiteral("documento_") + id)->findChild<QLabel *>(elemento);
        return l ? l->text() : QStringLiteral("<nessuno>");
    }
    // The background carries its colour as text in its accessible name, so no pixels need to be
    // read.
    QString colore(const QString &id) const {
        return trova(QStringLiteral("documento_") + id)
            ->findChild<QWidget *>(QStringLiteral("documento_fondo"))
            ->accessibleName();
    }
    QString m_uid;
};

// Today is 15 January 2026: the newest document first, undated ones last,
// each card coloured by the days left to its expiry.
TEST_F(MieiDocumentiTest, OrdinatiEColoratiPerScadenza) {
    const QString cat = QStringLiteral("categoria");
    // The expiry dates sit on both sides of each limit, counted from 15 January: d10 has 10 days
    // left and is red, d11 has 11 and d30 has 30 and both are yellow, d31 has 31 and is green.
    documento("d10", {{cat, "sicurezza"},
                      {"sottocategoria", "corso_antincendio"},
                      {"titolo", "Antincendio"},
                      {"dataEmissione", roma(2026, 1, 10)},
                      {"dataScadenza", roma(2026, 1, 25)}});
    // It has no issue date, so the upload date takes its place in both the order and the caption.
    documento("d11", {{cat, "sicurezza"},
                      {"titolo", "Primo soccorso"},
                      {"dataCaricamento", roma(2026, 1, 12)},
                      {"dataScadenza", roma(2026, 1, 26)}});
    documento("d30", {{cat, "sicurezza"},
                      {"titolo", "Visita"},
                      {"dataEmissione", roma(2025, 12, 1)},
                      {"dataScadenza", roma(2026, 2, 14)}});
    documento("d31", {{cat, "assenza"},
                      {"sottocategoria", "malattia"},
                      {"titolo", "Certificato"},
                      {"dataEmissione", roma(2026, 1, 14)},
                      {"dataScadenza", roma(2026, 2, 15)}});
    documento("scaduto", {{cat, "sicurezza"},
                          {"titolo", "Vecchio"},
                          {"dataEmissione", roma(2025, 6, 1)},
                          {"dataScadenza", roma(2026, 1, 1)}});
    documento("senza_data", {{cat, "assenza"}, {"fileName", "note.pdf"}});
    documento("di_altri", {{cat, "sicurezza"}, {"titolo", "Non mio"}}, false);
    apri();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !carte().isEmpty(); }, 5000));
    // By date: 14, 12 and 10 January, 1 December, 1 June, then the undated one. Expiry plays no
    // part, and the other user's document is absent.
    EXPECT_EQ(carte(), QStringList({"d31", "d11", "d10", "d30", "scaduto", "senza_data"}));
    const QList<std::pair<QString, QString>> colori = {
        {"d10", "#F5A8A8"}, {"d11", "#FDEFC2"},     {"d30", "#FDEFC2"},
        {"d31", "#A8D8A8"}, {"scaduto", "#F5A8A8"}, {"senza_data", "#FFFFFF"}};
    for (const auto &[id, atteso] : colori)
        EXPECT_EQ(colore(id), atteso) << id.toStdString();
    // A safety document shows its subcategory in capitals with blanks for underscores, or its
    // category if it has none.
    EXPECT_EQ(testo("d10", "documento_sottotitolo"), "CORSO ANTINCENDIO \u00B7 10/01/2026");
    EXPECT_EQ(testo("d11", "documento_sottotitolo"), "SICUREZZA \u00B7 12/01/2026");
    EXPECT_EQ(testo("d31", "documento_sottotitolo"), "Malattia \u00B7 14/01/2026");
    EXPECT_EQ(testo("d10", "documento_scadenza"), "scad. 25/01/2026");
    // Without a title the file name stands in, and without any date the caption is the category's
    // label alone.
    EXPECT_EQ(testo("senza_data", "documento_titolo"), "note.pdf");
    EXPECT_EQ(testo("senza_data", "documento_sottotitolo"), "Certificati di assenza");
    EXPECT_EQ(testo("senza_data", "documento_scadenza"), "<nessuno>");
    salvaPng(QStringLiteral("miei_documenti"));
}

// Each tap and what it leads to: the server's link, its refusal, the stored
// address of an absence document, one the opener refuses, and nothing at all.
TEST_F(MieiDocumentiTest, AperturaDiOgniTipo) {
    // The call succeeds for each document, but only "server" gets an address; the empty one given
    // to "rifiutato" must be treated as no link.
    rispondi(QStringLiteral("apriDocumento"), [](const QJsonObject &args) {
        const QString id = args.value(QStringLiteral("documentoId")).toString();
        return successo(QJsonObject{
            {QStringLiteral("url"), id == QLatin1String("server")
                                        ? QStringLiteral("https://files.example/corso.pdf")
                                        : QString()}});
    });
    const QString cat = QStringLiteral("categoria");
    documento("server", {{cat, "sicurezza"}, {"titolo", "A"}, {"percorsoStorage", "rspp/a.pdf"}});
    documento("rifiutato",
              {{cat, "sicurezza"}, {"titolo", "B"}, {"percorsoStorage", "rspp/b.pdf"}});
    // A real upload supplies an address that belongs to the test storage, which is what lets the
    // "assenza" document open.
    const auto caricato =
        esegui(m_storage->upload(QStringLiteral("assenze/c.pdf"), QByteArray("%PDF-1.4"),
                                 QStringLiteral("application/pdf")));
    ASSERT_TRUE(caricato.ok());
    const QString dellArchivio = caricato.value().toString();
    documento("assenza", {{cat, "assenza"},
                          {"titolo", "C"},
                          {"fileUrl", dellArchivio},
                          {"percorsoStorage", "assenze/c.pdf"}});
    // A stored address outside the storage is never opened.
    documento(
        "esterno",
        {{cat, "assenza"}, {"titolo", "C2"}, {"fileUrl", "https://files.example/malattia.pdf"}});
    documento("solo_storage", {{cat, "assenza"}, {"titolo", "D"}, {"percorsoStorage", "x/d.pdf"}});
    // It is a safety document, yet with an "assenzaId" it takes the stored address instead of
    // asking the server.
    documento("indirizzo_strano",
              {{cat, "sicurezza"}, {"titolo", "E"}, {"assenzaId", "a1"}, {"fileUrl", "ftp://x/e"}});
    documento("senza_file", {{cat, "sicurezza"}, {"titolo", "F"}});
    apri();
    // Waits for all seven cards, so that each tap below finds its target.
    ASSERT_TRUE(QTest::qWaitFor([this] { return carte().size() == 7; }, 5000));

    struct Caso {
        const char *id;
        QString messaggio;
        QStringList aperti;
    };
    // An empty message means that the text is not checked; such rows are judged only by the
    // addresses handed over.
    const QList<Caso> casi = {
        {"server", {}, {"https://files.example/corso.pdf"}},
        {"rifiutato", "Il server non ha dato il link", {}},
        {"assenza", {}, {dellArchivio}},
        {"esterno", "Impossibile aprire il file", {}},
        {"solo_storage", {}, {}},
        {"indirizzo_strano", "Impossibile aprire il file", {}},
        {"senza_file", {}, {}},
    };
    for (const Caso &c : casi) {
        // What the page hands to the opener: an address outside the storage never gets there.
        const qsizetype prima = m_link->requested().size();
        clicca(QStringLiteral("documento_") + QString::fromLatin1(c.id));
        settle();
        if (!c.messaggio.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return messaggio() == c.messaggio; }, 5000))
                << c.id << ": " << messaggio().toStdString();
        }
        // Keeps only the requests made since this tap, as the opener's list grows over the whole
        // loop.
        QStringList aperti;
        for (qsizetype i = prima; i < m_link->requested().size(); ++i)
            aperti << m_link->requested()[i].toString();
        EXPECT_EQ(aperti, c.aperti) << c.id;
    }
    // Only the two archive documents asked the server.
    EXPECT_EQ(chiamate(QStringLiteral("apriDocumento")).size(), 2);
}

TEST_F(MieiDocumentiTest, VuotoEErroreDiLettura) {
    apri();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return trova(QStringLiteral("documenti_messaggio_testo")) != nullptr; }, 5000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("documenti_messaggio_testo"))->text(),
              QStringLiteral("Non ci sono ancora documenti che ti riguardano"));
    m_app->router()->pop();
    // The fault is set before the page is opened again, because it has to hit the new page's first
    // listen.
    m_db->faults().listenErrorCode = QStringLiteral("unavailable");
    m_app->router()->pushNamed(QStringLiteral("MieiDocumenti"));
    ASSERT_TRUE(attendiPagina(kDocumenti));
    // The empty and the error message share one label name, so the wait is on the text and not
    // just on the label.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            auto *l = trova<QLabel>(QStringLiteral("documenti_messaggio_testo"));
            return l && l->text() == QStringLiteral("Non è stato possibile caricare i documenti.");
        },
        5000));
    m_db->faults().listenErrorCode.clear();
    salvaPng(QStringLiteral("miei_documenti_errore"));
}

} // namespace
