/*
 * Declares a chip group that is configured once through Settings, while the choice itself lives in
 * a controller outside the widget. Two views of the choice exist: selectedValues reads the
 * controller at the moment of the call, and choiceChipValues returns the list kept at construction
 * or at the last touch. They can differ after the controller is changed from elsewhere.
 */
#pragma once

#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/text_style.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

struct ChipData {
    QString label;
    FFIcon icon; // always empty in the application
};

struct ChipStyle {
    QColor backgroundColor = QColor(0xFF, 0xFF, 0xFF);
    TextStyle textStyle;
    qreal elevation = 0;
    std::optional<QColor> borderColor;
    // Unset counts as zero, which draws no outline.
    std::optional<qreal> borderWidth;
    CornerRadii borderRadius = CornerRadii::all(16);
};

// A group of text chips of which the user picks one; the pick lives in a
// FormFieldController holding a list of labels. Chips are "chip_<i>".
class TesselFlowChoiceChips : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        QList<ChipData> options;
        std::function<void(const QStringList &)> onChanged;
        // Not owned; with none, no chip is shown as chosen, but touches still reach onChanged.
        FormFieldController<QStringList> *controller = nullptr;
        ChipStyle selectedChipStyle;
        ChipStyle unselectedChipStyle;
        qreal chipSpacing = 8;
        qreal rowSpacing = 8;
        bool multiselect = false;
        // When true, the starting choice is not reported on first show.
        bool initialized = false;
        bool wrapped = true;
    };

    explicit TesselFlowChoiceChips(Settings settings, QWidget *parent = nullptr);

    QStringList selectedValues() const;
    QStringList choiceChipValues() const { return m_choiceChipValues; }
    bool isChosen(int index) const;
    QAbstractButton *chip(int index) const;
    int chipCount() const { return int(m_chips.size()); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_settings.wrapped; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void touch(int index);
    void relayout();

    Settings m_settings;
    // Turns null if the controller is destroyed first, after which the selection reads as empty.
    QPointer<FormFieldController<QStringList>> m_controller;
    QStringList m_choiceChipValues;
    QList<QAbstractButton *> m_chips;
    // Stays null when the chips wrap.
    QWidget *m_row = nullptr;
    bool m_shownOnce = false;
};

} // namespace orv
