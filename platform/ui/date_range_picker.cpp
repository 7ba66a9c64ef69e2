#include "platform/ui/date_range_picker.h"

#include "platform/ui/overlay.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

// The range being picked: start and end once both were tapped.
struct Scelta {
    std::optional<QDate> inizio;
    std::optional<QDate> fine;
};

void evidenzia(QCalendarWidget *calendario, const Scelta &prima, const Scelta &ora) {
    const auto colora = [calendario](const Scelta &s, const QTextCharFormat &formato) {
        if (!s.inizio)
            return;
        for (QDate d = *s.inizio; d <= s.fine.value_or(*s.inizio); d = d.addDays(1))
            calendario->setDateTextFormat(d, formato);
    };
    colora(prima, QTextCharFormat());
    QTextCharFormat segnato;
    segnato.setBackground(QColor(0x1A, 0x9D, 0xD9, 0x55));
    colora(ora, segnato);
}

} // namespace

QCoro::Task<std::optional<DateRange>> showDateRangePicker(QWidget *context, QDate first,
                                                          QDate last) {
    if (!first.isValid() || !last.isValid() || first > last)
        co_return std::nullopt;
    auto *pannello = new QWidget;
    pannello->setObjectName(QStringLiteral("date_range_picker"));
    auto *col = new QVBoxLayout(pannello);
    col->setContentsMargins(12, 12, 12, 8);
    auto *testo = new QLabel(QStringLiteral("Scegli il primo giorno"), pannello);
    testo->setObjectName(QStringLiteral("date_range_text"));
    col->addWidget(testo);
    auto *calendario = new QCalendarWidget(pannello);
    calendario->setObjectName(QStringLiteral("date_range_calendar"));
    calendario->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    calendario->setFirstDayOfWeek(Qt::Monday);
    calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendario->setDateRange(first, last);
    calendario->setMinimumSize(7 * 40, 40 + 7 * 36);
    col->addWidget(calendario);
    auto *riga = new QHBoxLayout;
    riga->addStretch(1);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), pannello);
    annulla->setObjectName(QStringLiteral("date_range_cancel"));
    auto *ok = new QPushButton(QStringLiteral("OK"), pannello);
    ok->setObjectName(QStringLiteral("date_range_ok"));
    ok->setEnabled(false);
    riga->addWidget(annulla);
    riga->addWidget(ok);
    col->addLayout(riga);

    auto scelta = std::make_shared<Scelta>();
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    QObject::connect(calendario, &QCalendarWidget::clicked, pannello,
                     [scelta, calendario, testo, ok, italiano](QDate giorno) {
                         const Scelta prima = *scelta;
                         if (!scelta->inizio || scelta->fine) {
                             *scelta = Scelta{giorno, std::nullopt};
                             testo->setText(QStringLiteral("Scegli l'ultimo giorno"));
                         } else {
                             QDate a = *scelta->inizio;
                             QDate b = giorno;
                             if (b < a)
                                 std::swap(a, b);
                             *scelta = Scelta{a, b};
                             testo->setText(italiano.toString(a, QStringLiteral("d MMM yyyy")) +
                                            QStringLiteral(" \u2013 ") +
                                            italiano.toString(b, QStringLiteral("d MMM yyyy")));
                         }
                         evidenzia(calendario, prima, *scelta);
                         ok->setEnabled(true);
                     });
    QObject::connect(annulla, &QPushButton::clicked, pannello,
                     [pannello] { closeOverlay(pannello); });
    QObject::connect(ok, &QPushButton::clicked, pannello, [pannello, scelta] {
        if (!scelta->inizio)
            return;
        const QDate a = *scelta->inizio;
        const QDate b = scelta->fine.value_or(a);
        closeOverlay(pannello, QVariant::fromValue(QList<QDate>{a, b}));
    });
    const QVariant r = co_await showDialog(context, pannello);
    const QList<QDate> giorni = r.value<QList<QDate>>();
    if (giorni.size() != 2)
        co_return std::nullopt;
    co_return DateRange{giorni.at(0), giorni.at(1)};
}

} // namespace orv::ui
