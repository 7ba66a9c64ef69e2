/*
 * Sends a request from each of five sheets to a fake server whose answer takes ten seconds of test
 * clock, closes the sheet while that answer is pending, then lets it arrive. A table row gives the
 * sheet's factory, the server function and the user's steps, and the loop runs each row once per
 * way of closing, fifteen passes in all. The passes share one sign-in, so recorded calls are
 * cleared before each sheet opens.
 */
#include "componenti_a/componenti/componenti_time/time_b_s_richiedi_timbratura_v2_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_assenza_giustificata_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_ferie_v2_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_permesso_v2_widget.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_trasferta_v2_widget.h"
#include "platform/ui/overlay.h"
#include "tests/app/componenti_time/fogli_test.h"

#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QString kInizio = QStringLiteral("periodo_scegli_inizio");
const QString kFine = QStringLiteral("periodo_scegli_fine");

// Every request sheet closed (Esc, a click outside, its own cross) while its
// request is on the server: the request completes there, no message is shown
// and nothing of the closed sheet is touched.
class ChiusuraRichiestaTest : public FogliRichiestaTest {
protected:
    enum class Chiusura { esc, fuori, croce };
    // Acts on the last overlay in the open list. The assertion on an empty list leaves only this
    // helper, so the test body still runs on after it.
    void chiudi(Chiusura modo) {
        const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(m_app);
        ASSERT_FALSE(aperti.isEmpty());
        switch (modo) {
        case Chiusura::esc:
            QTest::keyClick(aperti.last(), Qt::Key_Escape);
            break;
        case Chiusura::fuori:
            // The point is in the overlay's own coordinates, five pixels in from its top-left
            // corner, so it counts as outside only while the sheet's content leaves that corner
            // free.
            QTest::mouseClick(aperti.last(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            break;
        case Chiusura::croce:
            clicca(QStringLiteral("foglio_chiudi"));
            break;
        }
        settle();
    }
};

TEST_F(ChiusuraRichiestaTest, FoglioChiusoPrimaDellaRisposta) {
    struct Caso {
        const char *nome;
        std::function<QWidget *()> foglio;
        QString funzione;
        // What the user does before pressing send.
        std::function<void()> passi;
    };
    const auto dueGiorni = [this] {
        giorno(kInizio, QDate(2026, 1, 20));
        giorno(kFine, QDate(2026, 1, 21));
    };
    const Caso casi[] = {
        {"ferie", [] { return new TimeBSheetRichiediFerieV2Widget; },
         QStringLiteral("processaRichiestaFerie"), dueGiorni},
        {"permesso", [] { return new TimeBSheetRichiediPermessoV2Widget; },
         QStringLiteral("processaRichiestaPermesso"),
         [this] {
             settle();
             // The start takes a day and then a time, while the end asks for a time only: 09:00 to
             // 11:00 on 16 January.
             momento(kInizio, QDate(2026, 1, 16), QTime(9, 0));
             ora(kFine, QTime(11, 0));
         }},
        {"trasferta", [] { return new TimeBSheetRichiediTrasfertaV2Widget; },
         QStringLiteral("processaRichiestaTrasferta"),
         [&] {
             // dueGiorni is captured by reference, which holds because it lives as long as the
             // table does.
             dueGiorni();
             compila(QStringLiteral("trasferta_cliente"), QStringLiteral("Contoso"));
             compila(QStringLiteral("trasferta_commessa"), QStringLiteral("C-42"));
             compila(QStringLiteral("trasferta_destinazione"), QStringLiteral("Vienna"));
         }},
        {"assenza giustificata", [] { return new TimeBSheetRichiediAssenzaGiustificataWidget; },
         QStringLiteral("processaRichiestaAssenza"),
         [&] {
             premi(QStringLiteral("assenza_tipo"));
             // Option 0 relies on the tipologiaAssenze list written below, which has a single
             // entry.
             premi(QStringLiteral("dropdown_option_0"));
             settle();
             dueGiorni();
         }},
        {"timbratura", [] { return new TimeBSRichiediTimbraturaV2Widget; },
         QStringLiteral("processaRichiestaTimbratura"),
         [this] { momento(QStringLiteral("timbratura_scegli"), QDate(2026, 1, 14), QTime(8, 5)); }},
    };
    scrivi(QStringLiteral("liste/tutte"),
           {{"azienda", "TUTTE"}, {"tipologiaAssenze", QStringList{"Malattia"}}});
    entra(dipendente());
    for (const Caso &c : casi) {
        // The delay must match the clock advance further down; a shorter advance would end the
        // pass before the answer is due.
        rispondi(c.funzione, [](const QJsonObject &) { return successo(QJsonObject{}, 10s); });
        for (const Chiusura modo : {Chiusura::esc, Chiusura::fuori, Chiusura::croce}) {
            SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(int(modo)));
            m_functions->clearCalls();
            apri(c.foglio());
            c.passi();
            ASSERT_TRUE(attivo(QStringLiteral("foglio_invia")));
            premi(QStringLiteral("foglio_invia"));
            ASSERT_EQ(chiamate(c.funzione).size(), 1);
            // Proves the answer is still pending; had the sheet already finished, closing it would
            // test nothing.
            ASSERT_TRUE(foglioAperto());
            chiudi(modo);
            EXPECT_FALSE(foglioAperto());
            m_clock.advance(10s);
            // The test clock moves without running the event loop, so a short real wait lets the
            // late answer be delivered before the checks.
            QTest::qWait(20);
            settle();
            EXPECT_EQ(chiamate(c.funzione).size(), 1);
            EXPECT_EQ(messaggio(), QString());
        }
    }
}

} // namespace
} // namespace orv::test
