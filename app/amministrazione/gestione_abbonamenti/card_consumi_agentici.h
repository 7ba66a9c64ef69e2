#pragma once

#include "amministrazione/gestione_abbonamenti/consumi_agentici.h"
#include "components/navigazione/componenti_condivisi.h"

namespace orv {

// The year's usage of the assistant by month, company and service. While the
// months load, a small progress indicator takes the place of the rows; a
// failed load says so instead of showing a year without usage.
class CardConsumiAgentici : public RiquadroNav {
    Q_OBJECT
public:
    enum class Stato { Caricamento, Fallito, Pronto };

    CardConsumiAgentici(int anno, Stato stato, const QList<ConsumoMese> &mesi,
                        QWidget *parent = nullptr);

private:
    // A row: the label, then 80 and 96 wide right-aligned columns.
    QWidget *riga(const QString &etichetta, const QString &mezzo, const QString &destra,
                  bool forte = false, bool secondaria = false);
};

} // namespace orv
