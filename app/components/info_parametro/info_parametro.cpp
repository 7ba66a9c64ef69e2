/*
 * Draws a small help icon and manages the single tooltip it can open in its window. Hovering and
 * tapping both lead to mostra, and the presence of the closing timer m_chiusura tells the two
 * apart: with a timer the tooltip outlasts the pointer, without one it leaves with it. nascondi
 * ends both kinds and clears the state for the next showing.
 */
#include "components/info_parametro/info_parametro.h"

#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace orv {

namespace {
constexpr int kIcona = 16;
constexpr int kSpazio = 8;
constexpr int kMargineFinestra = 16;
constexpr std::chrono::milliseconds kDopoTocco{12000};
constexpr std::chrono::milliseconds kAttesaHover{300};
} // namespace

InfoParametro::InfoParametro(const QString &chiave, const QString &testo,
                             std::optional<QColor> colore, QWidget *parent)
    : QWidget(parent)
    , m_testo(testo)
    , m_colore(colore) {
    setObjectName(QStringLiteral("info_") + chiave);
    setAccessibleName(QStringLiteral("Cosa fa questo parametro"));
    // A blank text leaves a hidden widget of size zero, which gets no pointer events and so never
    // opens a tooltip.
    if (testo.trimmed().isEmpty()) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

InfoParametro::~InfoParametro() {
    // The tooltip is a child of the window, not of the icon, so it would stay on screen after the
    // icon is gone.
    nascondi();
}

QSize InfoParametro::sizeHint() const {
    // The icon is 16 pixels with 8 on each side, giving a 32 pixel square that is easier to tap.
    return m_testo.trimmed().isEmpty() ? QSize(0, 0)
                                       : QSize(kIcona + 2 * kSpazio, kIcona + 2 * kSpazio);
}

QLabel *InfoParametro::tooltip() const {
    return m_tooltip;
}

void InfoParametro::paintEvent(QPaintEvent *) {
    const QColor colore = m_colore.value_or(TesselFlowTheme::of(this)->secondaryText());
    QPainter p(this);
    p.drawPixmap(kSpazio, kSpazio,
                 iconPixmap(QStringLiteral("info_outline"), kIcona, colore, devicePixelRatioF()));
}

void InfoParametro::mousePressEvent(QMouseEvent *event) {
    event->accept();
    mostra(kDopoTocco);
}

void InfoParametro::enterEvent(QEnterEvent *) {
    m_attesaHover = core::clock().schedule(kAttesaHover, [this] {
        m_attesaHover.reset();
        // A tap during the 300 ms wait has already opened the tooltip, and its timed showing is
        // left as it is.
        if (!m_tooltip)
            mostra(std::nullopt);
    });
}

void InfoParametro::leaveEvent(QEvent *) {
    m_attesaHover.reset();
    if (!m_chiusura)
        nascondi(); // shown by hovering: it goes with the pointer
}

void InfoParametro::mostra(std::optional<std::chrono::milliseconds> durata) {
    QWidget *finestra = window();
    if (!m_tooltip) {
        const auto theme = TesselFlowTheme::of(this);
        auto *etichetta = new QLabel(finestra);
        etichetta->setObjectName(QStringLiteral("info_tooltip"));
        etichetta->setTextFormat(Qt::PlainText);
        etichetta->setWordWrap(true);
        etichetta->setFont(theme->bodySmall().toFont());
        etichetta->setStyleSheet(QStringLiteral("QLabel { background: rgba(33, 33, 33, 230); "
                                                "color: white; border-radius: 8px; "
                                                "padding: 10px 12px; }"));
        m_tooltip = etichetta;
    }
    m_tooltip->setText(m_testo);
    const int larghezzaMassima = std::max(80, finestra->width() - 2 * kMargineFinestra);
    // The text on one line plus the 12 pixel padding on both sides and 2 spare pixels. The
    // smallest limit wins: in a 300 pixel window a 400 pixel text gives min(360, 268, 426) = 268
    // and wraps.
    const int larghezzaTesto = m_tooltip->fontMetrics().horizontalAdvance(m_testo) + 2 * 12 + 2;
    const int larghezza = std::min({360, larghezzaMassima, larghezzaTesto});
    m_tooltip->setFixedSize(larghezza, m_tooltip->heightForWidth(larghezza));
    const QPoint sotto = mapTo(finestra, QPoint(width() / 2, height()));
    int x = sotto.x() - m_tooltip->width() / 2;
    // Keeps 16 pixels free at the sides. The inner max stops the upper bound from falling below
    // the lower one in a narrow window, which std::clamp does not allow.
    x = std::clamp(
        x, kMargineFinestra,
        std::max(kMargineFinestra, finestra->width() - kMargineFinestra - m_tooltip->width()));
    int y = sotto.y();
    // When it would pass the window's bottom edge, the tooltip goes above the icon instead.
    if (y + m_tooltip->height() > finestra->height())
        y = mapTo(finestra, QPoint(0, 0)).y() - m_tooltip->height();
    m_tooltip->move(x, y);
    m_tooltip->show();
    m_tooltip->raise();
    // Tapping while a hover tooltip is open reuses that label and adds the timer, which turns it
    // into one that stays.
    if (durata)
        m_chiusura = core::clock().schedule(*durata, [this] { nascondi(); });
}

void InfoParametro::nascondi() {
    m_chiusura.reset();
    if (m_tooltip) {
        m_tooltip->hide();
        m_tooltip->deleteLater();
    }
    // Deletion is deferred, so the pointer is cleared at once; otherwise the next mostra could
    // reuse a label about to be deleted.
    m_tooltip.clear();
}

} // namespace orv
