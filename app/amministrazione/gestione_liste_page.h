#pragma once

#include "amministrazione/pezzi_gestore.h"
#include "backend/schema/aziende_pubbliche_record.h"
#include "backend/schema/liste_record.h"
#include "platform/core/result.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/utils/ridisegno_in_coda.h"

#include <QCoro/QCoroTask>

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace orv {

class PannelloSibe;

// The cards of one company on the group page. The group being edited lives
// here: taken from the record when the body is made and whenever the
// record's document changes, kept across new contents of the same document.
class GestioneListeBody : public QWidget {
    Q_OBJECT
public:
    using Salva = std::function<QCoro::Task<void>(QStringList)>;
    using Crea = std::function<QCoro::Task<void>()>;

    GestioneListeBody(QString azienda, PannelloSibe *pannello, Salva salva, Crea crea,
                      QWidget *parent = nullptr);

    void imposta(const QStringList &nomi, const std::optional<ListeRecord> &record, bool occupato);
    const QStringList &gruppo() const { return m_gruppo; }

private:
    void sincronizza();
    void ridisegna();
    QWidget *cardMancante(QWidget *parent);
    QWidget *cardGruppo(QWidget *parent);

    QString m_azienda;
    Salva m_salva;
    Crea m_crea;
    QStringList m_nomi;
    std::optional<ListeRecord> m_record;
    bool m_occupato = false;
    std::optional<QString> m_documento; // the path the group was taken from ("" for none)
    QStringList m_gruppo;
    FormFieldController<QString> m_aggiungi;
    QVBoxLayout *m_posto = nullptr;
    QWidget *m_interno = nullptr;
    RidisegnoInCoda m_ridisegnoDopo{this, [this] { ridisegna(); }};
};

// The page of route "GestioneListe": one company at a time, its group of
// companies, its missing settings document and who may use the assistant.
class GestioneListePage : public PaginaGestore {
    Q_OBJECT
public:
    explicit GestioneListePage(std::optional<QString> azienda = std::nullopt,
                               QWidget *parent = nullptr);
    ~GestioneListePage() override;

    const std::optional<QString> &azienda() const { return m_parametro; }
    const QString &aziendaScelta() const { return m_azienda; }
    QStringList nomi() const;
    bool occupato() const { return m_occupato; }

private:
    // One company's settings query and its last answer.
    struct StatoListe {
        core::Subscription sottoscrizione;
        bool risposto = false;
        bool fallito = false;
        std::optional<ListeRecord> record;
    };

    void entra() override;
    void esci() override;
    void registroArrivato();
    void scegli(const QString &azienda);
    void apriListe(const QString &azienda);
    void ridisegnaScelta();
    void ridisegnaCorpo();
    QCoro::Task<void> salvaAzienda(QStringList gruppo);
    QCoro::Task<void> creaDoc();
    // Runs one server call (made by `chiamata` only once the page is free)
    // and shows its outcome.
    QCoro::Task<bool> chiamaCF(std::function<QCoro::Task<core::Status>()> chiamata,
                               QString testoSuccesso);

    std::optional<QString> m_parametro;
    QString m_azienda;
    bool m_occupato = false;
    QList<AziendePubblicheRecord> m_registro;
    bool m_registroArrivato = false;
    core::Subscription m_sottoscrizioneRegistro;
    std::map<QString, std::unique_ptr<StatoListe>> m_liste;
    FormFieldController<QString> m_scelta;
    QStringList m_nomiScelta;
    QVBoxLayout *m_postoScelta = nullptr;
    QWidget *m_rigaScelta = nullptr;
    QVBoxLayout *m_postoCorpo = nullptr;
    QWidget *m_corpoMostrato = nullptr;
    GestioneListeBody *m_body = nullptr;
    QString m_aziendaBody;
};

} // namespace orv
