#pragma once

#include "amministrazione/time_h_rsetting_v2/parametri_azienda.h"
#include "amministrazione/time_h_rsetting_v2/valori_orari.h"
#include "backend/schema/liste_record.h"
#include "custom_code/actions/result_map.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/utils/ridisegno_in_coda.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QMouseEvent;
class QScrollArea;
class QVBoxLayout;

namespace orv {

// The page of route "timeHRsettingV2": one company's time rules, switches,
// closing days and the absence kinds shared by every company.
class TimeHRsettingV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeHRsettingV2Widget(QWidget *parent = nullptr);
    ~TimeHRsettingV2Widget() override;

    // The whole save, as the button runs it; true when every step succeeded.
    // The closures, switches and kinds as stored, dropping what a failed save kept.
    void mostraSezioniSalvate();
    QCoro::Task<bool> salva();

protected:
    // A tap outside a field takes the keyboard focus away.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applicaAutoSelezioneAzienda();
    void scegliAzienda(const QString &azienda);
    QCoro::Task<void> leggiAzienda(QString azienda, bool azzera);
    void seguiListe();
    // A settings query ended without an answer: the read failure replaces the form.
    void letturaFallita();
    void nuovaListe(const QList<ListeRecord> &lista);
    void nuovaTutte(const QList<ListeRecord> &lista);
    QCoro::Task<void> contaPending();
    void ridisegna();
    QWidget *intestazione(QWidget *parent);
    QWidget *erroreLettura(QWidget *parent);
    QWidget *modulo(QWidget *parent, const ListeRecord &documento);
    void montaBarra();
    // The chosen company's own document has been read: its save may run.
    bool recordPronto() const;

    QCoro::Task<bool> salvaOrariEPaghe();
    // The administrator changed the absence kinds (and left some).
    bool tipologieDaSalvare() const;
    // `giaSalvato` follows the error text: what earlier steps of the save kept.
    QCoro::Task<bool> chiamaGestisciListe(ResultMap argomenti, QString testoSuccesso,
                                          QString giaSalvato);
    QCoro::Task<void> scegliOrario(std::optional<QDateTime> *scelto,
                                   std::optional<QDateTime> *campo);
    QCoro::Task<void> scegliChiusura();

    ValoriOrari m_valori;
    // The number fields' errors of the last refused save, by key.
    QMap<QString, QString> m_erroriNumeri;
    std::optional<QString> m_azienda;
    std::optional<ListeRecord> m_recordAzienda;
    // The company whose read filled m_recordAzienda.
    std::optional<QString> m_recordPer;
    // The failure of the last read of the chosen company, shown with "Riprova".
    std::optional<QString> m_erroreLettura;
    bool m_inModifica = false;
    // True from a press of the save button to the end of its last step.
    bool m_salvando = false;
    QStringList m_aziende;
    bool m_aziendeArrivate = false;
    int m_pending = 0;
    bool m_listeArrivata = false;
    bool m_listeFallita = false;
    std::optional<ListeRecord> m_liste;
    std::optional<ListeRecord> m_tutte;
    StatoParametriAzienda m_sezioni;
    std::optional<QString> m_sezioniPer;
    QString m_percorsoSezioni;
    QString m_percorsoTutte;
    std::optional<QDateTime> m_inizioScelto;
    std::optional<QDateTime> m_inizioPausaScelto;
    std::optional<QDateTime> m_finePausaScelto;
    FormFieldController<QString> m_aziendaController;
    FormFieldController<QString> m_approvatoreController;

    core::Subscription m_subUtente;
    core::Subscription m_subAziende;
    core::Subscription m_subListe;
    core::Subscription m_subTutte;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_postoBarra = nullptr;
    // A redraw after the handler that asks for it (a switch, a choice) has returned.
    RidisegnoInCoda m_ridisegnoDopo{this, [this] { ridisegna(); }};
};

} // namespace orv
