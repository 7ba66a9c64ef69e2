#pragma once

#include "amministrazione/consulenti/gestisci_incarichi.h"
#include "platform/core/result.h"
#include "tessel_flow/router/nav.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace orv {

// The page of route "GestioneIncarichi": the safety-role assignments of the
// companies the HR office or the administrator manages, one row per person
// and figure, with their actions.
class GestioneIncarichiPage : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit GestioneIncarichiPage(QWidget *parent = nullptr);

    // The two filters and the row at the top of the view.
    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;
    // A write whose outcome is still to be shown.
    bool lavoroInCorso() const override { return m_scritture > 0; }

    bool caricamento() const { return m_caricamento; }

    // The row at the top of the view (its object name) and how far into it
    // the view starts.
    struct RigaInCima {
        QString riga;
        int scarto = 0;
    };

private:
    // The load, in its order; the error carries the text to show.
    QCoro::Task<core::Result<DatiPannello>> carica();
    QCoro::Task<void> ricarica();
    void ridisegna();
    QWidget *pannello(QWidget *parent);
    QWidget *riga(const Incarico &incarico, const QDateTime &adesso, QWidget *parent);

    // The common write: the call, its message, a reload on success.
    QCoro::Task<void> esegui(ResultMap argomenti, QString messaggio,
                             std::function<std::optional<QString>(const ResultMap &)> daDati = {});
    QCoro::Task<void> nuovo();
    QCoro::Task<void> nomina(Incarico incarico);
    QCoro::Task<void> proroga(Incarico incarico);
    QCoro::Task<void> revoca(Incarico incarico);
    QCoro::Task<void> aperture(Incarico incarico);

    bool m_ammesso = false;
    std::optional<DatiPannello> m_dati;
    std::optional<QString> m_errore;
    bool m_caricamento = false;
    std::optional<QString> m_filtroFigura;
    std::optional<QString> m_filtroAzienda;
    int m_scritture = 0;
    // Brings the view back to `m_inCima` once its row is laid out.
    void riportaInCima();

    // Where the panel was scrolled before the page was let go, until reached.
    std::optional<RigaInCima> m_inCima;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_attesa = nullptr;
};

} // namespace orv
