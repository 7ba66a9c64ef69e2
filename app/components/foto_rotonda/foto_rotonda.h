#pragma once

#include "tessel_flow/theme/icons.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace orv {

// A round picture loaded from an address (through the application's HTTP
// fetcher), cropped to fill a circle of `lato`. While it loads, and when the
// address is empty or does not give a picture, the icon stands in its place,
// shrunk to fit.
class FotoRotonda : public QWidget {
    Q_OBJECT
public:
    FotoRotonda(const QString &indirizzo, int lato, const FFIcon &icona, QWidget *parent = nullptr);

    QString indirizzo() const { return m_indirizzo; }
    // The picture is shown (not the icon).
    bool mostraFoto() const { return !m_foto.isNull(); }
    // The load has ended, with a picture or without.
    bool caricamentoFinito() const { return m_finito; }

Q_SIGNALS:
    void caricamentoTerminato();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> carica();

    QString m_indirizzo;
    FFIcon m_icona;
    QPixmap m_foto;
    bool m_finito = false;
};

} // namespace orv
