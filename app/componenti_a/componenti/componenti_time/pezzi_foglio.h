#pragma once

#include "custom_code/actions/result_map.h"
#include "tessel_flow/widgets/azioni_in_corso.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// The pieces every request sheet is made of.
namespace orv {

// The sheet's card: white with rounded upper corners, the close button at the
// right ("foglio_chiudi", which closes without sending) and below it a column
// of rows 18 apart that scrolls when the window is too low.
class FoglioRichiesta : public QWidget {
    Q_OBJECT
public:
    explicit FoglioRichiesta(QWidget *parent = nullptr);
    QVBoxLayout *righe() const { return m_righe; }
    // Closes the sheet that holds this card.
    void chiudi();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVBoxLayout *m_righe = nullptr;
};

// Opens a request sheet the way the requests page does: a modal bottom sheet
// on a transparent background that a tap outside closes; completes once the
// sheet has closed, however it closed.
QCoro::Task<void> apriFoglioRichiesta(QWidget *context, QWidget *foglio);

// The date and the time picker in the application's look.
QCoro::Task<std::optional<QDate>> scegliGiornoRichiesta(QWidget *context, QDate iniziale,
                                                        QDate primo);
QCoro::Task<std::optional<QTime>> scegliOraRichiesta(QWidget *context, QTime iniziale);
// A day and then a time of it, local; nothing unless both were chosen.
QCoro::Task<std::optional<QDateTime>> scegliMomentoRichiesta(QWidget *context, QDate iniziale,
                                                             QDate primo, QTime oraIniziale);

// A button whose enabling the sheet sets from its step; disabled, it keeps its
// look unless it has a look of its own for that.
class BottoneFoglio : public QWidget {
    Q_OBJECT
public:
    BottoneFoglio(const QString &testo, const QString &chiave, AsyncAction azione,
                  const FFButtonOptions &aspetto, std::optional<FFButtonOptions> aspettoInattivo,
                  QWidget *parent = nullptr);
    void setAttivo(bool attivo);
    bool attivo() const { return m_attivo; }
    FFButtonWidget *bottone() const { return m_bottone; }
    // Enter in a one-line field of `modulo` presses this button while it is
    // enabled; kept across the rebuilds of the button.
    void rendiPrincipale(QWidget *modulo);

private:
    void costruisci();

    QString m_testo;
    QString m_chiave;
    AzioniInCorso m_inCorso;
    AsyncAction m_azione;
    FFButtonOptions m_aspetto;
    std::optional<FFButtonOptions> m_aspettoInattivo;
    bool m_attivo = true;
    QPointer<FFButtonWidget> m_bottone;
    QPointer<QWidget> m_modulo;
};

// A button that opens a picker.
BottoneFoglio *bottoneScelta(const QString &testo, const QString &chiave, AsyncAction azione,
                             QWidget *parent);
// The send button: teal when enabled, pale yellow when not.
BottoneFoglio *bottoneInvio(const QString &testo, AsyncAction azione, QWidget *parent);

// The large text of a chosen date-time in `formato`, "00:00" while none.
QLabel *etichettaValore(const QString &chiave, QWidget *parent);
void mostraValore(QLabel *etichetta, const QString &formato,
                  const std::optional<QDateTime> &valore);

// "DURATA" at the left and the length at the right ("periodo_durata").
QWidget *rigaDurata(QLabel **valore, QWidget *parent);

// A one-line text field with a hint; input stops at `massimo` characters.
QLineEdit *campoFoglio(const QString &chiave, const QString &suggerimento, int massimo,
                       QWidget *parent);

// The referent's name and e-mail. The e-mail is taken once, when the box is
// made; the name follows the signed-in user's record.
class RiquadroReferente : public QWidget {
    Q_OBJECT
public:
    RiquadroReferente(const QString &etichettaNome, const QString &etichettaEmail,
                      std::optional<int> larghezzaEmail, QWidget *parent = nullptr);
    QString email() const;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    // A long address is shown from its start, its end elided; the whole one
    // is sent and shown as the field's tooltip.
    void elidi();

    QLineEdit *m_email = nullptr;
    QString m_emailIntera;
};

// The end of every send: the outcome as a short message, then the sheet
// closes, after a failure as after a success.
void concludiInvio(QWidget *foglio, const ResultMap &risultato, const QString &testoSuccesso,
                   const QString &testoErrore);

// The refusal of a period of hours that ends before it begins: the message,
// and the sheet stays open.
bool rifiutaFinePrimaDellInizio(QWidget *foglio, const std::optional<QDateTime> &inizio,
                                const std::optional<QDateTime> &fine);

} // namespace orv
