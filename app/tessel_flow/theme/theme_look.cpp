/*
 * Puts a theme's colours and text styles into the look structures of dialogs and pickers and
 * applies them to the running application. installThemeLook drives it: it loads the typefaces,
 * sets the default font, hands over the default looks, then installs an event filter for scroll
 * bars still to come and makes one pass over those already there. The two picker builders depend
 * on their arguments alone, so they can be used with another heading style or accent.
 */
#include "tessel_flow/theme/theme_look.h"

#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/theme/theme_fonts.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>

namespace orv {

namespace {

// A bar that already carries its own style sheet is left alone, so a widget's particular styling
// wins and a bar that is polished again is not styled twice.
void makeThin(QScrollBar *bar) {
    if (bar->styleSheet().isEmpty())
        bar->setStyleSheet(thinScrollBarStyle());
}

// Gives every scroll bar the thin rules as it is first polished. The rules
// sit on each bar alone: a style sheet on the whole application would stop
// the palettes that containers hand down to their labels.
class ThinScrollBars : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Polish) {
            if (auto *bar = qobject_cast<QScrollBar *>(watched))
                makeThin(bar);
        }
        // False lets the event travel on: the filter sees the events of the whole application, and
        // true would keep the polish from its receiver.
        return false;
    }
};

QColor conOpacita(QColor c, qreal opacita) {
    c.setAlphaF(float(opacita));
    return c;
}

} // namespace

ui::DatePickerLook aspettoDataTema(const TesselFlowTheme &tema, const TextStyle &intestazione) {
    ui::DatePickerLook look;
    look.headerBackground = tema.primary();
    look.headerForeground = tema.info();
    look.headerFont = intestazione.toFont();
    look.bodyBackground = tema.secondaryBackground();
    look.weekdayColor = tema.primaryText();
    TextStyle giorniSettimana;
    giorniSettimana.fontSize = 12;
    giorniSettimana.fontWeight = 500;
    look.weekdayFont = giorniSettimana.toFont();
    look.dayColor = tema.primaryText();
    look.selectedDayForeground = tema.info();
    look.selectedDayBackground = tema.primary();
    look.disabledDayColor = conOpacita(tema.primaryText(), 0.6);
    look.disabledColor = conOpacita(tema.primaryText(), 0.3);
    look.buttonText = tema.primaryText();
    look.buttonHoverOverlay = conOpacita(tema.primaryText(), 0.04);
    look.buttonPressOverlay = conOpacita(tema.primaryText(), 0.12);
    look.iconSize = 24;
    return look;
}

ui::TimePickerLook aspettoOraTema(const TesselFlowTheme &tema, const QColor &accento) {
    ui::TimePickerLook look;
    look.accent = accento;
    look.background = tema.secondaryBackground();
    look.text = tema.primaryText();
    look.selectedText = tema.info();
    look.buttonText = tema.primaryText();
    look.buttonHoverOverlay = conOpacita(tema.primaryText(), 0.04);
    look.buttonPressOverlay = conOpacita(tema.primaryText(), 0.12);
    look.periodBorder = tema.primaryText();
    look.iconSize = 24;
    return look;
}

QString thinScrollBarStyle() {
    // A narrow rounded handle on a clear track; the step arrows take no room.
    return QStringLiteral(
        "QScrollBar:vertical{background:transparent;width:10px;margin:0;border:none;}"
        "QScrollBar:horizontal{background:transparent;height:10px;margin:0;border:none;}"
        "QScrollBar::handle:vertical{background:rgba(0,0,0,0.28);min-height:32px;"
        "border-radius:3px;margin:2px;}"
        "QScrollBar::handle:horizontal{background:rgba(0,0,0,0.28);min-width:32px;"
        "border-radius:3px;margin:2px;}"
        "QScrollBar::handle:hover,QScrollBar::handle:pressed{background:rgba(0,0,0,0.45);}"
        "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:none;"
        "background:none;}"
        "QScrollBar::add-page,QScrollBar::sub-page{background:none;}");
}

void installThemeLook() {
    loadThemeFonts();
    // The cast also gives null for a plain QCoreApplication, which has no widgets or default font
    // to work on.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) {
        qWarning("theme: no application to give the theme's look to");
        return;
    }
    const LightModeTheme tema;
    QApplication::setFont(tema.bodyMedium().toFont());
    ui::DialogLook dialoghi;
    dialoghi.buttonText = tema.primaryText();
    dialoghi.buttonHoverOverlay = conOpacita(tema.primaryText(), 0.04);
    dialoghi.buttonPressOverlay = conOpacita(tema.primaryText(), 0.12);
    ui::setDefaultLooks(dialoghi, aspettoDataTema(tema, tema.headlineLarge()),
                        aspettoOraTema(tema, tema.primary()));
    // The QPointer turns null when the application destroys the filter as its child, so a later
    // application gets a filter of its own, while a repeated call under the same one stops here.
    // The font and the looks above are set anew on each call.
    static QPointer<ThinScrollBars> filter;
    if (filter)
        return;
    filter = new ThinScrollBars(app);
    app->installEventFilter(filter);
    // Bars polished before the filter was in place may never send that event again, so they are
    // styled now.
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *bar = qobject_cast<QScrollBar *>(w))
            makeThin(bar);
    }
}

} // namespace orv
