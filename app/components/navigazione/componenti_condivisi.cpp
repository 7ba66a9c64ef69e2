/*
 * Builds the shared navigation widgets by composing painted boxes, styled labels and click areas.
 * Most of them derive from RiquadroNav: their constructors fill in its public colour, border and
 * corner fields, and the inherited paintEvent draws from those on each repaint. Clicks take one of
 * two ways: AreaCliccabile holds a busy flag while its action runs, whereas eseguiAzione starts a
 * detached task per call. The loading sheet is opened by apriBSloading, and the move-only handle
 * it returns decides how long the sheet stays open.
 */
#include "components/navigazione/componenti_condivisi.h"

#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/cancelled.h"
#include "platform/ui/lottie_player.h"
#include "platform/ui/overlay.h"
#include "platform/ui/plain_text.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <exception>

namespace orv {

namespace {

// The action is taken by value so that the coroutine frame owns it: the caller does not wait, and
// a reference could dangle after the first suspension. dove is a bare pointer read after the
// await, so it must outlive the task; a string literal does.
QCoro::Task<void> eseguiAzioneTask(AsyncAction azione, const char *dove) {
    try {
        co_await azione();
    } catch (const std::exception &e) {
        qWarning("%s: azione non riuscita: %s", dove, e.what());
    } catch (const core::Cancelled &) {
        // Without this clause the catch-all below would log a cancellation as a failure and end
        // the task normally.
        throw;
    } catch (...) {
        qWarning("%s: azione non riuscita", dove);
    }
}

// Starts from the label's own palette so that the other colour roles stay as they are; WindowText
// is the role a QLabel draws its text with.
void coloraTesto(QLabel *l, const QColor &c) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

QLabel *testoStile(const QString &testo, const TextStyle &stile, QWidget *parent) {
    auto *l = new QLabel(parent);
    // Fixes the format before the text arrives, so that a title containing markup is shown
    // literally instead of being interpreted as rich text.
    l->setTextFormat(Qt::PlainText);
    ui::setPlainText(l, testo);
    l->setFont(stile.toFont());
    // A style without a colour of its own falls back to black.
    coloraTesto(l, stile.colorOr(Qt::black));
    return l;
}

} // namespace

void eseguiAzione(const AsyncAction &azione, const char *dove) {
    // An empty action makes the click a no-op, so callers need not check before calling.
    if (!azione)
        return;
    // What the action throws is handled inside the coroutine; this guard is for what fails while
    // the call is being made, such as copying the action.
    try {
        // The task runs on by itself; nobody waits for it here.
        static_cast<void>(eseguiAzioneTask(azione, dove));
    } catch (...) {
        qWarning("%s: azione non riuscita", dove);
    }
}

AreaCliccabile::AreaCliccabile(AsyncAction azione, QWidget *parent)
    : QWidget(parent)
    , m_azione(std::move(azione)) {
    // Without an action the area stays inert: no hand cursor and no keyboard access, and
    // mouseReleaseEvent refuses the click as well.
    if (!m_azione)
        return;
    setCursor(Qt::PointingHandCursor);
    // Keyboard activation passes the same busy check as the mouse, so pressing a key during a
    // running action does not start a second one.
    rendiRaggiungibile(this, [this] {
        if (!m_occupata)
            static_cast<void>(esegui());
    });
}

// Marks the area busy, awaits the action and then frees the area again. The callers test
// m_occupata before starting it; the method does not test it itself.
QCoro::Task<void> AreaCliccabile::esegui() {
    QPointer<AreaCliccabile> self(this);
    m_occupata = true;
    // The action may destroy this widget, for instance by closing its page. The local copy keeps
    // the callable and its captures alive in the coroutine frame after m_azione is gone.
    const AsyncAction azione = m_azione;
    try {
        co_await azione();
    } catch (const std::exception &e) {
        qWarning("Azione non riuscita: %s", e.what());
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        qWarning("Azione non riuscita");
    }
    // The members may be touched after the await just when the widget still exists.
    if (self)
        self->m_occupata = false;
}

// Accepting the event keeps the click from reaching the parent. Just a left press arms the area;
// pressing another button afterwards disarms it again.
void AreaCliccabile::mousePressEvent(QMouseEvent *event) {
    event->accept();
    m_premuta = event->button() == Qt::LeftButton;
}

// A click counts when an armed press is released inside the area, so pressing, dragging out and
// letting go cancels it.
void AreaCliccabile::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // The flag is read and cleared before the checks, so a refused release cannot leave the area
    // armed for the next one.
    const bool premuta = m_premuta;
    m_premuta = false;
    if (!premuta || !m_azione || m_occupata || !rect().contains(event->position().toPoint()))
        return;
    static_cast<void>(esegui());
}

QWidget *iconaWidget(const FFIcon &icona, QWidget *parent) {
    auto *l = new QLabel(parent);
    const QColor c = icona.color.value_or(Qt::black);
    // The pixmap is rendered at the parent's pixel ratio to stay sharp on dense screens. Without a
    // parent the ratio is 1.0.
    l->setPixmap(iconPixmap(icona.name, icona.size, c, parent ? parent->devicePixelRatioF() : 1.0));
    l->setFixedSize(qRound(icona.size), qRound(icona.size));
    // The object name follows the icon, for example "icona_add", so it can be looked up in the
    // widget tree.
    l->setObjectName(QStringLiteral("icona_") + icona.name);
    return l;
}

RiquadroNav::RiquadroNav(QWidget *parent)
    : QWidget(parent) {}

void RiquadroNav::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the outline is moved inwards by half its width. With a
    // border of 1.5 the inset is 0.75 and the whole stroke stays inside the widget instead of
    // being clipped.
    const qreal h = spessoreBordo / 2;
    const QRectF r = QRectF(rect()).adjusted(h, h, -h, -h);
    const QPainterPath path = roundedPath(r, raggi);
    p.fillPath(path, riempimento);
    // Qt draws a pen of width 0 as a one-pixel line, so a missing border has to be skipped
    // explicitly.
    if (spessoreBordo > 0 && bordo.alpha() > 0) {
        p.setPen(QPen(bordo, spessoreBordo));
        p.drawPath(path);
    }
}

// Lays out a circle with the picture, the title and an optional button in a bar 78 high. Widgets
// passed in become children of the header through the layouts and are destroyed with it.
HeaderGenericoWidget::HeaderGenericoWidget(const QString &titolo, QWidget *immagine,
                                           std::optional<QColor> coloreSfondo,
                                           std::optional<QColor> coloreBordo, bool conBordo,
                                           QWidget *bottone, QWidget *parent)
    : RiquadroNav(parent) {
    setObjectName(QStringLiteral("header_generico"));
    createModel<HeaderGenericoModel>(this);
    const auto theme = TesselFlowTheme::of(parent);
    riempimento = coloreSfondo.value_or(theme->tealPrimaryV2());
    // Without conBordo the given border colour is ignored. A transparent colour has alpha 0, so
    // paintEvent skips the stroke, though the width of 1 still insets the fill by 0.5.
    bordo = conBordo ? coloreBordo.value_or(theme->grayBorderV2()) : QColor(Qt::transparent);
    spessoreBordo = 1;
    raggi = CornerRadii::all(30);
    setFixedHeight(78);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(12);
    auto *cerchio = new RiquadroNav(this);
    cerchio->setObjectName(QStringLiteral("header_immagine"));
    cerchio->riempimento = theme->whiteBgV2();
    cerchio->bordo = theme->grayTextV2();
    cerchio->spessoreBordo = 2;
    // A radius of half the 60 side turns the box into a circle; in the 78 high bar it leaves 9
    // above and below.
    cerchio->raggi = CornerRadii::all(30);
    cerchio->setFixedSize(60, 60);
    auto *cl = new QHBoxLayout(cerchio);
    cl->setContentsMargins(0, 0, 0, 0);
    if (immagine)
        cl->addWidget(immagine, 0, Qt::AlignCenter);
    row->addWidget(cerchio);

    // An empty title is replaced by a placeholder, which titoloMostrato then returns too.
    m_titolo = testoStile(titolo.isEmpty() ? QStringLiteral("nome utente") : titolo,
                          theme->titleLarge().override({.color = theme->grayTextV2()}), this);
    m_titolo->setObjectName(QStringLiteral("header_titolo"));
    // With the Ignored policy a long title adds no minimum width to the bar; the label simply gets
    // what the stretch of 1 leaves over.
    m_titolo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_titolo, 1);
    if (bottone) {
        bottone->setParent(this);
        row->addWidget(bottone);
        // The row's right margin is 0, so this spacer keeps the button off the edge. Without a
        // button the title runs to the end of the bar.
        row->addSpacing(12);
    }
}

QString HeaderGenericoWidget::titoloMostrato() const {
    return m_titolo->text();
}

// Wraps one FFButtonWidget and fixes its look and its busy state at construction; this class keeps
// no copy of the action.
BottoneStandardWidget::BottoneStandardWidget(const QString &testo, QColor colore,
                                             AsyncAction azione, bool occupato, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bottone_standard"));
    createModel<BottoneStandardModel>(this);
    const auto theme = TesselFlowTheme::of(parent);
    FFButtonOptions o;
    o.width = kInfiniteWidth;
    o.height = 42;
    o.elevation = 0;
    o.padding = QMargins(16, 0, 16, 0);
    o.color = colore;
    o.borderRadius = CornerRadii::all(12);
    o.textStyle = theme->titleSmall().override({.color = theme->grayTextV2()});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A busy button gets an empty action in place of the real one, which is what makes it ignore
    // clicks while its colours stay the same.
    m_bottone =
        new FFButtonWidget(testo, occupato ? AsyncAction() : std::move(azione), o, {}, this);
    layout->addWidget(m_bottone);
    setFixedHeight(42);
}

// Puts a coloured icon box and a clickable label side by side. The action belongs to the label's
// area alone, so a click on the icon box does not run it.
BottoneIconaNavWidget::BottoneIconaNavWidget(const QString &testo, QWidget *icona,
                                             AsyncAction azione,
                                             std::optional<QColor> coloreEvidenza, QWidget *parent)
    : RiquadroNav(parent) {
    setObjectName(QStringLiteral("bottone_icona_nav"));
    createModel<BottoneIconaNavModel>(this);
    const auto theme = TesselFlowTheme::of(parent);
    riempimento = coloreEvidenza.value_or(theme->whiteBgV2());
    bordo = theme->grayBorderV2();
    spessoreBordo = 1;
    raggi = CornerRadii::all(24);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *box = new RiquadroNav(this);
    box->setObjectName(QStringLiteral("box_icona"));
    box->riempimento = theme->tealPrimaryV2();
    // The box is as high as the bar and has the same radius of 24, half of 48, so its left end
    // follows the bar's rounded end.
    box->raggi = CornerRadii::all(24);
    box->setFixedSize(72, 48);
    auto *bl = new QHBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    // Without an icon the coloured box stays, empty, and keeps the label in the same place.
    if (icona)
        bl->addWidget(icona, 0, Qt::AlignCenter);
    m_boxIcona = box;
    row->addWidget(box);

    auto *area = new AreaCliccabile(std::move(azione), this);
    area->setObjectName(QStringLiteral("area_etichetta"));
    auto *al = new QHBoxLayout(area);
    al->setContentsMargins(8, 0, 8, 0);
    m_testo = testoStile(testo.isEmpty() ? QStringLiteral("testo bottone") : testo,
                         theme->titleMedium(), area);
    m_testo->setAlignment(Qt::AlignCenter);
    // The label claims no width of its own, so a long text cannot force the bar wider than its
    // container.
    m_testo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Mouse events pass through the label to the area beneath it, which does the press and release
    // tracking.
    m_testo->setAttribute(Qt::WA_TransparentForMouseEvents);
    al->addWidget(m_testo);
    m_area = area;
    row->addWidget(area, 1);
}

QString BottoneIconaNavWidget::testoMostrato() const {
    return m_testo->text();
}

RsppPlusWidget::RsppPlusWidget(QColor coloreSfondo, QColor coloreIcona, AsyncAction azione,
                               QWidget *parent)
    : RiquadroNav(parent)
    , m_azione(std::move(azione)) {
    setObjectName(QStringLiteral("rspp_plus"));
    createModel<RsppPlusModel>(this);
    riempimento = coloreSfondo;
    bordo = Qt::black;
    spessoreBordo = 1.5;
    // Half of the 30 side, which makes the button a circle.
    raggi = CornerRadii::all(15);
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *ic = iconaWidget(FFIcon{QStringLiteral("add"), 24, coloreIcona}, this);
    ic->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(ic, 0, Qt::AlignCenter);
}

// Accepting the press makes this widget the receiver of the matching release; an ignored press
// would go on to the parent.
void RsppPlusWidget::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

void RsppPlusWidget::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // A release outside the circle's rectangle cancels the click. Each accepted release starts its
    // own task through eseguiAzione.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        eseguiAzione(m_azione, "RsppPlusWidget");
}

BSloadingWidget::BSloadingWidget(const QString &testo, const QString &titolo, QWidget *parent)
    : RiquadroNav(parent) {
    setObjectName(QStringLiteral("bs_loading"));
    createModel<BSloadingModel>(this);
    const auto theme = TesselFlowTheme::of(parent);
    riempimento = theme->whiteBgV2();
    raggi = CornerRadii{24, 24, 0, 0};

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(0);
    auto *grab = new RiquadroNav(this);
    grab->setObjectName(QStringLiteral("grab_bar"));
    grab->riempimento = theme->grayTextLightV2();
    grab->raggi = CornerRadii::all(2);
    grab->setFixedSize(42, 4);
    col->addWidget(grab, 0, Qt::AlignHCenter);
    col->addSpacing(18);
    // The title is optional: with an empty string no label is made, m_titolo stays null, and
    // titoloMostrato reports exactly that.
    if (!titolo.isEmpty()) {
        m_titolo = testoStile(titolo, theme->titleMedium(), this);
        m_titolo->setObjectName(QStringLiteral("bs_loading_titolo"));
        m_titolo->setAlignment(Qt::AlignCenter);
        col->addWidget(m_titolo, 0, Qt::AlignHCenter);
        col->addSpacing(12);
    }
    auto *animazione = new ui::LottiePlayer(QStringLiteral(":/assets/jsons/loading.json"), this);
    animazione->setObjectName(QStringLiteral("bs_loading_animazione"));
    animazione->setBoxSize(QSizeF(90, 70.01));
    // Widget sizes are whole pixels, so the 70.01 high drawing box gets a widget of 71.
    animazione->setFixedSize(90, 71);
    col->addWidget(animazione, 0, Qt::AlignHCenter);

    m_testo = testoStile(QString(), theme->bodyMedium(), this);
    m_testo->setObjectName(QStringLiteral("bs_loading_testo"));
    m_testo->setAlignment(Qt::AlignCenter);
    m_testo->setWordWrap(true);
    // At most three lines: the text is cut to what three lines hold.
    const QFontMetrics fm(m_testo->font());
    // The limit is taken from the label's own font, so it follows the theme. With a line spacing
    // of 18, for example, the label is at most 54 high.
    m_testo->setMaximumHeight(fm.lineSpacing() * 3);
    m_testo->setText(testo);
    col->addWidget(m_testo);
    col->addSpacing(12);
}

bool BSloadingWidget::titoloMostrato() const {
    return m_titolo != nullptr;
}

BSloadingAperto::BSloadingAperto(ui::ModalOverlay *foglio)
    : m_foglio(foglio) {}

// Letting go of the handle closes the sheet, so the caller must keep it for as long as the
// operation runs.
BSloadingAperto::~BSloadingAperto() {
    chiudi();
}

BSloadingAperto::BSloadingAperto(BSloadingAperto &&other) noexcept
    : m_foglio(other.m_foglio) {
    // The emptied source does nothing when it is destroyed; otherwise a moved-from temporary would
    // close the sheet just handed over.
    other.m_foglio = nullptr;
}

BSloadingAperto &BSloadingAperto::operator=(BSloadingAperto &&other) noexcept {
    if (this != &other) {
        // The sheet held so far is closed first, since no handle would be left to close it. The
        // self-assignment check stops a handle from closing its own sheet here.
        chiudi();
        m_foglio = other.m_foglio;
        other.m_foglio = nullptr;
    }
    return *this;
}

// Clears the member before closing, so a second call, even one made while closeWith runs, finds
// null and does nothing. The QPointer is also null when the overlay has already been destroyed
// elsewhere.
void BSloadingAperto::chiudi() {
    QPointer<ui::ModalOverlay> foglio = m_foglio;
    m_foglio = nullptr;
    if (foglio)
        foglio->closeWith({});
}

bool BSloadingAperto::aperto() const {
    return m_foglio && m_foglio->isVisible();
}

BSloadingAperto apriBSloading(QWidget *context, const QString &titolo, const QString &testo) {
    // Without a context the caller gets an empty handle: chiudi does nothing on it and aperto
    // returns false, so no further check is needed.
    if (!context) {
        qWarning("BSloadingWidget: nessuna pagina da cui aprire il foglio");
        return {};
    }
    ui::OverlayOptions options;
    options.placement = ui::OverlayPlacement::bottomSheet;
    options.dismissible = false;
    options.transparentBackground = true;
    // The widget takes the text first and the title second, the reverse of this function's
    // parameters. Both are strings, so swapping them would compile without complaint.
    auto *foglio = new ui::ModalOverlay(context, new BSloadingWidget(testo, titolo), options);
    foglio->show();
    return BSloadingAperto(foglio);
}

IntestazioneSezioneMenu::IntestazioneSezioneMenu(const QString &titolo, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("intestazione_sezione_menu"));
    const auto theme = TesselFlowTheme::of(parent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 2);
    row->setSpacing(8);
    auto *l = testoStile(
        titolo.toUpper(),
        theme->labelSmall().override({.color = theme->secondaryText(), .letterSpacing = 1.2}),
        this);
    // BSMenuQuadroEtcWidget::titoli finds the label by this name, and so returns the titles in
    // capitals.
    l->setObjectName(QStringLiteral("intestazione_titolo"));
    row->addWidget(l);
    auto *linea = new RiquadroNav(this);
    // The line is a box one pixel high with fill and no border: with a border width of 0 there is
    // no inset, and the pixel is fully covered.
    linea->riempimento = theme->grayBorderV2();
    linea->setFixedHeight(1);
    linea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(linea, 1, Qt::AlignVCenter);
}

// Builds the bar as a child of the page. The back arrow exists just when a name for it is given.
RiquadroNav *barraPagina(const QString &titolo, QWidget *pagina, const QString &nomeIndietro) {
    const auto tema = TesselFlowTheme::of(pagina);
    auto *barra = new RiquadroNav(pagina);
    barra->riempimento = tema->tealPrimaryV2();
    barra->setFixedHeight(56);
    auto *riga = new QHBoxLayout(barra);
    // The arrow's 40 wide area has 8 of air on each side of its 24 icon, so a margin of 8 puts the
    // arrow at 16. Without it the title starts at 20.
    riga->setContentsMargins(nomeIndietro.isEmpty() ? 20 : 8, 0, 20, 0);
    riga->setSpacing(4);
    if (!nomeIndietro.isEmpty()) {
        // The action may run when the page is already being torn down, so it holds a guarded
        // pointer and does nothing once the page is gone.
        QPointer<QWidget> self(pagina);
        auto *indietro = new AreaCliccabile(
            [self]() -> QCoro::Task<void> {
                if (self)
                    safePop(self);
                co_return;
            },
            barra);
        indietro->setObjectName(nomeIndietro);
        indietro->setToolTip(QStringLiteral("Indietro"));
        indietro->setFixedSize(40, 40);
        // On the theme's colour the ring is white.
        formaAnelloFuoco(indietro, kAnelloPillola, Qt::white);
        auto *l = new QHBoxLayout(indietro);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(
            iconaWidget(FFIcon{QStringLiteral("arrow_back"), 24, QColor(Qt::white)}, indietro), 0,
            Qt::AlignCenter);
        riga->addWidget(indietro);
    }
    QLabel *t = testoConStile(
        titolo, tema->titleLarge().override({.color = QColor(Qt::white), .fontWeight = 700}),
        barra);
    t->setObjectName(QStringLiteral("titolo_pagina"));
    // The stretch gives the title the width left beside the arrow.
    riga->addWidget(t, 1);
    return barra;
}

} // namespace orv
