#pragma once

#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "rspp/sollecito_rspp.h"

#include <QPointer>

class QLineEdit;
class QPlainTextEdit;

namespace orv {

struct DatiPaginaArchivio;

// The reminder dialog: recipients, subject and text, then the send.
class PopupSollecito : public CornicePopup {
    Q_OBJECT
public:
    PopupSollecito(QString etichettaAmbito, QStringList aziende, QList<HrSollecito> hr,
                   QString oggetto, QString testo, qreal larghezza, QWidget *parent = nullptr);

private:
    void ridisegnaChip();
    QCoro::Task<void> _invia();

    QStringList m_aziende;
    QList<HrSollecito> m_hr;
    QStringList _scelti;
    bool m_casellaHr = true;
    bool m_copia = true;
    bool m_occupato = false;
    QPointer<QLineEdit> _oggetto;
    QPointer<QPlainTextEdit> _testo;
    QWidget *m_chip = nullptr;
    QWidget *m_posto = nullptr;
};

// A full capsule outlined 1.5 with an icon of 18 and a bold text; tappable
// when given an action.
class PillolaAvviso : public RiquadroPopup {
    Q_OBJECT
public:
    PillolaAvviso(const QString &icona, const QString &testo, QColor riempimento,
                  QWidget *parent = nullptr);
    QString testo() const { return m_testo; }

private:
    QString m_testo;
};

// The reminder button of the action line; nullptr for whom it is hidden from.
QWidget *bottoneSollecito(QWidget *parent, const DatiPaginaArchivio &dati);

} // namespace orv
