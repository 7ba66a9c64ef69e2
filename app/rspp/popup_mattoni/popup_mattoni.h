#pragma once

#include "platform/ui/overlay.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

// Resize bounds of a popup frame.
inline constexpr qreal kPopupLarghezzaMinima = 280;
inline constexpr qreal kPopupAltezzaMinima = 200;
inline constexpr qreal kPopupMargineFinestra = 16;
inline constexpr qreal kPopupAltezzaMassima = 560;
inline constexpr int kPopupFinestraPerGrip = 700;

// The size after a resize drag: current size plus the delta, kept between the
// minimum and the window less its margin (the minimum when the window is
// smaller than that).
QSizeF dimensioneRidimensionata(QSizeF attuale, QPointF delta, QSizeF finestra);

// The host's move and resize actions, offered to the frame below it.
class ControlliPopupMobile : public QObject {
    Q_OBJECT
public:
    explicit ControlliPopupMobile(QObject *parent = nullptr)
        : QObject(parent) {}

    std::function<void(QPointF delta)> sposta;
    std::function<void(QPointF delta, QSizeF misurata)> ridimensiona;

    std::optional<QSizeF> dimensione() const { return m_dimensione; }
    // Tells the frames only when the chosen size really changes.
    void setDimensione(std::optional<QSizeF> d);

    // The nearest controls above the widget, or nullptr outside a host.
    static ControlliPopupMobile *of(const QWidget *context);

Q_SIGNALS:
    // The chosen size or the window around the host changed.
    void cambiati();

private:
    std::optional<QSizeF> m_dimensione;
};

// The host of a desktop popup: a transparent area over the whole window that
// closes the popup when clicked ("fuori_popup"), and the popup centred on it,
// moved by the offset and sized by the chosen size.
class PopupMobile : public QWidget {
    Q_OBJECT
public:
    explicit PopupMobile(QWidget *popup, QWidget *parent = nullptr);

    QPointF offset() const { return m_offset; }
    std::optional<QSizeF> dimensioneScelta() const { return m_controlli->dimensione(); }
    ControlliPopupMobile *controlli() const { return m_controlli; }
    QWidget *popup() const { return m_popup; }

    // Covers whatever the overlay gives it.
    QSize sizeHint() const override { return {1 << 16, 1 << 16}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sposta(QPointF delta);
    void ridimensiona(QPointF delta, QSizeF misurata);
    void posiziona();

    QWidget *m_fuori = nullptr;
    QPointer<QWidget> m_popup;
    ControlliPopupMobile *m_controlli = nullptr;
    QPointF m_offset;
};

// The popup frame: a white card with a black outline and a hard shadow, the
// children 10 apart, a drag handle when hosted and a resize grip when it may
// be resized and the window is at least 700 wide.
class CornicePopup : public QWidget {
    Q_OBJECT
public:
    CornicePopup(QList<QWidget *> figli, qreal larghezza = 320, bool ridimensionabile = false,
                 QWidget *parent = nullptr);

    qreal larghezza() const { return m_larghezza; }
    bool ridimensionabile() const { return m_ridimensionabile; }
    bool gripMostrato() const { return m_grip && !m_grip->isHidden(); }
    bool manigliaMostrata() const { return m_maniglia && !m_maniglia->isHidden(); }

    QSize sizeHint() const override;
    ~CornicePopup() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void collegaControlli();
    void aggiorna();
    void piazzaGrip();
    void piazzaOmbra();

    qreal m_larghezza;
    bool m_ridimensionabile;
    QWidget *m_maniglia = nullptr;
    QWidget *m_spazioGrip = nullptr;
    QWidget *m_grip = nullptr;
    QPointer<ControlliPopupMobile> m_controlli;
    // The hard shadow, a sibling under the frame (see piazzaOmbra).
    QPointer<QWidget> m_ombra;
};

// Shows the popup in a PopupMobile over the dimmed window; completes with the
// value the popup closed itself with (chiudiPopup), or an invalid value when
// it was closed by a click outside or its page went away.
QCoro::Task<QVariant> mostraPopupRspp(QWidget *context, QWidget *popup);

template <typename T>
QCoro::Task<std::optional<T>> mostraPopupRsppFor(QWidget *context, QWidget *popup) {
    const QVariant v = co_await mostraPopupRspp(context, popup);
    if (!v.isValid() || !v.canConvert<T>())
        co_return std::nullopt;
    co_return v.value<T>();
}

// Closes the popup that holds `inside` with a value for its caller.
bool chiudiPopup(const QWidget *inside, QVariant esito = {});

// A short message at the bottom of the window (4 seconds).
void snackPopup(QWidget *context, const QString &testo);

// Closes the popup that holds `context` without a result, then shows the text
// on the window it was over.
void chiudiPopupConEsito(QWidget *context, const QString &testo);

} // namespace orv
