#pragma once

#include "platform/ui/long_list.h"
#include "tessel_flow/theme/text_style.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;

namespace orv {

// The list of suggestions under a text field while the user types: every
// occurrence of the typed text is highlighted in each suggestion; the arrow
// keys in the field move the highlighted row, Enter or a click picks.
// Rows are "autocomplete_option_<i>"; only the rows in or near view exist, so
// thousands of suggestions cost a keystroke no more than a screenful.
class AutocompleteOptionsList : public ui::LongListView {
    Q_OBJECT
public:
    struct Settings {
        QStringList options;
        std::function<void(const QString &)> onSelected;
        QColor highlightedOptionColor = QColor(0xFF, 0xFF, 0xFF);
        QColor optionBackgroundColor = QColor::fromRgba(0xFFF3F0E8);
        TextStyle textStyle;
        TextStyle textHighlightStyle;
        qreal maxHeight = 200;
        qreal elevation = 4;
    };

    AutocompleteOptionsList(QLineEdit *field, Settings settings, QWidget *parent = nullptr);

    void setOptions(const QStringList &options);
    QStringList options() const { return m_settings.options; }
    int highlightedIndex() const { return m_highlighted; }
    void setHighlightedIndex(int index);
    // The row (its background) and its text, when the row has its widget.
    QWidget *row(int index) const;
    QLabel *rowText(int index) const;
    // The options, whether their rows were made or not.
    int rowCount() const { return int(m_settings.options.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeRow(int index, QWidget *parent);
    void styleRow(QWidget *box, int index) const;
    void restyleRows();
    void fitToField();

    QPointer<QLineEdit> m_field;
    Settings m_settings;
    ui::KeyedListModel<QString> m_model;
    int m_highlighted = -1;
};

} // namespace orv
