#pragma once

#include "tessel_flow/widgets/interruttore_on_off.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

namespace orv {

// The switch of one boolean company parameter; read-only without a handler.
class InterruttoreParametro : public InterruttoreOnOff {
    Q_OBJECT
public:
    InterruttoreParametro(bool valore, std::function<void(bool)> onChanged,
                          QWidget *parent = nullptr);
    void imposta(bool valore, std::function<void(bool)> onChanged);

private:
    std::function<void(bool)> m_onChanged;
    bool m_valore = false;
};

// The unit leave is counted in: "Giornata intera" or "A ore".
class SceltaClusterFerie : public QWidget {
    Q_OBJECT
public:
    SceltaClusterFerie(bool aOre, std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    void imposta(bool aOre, std::function<void(bool)> onChanged);

private:
    class Pillola;
    Pillola *m_giornata;
    Pillola *m_ore;
    std::function<void(bool)> m_onChanged;
};

} // namespace orv
