#pragma once

#include "components/navigazione/componenti_condivisi.h"
#include "custom_code/actions/result_map.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QString>
#include <QVariantAnimation>

class QLabel;

// The pieces the HR day sheets share: their panel, close button, error banner,
// full-width button, and the way they close.
namespace orv {

// A white sheet panel with rounded top corners (and all corners with `tuttiGliAngoli`).
void preparaPannelloFoglio(RiquadroNav *pannello, bool tuttiGliAngoli = false);

// The circular close button with a cross ("chiudi"): closes the sheet holding it.
QWidget *bottoneChiudiFoglio(QWidget *foglio);

// A hidden red line ("avviso_errore") that mostraErrore fills with
// "Errore: " and the reason; nascondiErrore hides it again.
QLabel *avvisoErrore(QWidget *parent);
void mostraErrore(QLabel *avviso, const QString &motivo);
void nascondiErrore(QLabel *avviso);

// The full-width filled button of a sheet, in the primary teal (grey without an action).
FFButtonWidget *bottoneFoglio(const QString &testo, AsyncAction azione, QWidget *parent,
                              qreal altezza = 44);

// The reason of a failed server result: the first non-empty of `motivo` and
// `error` (in that order, or the other way round with `errorePrima`), else
// "errore sconosciuto".
QString motivoFallimento(const ResultMap &esito, bool errorePrima = false);

// Whether the sheet holding `dentro` is the topmost open sheet or dialog of its window.
bool foglioInCima(const QWidget *dentro);

// Closes the sheet holding `dentro` without a value.
void chiudiFoglio(const QWidget *dentro);

} // namespace orv

namespace orv {

// A turning progress circle in the primary teal.
class CerchioAvanzamento : public QWidget {
    Q_OBJECT
public:
    explicit CerchioAvanzamento(int lato, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVariantAnimation m_giro;
};

} // namespace orv
