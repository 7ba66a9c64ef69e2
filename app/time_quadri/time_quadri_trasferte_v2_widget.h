#pragma once

#include "backend/schema/richiesta_trasferta_record.h"
#include "time_quadri/modelli_quadri.h"
#include "time_quadri/pagina_decisioni.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace orv {

class TimeQuadroTrasferteWidget;

using PaginaTrasferte = PaginaDecisioni<TimeQuadriTrasferteV2Model, RichiestaTrasfertaRecord,
                                        TimeQuadroTrasferteWidget>;

// The page of route "timeQuadriTrasferteV2": travel requests decided once,
// through the server, with the role the employee travels in. The role is one
// for the whole page: the last role box ticked or unticked on a new request;
// until one is, each new request shows and sends its own stored role.
class TimeQuadriTrasferteV2Widget : public PaginaTrasferte {
    Q_OBJECT
public:
    explicit TimeQuadriTrasferteV2Widget(QWidget *parent = nullptr);

protected:
    QString chiaveVista() const override;

private:
    // Sets the page's role (empty: none) and redraws the new requests' cards.
    void scegliRuolo(const QString &ruolo);
    // The role boxes of the new requests' cards shown show what an approval sends.
    void mostraRuoloSulleSchede();
    // The role a new request with stored role `salvato` shows and sends: the
    // page's pick while in effect, else its own.
    QString ruoloMostrato(const QString &salvato) const;
    static QCoro::Task<ResultMap> decidiTrasferta(QPointer<TimeQuadriTrasferteV2Widget> self,
                                                  QString id, QString verbo, bool nuova,
                                                  QString ruoloSalvato);
};

} // namespace orv
