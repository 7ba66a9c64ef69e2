#pragma once

#include "tessel_flow/theme/icons.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QColor>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QFont;
class QLabel;

namespace orv {

// The popups' font: the theme's body text at `size` points, bold or regular.
QFont fontPopup(const QWidget *context, qreal size, bool grassetto);
// A label in that font and colour.
QLabel *etichettaPopup(const QString &testo, qreal size, bool grassetto, QWidget *parent,
                       QColor colore = Qt::black);

// Fill of the popup inputs and list rows.
inline const QColor kCremaPopup = QColor::fromRgba(0xFFFDEFC2);
// Outline and hint of a drop-down that needs attention.
inline const QColor kArancioAvvisoPopup = QColor::fromRgba(0xFFE65100);

// A box with a fill, an outline and rounded corners, clickable when given an
// action; the shape of every brick.
class RiquadroPopup : public QWidget {
    Q_OBJECT
public:
    RiquadroPopup(QColor riempimento, QColor bordo, qreal spessoreBordo, qreal raggio,
                  QWidget *parent = nullptr);

    // With an action the brick is a control: Tab reaches it, Space or Enter press it.
    void setAzione(std::function<void()> azione);
    // Runs the action as a click does; nothing without one.
    void premi();
    void setRiempimento(QColor c) {
        m_riempimento = c;
        update();
    }
    QColor riempimento() const { return m_riempimento; }
    QColor bordo() const { return m_bordo; }
    qreal spessoreBordo() const { return m_spessore; }
    // A radius of half the height: a pill.
    static constexpr qreal kPillola = -1;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_riempimento;
    QColor m_bordo;
    qreal m_spessore;
    qreal m_raggio;
    std::function<void()> m_azione;
    bool m_premuto = false;
};

class VoceMenuPopup : public RiquadroPopup {
    Q_OBJECT
public:
    VoceMenuPopup(const QString &testo, std::function<void()> azione, QWidget *parent = nullptr);
};

class CampoTestoPopup : public RiquadroPopup {
    Q_OBJECT
public:
    CampoTestoPopup(QLineEdit *controllo, const QString &suggerimento,
                    std::function<void(const QString &)> onCambia, QWidget *parent = nullptr);
    QLineEdit *controllo() const { return m_controllo; }

private:
    QPointer<QLineEdit> m_controllo;
};

class IstruzionePopup : public QWidget {
    Q_OBJECT
public:
    explicit IstruzionePopup(const QString &testo, QWidget *parent = nullptr);
};

class TitoloSezionePopup : public QWidget {
    Q_OBJECT
public:
    explicit TitoloSezionePopup(const QString &testo, QWidget *parent = nullptr);
};

// Rows with a check box; a click reports the row's key and its new state,
// the caller rebuilds with its new set.
class ListaSelezionePopup : public QWidget {
    Q_OBJECT
public:
    ListaSelezionePopup(QStringList etichette, std::optional<QStringList> valori,
                        QSet<QString> selezionati, const QString &testoVuoto,
                        std::function<void(const QString &chiave, bool selezionato)> onCambia,
                        QWidget *parent = nullptr);
    // The key of row i (objectName of the row: "riga_selezione_<i>").
    QString chiaveDi(int i) const;

private:
    QStringList m_etichette;
    std::optional<QStringList> m_valori;
};

class ListaSceltaPopup : public QWidget {
    Q_OBJECT
public:
    ListaSceltaPopup(QStringList etichette, const QString &testoVuoto,
                     std::function<void(int)> onScegli, FFIcon icona, QWidget *parent = nullptr);
};

// A row of a choice list: the icon, the label cut to fit and a chevron; a tap
// runs `azione`.
QWidget *rigaSceltaPopup(const QString &nome, const QString &etichetta, const FFIcon &icona,
                         std::function<void()> azione, QWidget *parent);
// What a popup list shows when it has no row.
QWidget *testoVuotoPopup(const QString &testo, QWidget *parent);

class BottoneRossoPopup : public RiquadroPopup {
    Q_OBJECT
public:
    BottoneRossoPopup(const QString &testo, bool occupato, std::function<void()> azione,
                      QWidget *parent = nullptr);
    bool occupato() const { return m_occupato; }
    // Enter in `modulo` presses this button (nothing while it is busy).
    void principaleDi(QWidget *modulo);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_occupato;
};

class BottoneAzzeraPopup : public RiquadroPopup {
    Q_OBJECT
public:
    explicit BottoneAzzeraPopup(std::function<void()> azione, QWidget *parent = nullptr);
};

namespace detail {
// The chips of a single choice, by their texts; the yellow one at `scelto`.
QWidget *sceltaSingolaChips(const QString &titolo, const QStringList &testi, int scelto,
                            std::function<void(int)> onScegli, QWidget *parent);
DropDownStyle stileTendinaPopup(const QString &suggerimento, bool avviso,
                                bool suggerimentoMostrato);
} // namespace detail

// A titled choice of one value among chips ("chip_<i>").
template <typename T>
QWidget *SceltaSingolaPopup(const QString &titolo, QList<T> valori,
                            std::function<QString(const T &)> etichettaDi,
                            std::optional<T> selezionato, std::function<void(const T &)> onScegli,
                            QWidget *parent = nullptr) {
    QStringList testi;
    int scelto = -1;
    for (qsizetype i = 0; i < valori.size(); ++i) {
        testi << etichettaDi(valori[i]);
        if (scelto < 0 && selezionato && valori[i] == *selezionato)
            scelto = int(i);
    }
    return detail::sceltaSingolaChips(
        titolo, testi, scelto,
        [valori, onScegli](int i) {
            if (onScegli && i >= 0 && i < valori.size())
                onScegli(valori[i]);
        },
        parent);
}

// A pill-shaped drop-down list that keeps no selection of its own.
template <typename T> class TendinaPopup : public DropDownBox {
public:
    TendinaPopup(const QString &suggerimento, std::optional<T> valore, QList<T> valori,
                 std::function<QString(const T &)> etichettaDi,
                 std::function<void(const T &)> onCambia, bool avviso = false,
                 QWidget *parent = nullptr)
        : DropDownBox(
              detail::stileTendinaPopup(suggerimento, avviso, !valore || !valori.contains(*valore)),
              false, parent)
        , m_valore(std::move(valore))
        , m_valori(std::move(valori))
        , m_etichettaDi(std::move(etichettaDi))
        , m_onCambia(std::move(onCambia)) {
        setFixedHeight(44);
    }

    int optionCount() const override { return int(m_valori.size()); }
    QString optionLabel(int index) const override {
        return index >= 0 && index < m_valori.size() ? m_etichettaDi(m_valori[index]) : QString();
    }
    bool isTicked(int) const override { return false; }
    QString valueText() const override {
        if (!m_valore || !m_valori.contains(*m_valore))
            return {};
        return m_etichettaDi(*m_valore);
    }

protected:
    void activate(int index) override {
        closeMenu();
        if (index >= 0 && index < m_valori.size() && m_onCambia)
            m_onCambia(m_valori[index]);
    }

private:
    std::optional<T> m_valore;
    QList<T> m_valori;
    std::function<QString(const T &)> m_etichettaDi;
    std::function<void(const T &)> m_onCambia;
};

} // namespace orv
