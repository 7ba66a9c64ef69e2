/*
 * Plays a vector animation by the clock rather than by counting ticks. The constructor loads the
 * data and notes the start time; while the widget is shown, a timer compares the frame due now
 * with the last one and asks for a repaint when they differ. Painting then renders that frame into
 * a cached image. When loading fails there is no animation, and the widget draws nothing.
 */
#include "platform/ui/lottie_player.h"

#include <QFile>
#include <QPainter>

#include <rlottie.h>

#include <cmath>

namespace orv::ui {

LottiePlayer::LottiePlayer(const QString &path, QWidget *parent)
    : QWidget(parent) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("ui: cannot open animation %s", qPrintable(path));
        return;
    }
    const QByteArray json = file.readAll();
    m_animation =
        rlottie::Animation::loadFromData(json.toStdString(), path.toStdString(), "", false);
    // Dropping an animation without frames also keeps the modulo in currentFrame from dividing by
    // zero.
    if (!m_animation || m_animation->totalFrame() == 0) {
        qWarning("ui: not a playable animation: %s", qPrintable(path));
        m_animation.reset();
        return;
    }
    m_started = core::clock().now();
    const double fps = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30;
    m_interval = std::chrono::milliseconds(std::max(1, int(std::lround(1000.0 / fps))));
}

// Defined here because the header only forward-declares the animation type, which unique_ptr must
// see whole to delete.
LottiePlayer::~LottiePlayer() = default;

void LottiePlayer::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_animation)
        m_timer.start(m_interval, [this] { tick(); });
}

void LottiePlayer::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

int LottiePlayer::totalFrames() const {
    return m_animation ? int(m_animation->totalFrame()) : 0;
}

double LottiePlayer::frameRate() const {
    return m_animation ? m_animation->frameRate() : 0;
}

void LottiePlayer::setBoxSize(const QSizeF &size) {
    m_box = size;
    updateGeometry();
}

QSize LottiePlayer::sizeHint() const {
    return {int(std::ceil(m_box.width())), int(std::ceil(m_box.height()))};
}

int LottiePlayer::currentFrame() const {
    if (!m_animation)
        return 0;
    const qint64 elapsed = std::max<qint64>(0, m_started.msecsTo(core::clock().now()));
    const auto frames = qint64(m_animation->totalFrame());
    // At 30 fps, 2500 ms give frame 75; in a loop of 60 frames that is 75 % 60 = 15. Time spent
    // hidden counts too, as the start time stays put.
    const auto frame = qint64(std::floor(double(elapsed) * m_animation->frameRate() / 1000.0));
    return int(frame % frames);
}

void LottiePlayer::tick() {
    const int next = currentFrame();
    if (next != m_frame) {
        m_frame = next;
        update();
    }
}

QImage LottiePlayer::currentImage() {
    if (!m_animation || width() <= 0 || height() <= 0)
        return {};
    m_frame = currentFrame();
    const qreal dpr = devicePixelRatioF();
    const QSize px(int(width() * dpr), int(height() * dpr));
    if (m_imageFrame == m_frame && m_image.size() == px)
        return m_image;
    m_image = QImage(px, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(m_image.bits()), size_t(px.width()),
                             size_t(px.height()), size_t(m_image.bytesPerLine()));
    m_animation->renderSync(size_t(m_frame), surface);
    // Without the ratio, a 2x screen would draw the image at twice the widget's size.
    m_image.setDevicePixelRatio(dpr);
    m_imageFrame = m_frame;
    return m_image;
}

void LottiePlayer::paintEvent(QPaintEvent *) {
    const QImage img = currentImage();
    if (img.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), img);
}

} // namespace orv::ui
