#pragma once

#include "platform/core/stream.h"
#include "platform/ui/long_list.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "time_quadri/assenze_query.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orv {

class FFButtonWidget;
class TesselFlowIconButton;

// The page of route "TimeQuadriAssenzeV2": one company's justified absences
// and unjustified runs of one month. HR sees the whole company and may switch
// within its group; everyone else sees their own rows and those below them.
class AssenzePage : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit AssenzePage(std::optional<QString> azienda = std::nullopt, QWidget *parent = nullptr);

    // Company, month, name and kind filters.
    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;

    const std::optional<QString> &azienda() const { return m_azienda; }
    // The company shown.
    QString aziendaInEffetto() const;
    QDate mese() const { return m_mese; }
    bool caricamento() const { return m_caricamento; }
    // Runs `carica` again (also done after a row's sheet closes).
    QCoro::Task<void> carica();
    // F5 and a pull past the list's top: a reload unless one is running.
    void ricaricaSeFermo();

private:
    QCoro::Task<void> avvio();
    QCoro::Task<void> caricaAziende();
    QCoro::Task<void> apriRiga(RigaAssenza riga);
    QCoro::Task<void> cambiaMese(int passo);
    void cambiaAzienda(const QString &azienda);
    void ridisegna();
    void ridisegnaSelettore();
    void ridisegnaCorpo();
    QWidget *rigaWidget(const RigaAssenza &riga, bool inCorso, int indice, QWidget *parent);
    // Brings the list's rows to the loaded ones: unchanged rows keep their card.
    void aggiornaElenco();
    void nominaRighe();
    QString livello() const;
    QString aziendaPropria() const;

    std::optional<QString> m_azienda;
    // The route's company once it is known to be one the user may see.
    QString m_aziendaParametro;
    QDate m_mese;
    QString m_filtroNome;
    QString m_filtroTipo;
    bool m_caricamento = true;
    std::optional<QString> m_errore;
    QList<RigaAssenza> m_righe;
    IdVisibili m_idVisibili;
    bool m_idPronti = false;
    std::optional<QString> m_aziendaScelta;
    QStringList m_aziende;
    bool m_avviata = false;
    core::Subscription m_sottoscrizioneUtente;

    FormFieldController<QString> m_sceltaAzienda;
    FormFieldController<QString> m_sceltaTipo;
    QVBoxLayout *m_postoSelettore = nullptr;
    QWidget *m_selettore = nullptr;
    TesselFlowIconButton *m_precedente = nullptr;
    TesselFlowIconButton *m_successivo = nullptr;
    QLabel *m_etichettaMese = nullptr;
    QLineEdit *m_cerca = nullptr;
    QVBoxLayout *m_postoCorpo = nullptr;
    // The spinner or a message in place of the list.
    QWidget *m_corpo = nullptr;
    // One row of the list: the absence and whether it is in progress.
    struct RigaElencoAssenze {
        RigaAssenza riga;
        bool inCorso = false;
    };
    ui::KeyedListModel<RigaElencoAssenze> *m_modelloRighe = nullptr;
    ui::RowFilter *m_filtroRighe = nullptr;
    ui::LongListView *m_elenco = nullptr;
};

} // namespace orv
