/*
 * Exercises the sheet that adds a clock-in time to an employee's day. Confirming writes the day's
 * document in timeComputoGiornaliero and the matching one in Timbrature as one batch, then calls
 * registraModificaHR. The tests drive the sheet through its time picker and compare stored fields
 * and call arguments; m_clock fixes the present, so time stamps can be compared exactly. Refused
 * input and a failed batch must leave both collections and the register untouched.
 */
#include "componenti_a/componenti/bs/b_sadd_timbratura_v2_widget.h"
#include "tests/app/fogli_hr/fogli_hr_test.h"

#include <QTimeEdit>

namespace orv::test {
namespace {

class AggiuntaTimbraturaTest : public FogliHRTest {
protected:
    void SetUp() override {
        FogliHRTest::SetUp();
        // The register answers with an empty success, so the tests look at the arguments of the
        // call and not at its reply.
        rispondi(QStringLiteral("registraModificaHR"),
                 [](const QJsonObject &) { return successo(QJsonObject{}); });
    }
    // Opens the sheet on the day, picks `ora` and confirms.
    void aggiungi(const TimeComputoGiornalieroRecord &g, QTime ora = QTime(8, 30)) {
        apri(new BSaddTimbraturaV2Widget(g));
        clicca(QStringLiteral("row_info_modifica"));
        scegliOra(ora);
        clicca(QStringLiteral("conferma"));
    }
    // Wraps the times as stored lists come back from toList(). The comparison goes element by
    // element, so order and duplicates count.
    static QVariantList lista(std::initializer_list<QDateTime> d) {
        QVariantList l;
        for (const QDateTime &x : d)
            l << x;
        return l;
    }
    // The day used by these tests joined with the default time. Rome is one hour ahead of UTC in
    // early March, so this is 07:30 UTC.
    const QDateTime m_istante = roma(2025, 3, 4, 8, 30);
};

TEST_F(AggiuntaTimbraturaTest, TheDayGetsItsClockInDocumentAndTheRegisterIsCalled) {
    entraComeHR();
    // 09:00 UTC in January is 10:00 in Rome, the time the picker must start at. The date lies ten
    // months after the day being edited, so a value taken from today instead of that day would be
    // noticed.
    m_clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));
    const TimeComputoGiornalieroRecord g = giorno();
    apri(new BSaddTimbraturaV2Widget(g));
    EXPECT_EQ(testo(QStringLiteral("row_info_valore_testo")), QStringLiteral("n.d."));
    // Confirming before choosing a time writes nothing and keeps the sheet.
    clicca(QStringLiteral("conferma"));
    EXPECT_FALSE(chiuso());
    EXPECT_FALSE(leggi(QStringLiteral("timeComputoGiornaliero/g1")).contains("dataAgg"));

    // The picker starts at the current time of day in Rome.
    clicca(QStringLiteral("row_info_modifica"));
    auto *campo = trova<QTimeEdit>(QStringLiteral("time_picker_edit"));
    ASSERT_TRUE(campo);
    EXPECT_EQ(campo->time(), QTime(10, 0));
    scegliOra(QTime(8, 30));
    EXPECT_EQ(testo(QStringLiteral("row_info_valore_testo")), QStringLiteral("08:30"));
    salvaPng(QStringLiteral("foglio_aggiungi_timbratura"));
    clicca(QStringLiteral("conferma"));
    ASSERT_TRUE(attendiChiusura()) << errore().toStdString();

    // The stored instant joins the day's date with the chosen time, 04/03/2025 at 08:30 in Rome,
    // while dataAgg takes the clock's present.
    const QVariantMap computo = leggi(QStringLiteral("timeComputoGiornaliero/g1"));
    EXPECT_EQ(computo.value("timbrature").toList(), lista({m_istante}));
    EXPECT_EQ(computo.value("timRimoAgg").toList(), lista({m_istante}));
    EXPECT_EQ(computo.value("modificatoDa").toList(), QVariantList{"Giulia Neri"});
    EXPECT_EQ(computo.value("dataAgg").toDateTime(), m_clock.now());

    // With no earlier document for the day one is created, with count 1 and state "aperto". Its
    // code joins employee number and date, "7 - 04/03/2025".
    const QVariantMap timb = unico(QStringLiteral("Timbrature"));
    EXPECT_EQ(timb.value("idUtente").toLongLong(), 7);
    EXPECT_EQ(timb.value("codiceDocTimbratura").toString(), QStringLiteral("7 - 04/03/2025"));
    EXPECT_EQ(timb.value("azienda").toString(), QStringLiteral("Acme"));
    EXPECT_EQ(timb.value("numeroTimbrature").toLongLong(), 1);
    EXPECT_EQ(timb.value("statoTimbrature").toString(), QStringLiteral("aperto"));
    EXPECT_EQ(timb.value("data").toDateTime(), m_clock.now());
    EXPECT_EQ(timb.value("dataAggiornamento").toDateTime(), m_clock.now());
    // Midnight in Rome of the edited day, not the chosen time, which appears only in
    // timbratureGiornata.
    EXPECT_EQ(timb.value("dataTimb").toDateTime(), roma(2025, 3, 4));
    EXPECT_EQ(timb.value("timbratureGiornata").toList(), lista({m_istante}));

    // The call may go out after the sheet has closed, so it is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !chiamate("registraModificaHR").isEmpty(); }));
    const QJsonObject args = chiamate("registraModificaHR").first().args;
    EXPECT_EQ(args.value("azione").toString(), QStringLiteral("aggiunta_timbratura"));
    EXPECT_EQ(args.value("idUtente").toInt(), 7);
    EXPECT_EQ(args.value("azienda").toString(), QStringLiteral("Acme"));
    // Local Rome time without an offset: 08:30, not the 07:30 of UTC.
    EXPECT_EQ(args.value("giorno").toString(), QStringLiteral("2025-03-04T08:30:00.000"));
    EXPECT_EQ(args.value("orario").toString(), QStringLiteral("08:30"));
}

TEST_F(AggiuntaTimbraturaTest, AnExistingDocumentKeepsItsCountAndStateAndNoTimeTwice) {
    entraComeHR();
    const QDateTime prima = roma(2025, 3, 4, 7, 58);
    // The first case grows from one time to two. In the second 08:30 is already in both documents,
    // so two times stay two.
    struct Caso {
        const char *nome;
        QVariantList giaNelGiorno;
        QVariantList atteso;
    } casi[] = {
        {"a new time", lista({prima}), lista({prima, m_istante})},
        {"a time already present", lista({prima, m_istante}), lista({prima, m_istante})},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Without this the wait at the end of the second round would be met by the call of the
        // first.
        m_functions->clearCalls();
        // Count 3 and state "chiuso" differ from the 1 and "aperto" of a new document, so a
        // document created afresh or reset would be noticed. Writing to the same path also
        // restores the starting state for each round.
        scrivi(QStringLiteral("Timbrature/t1"), {{"idUtente", 7},
                                                 {"azienda", "Acme"},
                                                 {"codiceDocTimbratura", "7 - 04/03/2025"},
                                                 {"numeroTimbrature", 3},
                                                 {"statoTimbrature", "chiuso"},
                                                 {"timbratureGiornata", c.giaNelGiorno}});
        const TimeComputoGiornalieroRecord g =
            giorno({{"timbrature", c.giaNelGiorno}, {"modificatoDa", QStringList{"Anna"}}});
        // Gives each round its own present, so a dataAgg left by the previous round cannot pass.
        m_clock.advance(std::chrono::minutes(5));
        aggiungi(g);
        ASSERT_TRUE(attendiChiusura()) << errore().toStdString();

        const QVariantMap timb = unico(QStringLiteral("Timbrature"));
        EXPECT_EQ(timb.value("numeroTimbrature").toLongLong(), 3);
        EXPECT_EQ(timb.value("statoTimbrature").toString(), QStringLiteral("chiuso"));
        EXPECT_EQ(timb.value("timbratureGiornata").toList(), c.atteso);
        EXPECT_EQ(timb.value("dataAggiornamento").toDateTime(), m_clock.now());
        EXPECT_EQ(timb.value("dataTimb").toDateTime(), roma(2025, 3, 4));
        const QVariantMap computo = leggi(QStringLiteral("timeComputoGiornaliero/g1"));
        EXPECT_EQ(computo.value("timbrature").toList(), c.atteso);
        // The editor's name is appended after Anna's, which is kept.
        EXPECT_EQ(computo.value("modificatoDa").toList(), (QVariantList{"Anna", "Giulia Neri"}));
        EXPECT_EQ(computo.value("dataAgg").toDateTime(), m_clock.now());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !chiamate("registraModificaHR").isEmpty(); }));
    }
}

TEST_F(AggiuntaTimbraturaTest, RefusalsAndAFailedBatchWriteNothingAndKeepTheSheet) {
    entraComeHR();
    // The giorno map overrides fields of the default day. In scritturaFallita 0 means no fault,
    // and an empty errore means that only the form of the message is checked.
    struct Caso {
        const char *nome;
        QVariantMap giorno;
        int scritturaFallita;
        QString errore;
    } casi[] = {
        {"day code with a month that is no number",
         {{"codiceTimbrComp", "7 - 04/xx/2025"}},
         0,
         QStringLiteral("Errore: codice del giorno non valido")},
        {"day code without date",
         {{"codiceTimbrComp", "7"}},
         0,
         QStringLiteral("Errore: codice del giorno non valido")},
        {"employee number 0",
         {{"IdUtente", 0}},
         0,
         QStringLiteral("Errore: dipendente senza numero")},
        {"second write of the batch fails", {}, 2, QString()},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const TimeComputoGiornalieroRecord g = giorno(c.giorno);
        m_db->faults().failBatchWrite = c.scritturaFallita;
        aggiungi(g);
        EXPECT_FALSE(chiuso());
        // The prefix "Errore: " is 8 characters long, so a size above 8 requires some text after
        // it.
        if (c.errore.isEmpty())
            EXPECT_TRUE(errore().startsWith(QStringLiteral("Errore: ")) && errore().size() > 8)
                << errore().toStdString();
        else
            EXPECT_EQ(errore(), c.errore);
        EXPECT_FALSE(leggi(QStringLiteral("timeComputoGiornaliero/g1")).contains("timbrature"));
        // The whole collection must be empty. In the last case this shows that the batch left
        // neither of its writes behind.
        const auto timb = esegui(m_db->get(db::Query(db::CollectionReference("Timbrature"))));
        EXPECT_TRUE(timb.ok() && timb.value().empty());
        EXPECT_TRUE(chiamate("registraModificaHR").isEmpty());
        // The fault is lifted and the sheet closed by its own button, so the next case starts
        // clean and a refusal is shown not to block closing.
        m_db->faults().failBatchWrite = 0;
        clicca(QStringLiteral("chiudi"));
        EXPECT_TRUE(attendiChiusura());
    }
}

// Cancelling leaves "n.d." as long as nothing was chosen. Once 08:30 has been chosen, cancelling a
// later picker replaces it with the present.
TEST_F(AggiuntaTimbraturaTest, ACancelledPickerTakesTheCurrentMomentOnceATimeWasChosen) {
    entraComeHR();
    apri(new BSaddTimbraturaV2Widget(giorno()));
    clicca(QStringLiteral("row_info_modifica"));
    annullaScelta();
    EXPECT_EQ(testo(QStringLiteral("row_info_valore_testo")), QStringLiteral("n.d."));
    clicca(QStringLiteral("row_info_modifica"));
    scegliOra(QTime(8, 30));
    // 13:47 UTC is 14:47 in Rome in January, a value distinct from the chosen 08:30, so the checks
    // can tell the two apart.
    m_clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(13, 47), Qt::UTC));
    clicca(QStringLiteral("row_info_modifica"));
    // Again at the current time of day, not at the chosen one.
    EXPECT_EQ(trova<QTimeEdit>(QStringLiteral("time_picker_edit"))->time(), QTime(14, 47));
    annullaScelta();
    EXPECT_EQ(testo(QStringLiteral("row_info_valore_testo")), QStringLiteral("14:47"));
}

} // namespace
} // namespace orv::test
