#include "componenti_a/componenti/bs/b_sadd_note_widget.h"
#include "componenti_a/componenti/bs/b_sadd_timbratura_v2_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_ferie_h_r_widget.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/fogli_hr/fogli_hr_test.h"
#include "time_utenti/malattia/sheet_dettaglio_malattia.h"
#include "time_utenti/malattia/sheet_inserisci_assenza_hr.h"

#include <functional>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// How long the server takes to answer (on the test's clock): well within the
// calls' own time limits, which would otherwise end them first.
constexpr auto kRisposta = 10s;

// Every HR sheet closed while its action is pending, then the action lets
// finish: what the sheet leaves to run after its close still runs, nothing
// else is written or shown, and no freed widget is touched.
class ChiusuraInCorsoTest : public FogliHRTest {
protected:
    void SetUp() override {
        FogliHRTest::SetUp();
        for (const char *f : {"inserimentoDirettoHR", "aggiornaProtocolloAssenza"})
            rispondi(QLatin1String(f), [](const QJsonObject &) {
                return successo(QJsonObject{{"esito", "ok"}}, kRisposta);
            });
        rispondi(QStringLiteral("registraModificaHR"),
                 [](const QJsonObject &) { return successo(QJsonObject{}); });
        scrivi(QStringLiteral("liste/tutte"),
               {{"azienda", "TUTTE"}, {"tipologiaAssenze", QStringList{"Malattia", "Permesso"}}});
        scrivi(QStringLiteral("assenzeGiustificate/m1"),
               {{"dataInizio", roma(2025, 3, 3)}, {"dataFine", roma(2025, 3, 5, 23, 59)}});
        entraComeHR();
    }

    enum class Chiusura { esc, fuori };
    void chiudi(Chiusura modo) {
        if (modo == Chiusura::fuori) {
            chiudiFuori();
            return;
        }
        const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(m_app);
        ASSERT_FALSE(aperti.isEmpty());
        QTest::keyClick(aperti.last(), Qt::Key_Escape);
        settle();
    }
    void scegliGiorno(const QString &bottone, const QDate &g) {
        clicca(bottone);
        scegliData(g);
    }
};

TEST_F(ChiusuraInCorsoTest, FoglioChiusoMentreAttende) {
    struct Caso {
        const char *nome;
        // Opens the sheet and starts its action.
        std::function<void()> avvia;
        // The action waits for a write (held) rather than for the server.
        bool scrittura;
        // What is there once the action has finished.
        std::function<void()> verifica;
    };
    const Caso casi[] = {
        {"ferie HR",
         [&] {
             apri(new TimeBSheetFerieHRWidget(giorno()));
             scegliGiorno(QStringLiteral("scegli_inizio"), QDate(2025, 3, 4));
             scegliGiorno(QStringLiteral("scegli_fine"), QDate(2025, 3, 5));
             clicca(QStringLiteral("conferma_ferie"));
         },
         false,
         [&] {
             EXPECT_EQ(chiamate(QStringLiteral("inserimentoDirettoHR")).size(), 1);
             // The outcome goes to the window, shown or not the sheet.
             EXPECT_EQ(messaggio(), QStringLiteral("Ferie registrate per Mario Rossi"));
         }},
        {"assenza HR",
         [&] {
             apriMalattia(new SheetInserisciAssenzaHR(
                 7, QStringLiteral("Mario Rossi"), QStringLiteral("Acme"), roma(2025, 3, 4, 15)));
             ASSERT_TRUE(QTest::qWaitFor([this] {
                 auto *d = trova<DropDownBox>(QStringLiteral("tipologia"));
                 return d && d->optionCount() == 2;
             }));
             clicca(QStringLiteral("tipologia"));
             clicca(QStringLiteral("dropdown_option_1"));
             clicca(QStringLiteral("registra_assenza"));
         },
         false,
         [&] {
             EXPECT_EQ(chiamate(QStringLiteral("inserimentoDirettoHR")).size(), 1);
             EXPECT_EQ(messaggio(), QStringLiteral("Assenza registrata per Mario Rossi"));
         }},
        {"protocollo di malattia",
         [&] {
             apriMalattia(new SheetDettaglioMalattia(QStringLiteral("m1")));
             ASSERT_TRUE(QTest::qWaitFor(
                 [this] { return trova(QStringLiteral("campo_protocollo")) != nullptr; }));
             digita(QStringLiteral("campo_protocollo"), QStringLiteral("99/B"));
             clicca(QStringLiteral("salva_protocollo"));
         },
         false,
         [&] {
             EXPECT_EQ(chiamate(QStringLiteral("aggiornaProtocolloAssenza")).size(), 1);
             EXPECT_EQ(messaggio(), QStringLiteral("Numero di protocollo salvato"));
         }},
        {"nota del giorno",
         [&] {
             apri(new BSaddNoteWidget(giorno()));
             digita(QStringLiteral("campo_note"), QStringLiteral("rientro alle 14"));
             trattieniScritture();
             clicca(QStringLiteral("conferma"));
         },
         true,
         [&] {
             EXPECT_EQ(leggi(QStringLiteral("timeComputoGiornaliero/g1")).value("note"),
                       QStringLiteral("rientro alle 14"));
             EXPECT_TRUE(messaggio().isEmpty());
         }},
        {"timbratura aggiunta",
         [&] {
             apri(new BSaddTimbraturaV2Widget(giorno()));
             clicca(QStringLiteral("row_info_modifica"));
             scegliOra(QTime(8, 30));
             trattieniScritture();
             clicca(QStringLiteral("conferma"));
         },
         true,
         [&] {
             EXPECT_EQ(leggi(QStringLiteral("timeComputoGiornaliero/g1")).value("timbrature"),
                       QVariant(QVariantList{roma(2025, 3, 4, 8, 30)}));
             // The register call is not tied to the sheet: it still goes.
             EXPECT_TRUE(QTest::qWaitFor(
                 [this] { return chiamate(QStringLiteral("registraModificaHR")).size() == 1; }));
             EXPECT_TRUE(messaggio().isEmpty());
         }},
    };
    for (const Caso &c : casi) {
        for (const Chiusura modo : {Chiusura::esc, Chiusura::fuori}) {
            SCOPED_TRACE(std::string(c.nome) + (modo == Chiusura::esc ? ", Esc" : ", fuori"));
            m_functions->clearCalls();
            c.avvia();
            if (c.scrittura)
                ASSERT_TRUE(QTest::qWaitFor([this] { return scrittureInAttesa() > 0; }));
            else
                ASSERT_TRUE(QTest::qWaitFor([this] { return !m_functions->calls().isEmpty(); }));
            ASSERT_FALSE(chiuso());
            chiudi(modo);
            ASSERT_TRUE(attendiChiusura());
            if (c.scrittura)
                rilasciaScritture();
            else
                m_clock.advance(kRisposta);
            QTest::qWait(50);
            settle();
            c.verifica();
            // The next case starts with no message left on screen.
            m_clock.advance(5s);
            settle();
        }
    }
}

} // namespace
} // namespace orv::test
