#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace orv {

// Where a query's stream or one-shot read stands.
enum class StatoConnessione { nessuna, inAttesa, attiva, conclusa };

// A query's state as a section sees it: its connection state and its data.
template <typename T> struct InstantaneaQuery {
    StatoConnessione stato = StatoConnessione::nessuna;
    std::optional<T> dati;
};

// The standard waiting look: a black progress circle 50 by 50, centred.
// A smaller one (a list or a line that waits) takes its side, colour and stroke.
class AttesaStandard : public QWidget {
    Q_OBJECT
public:
    explicit AttesaStandard(QWidget *parent = nullptr, int lato = 50,
                            QColor colore = QColor(Qt::black), qreal tratto = 4);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_angolo = 0;
    int m_lato;
    QColor m_colore;
    qreal m_tratto;
};

// The standard read failure: a centred sentence (a page may word it its own way).
class ErroreLettura : public QWidget {
    Q_OBJECT
public:
    explicit ErroreLettura(QWidget *parent = nullptr, const QString &testo = testoStandard());
    static QString testoStandard() {
        return QStringLiteral("Lettura non riuscita. Riprova ad aprire la pagina.");
    }
};

// What a section shows in place of its content: nothing (nullptr) when data
// is there; the waiting look while the query has not finished; the read
// failure when it finished without data.
QWidget *statoQuery(StatoConnessione stato, bool haDati, QWidget *parent = nullptr);

template <typename T> QWidget *statoQuery(const InstantaneaQuery<T> &q, QWidget *parent = nullptr) {
    return statoQuery(q.stato, q.dati.has_value(), parent);
}

} // namespace orv
