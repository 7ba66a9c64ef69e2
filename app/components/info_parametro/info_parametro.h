#pragma once

#include "platform/core/clock.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace orv {

// The help icon of one parameter: a tap shows its text for 12 s, resting the
// pointer on it shows the text after 300 ms. A blank text shows nothing.
class InfoParametro : public QWidget {
    Q_OBJECT
public:
    InfoParametro(const QString &chiave, const QString &testo,
                  std::optional<QColor> colore = std::nullopt, QWidget *parent = nullptr);
    ~InfoParametro() override;

    QSize sizeHint() const override;
    // The tooltip on show, or nullptr.
    QLabel *tooltip() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void mostra(std::optional<std::chrono::milliseconds> durata);
    void nascondi();

    QString m_testo;
    std::optional<QColor> m_colore;
    QPointer<QLabel> m_tooltip;
    std::unique_ptr<core::TimerToken> m_attesaHover;
    std::unique_ptr<core::TimerToken> m_chiusura;
};

} // namespace orv
