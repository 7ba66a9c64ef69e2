#pragma once

#include "platform/core/delay.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <memory>

namespace rlottie {
class Animation;
}

namespace orv::ui {

// Plays a Lottie animation (a JSON file or Qt resource) in a loop, fitted
// into the widget's box. Frames follow the platform clock.
class LottiePlayer : public QWidget {
    Q_OBJECT
public:
    explicit LottiePlayer(const QString &path, QWidget *parent = nullptr);
    ~LottiePlayer() override;

    bool isValid() const { return m_animation != nullptr; }
    int totalFrames() const;
    double frameRate() const;
    // The frame due now (from the time played so far).
    int currentFrame() const;
    // The rendered image of the current frame at the widget's size.
    QImage currentImage();

    void setBoxSize(const QSizeF &size);
    QSize sizeHint() const override;

protected:
    // Frames are only redrawn while the player is on show.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void tick();

    std::unique_ptr<rlottie::Animation> m_animation;
    core::Timer m_timer;
    std::chrono::milliseconds m_interval{33};
    QDateTime m_started;
    int m_frame = 0;
    QImage m_image;
    int m_imageFrame = -1;
    QSizeF m_box{90, 70.01};
};

} // namespace orv::ui
