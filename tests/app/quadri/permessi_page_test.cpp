/*
 * Checks the text rows a permit card shows for full, empty, foreign and missing data. Each case
 * overlays its own fields on a standard permit, builds a record from the result and hands it to a
 * real card widget, whose rows are compared as strings. The head is signed in first, because the
 * rows depend on whether the permit is addressed to the current user.
 */
#include "tests/app/quadri/quadri_test.h"

#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_permessi_widget.h"

#include <QVBoxLayout>

namespace orv::test {
namespace {

class PermessiPagina : public QuadriFerieTest {
protected:
    // A permit of employee 7 on 5 March 2026, 9:05 to 11:00 plus `giorni`,
    // addressed to the head.
    QVariantMap campiPermesso(const QVariantMap &campi, int giorni = 0) const {
        // The times carry an explicit zone, so the stored instants do not depend on the zone of
        // the machine running the test.
        const QTimeZone roma("Europe/Rome");
        QVariantMap f = {
            {"nomeUtente", "Mario Rossi"},
            {"idUtente", 7},
            {"Inizio", QDateTime(QDate(2026, 3, 5).addDays(giorni), QTime(9, 5), roma)},
            {"fine", QDateTime(QDate(2026, 3, 5).addDays(giorni), QTime(11, 0), roma)},
            {"durataPermesso", "1 ore e 55 minuti"},
            {"statoRichiesta", "zero"},
            {"referenteEmail", kCapo},
            {"azienda", "Acme"}};
        return conCampi(f, campi);
    }
};

TEST_F(PermessiPagina, CardRowsAndFallbacks) {
    avvia();
    accedi(kCapo);
    struct Caso {
        const char *nome;
        QVariantMap campi;
        QStringList righe;
    };
    // The RESP. row appears only when the recipient is not the signed-in head, and shows txt if
    // the address is empty. A re-evaluated permit without a reason still gets its row, with a
    // dash, and missing dates also become dashes.
    const QList<Caso> casi = {
        {"addressed to me",
         {},
         {"UTENTE: Mario Rossi", "INIZIO: 5/3 9:05", "FINE: 5/3 11:00",
          "DURATA: 1 ore e 55 minuti"}},
        {"empty texts",
         {{"nomeUtente", QVariant()}, {"durataPermesso", QVariant()}, {"referenteEmail", ""}},
         {"UTENTE: nome utente", "INIZIO: 5/3 9:05", "FINE: 5/3 11:00", "DURATA: 2 ore e 0 minuti",
          "RESP.: txt"}},
        {"someone else's, re-evaluated without a reason",
         {{"referenteEmail", "altro@acme.it"}, {"rivalutazioneRichiesta", true}},
         {"UTENTE: Mario Rossi", "INIZIO: 5/3 9:05", "FINE: 5/3 11:00", "DURATA: 1 ore e 55 minuti",
          "RESP.: altro@acme.it", "RIVALUTAZIONE: -"}},
        {"missing dates",
         {{"Inizio", QVariant()}, {"fine", QVariant()}},
         {"UTENTE: Mario Rossi", "INIZIO: -", "FINE: -", "DURATA: 1 ore e 55 minuti"}},
    };
    // The program window owns the container, which stays hidden until show() because it is added
    // as a child afterwards.
    auto *contenitore = new QWidget(m_app->window());
    contenitore->setGeometry(300, 100, 600, 200);
    auto *l = new QVBoxLayout(contenitore);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const RichiesteRecord r(db::DocumentReference("Richieste/x"), campiPermesso(c.campi));
        // Both callbacks are coroutines that finish at once, as no button is pressed here. Their
        // lambdas capture nothing, so no captured state can outlive its closure.
        auto *s = new TimeQuadroPermessiWidget(
            r, [] { return []() -> QCoro::Task<void> { co_return; }(); },
            [] { return []() -> QCoro::Task<void> { co_return; }(); }, true, contenitore);
        l->addWidget(s);
        EXPECT_EQ(s->righe(), c.righe);
        // The screenshot is tied to the start of the case name; renaming that case would silently
        // stop it from being saved.
        if (QString(c.nome).startsWith("someone")) {
            contenitore->show();
            settle();
            salvaPng(contenitore, "permessi_scheda_rivalutazione");
        }
        // Deleting the card also takes it out of the layout, so the next case starts with an empty
        // container.
        delete s;
    }
}

} // namespace
} // namespace orv::test
