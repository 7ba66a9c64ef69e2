#pragma once

#include <QAbstractButton>

namespace orv {

// A painted on/off switch. Clicking flips it only when it has a handler (the
// caller stores the new value and sets it back with setChecked); without one it
// is shown disabled.
class InterruttoreOnOff : public QAbstractButton {
    Q_OBJECT
public:
    enum class Aspetto {
        BiancoSuNero, // white thumb on a black track in both positions
        PolliceTeal,  // the thumb turns teal when on
    };

    explicit InterruttoreOnOff(Aspetto aspetto = Aspetto::BiancoSuNero, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The focus ring in another colour (white on the theme's colour).
    void setColoreAnello(const QColor &colore);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Aspetto m_aspetto;
};

} // namespace orv
