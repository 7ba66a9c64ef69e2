#include "backend/schema/util/firestore_util.h"
#include "tests/app/amministrazione/time_hr_timbrature_fixture.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

// The HR clock-in page at a company's scale: 3,000 day cards of the month.
class ElencoLungoHRTest : public TimeHRTimbratureTest {
protected:
    // 2,997 more days (the page's limit with the fixture's three), every other
    // one of the newest day with a warning, written in batches as a server's job would.
    void tremilaGiorni() {
        int n = 0;
        while (n < 2997) {
            db::WriteBatch batch(m_db.get());
            for (int i = 0; i < 450 && n < 2997; ++i, ++n) {
                const int dipendente = 100 + n / 30;
                const QDateTime data = roma(1 + n % 14);
                QVariantMap campi{
                    {"IdUtente", dipendente},
                    {"azienda", "Acme"},
                    {"data", data},
                    {"nomeUtente", QStringLiteral("Persona %1").arg(dipendente)},
                    {"stato", "chiuso"},
                    {"effectiveHM", "08:00"},
                    {"timbrature", QVariantList{data.addSecs(8 * 3600), data.addSecs(16 * 3600)}}};
                if (n % 14 == 13 && (n / 14) % 2 == 0)
                    campi.insert(QStringLiteral("warnings"), QVariantList{"Manca uscita"});
                batch.set(db::DocumentReference(QStringLiteral("timeComputoGiornaliero/d%1")
                                                    .arg(n, 4, 10, QLatin1Char('0'))),
                          mapToFirestore(campi));
            }
            const core::Status ok = QCoro::waitFor(batch.commit());
            ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
        }
    }
    void apriGrande() {
        account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                               {"livelloGestione", "QuadroHR"},
                                               {"name", "Giulia"},
                                               {"surname", "Neri"},
                                               {"numeroID", 1},
                                               {"privacy", true}});
        avvia();
        accedi(QStringLiteral("hr@acme.it"));
        m_app->router()->pushNamed(QStringLiteral("timeHRTimbratureV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
        pagina = qobject_cast<TimeHRTimbratureV2Widget *>(paginaCorrente());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return pagina->elenco() && pagina->elenco()->giorniMostrati() == 3000; },
            20000));
        settle();
    }
    QScrollBar *barra() const { return pagina->elenco()->vista()->verticalScrollBar(); }
    QList<QPointer<TimeComputoGiornalieroQuadroV11Widget>> schedeOra() const {
        QList<QPointer<TimeComputoGiornalieroQuadroV11Widget>> out;
        for (auto *s : pagina->elenco()->schede())
            out << s;
        return out;
    }
    // The cards in view touch the top and bottom of the list's window.
    int schedeInVista() const {
        int n = 0;
        QWidget *vp = pagina->elenco()->vista()->viewport();
        for (auto *s : pagina->elenco()->schede())
            if (s->isVisible() && s->geometry().intersects(vp->rect()))
                ++n;
        return n;
    }
};

TEST_F(ElencoLungoHRTest, OnlyTheCardsNearTheViewExistAndMoreComeWithTheScroll) {
    tremilaGiorni();
    apriGrande();
    auto *elenco = pagina->elenco();
    const int primeSchede = int(elenco->schede().size());
    EXPECT_GT(schedeInVista(), 0);
    // A screenful plus a margin, not 3,000.
    EXPECT_LE(primeSchede, 4 * std::max(1, schedeInVista()));
    EXPECT_LT(primeSchede, 60);
    EXPECT_NE(trova(QStringLiteral("avviso_limite")), nullptr);
    const QPointer<TimeComputoGiornalieroQuadroV11Widget> prima = elenco->schede().first();

    // Half-way down: other cards, as few, and the first ones are gone.
    barra()->setValue(barra()->maximum() / 2);
    settle();
    EXPECT_GT(schedeInVista(), 0);
    EXPECT_LT(elenco->schede().size(), 60);
    EXPECT_TRUE(prima.isNull());
    // The end of the list is reachable: the last day is the oldest.
    barra()->setValue(barra()->maximum());
    settle();
    barra()->setValue(barra()->maximum());
    settle();
    ASSERT_FALSE(elenco->schede().isEmpty());
    EXPECT_EQ(elenco->schede().last()->dati().data, roma(1));
    salvaPng(QStringLiteral("elenco_lungo_hr_fondo"));
}

TEST_F(ElencoLungoHRTest, AChangedDayTouchesOnlyItsCardAndKeepsTheScroll) {
    tremilaGiorni();
    apriGrande();
    auto *elenco = pagina->elenco();
    barra()->setValue(barra()->maximum() / 3);
    settle();
    const int valore = barra()->value();
    const auto prima = schedeOra();
    ASSERT_GE(prima.size(), 3);
    auto *bersaglio = prima[prima.size() / 2].data();
    const QString id = bersaglio->objectName().mid(QStringLiteral("Keyxdt_").size());
    const QPoint posto = bersaglio->pos();

    struct Caso {
        const char *nome;
        QString percorso;
        QVariantMap campi;
    };
    const Caso casi[] = {
        // The card shown changes: only it takes the new data.
        {"a note on a day in view",
         QStringLiteral("timeComputoGiornaliero/") + id,
         {{"note", "Timbratura corretta"}}},
        // A new newest day goes on top: what is in view stays where it is.
        {"a new day above the view",
         QStringLiteral("timeComputoGiornaliero/nuovo"),
         {{"IdUtente", 900},
          {"azienda", "Acme"},
          {"data", roma(15, 9)},
          {"nomeUtente", "Nuova"},
          {"stato", "chiuso"}}},
    };
    for (const Caso &c : casi) {
        unisci(c.percorso, c.campi);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return c.campi.contains(QStringLiteral("note"))
                           ? bersaglio->dati().note == QStringLiteral("Timbratura corretta")
                           : elenco->giorniMostrati() == 3000 &&
                                 elenco->vista()->model()->index(0, 0).data(ui::kRowKeyRole) ==
                                     QStringLiteral("nuovo");
            },
            5000))
            << c.nome;
        settle();
        for (const auto &s : prima)
            EXPECT_FALSE(s.isNull()) << c.nome << ": a card was made anew";
        EXPECT_EQ(elenco->schede(), [&] {
            QList<TimeComputoGiornalieroQuadroV11Widget *> stesse;
            for (const auto &s : prima)
                stesse << s.data();
            return stesse;
        }()) << c.nome;
        EXPECT_EQ(bersaglio->pos(), posto) << c.nome << ": the view moved";
    }
    // The rows in view did not move, though a row came above them.
    EXPECT_GT(barra()->value(), valore);
}

TEST_F(ElencoLungoHRTest, TheAlertFilterNarrowsWithoutRemakingTheCardsItKeeps) {
    tremilaGiorni();
    apriGrande();
    auto *elenco = pagina->elenco();
    QList<QPointer<TimeComputoGiornalieroQuadroV11Widget>> conAvviso;
    for (auto *s : elenco->schede())
        if (!s->dati().warnings.isEmpty())
            conAvviso << s;
    ASSERT_FALSE(conAvviso.isEmpty());

    clicca(QStringLiteral("bottone_alert"));
    settle();
    // The fixture's g5 and 107 of the 2,997.
    EXPECT_EQ(elenco->giorniMostrati(), 108);
    for (auto *s : elenco->schede())
        EXPECT_FALSE(s->dati().warnings.isEmpty()) << s->objectName().toStdString();
    for (const auto &s : conAvviso)
        EXPECT_FALSE(s.isNull()) << "a kept card was made anew";
    clicca(QStringLiteral("bottone_alert"));
    settle();
    EXPECT_EQ(elenco->giorniMostrati(), 3000);
}

// With the Alert filter on, a live change that adds or removes a day's
// warning adds or takes out its card; the other cards stay.
TEST_F(TimeHRTimbratureTest, ALiveChangeOfAWarningUpdatesTheAlertFilter) {
    apriComeHR();
    clicca(QStringLiteral("bottone_alert"));
    settle();
    ASSERT_EQ(visibili(), QStringList{QStringLiteral("Keyxdt_g5")});
    const QPointer<TimeComputoGiornalieroQuadroV11Widget> g5 = pagina->elenco()->schede().first();

    struct Caso {
        const char *nome;
        QString id;
        QVariantMap campi;
        QStringList attese;
    };
    const Caso casi[] = {
        {"a day gets a warning",
         QStringLiteral("h12"),
         {{"warnings", QStringList{"Manca entrata"}}},
         {QStringLiteral("Keyxdt_h12"), QStringLiteral("Keyxdt_g5")}},
        {"another field of a day with a warning",
         QStringLiteral("h12"),
         {{"note", "Visto"}},
         {QStringLiteral("Keyxdt_h12"), QStringLiteral("Keyxdt_g5")}},
        {"a day loses its warning",
         QStringLiteral("h12"),
         {{"warnings", QStringList{}}},
         {QStringLiteral("Keyxdt_g5")}},
    };
    for (const Caso &c : casi) {
        unisci(QStringLiteral("timeComputoGiornaliero/") + c.id, c.campi);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                settle();
                return visibili() == c.attese;
            },
            5000))
            << c.nome << ": " << visibili().join(' ').toStdString();
        EXPECT_EQ(pagina->elenco()->giorniMostrati(), c.attese.size()) << c.nome;
        EXPECT_TRUE(g5) << c.nome << ": the card of g5 was made anew";
    }
    clicca(QStringLiteral("bottone_alert"));
    settle();
    EXPECT_EQ(pagina->elenco()->giorniMostrati(), 3);
}

// After a correction that writes, the changed card and its neighbours show
// every line whole: name, date, "Sessione Lavorativa" and "N° Timbrature".
TEST_F(TimeHRTimbratureTest, CardsStayWholeAfterACorrectionThatWrites) {
    apriComeHR();
    unisci(QStringLiteral("timeComputoGiornaliero/g12"),
           {{"note", "Aggiunta timbratura"},
            {"numTimb", 4},
            {"timbrature", QVariantList{roma(12, 8), roma(12, 13), roma(12, 14), roma(12, 17)}}});
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            for (auto *s : pagina->elenco()->schede())
                if (s->dati().numTimb == 4)
                    return true;
            return false;
        },
        5000));
    settle();
    // The changed card and at least one neighbour are in view.
    EXPECT_GE(pagina->elenco()->schede().size(), 2);
    for (auto *s : pagina->elenco()->schede()) {
        const std::string nome = s->objectName().toStdString();
        auto *fronte = s->findChild<QWidget *>(QStringLiteral("card_fronte"));
        ASSERT_NE(fronte, nullptr);
        // The face is as tall as its content asks.
        EXPECT_GE(fronte->height(), fronte->minimumSizeHint().height()) << nome;
        QList<QLabel *> righe;
        for (auto *l : fronte->findChildren<QLabel *>())
            if (l->isVisible() && (l->text().startsWith(QStringLiteral("Sessione Lavorativa")) ||
                                   l->text().startsWith(QStringLiteral("N° Timbrature")) ||
                                   l->objectName() == QStringLiteral("card_nome")))
                righe << l;
        ASSERT_EQ(righe.size(), 3) << nome;
        int giu = -1;
        std::sort(righe.begin(), righe.end(), [fronte](QLabel *a, QLabel *b) {
            return a->mapTo(fronte, QPoint()).y() < b->mapTo(fronte, QPoint()).y();
        });
        for (QLabel *l : righe) {
            const int y = l->mapTo(fronte, QPoint()).y();
            EXPECT_GE(l->height(), l->sizeHint().height())
                << nome << " " << l->text().toStdString();
            EXPECT_GE(y, giu) << nome << ": lines overlap";
            giu = y + l->height();
        }
    }
    salvaPng(QStringLiteral("time_hr_dopo_correzione"));
}

// A live change of a day updates the face shown; the hidden face keeps its
// widgets until the card is turned to it, and then shows the change.
TEST_F(TimeHRTimbratureTest, ALiveChangeRebuildsOnlyTheShownFaceOfItsCard) {
    apriComeHR();
    auto *bersaglio = pagina->elenco()->scheda(QStringLiteral("g12"));
    ASSERT_NE(bersaglio, nullptr);
    settle();
    QList<QPointer<TimeComputoGiornalieroQuadroV11Widget>> altre;
    for (auto *s : pagina->elenco()->schede())
        if (s != bersaglio)
            altre << s;
    ASSERT_FALSE(altre.isEmpty());
    const QPointer<TimeComputoGiornalieroQuadroV11Widget> stessa(bersaglio);
    // The back is made at the first turn; turned there and back it is built.
    bersaglio->card()->setFrontShown(false);
    bersaglio->card()->setFrontShown(true);
    settle();
    auto *retro = bersaglio->findChild<QWidget *>(QStringLiteral("card_retro"));
    auto *fronte = bersaglio->findChild<QWidget *>(QStringLiteral("card_fronte"));
    ASSERT_TRUE(retro && fronte);
    const QPointer<QLabel> testoRetro = retro->findChild<QLabel *>();
    const QPointer<QLabel> statoFronte = fronte->findChild<QLabel *>(QStringLiteral("card_stato"));
    ASSERT_TRUE(testoRetro && statoFronte);
    const QSize misura = bersaglio->size();

    // A corrected clock-in: as many lines as before, so the card keeps its size.
    unisci(QStringLiteral("timeComputoGiornaliero/g12"),
           {{"numTimb", 7}, {"timbrature", QVariantList{roma(12, 9), roma(12, 17)}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stessa && stessa->dati().numTimb == 7; }, 5000));
    settle();
    ASSERT_TRUE(stessa);
    for (const auto &s : altre)
        EXPECT_FALSE(s.isNull()) << "another card was made anew";
    // Same lines, new texts: the face shown takes them in its own labels.
    EXPECT_TRUE(statoFronte) << "the face shown was rebuilt for new texts";
    EXPECT_TRUE(testoRetro) << "the hidden face was rebuilt";
    EXPECT_EQ(bersaglio->size(), misura);
    QStringList testiFronte;
    for (auto *l : fronte->findChildren<QLabel *>())
        testiFronte << l->text();
    EXPECT_TRUE(testiFronte.contains(QStringLiteral("N° Timbrature: 7")))
        << testiFronte.join('|').toStdString();

    // Turned over, the back is built anew with the corrected clock-in.
    bersaglio->card()->flip();
    bersaglio->card()->finishFlip();
    settle();
    EXPECT_FALSE(testoRetro);
    QStringList testiRetro;
    for (auto *l : retro->findChildren<QLabel *>())
        if (l->isVisible())
            testiRetro << l->text();
    EXPECT_TRUE(testiRetro.contains(QStringLiteral("09:00"))) << testiRetro.join('|').toStdString();
    EXPECT_GE(retro->height(), retro->minimumSizeHint().height());
    salvaPng(QStringLiteral("time_hr_retro_dopo_modifica"));
}

} // namespace
} // namespace orv::test
