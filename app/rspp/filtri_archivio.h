#pragma once

#include "backend/schema/doc_categorie_record.h"
#include "rspp/dati_archivio.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "rspp/vista_archivio.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

// Categories as a filter section receives them: none while they load.
struct CategorieFiltro {
    std::optional<QList<DocCategorieRecord>> elenco;
    bool fallite = false;
};

// The employee filter sections. The chips are named "<section>:<label>"
// ("ordina:Numero ID", "stato:Critici", "incarico:Tutti"), the mode halves
// "modalita_detentore" / "modalita_mancante", the categories "categoria_" + code.
struct ParametriFiltriDipendenti {
    CategorieFiltro categorie;
    FiltriDipendenti valori;
    std::function<void(std::optional<QString>)> onCategoria;
    std::function<void(ModalitaFiltroDoc)> onModalita;
    std::function<void(std::optional<FiltroStato>)> onStato;
    std::function<void(OrdinamentoDip)> onOrdinamento;
    QStringList incarichi;
    // Without it there is no role section.
    std::function<void(std::optional<QString>)> onIncarico;
};
QWidget *SezioniFiltraDipendenti(const ParametriFiltriDipendenti &p, QWidget *parent = nullptr);

// The same sections in a popup, on its own copy; "AZZERA" and "APPLICA"
// report the four values and close, any other close changes nothing.
class PopupFiltraDipendenti : public CornicePopup {
    Q_OBJECT
public:
    PopupFiltraDipendenti(const FiltriDipendenti &valori,
                          std::function<void(const FiltriDipendenti &)> applica,
                          QWidget *parent = nullptr);

private:
    QCoro::Task<void> carica();
    void ridisegna();

    FiltriDipendenti m_copia;
    CategorieFiltro m_categorie;
    std::function<void(const FiltriDipendenti &)> m_applica;
    QWidget *m_posto = nullptr;
};

// The document filter sections; the date rows are "filtro_dal" and "filtro_al".
struct ParametriFiltriDocumenti {
    FiltriDocumenti valori;
    std::function<void(DataFacoltativa)> onDal;
    std::function<void(DataFacoltativa)> onAl;
    std::function<void(std::optional<FiltroStato>)> onStato;
    std::function<void(OrdinamentoDoc)> onOrdinamento;
};
QWidget *SezioniFiltraDocumenti(const ParametriFiltriDocumenti &p, QWidget *parent = nullptr);

class PopupFiltraDocumenti : public CornicePopup {
    Q_OBJECT
public:
    PopupFiltraDocumenti(const FiltriDocumenti &valori,
                         std::function<void(const FiltriDocumenti &)> applica,
                         QWidget *parent = nullptr);

private:
    void ridisegna();

    FiltriDocumenti m_copia;
    std::function<void(const FiltriDocumenti &)> m_applica;
    QWidget *m_posto = nullptr;
};

// The label section: one tick row per company category.
QWidget *SezioneEtichettaDocumenti(const CategorieFiltro &categorie, const QSet<QString> &scelte,
                                   std::function<void(const QString &, bool)> onCambia,
                                   QWidget *parent = nullptr);

// Chooses the labels on its own copy; only "APPLICA" passes it back.
class PopupFiltroEtichetta : public CornicePopup {
    Q_OBJECT
public:
    PopupFiltroEtichetta(const QSet<QString> &scelte,
                         std::function<void(const QSet<QString> &)> applica,
                         QWidget *parent = nullptr);

private:
    QCoro::Task<void> carica();
    void ridisegna();

    QSet<QString> m_sel;
    CategorieFiltro m_categorie;
    std::function<void(const QSet<QString> &)> m_applica;
    QWidget *m_posto = nullptr;
};

} // namespace orv
