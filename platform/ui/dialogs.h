#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>
#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace orv::ui {

// An alert with one button; completes when it is closed in any way.
// Keys: "dialog_title", "dialog_message", "dialog_ok".
QCoro::Task<void> showAlert(QWidget *context, const QString &title, const QString &message,
                            const QString &okText = QStringLiteral("Ok"));

// A question with two answers: true for confirm, false for cancel or dismiss.
// Keys: "dialog_title", "dialog_message", "dialog_confirm", "dialog_cancel".
QCoro::Task<bool> showConfirm(QWidget *context, const QString &title, const QString &message,
                              const QString &confirmText = QStringLiteral("Conferma"),
                              const QString &cancelText = QStringLiteral("Annulla"));

// The look of the date picker: colours and fonts of its parts.
struct DatePickerLook {
    QColor headerBackground = QColor(0x67, 0x50, 0xA4);
    QColor headerForeground = QColor(0xFF, 0xFF, 0xFF);
    std::optional<QFont> headerFont;
    QColor bodyBackground = QColor(0xFF, 0xFF, 0xFF);
    QColor weekdayColor = QColor(0x1D, 0x1B, 0x20);
    std::optional<QFont> weekdayFont;
    QColor dayColor = QColor(0x1D, 0x1B, 0x20);
    QColor selectedDayForeground = QColor(0xFF, 0xFF, 0xFF);
    QColor selectedDayBackground = QColor(0x67, 0x50, 0xA4);
    QColor disabledDayColor = QColor(0x1D, 0x1B, 0x20, 0x61);
    QColor disabledColor = QColor(0x1D, 0x1B, 0x20, 0x4D);
    QColor buttonText = QColor(0x67, 0x50, 0xA4);
    QColor buttonHoverOverlay = QColor(0x67, 0x50, 0xA4, 0x0A);
    QColor buttonPressOverlay = QColor(0x67, 0x50, 0xA4, 0x1F);
    int iconSize = 24;
};

// The look of the time picker.
struct TimePickerLook {
    QColor accent = QColor(0x67, 0x50, 0xA4);
    QColor background = QColor(0xFF, 0xFF, 0xFF);
    QColor text = QColor(0x1D, 0x1B, 0x20);
    QColor selectedText = QColor(0xFF, 0xFF, 0xFF);
    QColor buttonText = QColor(0x67, 0x50, 0xA4);
    QColor buttonHoverOverlay = QColor(0x67, 0x50, 0xA4, 0x0A);
    QColor buttonPressOverlay = QColor(0x67, 0x50, 0xA4, 0x1F);
    QColor periodBorder = QColor(0x79, 0x74, 0x7E);
    int iconSize = 24;
};

// The buttons of the alert and of the question.
struct DialogLook {
    QColor buttonText = QColor(0x67, 0x50, 0xA4);
    QColor buttonHoverOverlay = QColor(0x67, 0x50, 0xA4, 0x0A);
    QColor buttonPressOverlay = QColor(0x67, 0x50, 0xA4, 0x1F);
};

// The looks the dialogs and pickers take when their caller gives none: an
// application sets its own once, at start, so that every dialog looks alike.
void setDefaultLooks(const DialogLook &dialog, const DatePickerLook &date,
                     const TimePickerLook &time);

struct DatePickerTexts {
    QString help = QStringLiteral("Seleziona data");
    QString cancel = QStringLiteral("Annulla");
    QString confirm = QStringLiteral("OK");
};

// The standard date picker as a dialog: only days from `first` to `last` can
// be chosen; the initial day is moved inside those bounds. Gives the chosen
// day, or nothing when cancelled or dismissed.
// Keys: "date_picker_help", "date_picker_header", "date_picker_calendar",
// "date_picker_cancel", "date_picker_ok".
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget *context, QDate initial, QDate first,
                                                 QDate last,
                                                 const std::optional<DatePickerLook> &look = {},
                                                 const DatePickerTexts &texts = {});

// The standard time picker as a dialog, 24-hour, within optional bounds.
// Keys: "time_picker_help", "time_picker_edit", "time_picker_cancel",
// "time_picker_ok".
QCoro::Task<std::optional<QTime>>
showTimePicker(QWidget *context, QTime initial, const std::optional<TimePickerLook> &look = {},
               QTime minimum = QTime(0, 0), QTime maximum = QTime(23, 59, 59, 999),
               const QString &help = QStringLiteral("Seleziona orario"));

} // namespace orv::ui
