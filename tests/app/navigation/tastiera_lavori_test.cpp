// Each role's main job by the keyboard alone, in the program started as it
// starts: Tab reaches the control, its focus shows, Space or Enter do what a
// click does, once while held.
#include "backend/schema/util/firestore_util.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_ferie_widget.h"
#include "components/giorno_hr/time_computo_giornaliero_quadro_v11_widget.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "platform/ui/date_range_picker.h"
#include "platform/ui/flip_card.h"
#include "platform/ui/long_list.h"
#include "platform/ui/overlay.h"
#include "rspp/archivista/riga_revisione.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"
#include "tests/app/amministrazione/time_hr_timbrature_fixture.h"
#include "tests/app/cucina_utenti/mensa_test.h"
#include "tests/app/quadri/quadri_test.h"
#include "tests/app/rspp/archivio_pagina_test.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <optional>

// A namespace of its own: unity batches put this file with others.
namespace orv::test::tastiera_lavori {
namespace {

QWidget *fuoco() {
    return QApplication::focusWidget();
}

ui::LongListView *listaDi(const QWidget *w) {
    for (QWidget *up = w ? w->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto *lista = qobject_cast<ui::LongListView *>(up))
            return lista;
    return nullptr;
}

// Tab from the focus (or from the window, when nothing has it) until `w` has
// it; in a long list, the arrows bring the current row to `w`'s first, as a
// user does. False when it never gets there.
bool tabFino(const QWidget *w, int volte = 120) {
    QStringList giro;
    ui::LongListView *lista = listaDi(w);
    for (int i = 0; i < volte && fuoco() != w; ++i) {
        QWidget *da = fuoco() ? fuoco() : QApplication::activeWindow();
        if (!da)
            return false;
        Qt::Key tasto = Qt::Key_Tab;
        QWidget *riga = lista ? lista->currentRowWidget() : nullptr;
        if (riga && fuoco() && (lista == fuoco() || lista->isAncestorOf(fuoco())) && riga != w &&
            !riga->isAncestorOf(w))
            tasto = w->mapTo(lista, QPoint(0, 0)).y() < riga->mapTo(lista, QPoint(0, 0)).y()
                        ? Qt::Key_Up
                        : Qt::Key_Down;
        QTest::keyClick(da, tasto);
        settle();
        giro << (fuoco() ? QString::fromLatin1(fuoco()->metaObject()->className()) +
                               QLatin1Char(':') + fuoco()->objectName()
                         : QStringLiteral("-"));
    }
    if (fuoco() != w && qEnvironmentVariableIsSet("GIRO"))
        qWarning() << "giro" << giro.mid(0, 40);
    return fuoco() == w;
}

// `tasto` held down on the focused widget: the first press and its repeats.
void tenuto(Qt::Key tasto, int ripetizioni = 3) {
    const QString testo = tasto == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    for (int i = 0; i <= ripetizioni; ++i) {
        QKeyEvent press(QEvent::KeyPress, tasto, Qt::NoModifier, testo, i > 0);
        QApplication::sendEvent(fuoco(), &press);
    }
    QKeyEvent release(QEvent::KeyRelease, tasto, Qt::NoModifier, testo);
    QApplication::sendEvent(fuoco(), &release);
    settle();
}

// The focus ring of `w` is shown around it, outside it wherever its
// container leaves room, never cut off.
::testing::AssertionResult anelloFuori(const QWidget *w) {
    QWidget *anello = anelloFuocoDi(w);
    if (!anello)
        return ::testing::AssertionFailure() << "no ring";
    const QRect spazio = anello->parentWidget()->rect();
    const QRect attorno(w->mapTo(anello->parentWidget(), QPoint(0, 0)), w->size());
    const int d = kDistanzaAnelloFuori;
    if (anello->geometry() != (attorno.adjusted(-d, -d, d, d) & spazio))
        return ::testing::AssertionFailure() << "the ring is not around the control";
    if (!anello->isVisible() || anello->width() <= w->width() - 2 * d)
        return ::testing::AssertionFailure() << "the ring is not shown";
    return ::testing::AssertionSuccess();
}

// Runs one of a fixture's jobs as a test of its own: its set-up, the job and
// its tear-down.
template <typename F> class Corsa : public F {
public:
    using F::SetUp;
    using F::TearDown;
    void TestBody() override {}
};

template <typename F> void esegui(void (F::*lavoro)()) {
    Corsa<F> corsa;
    corsa.SetUp();
    if (!::testing::Test::HasFatalFailure())
        (corsa.*lavoro)();
    corsa.TearDown();
}

// --- A head decides a leave request at the first level ---------------------

class LavoroFerie : public QuadriFerieTest {
public:
    void decisione() {
        ferie(QStringLiteral("f1"));
        avviaProgramma();
        accedi(QString::fromLatin1(kCapo));
        m_app->router()->pushNamed(QStringLiteral("timeQuadriFerieV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeQuadriFerieV2Widget")));
        ASSERT_TRUE(attendiScheda(QStringLiteral("referenteNuovi_f1")));
        QWidget *involucro = trova(QStringLiteral("referenteNuovi_f1"));
        auto *scheda = qobject_cast<TimeQuadroFerieWidget *>(involucro);
        if (!scheda)
            scheda = involucro->findChild<TimeQuadroFerieWidget *>();
        ASSERT_TRUE(scheda);

        // The card opens its detail by Enter, once while held.
        ASSERT_TRUE(tabFino(scheda));
        EXPECT_TRUE(anelloFuori(scheda));
        tenuto(Qt::Key_Return);
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dettaglio_ferie")); }));
        settle();
        EXPECT_EQ(ui::ModalOverlay::openOverlays(m_app->window()).size(), 1);
        QTest::keyClick(fuoco() ? fuoco() : m_app->window(), Qt::Key_Escape);
        ASSERT_TRUE(presto([&] { return !trova(QStringLiteral("dettaglio_ferie")); }));

        // The approve box, ringed, decides by Space.
        QAbstractButton *approva = scheda->boxApprova();
        ASSERT_TRUE(approva);
        ASSERT_TRUE(tabFino(approva));
        EXPECT_TRUE(anelloFuori(approva));
        salvaPng(QStringLiteral("tastiera_lavori_approva_ferie"));
        tenuto(Qt::Key_Space);
        ASSERT_TRUE(
            presto([&] { return leggi("Ferie/f1").value("livelloRichiesta").toInt() == 2; }));
        ASSERT_TRUE(presto([&] { return emailInviate().size() == 2; }));
        settle();
        EXPECT_EQ(emailInviate().size(), 2) << "decided once";
    }
};

// --- An employee orders tomorrow's dish ----------------------------------

class LavoroMensa : public MensaTest {
public:
    void ordine() {
        piatto(QStringLiteral("p1"), QStringLiteral("Lasagne"), QStringLiteral("Primo"), 5.0, 35);
        avviaProgramma(1280);
        accedi(QString::fromLatin1(kAnna));
        m_app->router()->pushNamed(QStringLiteral("mensaHomeV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaHomeV2Widget")));
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("day_2026-03-10")); }));

        // Tomorrow by Space on its day, ringed around its circle.
        QWidget *giorno = trova(QStringLiteral("day_2026-03-10"));
        const QImage senza = giorno->grab().toImage();
        ASSERT_TRUE(tabFino(giorno));
        settle();
        EXPECT_NE(giorno->grab().toImage(), senza) << "no visible focus on the day";
        salvaPng(QStringLiteral("tastiera_lavori_giorno_con_fuoco"));
        QTest::keyClick(giorno, Qt::Key_Space);
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("piatto_p1")); }));
        settle();

        // The dish card opens the order page by Enter, once while held.
        QWidget *scheda = trova(QStringLiteral("piatto_p1"));
        ASSERT_TRUE(tabFino(scheda));
        EXPECT_TRUE(anelloFuori(scheda));
        salvaPng(QStringLiteral("tastiera_lavori_piatto_con_fuoco"));
        const int pagine = int(m_app->router()->pages().size());
        tenuto(Qt::Key_Return);
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaOrdinaProdottoV2Widget")));
        settle();
        EXPECT_EQ(int(m_app->router()->pages().size()), pagine + 1) << "opened once";

        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("bottone_ordina")); }));
        QWidget *ordina = trova(QStringLiteral("bottone_ordina"));
        ASSERT_TRUE(tabFino(ordina));
        EXPECT_TRUE(anelloFuori(ordina));
        salvaPng(QStringLiteral("tastiera_lavori_ordina_con_fuoco"));
        tenuto(Qt::Key_Space);
        ASSERT_TRUE(presto([&] { return documenti(QStringLiteral("app2Ordini")).size() == 1; }));
        settle();
        EXPECT_EQ(documenti(QStringLiteral("app2Ordini")).size(), 1);
    }
};

// --- HR corrects a day from its card -------------------------------------

class LavoroGiorno : public TimeHRTimbratureTest {
public:
    void correzione() {
        rispondi(QStringLiteral("calcolaTimeComputoGiornaliero"), [](const QJsonObject &) {
            return successo(QJsonObject{{"success", true}});
        });
        account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                               {"livelloGestione", "QuadroHR"},
                                               {"name", "Giulia"},
                                               {"surname", "Neri"},
                                               {"numeroID", 1},
                                               {"privacy", true}});
        avviaProgramma();
        accedi(QStringLiteral("hr@acme.it"));
        m_app->router()->pushNamed(QStringLiteral("timeHRTimbratureV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
        pagina = qobject_cast<TimeHRTimbratureV2Widget *>(paginaCorrente());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return pagina->elenco() && pagina->elenco()->giorniMostrati() == 3; }, 5000));
        settle();
        TimeComputoGiornalieroQuadroV11Widget *giorno = pagina->elenco()->scheda("g12");
        ASSERT_TRUE(giorno);
        ui::FlipCard *carta = giorno->card();

        // The card turns by Space, once while held; its back's actions follow it.
        ASSERT_TRUE(tabFino(carta));
        EXPECT_TRUE(anelloFuori(carta));
        tenuto(Qt::Key_Space);
        carta->finishFlip();
        settle();
        EXPECT_FALSE(carta->isFrontShown()) << "turned once";
        QWidget *ricalcola =
            giorno->findChild<QWidget *>(QStringLiteral("azione_ricalcolaComputo"));
        ASSERT_TRUE(ricalcola);
        EXPECT_TRUE(carta->isAncestorOf(fuoco())) << "the focus is not on the back's actions";
        ASSERT_TRUE(tabFino(ricalcola, 20));
        EXPECT_TRUE(anelloFuori(ricalcola));
        salvaPng(QStringLiteral("tastiera_lavori_retro_giorno"));
        tenuto(Qt::Key_Space);
        attendiChiamata(QStringLiteral("calcolaTimeComputoGiornaliero"));
        EXPECT_EQ(chiamate(QStringLiteral("calcolaTimeComputoGiornaliero")).size(), 1);
        EXPECT_EQ(chiamate(QStringLiteral("calcolaTimeComputoGiornaliero"))
                      .first()
                      .args.value("IdUtente"),
                  "7");
    }
};

// --- The archive's reviewer decides an upload ----------------------------

class LavoroRevisione : public ArchivioPaginaTest {
public:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        categoria(QStringLiteral("dvr"), QStringLiteral("DVR"), true, {{"ordine", 1}});
        rispondi(QStringLiteral("confermaDocumentoProposto"), [this](const QJsonObject &args) {
            const QString id = args.value("propostaId").toString();
            const bool conferma = args.value("azione").toString() == QLatin1String("conferma");
            scriviDopo(id, conferma);
            return successo(QJsonObject{{"ok", true}});
        });
    }

    void proposta(const QString &id) {
        const QVariantMap p{{"categoria", "dvr"}, {"titolo", "DVR " + id},
                            {"azienda", "Acme"},  {"dataEmissione", "2025-03-05"},
                            {"confidenza", 0.9},  {"note", ""}};
        scrivi(QStringLiteral("documentiProposti/") + id,
               {{"stato", "daRivedere"},
                {"nomeFile", id + ".pdf"},
                {"aziende", QStringList{"Acme"}},
                {"azienda", "Acme"},
                {"caricatoDa", m_uid},
                {"percorsoStorage", "rspp/Acme/1_" + id + ".pdf"},
                {"origine", "app"},
                {"creatoIl", giorno(2026, 1, 10).addSecs(m_ordine++ * 60)},
                {"proposta", p}});
    }

    void decisione() {
        m_uid = rspp();
        proposta(QStringLiteral("p1"));
        proposta(QStringLiteral("p2"));
        proposta(QStringLiteral("p3"));
        avviaProgramma();
        accedi(kRspp);
        m_app->router()->pushNamed(QStringLiteral("RevisioneArchivista"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RevisioneArchivistaPage")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("conferma_p1")); }, 5000));
        settle();

        // The issue date opens the picker by Enter; Escape leaves it as it was.
        QWidget *campo = trova(QStringLiteral("emissione_p1"));
        ASSERT_TRUE(campo);
        QWidget *emissione = campo->findChild<QWidget *>(QStringLiteral("scegli_data"));
        ASSERT_TRUE(emissione);
        ASSERT_TRUE(tabFino(emissione));
        EXPECT_TRUE(anelloFuocoDi(emissione));
        tenuto(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return trova(QStringLiteral("date_picker_calendar")); }, 5000));
        settle();
        EXPECT_EQ(ui::ModalOverlay::openOverlays(m_app->window()).size(), 1) << "opened once";
        annullaScelta();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return ui::ModalOverlay::openOverlays(m_app->window()).isEmpty(); }, 5000));
        settle();

        // "SCARTA" on the first, "CONFERMA" on the second: each by its key, once.
        struct Caso {
            const char *bottone;
            const char *stato;
            Qt::Key tasto;
        };
        for (const Caso &c : {Caso{"scarta_p1", "scartato", Qt::Key_Space},
                              Caso{"conferma_p2", "confermato", Qt::Key_Return}}) {
            SCOPED_TRACE(c.bottone);
            const int prima = int(chiamate(QStringLiteral("confermaDocumentoProposto")).size());
            QPointer<QWidget> b = trova(QString::fromLatin1(c.bottone));
            ASSERT_TRUE(b);
            ASSERT_TRUE(tabFino(b));
            EXPECT_TRUE(anelloFuori(b));
            if (c.tasto == Qt::Key_Return)
                salvaPng(QStringLiteral("tastiera_lavori_conferma_con_fuoco"));
            tenuto(c.tasto);
            const QString id = QString::fromLatin1(c.bottone).section(QLatin1Char('_'), 1);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return leggi(QStringLiteral("documentiProposti/") + id).value("stato") ==
                           QLatin1String(c.stato);
                },
                5000));
            settle();
            EXPECT_EQ(int(chiamate(QStringLiteral("confermaDocumentoProposto")).size()), prima + 1);
        }

        // "CONFERMA TUTTI" takes the one left.
        QWidget *tutti = trova(QStringLiteral("conferma_tutti"));
        ASSERT_TRUE(tutti);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return static_cast<BottoneRevisione *>(tutti)->attivo(); }, 5000));
        ASSERT_TRUE(tabFino(tutti));
        EXPECT_TRUE(anelloFuori(tutti));
        tenuto(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return leggi(QStringLiteral("documentiProposti/p3")).value("stato") ==
                       QLatin1String("confermato");
            },
            5000));
    }

private:
    void scriviDopo(const QString &id, bool conferma) {
        db::WriteBatch batch = m_db->batch();
        batch.set(db::DocumentReference(QStringLiteral("documentiProposti/") + id),
                  mapToFirestore({{"stato", conferma ? "confermato" : "scartato"}}), {true});
        static_cast<void>(batch.commit());
    }

    QString m_uid;
    int m_ordine = 0;
};

// --- Keys on shared controls, in the program's window --------------------

class LavoroControlli : public QuadriFerieTest {
public:
    void avviaComeIlProgramma() {
        avviaProgramma();
        accedi(QString::fromLatin1(kHR));
        ASSERT_TRUE(QApplication::activeWindow());
    }

    // A closure's days: Enter picks the first, the arrows move, Space the
    // last; OK by Enter gives the range.
    void chiusura() {
        avviaComeIlProgramma();
        const QDate primo(2026, 3, 1);
        std::optional<std::optional<ui::DateRange>> esito;
        auto scegli = [](QWidget *contesto, QDate a, QDate b,
                         std::optional<std::optional<ui::DateRange>> *out) -> QCoro::Task<void> {
            *out = co_await ui::showDateRangePicker(contesto, a, b);
        };
        static_cast<void>(scegli(paginaCorrente(), primo, QDate(2026, 12, 31), &esito));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return trova(QStringLiteral("date_range_calendar")); }, 5000));
        settle();
        auto *calendario = trova<QCalendarWidget>(QStringLiteral("date_range_calendar"));
        auto *vista = calendario->findChild<QAbstractItemView *>();
        ASSERT_TRUE(vista);
        calendario->setSelectedDate(QDate(2026, 3, 10));
        ASSERT_TRUE(tabFino(vista, 10));
        tenuto(Qt::Key_Return);
        EXPECT_EQ(testoDi(QStringLiteral("date_range_text")),
                  QStringLiteral("Scegli l'ultimo giorno"))
            << "picked once";
        QTest::keyClick(vista, Qt::Key_Right);
        QTest::keyClick(vista, Qt::Key_Right);
        tenuto(Qt::Key_Space);
        EXPECT_TRUE(testoDi(QStringLiteral("date_range_text")).contains(QStringLiteral("12")));
        salvaPng(QStringLiteral("tastiera_lavori_chiusura"));
        QWidget *ok = trova(QStringLiteral("date_range_ok"));
        ASSERT_TRUE(tabFino(ok, 10));
        QTest::keyClick(ok, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return esito.has_value(); }, 5000));
        ASSERT_TRUE(esito->has_value());
        EXPECT_EQ((*esito)->first, QDate(2026, 3, 10));
        EXPECT_EQ((*esito)->last, QDate(2026, 3, 12));
    }

    // The side column's entries are Tab stops and go where a tap goes.
    void colonna() {
        avviaComeIlProgramma();
        auto *colonna = m_app->window()->findChild<ColonnaNavDesktop *>();
        ASSERT_TRUE(colonna);
        const QList<PillVoceNav *> voci = colonna->pillMostrate();
        ASSERT_GE(voci.size(), 2);
        PillVoceNav *voce = nullptr;
        for (PillVoceNav *v : voci)
            if (!v->corrente() && v->voce().percorso && v != voci.last())
                voce = v;
        ASSERT_TRUE(voce);
        // Where the page's Tab order enters the column is not this test's
        // business: from the column's first entry Tab walks its entries.
        voci.first()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(tabFino(voce, int(voci.size())));
        EXPECT_TRUE(anelloFuocoDi(voce));
        const QString percorso = voce->voce().percorso();
        const QWidget *prima = paginaCorrente();
        tenuto(Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return paginaCorrente() != prima; }, 5000))
            << percorso.toStdString();
    }

    // The ring: only while the focus is there, outside the button or day, the
    // button's own pixels as they were; two buttons focused in turn give two
    // different pictures.
    void anello() {
        avviaComeIlProgramma();
        auto *contenuto = new QWidget;
        contenuto->setObjectName(QStringLiteral("bottoni"));
        auto *col = new QVBoxLayout(contenuto);
        // No margin: the ring finds room further out.
        col->setContentsMargins(0, 0, 0, 0);
        QList<FFButtonWidget *> bottoni;
        for (const QString &nome : {QStringLiteral("Accetta"), QStringLiteral("Rifiuta")}) {
            FFButtonOptions o;
            o.color = QColor(0x10, 0x80, 0x80);
            o.height = 40;
            o.width = kInfiniteWidth;
            o.borderRadius = CornerRadii::all(8);
            auto *b = new FFButtonWidget(
                nome, []() -> QCoro::Task<void> { co_return; }, o, {}, contenuto);
            b->setObjectName(nome);
            col->addWidget(b);
            bottoni << b;
        }
        TesselFlowCalendar::Settings s;
        s.color = QColor(0x10, 0x80, 0x80);
        auto *calendario = new TesselFlowCalendar(s, contenuto);
        col->addWidget(calendario);
        contenuto->setMinimumWidth(360);
        static_cast<void>(ui::showBottomSheet(paginaCorrente(), contenuto));
        settle();

        const QImage primo = bottoni[0]->grab().toImage();
        ASSERT_TRUE(tabFino(bottoni[0], 20));
        EXPECT_TRUE(anelloFuori(bottoni[0]));
        EXPECT_EQ(bottoni[0]->grab().toImage(), primo) << "the button's look changed";
        const QImage conPrimo = m_app->window()->grab().toImage();
        salvaPng(QStringLiteral("tastiera_lavori_anello_bottone"));
        QTest::keyClick(fuoco(), Qt::Key_Tab);
        ASSERT_EQ(fuoco(), bottoni[1]);
        EXPECT_FALSE(anelloFuocoDi(bottoni[0])) << "the ring goes with the focus";
        EXPECT_TRUE(anelloFuori(bottoni[1]));
        EXPECT_NE(m_app->window()->grab().toImage(), conPrimo);

        QAbstractButton *giorno = calendario->dayButton(calendario->shownWeek().at(2));
        ASSERT_TRUE(giorno);
        const QImage senza = giorno->grab().toImage();
        ASSERT_TRUE(tabFino(giorno, 20));
        EXPECT_NE(giorno->grab().toImage(), senza);
        salvaPng(QStringLiteral("tastiera_lavori_anello_giorno"));
        QTest::keyClick(fuoco(), Qt::Key_Tab);
        EXPECT_EQ(giorno->grab().toImage(), senza) << "the day's ring outlived its focus";
        QTest::keyClick(fuoco(), Qt::Key_Escape);
    }

private:
    QString testoDi(const QString &nome) const {
        auto *l = trova<QLabel>(nome);
        return l ? l->text() : QString();
    }
};

struct Caso {
    const char *nome;
    void (*prova)();
};

const Caso kCasi[] = {
    {"DecisioneFerie", [] { esegui(&LavoroFerie::decisione); }},
    {"OrdineInMensa", [] { esegui(&LavoroMensa::ordine); }},
    {"CorrezioneDelGiorno", [] { esegui(&LavoroGiorno::correzione); }},
    {"RevisioneDelCaricamento", [] { esegui(&LavoroRevisione::decisione); }},
    {"ChiusuraConIlCalendario", [] { esegui(&LavoroControlli::chiusura); }},
    {"ColonnaLaterale", [] { esegui(&LavoroControlli::colonna); }},
    {"AnelloSuBottoniEGiorni", [] { esegui(&LavoroControlli::anello); }},
};

class TabellaLavori : public ::testing::TestWithParam<Caso> {};

TEST_P(TabellaLavori, Caso) {
    GetParam().prova();
}

INSTANTIATE_TEST_SUITE_P(TastieraLavori, TabellaLavori, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<Caso> &info) {
                             return std::string(info.param.nome);
                         });

} // namespace
} // namespace orv::test::tastiera_lavori
