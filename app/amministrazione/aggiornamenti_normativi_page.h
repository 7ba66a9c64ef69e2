#pragma once

#include "amministrazione/normativa/logica_normativa.h"
#include "amministrazione/pezzi_gestore.h"
#include "backend/schema/liste_record.h"
#include "platform/core/result.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>

#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace orv {

template <typename T> class FormFieldController;

// The page of route "AggiornamentiNormativi": the archive's rules as they
// stand, the assistant's check of them against the regulations and its
// proposals, for the platform administrator only.
class AggiornamentiNormativiPage : public PaginaGestore {
    Q_OBJECT
public:
    using Chiedi = std::function<QCoro::Task<core::Result<EsitoControllo>>()>;
    using Decidi = std::function<QCoro::Task<std::optional<QString>>(QString)>;

    // With the real server operations.
    explicit AggiornamentiNormativiPage(QWidget *parent = nullptr);
    AggiornamentiNormativiPage(Chiedi chiedi, Decidi applica, Decidi scarta,
                               QWidget *parent = nullptr);
    ~AggiornamentiNormativiPage() override;

    // A check asked from here is in flight, or the last stored one is running.
    bool occupato() const;
    // How many live reads the page holds open.
    int lettureAperte() const { return int(m_letture.size()); }

private:
    void entra() override;
    void esci() override;
    void ridisegna();
    QWidget *testata(QWidget *parent, const QList<RigaNormativa> &righe);
    QWidget *listaProposte(QWidget *parent);
    QWidget *cardProposta(const PropostaNormativa &p, QWidget *parent);
    QWidget *tabella(const QList<RigaNormativa> &righe, QWidget *parent);
    qint64 intervallo() const;

    QCoro::Task<void> controlla();
    QCoro::Task<void> decidi(PropostaNormativa proposta, bool applica);
    QCoro::Task<void> cambiaIntervallo(int mesi);
    void apriFonte(const QString &url);
    void snack(const QString &testo);

    Chiedi m_chiedi;
    Decidi m_applica;
    Decidi m_scarta;

    std::optional<QList<DocCategorieRecord>> m_categorie;
    bool m_categorieFinite = false;
    std::optional<ListeRecord> m_tutte;
    std::optional<ControlloNormativo> m_ultimo;
    std::optional<ControlloNormativo> m_ultimoOk;
    QList<PropostaNormativa> m_proposte;
    bool m_richiesta = false;
    QSet<QString> m_inDecisione;
    FormFieldController<int> *m_intervallo = nullptr;
    std::vector<core::Subscription> m_letture;
};

} // namespace orv
