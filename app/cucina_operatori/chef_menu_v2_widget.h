#pragma once

#include "backend/schema/app2_menu_record.h"
#include "cucina_operatori/giorno_cucina.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/date_time_range.h"

#include <QSet>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace orv {

// The day's dishes of one kitchen: live dishes and day counters, one card per
// dish ("piatto_" + id) with its actions, and "Copia giornata".
class MenuGiornoCucina : public ContenutoGiornoCucina {
    Q_OBJECT
public:
    MenuGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent = nullptr);

    void impostaGiorno(const DateTimeRange &giorno) override;
    bool contatoriCaricati() const { return m_contatoriCaricati; }
    bool contatoriFalliti() const { return m_contatoriFalliti; }
    const std::optional<QList<App2MenuRecord>> &piatti() const { return m_piatti; }

private:
    void ascolta();
    void disegna();
    void carte(QWidget *lista, QVBoxLayout *l);
    QWidget *card(const App2MenuRecord &piatto, QWidget *parent);
    QCoro::Task<void> copia();
    QCoro::Task<void> copiaGiornata(QList<App2MenuRecord> piatti, QDateTime giorno);

    QDateTime m_menu;
    core::Subscription m_ascoltoContatori;
    std::optional<QList<App2MenuRecord>> m_piatti;
    bool m_contatoriCaricati = false;
    // The counters' query was refused before its first answer.
    bool m_contatoriFalliti = false;
    QSet<QString> m_nomiOrdinati;
};

// The page of route "ChefMenuV2": the calendar (weeks from Sunday), the day's
// menu of the user's kitchen, the kitchen bar.
class ChefMenuV2Widget : public PaginaGiornoCucina {
    Q_OBJECT
public:
    explicit ChefMenuV2Widget(QWidget *parent = nullptr);

    DateTimeRange giorno() const { return m_giorno; }
    MenuGiornoCucina *menu() const { return qobject_cast<MenuGiornoCucina *>(contenuto()); }
};

} // namespace orv
