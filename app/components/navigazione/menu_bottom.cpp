/*
 * Provides the bottom bar with its left, menu and home buttons, and the menu sheet behind it.
 * BarraMenuPagina fills in the parameters and actions, hands them to MenuBottomWidget and
 * refreshes the menu button when the user's record changes. The menu action opens
 * BSMenuQuadroEtcWidget, which discards and rebuilds its content on a later record change and once
 * the pending counts have loaded. The counts are kept in the sheet's model, so they survive a
 * rebuild.
 */
#include "components/navigazione/menu_bottom.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/varie/back/back_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/accesso_menu/informativa_obbligata.h"
#include "components/accesso_menu/menu_voci.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/navigazione/segui_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/conta_pending.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>
#include <vector>

namespace orv {

namespace {

// Dynamic property that GrigliaMenu sets on each item to remember whether it takes a full row.
const char kChiaveIntero[] = "orv_intero";

const auto testo = &testoConStile;

// An icon scaled to the height left above a word, the word on one line.
QWidget *iconaSuParola(const FFIcon &icona, const QString &parola, qreal altezza, QWidget *parent) {
    const auto theme = TesselFlowTheme::of(parent);
    auto *w = new QWidget(parent);
    // The icon and word are decoration on a button, so clicks must pass through to it.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 2, 0, 2);
    col->setSpacing(0);
    const TextStyle stile = theme->labelSmall().override(
        {.color = QColor(Qt::black), .fontSize = 12, .fontWeight = 600});
    auto *l = testo(parola, stile, w);
    l->setAlignment(Qt::AlignCenter);
    l->setMaximumHeight(16);
    // The icon gets what 2 + 2 of margin and 16 for the word leave. In a button 54 high that is
    // 34: an icon of 48 shrinks to 34, one of 30 keeps its size.
    const qreal lato = std::min(icona.size, altezza - 4 - 16);
    auto *ic = new QLabel(w);
    // With a null icon the empty label still takes the stretch, so the word stays at the bottom.
    if (!icona.isNull())
        ic->setPixmap(iconPixmap(icona.name, lato, icona.color.value_or(Qt::black)));
    ic->setAlignment(Qt::AlignCenter);
    col->addWidget(ic, 1);
    col->addWidget(l);
    return w;
}

QWidget *freccia(QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setPixmap(iconPixmap(QStringLiteral("arrow_back"), 24, Qt::black));
    l->setFixedSize(24, 24);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Items left to right, 12 apart: full-width items take a row, the others
// W/2 - 6 wide from a width of 600, else the whole width.
class GrigliaMenu : public QWidget {
public:
    explicit GrigliaMenu(QWidget *parent)
        : QWidget(parent) {}

    // Takes ownership by reparenting. The explicit show is needed because a widget added to a
    // parent that is already visible stays hidden otherwise. The item gets its position at the
    // next resize.
    void aggiungi(QWidget *w, bool intero) {
        w->setParent(this);
        w->setProperty(kChiaveIntero, intero);
        w->show();
        m_items.append(w);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return disponi(w, false); }
    // The height is worked out for the current width, with at least 1 so that a grid not yet laid
    // out is measured with a positive width.
    QSize sizeHint() const override { return {600, heightForWidth(std::max(1, width()))}; }
    // The scroll area takes its height from heightForWidth of the width it has.
    QSize minimumSizeHint() const override { return {0, 0}; }

    // Two halves and the gap of 12 fill the row: at 600 each button is 294, and 294 + 12 + 294 =
    // 600. At 599 there is one column.
    static int larghezzaBottone(int w) { return w >= 600 ? w / 2 - 6 : w; }

protected:
    void resizeEvent(QResizeEvent *) override { disponi(width(), true); }

private:
    // Measures and places in one pass: with muovi false it just returns the height, so
    // heightForWidth and resizeEvent cannot disagree.
    int disponi(int w, bool muovi) const {
        int x = 0, y = 0, hRiga = 0;
        const int mezzo = larghezzaBottone(w);
        for (QWidget *item : m_items) {
            // An item destroyed elsewhere leaves a null pointer in the list and takes no room.
            if (!item)
                continue;
            const bool intero = item->property(kChiaveIntero).toBool();
            const int larghezza = intero ? w : mezzo;
            // Items whose height depends on their width are asked for it at the width they are
            // about to get; the others use their size hint.
            const int altezza = item->hasHeightForWidth() ? item->heightForWidth(larghezza)
                                                          : item->sizeHint().height();
            // The first item of a row stays there whatever its width. At 600 the second half-width
            // item starts at 306 and ends at 600, so it fits; a third would start at 612 and
            // wraps. A full-width item after a half one wraps as well.
            if (x > 0 && x + larghezza > w) {
                x = 0;
                y += hRiga + 12;
                hRiga = 0;
            }
            if (muovi)
                item->setGeometry(x, y, larghezza, altezza);
            x += larghezza + 12;
            hRiga = std::max(hRiga, altezza);
        }
        return y + hRiga;
    }

    QList<QPointer<QWidget>> m_items;
};

// The close control: a 36 circle with a close icon.
class ChiudiMenu : public AreaCliccabile {
public:
    ChiudiMenu(AsyncAction azione, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent) {
        setObjectName(QStringLiteral("chiudi_menu"));
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(TesselFlowTheme::of(this)->grayBorderV2(), 1));
        // Half of the one-pixel pen on each side, so the circle is not clipped at the widget's
        // edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // An offset of 3 centres the 30 icon in the 36 circle.
        p.drawPixmap(3, 3, iconPixmap(QStringLiteral("close"), 30, Qt::black, devicePixelRatioF()));
    }
};

// The entry's icon (a gavel) with a red dot while the regulatory check is
// overdue.
class IconaConPunto : public QWidget {
public:
    IconaConPunto(QString icona, QWidget *parent)
        : QWidget(parent)
        , m_icona(std::move(icona)) {
        setFixedSize(28, 28);
        // The child serves as a switch and a position: its visibility and geometry say whether and
        // where paintEvent draws the red circle.
        m_punto = new QWidget(this);
        m_punto->setObjectName(QStringLiteral("punto_aggiornamenti"));
        m_punto->setGeometry(18, 0, 10, 10);
        // Hidden until the badge reports true.
        m_punto->hide();
        QPointer<QWidget> punto = m_punto;
        // The subscription is kept in a member for as long as the icon lives, and the callback
        // holds a guarded pointer to the dot.
        m_sub = badgeControlloScaduto().subscribe(
            [punto](const bool &acceso) {
                if (punto)
                    punto->setVisible(acceso);
            },
            // A badge that cannot be read stays hidden: the button works without it.
            erroreSoloConsole("menu_bottom: punto aggiornamenti"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawPixmap(2, 2, iconPixmap(m_icona, 24, Qt::white, devicePixelRatioF()));
        if (m_punto->isVisible()) {
            p.setPen(Qt::NoPen);
            p.setBrush(TesselFlowTheme::of(this)->error());
            p.drawEllipse(QRectF(m_punto->geometry()));
        }
    }

private:
    QString m_icona;
    QWidget *m_punto = nullptr;
    core::Subscription m_sub;
};

} // namespace

BottoneBarra::BottoneBarra(AsyncAction azione, QColor riempimento, qreal bordo, QWidget *parent)
    : AreaCliccabile(std::move(azione), parent)
    , m_riempimento(riempimento)
    , m_bordo(bordo) {}

void BottoneBarra::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is drawn centred on its path, so a border of 2 is moved inwards by 1 to stay
    // inside the button.
    const qreal h = m_bordo / 2;
    p.setPen(QPen(TesselFlowTheme::of(this)->grayBorderV2(), m_bordo));
    p.setBrush(m_riempimento);
    p.drawRoundedRect(QRectF(rect()).adjusted(h, h, -h, -h), 12, 12);
}

// Builds all three buttons whatever the parameters say; which of them are seen is decided
// afterwards by aggiorna. The parameters are kept in a member because aggiorna reads them again at
// each change.
MenuBottomWidget::MenuBottomWidget(MenuBottomParametri parametri, QWidget *parent)
    : QWidget(parent)
    , m_parametri(std::move(parametri)) {
    setObjectName(QStringLiteral("menu_bottom"));
    createModel<MenuBottomModel>(this);
    const auto theme = TesselFlowTheme::of(parent);
    setFixedHeight(72);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);

    m_sinistra =
        new BottoneBarra(m_parametri.azioneSinistra,
                         m_parametri.coloreSinistra.value_or(theme->yellowActionV2()), 2, this);
    m_sinistra->setObjectName(QStringLiteral("bottone_sinistra"));
    m_sinistra->setFixedHeight(54);
    auto *sl = new QHBoxLayout(m_sinistra);
    sl->setContentsMargins(12, 0, 12, 0);
    sl->setSpacing(8);
    sl->addStretch();
    if (m_parametri.mostraFreccia)
        sl->addWidget(freccia(m_sinistra));
    // In this mode an icon takes the place of the text, so m_testo stays null and testoSinistra
    // returns an empty string.
    if (m_parametri.modalitaMensa) {
        sl->addWidget(
            iconaSuParola(m_parametri.iconaMensa, QStringLiteral("Mensa"), 54, m_sinistra));
    } else {
        m_testo = testo(m_parametri.testo.isEmpty() ? QStringLiteral("TESTO") : m_parametri.testo,
                        theme->headlineSmall(), m_sinistra);
        m_testo->setObjectName(QStringLiteral("testo_sinistra"));
        m_testo->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_testo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The Ignored policy gives the label no minimum of its own, so one is set from the text:
        // 150 wide gives 152, while 300 is capped at 200 to leave room for the other buttons.
        m_testo->setMinimumWidth(
            std::min(m_testo->fontMetrics().horizontalAdvance(m_testo->text()) + 2, 200));
        sl->addWidget(m_testo);
    }
    sl->addStretch();
    row->addWidget(m_sinistra, 1);

    m_menu = new BottoneBarra(m_parametri.azioneMenu,
                              m_parametri.coloreMenu.value_or(theme->tealLightV2()), 1, this);
    m_menu->setObjectName(QStringLiteral("bottone_menu"));
    m_menu->setFixedSize(54, 54);
    auto *ml = new QVBoxLayout(m_menu);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(iconaSuParola(FFIcon{QStringLiteral("add"), 30, QColor(Qt::black)},
                                QStringLiteral("Menu"), 54, m_menu));
    row->addWidget(m_menu);

    m_home = new BottoneBarra(m_parametri.azioneHome, theme->tealLightV2(), 1, this);
    m_home->setObjectName(QStringLiteral("bottone_home"));
    m_home->setFixedHeight(54);
    auto *hl = new QVBoxLayout(m_home);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(iconaSuParola(m_parametri.iconaHome, QStringLiteral("Home"), 54, m_home));
    row->addWidget(m_home);

    // The left button depends on the current canteen in this mode alone, so other bars do not
    // listen for that change.
    if (m_parametri.modalitaMensa)
        connect(&CucineAziende::instance(), &CucineAziende::cambiata, this,
                &MenuBottomWidget::aggiorna);
    connect(&InformativaObbligata::instance(), &InformativaObbligata::cambiata, this,
            &MenuBottomWidget::aggiorna);
    // Must come last: it touches all three buttons and the row's layout.
    aggiorna();
}

QString MenuBottomWidget::testoSinistra() const {
    return m_testo ? m_testo->text() : QString();
}

// Changes the stored parameter and recomputes the bar, so the privacy notice still hides the menu
// button when mostra is true.
void MenuBottomWidget::impostaMostraMenu(bool mostra) {
    m_parametri.mostraMenu = mostra;
    aggiorna();
}

// Recomputes the visibility of the three buttons from the parameters and the current state, then
// sizes home to match. It starts from scratch each time, so it can be called repeatedly and in
// either direction.
void MenuBottomWidget::aggiorna() {
    // A user held on the privacy notice is offered nothing here.
    const bool obbligata = informativaObbligata();
    m_menu->setVisible(m_parametri.mostraMenu && !obbligata);
    // The left button needs an action and, in canteen mode, a current canteen as well.
    const bool sinistra = !obbligata && m_parametri.azioneSinistra &&
                          (!m_parametri.modalitaMensa || haMensaCorrente());
    m_sinistra->setVisible(sinistra);
    const bool home = !obbligata && static_cast<bool>(m_parametri.azioneHome);
    m_home->setVisible(home);
    // The cast relies on the constructor having installed a QHBoxLayout on this widget.
    auto *row = static_cast<QHBoxLayout *>(layout());
    if (sinistra) {
        // Equal minimum and maximum fix home at 150 beside the left button, and the stretch is
        // reset in case home had the whole width before.
        m_home->setMinimumWidth(150);
        m_home->setMaximumWidth(150);
        row->setStretchFactor(m_home, 0);
    } else {
        // Home takes the free width.
        m_home->setMinimumWidth(0);
        // Lifts the cap of 150 that an earlier call may have set; without this the stretch factor
        // would have no effect.
        m_home->setMaximumWidth(QWIDGETSIZE_MAX);
        row->setStretchFactor(m_home, 1);
    }
}

BarraMenuPagina::BarraMenuPagina(const QString &modalita, QWidget *parent)
    : QWidget(parent)
    , m_modalita(modalita) {
    setObjectName(QStringLiteral("barra_menu_pagina"));
    // The actions and the record callback below can run after the bar has been destroyed, so they
    // hold this guarded pointer instead of this.
    QPointer<BarraMenuPagina> self(this);
    MenuBottomParametri p;
    p.testo = QStringLiteral("BACK");
    p.mostraFreccia = true;
    p.modalitaMensa = false;
    // Leaves just the outline of the back button visible over the page.
    p.coloreSinistra = QColor(Qt::transparent);
    p.coloreMenu = TesselFlowTheme::of(parent)->tealLightV2();
    p.azioneSinistra = [self]() -> QCoro::Task<void> {
        if (self)
            safePop(self);
        co_return;
    };
    p.azioneHome = [self]() -> QCoro::Task<void> {
        if (self) {
            if (AppRouter *router = AppRouter::of(self))
                router->pushNamed(QStringLiteral("timeHomeV2"));
        }
        co_return;
    };
    // A first answer from what is known now; the subscription below asks again when the record
    // arrives or changes.
    p.mostraMenu = puoAprireMenuQuadroCorrente();
    p.azioneMenu = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await apriMenuQuadroEtc(self, self->m_modalita);
    };
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    p.iconaMensa = FFIcon{QStringLiteral("own3:E807"), 36, QColor(Qt::black)};
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_barra = new MenuBottomWidget(p, this);
    l->addWidget(m_barra);

    // A page may be built before the user's record arrives, and the record
    // may change while the page is open.
    m_record = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            // Permission is computed again from the current user state; the record passed to the
            // callback is not used.
            if (self)
                self->m_barra->impostaMostraMenu(puoAprireMenuQuadroCorrente());
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("menu_bottom: record utente"));
}

// Opens the sheet, which the user may dismiss. modalita is passed by value because a coroutine
// outlives the expression that started it.
QCoro::Task<void> apriMenuQuadroEtc(QWidget *context, QString modalita) {
    if (!context)
        co_return;
    ui::OverlayOptions options;
    options.placement = ui::OverlayPlacement::bottomSheet;
    options.transparentBackground = true;
    options.dismissible = true;
    co_await ui::showBottomSheet(context, new BSMenuQuadroEtcWidget(modalita), options);
}

// Gives each button slot its model. This must have happened before costruisci runs, since bottone
// reads the slots by index.
void BSMenuQuadroEtcModel::initState(QWidget *) {
    for (auto &m : modelliBottoni)
        m = std::make_unique<BottoneIconaNavModel>();
}

void BSMenuQuadroEtcModel::dispose() {
    for (auto &m : modelliBottoni) {
        if (m)
            m->dispose();
        m.reset();
    }
}

// Builds the content at once from the current user state, then subscribes for later changes.
// Without a layout, resizeEvent and costruisci position the content by hand.
BSMenuQuadroEtcWidget::BSMenuQuadroEtcWidget(QString modalita, QWidget *parent)
    : RiquadroNav(parent)
    , m_modalita(std::move(modalita)) {
    setObjectName(QStringLiteral("bs_menu_quadro_etc"));
    m_model = createModel<BSMenuQuadroEtcModel>(this);
    const auto theme = TesselFlowTheme::of(parent);
    riempimento = theme->grayBgV2();
    raggi = CornerRadii{24, 24, 0, 0};
    // No layout: the sheet's height comes from its own heightForWidth.
    costruisci();

    QPointer<BSMenuQuadroEtcWidget> self(this);
    // Role-dependent items follow the user's record while the sheet is open.
    bool primo = true;
    m_record = authenticatedUserStream().subscribe(
        [self, primo](const std::optional<UsersRecord> &) mutable {
            // The first value is skipped because the constructor has just built the same content.
            // The lambda is mutable so that its own copy of the flag keeps the change between
            // calls.
            if (primo) {
                primo = false;
                return;
            }
            if (self)
                self->costruisci();
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("menu_bottom: record utente"));
    // The other menu has no entries coloured by a count, so nothing is loaded for it.
    if (modoQuadro()) {
        // Right after the first frame.
        QMetaObject::invokeMethod(
            this, [this] { static_cast<void>(caricaConteggi()); }, Qt::QueuedConnection);
    }
}

BSMenuQuadroEtcWidget::~BSMenuQuadroEtcWidget() = default;

// Creates one menu entry that closes the sheet and goes to rotta. indice selects the entry's model
// and must be a filled slot. The button comes back without a parent, for the caller to place in a
// layout or in the grid.
QWidget *BSMenuQuadroEtcWidget::bottone(int indice, const QString &testoBottone,
                                        const QString &icona, const QString &rotta,
                                        std::optional<QColor> evidenza, QWidget *iconaW) {
    QPointer<BSMenuQuadroEtcWidget> self(this);
    const QString nome = rotta;
    AsyncAction azione = [self, nome]() -> QCoro::Task<void> {
        if (self)
            chiudiEVai(self, nome);
        co_return;
    };
    // A ready-made icon widget, such as the one with the red dot, takes precedence over the icon
    // name.
    QWidget *ic = iconaW ? iconaW : iconaWidget(FFIcon{icona, 24, QColor(Qt::white)});
    TesselFlowModel *modello = m_model->modelliBottoni[std::size_t(indice)].get();
    QWidget *w = wrapWithModel(
        modello, [&] { return new BottoneIconaNavWidget(testoBottone, ic, azione, evidenza); });
    // Replaces the object name set by the button's constructor, so that entries can be told apart
    // by their label.
    w->setObjectName(QStringLiteral("menu_") + testoBottone);
    return w;
}

// Throws away the current content and builds it again for the present user. With modoQuadro()
// false it is a column of four fixed entries, otherwise a scrolling grid whose entries depend on
// the user's roles.
void BSMenuQuadroEtcWidget::costruisci() {
    // The old content disappears at once but is destroyed later by the event loop, so a rebuild
    // started from one of its own handlers does not delete the widget being used.
    if (m_contenuto) {
        m_contenuto->hide();
        m_contenuto->deleteLater();
    }
    const auto theme = TesselFlowTheme::of(this);
    QPointer<BSMenuQuadroEtcWidget> self(this);
    auto *chiudi = new ChiudiMenu(
        [self]() -> QCoro::Task<void> {
            if (self)
                ui::closeOverlay(self);
            co_return;
        },
        nullptr);
    auto *rigaChiudi = new QWidget();
    auto *rc = new QHBoxLayout(rigaChiudi);
    rc->setContentsMargins(0, 0, 0, 0);
    rc->addStretch();
    rc->addWidget(chiudi);

    if (!modoQuadro()) {
        auto *col = new QWidget(this);
        auto *cl = new QVBoxLayout(col);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(12);
        cl->addWidget(rigaChiudi);
        cl->addSpacing(6);
        // These four entries take model slots 0 to 3, which is why the other menu starts at 4.
        int indice = 0;
        for (const char *id : {"chefMenu", "chefCreaPiatto", "chefClienti", "chefOrdini"}) {
            const VoceNav v = voceMenu(id);
            cl->addWidget(bottone(indice++, v.etichetta, v.icona, v.nomeRotta()));
        }
        // posizionaContenuto works on m_contenuto, so the member is set first. The show that
        // follows is needed because the sheet may already be visible.
        m_contenuto = col;
        posizionaContenuto();
        col->show();
        updateGeometry();
        return;
    }

    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("menu_scorrimento"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *griglia = new GrigliaMenu(nullptr);
    griglia->setObjectName(QStringLiteral("griglia_menu"));
    griglia->aggiungi(rigaChiudi, true);

    const bool hr = haMansionePersonaleCorrente();
    const bool medico = soloMedicoCorrente();
    const bool admin = isAmministratoreCorrente();
    const bool datore = soloDatoreCorrente();
    const bool esterno = haFiguraEsternaCorrente();
    // The role-dependent entries take slots from 4 on. With all conditions met there are 14 of
    // them, so they end at 17, below the fixed slots that start at 20.
    int i = 4;
    // An entry of the route table; the route is read now: the sheet is built
    // again when the user's record changes.
    auto aggiungiVoce = [&](const VoceNav &v, std::optional<QColor> evidenza = std::nullopt,
                            QWidget *iconaW = nullptr) {
        griglia->aggiungi(bottone(i++, v.etichetta, v.icona, v.nomeRotta(), evidenza, iconaW),
                          false);
    };
    auto aggiungi = [&](const char *id) { aggiungiVoce(voceMenu(id)); };
    // Headings and the divider take a full row and no model slot.
    auto titolo = [&](const QString &t) {
        griglia->aggiungi(new IntestazioneSezioneMenu(t), true);
    };

    if (vedeSibeCorrente())
        aggiungiVoce(voceSibe());
    if (hr) {
        titolo(QStringLiteral("Quadri / HR"));
        aggiungi("personale");
        aggiungi("staffTree");
        aggiungi("timbrature");
    }
    if (!medico)
        aggiungi("assenze");
    if (hr) {
        aggiungi("pasti");
        aggiungi("parametri");
        aggiungi("gestioneIncarichi");
    }
    if (admin) {
        titolo(etichettaMansione(QStringLiteral("Amministratore")));
        aggiungi("creaAzienda");
        aggiungi("abbonamenti");
        const VoceNav normativi = voceMenu("aggiornamentiNormativi");
        // The icon is created without a parent; the entry's icon box adopts it through its layout.
        aggiungiVoce(normativi, std::nullopt, new IconaConPunto(normativi.icona, nullptr));
    }
    if (datore) {
        titolo(QStringLiteral("Datore di lavoro"));
        aggiungi("laMiaAzienda");
    }
    if (esterno || hr) {
        titolo(QStringLiteral("RSPP"));
        if (esterno)
            aggiungi("rspp");
        if (!medico)
            aggiungi("profiloAzienda");
    }
    auto *divisore = new RiquadroNav();
    divisore->setObjectName(QStringLiteral("divisore_menu"));
    divisore->riempimento = theme->grayBorderV2();
    divisore->setFixedHeight(1);
    griglia->aggiungi(divisore, true);

    // One pending request is enough to colour the entry red; 0 leaves it white. The counts come
    // from the model, so a rebuild caused by a record change keeps the colours.
    const auto tinta = [&](int n) { return n >= 1 ? theme->redErrorV2() : theme->whiteBgV2(); };
    // The four counted entries take slots 20 to 23 whatever the roles added above, so the model
    // needs at least 24 slots.
    i = 20;
    aggiungiVoce(voceMenu("valutaTimbratura"), tinta(m_model->pendingTimbratura));
    aggiungiVoce(voceMenu("valutaPermesso"), tinta(m_model->pendingPermesso));
    aggiungiVoce(voceMenu("valutaFerie"), tinta(m_model->pendingFerie));
    aggiungiVoce(voceMenu("valutaTrasferte"), tinta(m_model->pendingTrasferta));

    area->setWidget(griglia);
    // The sheet's rounded fill should show through. This has to follow setWidget, which turns the
    // grid's background filling on.
    area->viewport()->setAutoFillBackground(false);
    griglia->setAutoFillBackground(false);
    m_contenuto = area;
    posizionaContenuto();
    area->show();
    updateGeometry();
}

// Loads the four pending counts, stores them in the model and rebuilds the entries to recolour
// them. The sheet may be closed during the awaits, so members are reached through self afterwards.
QCoro::Task<void> BSMenuQuadroEtcWidget::caricaConteggi() {
    QPointer<BSMenuQuadroEtcWidget> self(this);
    try {
        const QString email = currentUserEmail();
        const std::optional<UsersRecord> record = currentUserRecord();
        const QString azienda = record ? record->azienda() : QString();
        // The tasks are created before the first await; QCoro tasks start at once, so the four
        // requests overlap instead of running one after another.
        std::vector<QCoro::Task<int>> conteggi;
        for (const char *tipo : {"timbratura", "permesso", "ferie", "trasferta"})
            conteggi.push_back(contaPendingPerTipo(QString::fromLatin1(tipo), email, azienda));
        std::vector<int> valori;
        // Awaiting in creation order keeps valori in the order of the type list, on which the
        // indices 0 to 3 below depend.
        for (QCoro::Task<int> &t : conteggi)
            valori.push_back(co_await std::move(t));
        // A count that answers after the sheet closed changes nothing.
        if (!self)
            co_return;
        // Stored after all four have answered, so a failure in one of them leaves the model's
        // counts as they were.
        self->m_model->pendingTimbratura = valori[0];
        self->m_model->pendingPermesso = valori[1];
        self->m_model->pendingFerie = valori[2];
        self->m_model->pendingTrasferta = valori[3];
        self->m_caricati = true;
        self->costruisci();
        // Emitted after the rebuild, so a receiver finds the new buttons in place.
        Q_EMIT self->conteggiArrivati();
    } catch (const std::exception &e) {
        qWarning("BSMenuQuadroEtcWidget: conteggi non caricati: %s", e.what());
    }
}

// Returns the entries in reading order, from top to bottom and then left to right, going by their
// positions on screen. Entries at the same position, as before the first layout, keep the order in
// which they were found.
QList<BottoneIconaNavWidget *> BSMenuQuadroEtcWidget::bottoni() const {
    QList<BottoneIconaNavWidget *> out;
    if (!m_contenuto)
        return out;
    for (BottoneIconaNavWidget *b : m_contenuto->findChildren<BottoneIconaNavWidget *>())
        out << b;
    std::stable_sort(out.begin(), out.end(), [this](QWidget *a, QWidget *b) {
        const QPoint pa = a->mapTo(m_contenuto, QPoint());
        const QPoint pb = b->mapTo(m_contenuto, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

QStringList BSMenuQuadroEtcWidget::titoli() const {
    QStringList out;
    if (!m_contenuto)
        return out;
    for (IntestazioneSezioneMenu *t : m_contenuto->findChildren<IntestazioneSezioneMenu *>()) {
        if (auto *l = t->findChild<QLabel *>(QStringLiteral("intestazione_titolo")))
            out << l->text();
    }
    return out;
}

// Adds the sheet's padding to the height its content needs: at width 624 the content gets 600, and
// a grid 500 high gives 12 + 500 + 36 = 548. Before there is content the result is 48.
int BSMenuQuadroEtcWidget::heightForWidth(int w) const {
    const int interno = std::max(0, w - 24);
    int h = 12 + 36;
    if (m_contenuto) {
        // A scroll area's own size hint does not give the full height of what it holds, so the
        // grid inside is asked directly.
        if (auto *area = qobject_cast<QScrollArea *>(m_contenuto))
            h = 12 + area->widget()->heightForWidth(interno) + 36;
        else
            h = 12 + m_contenuto->sizeHint().height() + 36;
    }
    // At most the window's height less 8.
    if (const QWidget *finestra = window(); finestra && finestra != this)
        h = std::min(h, finestra->height() - 8);
    return h;
}

QSize BSMenuQuadroEtcWidget::sizeHint() const {
    // Before the first layout there is no width yet, so 600 is assumed, the width from which the
    // grid has two columns.
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

void BSMenuQuadroEtcWidget::mousePressEvent(QMouseEvent *event) {
    // A tap anywhere in the sheet takes the keyboard focus away.
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    // Keeps a tap on the sheet from being passed on to its parent.
    event->accept();
}

void BSMenuQuadroEtcWidget::resizeEvent(QResizeEvent *event) {
    RiquadroNav::resizeEvent(event);
    posizionaContenuto();
}

// Uses the same 12 and 36 as heightForWidth, hence 24 off the width and 48 off the height; the two
// must change together. Clamping at 0 avoids negative sizes while the sheet is still tiny.
void BSMenuQuadroEtcWidget::posizionaContenuto() {
    // Inside 12 on the left, top and right and 36 at the bottom.
    if (m_contenuto)
        m_contenuto->setGeometry(12, 12, std::max(0, width() - 24), std::max(0, height() - 48));
}

} // namespace orv
