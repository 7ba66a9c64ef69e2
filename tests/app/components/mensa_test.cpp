/*
 * Checks the canteen parts: the order of the menu's dishes, the list of allergens, and a gate
 * widget that decides what to show from the user's company and the map of companies to kitchens.
 * The gate shows a waiting view until both the user record and the map are there, then either
 * content built for the kitchen or a message that there is no canteen. The gate tests write to the
 * store, sign a user in and look at the gate's child after each change. Content is built through a
 * callback, so counting its calls shows when the gate rebuilds.
 */
#include "components/mensa/elenco_allergeni.h"
#include "components/mensa/gate_cucina.h"
#include "components/mensa/ordine_piatti_menu.h"
#include "components_fixture.h"

#include <QLabel>

namespace orv::test {
namespace {

// The id also serves as the dish's name, so the sorted order can be read back through name().
App2MenuRecord piatto(const QString &id, const QDateTime &menu, const QVariant &categoria) {
    QVariantMap dati{{QStringLiteral("dataMenu"), menu}, {QStringLiteral("name"), id}};
    // An invalid variant leaves the field out, while QString() makes a valid variant and stores an
    // empty category. The two cases, "senza" and "vuota", are therefore different records.
    if (categoria.isValid())
        dati.insert(QStringLiteral("categoria"), categoria);
    return App2MenuRecord(db::DocumentReference(QStringLiteral("app2Menu/") + id), dati);
}

TEST(OrdinePiattiMenu, OraPoiCategoriaDecrescenteSenzaCategoriaInCoda) {
    const QDateTime tredici(QDate(2026, 1, 7), QTime(13, 0), core::romeTimeZone());
    const QDateTime dodici = tredici.addSecs(-3600);
    // Time comes first, so "presto" at 12:00 leads although it has no category. At 13:00 the
    // categories run backwards through the alphabet: Secondo, Primo, Dolce. Equal ones keep their
    // input order, and a missing and an empty category tie at the end.
    QList<App2MenuRecord> piatti{
        piatto(QStringLiteral("senza"), tredici, QVariant()),
        piatto(QStringLiteral("primo"), tredici, QStringLiteral("Primo")),
        piatto(QStringLiteral("vuota"), tredici, QString()),
        piatto(QStringLiteral("dolce"), tredici, QStringLiteral("Dolce")),
        piatto(QStringLiteral("secondo"), tredici, QStringLiteral("Secondo")),
        piatto(QStringLiteral("presto"), dodici, QVariant()),
        piatto(QStringLiteral("secondo2"), tredici, QStringLiteral("Secondo")),
    };
    ordinaPiattiMenu(piatti);
    QStringList nomi;
    for (const App2MenuRecord &p : piatti)
        nomi << p.name();
    EXPECT_EQ(nomi,
              (QStringList{"presto", "secondo", "secondo2", "primo", "dolce", "senza", "vuota"}));
}

TEST(ElencoAllergeni, QuattordiciNellOrdine) {
    const QStringList elenco = elencoAllergeni();
    // Must stop the test on a wrong size, because the positions read below would be out of range
    // in a shorter list.
    ASSERT_EQ(elenco.size(), 14);
    EXPECT_EQ(elenco.first(), QStringLiteral("Glutine"));
    EXPECT_EQ(elenco.at(7), QStringLiteral("Frutta a guscio e derivati"));
    EXPECT_EQ(elenco.at(11), QStringLiteral("Anidride solforosa e solfiti"));
    EXPECT_EQ(elenco.last(), QStringLiteral("Molluschi e derivati"));
}

TEST_F(ComponentsTest, GateAttendePoiMostraLaCucinaOIlMessaggio) {
    // The document is named after the company; the blanks around K1 must be gone when the id
    // reaches the content.
    scrivi(QStringLiteral("cucineAziende/Alfa"), {{QStringLiteral("cucina"), " K1 "}});
    // Both variables are declared before the gate, whose callback writes to them by reference, so
    // they outlive it.
    int costruzioni = 0;
    QString cucinaData;
    GateCucina gate([&](QWidget *context, const QString &cucina) {
        ++costruzioni;
        cucinaData = cucina;
        return new QLabel(QStringLiteral("contenuto"), context);
    });
    // No user yet: the default waiting circle.
    ASSERT_TRUE(gate.child());
    EXPECT_TRUE(gate.findChild<QWidget *>(QStringLiteral("gate_cucina_attesa")));
    EXPECT_EQ(gate.findChild<QWidget *>(QStringLiteral("gate_cucina_attesa"))->minimumSize(),
              QSize(40, 40));

    // Signing in this way also leaves the map loaded, so the content can be checked at once,
    // without a wait.
    accedi(utente(QStringLiteral("u1"), {{QStringLiteral("azienda"), "Alfa"}}));
    EXPECT_EQ(costruzioni, 1);
    EXPECT_EQ(cucinaData, QStringLiteral("K1"));
    EXPECT_EQ(gate.cucina(), QStringLiteral("K1"));

    // The same decision on a new record or snapshot keeps the content.
    notificaRecordUtente(utente(QStringLiteral("u1"), {{QStringLiteral("azienda"), "Alfa"},
                                                       {QStringLiteral("nome"), "Ada"}}));
    // Changes another company's kitchen, which sends new data without altering the decision for
    // Alfa.
    scrivi(QStringLiteral("cucineAziende/Beta"), {{QStringLiteral("cucina"), "K2"}});
    // A rebuild that must not happen gives nothing to wait for, so the test allows a short time
    // for one to show up.
    QTest::qWait(50);
    EXPECT_EQ(costruzioni, 1);

    // The company loses its kitchen: the fixed message.
    scrivi(QStringLiteral("cucineAziende/Alfa"), {{QStringLiteral("cucina"), "  "}});
    // A kitchen id made only of blanks counts as none. The wait is needed because the change
    // arrives through the event loop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return gate.findChild<QLabel *>(QStringLiteral("gate_cucina_senza_mensa")); }, 5000));
    EXPECT_EQ(gate.findChild<QLabel *>(QStringLiteral("gate_cucina_senza_mensa"))->text(),
              QStringLiteral("La tua azienda non ha il servizio mensa."));
    EXPECT_EQ(gate.cucina(), QString());

    // Another kitchen: the content is built again with the new id.
    scrivi(QStringLiteral("cucineAziende/Alfa"), {{QStringLiteral("cucina"), "K3"}});
    // The count is 2 and not 3, because showing the message did not call the content callback.
    ASSERT_TRUE(QTest::qWaitFor([&] { return costruzioni == 2; }, 5000));
    EXPECT_EQ(cucinaData, QStringLiteral("K3"));
}

TEST_F(ComponentsTest, GateConLeVistePassateDallaPagina) {
    scrivi(QStringLiteral("cucineAziende/Alfa"), {{QStringLiteral("cucina"), "K1"}});
    // Returns a function that builds a named label. It keeps only the pointer to the name, which
    // stays valid because the callers pass string literals.
    const auto vista = [](const char *nome) {
        return [nome](QWidget *context) {
            auto *w = new QLabel(QString::fromLatin1(nome), context);
            w->setObjectName(QString::fromLatin1(nome));
            return w;
        };
    };
    // The page's own waiting and no-canteen views take the place of the default ones; the content
    // is a plain widget without a name, so it cannot be mistaken for either.
    GateCucina gate([](QWidget *context, const QString &) { return new QWidget(context); },
                    vista("attesa_pagina"), vista("senza_mensa_pagina"));
    EXPECT_TRUE(gate.findChild<QLabel *>(QStringLiteral("attesa_pagina")));
    // The map is not loaded yet: still waiting, although the record is there.
    accedi(utente(QStringLiteral("u1"), {{QStringLiteral("azienda"), "Gamma"}}), false);
    EXPECT_EQ(qobject_cast<QLabel *>(gate.child())->objectName(), QStringLiteral("attesa_pagina"));
    // The wait runs the event loop, which lets the map arrive; the check before it had to come
    // first to catch the gate still waiting.
    ASSERT_TRUE(QTest::qWaitFor([] { return CucineAziende::instance().mappaCaricata(); }, 5000));
    // Gamma has no entry in the loaded map, which counts as having no canteen. Nothing waits in
    // between, so the gate must have switched by the time the map reports itself loaded.
    EXPECT_EQ(gate.child()->objectName(), QStringLiteral("senza_mensa_pagina"));
}

} // namespace
} // namespace orv::test
