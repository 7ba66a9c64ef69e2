/*
 * Fetches a picture from a text address and paints it inside a circle, or paints an icon while no
 * picture is held. The constructor starts the load, a coroutine that stores the picture only once
 * it has decoded, then marks the load as ended, asks for a repaint and emits the signal. A failed
 * download or a bad image ends the same way, with a debug line and the icon left in place.
 * Painting looks only at whether m_foto is null, so it can run at any point of the load.
 */
#include "components/foto_rotonda/foto_rotonda.h"

#include "custom_code/actions/action_services.h"
#include "platform/desktop/http_fetcher.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace orv {

FotoRotonda::FotoRotonda(const QString &indirizzo, int lato, const FFIcon &icona, QWidget *parent)
    : QWidget(parent)
    , m_indirizzo(indirizzo.trimmed())
    , m_icona(icona) {
    setFixedSize(lato, lato);
    // With an empty address or no fetcher the coroutine never suspends, so the signal fires before
    // a caller can connect; caricamentoFinito() covers that case.
    carica();
}

QCoro::Task<void> FotoRotonda::carica() {
    const std::shared_ptr<desktop::HttpFetcher> fetcher = httpFetcher();
    QPointer<FotoRotonda> self(this);
    if (!m_indirizzo.isEmpty() && fetcher) {
        const QUrl url(m_indirizzo);
        const core::Result<QByteArray> dati = co_await fetcher->get(url);
        // The widget can be destroyed during the request, so no member may be touched before this
        // check.
        if (!self)
            co_return;
        if (dati.ok()) {
            QPixmap foto;
            if (foto.loadFromData(dati.value()))
                m_foto = foto;
            else
                qDebug().noquote() << "FotoRotonda: non è un'immagine:" << m_indirizzo;
        } else {
            qDebug().noquote() << "FotoRotonda: non carico" << m_indirizzo << "-"
                               << dati.error().message;
        }
    }
    m_finito = true;
    update();
    Q_EMIT caricamentoTerminato();
}

void FotoRotonda::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    if (!m_foto.isNull()) {
        QPainterPath cerchio;
        cerchio.addEllipse(r);
        p.setClipPath(cerchio);
        // Cropped to fill: the shorter side fits, the longer one is cut evenly.
        const QSizeF sorgente = m_foto.size();
        // A 200x100 picture in a 50 wide circle gets max(0.25, 0.5) = 0.5: it is drawn 100x50 and
        // loses 25 on the left and on the right.
        const qreal scala = std::max(r.width() / sorgente.width(), r.height() / sorgente.height());
        const QSizeF mostrata = sorgente * scala;
        const QRectF dest(r.center().x() - mostrata.width() / 2,
                          r.center().y() - mostrata.height() / 2, mostrata.width(),
                          mostrata.height());
        p.drawPixmap(dest, m_foto, QRectF(QPointF(0, 0), sorgente));
        return;
    }
    if (m_icona.isNull())
        return;
    // The icon keeps its own size when it fits and is never enlarged: 24 stays 24 in a 40 wide
    // widget and becomes 16 in a 16 wide one.
    const qreal lato = std::min<qreal>(m_icona.size, std::min(r.width(), r.height()));
    const QPixmap icona = iconPixmap(m_icona.name, lato, m_icona.color.value_or(QColor(Qt::black)),
                                     devicePixelRatioF());
    p.drawPixmap(QRectF(r.center().x() - lato / 2, r.center().y() - lato / 2, lato, lato), icona,
                 QRectF(icona.rect()));
}

} // namespace orv
