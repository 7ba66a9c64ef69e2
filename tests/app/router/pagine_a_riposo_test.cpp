// Pages two or more below the top are let go and built again on top.
#include "platform/ui/busy_button.h"
#include "platform/ui/long_list.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/router/nav.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

// A long page with one choice (a text) whose 400 rows arrive a moment after
// it is built, as a live query's first answer does. Counts its instances.
class PaginaLungaProva : public QWidget, public PaginaRiposabile {
public:
    static inline int vive = 0;
    // What the next page built shows as the rows' text (the "database").
    static inline QString testoRighe = QStringLiteral("riga");
    // The next page built has a second list of the same name.
    static inline bool gemella = false;

    PaginaLungaProva() {
        ++vive;
        setObjectName(QStringLiteral("pagina_lunga"));
        auto *l = new QVBoxLayout(this);
        scelta = new QLineEdit(this);
        scelta->setObjectName(QStringLiteral("scelta"));
        l->addWidget(scelta);
        bottone = new QPushButton(QStringLiteral("Salva"), this);
        l->addWidget(bottone);
        const auto elenco = [this, l] {
            auto *vista = new ui::LongListView(this);
            vista->setObjectName(QStringLiteral("elenco"));
            vista->setEstimatedRowHeight(30);
            vista->setSpacing(0);
            vista->setRowFactory([](const QModelIndex &i, QWidget *parent) {
                auto *riga = new QLabel(i.data(kTesto).toString(), parent);
                riga->setObjectName(i.data(ui::kRowKeyRole).toString());
                riga->setFixedHeight(30);
                return riga;
            });
            vista->setModel(&modello);
            l->addWidget(vista, 1);
            return vista;
        };
        lista = elenco();
        if (gemella)
            seconda = elenco();
        const QString testo = testoRighe;
        QTimer::singleShot(20, this, [this, testo] {
            QStringList chiavi;
            QList<QString> valori;
            for (int i = 0; i < 400; ++i) {
                chiavi << QStringLiteral("r%1").arg(i);
                valori << QStringLiteral("%1 %2").arg(testo).arg(i);
            }
            modello.update(chiavi, valori, {});
        });
    }
    ~PaginaLungaProva() override { --vive; }

    std::any scelte() const override { return scelta->text(); }
    void riprendiScelte(const std::any &s) override {
        if (const auto *testo = std::any_cast<QString>(&s))
            scelta->setText(*testo);
    }
    bool lavoroInCorso() const override { return occupata; }

    // The model's text of a row.
    static constexpr int kTesto = Qt::UserRole + 7;
    class Modello : public ui::KeyedListModel<QString> {
    public:
        QVariant data(const QModelIndex &index, int role) const override {
            if (role == kTesto && index.isValid())
                return value(index.row());
            return KeyedListModel::data(index, role);
        }
    };

    QLineEdit *scelta = nullptr;
    QPushButton *bottone = nullptr;
    ui::LongListView *lista = nullptr;
    ui::LongListView *seconda = nullptr;
    Modello modello;
    bool occupata = false;
};

class PagineARiposoTest : public ::testing::Test {
protected:
    void SetUp() override {
        navHooks() = {};
        navHooks().isSignedIn = [] { return true; };
        PaginaLungaProva::vive = 0;
        PaginaLungaProva::testoRighe = QStringLiteral("riga");
        PaginaLungaProva::gemella = false;
        notifier.update(SignInEvent{true, QStringLiteral("u1")});
        notifier.stopShowingSplashImage();
        const auto rotta = [](const char *nome, bool lunga) {
            FFRoute r;
            r.name = QString::fromLatin1(nome);
            r.path = QLatin1Char('/') + r.name;
            r.builder = [lunga](FFParameters &) -> QWidget * {
                if (lunga)
                    return new PaginaLungaProva();
                auto *w = new QWidget();
                w->setObjectName(QStringLiteral("pagina_semplice"));
                return w;
            };
            return r;
        };
        FFRoute radice = rotta("radice", false);
        radice.path = QStringLiteral("/");
        router = std::make_unique<AppRouter>(
            QList<FFRoute>{radice, rotta("lunga", true), rotta("semplice", false)}, FFRoute{},
            &notifier, QStringLiteral("radice"));
        finestra = std::make_unique<QWidget>();
        auto *l = new QVBoxLayout(finestra.get());
        l->addWidget(router->navigator());
        finestra->resize(400, 600);
        finestra->show();
    }
    void TearDown() override {
        router.reset();
        finestra.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        navHooks() = {};
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The long page pushed and shown with its rows, scrolled down and with a
    // choice made.
    PaginaLungaProva *lungaScorsa() {
        RoutePage *p = router->pushNamed(QStringLiteral("lunga"));
        auto *pagina = dynamic_cast<PaginaLungaProva *>(p->page());
        if (!pagina || !QTest::qWaitFor([&] { return pagina->modello.rowCount() == 400; }, 2000))
            return nullptr;
        pagina->scelta->setText(QStringLiteral("Acme, gennaio"));
        settle();
        pagina->lista->layoutNow();
        pagina->lista->verticalScrollBar()->setValue(3000 + 12); // row 100, 12 px into it
        settle();
        return pagina;
    }

    AppStateNotifier notifier;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> finestra;
};

TEST_F(PagineARiposoTest, ADeepPageIsLetGoAndComesBackWithItsChoicesAndPlace) {
    PaginaLungaProva *prima = lungaScorsa();
    ASSERT_TRUE(prima);
    ASSERT_EQ(prima->lista->anchor().key, QStringLiteral("r100"));
    QPointer<QWidget> lunga = prima;
    RoutePage *rotta = router->currentPage();

    // Just below the top it keeps everything: BACK to it is instant.
    QPointer<QWidget> semplice = router->pushNamed(QStringLiteral("semplice"))->page();
    settle();
    EXPECT_TRUE(lunga);
    EXPECT_FALSE(rotta->resting());
    // Two pages over it, it goes, with its rows.
    router->pushNamed(QStringLiteral("semplice"));
    settle();
    EXPECT_FALSE(lunga);
    EXPECT_TRUE(rotta->resting());
    EXPECT_EQ(PaginaLungaProva::vive, 0);
    EXPECT_EQ(rotta->page(), nullptr);
    EXPECT_EQ(router->pages().size(), 4);

    // Data changed meanwhile; BACK twice shows it, with the choice and place.
    PaginaLungaProva::testoRighe = QStringLiteral("nuova");
    router->pop();
    settle();
    EXPECT_EQ(router->currentPage()->page(), semplice.data()); // not built again
    EXPECT_TRUE(rotta->resting());
    router->pop();
    ASSERT_EQ(router->currentPage(), rotta);
    EXPECT_FALSE(rotta->resting());
    auto *dopo = dynamic_cast<PaginaLungaProva *>(rotta->page());
    ASSERT_TRUE(dopo);
    EXPECT_EQ(dopo->scelta->text(), QStringLiteral("Acme, gennaio"));
    EXPECT_EQ(dopo->modello.rowCount(), 0); // its waiting state until the answer
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return dopo->lista->rowWidget(QStringLiteral("r100")) != nullptr;
        },
        2000));
    settle();
    EXPECT_EQ(dopo->lista->anchor().key, QStringLiteral("r100"));
    EXPECT_EQ(dopo->lista->anchor().offset, 12);
    auto *riga = qobject_cast<QLabel *>(dopo->lista->rowWidget(QStringLiteral("r100")));
    ASSERT_TRUE(riga);
    EXPECT_EQ(riga->text(), QStringLiteral("nuova 100"));
    EXPECT_EQ(riga->geometry().top(), -12);
}

// Two lists of one name may come back in another order: neither is given a
// row that may be the other's, both start at their top.
TEST_F(PagineARiposoTest, ListsSharingANameComeBackAtTheirTop) {
    PaginaLungaProva::gemella = true;
    PaginaLungaProva *prima = lungaScorsa();
    ASSERT_TRUE(prima && prima->seconda);
    ASSERT_EQ(prima->lista->anchor().key, QStringLiteral("r100"));
    RoutePage *rotta = router->currentPage();
    router->pushNamed(QStringLiteral("semplice"));
    router->pushNamed(QStringLiteral("semplice"));
    settle();
    ASSERT_TRUE(rotta->resting());
    router->pop();
    router->pop();
    auto *dopo = dynamic_cast<PaginaLungaProva *>(rotta->page());
    ASSERT_TRUE(dopo && dopo->seconda);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return dopo->modello.rowCount() == 400 && !dopo->lista->rowWidgets().isEmpty();
        },
        2000));
    settle();
    EXPECT_EQ(dopo->lista->verticalScrollBar()->value(), 0);
    EXPECT_EQ(dopo->seconda->verticalScrollBar()->value(), 0);
}

// However deep the stack, the covered long pages hold nothing; BACK through
// it all builds each one again on top, and only the top ones are alive.
TEST_F(PagineARiposoTest, ADeepStackHoldsOnlyTheTwoTopPages) {
    for (int giro = 0; giro < 15; ++giro) {
        router->pushNamed(QStringLiteral("lunga"));
        router->pushNamed(QStringLiteral("semplice"));
        settle();
        EXPECT_LE(PaginaLungaProva::vive, 1) << giro;
    }
    EXPECT_EQ(router->pages().size(), 31);
    while (router->canPop()) {
        router->pop();
        settle();
        EXPECT_LE(PaginaLungaProva::vive, 1);
        const RoutePage *cima = router->currentPage();
        EXPECT_FALSE(cima->resting());
        EXPECT_NE(cima->page(), nullptr);
    }
}

// What is still running on a page, or waits for it, keeps it as it is until
// it ends; then it is let go.
struct CasoTrattenuta {
    const char *nome;
    // Holds the page back; gives what ends the hold.
    std::function<std::function<void()>(PaginaLungaProva *, AppRouter *)> trattieni;
};
void PrintTo(const CasoTrattenuta &c, std::ostream *os) {
    *os << c.nome;
}

class PaginaTrattenuta : public PagineARiposoTest,
                         public ::testing::WithParamInterface<CasoTrattenuta> {};

TEST_P(PaginaTrattenuta, StaysUntilItsWorkEnds) {
    PaginaLungaProva *pagina = lungaScorsa();
    ASSERT_TRUE(pagina);
    QPointer<QWidget> lunga = pagina;
    RoutePage *rotta = router->currentPage();
    const std::function<void()> fine = GetParam().trattieni(pagina, router.get());
    router->pushNamed(QStringLiteral("semplice"));
    settle();
    router->pushNamed(QStringLiteral("semplice"));
    settle();
    EXPECT_TRUE(lunga);
    EXPECT_FALSE(rotta->resting());
    if (fine)
        fine();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return !lunga;
        },
        3000));
    EXPECT_TRUE(rotta->resting());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, PaginaTrattenuta,
    ::testing::Values(CasoTrattenuta{"a busy button",
                                     [](PaginaLungaProva *p, AppRouter *) -> std::function<void()> {
                                         ui::setButtonBusy(p->bottone, true);
                                         QPointer<QPushButton> b = p->bottone;
                                         return [b] { ui::setButtonBusy(b, false); };
                                     }},
                      CasoTrattenuta{"work the page says runs",
                                     [](PaginaLungaProva *p, AppRouter *) -> std::function<void()> {
                                         p->occupata = true;
                                         QPointer<PaginaLungaProva> pp = p;
                                         return [pp] {
                                             if (pp)
                                                 pp->occupata = false;
                                         };
                                     }},
                      CasoTrattenuta{"a sheet it opened",
                                     [](PaginaLungaProva *p, AppRouter *) -> std::function<void()> {
                                         auto *contenuto = new QLabel(QStringLiteral("Foglio"));
                                         static_cast<void>(ui::showBottomSheet(p, contenuto));
                                         QPointer<QLabel> c = contenuto;
                                         return [c] {
                                             if (c)
                                                 ui::closeOverlay(c);
                                         };
                                     }}));

// A page that opened the page above for its result waits on it: it stays
// while that page is open however many pages come over it, gets the result,
// and is let go like any other afterwards.
TEST_F(PagineARiposoTest, APageAwaitingAResultStaysUntilItHasIt) {
    PaginaLungaProva *pagina = lungaScorsa();
    ASSERT_TRUE(pagina);
    QPointer<QWidget> lunga = pagina;
    QVariant risposta;
    auto attesa = [this, &risposta]() -> QCoro::Task<void> {
        risposta = co_await router->pushNamedForResult(QStringLiteral("semplice"));
    };
    auto compito = attesa();
    router->pushNamed(QStringLiteral("semplice"));
    router->pushNamed(QStringLiteral("semplice"));
    settle();
    EXPECT_TRUE(lunga);
    router->pop();
    router->pop();
    router->pop(QStringLiteral("fatto"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return risposta.isValid();
        },
        2000));
    EXPECT_EQ(risposta.toString(), QStringLiteral("fatto"));
    EXPECT_EQ(router->currentPage()->page(), lunga.data()); // never let go
    router->pushNamed(QStringLiteral("semplice"));
    router->pushNamed(QStringLiteral("semplice"));
    settle();
    EXPECT_FALSE(lunga);
}

} // namespace
} // namespace orv
