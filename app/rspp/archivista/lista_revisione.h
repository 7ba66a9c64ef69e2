#pragma once

#include "platform/ui/long_list.h"
#include "rspp/archivista/bozze_revisione.h"
#include "rspp/archivista/riga_revisione.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace orv {

// What the review list shows.
struct DatiListaRevisione {
    QList<PropostaDocumento> proposte;
    QList<DocCategorieRecord> categorie;
    QList<UsersRecord> utenti;
    // The companies the user follows from outside.
    QStringList perimetro;
    QList<DocArchivio> archivio;
    // The proposals whose decision is running.
    QSet<QString> inCorso;
    // The page gives `onChiedi`.
    bool chiedi = false;
};

struct AzioniListaRevisione {
    std::function<void(const QString &id, const PropostaSibe &)> onModifica;
    std::function<void(const QString &id, const PropostaSibe &)> onConferma;
    std::function<void(const QString &id)> onScarta;
    std::function<void(const PropostaDocumento &)> onApri;
    std::function<void(const PropostaDocumento &)> onChiedi;
    std::function<void(const QList<PropostaDocumento> &)> onConfermaTutte;
};

// The open proposals, one row each, under a header that confirms all the
// complete ones. Only the rows near the view exist; they are kept by proposal
// id while the list changes around them, and a change of one proposal touches
// only its row. A typed title lives in the list, so a row made again shows it.
// Elements: "revisione_vuota", "intestazione_revisione", "conferma_tutti",
// "aiuto_revisione", "righe_revisione", "riga_" + id.
class ListaRevisione : public QWidget {
    Q_OBJECT
public:
    explicit ListaRevisione(AzioniListaRevisione azioni, QWidget *parent = nullptr);
    ~ListaRevisione() override;

    void aggiorna(DatiListaRevisione dati);

    // The proposals "CONFERMA TUTTI" would confirm, in list order.
    const QList<PropostaDocumento> &daConfermare() const { return m_daConfermare; }
    // The row of a proposal when it exists (near the view).
    RigaRevisione *riga(const QString &id) const;
    ui::LongListView *vista() const { return m_vista; }
    const BozzeTitolo &bozze() const { return m_bozze; }

private:
    RigaRevisione *nuovaRiga(int indice, QWidget *parent);
    // A row scrolled far away is gone: a title typed on it and not yet sent
    // is saved now rather than when the row comes back.
    void rigaChiusa(const QString &id);

    AzioniListaRevisione m_azioni;
    QList<PropostaDocumento> m_daConfermare;
    BozzeTitolo m_bozze;
    ui::KeyedListModel<DatiRiga> *m_modello = nullptr;
    ui::LongListView *m_vista = nullptr;
    // False once the list is going: its rows die with it and save nothing.
    std::shared_ptr<bool> m_viva = std::make_shared<bool>(true);

    QWidget *m_vuota = nullptr;
    QWidget *m_piena = nullptr;
    QLabel *m_intestazione = nullptr;
    BottoneRevisione *m_confermaTutti = nullptr;
};

} // namespace orv
