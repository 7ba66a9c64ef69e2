// A live query as a page section follows it: refused before its first list, the
// section shows the read failure; failing after data, the last list stays.

#include "components/navigazione/segui_query.h"
#include "components/navigazione/stato_query.h"
#include "tests/app/navigation/nav_test_util.h"
#include "tests/app/support/pagina_test.h"
#include "tests/support/console_capture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace orv::test {
namespace {

// The query's state as a section keeps it while subscribed.
struct SezioneUtenti {
    // Starts as waiting without data. Declared before ascolto, so the subscription is destroyed
    // first and its callbacks cannot write to a state that is gone.
    InstantaneaQuery<QList<UsersRecord>> q{StatoConnessione::inAttesa, std::nullopt};
    core::Subscription ascolto;

    // An answer replaces the whole list and marks the query active. An error only marks it as
    // ended and leaves dati as it was. Both callbacks hold this, so the object must stay where it
    // was built.
    explicit SezioneUtenti(const QueryBuilder &builder) {
        QueryOptions options;
        options.queryBuilder = builder;
        ascolto = queryUsersRecord(options).subscribe(
            [this](const QList<UsersRecord> &utenti) {
                q.stato = StatoConnessione::attiva;
                q.dati = utenti;
            },
            [this](const core::StreamError &) { q.stato = StatoConnessione::conclusa; });
    }
};

using QueryFallita = PaginaTest;

TEST_F(QueryFallita, RifiutataPrimaDeiDatiMostraLErroreDiLettura) {
    scrivi(QStringLiteral("users/a"), {{QStringLiteral("azienda"), QStringLiteral("Alfa")},
                                       {QStringLiteral("display_name"), QStringLiteral("Anna")}});
    // Started before the subscription, so that it catches the line logged when the query is
    // refused.
    ConsoleCapture console;
    // Equality plus ordering on another field: a composite index the index file
    // does not declare, so the strict database refuses it.
    SezioneUtenti sezione([](db::Query q) {
        return q.where("azienda", db::Op::Equal, db::Value("Alfa")).orderBy("display_name");
    });
    // The refusal arrives through the event loop, not from the subscribe call, hence a wait of at
    // most five seconds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sezione.q.stato == StatoConnessione::conclusa; }, 5000));
    EXPECT_TRUE(console.contains(QStringLiteral("Error querying CollectionReference(users)")));

    Finestra f({600, 240});
    auto *colonna = new QVBoxLayout(f.get());
    // Gives the widget to show in place of the content, here for a query that ended with no data.
    // The other test below gets null, which means that the content itself may be shown.
    QWidget *vista = statoQuery(sezione.q, f.get());
    ASSERT_TRUE(vista);
    colonna->addWidget(vista);
    settle();
    const QLabel *testo = vista->findChild<QLabel *>(QStringLiteral("errore_lettura_testo"));
    ASSERT_TRUE(testo);
    EXPECT_TRUE(testo->isVisible());
    EXPECT_EQ(testo->text(), QStringLiteral("Lettura non riuscita. Riprova ad aprire la pagina."));
    salvaPng(f.get(), QStringLiteral("query_rifiutata"));
}

// Filters on one field without ordering, so the strict database accepts this query and a first
// list arrives.
TEST_F(QueryFallita, FallitaDopoIDatiLasciaLUltimaLista) {
    scrivi(QStringLiteral("users/a"), {{QStringLiteral("azienda"), QStringLiteral("Alfa")}});
    SezioneUtenti sezione(
        [](db::Query q) { return q.where("azienda", db::Op::Equal, db::Value("Alfa")); });
    // The first list has to be in before the fault is set, otherwise this would be the refused
    // case again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sezione.q.dati.has_value(); }, 5000));
    ASSERT_EQ(sezione.q.dati->size(), 1);

    ConsoleCapture console;
    // Set before the write, so that the update this write causes for the listener is the one that
    // fails.
    m_db->faults().listenerUpdateErrorCode = QStringLiteral("unavailable");
    // This document matches the filter too. A working update would make the list two long, so a
    // size of 1 below shows that the old list stayed.
    scrivi(QStringLiteral("users/b"), {{QStringLiteral("azienda"), QStringLiteral("Alfa")}});
    // The state is expected not to change, so the console line is the only sign to wait for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return console.contains(QStringLiteral("Error querying CollectionReference(users)"));
        },
        5000));
    settle();
    // Still active, so the error callback did not run: it would have set conclusa.
    EXPECT_EQ(sezione.q.stato, StatoConnessione::attiva);
    ASSERT_TRUE(sezione.q.dati.has_value());
    EXPECT_EQ(sezione.q.dati->size(), 1);
    EXPECT_EQ(statoQuery(sezione.q), nullptr); // the content stays shown
}

// The shared section over a hand-fed stream: what it shows at each event.
class SezioneQueryTest : public ::testing::Test {
protected:
    // What the user would see of a section; the defaults mean that nothing is shown.
    struct Vista {
        bool attesa = false;
        QString errore;
        QString dati;
    };
    // Reads the section back from its widgets, after settling so that replaced ones are out of the
    // way. The hidden ones are skipped, since a section may keep content it is not showing.
    static Vista vista(QWidget *sezione) {
        settle();
        Vista v;
        for (QWidget *w : sezione->findChildren<QWidget *>()) {
            // Asks about visibility relative to the section, so the result does not depend on
            // whether the window itself is shown.
            if (!w->isVisibleTo(sezione))
                continue;
            if (qobject_cast<AttesaStandard *>(w))
                v.attesa = true;
            if (w->objectName() == QStringLiteral("errore_lettura_testo"))
                v.errore = static_cast<QLabel *>(w)->text();
            if (w->objectName() == QStringLiteral("dati"))
                v.dati = static_cast<QLabel *>(w)->text();
        }
        return v;
    }
    // The content builder handed to the section. The object name is what vista() looks for.
    static QWidget *etichetta(const int &n, QWidget *parent) {
        auto *l = new QLabel(QString::number(n), parent);
        l->setObjectName(QStringLiteral("dati"));
        return l;
    }
    const core::StreamError m_errore{QStringLiteral("unavailable"), QStringLiteral("giù")};
};

TEST_F(SezioneQueryTest, AttesaDatiEFallimenti) {
    // Feeds eventi in order and compares only the final view. dopoErrore decides what an error
    // after data does: for {3, -1}, tieniDati still shows 3 while attendi goes back to waiting. A
    // later answer ends either state, as in {3, -1, 4} and {-1, 5}.
    struct Caso {
        const char *nome;
        DopoErrore dopoErrore;
        QString testoErrore;
        // Events: a number is an answer, -1 an error.
        std::vector<int> eventi;
        bool attesa;
        QString errore;
        QString dati;
    } casi[] = {
        {"in attesa", DopoErrore::tieniDati, {}, {}, true, {}, {}},
        {"rifiutata",
         DopoErrore::tieniDati,
         {},
         {-1},
         false,
         QStringLiteral("Lettura non riuscita. Riprova ad aprire la pagina."),
         {}},
        {"rifiutata con testo proprio",
         DopoErrore::tieniDati,
         QStringLiteral("Nessun dato"),
         {-1},
         false,
         QStringLiteral("Nessun dato"),
         {}},
        {"dati", DopoErrore::tieniDati, {}, {3}, false, {}, QStringLiteral("3")},
        {"caduta dopo i dati", DopoErrore::tieniDati, {}, {3, -1}, false, {}, QStringLiteral("3")},
        {"caduta dopo i dati, attende", DopoErrore::attendi, {}, {3, -1}, true, {}, {}},
        {"di nuovo i dati", DopoErrore::attendi, {}, {3, -1, 4}, false, {}, QStringLiteral("4")},
        {"rifiutata poi dati", DopoErrore::tieniDati, {}, {-1, 5}, false, {}, QStringLiteral("5")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Declared before the window, so it outlives the section and the section can still
        // unsubscribe from it.
        core::Subject<int> fonte;
        Finestra f({300, 200});
        auto *sezione =
            new SezioneQuery<int>(fonte.stream(), &etichetta, f.get(), c.dopoErrore, c.testoErrore);
        // The section is in no layout, so it has to be sized and shown by hand.
        sezione->resize(300, 200);
        sezione->show();
        for (int e : c.eventi) {
            if (e < 0)
                fonte.addError(m_errore);
            else
                fonte.add(e);
        }
        const Vista v = vista(sezione);
        EXPECT_EQ(v.attesa, c.attesa);
        EXPECT_EQ(v.errore, c.errore);
        EXPECT_EQ(v.dati, c.dati);
    }
}

TEST_F(SezioneQueryTest, FinisceConLaSezione) {
    core::Subject<int> fonte;
    // Has no parent, so the test deletes it itself. The subscription begins in the constructor,
    // before the section is ever shown.
    auto *sezione = new SezioneQuery<int>(fonte.stream(), &etichetta);
    EXPECT_EQ(fonte.listenerCount(), 1);
    delete sezione;
    EXPECT_EQ(fonte.listenerCount(), 0);
    fonte.add(1); // nobody left to reach
}

// A list built again by each answer keeps the place it was scrolled to,
// clamped to its new end; a list the user scrolls meanwhile is his.
TEST_F(SezioneQueryTest, LaListaRicostruitaTieneIlPosto) {
    core::Subject<int> fonte;
    // Rows of 30 in a resizable scroll area, so the length of the list sets the range of the bar.
    const auto lista = [](const int &righe, QWidget *parent) -> QWidget * {
        auto *vista = new QScrollArea(parent);
        vista->setWidgetResizable(true);
        auto *dentro = new QWidget;
        auto *col = new QVBoxLayout(dentro);
        for (int i = 0; i < righe; ++i) {
            auto *riga = new QLabel(QStringLiteral("Riga %1").arg(i), dentro);
            riga->setFixedHeight(30);
            col->addWidget(riga);
        }
        vista->setWidget(dentro);
        return vista;
    };
    Finestra f({300, 200});
    auto *colonna = new QVBoxLayout(f.get());
    auto *sezione = new SezioneQuery<int>(fonte.stream(), lista, f.get());
    colonna->addWidget(sezione);
    // Looked up anew each time, because each answer replaces the scroll area and its bar. Null
    // while no list is visible.
    const auto barra = [&] {
        auto *vista = sezione->findChild<QScrollArea *>();
        return vista && vista->isVisible() ? vista->verticalScrollBar() : nullptr;
    };
    fonte.add(40);
    settle();
    ASSERT_TRUE(barra());
    // Forty rows take at least 1200 in a window 200 high, so 132 is well away from both ends.
    barra()->setValue(132);
    struct Caso {
        int righe;
        int atteso; // -1: the new end
    };
    // Same length and one row more keep 132. Eight rows still take 240 and scroll, but the list
    // ends sooner, so the place becomes its end.
    for (const Caso c : {Caso{40, 132}, Caso{41, 132}, Caso{8, -1}}) {
        SCOPED_TRACE(c.righe);
        QScrollBar *prima = barra();
        fonte.add(c.righe);
        settle();
        ASSERT_TRUE(barra());
        // A different bar proves that the list was rebuilt; if it had merely been kept, the
        // position would hold by itself.
        EXPECT_NE(barra(), prima) << "not built again";
        EXPECT_GT(barra()->maximum(), 0);
        EXPECT_EQ(barra()->value(), c.atteso < 0 ? barra()->maximum() : c.atteso);
    }
    // Longer again: the place the short list showed.
    const int corta = barra()->value();
    fonte.add(40);
    settle();
    // The place to keep is the last one shown, so the earlier 132 does not come back when there is
    // room for it again.
    EXPECT_EQ(barra()->value(), corta);
    // Once in place, the value is the user's: a later layout leaves it be.
    barra()->setValue(0);
    // Forces a new layout without a new answer. A section that went on restoring its place would
    // jump back from 0.
    f.get()->resize(300, 260);
    settle();
    EXPECT_EQ(barra()->value(), 0);
}

TEST_F(SezioneQueryTest, IlProprietarioPuoSparireNelRichiamo) {
    core::Subject<int> fonte;
    auto *proprietario = new QObject;
    auto *segui = new SeguiQuery<int>;
    // The callback deletes the very SeguiQuery that is calling it, so that object must not touch
    // its own members once the callback returns.
    segui->segui(fonte.stream(), [&] {
        delete segui;
        delete proprietario;
    });
    fonte.addError(m_errore);
    // Deleting the follower inside its callback also has to end its subscription.
    EXPECT_EQ(fonte.listenerCount(), 0);
}

} // namespace
} // namespace orv::test
