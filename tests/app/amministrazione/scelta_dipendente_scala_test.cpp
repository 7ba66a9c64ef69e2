#include "tests/app/amministrazione/time_hr_timbrature_fixture.h"

#include "backend/schema/util/firestore_util.h"
#include "componenti_a/componenti/bs/b_slista_dipendenti_v/b_slista_dipendenti_v_widget.h"
#include "platform/ui/long_list.h"

#include <QElapsedTimer>
#include <QScrollBar>

using namespace orv;
using namespace orv::test;

namespace {

constexpr int kPersone = 2000;

// The employee picker of the HR clock-in page over a company of 2,000 people
// who clock in. Person n (number n) has the surname "Sxxxx" of 2001 - n, so
// the picker's default order (surname) is the reverse of the numbers'.
class SceltaDipendenteScalaTest : public TimeHRTimbratureTest {
protected:
    static QString cognomeDi(int n) {
        return QStringLiteral("S%1").arg(kPersone + 1 - n, 4, 10, QLatin1Char('0'));
    }
    void SetUp() override {
        TimeHRTimbratureTest::SetUp();
        int n = 1;
        while (n <= kPersone) {
            db::WriteBatch batch(m_db.get());
            for (int i = 0; i < 450 && n <= kPersone; ++i, ++n)
                batch.set(db::DocumentReference(QStringLiteral("users/p%1").arg(n)),
                          mapToFirestore({{"azienda", "Acme"},
                                          {"numeroID", n},
                                          {"name", QStringLiteral("Nome%1").arg(n)},
                                          {"surname", cognomeDi(n)},
                                          {"quadro", n % 2 ? "Luca Bianchi" : ""},
                                          {"onOff", true},
                                          {"noTimb", false}}));
            const core::Status ok = QCoro::waitFor(batch.commit());
            ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
        }
    }
    BSlistaDipendentiVWidget *foglio() const {
        return trova<BSlistaDipendentiVWidget>(QStringLiteral("scelta_dipendente_foglio"));
    }
    // Opens the picker; the time from the press to the first cards shown.
    qint64 apriScelta() {
        QElapsedTimer t;
        t.start();
        clicca(QStringLiteral("scegli_persona"));
        const bool aperto =
            QTest::qWaitFor([this] { return foglio() && !foglio()->schede().isEmpty(); }, 20000);
        EXPECT_TRUE(aperto);
        return aperto ? t.elapsed() : -1;
    }
    QList<qint64> numeriMostrati() const {
        QList<qint64> out;
        for (const PersonaScelta &p : foglio()->mostrate())
            out << p.numero;
        return out;
    }
    // Every card made lies at least partly in the view, give or take the margin.
    void schedeVicinoAllaVista() const {
        auto *vista = foglio()->vista();
        const int altezza = vista->viewport()->height();
        EXPECT_GT(foglio()->schede().size(), 2);
        EXPECT_LT(foglio()->schede().size(), 40) << "cards made for people far out of view";
        for (QWidget *s : foglio()->schede()) {
            const QRect r(s->mapTo(vista->viewport(), QPoint()), s->size());
            EXPECT_GT(r.bottom(), -altezza) << s->objectName().toStdString();
            EXPECT_LT(r.top(), 2 * altezza) << s->objectName().toStdString();
        }
    }
    void attendiScelta(qint64 numero) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pagina && pagina->modello().idUtenteScelto == numero; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !foglio(); }, 5000)) << "sheet left open";
        settle();
    }
};

TEST_F(SceltaDipendenteScalaTest, OpensWithTheCardsInViewCountsSearchesAndOrders) {
    apriComeHR();
    const qint64 apertura = apriScelta();
    settle();
    qInfo("picker at %d people: cards shown %lld ms after the press", kPersone, apertura);
    EXPECT_EQ(foglio()->contatore(), QStringLiteral("2000 persone"));
    const QList<qint64> numeri = numeriMostrati();
    ASSERT_EQ(numeri.size(), kPersone);
    EXPECT_EQ(numeri.first(), kPersone) << "surname A→Z first";
    EXPECT_EQ(numeri.last(), 1);
    schedeVicinoAllaVista();
    EXPECT_TRUE(trova(QStringLiteral("scelta_persona_2000")));
    salvaPng(QStringLiteral("scelta_dipendente_2000"));

    // Scrolled to the end: the cards there are made, the first ones let go.
    auto *barra = foglio()->vista()->verticalScrollBar();
    barra->setValue(barra->maximum());
    settle();
    EXPECT_TRUE(trova(QStringLiteral("scelta_persona_1")));
    EXPECT_FALSE(trova(QStringLiteral("scelta_persona_2000")));
    schedeVicinoAllaVista();

    // A search by name, then by number, then one that finds nobody.
    const struct {
        const char *testo;
        QString contatore;
        QList<qint64> primi;
    } ricerche[] = {
        {"Nome1999", QStringLiteral("1 persona"), {1999}},
        {"S0002", QStringLiteral("1 persona"), {1999}},
        // The number itself first, then the names that hold it.
        {"1999", QStringLiteral("2 persone"), {1999, 2}},
        {"zzz", QStringLiteral("Nessuno con questo nome o ID"), {}},
    };
    for (const auto &r : ricerche) {
        auto *cerca = trova<QLineEdit>(QStringLiteral("scelta_cerca"));
        cerca->clear();
        QTest::keyClicks(cerca, QString::fromLatin1(r.testo));
        settle();
        EXPECT_EQ(foglio()->contatore(), r.contatore) << r.testo;
        EXPECT_EQ(numeriMostrati().mid(0, int(r.primi.size())), r.primi) << r.testo;
        EXPECT_EQ(trova(QStringLiteral("scelta_vuoto")) != nullptr, r.primi.isEmpty()) << r.testo;
    }
    clicca(QStringLiteral("scelta_pulisci"));
    settle();
    EXPECT_EQ(foglio()->contatore(), QStringLiteral("2000 persone"));

    // By number: 1 first, and the view is back at the top.
    clicca(QStringLiteral("scelta_ordina"));
    clicca(QStringLiteral("dropdown_option_0"));
    settle();
    ASSERT_TRUE(QTest::qWaitFor([this] { return numeriMostrati().value(0) == 1; }, 5000));
    EXPECT_EQ(numeriMostrati().last(), kPersone);
    schedeVicinoAllaVista();

    // A live change of one person touches that card only.
    foglio()->vista()->scrollToRow(0);
    settle();
    QList<QPointer<QWidget>> prima;
    for (QWidget *s : foglio()->schede())
        prima << s;
    unisci(QStringLiteral("users/p2"), {{"quadro", "Nuovo Quadro"}});
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            auto *s = trova(QStringLiteral("scelta_persona_2"));
            return s && !s->findChildren<QLabel *>().isEmpty() && [&] {
                for (QLabel *l : s->findChildren<QLabel *>())
                    if (l->text().contains(QStringLiteral("Nuovo Quadro")))
                        return true;
                return false;
            }();
        },
        5000));
    settle();
    int stesse = 0;
    for (const auto &s : prima)
        if (s && foglio()->schede().contains(s.data()))
            ++stesse;
    EXPECT_EQ(stesse, prima.size() - 1);
}

TEST_F(SceltaDipendenteScalaTest, AChoiceByClickOrByKeyIsAppliedAndClosesTheSheet) {
    apriComeHR();
    apriScelta();
    settle();
    clicca(QStringLiteral("scelta_persona_2000"));
    attendiScelta(2000);

    // By key, with text typed in the search: the choice still closes the sheet.
    for (const Qt::Key tasto : {Qt::Key_Return, Qt::Key_Space}) {
        apriScelta();
        settle();
        QTest::keyClicks(trova<QLineEdit>(QStringLiteral("scelta_cerca")), QStringLiteral("S0010"));
        settle();
        QWidget *scheda = trova(QStringLiteral("scelta_persona_1991"));
        ASSERT_TRUE(scheda);
        scheda->setFocus(Qt::TabFocusReason);
        QTest::keyClick(scheda, tasto);
        attendiScelta(1991);
        pagina->modello().idUtenteScelto.reset();
    }

    // The close cross pressed by key over typed text still keeps the sheet.
    apriScelta();
    QTest::keyClicks(trova<QLineEdit>(QStringLiteral("scelta_cerca")), QStringLiteral("S"));
    settle();
    QWidget *chiudi = trova(QStringLiteral("scelta_chiudi"));
    chiudi->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chiudi, Qt::Key_Space);
    settle();
    EXPECT_TRUE(foglio());
    QTest::keyClick(trova(QStringLiteral("scelta_cerca")), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !foglio(); }, 5000));
    EXPECT_FALSE(pagina->modello().idUtenteScelto.has_value());
}

} // namespace
