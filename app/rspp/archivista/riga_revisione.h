#pragma once

#include "platform/core/clock.h"
#include "rspp/archivista/regole_revisione.h"

#include <QColor>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QHBoxLayout;
class QVBoxLayout;

namespace orv {

// The pill buttons of the review: 40 high, bold text on one line; grey and
// inert when disabled, a small spinner in place of the text when busy. A Tab
// stop while active: Space or Enter press it as a click does.
class BottoneRevisione : public QWidget {
    Q_OBJECT
public:
    BottoneRevisione(const QString &testo, QColor riempimento, std::function<void()> azione,
                     QWidget *parent = nullptr);

    void setTesto(const QString &testo);
    void setAttivo(bool attivo);
    void setOccupato(bool occupato);
    QString testo() const { return m_testo; }
    bool attivo() const { return m_attivo; }
    bool occupato() const { return m_occupato; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void premi();

    QString m_testo;
    QColor m_riempimento;
    std::function<void()> m_azione;
    bool m_attivo = true;
    bool m_occupato = false;
    bool m_premuto = false;
    QWidget *m_attesa = nullptr;
};

// Lays the row's controls out 8 apart: two per line, each (width − 8) / 2
// wide, when the row is at least 600 wide; otherwise one per line.
class GrigliaControlli : public QLayout {
public:
    // `margine`: what the row adds on each side of the grid.
    GrigliaControlli(QWidget *parent, int margine);
    ~GrigliaControlli() override;

    void addItem(QLayoutItem *item) override { m_voci.append(item); }
    int count() const override { return int(m_voci.size()); }
    QLayoutItem *itemAt(int i) const override { return m_voci.value(i); }
    QLayoutItem *takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return disponi(QRect(0, 0, w, 0), false); }
    void setGeometry(const QRect &r) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

    static constexpr int kLarghezzaDueColonne = 600;

private:
    int disponi(const QRect &r, bool applica) const;

    QList<QLayoutItem *> m_voci;
    int m_margine;
};

class CampoTitolo;

// What a row shows: its proposal and what the page knows around it.
struct DatiRiga {
    PropostaDocumento proposta;
    QList<DocCategorieRecord> categorie;
    QList<UsersRecord> utenti;
    QStringList perimetro;
    bool inCorso = false;
    std::optional<DocArchivio> doppione;
    // The page gives `onChiedi`.
    bool chiedi = false;
};

struct AzioniRiga {
    std::function<void(const PropostaSibe &)> onModifica;
    std::function<void(const PropostaSibe &)> onConferma;
    std::function<void()> onScarta;
    std::function<void()> onApri;
    std::function<void()> onChiedi;
    // The title field's text as the user left it: `inviato` once a correction
    // carried it to the server.
    std::function<void(const QString &testo, bool inviato)> onBozza;
};

// One proposed document on the review page: what the assistant read, its
// warnings and one control per field. Every correction goes to `onModifica`
// at once; a typed title after 600 ms without typing. Elements, each ending
// in "_" + proposal id: "file", "anteprima", "sibe", "chip_affidabilita",
// "chip_modulo", "chip_email", "chip_scaduto", "nota", "avviso", "azienda",
// "categoria", "sottocategoria", "dipendente", "titolo", "emissione",
// "scadenza" (with "chiudi_emissione", "chiudi_scadenza"), "non_scade",
// "scarta", "conferma".
class RigaRevisione : public QWidget {
    Q_OBJECT
public:
    RigaRevisione(const QString &id, AzioniRiga azioni, QWidget *parent = nullptr);
    ~RigaRevisione() override;

    // A new version of the proposal or of what surrounds it.
    void aggiorna(DatiRiga dati);
    // A row made again shows the title the user had typed; unsent, it is
    // saved 600 ms later as a typed one.
    void riprendiBozza(const QString &testo, bool inviato);

    const PropostaDocumento &proposta() const { return m_dati.proposta; }
    // The stored proposal with the title field's text: what a correction starts from.
    PropostaSibe corrente() const;
    QString testoTitolo() const;
    bool salvataggioTitoloInAttesa() const { return static_cast<bool>(m_timer); }
    // The fields marked orange.
    QStringList campiMarcati() const { return m_campi.vuoti; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void ridisegna();
    void disegnaChips();
    void disegnaControlli();
    bool tendinaAperta() const;
    void tendinaChiusa();
    void aggiornaBottoni();
    void titoloModificato();
    void salvaTitolo();
    void modifica(const PropostaSibe &proposta);
    void scegliData(CampoData campo);
    QString nome(const QString &base) const { return base + QLatin1Char('_') + m_id; }

    QString m_id;
    AzioniRiga m_azioni;
    DatiRiga m_dati;
    CampiRiga m_campi;
    bool m_primaVolta = true;
    std::unique_ptr<core::TimerToken> m_timer;

    QLabel *m_iconaFile = nullptr;
    QLabel *m_nomeFile = nullptr;
    QWidget *m_pillolaSibe = nullptr;
    QWidget *m_chips = nullptr;
    QWidget *m_nota = nullptr;
    QLabel *m_testoNota = nullptr;
    QWidget *m_avviso = nullptr;
    QLabel *m_testoAvviso = nullptr;
    QWidget *m_controlli = nullptr;
    GrigliaControlli *m_griglia = nullptr;
    CampoTitolo *m_titolo = nullptr;
    QList<QPointer<QWidget>> m_tendine;
    // Controls are rebuilt when the open drop-down closes, not under it.
    bool m_controlliDaRifare = false;
    BottoneRevisione *m_scarta = nullptr;
    BottoneRevisione *m_conferma = nullptr;
};

} // namespace orv
