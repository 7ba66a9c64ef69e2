/*
 * Hosts a popup over a window, frames it as a card and lets the user drag and resize it.
 * mostraPopupRspp puts the popup inside a PopupMobile, which keeps the offset and, in its
 * ControlliPopupMobile, the chosen size. The frame looks for those controls among its parents and
 * shows its handle and grip only when it finds them. Drags go from handle or grip through the
 * controls to the host; a new size comes back to the frame as the cambiati signal, and the frame
 * must set its limits before the host positions it.
 */
#include "rspp/popup_mattoni/popup_mattoni.h"

#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// A widget that reports each step of a left-button drag as a delta.
class AreaTrascinabile : public QWidget {
public:
    using OnDelta = std::function<void(QPointF)>;

    AreaTrascinabile(OnDelta onDelta, QWidget *parent)
        : QWidget(parent)
        , m_onDelta(std::move(onDelta)) {}

protected:
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_ultimo = event->globalPosition();
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        event->accept();
        // Only a left press received here sets m_ultimo, so a move without one, or after the
        // release, reports nothing.
        if (!m_ultimo || !(event->buttons() & Qt::LeftButton))
            return;
        // Global positions, because the widget moves with the popup: a pointer going from 100 to
        // 110 gives a delta of 10 and, after the popup has followed, a still pointer gives 0.
        // Local positions would give -10 there and make the frame jitter.
        const QPointF delta = event->globalPosition() - *m_ultimo;
        m_ultimo = event->globalPosition();
        if (m_onDelta && !delta.isNull())
            m_onDelta(delta);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        m_ultimo.reset();
    }

private:
    OnDelta m_onDelta;
    std::optional<QPointF> m_ultimo;
};

class Maniglia : public AreaTrascinabile {
public:
    Maniglia(OnDelta onDelta, QWidget *parent)
        : AreaTrascinabile(std::move(onDelta), parent) {
        setObjectName(QStringLiteral("maniglia_popup"));
        setFixedHeight(5 + 8);
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bar((width() - 44) / 2.0, 0, 44, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 0x55));
        p.drawRoundedRect(bar, 2.5, 2.5);
    }
};

class Grip : public AreaTrascinabile {
public:
    Grip(OnDelta onDelta, QWidget *parent)
        : AreaTrascinabile(std::move(onDelta), parent) {
        setObjectName(QStringLiteral("grip_popup"));
        setFixedSize(28, 28);
        setCursor(Qt::SizeFDiagCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), TesselFlowTheme::of(this)->tertiary());
        // Two arrows pointing out diagonally, in a 16 box.
        p.translate(6, 6);
        QPen pen(Qt::black, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(3, 13), QPointF(13, 3));
        p.drawLine(QPointF(13, 3), QPointF(8, 3));
        p.drawLine(QPointF(13, 3), QPointF(13, 8));
        p.drawLine(QPointF(3, 13), QPointF(8, 13));
        p.drawLine(QPointF(3, 13), QPointF(3, 8));
    }
};

} // namespace

QSizeF dimensioneRidimensionata(QSizeF attuale, QPointF delta, QSizeF finestra) {
    const auto asse = [](qreal corrente, qreal d, qreal finestraAsse, qreal minimo) {
        const qreal massimo = finestraAsse - kPopupMargineFinestra;
        // Checked first because std::clamp needs its lower bound not above the upper one. A window
        // 290 wide leaves 274, less than 280, so the width is 280; one 1000 wide leaves 984, and
        // 320 dragged by 50 gives 370.
        if (massimo < minimo)
            return minimo;
        return std::clamp(corrente + d, minimo, massimo);
    };
    return {asse(attuale.width(), delta.x(), finestra.width(), kPopupLarghezzaMinima),
            asse(attuale.height(), delta.y(), finestra.height(), kPopupAltezzaMinima)};
}

void ControlliPopupMobile::setDimensione(std::optional<QSizeF> d) {
    if (d == m_dimensione)
        return;
    m_dimensione = d;
    Q_EMIT cambiati();
}

ControlliPopupMobile *ControlliPopupMobile::of(const QWidget *context) {
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<const PopupMobile *>(w))
            return host->controlli();
    }
    return nullptr;
}

PopupMobile::PopupMobile(QWidget *popup, QWidget *parent)
    : QWidget(parent)
    , m_popup(popup) {
    setObjectName(QStringLiteral("popup_mobile"));
    // Made before the popup is reparented below: the ParentChange event makes a CornicePopup look
    // for the host's controls at once, and it would find a null pointer.
    m_controlli = new ControlliPopupMobile(this);
    m_controlli->sposta = [this](QPointF delta) { sposta(delta); };
    m_controlli->ridimensiona = [this](QPointF delta, QSizeF misurata) {
        ridimensiona(delta, misurata);
    };

    m_fuori = new QWidget(this);
    m_fuori->setObjectName(QStringLiteral("fuori_popup"));
    m_fuori->installEventFilter(this);

    if (popup) {
        popup->setParent(this);
        popup->installEventFilter(this);
        popup->show();
        popup->raise();
    }
}

void PopupMobile::sposta(QPointF delta) {
    // No bounds: the frame may be dragged partly or wholly out of the window.
    m_offset += delta;
    posiziona();
}

void PopupMobile::ridimensiona(QPointF delta, QSizeF misurata) {
    if (misurata.isEmpty())
        return;
    // The first resize starts from the measured frame, later ones from the stored size. With 320
    // by 400 measured, a delta of (30, 20) in a 1000 by 800 window stores 350 by 420.
    const QSizeF base = m_controlli->dimensione().value_or(misurata);
    // A changed size emits cambiati, whose slot sets the frame's new limits; posiziona then reads
    // them, so it must come after.
    m_controlli->setDimensione(dimensioneRidimensionata(base, delta, QSizeF(window()->size())));
    posiziona();
}

void PopupMobile::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_fuori->setGeometry(rect());
    // Sent although the chosen size is the same: the frame's grip depends on the window's width.
    // It goes before posiziona so that the geometry uses the updated limits.
    Q_EMIT m_controlli->cambiati();
    posiziona();
}

bool PopupMobile::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_fuori && event->type() == QEvent::MouseButtonPress) {
        ui::closeOverlay(this);
        return true;
    }
    // The popup's content changed its layout needs, so its size and position are computed again;
    // the event still goes on to the popup.
    if (watched == m_popup && event->type() == QEvent::LayoutRequest)
        posiziona();
    return QWidget::eventFilter(watched, event);
}

void PopupMobile::posiziona() {
    if (!m_popup)
        return;
    QSize s = m_popup->sizeHint().expandedTo(m_popup->minimumSizeHint());
    s = s.boundedTo(m_popup->maximumSize()).expandedTo(m_popup->minimumSize());
    // In a 1000 by 800 host with an offset of (20, 0) the centre is (520, 400), and a 320 by 400
    // popup gets its corner at (360, 200).
    const QPointF centro = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    m_popup->setGeometry(qRound(centro.x() - s.width() / 2.0),
                         qRound(centro.y() - s.height() / 2.0), s.width(), s.height());
}

CornicePopup::CornicePopup(QList<QWidget *> figli, qreal larghezza, bool ridimensionabile,
                           QWidget *parent)
    : QWidget(parent)
    , m_larghezza(larghezza)
    , m_ridimensionabile(ridimensionabile) {
    setObjectName(QStringLiteral("cornice_popup"));
    setAttribute(Qt::WA_StyledBackground, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(0);

    m_maniglia = new Maniglia(
        [this](QPointF delta) {
            if (m_controlli && m_controlli->sposta)
                m_controlli->sposta(delta);
        },
        this);
    m_maniglia->hide();
    layout->addWidget(m_maniglia);

    bool primo = true;
    for (QWidget *figlio : figli) {
        if (!figlio)
            continue;
        if (!primo)
            layout->addSpacing(10);
        primo = false;
        // Each child gets its natural height; a list (which may shrink) gives
        // way when the frame reaches its maximum height, and then scrolls.
        layout->addWidget(figlio);
    }

    // A strip kept free at the bottom for the grip, which is outside the layout and would
    // otherwise lie over the last child.
    m_spazioGrip = new QWidget(this);
    m_spazioGrip->setObjectName(QStringLiteral("spazio_grip_popup"));
    m_spazioGrip->setFixedHeight(26);
    m_spazioGrip->hide();
    layout->addWidget(m_spazioGrip);

    m_grip = new Grip(
        [this](QPointF delta) {
            if (m_controlli && m_controlli->ridimensiona)
                m_controlli->ridimensiona(delta, QSizeF(size()));
        },
        this);
    m_grip->hide();

    aggiorna();
}

CornicePopup::~CornicePopup() {
    // The shadow belongs to the frame's parent, so the frame has to delete it; if the parent did
    // so first, the QPointer is null and this does nothing.
    delete m_ombra;
}

namespace {

// The frame's outline offset down and right, in black.
class OmbraCornice : public QWidget {
public:
    explicit OmbraCornice(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("ombra_popup"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The frame's corner radius of 20 runs along the middle of a 1.5 outline, so its outer
        // edge has 20 + 0.75.
        p.drawRoundedRect(QRectF(rect()), 20.75, 20.75);
    }
};

constexpr QPoint kSpostamentoOmbra(4, 4);

} // namespace

// A sibling drawn under the frame rather than a graphics effect: an effect
// draws the whole frame again whenever anything beneath it changes (a
// spinner on the page behind kept the window repainting).
void CornicePopup::piazzaOmbra() {
    QWidget *genitore = parentWidget();
    // After a move to another parent the old shadow would stay behind there. Deleting it clears
    // m_ombra, and a new one is made below under the new parent.
    if (m_ombra && m_ombra->parentWidget() != genitore)
        delete m_ombra;
    if (!genitore)
        return;
    if (!m_ombra)
        m_ombra = new OmbraCornice(genitore);
    m_ombra->setGeometry(geometry().translated(kSpostamentoOmbra));
    m_ombra->setVisible(isVisible());
    m_ombra->stackUnder(this);
}

QSize CornicePopup::sizeHint() const {
    QSize s = QWidget::sizeHint();
    // aggiorna gives minimum and maximum the same width, so the hint is that width whatever the
    // children ask for.
    s.setWidth(maximumWidth());
    return s.boundedTo(maximumSize());
}

void CornicePopup::collegaControlli() {
    ControlliPopupMobile *trovati = ControlliPopupMobile::of(this);
    // A second connection to the same controls would run aggiorna twice for each signal.
    if (trovati == m_controlli)
        return;
    if (m_controlli)
        disconnect(m_controlli, nullptr, this, nullptr);
    m_controlli = trovati;
    if (m_controlli)
        connect(m_controlli, &ControlliPopupMobile::cambiati, this, &CornicePopup::aggiorna);
}

void CornicePopup::aggiorna() {
    collegaControlli();
    const bool conControlli = m_controlli != nullptr;
    const bool grip =
        m_ridimensionabile && conControlli && window()->width() >= kPopupFinestraPerGrip;
    m_maniglia->setVisible(conControlli);
    m_spazioGrip->setVisible(grip);
    m_grip->setVisible(grip);

    const std::optional<QSizeF> scelta =
        conControlli ? m_controlli->dimensione() : std::optional<QSizeF>();
    const int w = qRound(scelta ? scelta->width() : m_larghezza);
    // The height is only a ceiling: with little content the frame stays shorter, because posiziona
    // starts from the size hint. Without a chosen size the limits are m_larghezza and 560.
    const int hMax = qRound(scelta ? scelta->height() : kPopupAltezzaMassima);
    setMinimumWidth(w);
    setMaximumWidth(w);
    setMaximumHeight(hMax);
    updateGeometry();
    piazzaGrip();
}

void CornicePopup::piazzaGrip() {
    if (!m_grip)
        return;
    // Over the bottom-right corner of the column, inside the padding.
    m_grip->move(width() - 14 - m_grip->width(), height() - 14 - m_grip->height());
    m_grip->raise();
}

void CornicePopup::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The window's width may differ from the one seen at construction, and the grip depends on it.
    aggiorna();
    piazzaOmbra();
}

void CornicePopup::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (m_ombra)
        m_ombra->hide();
}

void CornicePopup::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    piazzaOmbra();
}

void CornicePopup::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    piazzaGrip();
    piazzaOmbra();
}

void CornicePopup::mousePressEvent(QMouseEvent *event) {
    // A click on the frame, padding included, is the frame's own.
    event->accept();
}

void CornicePopup::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 20, 20);
}

bool CornicePopup::event(QEvent *event) {
    // setParent sends this event, so a frame built on its own finds its controls and places its
    // shadow as soon as a host takes it in.
    if (event->type() == QEvent::ParentChange) {
        aggiorna();
        piazzaOmbra();
    }
    return QWidget::event(event);
}

QCoro::Task<QVariant> mostraPopupRspp(QWidget *context, QWidget *popup) {
    ui::OverlayOptions options;
    options.placement = ui::OverlayPlacement::centeredDialog;
    options.barrierColor = QColor::fromRgba(0x65000000);
    options.transparentBackground = true;
    options.margin = 0;
    // The host closes on a click outside; the barrier itself is never reached.
    options.dismissible = true;
    auto *host = new PopupMobile(popup);
    co_return co_await ui::showDialog(context, host, options);
}

bool chiudiPopup(const QWidget *inside, QVariant esito) {
    return ui::closeOverlay(inside, std::move(esito));
}

void snackPopup(QWidget *context, const QString &testo) {
    ui::showMessage(context, testo);
}

void chiudiPopupConEsito(QWidget *context, const QString &testo) {
    // The window outlives the popup: the message goes there.
    QPointer<QWidget> finestra = context ? context->window() : nullptr;
    // context may be destroyed with the popup, so it isn't used after this call.
    ui::closeOverlay(context);
    if (finestra)
        ui::showMessage(finestra, testo);
}

} // namespace orv
