/*
 * Tests the leave card and its detail sheet apart from the approval page. Records are built in
 * memory and handed straight to a card placed in the program's window, so no list or query takes
 * part. The user must be signed in before a card is built, since the rows and boxes expected
 * depend on who is looking. Each new card replaces the previous one and resets the action
 * counters.
 */
#include "tests/app/quadri/quadri_test.h"

#include "componenti_a/componenti/componenti_time/quadri_time/time_b_sheet_dett_ferie_widget.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_ferie_widget.h"
#include "componenti_a/componenti/hr/avviso_lista_vuota/avviso_lista_vuota.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace orv::test {
namespace {

class SchedaFerie : public QuadriFerieTest {
protected:
    // Level 2 with the manager's address set to someone else is the default, so the QUADRO row
    // shows unless a test overrides it. The reference "Ferie/x" is just a name: nothing is written
    // there.
    FerieRecord record(const QVariantMap &campi) {
        QVariantMap f = {{"nomeUtente", "Mario Rossi"},
                         {"inizio", m_inizio},
                         {"fine", m_fine},
                         {"livelloRichiesta", 2},
                         {"referenteEmail", kCapo},
                         {"quadroEmail", "altro@acme.it"}};
        return FerieRecord(db::DocumentReference("Ferie/x"), conCampi(f, campi));
    }
    // A card in a window of the program, counting its actions.
    TimeQuadroFerieWidget *scheda(const FerieRecord &r, bool abilitata) {
        // Counters restart with each card, so the numbers a test reads belong to the last card
        // built.
        m_approva = m_rifiuta = 0;
        auto *contenitore = new QWidget(m_app->window());
        contenitore->setGeometry(300, 100, 600, 220);
        auto *l = new QVBoxLayout(contenitore);
        auto *s = new TimeQuadroFerieWidget(
            r,
            [this]() -> QCoro::Task<void> {
                ++m_approva;
                co_return;
            },
            [this]() -> QCoro::Task<void> {
                ++m_rifiuta;
                co_return;
            },
            abilitata, contenitore);
        l->addWidget(s);
        contenitore->show();
        contenitore->raise();
        settle();
        // The earlier card goes with its container once the new one is up. A pointer returned by a
        // previous call is dangling from here on, which is why the tests reassign `s` each time.
        // On the first call the pointer is null and the delete does nothing.
        delete m_contenitore;
        m_contenitore = contenitore;
        return s;
    }
    int m_approva = 0;
    int m_rifiuta = 0;
    // A QPointer clears itself when the window destroys the container, so a later delete cannot
    // hit freed memory.
    QPointer<QWidget> m_contenitore; // the window owns it
};

TEST_F(SchedaFerie, StateLocksBorderAndRows) {
    avvia();
    accedi(kQuadro);
    // The border colours are read from the running theme rather than written as values, so a
    // palette change does not break the table.
    const auto theme = TesselFlowTheme::of(m_app);
    struct Caso {
        const char *nome;
        QVariantMap campi;
        bool abilitata;
        bool sbloccata, approvaSpuntata, rifiutaSpuntata;
        QColor bordo;
        QString rivalutazione; // "" when the row is absent
    };
    // Boxes unlock for a pending request when the card is enabled, or for a decided one whose
    // re-evaluation was asked. A decision alone locks them but keeps its tick. A missing state is
    // locked too, shows no tick and takes the same border as a denial.
    const QList<Caso> casi = {
        {"in attesa, abilitata",
         {{"statoRichiesta", "zero"}},
         true,
         true,
         false,
         false,
         theme->accent2(),
         ""},
        {"in attesa, non abilitata",
         {{"statoRichiesta", "zero"}},
         false,
         false,
         false,
         false,
         theme->accent2(),
         ""},
        {"approvata",
         {{"statoRichiesta", "positivo"}},
         true,
         false,
         true,
         false,
         theme->success(),
         ""},
        {"negata con rivalutazione",
         {{"statoRichiesta", "negativo"},
          {"rivalutazioneRichiesta", true},
          {"rivalutazioneMotivo", "Date sbagliate"}},
         true,
         true,
         false,
         true,
         theme->accent1(),
         "RIVALUTAZIONE: Date sbagliate"},
        {"rivalutazione senza motivo",
         {{"statoRichiesta", "negativo"}, {"rivalutazioneRichiesta", true}},
         true,
         true,
         false,
         true,
         theme->accent1(),
         "RIVALUTAZIONE: -"},
        {"stato mancante", {}, true, false, false, false, theme->accent1(), ""},
    };
    for (const Caso &c : casi) {
        auto *s = scheda(record(c.campi), c.abilitata);
        // Must stop the test: the card has no boxes for some users, and the lines below would go
        // through a null pointer.
        ASSERT_TRUE(s->boxApprova()) << c.nome;
        EXPECT_EQ(s->boxApprova()->isEnabled(), c.sbloccata) << c.nome;
        EXPECT_EQ(s->boxRifiuta()->isEnabled(), c.sbloccata) << c.nome;
        EXPECT_EQ(s->boxApprova()->isChecked(), c.approvaSpuntata) << c.nome;
        EXPECT_EQ(s->boxRifiuta()->isChecked(), c.rifiutaSpuntata) << c.nome;
        EXPECT_EQ(s->coloreBordo(), c.bordo) << c.nome;
        auto *riga = s->findChild<QLabel *>("riga_rivalutazione");
        // The row is absent, not blank, without a re-evaluation, so a missing label is compared as
        // an empty text.
        EXPECT_EQ(riga ? riga->text() : QString(), c.rivalutazione) << c.nome;
        if (riga) {
            EXPECT_EQ(riga->toolTip(), c.campi.value("rivalutazioneMotivo", "-").toString());
        }
    }

    // The own address is left out (exactly), an empty one reads "-".
    auto *s = scheda(
        record({{"statoRichiesta", "zero"}, {"quadroEmail", kQuadro}, {"referenteEmail", ""}}),
        true);
    // The signed-in manager's own address drops the QUADRO row altogether, while an empty head
    // address keeps its row with "-". From 5 to 7 March both ends count: 3 days.
    EXPECT_EQ(s->righe(), (QStringList{"UTENTE: Mario Rossi", "INIZIO: 5/3/2026", "FINE: 7/3/2026",
                                       "DURATA: 3 giorni", "RESP.: -"}));
    s = scheda(record({{"statoRichiesta", "zero"},
                       {"quadroEmail", "QUADRO@acme.it"},
                       {"fine", m_inizio},
                       {"nomeUtente", ""}}),
               true);
    // The upper-case address differs from the signed-in one, so its row stays. Start and end on
    // the same day give 1, with the plural word unchanged. Only the first five rows are compared.
    EXPECT_EQ(s->righe().mid(0, 5),
              (QStringList{"UTENTE: nome utente", "INIZIO: 5/3/2026", "FINE: 5/3/2026",
                           "DURATA: 1 giorni", "QUADRO: QUADRO@acme.it"}));
    salvaPng(s, "scheda_ferie");
}

TEST_F(SchedaFerie, BoxesRunTheirActionsAndHeadsSeeNoBoxesAtLevelTwo) {
    avvia();
    accedi(kQuadro);
    // Approved with a re-evaluation asked: the approve box starts ticked and unlocked, so the
    // click below unticks it.
    auto *s =
        scheda(record({{"statoRichiesta", "positivo"}, {"rivalutazioneRichiesta", true}}), true);
    QTest::mouseClick(s->boxApprova(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(s->boxApprova()->isChecked());
    EXPECT_EQ(m_approva, 1); // unticking runs it again
    s = scheda(record({{"statoRichiesta", "zero"}}), true);
    QTest::mouseClick(s->boxApprova(), Qt::LeftButton);
    QTest::mouseClick(s->boxRifiuta(), Qt::LeftButton);
    settle();
    // The card does not untick one box when the other is ticked. Each click runs its own action
    // once, and both counters were reset by the new card.
    EXPECT_TRUE(s->boxApprova()->isChecked());
    EXPECT_TRUE(s->boxRifiuta()->isChecked());
    EXPECT_EQ(m_approva, 1);
    EXPECT_EQ(m_rifiuta, 1);
    s = scheda(record({{"statoRichiesta", "positivo"}}), true);
    QTest::mouseClick(s->boxRifiuta(), Qt::LeftButton); // locked
    settle();
    EXPECT_FALSE(s->boxRifiuta()->isChecked());
    EXPECT_EQ(m_rifiuta, 0);
    // A click on a box, even a locked one, must not pass through to the card, whose own tap opens
    // the detail sheet.
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(m_app).isEmpty()); // boxes do not open the sheet

    esci();
    accedi(kCapo);
    s = scheda(record({{"statoRichiesta", "zero"}, {"livelloRichiesta", 2}}), true);
    // At level 2 the head's part is over, so the boxes are not built at all. At level 1 the same
    // pending request has them.
    EXPECT_FALSE(s->boxApprova());
    s = scheda(record({{"statoRichiesta", "zero"}, {"livelloRichiesta", 1}}), true);
    EXPECT_TRUE(s->boxApprova());
}

TEST_F(SchedaFerie, TapOpensTheDetailSheet) {
    avvia();
    accedi(kQuadro);
    auto *s = scheda(record({{"statoRichiesta", "zero"}, {"note", "Matrimonio"}}), true);
    // The point lies near the card's top left corner, on the card itself and not on a box, so the
    // tap reaches the handler that opens the sheet.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trova("dettaglio_ferie") != nullptr; }, 5000));
    settle();
    auto *foglio = trova<TimeBSheetDettFerieWidget>("dettaglio_ferie");
    EXPECT_EQ(foglio->durataMostrata(), "3 giorni");
    EXPECT_EQ(foglio->notaMostrata(), "Matrimonio");
    salvaPng("dettaglio_ferie");
    // The sheet is white down to its bottom: nothing under it shows through.
    {
        QWidget *finestra = foglio->window();
        // The whole window is grabbed, not the sheet alone, because only then would something
        // behind a transparent area show up in the picture. The points are therefore converted to
        // window coordinates before reading a pixel.
        const QImage vista = finestra->grab().toImage();
        for (const QPoint &punto : {QPoint(foglio->width() / 2, foglio->height() * 3 / 4),
                                    QPoint(30, foglio->height() - 10),
                                    QPoint(foglio->width() - 30, foglio->height() - 10)}) {
            const QPoint inFinestra = foglio->mapTo(finestra, punto);
            EXPECT_EQ(vista.pixelColor(inFinestra), QColor(Qt::white))
                << punto.x() << "," << punto.y();
        }
    }
    clicca("chiudi_dettaglio");
    // The sheet does not vanish with the click, so its removal is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return trova("dettaglio_ferie") == nullptr; }, 5000));

    struct Caso {
        const char *nome;
        QVariantMap campi;
        QString durata, nota;
    };
    // A removed end date gives the placeholder instead of a number. The note's placeholder covers
    // both a missing and an empty note, but three spaces count as a text and are shown untouched.
    const QList<Caso> casi = {
        {"un giorno", {{"fine", m_inizio}}, "1 giorni", "(nessuna nota)"},
        {"fine mancante", {{"fine", QVariant()}, {"note", ""}}, "(giorni)", "(nessuna nota)"},
        {"nota di spazi", {{"note", "   "}}, "3 giorni", "   "},
    };
    for (const Caso &c : casi) {
        const FerieRecord r = record(c.campi);
        EXPECT_EQ(testoDurataDettaglio(r), c.durata) << c.nome;
        EXPECT_EQ(testoNotaDettaglio(r), c.nota) << c.nome;
    }

    AvvisoListaVuota avviso("Nessun superiore disponibile");
    // It has no parent or layout to size it, so the size is set by hand for the picture.
    avviso.resize(360, 160);
    EXPECT_EQ(avviso.findChild<QLabel *>("avviso_messaggio")->text(),
              "Nessun superiore disponibile");
    salvaPng(&avviso, "avviso_lista_vuota");
}

} // namespace
} // namespace orv::test
