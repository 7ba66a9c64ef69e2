#include "platform/ui/dialogs.h"

#include "platform/ui/overlay.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

QLocale italian() {
    return QLocale(QLocale::Italian, QLocale::Italy);
}

QString css(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF());
}

QPushButton *flatButton(const QString &text, const QString &key, const QColor &textColor,
                        const QColor &hover, const QColor &press, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;"
                                    "padding:8px 12px;font-weight:600;}"
                                    "QPushButton:hover{background:%2;}"
                                    "QPushButton:focus{background:%3;}"
                                    "QPushButton:pressed{background:%3;}")
                         .arg(css(textColor), css(hover), css(press)));
    return b;
}

OverlayOptions messageDialogOptions() {
    OverlayOptions options;
    options.placement = OverlayPlacement::centeredDialog;
    options.cornerRadius = 28;
    return options;
}

QWidget *messageCard(const QString &title, const QString &message) {
    auto *card = new QWidget;
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    if (!title.isEmpty()) {
        auto *t = new QLabel(title, card);
        t->setObjectName(QStringLiteral("dialog_title"));
        QFont f = t->font();
        f.setPixelSize(22);
        t->setFont(f);
        t->setWordWrap(true);
        layout->addWidget(t);
    }
    auto *m = new QLabel(message, card);
    m->setObjectName(QStringLiteral("dialog_message"));
    m->setWordWrap(true);
    layout->addWidget(m);
    card->setMinimumWidth(280);
    return card;
}

} // namespace

QCoro::Task<void> showAlert(QWidget *context, const QString &title, const QString &message,
                            const QString &okText) {
    QWidget *card = messageCard(title, message);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const QColor accent(0x67, 0x50, 0xA4);
    QPushButton *ok =
        flatButton(okText, QStringLiteral("dialog_ok"), accent, QColor(0x67, 0x50, 0xA4, 0x0A),
                   QColor(0x67, 0x50, 0xA4, 0x1F), card);
    row->addWidget(ok);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, card, [card] { closeOverlay(card, true); });
    // Built before the await: g++ 12 destroys a braced temporary inside co_await twice.
    const OverlayOptions options = messageDialogOptions();
    co_await showDialog(context, card, options);
}

QCoro::Task<bool> showConfirm(QWidget *context, const QString &title, const QString &message,
                              const QString &confirmText, const QString &cancelText) {
    QWidget *card = messageCard(title, message);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const QColor accent(0x67, 0x50, 0xA4);
    const QColor hover(0x67, 0x50, 0xA4, 0x0A);
    const QColor press(0x67, 0x50, 0xA4, 0x1F);
    QPushButton *cancel =
        flatButton(cancelText, QStringLiteral("dialog_cancel"), accent, hover, press, card);
    QPushButton *confirm =
        flatButton(confirmText, QStringLiteral("dialog_confirm"), accent, hover, press, card);
    row->addWidget(cancel);
    row->addWidget(confirm);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { closeOverlay(card, false); });
    QObject::connect(confirm, &QPushButton::clicked, card, [card] { closeOverlay(card, true); });
    const OverlayOptions options = messageDialogOptions();
    const QVariant r = co_await showDialog(context, card, options);
    co_return r.isValid() && r.toBool();
}

QCoro::Task<std::optional<QDate>> showDatePicker(QWidget *context, QDate initial, QDate first,
                                                 QDate last, const DatePickerLook &look,
                                                 const DatePickerTexts &texts) {
    if (!first.isValid() || !last.isValid() || first > last) {
        qWarning("ui: date picker bounds are not a range");
        co_return std::nullopt;
    }
    if (!initial.isValid())
        initial = first;
    initial = std::clamp(initial, first, last);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("date_picker"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    auto *header = new QWidget(panel);
    header->setObjectName(QStringLiteral("date_picker_header_box"));
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, look.headerBackground);
    hp.setColor(QPalette::WindowText, look.headerForeground);
    header->setPalette(hp);
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(24, 16, 12, 12);
    auto *help = new QLabel(texts.help, header);
    help->setObjectName(QStringLiteral("date_picker_help"));
    auto *title = new QLabel(header);
    title->setObjectName(QStringLiteral("date_picker_header"));
    if (look.headerFont)
        title->setFont(*look.headerFont);
    hl->addWidget(help);
    hl->addWidget(title);
    layout->addWidget(header);

    auto *calendar = new QCalendarWidget(panel);
    calendar->setObjectName(QStringLiteral("date_picker_calendar"));
    calendar->setLocale(italian());
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    QTextCharFormat weekday;
    weekday.setForeground(look.weekdayColor);
    if (look.weekdayFont)
        weekday.setFont(*look.weekdayFont);
    calendar->setHeaderTextFormat(weekday);
    QTextCharFormat day;
    day.setForeground(look.dayColor);
    calendar->setWeekdayTextFormat(Qt::Saturday, day);
    calendar->setWeekdayTextFormat(Qt::Sunday, day);
    calendar->setStyleSheet(
        QStringLiteral("QCalendarWidget QAbstractItemView{background:%1;color:%2;"
                       "selection-background-color:%3;selection-color:%4;}"
                       "QCalendarWidget QAbstractItemView:disabled{color:%5;}"
                       "QCalendarWidget QWidget#qt_calendar_navigationbar{background:%1;}"
                       "QCalendarWidget QToolButton{color:%2;background:transparent;}")
            .arg(css(look.bodyBackground), css(look.dayColor), css(look.selectedDayBackground),
                 css(look.selectedDayForeground), css(look.disabledDayColor)));
    layout->addWidget(calendar);

    const auto showTitle = [title, calendar] {
        title->setText(italian().toString(calendar->selectedDate(), QStringLiteral("ddd d MMM")));
    };
    showTitle();
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, title, showTitle);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch();
    QPushButton *cancel =
        flatButton(texts.cancel, QStringLiteral("date_picker_cancel"), look.buttonText,
                   look.buttonHoverOverlay, look.buttonPressOverlay, panel);
    QPushButton *ok = flatButton(texts.confirm, QStringLiteral("date_picker_ok"), look.buttonText,
                                 look.buttonHoverOverlay, look.buttonPressOverlay, panel);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { closeOverlay(panel); });
    QObject::connect(ok, &QPushButton::clicked, panel,
                     [panel, calendar] { closeOverlay(panel, calendar->selectedDate()); });
    QObject::connect(calendar, &QCalendarWidget::activated, panel,
                     [panel](QDate d) { closeOverlay(panel, d); });

    OverlayOptions options;
    options.backgroundColor = look.bodyBackground;
    options.cornerRadius = 28;
    const QVariant r = co_await showDialog(context, panel, options);
    if (!r.isValid())
        co_return std::nullopt;
    const QDate picked = r.toDate();
    if (!picked.isValid() || picked < first || picked > last)
        co_return std::nullopt;
    co_return picked;
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *context, QTime initial,
                                                 const TimePickerLook &look, QTime minimum,
                                                 QTime maximum, const QString &helpText) {
    if (!initial.isValid())
        initial = minimum;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("time_picker"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 20, 12, 8);
    layout->setSpacing(16);
    auto *help = new QLabel(helpText, panel);
    help->setObjectName(QStringLiteral("time_picker_help"));
    QPalette pal = help->palette();
    pal.setColor(QPalette::WindowText, look.text);
    help->setPalette(pal);
    layout->addWidget(help);

    auto *edit = new QTimeEdit(panel);
    edit->setObjectName(QStringLiteral("time_picker_edit"));
    edit->setLocale(italian());
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setTimeRange(minimum, maximum);
    edit->setTime(initial);
    QFont big = edit->font();
    big.setPixelSize(40);
    edit->setFont(big);
    edit->setStyleSheet(
        QStringLiteral("QTimeEdit{color:%1;selection-background-color:%2;"
                       "selection-color:%3;border:1px solid %4;"
                       "border-radius:8px;padding:4px 8px;}")
            .arg(css(look.text), css(look.accent), css(look.selectedText), css(look.periodBorder)));
    layout->addWidget(edit);

    auto *row = new QHBoxLayout;
    row->addStretch();
    QPushButton *cancel =
        flatButton(QStringLiteral("Annulla"), QStringLiteral("time_picker_cancel"), look.buttonText,
                   look.buttonHoverOverlay, look.buttonPressOverlay, panel);
    QPushButton *ok =
        flatButton(QStringLiteral("OK"), QStringLiteral("time_picker_ok"), look.buttonText,
                   look.buttonHoverOverlay, look.buttonPressOverlay, panel);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { closeOverlay(panel); });
    QObject::connect(ok, &QPushButton::clicked, panel,
                     [panel, edit] { closeOverlay(panel, edit->time()); });

    OverlayOptions options;
    options.backgroundColor = look.background;
    options.cornerRadius = 28;
    const QVariant r = co_await showDialog(context, panel, options);
    if (!r.isValid())
        co_return std::nullopt;
    co_return r.toTime();
}

} // namespace orv::ui
