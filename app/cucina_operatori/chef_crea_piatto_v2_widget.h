#pragma once

#include "backend/schema/app2_menu_record.h"
#include "tessel_flow/utils/date_time_range.h"
#include "tessel_flow/widgets/widget_animations.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace orv {

class FFButtonWidget;
class TesselFlowCalendar;
template <typename T> class FormFieldController;
template <typename T> class FormListFieldController;

// The page of route "ChefCreaPiattoV2": one new dish for a day, or, with a
// dish to duplicate, its copies on several days in one batch. Elements:
// "campo_nome", "campo_descrizione", "campo_prezzo" and their errors
// "errore_nome", "errore_descrizione", "errore_prezzo"; "chip_categoria",
// "chip_dieta", "scelta_allergeni", "calendario" (creation) or
// "calendarioDuplica" + generation, "bottone_crea".
class ChefCreaPiattoV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit ChefCreaPiattoV2Widget(std::optional<App2MenuRecord> piattoDaDuplicare = std::nullopt,
                                    QWidget *parent = nullptr);

    const std::optional<App2MenuRecord> &piattoDaDuplicare() const { return m_piattoDaDuplicare; }
    bool duplicazione() const { return m_piattoDaDuplicare.has_value(); }
    QSet<QDateTime> giorniScelti() const { return m_giorni; }
    DateTimeRange intervallo() const { return m_intervallo; }
    bool nonSalvato() const { return m_nonSalvato; }
    PageAnimations &animazioni() { return m_animazioni; }

private:
    void costruisciCalendario();
    void aggiornaBottone();
    bool valida();
    std::optional<QString> categoria() const;
    std::optional<QString> dieta() const;
    // The dish's fields on a day, from the form as it is now: what a press
    // writes, whatever the fields become while it waits.
    using CampiDelGiorno = std::function<std::optional<db::Map>(const QDateTime &giorno)>;
    CampiDelGiorno campiAttuali(const QString &cucina) const;
    QCoro::Task<void> salva();
    QCoro::Task<bool> duplica(QString cucina, QString nome, CampiDelGiorno campi);
    void dopoSalvataggio();

    std::optional<App2MenuRecord> m_piattoDaDuplicare;
    FormFieldController<QStringList> *m_categoria = nullptr;
    FormFieldController<QStringList> *m_dieta = nullptr;
    FormListFieldController<QString> *m_allergeni = nullptr;
    std::optional<QStringList> m_listaAllergeni;
    QLineEdit *m_nome = nullptr;
    QPlainTextEdit *m_descrizione = nullptr;
    QLineEdit *m_prezzo = nullptr;
    QLabel *m_erroreNome = nullptr;
    QLabel *m_erroreDescrizione = nullptr;
    QLabel *m_errorePrezzo = nullptr;
    QVBoxLayout *m_postoCalendario = nullptr;
    QPointer<TesselFlowCalendar> m_calendario;
    DateTimeRange m_intervallo;
    QSet<QDateTime> m_giorni;
    int m_generazione = 0;
    bool m_nonSalvato = true;
    FFButtonWidget *m_bottone = nullptr;
    QWidget *m_postoBottone = nullptr;
    PageAnimations m_animazioni;
};

} // namespace orv
