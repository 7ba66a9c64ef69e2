#pragma once

#include "backend/schema/app2_menu_record.h"
#include "backend/schema/app2_ordini_raggruppati_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "platform/core/stream.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace orv {

class FFButtonWidget;
template <typename T> class FormFieldController;
template <typename T> class FormListFieldController;

// The form of one dish of the user's kitchen: the dish with every order line
// of it and its day counter, saved together; deleted while nobody ordered it.
// Elements: "campo_nome", "campo_descrizione", "campo_prezzo", "errore_*",
// "chip_categoria", "chip_dieta", "scelta_allergeni", "bottone_modifica",
// "bottone_elimina"; "piatto_altra_cucina" for a dish of another kitchen.
class ModificaPiattoCucina : public QWidget {
    Q_OBJECT
public:
    enum class Stato { modificabile = 0, modificato = 1, eliminato = 2 };

    ModificaPiattoCucina(App2MenuRecord piatto, QString cucina, QWidget *parent = nullptr);

    Stato stato() const { return m_stato; }
    bool ordinato() const { return m_ordinato; }
    bool pronto() const { return m_contatoreArrivato && m_righeArrivate; }
    // The order lines the save would rename, as last read.
    const QList<App2OrdiniRecord> &righe() const { return m_righe; }

private:
    void costruisciModulo();
    void aggiorna();
    QCoro::Task<void> salva();
    QCoro::Task<void> elimina();

    App2MenuRecord m_piatto;
    QString m_cucina;
    Stato m_stato = Stato::modificabile;
    bool m_contatoreArrivato = false;
    bool m_righeArrivate = false;
    bool m_ordinato = false;
    std::optional<App2OrdiniRaggruppatiRecord> m_contatore;
    QList<App2OrdiniRecord> m_righe;
    core::Subscription m_ascoltoContatore;
    core::Subscription m_ascoltoRighe;
    QVBoxLayout *m_corpo = nullptr;
    QWidget *m_attesa = nullptr;
    QWidget *m_modulo = nullptr;
    FormFieldController<QStringList> *m_categoria = nullptr;
    FormFieldController<QStringList> *m_dieta = nullptr;
    FormListFieldController<QString> *m_allergeni = nullptr;
    QLineEdit *m_nome = nullptr;
    QPlainTextEdit *m_descrizione = nullptr;
    QLineEdit *m_prezzo = nullptr;
    QWidget *m_boxPrezzo = nullptr;
    QLabel *m_erroreNome = nullptr;
    QLabel *m_errorePrezzo = nullptr;
    FFButtonWidget *m_salva = nullptr;
    FFButtonWidget *m_elimina = nullptr;
};

// The page of route "ChefModificaProdotto".
class ChefModificaProdottoWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChefModificaProdottoWidget(
        std::optional<App2MenuRecord> prodottoSelezionatoDaChef = std::nullopt,
        QWidget *parent = nullptr);
    const std::optional<App2MenuRecord> &prodottoSelezionatoDaChef() const {
        return m_prodottoSelezionatoDaChef;
    }
    ModificaPiattoCucina *modulo() const { return m_modulo; }

private:
    std::optional<App2MenuRecord> m_prodottoSelezionatoDaChef;
    QPointer<ModificaPiattoCucina> m_modulo;
};

} // namespace orv
