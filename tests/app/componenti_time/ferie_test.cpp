#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_ferie_v2_widget.h"
#include "tests/app/componenti_time/fogli_test.h"

#include <QCalendarWidget>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QString kFerie = QStringLiteral("processaRichiestaFerie");
const QString kMancanti = QStringLiteral("Richiesta Fallita: Parametri obbligatori mancanti: "
                                         "idUtente, email, azienda, inizioFerie, fineFerie, "
                                         "referenteEmail");

class FerieTest : public FogliRichiestaTest {
protected:
    void apriFerie(const QVariantMap &modifiche = {}) {
        rispondi(kFerie, [](const QJsonObject &) { return successo(QJsonObject{}); });
        entra(dipendente(modifiche));
        apri(new TimeBSheetRichiediFerieV2Widget);
    }
};

TEST_F(FerieTest, TwoDaysSentWithTheNoteToTheHeadOfDepartment) {
    apriFerie();
    EXPECT_EQ(testo(QStringLiteral("referente_nome")), QStringLiteral("Carla Capo"));
    EXPECT_EQ(testo(QStringLiteral("referente_email")), QStringLiteral("capo@example.com"));
    EXPECT_EQ(testo(QStringLiteral("periodo_inizio")), QStringLiteral("00:00"));
    EXPECT_TRUE(attivo(QStringLiteral("periodo_scegli_inizio")));
    EXPECT_FALSE(attivo(QStringLiteral("periodo_scegli_fine")));
    EXPECT_FALSE(attivo(QStringLiteral("foglio_invia")));

    clicca(QStringLiteral("periodo_scegli_inizio"));
    // The start can be today but not earlier.
    EXPECT_EQ(calendario()->minimumDate(), QDate(2026, 1, 15));
    EXPECT_EQ(calendario()->maximumDate(), QDate(2050, 1, 1));
    scegliGiorno(QDate(2026, 1, 30));
    EXPECT_EQ(testo(QStringLiteral("periodo_inizio")), QStringLiteral("30/1/2026"));
    EXPECT_TRUE(attivo(QStringLiteral("periodo_scegli_fine")));
    EXPECT_FALSE(attivo(QStringLiteral("foglio_invia")));

    clicca(QStringLiteral("periodo_scegli_fine"));
    EXPECT_EQ(calendario()->minimumDate(), QDate(2026, 1, 30));
    scegliGiorno(QDate(2026, 2, 1));
    EXPECT_EQ(testo(QStringLiteral("periodo_fine")), QStringLiteral("1/2/2026"));
    EXPECT_EQ(testo(QStringLiteral("periodo_durata")), QStringLiteral("3 giorni"));
    EXPECT_FALSE(attivo(QStringLiteral("periodo_scegli_inizio")));
    EXPECT_TRUE(attivo(QStringLiteral("foglio_invia")));
    digita(QStringLiteral("foglio_note"), QString(120, QLatin1Char('x')));
    EXPECT_EQ(testo(QStringLiteral("foglio_note")).size(), 100);
    digita(QStringLiteral("foglio_note"), QStringLiteral("  mare "));
    salvaPng(QStringLiteral("foglio_ferie"));

    clicca(QStringLiteral("foglio_invia"));
    const Chiamata c = unicaChiamata(kFerie);
    EXPECT_EQ(c.args, (QJsonObject{{"idUtente", "57"},
                                   {"email", "anna@example.com"},
                                   {"azienda", "Acme"},
                                   {"inizioFerie", "2026-01-30 00:00:00.000"},
                                   {"fineFerie", "2026-02-01 00:00:00.000"},
                                   {"referenteEmail", "capo@example.com"},
                                   {"nomeUtente", "Anna Rossi"},
                                   {"note", "  mare "}}));
    EXPECT_EQ(c.timeout, 540s);
    EXPECT_EQ(messaggio(), QStringLiteral("Richiesta Completata"));
    EXPECT_FALSE(foglioAperto());
}

// One row: the employee's record changes, what the user does with the
// pickers, the length shown, what is sent (nothing when empty) and the message.
class FerieCasi;
struct CasoFerie {
    const char *nome;
    QVariantMap modifiche;
    std::function<void(FerieCasi &)> passi;
    QJsonObject periodoInviato; // inizioFerie, fineFerie, referenteEmail
    QString durata;
    QString messaggio;
};

class FerieCasi : public FerieTest, public ::testing::WithParamInterface<CasoFerie> {
public:
    void inizio(QDate d) {
        clicca(QStringLiteral("periodo_scegli_inizio"));
        scegliGiorno(d);
    }
    void fine(QDate d) {
        clicca(QStringLiteral("periodo_scegli_fine"));
        scegliGiorno(d);
    }
    void adesso(QTime ora) { orologio(QDate(2026, 1, 15), ora); }
    void inizioAnnullato() {
        clicca(QStringLiteral("periodo_scegli_inizio"));
        annullaGiorno();
    }
    void fineAnnullata() {
        clicca(QStringLiteral("periodo_scegli_fine"));
        annullaGiorno();
    }
};

TEST_P(FerieCasi, SendsOrRefuses) {
    const CasoFerie &caso = GetParam();
    apriFerie(caso.modifiche);
    caso.passi(*this);
    settle();
    EXPECT_EQ(testo(QStringLiteral("periodo_durata")), caso.durata);
    ASSERT_TRUE(attivo(QStringLiteral("foglio_invia")));
    clicca(QStringLiteral("foglio_invia"));
    if (caso.periodoInviato.isEmpty()) {
        EXPECT_TRUE(chiamate(kFerie).isEmpty());
    } else {
        const QJsonObject args = unicaChiamata(kFerie).args;
        for (auto it = caso.periodoInviato.begin(); it != caso.periodoInviato.end(); ++it)
            EXPECT_EQ(args.value(it.key()).toString(), it.value().toString())
                << it.key().toStdString();
    }
    EXPECT_EQ(messaggio(), caso.messaggio);
    EXPECT_FALSE(foglioAperto());
}

const QDate k20(2026, 1, 20), k22(2026, 1, 22);
void dueGiorni(FerieCasi &t) {
    t.inizio(k20);
    t.fine(k22);
}

INSTANTIATE_TEST_SUITE_P(
    Righe, FerieCasi,
    ::testing::Values(
        CasoFerie{"SenzaNumero", {{"numeroID", 0}}, dueGiorni, {}, "3 giorni", kMancanti},
        CasoFerie{
            "NumeroMancante", {{"numeroID", QVariant()}}, dueGiorni, {}, "3 giorni", kMancanti},
        CasoFerie{"CapoSenzaEmailNonPassaAlQuadro",
                  {{"superioreEmail", QVariant()}},
                  dueGiorni,
                  {},
                  "3 giorni",
                  kMancanti},
        CasoFerie{"PrimoInizioAnnullato",
                  {},
                  [](FerieCasi &t) {
                      t.inizioAnnullato();
                      t.fine(k22);
                  },
                  {},
                  "00:00",
                  kMancanti},
        CasoFerie{
            "InizioRiannullatoDiventaAdesso",
            {},
            [](FerieCasi &t) {
                t.inizio(k20);
                t.adesso(QTime(11, 22, 33, 444));
                t.inizioAnnullato();
                t.fine(k22);
            },
            {{"inizioFerie", "2026-01-15 11:22:33.444"}, {"fineFerie", "2026-01-22 00:00:00.000"}},
            "8 giorni",
            "Richiesta Completata"},
        CasoFerie{
            "FineRiannullataDiventaInizio",
            {},
            [](FerieCasi &t) {
                t.inizio(k20);
                t.fine(k22);
                t.fineAnnullata();
            },
            {{"inizioFerie", "2026-01-20 00:00:00.000"}, {"fineFerie", "2026-01-20 00:00:00.000"}},
            "1 giorni",
            "Richiesta Completata"},
        CasoFerie{"SaltaGradoVaAlQuadro",
                  {{"saltaGrado", true}},
                  [](FerieCasi &t) {
                      t.inizio(k20);
                      t.fine(k20);
                  },
                  {{"referenteEmail", "quadro@example.com"}},
                  "1 giorni",
                  "Richiesta Completata"},
        CasoFerie{
            "CambioOraLegale",
            {},
            [](FerieCasi &t) {
                t.inizio(QDate(2026, 3, 28));
                t.fine(QDate(2026, 3, 30));
            },
            {{"inizioFerie", "2026-03-28 00:00:00.000"}, {"fineFerie", "2026-03-30 00:00:00.000"}},
            "3 giorni",
            "Richiesta Completata"},
        CasoFerie{
            "RitornoOraSolare",
            {},
            [](FerieCasi &t) {
                t.inizio(QDate(2026, 10, 25));
                t.fine(QDate(2026, 10, 25));
            },
            {{"inizioFerie", "2026-10-25 00:00:00.000"}, {"fineFerie", "2026-10-25 00:00:00.000"}},
            "1 giorni",
            "Richiesta Completata"}),
    [](const ::testing::TestParamInfo<CasoFerie> &info) { return std::string(info.param.nome); });

} // namespace
} // namespace orv::test

namespace orv::test {
namespace {

TEST_F(FerieTest, ServerErrorAndTimeoutAreShownAndTheSheetCloses) {
    struct Caso {
        const char *nome;
        Risposta risposta;
        std::chrono::milliseconds attesa;
        QString messaggio;
    };
    const Caso casi[] = {
        {"errore", fallimento(QStringLiteral("internal"), QStringLiteral("Server non disponibile")),
         0ms, QStringLiteral("Richiesta Fallita: Server non disponibile")},
        {"tempo scaduto", successo(QJsonObject{}, 541s), 541s,
         QStringLiteral("Richiesta Fallita: Tempo scaduto")},
    };
    entra(dipendente());
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        m_functions->clearCalls();
        const Risposta risposta = caso.risposta;
        rispondi(kFerie, [risposta](const QJsonObject &) { return risposta; });
        apri(new TimeBSheetRichiediFerieV2Widget);
        clicca(QStringLiteral("periodo_scegli_inizio"));
        scegliGiorno(QDate(2026, 1, 20));
        clicca(QStringLiteral("periodo_scegli_fine"));
        scegliGiorno(QDate(2026, 1, 20));
        clicca(QStringLiteral("foglio_invia"));
        if (caso.attesa > 0ms) {
            EXPECT_TRUE(foglioAperto());
        }
        m_clock.advance(caso.attesa);
        settle();
        EXPECT_EQ(chiamate(kFerie).size(), 1);
        EXPECT_EQ(messaggio(), caso.messaggio);
        EXPECT_FALSE(foglioAperto());
    }
}

} // namespace
} // namespace orv::test
