// Where the keyboard focus goes in the running program, and the controls
// drawn without a button that the keyboard reaches; started as the program
// starts (its own window, shown and active), where the focus moves only as
// the program moves it.
#include "amministrazione/hr_dipendenti_search_v2_widget.h"
#include "backend/schema/util/firestore_util.h"
#include "componenti_a/componenti/varie/back/back_widget.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/righe_etichetta.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/long_list.h"
#include "platform/ui/overlay.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/interruttore_on_off.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/dipendenti/scheda_dipendente_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>

#include <sched.h>

using namespace orv;
using namespace orv::test;

namespace {

QWidget *fuoco() {
    return QApplication::focusWidget();
}

// Sees every event of the application while it lives.
class FiltroEventi : public QObject {
public:
    explicit FiltroEventi(std::function<void(QObject *, QEvent *)> vede)
        : m_vede(std::move(vede)) {
        qApp->installEventFilter(this);
    }
    ~FiltroEventi() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        m_vede(o, e);
        return false;
    }

private:
    std::function<void(QObject *, QEvent *)> m_vede;
};

// Enter held down on the focused widget: the first press and its repeats.
void invioTenuto(int ripetizioni) {
    for (int i = 0; i <= ripetizioni; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        i > 0);
        QApplication::sendEvent(fuoco(), &press);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(fuoco(), &release);
    settle();
}

// A widget by its class and name, and the nearest named one holding it.
QString chi(const QWidget *w) {
    if (!w)
        return QStringLiteral("no focus");
    QString in;
    for (const QWidget *up = w->parentWidget(); up && in.isEmpty(); up = up->parentWidget())
        if (!up->objectName().isEmpty())
            in = QString::fromLatin1(up->metaObject()->className()) + QLatin1Char(':') +
                 up->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName() +
           QStringLiteral(" in ") + in;
}

// Whole in every container holding it (scrolled views included), or in part
// where it is larger than the container.
bool interoInVista(const QWidget *w) {
    for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
        const QRect r(w->mapTo(up, QPoint(0, 0)), w->size());
        const QRect spazio = up->rect();
        const bool entra = r.width() <= spazio.width() && r.height() <= spazio.height();
        if (entra ? !spazio.contains(r) : !spazio.intersects(r))
            return false;
        if (up->isWindow())
            break;
    }
    return true;
}

// What the window shows of `w` and just around it (where its ring goes).
QImage attornoA(const QWidget *w) {
    QWidget *finestra = w->window();
    const int d = kDistanzaAnelloFuori + 1;
    const QRect r = QRect(w->mapTo(finestra, QPoint(0, 0)), w->size()).adjusted(-d, -d, d, d) &
                    finestra->rect();
    return finestra->grab(r).toImage();
}

AsyncAction conta(int &n) {
    return [&n]() -> QCoro::Task<void> {
        ++n;
        co_return;
    };
}

FFButtonWidget *bottone(const QString &nome, AsyncAction azione, QWidget *parent) {
    FFButtonOptions o;
    o.color = QColor(0x10, 0x80, 0x80);
    o.height = 36;
    auto *b = new FFButtonWidget(nome, std::move(azione), o, {}, parent);
    b->setObjectName(nome);
    return b;
}

DropDownStyle stileTendina() {
    DropDownStyle s;
    s.hintText = QStringLiteral("Scegli…");
    s.height = 44;
    s.borderWidth = 1;
    s.borderColor = Qt::gray;
    return s;
}

const QStringList kVoci = {QStringLiteral("Ferie"), QStringLiteral("Permesso"),
                           QStringLiteral("Malattia")};

// A sheet body built again on every choice, as the program's sheets are: the
// old body is hidden and goes, a new one with the same names takes its place.
// "riprova" builds it again only later, as after a read.
class FoglioRicostruito : public QWidget {
public:
    FoglioRicostruito() {
        setObjectName(QStringLiteral("foglio_ricostruito"));
        m_col = new QVBoxLayout(this);
        ridisegna();
    }

    void ridisegna() {
        if (m_corpo) {
            m_corpo->hide();
            m_corpo->deleteLater();
        }
        m_corpo = new QWidget(this);
        auto *col = new QVBoxLayout(m_corpo);
        QPointer<FoglioRicostruito> self(this);
        auto *tipo = TesselFlowDropDown<QString>::single(
            &m_tipo, kVoci, std::nullopt,
            [self](const std::optional<QString> &) {
                if (self)
                    QTimer::singleShot(0, self, [self] { self->ridisegna(); });
            },
            stileTendina(), m_corpo);
        tipo->setObjectName(QStringLiteral("tipo"));
        col->addWidget(tipo);
        col->addWidget(bottone(
            QStringLiteral("riprova"),
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                self->m_corpo->hide();
                QTimer::singleShot(50, self, [self] { self->ridisegna(); });
            },
            m_corpo));
        auto *salva = bottone(QStringLiteral("salva"), conta(salvataggi), m_corpo);
        col->addWidget(salva);
        ui::setMainButton(this, salva);
        m_col->addWidget(m_corpo);
    }

    int salvataggi = 0;

private:
    FormFieldController<QString> m_tipo;
    QVBoxLayout *m_col;
    QPointer<QWidget> m_corpo;
};

// A sheet whose "scegli" opens a nested picker as the program opens it and
// builds the sheet again with the answer: the control that opened the
// picker is replaced by one of the same name.
class FoglioConScelta : public QWidget {
public:
    using Scelta = std::function<QCoro::Task<void>(QPointer<QWidget> da)>;

    explicit FoglioConScelta(Scelta scelta)
        : m_scelta(std::move(scelta)) {
        m_col = new QVBoxLayout(this);
        setMinimumWidth(360);
        ridisegna();
    }

    void ridisegna() {
        if (m_corpo) {
            m_corpo->hide();
            m_corpo->deleteLater();
        }
        m_corpo = new QWidget(this);
        auto *col = new QVBoxLayout(m_corpo);
        QPointer<FoglioConScelta> self(this);
        col->addWidget(bottone(
            QStringLiteral("scegli"),
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                const Scelta scelta = self->m_scelta;
                co_await scelta(self.data());
                if (self)
                    self->ridisegna();
            },
            m_corpo));
        col->addWidget(bottone(QStringLiteral("salva"), conta(salvataggi), m_corpo));
        m_col->addWidget(m_corpo);
    }

    int salvataggi = 0;

private:
    Scelta m_scelta;
    QVBoxLayout *m_col;
    QPointer<QWidget> m_corpo;
};

// A part of a page built again by its own button, as "Ordina" rebuilds the
// canteen's: the button goes and one of the same name comes a while later;
// with `foglio` the button opens a sheet first and the part is built again
// once it closed.
class ParteRicostruita : public QWidget {
public:
    ParteRicostruita(bool foglio, QWidget *parent)
        : QWidget(parent)
        , m_foglio(foglio) {
        m_col = new QVBoxLayout(this);
        ridisegna();
    }

    void ridisegna() {
        if (m_corpo) {
            m_corpo->hide();
            m_corpo->deleteLater();
        }
        m_corpo = new QWidget(this);
        auto *col = new QVBoxLayout(m_corpo);
        QPointer<ParteRicostruita> self(this);
        col->addWidget(bottone(
            QStringLiteral("ordina"),
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                ++self->ordini;
                if (self->m_foglio) {
                    auto *testo = new QLabel(QStringLiteral("Ordine inviato"));
                    co_await ui::showBottomSheet(self.data(), testo);
                    if (self)
                        self->ridisegna();
                    co_return;
                }
                self->m_corpo->hide();
                QTimer::singleShot(120, self, [self] { self->ridisegna(); });
            },
            m_corpo));
        m_col->addWidget(m_corpo);
    }

    int ordini = 0;

private:
    bool m_foglio;
    QVBoxLayout *m_col;
    QPointer<QWidget> m_corpo;
};

// Two processes that keep the processor busy while it lives, as other
// programs or test runs beside the program do: they share one processor with
// the thread that makes it, which then gets a third of it.
class CaricoAccanto {
public:
    CaricoAccanto() {
        CPU_ZERO(&m_prima);
        const bool fissato = sched_getaffinity(0, sizeof(m_prima), &m_prima) == 0;
        cpu_set_t uno;
        CPU_ZERO(&uno);
        CPU_SET(std::max(0, sched_getcpu()), &uno);
        m_fissato = fissato && sched_setaffinity(0, sizeof(uno), &uno) == 0;
        for (auto &p : m_occupati) {
            p = std::make_unique<QProcess>();
            p->start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            if (p->waitForStarted())
                sched_setaffinity(pid_t(p->processId()), sizeof(uno), &uno);
        }
    }
    ~CaricoAccanto() {
        for (auto &p : m_occupati) {
            p->kill();
            p->waitForFinished();
        }
        if (m_fissato)
            sched_setaffinity(0, sizeof(m_prima), &m_prima);
    }

private:
    cpu_set_t m_prima;
    bool m_fissato = false;
    std::unique_ptr<QProcess> m_occupati[2];
};

class TastieraTest : public SchedaDipendenteTest {
public:
    // Signs in the HR user in the program's own window, which is active.
    void avviaComeIlProgramma() {
        entra(false, true);
        ASSERT_TRUE(QApplication::activeWindow());
        ASSERT_EQ(QApplication::activeWindow(), m_app->window());
    }

    // Opens `contenuto` in a bottom sheet over the page on top.
    QPointer<ui::ModalOverlay> foglio(QWidget *contenuto) {
        static_cast<void>(ui::showBottomSheet(paginaCorrente(), contenuto));
        settle();
        return ui::ModalOverlay::enclosing(contenuto);
    }

    // Tab from the focus until `w` has it; false when a whole round misses it.
    bool tabFino(const QWidget *w) {
        for (int i = 0; i < 40 && fuoco() != w; ++i)
            QTest::keyClick(fuoco(), Qt::Key_Tab);
        return fuoco() == w;
    }

    // The name sheet saved with Enter pushes the credentials page and stays
    // beneath it: the page has the keys, Escape leaves the sheet alone.
    void foglioSottoLaPagina() {
        avviaComeIlProgramma();
        apriCredenziali();
        modifica(QStringLiteral("riga_nome"));
        ASSERT_TRUE(compare(QStringLiteral("foglio_name")));
        QPointer<QLineEdit> campo = trova<QLineEdit>(QStringLiteral("campo_testo"));
        ASSERT_TRUE(campo);
        ASSERT_EQ(fuoco(), campo);
        campo->selectAll();
        QTest::keyClicks(campo, QStringLiteral("Lucas"));
        const int prima = int(m_app->router()->pages().size());
        QTest::keyClick(campo, Qt::Key_Return);
        ASSERT_TRUE(attendi([&] { return int(m_app->router()->pages().size()) == prima + 1; }));
        settle();
        ASSERT_TRUE(fuoco());
        EXPECT_TRUE(fuoco()->isVisible());
        EXPECT_FALSE(ui::ModalOverlay::enclosing(fuoco())) << "the hidden sheet keeps the focus";
        EXPECT_TRUE(m_app->router()->currentPage()->isAncestorOf(fuoco()) ||
                    fuoco() == m_app->router()->currentPage());
        QTest::keyClicks(fuoco(), QStringLiteral("x"));
        QTest::keyClick(fuoco(), Qt::Key_Backspace);
        QTest::keyClick(fuoco(), Qt::Key_Escape);
        settle();
        ASSERT_TRUE(campo);
        EXPECT_EQ(campo->text(), QStringLiteral("Lucas"));
        EXPECT_EQ(ui::ModalOverlay::openOverlays(m_app).size(), 1)
            << "Escape closed the hidden sheet";

        // BACK: the sheet again, with its text and the keys; its cross closes
        // it by Enter, the text being saved.
        clicca(QStringLiteral("bottone_sinistra"));
        ASSERT_TRUE(attendi([&] { return int(m_app->router()->pages().size()) == prima; }));
        ASSERT_TRUE(compare(QStringLiteral("foglio_name")));
        EXPECT_EQ(campo->text(), QStringLiteral("Lucas"));
        EXPECT_EQ(fuoco(), campo);
        QWidget *croce = trova(QStringLiteral("chiudi"));
        ASSERT_TRUE(croce);
        ASSERT_TRUE(tabFino(croce));
        QTest::keyClick(croce, Qt::Key_Return);
        EXPECT_TRUE(attendi([&] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }));
    }

    // The cross of the sheet shown again closes it by Space as well.
    void croceConSpazio() {
        avviaComeIlProgramma();
        apriCredenziali();
        modifica(QStringLiteral("riga_cognome"));
        ASSERT_TRUE(compare(QStringLiteral("foglio_surname")));
        digita(QStringLiteral("campo_testo"), QStringLiteral("Verdi"));
        const int prima = int(m_app->router()->pages().size());
        QTest::keyClick(trova(QStringLiteral("campo_testo")), Qt::Key_Return);
        ASSERT_TRUE(attendi([&] { return int(m_app->router()->pages().size()) == prima + 1; }));
        clicca(QStringLiteral("bottone_sinistra"));
        ASSERT_TRUE(compare(QStringLiteral("foglio_surname")));
        QWidget *croce = trova(QStringLiteral("chiudi"));
        ASSERT_TRUE(croce && tabFino(croce));
        QTest::keyClick(croce, Qt::Key_Space);
        EXPECT_TRUE(attendi([&] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }));
    }

    // Enter held down on a control presses it once, as Space does.
    void invioRipetuto() {
        avviaComeIlProgramma();
        int premute = 0;
        int principali = 0;
        auto *contenuto = new QWidget;
        auto *col = new QVBoxLayout(contenuto);
        auto *campo = new QLineEdit(contenuto);
        auto *spunta = new QCheckBox(QStringLiteral("Spunta"), contenuto);
        auto *interruttore =
            new InterruttoreOnOff(InterruttoreOnOff::Aspetto::PolliceTeal, contenuto);
        auto *premi = bottone(QStringLiteral("premi"), conta(premute), contenuto);
        FormListFieldController<QString> scelte;
        auto *tendina = TesselFlowDropDown<QString>::multi(&scelte, kVoci, std::nullopt, {},
                                                           stileTendina(), contenuto);
        auto *invia = bottone(QStringLiteral("invia"), conta(principali), contenuto);
        for (QWidget *w :
             std::initializer_list<QWidget *>{campo, spunta, interruttore, premi, tendina, invia})
            col->addWidget(w);
        ui::setMainButton(contenuto, invia);
        ASSERT_TRUE(foglio(contenuto));

        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{spunta, interruttore}) {
            SCOPED_TRACE(b->metaObject()->className());
            ASSERT_TRUE(tabFino(b));
            invioTenuto(4);
            EXPECT_TRUE(b->isChecked()) << "flipped once";
        }
        ASSERT_TRUE(tabFino(premi));
        invioTenuto(4);
        EXPECT_TRUE(attendi([&] { return premute == 1; }));
        settle();
        EXPECT_EQ(premute, 1);
        ASSERT_TRUE(tabFino(tendina));
        invioTenuto(3);
        ASSERT_TRUE(tendina->isMenuOpen());
        QTest::keyClick(fuoco(), Qt::Key_Down);
        invioTenuto(3);
        EXPECT_EQ(scelte.value().value_or(QStringList()), QStringList{kVoci[0]}) << "ticked once";
        QTest::keyClick(fuoco(), Qt::Key_Escape);
        EXPECT_EQ(principali, 0);
    }

    // The entry the arrows are on is drawn, and a single choice opens on its
    // chosen entry.
    void tendinaMostraLaVoceCorrente() {
        avviaComeIlProgramma();
        auto *contenuto = new QWidget;
        auto *col = new QVBoxLayout(contenuto);
        FormFieldController<QString> scelta;
        auto *tendina = TesselFlowDropDown<QString>::single(&scelta, kVoci, std::nullopt, {},
                                                            stileTendina(), contenuto);
        tendina->setObjectName(QStringLiteral("tendina"));
        col->addWidget(tendina);
        col->addStretch();
        contenuto->setMinimumHeight(260);
        ASSERT_TRUE(foglio(contenuto));
        ASSERT_TRUE(tabFino(tendina));
        QTest::keyClick(tendina, Qt::Key_Space);
        ASSERT_TRUE(tendina->isMenuOpen());
        QTest::keyClick(fuoco(), Qt::Key_Down);
        QTest::keyClick(fuoco(), Qt::Key_Down);
        settle();
        const auto segnata = [&] {
            QWidget *pannello = trova(QStringLiteral("dropdown_panel"));
            EXPECT_TRUE(pannello);
            QList<int> segnate;
            if (!pannello)
                return segnate;
            const QImage foto = pannello->grab().toImage();
            for (int i = 0; i < int(kVoci.size()); ++i) {
                QWidget *voce = trova(QStringLiteral("dropdown_option_%1").arg(i));
                const QPoint punto = voce->mapTo(pannello, QPoint(4, voce->height() / 2));
                const QColor c = foto.pixelColor(punto * foto.devicePixelRatio());
                if (c != QColor(Qt::white))
                    segnate << i;
            }
            return segnate;
        };
        EXPECT_EQ(segnata(), QList<int>{1});
        salvaPng(QStringLiteral("tastiera_tendina_voce_corrente"));
        QTest::keyClick(fuoco(), Qt::Key_Return);
        EXPECT_EQ(scelta.value(), kVoci[1]);
        EXPECT_FALSE(tendina->isMenuOpen());
        QTest::keyClick(tendina, Qt::Key_Space);
        EXPECT_EQ(segnata(), QList<int>{1}) << "opens on the chosen entry";
        QTest::keyClick(fuoco(), Qt::Key_Escape);
    }

    // A choice that builds the sheet again leaves the focus on the control
    // built in its place, inside the sheet: Tab, Enter and Escape go on.
    void sceltaRicostruita() {
        avviaComeIlProgramma();
        auto *contenuto = new FoglioRicostruito;
        QPointer<ui::ModalOverlay> strato = foglio(contenuto);
        ASSERT_TRUE(strato);
        const auto nelFoglio = [&](const QString &nome) {
            return fuoco() && fuoco()->isVisible() && strato->isAncestorOf(fuoco()) &&
                   fuoco()->objectName() == nome;
        };
        ASSERT_TRUE(tabFino(trova(QStringLiteral("tipo"))));
        QTest::keyClick(fuoco(), Qt::Key_Return);
        QTest::keyClick(fuoco(), Qt::Key_Down);
        QTest::keyClick(fuoco(), Qt::Key_Return);
        EXPECT_TRUE(attendi([&] { return nelFoglio(QStringLiteral("tipo")); }))
            << (fuoco() ? fuoco()->objectName().toStdString() : "no focus");
        QTest::keyClick(fuoco(), Qt::Key_Tab);
        EXPECT_TRUE(nelFoglio(QStringLiteral("riprova")));

        // Built again only after a wait: the sheet keeps the focus meanwhile.
        QTest::keyClick(fuoco(), Qt::Key_Space);
        settle();
        EXPECT_TRUE(fuoco() == strato.data() || (fuoco() && strato->isAncestorOf(fuoco())));
        EXPECT_TRUE(attendi([&] { return nelFoglio(QStringLiteral("riprova")); }));
        QTest::keyClick(fuoco(), Qt::Key_Escape);
        EXPECT_TRUE(attendi([&] { return !strato; }));
    }

    // Each kind of clickable area is a Tab stop with a visible ring; Space
    // and Enter press it, once while held.
    void areeCliccabili() {
        avviaComeIlProgramma();
        int area = 0, matita = 0, riquadro = 0, rosso = 0;
        auto *contenuto = new QWidget;
        contenuto->setObjectName(QStringLiteral("aree"));
        auto *col = new QVBoxLayout(contenuto);
        col->setSpacing(12);
        auto *a = new AreaCliccabile(conta(area), contenuto);
        a->setObjectName(QStringLiteral("area"));
        a->setFixedHeight(32);
        col->addWidget(a);
        auto *riga =
            new RowEditLabelWidget(true, QStringLiteral("08:00"), QStringLiteral("Entrata"),
                                   conta(matita), nullptr, contenuto);
        col->addWidget(riga);
        auto *r = new RiquadroPopup(Qt::white, Qt::black, 1.5, RiquadroPopup::kPillola, contenuto);
        r->setObjectName(QStringLiteral("riquadro"));
        r->setFixedHeight(40);
        r->setAzione([&riquadro] { ++riquadro; });
        col->addWidget(r);
        auto *b = new BottoneRossoPopup(
            QStringLiteral("CARICA"), false, [&rosso] { ++rosso; }, contenuto);
        col->addWidget(b);
        contenuto->setMinimumWidth(360);
        ASSERT_TRUE(foglio(contenuto));
        QWidget *penna = trova(QStringLiteral("row_edit_timer"));
        ASSERT_TRUE(penna);

        struct Caso {
            QWidget *w;
            int *conteggio;
        };
        for (const Caso &c :
             {Caso{a, &area}, Caso{penna, &matita}, Caso{r, &riquadro}, Caso{b, &rosso}}) {
            SCOPED_TRACE(c.w->objectName().toStdString());
            ASSERT_TRUE(tabFino(c.w));
            ASSERT_TRUE(anelloFuocoDi(c.w)) << "no visible focus";
            if (c.w == penna)
                salvaPng(QStringLiteral("tastiera_matita_con_fuoco"));
            if (c.w == b)
                salvaPng(QStringLiteral("tastiera_bottone_rosso_con_fuoco"));
            QTest::keyClick(c.w, Qt::Key_Space);
            EXPECT_TRUE(attendi([&] { return *c.conteggio == 1; }));
            invioTenuto(3);
            EXPECT_TRUE(attendi([&] { return *c.conteggio == 2; }));
            settle();
            EXPECT_EQ(*c.conteggio, 2);
        }
        QTest::keyClick(fuoco(), Qt::Key_Tab);
        EXPECT_FALSE(anelloFuocoDi(b)) << "the ring goes with the focus";
        QTest::keyClick(fuoco(), Qt::Key_Escape);
        ASSERT_TRUE(attendi([&] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }));

        // The back arrows: the bar's (white on the theme's colour) and the
        // round one; each takes BACK by the keyboard.
        const auto indietro = [&](QWidget *freccia, Qt::Key tasto, const QString &foto) {
            const int prima = int(m_app->router()->pages().size());
            EXPECT_TRUE(ui::tabStopsInVisualOrder(paginaCorrente()).contains(freccia));
            // Once the sheet that opened the page has gone and the page has
            // given its first control the keyboard (it has no field).
            ASSERT_TRUE(attendi([&] {
                const RoutePage *sopra = m_app->router()->currentPage();
                return ui::ModalOverlay::openOverlays(m_app).isEmpty() && sopra &&
                       !sopra->findChild<QObject *>(QStringLiteral("orv_focus_return"),
                                                    Qt::FindDirectChildrenOnly);
            }));
            freccia->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_TRUE(anelloFuocoDi(freccia))
                << (fuoco() ? fuoco()->objectName().toStdString() : "no focus");
            salvaPng(foto);
            QTest::keyClick(freccia, tasto);
            EXPECT_TRUE(attendi([&] { return int(m_app->router()->pages().size()) == prima - 1; }));
        };
        apriCredenziali();
        QWidget *pagina = paginaCorrente();
        RiquadroNav *barra =
            barraPagina(QStringLiteral("Prova"), pagina, QStringLiteral("freccia"));
        barra->setGeometry(0, 0, pagina->width(), 56);
        barra->show();
        barra->raise();
        indietro(barra->findChild<QWidget *>(QStringLiteral("freccia")), Qt::Key_Space,
                 QStringLiteral("tastiera_freccia_barra"));
        apriCredenziali();
        pagina = paginaCorrente();
        auto *tonda = new BackWidget(pagina);
        tonda->move(20, 20);
        tonda->show();
        tonda->raise();
        indietro(tonda, Qt::Key_Return, QStringLiteral("tastiera_freccia_tonda"));
    }

    // 2,000 people of Acme on the staff list.
    void duemilaPersone() {
        int n = 0;
        while (n < 2000) {
            db::WriteBatch batch(m_db.get());
            for (int i = 0; i < 450 && n < 2000; ++i, ++n)
                batch.set(db::DocumentReference(QStringLiteral("infoUtenti/p%1").arg(n)),
                          mapToFirestore({{"azienda", "Acme"},
                                          {"idUtente", n + 100},
                                          {"name", QStringLiteral("Nome%1").arg(n)},
                                          {"surname", QStringLiteral("Cognome")},
                                          {"email", QStringLiteral("p%1@persone.it").arg(n)}}));
            ASSERT_TRUE(QCoro::waitFor(batch.commit()).ok());
        }
    }

    // The staff list at 2,000 people is one stop: Tab enters it at its first
    // row, the arrows reach every row, each in view with the keyboard on it;
    // Tab leaves it for the bar; Enter opens the row on screen, and BACK
    // gives the keyboard to that row again.
    void elencoLungo() {
        duemilaPersone();
        avviaComeIlProgramma();
        m_app->router()->pushNamed(QStringLiteral("hRDipendentiSearchV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRDipendentiSearchV2Widget")));
        auto *pagina = qobject_cast<HRDipendentiSearchV2Widget *>(paginaCorrente());
        ASSERT_TRUE(attendi([&] { return pagina->mostrati().size() == 2001; }));
        settle();
        ui::LongListView *elenco = pagina->vista();
        // Put on top, the page gives the keyboard to its first field.
        ASSERT_TRUE(attendi([&] { return fuoco() && fuoco()->objectName() == "cercaPersonale"; }))
            << (fuoco() ? fuoco()->objectName().toStdString() : "no focus");
        const auto riga = [&]() -> int {
            QWidget *f = fuoco();
            return f && elenco->viewport()->isAncestorOf(f) ? elenco->currentRow() : -1;
        };
        // Shift+Tab from the search never lands on a row.
        QTest::keyClick(fuoco(), Qt::Key_Backtab);
        EXPECT_EQ(riga(), -1);
        ASSERT_TRUE(tabFino(trova(QStringLiteral("cercaPersonale"))));
        int passi = 0;
        while (riga() < 0 && passi++ < 12)
            QTest::keyClick(fuoco(), Qt::Key_Tab);
        ASSERT_EQ(riga(), 0);
        EXPECT_TRUE(elenco->rowInView(0));
        EXPECT_TRUE(anelloFuocoDi(fuoco()));
        const std::pair<Qt::Key, int> tasti[] = {
            {Qt::Key_Down, 1},   {Qt::Key_Down, 2},  {Qt::Key_Down, 3},    {Qt::Key_PageDown, -1},
            {Qt::Key_End, 2000}, {Qt::Key_Up, 1999}, {Qt::Key_PageUp, -1}, {Qt::Key_Home, 0},
            {Qt::Key_Down, 1},   {Qt::Key_Down, 2},  {Qt::Key_Down, 3}};
        int prima = 0;
        for (const auto &[tasto, attesa] : tasti) {
            QTest::keyClick(fuoco(), tasto);
            ASSERT_TRUE(attendi([&] { return riga() >= 0; })) << tasto;
            if (attesa >= 0)
                EXPECT_EQ(riga(), attesa) << tasto;
            else if (tasto == Qt::Key_PageDown)
                EXPECT_GT(riga(), prima + 1);
            else
                EXPECT_LT(riga(), prima - 1);
            EXPECT_TRUE(elenco->rowInView(riga())) << tasto;
            prima = riga();
        }
        EXPECT_LT(elenco->rowWidgets().size(), 40);
        salvaPng(QStringLiteral("tastiera_elenco_lungo"));
        // Tab leaves the list: no other row is a stop, and it comes back.
        QTest::keyClick(fuoco(), Qt::Key_Tab);
        EXPECT_EQ(riga(), -1);
        ASSERT_TRUE(fuoco());
        EXPECT_GT(fuoco()->mapTo(pagina, QPoint()).y(),
                  elenco->mapTo(pagina, QPoint()).y() + elenco->height() - 1)
            << "the bar follows the list";
        QTest::keyClick(fuoco(), Qt::Key_Backtab);
        EXPECT_EQ(riga(), 3);

        // Enter opens the row on screen; BACK gives the keyboard back to it.
        const QString chi = elenco->model()->index(3, 0).data(ui::kRowKeyRole).toString();
        QTest::keyClick(fuoco(), Qt::Key_Return);
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRGestioneUtenteV2Widget")));
        const QString aperto = m_app->router()->currentPage()->routerState().queryParameters.value(
            QStringLiteral("infoUtentiHRGestDipendente"));
        EXPECT_EQ(QStringLiteral("infoUtenti/") + aperto, chi);
        clicca(QStringLiteral("bottone_sinistra"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRDipendentiSearchV2Widget")));
        EXPECT_TRUE(attendi([&] { return riga() == 3; }))
            << (fuoco() ? fuoco()->objectName().toStdString() : "no focus");

        // Scrolled away by the wheel, Enter brings the row back and opens nothing.
        elenco->verticalScrollBar()->setValue(elenco->verticalScrollBar()->maximum());
        settle();
        ASSERT_FALSE(elenco->rowInView(3));
        const int pagine = int(m_app->router()->pages().size());
        QTest::keyClick(fuoco(), Qt::Key_Return);
        settle();
        EXPECT_EQ(int(m_app->router()->pages().size()), pagine);
        EXPECT_TRUE(elenco->rowInView(3));
    }

    // A nested picker opened from a sheet, closed by a key, leaves the
    // keyboard in the sheet on the control built in place of the one that
    // opened it; Escape closes the sheet even with nothing focused in it.
    void sceltaAnnidata() {
        avviaComeIlProgramma();
        struct Picker {
            const char *nome;
            FoglioConScelta::Scelta apri;
            // Closes the open picker by the keyboard.
            std::function<void()> chiudi;
        };
        const Picker pickers[] = {
            {"orario",
             [](QPointer<QWidget> da) -> QCoro::Task<void> {
                 co_await ui::showTimePicker(da.data(), QTime(8, 0));
             },
             [&] {
                 ASSERT_TRUE(
                     attendi([&] { return ui::ModalOverlay::openOverlays(m_app).size() == 2; }));
                 settle();
                 QTest::keyClick(fuoco(), Qt::Key_Return);
             }},
            {"file",
             [](QPointer<QWidget> da) -> QCoro::Task<void> {
                 desktop::DialogFilePicker chi;
                 desktop::PickOptions opzioni;
                 opzioni.parent = da;
                 co_await chi.pickFiles(opzioni);
             },
             [&] {
                 ASSERT_TRUE(attendi([] { return QApplication::activeModalWidget() != nullptr; }));
                 settle();
                 QWidget *scelta = QApplication::activeModalWidget();
                 QTest::keyClick(scelta->focusWidget() ? scelta->focusWidget() : scelta,
                                 Qt::Key_Escape);
             }},
        };
        for (const Picker &p : pickers) {
            SCOPED_TRACE(p.nome);
            auto *contenuto = new FoglioConScelta(p.apri);
            QPointer<ui::ModalOverlay> strato = foglio(contenuto);
            ASSERT_TRUE(strato);
            ASSERT_TRUE(tabFino(trova(QStringLiteral("scegli"))));
            QTest::keyClick(fuoco(), Qt::Key_Space);
            p.chiudi();
            EXPECT_TRUE(attendi([&] {
                return fuoco() && fuoco()->isVisible() && strato->isAncestorOf(fuoco()) &&
                       fuoco()->objectName() == QStringLiteral("scegli");
            })) << (fuoco() ? fuoco()->objectName().toStdString() : "no focus")
                << " active "
                << (QApplication::activeWindow()
                        ? QApplication::activeWindow()->metaObject()->className()
                        : "none")
                << " modal " << (QApplication::activeModalWidget() ? "yes" : "no");
            QTest::keyClick(fuoco(), Qt::Key_Tab);
            EXPECT_EQ(fuoco() ? fuoco()->objectName() : QString(), QStringLiteral("salva"));
            // Nothing focused: the window gets the keys, Escape still closes.
            fuoco()->clearFocus();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(strato->parentWidget(), &esc);
            EXPECT_TRUE(attendi([&] { return !strato; }));
        }
    }

    // A page put on top gives the keyboard to its first field, and so does
    // the login page at start and after signing out.
    void primoCampo() {
        account(kHR, {{"azienda", "Acme"},
                      {"livelloGestione", "QuadroHR"},
                      {"numeroID", 1},
                      {"privacy", true}});
        avviaProgramma();
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::UtenteLoginWidget")));
        const auto suCampo = [&](const char *nome) {
            return attendi([&] { return fuoco() && fuoco()->objectName() == QLatin1String(nome); });
        };
        EXPECT_TRUE(suCampo("login_email"))
            << (fuoco() ? fuoco()->objectName().toStdString() : "no focus");
        accedi(kHR);
        m_app->router()->pushNamed(QStringLiteral("hRDipendentiSearchV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRDipendentiSearchV2Widget")));
        EXPECT_TRUE(suCampo("cercaPersonale"));
        esci();
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::UtenteLoginWidget")));
        EXPECT_TRUE(suCampo("login_email"))
            << (fuoco() ? fuoco()->objectName().toStdString() : "no focus");
    }

    // A control of the page that goes (built again by its own press, or once
    // the sheet it opened closed) gives the keyboard to the one built in its
    // place: never the bar's BACK, the side column or nowhere.
    void parteRicostruita() {
        avviaComeIlProgramma();
        for (const bool conFoglio : {false, true}) {
            SCOPED_TRACE(conFoglio ? "sheet" : "rebuilt");
            apriCredenziali();
            QWidget *pagina = paginaCorrente();
            auto *parte = new ParteRicostruita(conFoglio, pagina);
            parte->setGeometry(40, 120, 300, 120);
            parte->show();
            parte->raise();
            settle();
            ASSERT_TRUE(tabFino(trova(QStringLiteral("ordina"))));
            QTest::keyClick(fuoco(), Qt::Key_Space);
            if (conFoglio) {
                ASSERT_TRUE(
                    attendi([&] { return ui::ModalOverlay::openOverlays(m_app).size() == 1; }));
                QTest::keyClick(fuoco(), Qt::Key_Escape);
            }
            EXPECT_TRUE(attendi([&] {
                return fuoco() && fuoco()->isVisible() && parte->isAncestorOf(fuoco()) &&
                       fuoco()->objectName() == QStringLiteral("ordina");
            })) << (fuoco() ? fuoco()->objectName().toStdString() : "no focus");
            m_app->router()->pop();
            settle();
        }
    }

    // The control with the keys goes while the window is low enough for the
    // side column to scroll, the column at its end and the page's own view
    // scrolled by the wheel to the control's edge: the keys stay in the page
    // (on the page itself meanwhile) and come back to the control, or the one
    // built in its place; the column takes none, and neither view moves.
    void controlloCheVa(const char *come) {
        avviaComeIlProgramma();
        m_app->window()->resize(1280, 520);
        settle();
        apriCredenziali();
        RoutePage *rotta = m_app->router()->currentPage();
        auto *laColonna = m_app->window()->findChild<ColonnaNavDesktop *>();
        ASSERT_TRUE(laColonna && laColonna->isVisible());
        QScrollArea *vistaColonna = laColonna->findChild<QScrollArea *>();
        ASSERT_TRUE(vistaColonna);
        QScrollBar *barraColonna = vistaColonna->verticalScrollBar();
        ASSERT_GT(barraColonna->maximum(), 0) << "the column does not scroll";

        auto *vista = new QScrollArea(paginaCorrente());
        auto *dentro = new QWidget;
        auto *col = new QVBoxLayout(dentro);
        col->addSpacing(300);
        const QLatin1String caso(come);
        QPointer<ParteRicostruita> parte = new ParteRicostruita(false, dentro);
        col->addWidget(parte);
        // Disabled while its work runs, as a page's saving button is.
        QWidget *lavora = bottoneCheLavora(dentro);
        col->addWidget(lavora);
        int premute = 0;
        col->addWidget(bottone(QStringLiteral("dopo"), conta(premute), dentro));
        col->addSpacing(300);
        vista->setWidget(dentro);
        vista->setGeometry(40, 110, 320, 220);
        vista->show();
        vista->raise();
        settle();
        QWidget *controllo =
            caso == QLatin1String("disabilitato") ? lavora : trova(QStringLiteral("ordina"));
        const QString nome = controllo->objectName();
        ASSERT_TRUE(tabFino(controllo));
        // The wheel leaves the control at the view's top edge, in part out of
        // it; the column at its end.
        QScrollBar *barraPagina = vista->verticalScrollBar();
        barraPagina->setValue(controllo->mapTo(dentro, QPoint(0, 0)).y() + 4);
        barraColonna->setValue(barraColonna->maximum());
        settle();
        const int pagina = barraPagina->value();
        const int colonnaFine = barraColonna->value();
        ASSERT_GT(colonnaFine, 0);

        QStringList fuoriPagina;
        QObject intanto;
        QObject::connect(qApp, &QApplication::focusChanged, &intanto, [&](QWidget *, QWidget *ora) {
            if (!ora || !(ora == rotta || rotta->isAncestorOf(ora)))
                fuoriPagina << (ora ? chi(ora) : QStringLiteral("nowhere"));
        });
        if (caso == QLatin1String("ricostruito"))
            parte->ridisegna(); // live data: the part built again at once
        else
            QTest::keyClick(controllo, Qt::Key_Space);
        if (caso != QLatin1String("ricostruito")) {
            EXPECT_EQ(fuoco(), rotta) << "the page holds the keys meanwhile: "
                                      << (fuoco() ? chi(fuoco()).toStdString() : "nowhere");
        }
        EXPECT_TRUE(attendi([&] {
            return fuoco() && fuoco()->isVisible() && fuoco()->objectName() == nome;
        })) << (fuoco() ? chi(fuoco()).toStdString() : "nowhere");
        QTest::qWait(600);
        EXPECT_EQ(fuoco() ? fuoco()->objectName() : QString(), nome);
        if (caso == QLatin1String("disabilitato")) {
            EXPECT_EQ(fuoco(), controllo) << "not the control itself";
        }
        EXPECT_TRUE(fuoriPagina.isEmpty()) << fuoriPagina.join(u' ').toStdString();
        EXPECT_EQ(barraColonna->value(), colonnaFine) << "the column's view moved";
        EXPECT_EQ(barraPagina->value(), pagina) << "the page's view moved";
        // Tab goes on from there.
        if (caso == QLatin1String("disabilitato")) {
            QTest::keyClick(fuoco(), Qt::Key_Tab);
            EXPECT_EQ(fuoco() ? fuoco()->objectName() : QString(), QStringLiteral("dopo"));
        }
    }
    void disabilitatoMentreLavora() { controlloCheVa("disabilitato"); }
    void ricostruitoDalVivo() { controlloCheVa("ricostruito"); }
    void nascostoEPoiRifatto() { controlloCheVa("premuto"); }

    // A window low enough for the side column to scroll, the column at its
    // end; nullptr when it does not scroll.
    QScrollBar *colonnaInFondo(int larghezza, int altezza) {
        m_app->window()->resize(larghezza, altezza);
        settle();
        auto *laColonna = m_app->window()->findChild<ColonnaNavDesktop *>();
        if (!laColonna || !laColonna->isVisible())
            return nullptr;
        QScrollBar *barra = laColonna->findChild<QScrollArea *>()->verticalScrollBar();
        if (barra->maximum() <= 0)
            return nullptr;
        barra->setValue(barra->maximum());
        settle();
        return barra;
    }

    // The column's widgets that take the keys while it lives, `tranne` aside.
    class FuocoNellaColonna {
    public:
        explicit FuocoNellaColonna(QWidget *finestra, const QWidget *tranne = nullptr)
            : m_colonna(finestra->findChild<ColonnaNavDesktop *>()) {
            QObject::connect(qApp, &QApplication::focusChanged, &m_contesto,
                             [this, tranne](QWidget *, QWidget *ora) {
                                 if (ora && m_colonna && m_colonna->isAncestorOf(ora) &&
                                     ora != tranne)
                                     presi << chi(ora);
                             });
        }
        QStringList presi;

    private:
        QPointer<ColonnaNavDesktop> m_colonna;
        QObject m_contesto;
    };

    // "lavora": disabled for 300 ms while its work runs, as a saving button is.
    static QWidget *bottoneCheLavora(QWidget *parent) {
        auto quale = std::make_shared<QPointer<QWidget>>();
        QWidget *lavora = bottone(
            QStringLiteral("lavora"),
            [quale]() -> QCoro::Task<void> {
                QWidget *b = *quale;
                b->setEnabled(false);
                QTimer::singleShot(300, b, [b] { b->setEnabled(true); });
                co_return;
            },
            parent);
        *quale = lavora;
        return lavora;
    }

    // The credentials page signed in as the program starts, in a window low
    // enough for the side column to scroll, the column at its end.
    QScrollBar *credenzialiColonnaInFondo() {
        avviaComeIlProgramma();
        m_app->window()->resize(1280, 520);
        settle();
        apriCredenziali();
        return colonnaInFondo(1280, 520);
    }

    // A page opened from a side column entry low in the scrolled column, by
    // Enter on the entry or a click: the keys go straight to the new page,
    // no entry takes them on the way, and the column stays where it was with
    // the chosen entry in view.
    void paginaDallaColonna(bool clic) {
        avviaComeIlProgramma();
        QScrollBar *barra = colonnaInFondo(1400, 620);
        ASSERT_TRUE(barra) << "the column does not scroll";
        const int fine = barra->value();
        const QString nome =
            clic ? QStringLiteral("nav_valutaTimbratura") : QStringLiteral("nav_valutaFerie");
        QWidget *voce = trova(nome);
        ASSERT_TRUE(voce);
        ASSERT_TRUE(interoInVista(voce));
        if (!clic) {
            voce->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_EQ(fuoco(), voce);
            ASSERT_EQ(barra->value(), fine);
        }
        const QString prima = m_app->getRoute();
        FuocoNellaColonna colonna(m_app->window(), voce);
        if (clic)
            QTest::mouseClick(voce, Qt::LeftButton);
        else
            QTest::keyClick(voce, Qt::Key_Return);
        ASSERT_TRUE(attendi([&] { return m_app->getRoute() != prima; }));
        RoutePage *pagina = m_app->router()->currentPage();
        EXPECT_TRUE(attendi([&] {
            const QList<QWidget *> fermate = ui::tabStopsInVisualOrder(pagina);
            return !fermate.isEmpty() && fuoco() == fermate.first();
        })) << chi(fuoco()).toStdString();
        QTest::qWait(300);
        EXPECT_TRUE(colonna.presi.isEmpty()) << colonna.presi.join(u' ').toStdString();
        EXPECT_EQ(barra->value(), fine) << "the column's view moved";
        QWidget *scelta = trova(nome);
        ASSERT_TRUE(scelta);
        EXPECT_TRUE(interoInVista(scelta)) << "the chosen entry went out of view";
        if (!clic)
            salvaPng(QStringLiteral("tastiera_pagina_dalla_colonna"));
    }
    void paginaDallaColonnaConInvio() { paginaDallaColonna(false); }
    void paginaDallaColonnaConClic() { paginaDallaColonna(true); }

    // A sheet's control that goes while it has the keys, the column scrolled
    // to its end under the sheet: a button disabled while it works, a part
    // hidden by its own press and built again later. The keys stay in the
    // sheet (on the sheet itself meanwhile) and come back to the control or
    // the one built in its place; the column takes none and stays still.
    void foglioControlloCheVa(bool ricostruito) {
        QScrollBar *barra = credenzialiColonnaInFondo();
        ASSERT_TRUE(barra) << "the column does not scroll";
        const int fine = barra->value();
        auto *contenuto = new QWidget;
        auto *col = new QVBoxLayout(contenuto);
        auto *campo = new QLineEdit(contenuto);
        campo->setObjectName(QStringLiteral("campo"));
        col->addWidget(campo);
        QWidget *lavora = bottoneCheLavora(contenuto);
        col->addWidget(lavora);
        col->addWidget(new ParteRicostruita(false, contenuto));
        QPointer<ui::ModalOverlay> strato = foglio(contenuto);
        ASSERT_TRUE(strato);
        QWidget *controllo = ricostruito ? trova(QStringLiteral("ordina")) : lavora;
        const QString nome = controllo->objectName();
        ASSERT_TRUE(tabFino(controllo));
        ASSERT_EQ(barra->value(), fine);

        QStringList fuoriFoglio;
        QObject intanto;
        QObject::connect(qApp, &QApplication::focusChanged, &intanto, [&](QWidget *, QWidget *ora) {
            if (!ora || !(ora == strato || strato->isAncestorOf(ora)))
                fuoriFoglio << (ora ? chi(ora) : QStringLiteral("nowhere"));
        });
        QTest::keyClick(controllo, Qt::Key_Space);
        EXPECT_EQ(fuoco(), strato.data())
            << "the sheet holds the keys meanwhile: " << chi(fuoco()).toStdString();
        EXPECT_TRUE(attendi([&] {
            return fuoco() && fuoco()->isVisible() && fuoco()->objectName() == nome;
        })) << chi(fuoco()).toStdString();
        QTest::qWait(400);
        EXPECT_EQ(fuoco() ? fuoco()->objectName() : QString(), nome);
        if (!ricostruito) {
            EXPECT_EQ(fuoco(), controllo) << "not the control itself";
        }
        EXPECT_TRUE(fuoriFoglio.isEmpty()) << fuoriFoglio.join(u' ').toStdString();
        EXPECT_EQ(barra->value(), fine) << "the column's view moved";
        QTest::keyClick(fuoco(), Qt::Key_Escape);
        EXPECT_TRUE(attendi([&] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }));
    }
    void foglioDisabilitatoMentreLavora() { foglioControlloCheVa(false); }
    void foglioParteRicostruita() { foglioControlloCheVa(true); }

    // The control with the keys goes while another window has them: its
    // part built again, or it is disabled (and enabled only after the window
    // is back). Made active again, the window gives the keys to the control
    // built in its place, or to the control itself once it is enabled (the
    // page holding them meanwhile): never to the column, which stays still.
    void vaAFinestraInattiva(bool disabilitato) {
        QScrollBar *barra = credenzialiColonnaInFondo();
        ASSERT_TRUE(barra) << "the column does not scroll";
        RoutePage *rotta = m_app->router()->currentPage();
        const int fine = barra->value();
        auto *parte = new ParteRicostruita(false, paginaCorrente());
        int premute = 0;
        QPointer<QWidget> lavora = bottone(QStringLiteral("lavora"), conta(premute), parte);
        parte->layout()->addWidget(lavora);
        parte->setGeometry(40, 120, 300, 140);
        parte->show();
        parte->raise();
        settle();
        QWidget *controllo = disabilitato ? lavora.data() : trova(QStringLiteral("ordina"));
        const QString nome = controllo->objectName();
        ASSERT_TRUE(tabFino(controllo));
        ASSERT_EQ(barra->value(), fine);

        QApplication::setActiveWindow(nullptr);
        settle();
        FuocoNellaColonna colonna(m_app->window());
        if (disabilitato)
            lavora->setEnabled(false);
        else
            parte->ridisegna();
        settle();
        QApplication::setActiveWindow(m_app->window());
        settle();
        if (disabilitato) {
            QTest::qWait(200);
            EXPECT_EQ(fuoco(), rotta) << "the page holds the keys: " << chi(fuoco()).toStdString();
            lavora->setEnabled(true);
        }
        EXPECT_TRUE(attendi([&] {
            return fuoco() && fuoco()->isVisible() && fuoco()->objectName() == nome;
        })) << chi(fuoco()).toStdString();
        if (disabilitato) {
            EXPECT_EQ(fuoco(), lavora.data()) << "not the control itself";
        }
        EXPECT_TRUE(colonna.presi.isEmpty()) << colonna.presi.join(u' ').toStdString();
        EXPECT_EQ(barra->value(), fine) << "the column's view moved";
    }
    void ricostruitoAFinestraInattiva() { vaAFinestraInattiva(false); }
    void disabilitatoAFinestraInattiva() { vaAFinestraInattiva(true); }

    // From `inizio`, Tab goes round the window's whole cycle (the page's
    // stops and the side column's entries) back to it, each stop in view and
    // showing its focus; Shift+Tab visits the same stops in the reverse order.
    void giroNeiDueVersi(QWidget *inizio, const QString &foto, QList<QWidget *> *visti = nullptr) {
        inizio->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(fuoco(), inizio);
        QList<QWidget *> scratch;
        QList<QWidget *> &avanti = visti ? *visti : scratch;
        bool colonna = false;
        for (int i = 0; i < 120; ++i) {
            QWidget *f = fuoco();
            ASSERT_TRUE(f) << "the focus went nowhere after "
                           << chi(avanti.value(i - 1)).toStdString();
            ASSERT_FALSE(avanti.contains(f))
                << "came round without its start at " << chi(f).toStdString();
            avanti << f;
            colonna = colonna || f->objectName().startsWith(QStringLiteral("nav_"));
            EXPECT_TRUE(interoInVista(f)) << chi(f).toStdString();
            // The views holding the stop, and where they stand with its focus.
            QList<std::pair<QPointer<QScrollBar>, int>> viste;
            for (QWidget *up = f->parentWidget(); up; up = up->parentWidget())
                if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
                    for (QScrollBar *b : {area->horizontalScrollBar(), area->verticalScrollBar()})
                        viste.append({b, b->value()});
            const QImage con = attornoA(f);
            if (i == 3)
                salvaPng(foto);
            QTest::keyClick(f, Qt::Key_Tab);
            settle();
            // The stop without the focus, its views put back where they stood
            // with it, then left where the Tab took them.
            QList<int> dopoTab;
            for (const auto &[barra, valore] : viste) {
                dopoTab << (barra ? barra->value() : 0);
                if (barra)
                    barra->setValue(valore);
            }
            settle();
            EXPECT_NE(attornoA(f), con) << "no focus shown on " << chi(f).toStdString();
            for (qsizetype v = 0; v < viste.size(); ++v)
                if (viste[v].first)
                    viste[v].first->setValue(dopoTab[v]);
            settle();
            if (fuoco() == inizio)
                break;
        }
        if (qEnvironmentVariableIsSet("GIRO"))
            for (QWidget *w : avanti)
                qWarning() << "giro" << chi(w);
        ASSERT_EQ(fuoco(), inizio) << "Tab never came back";
        EXPECT_TRUE(colonna) << "the side column is not in the cycle";
        EXPECT_GT(avanti.size(), 4);
        for (qsizetype i = avanti.size() - 1; i >= 0; --i) {
            QTest::keyClick(fuoco(), Qt::Key_Backtab);
            settle();
            EXPECT_EQ(chi(fuoco()), chi(avanti[i])) << "Shift+Tab step " << avanti.size() - i;
            EXPECT_TRUE(fuoco() && interoInVista(fuoco())) << chi(fuoco()).toStdString();
        }
    }

    // Home and the company settings: one cycle over the page and the column.
    void giroCompleto() {
        avviaComeIlProgramma();
        QWidget *home = paginaCorrente();
        ASSERT_TRUE(attendi([&] { return !ui::tabStopsInVisualOrder(home).isEmpty(); }));
        settle();
        giroNeiDueVersi(ui::tabStopsInVisualOrder(home).first(),
                        QStringLiteral("tastiera_giro_home"));
        m_app->router()->pushNamed(QStringLiteral("timeHRsettingV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRsettingV2Widget")))
            << paginaMostrata().toStdString();
        QWidget *pagina = paginaCorrente();
        ASSERT_TRUE(attendi([&] { return ui::tabStopsInVisualOrder(pagina).size() > 3; }));
        settle();
        giroNeiDueVersi(ui::tabStopsInVisualOrder(pagina).first(),
                        QStringLiteral("tastiera_giro_parametri"));
    }

    // "Parametri azienda" being edited: every stop of the cycle shows its
    // focus (the switches, the flat "add" button), and the company drop-down,
    // locked meanwhile, is no stop.
    void parametriInModifica() {
        avviaComeIlProgramma();
        m_app->router()->pushNamed(QStringLiteral("timeHRsettingV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRsettingV2Widget")));
        ASSERT_TRUE(compare(QStringLiteral("switchModifica")));
        clicca(QStringLiteral("switchModifica"));
        ASSERT_TRUE(compare(QStringLiteral("aggiungiChiusura")));
        QWidget *pagina = paginaCorrente();
        settle();
        // A switch's first focus shows its ring without the form's layouts
        // worked out again.
        QWidget *nfc = trova(QStringLiteral("switchNfcAttivo"));
        ASSERT_TRUE(nfc);
        int richiesteLayout = 0;
        {
            FiltroEventi filtro([&](QObject *, QEvent *e) {
                richiesteLayout += e->type() == QEvent::LayoutRequest;
            });
            nfc->setFocus(Qt::TabFocusReason);
            settle();
        }
        EXPECT_TRUE(anelloFuocoDi(nfc));
        EXPECT_EQ(richiesteLayout, 0);
        QList<QWidget *> visti;
        giroNeiDueVersi(trova(QStringLiteral("switchModifica")),
                        QStringLiteral("tastiera_giro_parametri_in_modifica"), &visti);
        QStringList nomi;
        for (QWidget *w : std::as_const(visti))
            nomi << w->objectName();
        for (const char *nome :
             {"switchModifica", "switchNfcAttivo", "aggiungiChiusura", "switch_pausaPranzo"})
            EXPECT_TRUE(nomi.contains(QLatin1String(nome))) << nome;
        // The lunch switch on its teal header, as the user sees it with the keys on it.
        QWidget *pranzo = trova(QStringLiteral("switch_pausaPranzo"));
        ASSERT_TRUE(pranzo);
        pranzo->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_TRUE(anelloFuocoDi(pranzo));
        salvaPng(QStringLiteral("tastiera_parametri_pausa_pranzo"));
        EXPECT_GE(std::count_if(visti.cbegin(), visti.cend(),
                                [](const QWidget *w) {
                                    return qobject_cast<const InterruttoreOnOff *>(w) != nullptr;
                                }),
                  4);
        QWidget *aziende = trova(QStringLiteral("aziendaDropDown"));
        ASSERT_TRUE(aziende);
        EXPECT_FALSE(visti.contains(aziende)) << "the locked drop-down is a stop";
        EXPECT_FALSE(aziende->focusPolicy() & Qt::TabFocus);
        for (QWidget *w : ui::tabStopsInVisualOrder(pagina))
            EXPECT_TRUE(w->isEnabled()) << chi(w).toStdString();
    }

    // Tab leaves a multi-line field of a page, as it does in a sheet.
    void tabEsceDalTestoLungo() {
        avviaComeIlProgramma();
        apriCredenziali();
        QWidget *pagina = paginaCorrente();
        auto *parte = new QWidget(pagina);
        auto *col = new QVBoxLayout(parte);
        auto *descrizione = new QPlainTextEdit(parte);
        descrizione->setObjectName(QStringLiteral("campo_descrizione"));
        col->addWidget(descrizione);
        int premute = 0;
        auto *dopo = bottone(QStringLiteral("dopo"), conta(premute), parte);
        col->addWidget(dopo);
        parte->setGeometry(40, 120, 300, 160);
        parte->show();
        parte->raise();
        settle();
        ASSERT_TRUE(tabFino(descrizione));
        QTest::keyClicks(descrizione, QStringLiteral("Pasta"));
        const QList<QWidget *> fermate = ui::tabStopsInVisualOrder(m_app->router()->currentPage());
        const qsizetype qui = fermate.indexOf(descrizione);
        ASSERT_GE(qui, 0);
        QTest::keyClick(descrizione, Qt::Key_Tab);
        EXPECT_EQ(fuoco(), fermate.value(qui + 1));
        EXPECT_EQ(descrizione->toPlainText(), QStringLiteral("Pasta"));
        QTest::keyClick(fuoco(), Qt::Key_Backtab);
        EXPECT_EQ(fuoco(), descrizione);
    }

    // Enter on a page's own button, outside any form, presses it as Space
    // does: once while held.
    void invioSulBottoneDellaPagina() {
        avviaComeIlProgramma();
        apriCredenziali();
        int premute = 0;
        auto *premi = bottone(QStringLiteral("premi_pagina"), conta(premute), paginaCorrente());
        premi->setGeometry(40, 120, 200, 48);
        premi->show();
        premi->raise();
        settle();
        ASSERT_TRUE(tabFino(premi));
        invioTenuto(3);
        EXPECT_TRUE(attendi([&] { return premute == 1; }));
        settle();
        EXPECT_EQ(premute, 1) << "pressed once";
        EXPECT_EQ(fuoco(), premi);
    }

    // The staff list at 2,000 people, the keyboard on its first row.
    ui::LongListView *elencoDiDuemila() {
        duemilaPersone();
        avviaComeIlProgramma();
        m_app->router()->pushNamed(QStringLiteral("hRDipendentiSearchV2"));
        if (!attendiPagina(QStringLiteral("orv::HRDipendentiSearchV2Widget")))
            return nullptr;
        auto *pagina = qobject_cast<HRDipendentiSearchV2Widget *>(paginaCorrente());
        if (!attendi([&] { return pagina->mostrati().size() == 2001; }) ||
            !attendi([&] { return fuoco() && fuoco()->objectName() == "cercaPersonale"; }))
            return nullptr;
        ui::LongListView *elenco = pagina->vista();
        for (int passi = 0; !elenco->viewport()->isAncestorOf(fuoco()) && passi < 12; ++passi)
            QTest::keyClick(fuoco(), Qt::Key_Tab);
        return elenco->viewport()->isAncestorOf(fuoco()) && elenco->currentRow() == 0 ? elenco
                                                                                      : nullptr;
    }

    // End and Home alternated on the staff list at 2,000 people, the machine
    // busy beside it, end each on the last and the first row: nothing moves
    // the keyboard off the list meanwhile.
    void fineEInizioSottoCarico() {
        ui::LongListView *elenco = elencoDiDuemila();
        ASSERT_TRUE(elenco);
        const auto riga = [&]() -> int {
            QWidget *f = fuoco();
            return f && elenco->viewport()->isAncestorOf(f) ? elenco->currentRow() : -1;
        };
        QStringList fuoriElenco;
        QObject::connect(qApp, &QApplication::focusChanged, elenco, [&](QWidget *, QWidget *ora) {
            if (ora && ora != elenco && !elenco->isAncestorOf(ora))
                fuoriElenco << ora->objectName();
        });
        CaricoAccanto carico;
        for (int volta = 0; volta < 20; ++volta) {
            const bool fine = volta % 2 == 0;
            QTest::keyClick(fuoco(), fine ? Qt::Key_End : Qt::Key_Home);
            ASSERT_TRUE(attendi([&] { return riga() >= 0; }))
                << volta << (fuoco() ? fuoco()->objectName().toStdString() : " no focus");
            EXPECT_EQ(riga(), fine ? 2000 : 0) << volta;
            EXPECT_TRUE(elenco->rowInView(riga())) << volta;
        }
        settle();
        EXPECT_TRUE(fuoriElenco.isEmpty()) << fuoriElenco.join(u' ').toStdString();
        EXPECT_EQ(riga(), 0);
    }

    // Back to the window, the staff list stays where the wheel left it and
    // its row keeps the keys.
    void attivazioneNonScorre() {
        ui::LongListView *elenco = elencoDiDuemila();
        ASSERT_TRUE(elenco);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(fuoco(), Qt::Key_Down);
        ASSERT_TRUE(attendi([&] {
            return elenco->currentRow() == 3 && elenco->viewport()->isAncestorOf(fuoco());
        }));
        QWidget *riga = fuoco();
        QScrollBar *barra = elenco->verticalScrollBar();
        barra->setValue(barra->maximum() / 2);
        settle();
        ASSERT_FALSE(elenco->rowInView(3));
        const int dove = barra->value();
        QApplication::setActiveWindow(nullptr);
        settle();
        QApplication::setActiveWindow(m_app->window());
        settle();
        EXPECT_EQ(barra->value(), dove);
        EXPECT_EQ(fuoco(), riga);
        EXPECT_EQ(elenco->currentRow(), 3);
    }

    // The login page put on top after the user went to another program: its
    // focus return waits for the window without a timer (not one tick after
    // its first second), then gives the keys to the e-mail field.
    void inAttesaSenzaRisvegli() {
        account(kHR, {{"azienda", "Acme"},
                      {"livelloGestione", "QuadroHR"},
                      {"numeroID", 1},
                      {"privacy", true}});
        avviaProgramma();
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::UtenteLoginWidget")));
        accedi(kHR);
        QApplication::setActiveWindow(nullptr);
        settle();
        esci();
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::UtenteLoginWidget")));
        const QString nome = QStringLiteral("orv_focus_return");
        int risvegli = 0;
        // Its own timer and what it schedules are its children.
        FiltroEventi conta([&](QObject *o, QEvent *e) {
            if (e->type() == QEvent::Timer &&
                (o->objectName() == nome || (o->parent() && o->parent()->objectName() == nome)))
                ++risvegli;
        });
        QTest::qWait(1000);
        ASSERT_FALSE(m_app->window()->findChildren<QObject *>(nome).isEmpty());
        risvegli = 0;
        QTest::qWait(1000);
        EXPECT_EQ(risvegli, 0);
        QApplication::setActiveWindow(m_app->window());
        EXPECT_TRUE(attendi([&] { return fuoco() && fuoco()->objectName() == "login_email"; }))
            << (fuoco() ? fuoco()->objectName().toStdString() : "no focus");
    }
};

struct Caso {
    const char *nome;
    void (TastieraTest::*prova)();
};

const Caso kCasi[] = {
    {"FoglioNascostoSottoLaPagina", &TastieraTest::foglioSottoLaPagina},
    {"CroceDelFoglioSalvatoConSpazio", &TastieraTest::croceConSpazio},
    {"InvioTenutoPremutoUnaVolta", &TastieraTest::invioRipetuto},
    {"TendinaDisegnaLaVoceCorrente", &TastieraTest::tendinaMostraLaVoceCorrente},
    {"FuocoDopoUnaSceltaCheRicostruisce", &TastieraTest::sceltaRicostruita},
    {"AreeCliccabiliDaTastiera", &TastieraTest::areeCliccabili},
    {"ElencoLungoUnaSolaFermata", &TastieraTest::elencoLungo},
    {"FuocoNelFoglioDopoUnaSceltaAnnidata", &TastieraTest::sceltaAnnidata},
    {"PaginaSopraPrendeIlPrimoCampo", &TastieraTest::primoCampo},
    {"FuocoSulControlloRicostruito", &TastieraTest::parteRicostruita},
    {"GiroDiTabUgualeNeiDueVersi", &TastieraTest::giroCompleto},
    {"TabEsceDalTestoSuPiuRighe", &TastieraTest::tabEsceDalTestoLungo},
    {"InvioSulBottoneDellaPagina", &TastieraTest::invioSulBottoneDellaPagina},
    {"FineEInizioSottoCarico", &TastieraTest::fineEInizioSottoCarico},
    {"InAttesaSenzaRisvegli", &TastieraTest::inAttesaSenzaRisvegli},
    {"AttivazioneNonScorreLElenco", &TastieraTest::attivazioneNonScorre},
    // A focused control that goes, in a low window whose side column is
    // scrolled to its end: disabled while its work runs, its part built
    // again by live data, hidden by its own press and built again later.
    {"DisabilitatoMentreLavoraTieneITasti", &TastieraTest::disabilitatoMentreLavora},
    {"RicostruitoDalVivoTieneITasti", &TastieraTest::ricostruitoDalVivo},
    {"NascostoERifattoTieneITasti", &TastieraTest::nascostoEPoiRifatto},
    // "Parametri azienda" in edit mode: every stop shows its focus, the
    // locked drop-down is no stop.
    {"ParametriInModificaMostranoIlFuoco", &TastieraTest::parametriInModifica},
    // In a low window whose side column is scrolled to its end: a page opened
    // from the column, a sheet's control that goes, a page's control that
    // goes while another window has the keys.
    {"PaginaDallaColonnaConInvio", &TastieraTest::paginaDallaColonnaConInvio},
    {"PaginaDallaColonnaConClic", &TastieraTest::paginaDallaColonnaConClic},
    {"FoglioDisabilitatoMentreLavoraTieneITasti", &TastieraTest::foglioDisabilitatoMentreLavora},
    {"FoglioParteRicostruitaTieneITasti", &TastieraTest::foglioParteRicostruita},
    {"RicostruitoAFinestraInattiva", &TastieraTest::ricostruitoAFinestraInattiva},
    {"DisabilitatoAFinestraInattiva", &TastieraTest::disabilitatoAFinestraInattiva},
};

class TabellaTastiera : public TastieraTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(TabellaTastiera, Caso) {
    (this->*GetParam().prova)();
}

INSTANTIATE_TEST_SUITE_P(Tastiera, TabellaTastiera, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<Caso> &info) {
                             return std::string(info.param.nome);
                         });

} // namespace
