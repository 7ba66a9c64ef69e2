#pragma once

#include "componenti_a/componenti/componenti_time/quadri_time/modelli_schede_quadri.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QWidget;

// Pieces shared by the request cards of the approval pages.
namespace orv {

// The cards' tick box without a label: a square of 20 with rounded corners
// and a black border of 2, black when ticked, whatever its state. Drawn by
// hand: a style sheet per box made the cards slow to build.
QCheckBox *boxSpunta(QWidget *parent);

// A decision box for the keyboard: a Tab stop ringed while it has the focus,
// ticked or cleared by Space or Enter as by a click (once while held).
void boxDaTastiera(QCheckBox *box);

// A tick box in a coloured circle 42 across. A change stores the value in
// `valore`, redraws `scheda` and runs `azione(spuntata)`.
QCheckBox *boxDecisione(QWidget *scheda, const QString &nome, QColor cerchio,
                        std::optional<bool> *valore, std::function<AsyncAction(bool)> azione,
                        bool bloccata, QWidget *parent);

// The approve and reject boxes ("approva_<id>", "rifiuta_<id>") one above
// the other, `spazio` apart, on the values of `modello`.
struct BoxDecisione {
    QWidget *colonna = nullptr;
    QCheckBox *approva = nullptr;
    QCheckBox *rifiuta = nullptr;
};
BoxDecisione colonnaDecisione(QWidget *scheda, const QString &id, ModelloSchedaDecisione *modello,
                              AsyncAction onApprova, AsyncAction onRifiuta, bool bloccata,
                              int spazio);

// The details' grid on the left of a card laid out as a row.
QGridLayout *grigliaDettagli(QWidget *scheda);

// A detail row "label value" in the card's grid; the value is named "riga_<label>".
QLabel *rigaScheda(QGridLayout *griglia, const QString &etichetta, const QString &valore,
                   bool medio);

// The restart icon and "RIVALUTAZIONE: " with the reason ("-" without one).
void rigaRivalutazione(QGridLayout *griglia, const QString &motivo);

// The texts of the grid's rows, "label value" each.
QStringList righeScheda(const QGridLayout *griglia);

// Whether two stored versions of a request differ in `testi` alone: fields a
// card shows as text and that nothing else of the card or of its actions
// reads. Such a change is shown in place, the card and its boxes kept.
bool cambiaSoloTesti(const QVariantMap &prima, const QVariantMap &dopo, const QStringList &testi);

// Shows `testi` in `etichette`, one each, in order.
void mostraTesti(const QList<QLabel *> &etichette, const QStringList &testi);

// The white rounded box with its border in the state's colour.
void disegnaScheda(QWidget *scheda, QColor bordo);

// "d/M H:mm" of a stored date, "-" when missing.
QString giornoOra(bool presente, const QDateTime &d);

} // namespace orv
