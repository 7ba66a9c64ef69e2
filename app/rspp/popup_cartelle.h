#pragma once

#include "backend/schema/gruppi_aziende_rspp_record.h"
#include "platform/core/result.h"
#include "rspp/popup_mattoni/popup_mattoni.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

#include <optional>

class QLineEdit;

namespace orv {

// What the folder dialogs share: the column they redraw, the ticked values in
// tick order and the busy flag of the write.
class PopupCartellaBase : public CornicePopup {
    Q_OBJECT
public:
    explicit PopupCartellaBase(QList<QWidget *> sopra = {}, QWidget *parent = nullptr);
    bool occupato() const { return m_occupato; }

protected:
    virtual void ridisegna() = 0;
    // The multi-selection list whose ticks go into the selection.
    QWidget *listaSelezione(const QStringList &etichette, const QStringList &valori,
                            const QString &testoVuoto);
    // The red button that runs `azione` once at a time.
    QWidget *bottoneRosso(const QString &testo, QCoro::Task<void> (PopupCartellaBase::*azione)());
    // Runs the write; on a refusal stays open with `prefisso` and the reason.
    QCoro::Task<void> scrivi(std::function<QCoro::Task<core::Status>()> scrittura, QString prefisso,
                             QString esito);

    QWidget *m_posto = nullptr;
    QStringList m_scelte;
    bool m_occupato = false;
};

class PopupCreaCartella : public PopupCartellaBase {
    Q_OBJECT
public:
    PopupCreaCartella(QStringList aziende, QStringList esistenti, QWidget *parent = nullptr);

private:
    void ridisegna() override;
    QCoro::Task<void> _crea();

    QStringList m_aziende;
    QStringList m_esistenti;
    QPointer<QLineEdit> m_nome;
};

class PopupEliminaCartella : public PopupCartellaBase {
    Q_OBJECT
public:
    explicit PopupEliminaCartella(QList<GruppiAziendeRsppRecord> cartelle,
                                  QWidget *parent = nullptr);

private:
    void ridisegna() override;
    QCoro::Task<void> _elimina();

    QList<GruppiAziendeRsppRecord> m_cartelle;
};

// The add and remove dialogs: a folder first, then its companies.
class PopupModificaCartella : public PopupCartellaBase {
    Q_OBJECT
public:
    // Without `aziende` the dialog removes companies from the folder.
    PopupModificaCartella(QList<GruppiAziendeRsppRecord> cartelle,
                          std::optional<QStringList> aziende, QWidget *parent = nullptr);

private:
    void ridisegna() override;
    QCoro::Task<void> _modifica();
    bool aggiunge() const { return m_aziende.has_value(); }

    QList<GruppiAziendeRsppRecord> m_cartelle;
    std::optional<QStringList> m_aziende;
    std::optional<GruppiAziendeRsppRecord> m_cartella;
};

class PopupAggiungiAziende : public PopupModificaCartella {
    Q_OBJECT
public:
    PopupAggiungiAziende(QList<GruppiAziendeRsppRecord> cartelle, QStringList aziende,
                         QWidget *parent = nullptr)
        : PopupModificaCartella(std::move(cartelle), std::move(aziende), parent) {}
};

class PopupTogliAziende : public PopupModificaCartella {
    Q_OBJECT
public:
    explicit PopupTogliAziende(QList<GruppiAziendeRsppRecord> cartelle, QWidget *parent = nullptr)
        : PopupModificaCartella(std::move(cartelle), std::nullopt, parent) {}
};

} // namespace orv
