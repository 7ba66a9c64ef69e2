#include "tests/app/personale/personale_fixture.h"

#include "app_state/app_state.h"
#include "backend/schema/util/firestore_util.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/widgets/autocomplete_options_list.h"

#include <QLineEdit>
#include <QScrollBar>

using namespace orv;
using namespace orv::test;

namespace {

// A company's staff list far longer than a screen.
class PersonaleLungoTest : public PersonaleTest {
protected:
    // `cognome` names person n; by default one in fifty is "Speciale".
    void molte(int quante, const std::function<QString(int)> &cognome = {}) {
        int n = 0;
        while (n < quante) {
            db::WriteBatch batch(m_db.get());
            for (int i = 0; i < 450 && n < quante; ++i, ++n)
                batch.set(db::DocumentReference(QStringLiteral("infoUtenti/p%1").arg(n)),
                          mapToFirestore({{"azienda", "Acme"},
                                          {"idUtente", n + 1},
                                          {"name", QStringLiteral("Nome%1").arg(n)},
                                          {"surname", cognome       ? cognome(n)
                                                      : n % 50 == 0 ? QStringLiteral("Speciale")
                                                                    : QStringLiteral("Cognome")},
                                          {"email", QStringLiteral("p%1@persone.it").arg(n)}}));
            const core::Status ok = QCoro::waitFor(batch.commit());
            ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
        }
    }
    QScrollBar *barra() const { return pagina()->vista()->verticalScrollBar(); }
    static QList<QPointer<QWidget>> puntatori(const QList<QWidget *> &righe) {
        QList<QPointer<QWidget>> out;
        for (QWidget *w : righe)
            out << w;
        return out;
    }
};

TEST_F(PersonaleLungoTest, OnlyAScreenfulOfRowsAndALiveChangeTouchesOneRow) {
    molte(600);
    apri("hr.uno@acme.it", "Acme");
    ASSERT_TRUE(attendi([this] { return pagina() && pagina()->mostrati().size() == 600; }));
    settle();
    EXPECT_GT(pagina()->righe().size(), 2);
    EXPECT_LT(pagina()->righe().size(), 40);

    barra()->setValue(barra()->maximum() / 2);
    settle();
    const int valore = barra()->value();
    const auto prima = puntatori(pagina()->righe());
    ASSERT_GE(prima.size(), 3);
    // A canteen order writes the last access of one person in view.
    auto *card = prima[prima.size() / 2]->findChild<HRdipendenteV2Widget *>();
    ASSERT_TRUE(card);
    const QString chi = card->nome();
    const QString id = QStringLiteral("p%1").arg(chi.section(QLatin1Char(' '), 0, 0).mid(4));
    unisci(QStringLiteral("infoUtenti/") + id, {{"ultimoAccesso", QDateTime::currentDateTime()}});
    // And another person's surname changes.
    unisci(QStringLiteral("infoUtenti/") + id, {{"surname", "Cambiato"}});
    ASSERT_TRUE(attendi([&] {
        for (QWidget *r : pagina()->righe())
            if (auto *c = r->findChild<HRdipendenteV2Widget *>();
                c && c->nome().endsWith(QStringLiteral("Cambiato")))
                return true;
        return false;
    }));
    settle();
    int stesse = 0;
    for (const auto &r : prima)
        if (r && pagina()->righe().contains(r.data()))
            ++stesse;
    // Every row but the changed one is the same widget, and the view stayed.
    EXPECT_EQ(stesse, prima.size() - 1);
    EXPECT_EQ(barra()->value(), valore);
}

TEST_F(PersonaleLungoTest, TheSearchNarrowsWithoutRemakingTheRowsItKeeps) {
    molte(600);
    apri("hr.uno@acme.it", "Acme");
    ASSERT_TRUE(attendi([this] { return pagina() && pagina()->mostrati().size() == 600; }));
    settle();
    // The first row (ID 1) is one of the twelve "Speciale".
    const QPointer<QWidget> primaRiga = pagina()->righe().first();
    digita(QStringLiteral("cercaPersonale"), QStringLiteral("Speciale"));
    m_clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(attendi([this] { return pagina()->mostrati().size() == 12; }));
    settle();
    EXPECT_FALSE(primaRiga.isNull());
    EXPECT_TRUE(pagina()->righe().contains(primaRiga.data()));
    for (QWidget *r : pagina()->righe())
        EXPECT_TRUE(r->findChild<HRdipendenteV2Widget *>()->nome().endsWith("Speciale"));
    salvaPng(QStringLiteral("personale_ricerca_lunga"));
}

// A company of 2,000: a letter matching half the surnames makes only the
// suggestion rows in view, and the arrow keys reach far rows all the same.
TEST_F(PersonaleLungoTest, SearchOverTwoThousandMakesOnlyTheSuggestionsInView) {
    molte(2000, [](int n) { return (n % 2 ? "Bianchi" : "Rossi") + QString::number(n); });
    apri("hr.molti@acme.it", "Acme");
    ASSERT_TRUE(attendi([this] { return pagina() && pagina()->mostrati().size() == 2000; }));

    digita("cercaPersonale", "r");
    ASSERT_EQ(pagina()->suggerimenti().size(), 1000);
    auto *elenco = trova<AutocompleteOptionsList>("autocomplete_options");
    ASSERT_TRUE(elenco);
    settle();
    EXPECT_TRUE(elenco->isVisible());
    EXPECT_EQ(elenco->rowCount(), 1000);
    EXPECT_EQ(elenco->height(), 200);
    // A 200-high overlay: its rows in view and half a screen either side.
    EXPECT_GE(elenco->rowWidgets().size(), 3);
    EXPECT_LE(elenco->rowWidgets().size(), 12);
    EXPECT_TRUE(trova("autocomplete_option_0"));
    salvaPng(QStringLiteral("personale_ricerca_duemila"));

    // Up from the first row: the last one, made when it comes into view.
    QTest::keyClick(trova("cercaPersonale"), Qt::Key_Up);
    EXPECT_EQ(elenco->highlightedIndex(), 999);
    QWidget *ultima = elenco->row(999);
    ASSERT_TRUE(ultima);
    EXPECT_TRUE(ultima->isVisible());
    EXPECT_LE(elenco->rowWidgets().size(), 12);
    const QString scelta = elenco->options().at(999);
    EXPECT_EQ(scelta, QStringLiteral("Rossi1998"));
    QTest::keyClick(trova("cercaPersonale"), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(pagina()->findChild<QLineEdit *>("cercaPersonale")->text(), scelta);
}

// Under two other pages the staff list is let go; back on top it reads again
// and shows a person renamed while it was covered, with the order, the search
// and the row at the top of the view as the user left them.
TEST_F(PersonaleLungoTest, CoveredByTwoPagesItComesBackWithItsSearchOrderAndRow) {
    molte(600, [](int n) { return (n % 3 ? "Bianchi" : "Rossi") + QString::number(n); });
    apri("hr.uno@acme.it", "Acme");
    ASSERT_TRUE(attendi([this] { return pagina() && pagina()->mostrati().size() == 600; }));
    const QString ordine = mostrato("personale_ordina");
    scegli("personale_ordina", 1);
    ASSERT_TRUE(attendi([&] { return mostrato("personale_ordina") != ordine; }));
    const QString perCognome = mostrato("personale_ordina");
    digita("cercaPersonale", "rossi");
    m_clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(attendi([this] { return pagina()->mostrati().size() == 200; }));
    // A tap beside the panel closes the suggestions, as the user would.
    QTest::mouseClick(pagina(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    settle();
    barra()->setValue(barra()->maximum() / 2);
    settle();
    pagina()->vista()->layoutNow();
    const ui::LongListView::Anchor cima = pagina()->vista()->anchor();
    ASSERT_TRUE(cima.key.startsWith(QStringLiteral("infoUtenti/p"))) << cima.key.toStdString();
    QStringList prima;
    for (const InfoUtentiRecord &r : pagina()->mostrati())
        prima << r.reference().path();

    ASSERT_TRUE(copriETorna(kPaginaPersonale, [&] {
        unisci(cima.key, {{"name", "Rinominato"}});
        settle();
    }));
    ASSERT_TRUE(attendi([&] {
        QWidget *riga = pagina()->vista()->rowWidget(cima.key);
        auto *c = riga ? riga->findChild<HRdipendenteV2Widget *>() : nullptr;
        const ui::LongListView::Anchor ora = pagina()->vista()->anchor();
        return c && c->nome().startsWith(QStringLiteral("Rinominato")) && ora.key == cima.key &&
               ora.offset == cima.offset;
    })) << pagina()->vista()->anchor().key.toStdString();
    QStringList dopo;
    for (const InfoUtentiRecord &r : pagina()->mostrati())
        dopo << r.reference().path();
    EXPECT_EQ(dopo, prima);
    EXPECT_EQ(pagina()->findChild<QLineEdit *>("cercaPersonale")->text(), QStringLiteral("rossi"));
    EXPECT_TRUE(FFAppState::instance().ricercaAttiva);
    EXPECT_EQ(mostrato("personale_ordina"), perCognome);
    salvaPng(QStringLiteral("personale_dopo_indietro"));
}

// Covered again before its people came back, the list goes back once more
// to the search, order and row it was left with, not to the top of everyone.
TEST_F(PersonaleLungoTest, CoveredAgainBeforeItsFirstAnswerItKeepsItsSearchAndRow) {
    molte(600, [](int n) { return (n % 3 ? "Bianchi" : "Rossi") + QString::number(n); });
    apri("hr.uno@acme.it", "Acme");
    ASSERT_TRUE(attendi([this] { return pagina() && pagina()->mostrati().size() == 600; }));
    scegli("personale_ordina", 1);
    settle();
    const QString ordine = mostrato("personale_ordina");
    digita("cercaPersonale", "rossi");
    m_clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(attendi([this] { return pagina()->mostrati().size() == 200; }));
    QTest::mouseClick(pagina(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    settle();
    barra()->setValue(barra()->maximum() / 2);
    settle();
    pagina()->vista()->layoutNow();
    const ui::LongListView::Anchor cima = pagina()->vista()->anchor();
    ASSERT_FALSE(cima.key.isEmpty());

    trattieniAscolti([](const db::Query &q) { return q.collection().id() == "infoUtenti"; });
    ASSERT_TRUE(copriETorna(kPaginaPersonale));
    settle();
    ASSERT_TRUE(pagina()->mostrati().isEmpty()) << "its people came back before it was covered";
    ASSERT_TRUE(copriETorna(kPaginaPersonale, [&] { trattieniAscolti({}); }));
    ASSERT_TRUE(attendi([&] {
        const ui::LongListView::Anchor ora = pagina()->vista()->anchor();
        return pagina()->mostrati().size() == 200 && ora.key == cima.key &&
               ora.offset == cima.offset;
    })) << pagina()->mostrati().size()
        << " " << pagina()->vista()->anchor().key.toStdString();
    EXPECT_EQ(pagina()->findChild<QLineEdit *>("cercaPersonale")->text(), QStringLiteral("rossi"));
    EXPECT_TRUE(FFAppState::instance().ricercaAttiva);
    EXPECT_EQ(mostrato("personale_ordina"), ordine);
    salvaPng(QStringLiteral("personale_coperta_due_volte"));
}

} // namespace
