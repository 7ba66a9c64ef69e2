#pragma once

#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"
#include "componenti_a/componenti/hr/pannello_orari_utente/logica_pannello_orari.h"
#include "platform/core/stream.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace orv {

// One employee's personal working hours, on the employee's account: switches
// and two boxes that write at once, the hours block and the flexible entry,
// each saved by its own "MODIFICA". The times come from one read when the
// panel opens; the first values, the pencils and every write from the account
// followed live. Without an accepted record it reads and writes nothing.
class PannelloOrariUtenteWidget : public QWidget {
    Q_OBJECT
public:
    PannelloOrariUtenteWidget(std::optional<InfoUtentiRecord> infoUtente, bool comePagina,
                              QWidget *parent = nullptr);
    ~PannelloOrariUtenteWidget() override;

    // A new version of the record (the card's document changed).
    void impostaRecord(std::optional<InfoUtentiRecord> infoUtente);

    // The saves of the two "MODIFICA" buttons; true when written.
    QCoro::Task<bool> salvaOrari();
    QCoro::Task<bool> salvaIngresso();

private:
    QCoro::Task<void> leggiUnaVolta();
    void aggiornaFlusso();
    void ridisegna();
    QWidget *contenuto(const UsersRecord &vivo);
    QWidget *bloccoOrari(const UsersRecord &vivo, QWidget *parent);
    QWidget *bloccoIngresso(const UsersRecord &vivo, QWidget *parent);
    // The pieces both blocks are made of: the card with its title and, when
    // the feature is on, the pencil that turns editing on and off; a switch
    // that writes at once; the "MODIFICA" that saves the block.
    QWidget *apriBlocco(const QString &nome, int spaziatura, const QString &titolo, bool conMatita,
                        bool PannelloOrariUtenteWidget::*modifica, const QString &nomeMatita,
                        QWidget *parent);
    // Checked as `campo` holds; a tap writes the key at once.
    void collegaSubito(QAbstractButton *controllo, const QString &chiave,
                       std::optional<bool> *campo);
    void rigaInterruttore(std::optional<bool> *campo, const QString &chiave, const QString &nome,
                          QWidget *blocco);
    void bottoneModifica(QCoro::Task<bool> (PannelloOrariUtenteWidget::*salva)(),
                         const QString &nome, QWidget *blocco);
    // Writes the keys to the live account at once; on failure `ripristina`
    // puts the control back and the reason is shown.
    QCoro::Task<bool> scriviSubito(db::Map dati);
    // The write of a block's save: editing ends once written and stays on
    // after a failure.
    QCoro::Task<bool> salvaBlocco(db::Map dati, bool *modifica);
    QCoro::Task<void> cambiaSubito(QString chiave, bool valore, std::optional<bool> *campo);
    QCoro::Task<void> scegliOrario(std::optional<QDateTime> *scelto,
                                   std::optional<QDateTime> *mostrato);

    std::optional<InfoUtentiRecord> m_info;
    bool m_comePagina;

    bool m_modificaIngresso = false;
    bool m_modificaOrari = false;
    CampiOrariPersonali m_campi;
    bool m_pausaPranzoAttiva = false;
    bool m_pausaMaxAttiva = false;
    std::optional<UsersRecord> m_utenteLetto;
    std::optional<bool> m_switchOrari;
    std::optional<bool> m_switchIngresso;
    std::optional<bool> m_pausaAuto;
    std::optional<bool> m_forfait;
    bool m_campiFatti = false;
    // A save in flight: the rebuilt buttons ignore taps meanwhile.
    bool m_salvando = false;
    std::optional<QString> m_minutiIngresso;
    std::optional<QDateTime> m_inizioGiornataScelto;
    std::optional<QDateTime> m_inizioPausaScelto;
    std::optional<QDateTime> m_finePausaScelto;

    std::optional<QString> m_chiaveFlusso;
    std::optional<QList<UsersRecord>> m_vivi;
    bool m_letturaFallita = false;
    core::Subscription m_flusso;
    QScrollArea *m_scorrimento = nullptr;
};

} // namespace orv
